#pragma once

#include "ZovDialog.h"

#include <QProcess>
#include <QSize>

// Full-screen touch calibration: runs the calibration tool "ts_calibrate"
// with its own screen hidden, lends it the touch device and draws the
// target it reports on its output.
class CalibrateDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit CalibrateDialog(QWidget *parent = nullptr);
    ~CalibrateDialog() override;

    void setVisible(bool visible) override;

    QPoint crossCentre() const { return QPoint(mCrossX, mCrossY); }

private slots:
    void onStarted();
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onError(QProcess::ProcessError error);
    void onStateChanged(QProcess::ProcessState state);
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void sendCloseRequest();
    void closeTouch();
    void openTouch();
    void endRun();

    int mCrossX = 50;
    int mCrossY = 50;
    QSize mScreenSize;
    QProcess *mProcess = nullptr;
    bool m_touchClosed = false;   // this dialog suspended touch input
    bool m_runActive = false;     // the tool started and has not succeeded or ended

    Q_DISABLE_COPY(CalibrateDialog)
};
