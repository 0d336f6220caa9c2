#pragma once

#include "ZovDialog.h"

class QHBoxLayout;
class QLabel;

// A small dialog with an optional image and a word-wrapped text.
class Q_DECL_EXPORT TipsDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit TipsDialog(QWidget *parent = nullptr);
    ~TipsDialog() override;

    void setTips(const QString &text);
    // Shows the picture at path, or hides the image when it cannot be loaded.
    void setTipsImage(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Form {
        QWidget *horizontalLayoutWidget = nullptr;
        QHBoxLayout *horizontalLayout = nullptr;
        QLabel *imgTips = nullptr;
        QLabel *txtTips = nullptr;
    };
    void setupUi();

    Form *m_ui;

    Q_DISABLE_COPY(TipsDialog)
};
