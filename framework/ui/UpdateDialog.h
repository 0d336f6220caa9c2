#pragma once

#include "ZovDialog.h"

class Ui_UpdateDialog;

// Offers, follows and reports a firmware update of the MCU. Reboots of the
// unit wait while the dialog is shown. It talks to no device itself: the
// owner sends the file and reports progress and failures.
class Q_DECL_EXPORT UpdateDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(QWidget *parent = nullptr);
    ~UpdateDialog() override;

    void setVisible(bool visible) override;
    void back() override;

    void showUpdateDlg(bool found);
    void updatePercent(int percent);
    // 1: reboot and retry, 2: update file unreadable, other: update failed.
    void setUpdateFailed(int code);
    void setUpdateFailed(const QString &text);
    bool isUpdateing() const { return m_progress != -1; }

    // Copies the update file into "/tmp/flashwright/"; the copy's path, or
    // empty when the file is missing or cannot be copied.
    static QString copyUpdateFileToTempDir(QString &path);

signals:
    void acceptUpdate();
    void rejectUpdate();

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    Ui_UpdateDialog *m_ui;
    int m_progress = -1;
    bool m_rebootLocked = false;

    Q_DISABLE_COPY(UpdateDialog)
};
