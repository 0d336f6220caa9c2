#pragma once

#include "ZovDialog.h"

class Ui_CopyFactoryConfigDialog;

// The question whether to take over the factory files found on a disk, and
// the report of the copy with the reboot question.
class CopyFactoryConfigDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit CopyFactoryConfigDialog(QWidget *parent = nullptr);
    ~CopyFactoryConfigDialog() override;

    void setText(const QString &text);

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui_CopyFactoryConfigDialog *m_ui;

    Q_DISABLE_COPY(CopyFactoryConfigDialog)
};
