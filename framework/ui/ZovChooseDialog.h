#pragma once

#include "ZovDialog.h"

class Ui_ZovChooseDialog;

// Asks a question with an OK and a Cancel button; showModel() gives
// QDialog::Accepted after OK and QDialog::Rejected after Cancel.
class Q_DECL_EXPORT ZovChooseDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit ZovChooseDialog(QWidget *parent = nullptr);
    ~ZovChooseDialog() override;

    void setTipsText(const QString &text);
    // mask bit 1: OK, bit 2: Cancel.
    void setButtonVisible(int mask, bool visible);

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui_ZovChooseDialog *m_ui;

    Q_DISABLE_COPY(ZovChooseDialog)
};
