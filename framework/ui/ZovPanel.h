#pragma once

#include <QWidget>

// Base of the pages shown inside the settings windows. Starts hidden.
class Q_DECL_EXPORT ZovPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ZovPanel(QWidget *parent = nullptr);

    // Sets the page's texts again.
    virtual void retranslateUi() {}
    // Reloads the values the page shows.
    virtual void updateUiValues() {}

private:
    Q_DISABLE_COPY(ZovPanel)
};
