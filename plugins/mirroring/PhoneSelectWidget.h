#pragma once

#include <QWidget>

namespace Ui {
class PhoneSelectWidget;
}

// The strip under the status bar where the wireless phone is chosen: the
// iPhone or an Android phone, one at a time.
class PhoneSelectWidget : public QWidget
{
    Q_OBJECT

public:
    // Type 2 starts with Android chosen, any other with the iPhone.
    explicit PhoneSelectWidget(unsigned type, QWidget *parent = nullptr);
    ~PhoneSelectWidget() override;

    Ui::PhoneSelectWidget *form() const { return m_ui; }

signals:
    void phoneSelectChange(int phoneType);   // 1 iPhone, 2 Android

private slots:
    void on_chkIphone_clicked(bool checked);
    void on_chkAndroid_clicked(bool checked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::PhoneSelectWidget *m_ui;

    Q_DISABLE_COPY(PhoneSelectWidget)
};
