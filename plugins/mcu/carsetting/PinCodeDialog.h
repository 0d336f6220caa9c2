#pragma once

#include "ZovDialog.h"

#include <QString>

class Ui_PinCodeDialog;

// A modal keypad for a PIN of up to four digits. The caller runs it with
// showModel() (1 on OK, 0 on Cancel) and reads getPinCode() after OK; the
// dialog only collects the digits and never logs them.
class PinCodeDialog : public ZovDialog
{
    Q_OBJECT

public:
    enum { MaxDigits = 4 };

    explicit PinCodeDialog(QWidget *parent = nullptr);
    ~PinCodeDialog() override;

    QString getPinCode() const;

private slots:
    void on_btnBackSpace_clicked();
    void on_btnNum0_clicked();
    void on_btnNum1_clicked();
    void on_btnNum2_clicked();
    void on_btnNum3_clicked();
    void on_btnNum4_clicked();
    void on_btnNum5_clicked();
    void on_btnNum6_clicked();
    void on_btnNum7_clicked();
    void on_btnNum8_clicked();
    void on_btnNum9_clicked();
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void onInputCode(const QString &digit);

private:
    Ui_PinCodeDialog *ui;

    Q_DISABLE_COPY(PinCodeDialog)
};
