#pragma once

#include "ZovDialog.h"

class QStringListModel;
class Ui_VersionDialog;

// The unit's version information: app version with the product id, the
// hardware, the kernel build date and the MCU firmware. The lines are filled
// after the first paint, so the dialog shows at once.
class VersionDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit VersionDialog(QWidget *parent = nullptr);
    ~VersionDialog() override;

private slots:
    void on_pushButton_clicked();
    void onFirstShowEvent();

private:
    Ui_VersionDialog *m_ui;
    QStringListModel *m_model;

    Q_DISABLE_COPY(VersionDialog)
};
