#pragma once

#include "ZovDialog.h"

struct Ui_ScreenShotDialog;

// A bar over the middle of the status bar with "Screenshot" and "Close":
// each press saves a JPEG of the whole screen as "<ms since epoch>.jpg" in
// "zov_screenshot/" on the first disk (SD cards before USB disks). Raised
// every second while shown, so it stays above the apps; Back leaves it.
class ScreenShotDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit ScreenShotDialog(QWidget *parent = nullptr);
    ~ScreenShotDialog() override;

    void setVisible(bool visible) override;
    // The screenshot folder, or empty after the not-found tip.
    QString getSavePath();

    int raiseTimerId() const { return m_timerId; }

public slots:
    void on_btnScreenshot_clicked();
    void on_btnClose_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    Ui_ScreenShotDialog *m_ui = nullptr;
    int m_timerId = 0;

    Q_DISABLE_COPY(ScreenShotDialog)
};
