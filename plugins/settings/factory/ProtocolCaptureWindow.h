#pragma once

#include "ZovMainWindow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class OptionListDelegate;
class QFile;
class QStringListModel;
struct Ui_ProtocolCaptureWindow;

// The protocol capture window (app 310): capture on (0x5037) and off
// (0x5038) in the MCU plugin (401) or the CAN plugin (400), one line per
// frame they receive (0x5039) or send (0x503A), and a record of the lines in
// "protocol_capture/protocol_capture.log" on the first usable SD card or USB
// disk. Created once; Home acts as Back, which stops both and clears the list.
class ProtocolCaptureWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    explicit ProtocolCaptureWindow(QWidget *parent = nullptr);
    ~ProtocolCaptureWindow() override;

    // The window, null until created.
    static ProtocolCaptureWindow *instance();
    // Creates the window on first use and shows it.
    static void showWindow();
    // Hands one captured frame to the window while it is visible.
    static void recvCaptureDatas(unsigned sourceApp, unsigned long long code, const QByteArray &frame);

    // Where a line's time comes from; the system clock unless replaced
    // (nullptr brings it back).
    using CurrentTimeSource = QDateTime (*)();
    static void setCurrentTimeSource(CurrentTimeSource source);
    // The line of one frame: "[MM-dd hh:mm:ss.zzz] [RX] [<hex>]", [TX] for a
    // sent frame.
    static QString captureLine(const QDateTime &time, unsigned long long code, const QByteArray &frame);

    void onCaptureDatas(unsigned sourceApp, unsigned long long code, const QByteArray &frame);
    void startCapture();
    void stopCapture();
    void startRecord();
    void stopRecord();
    // The folder "protocol_capture/" on the first usable partition, SD
    // cards before USB disks; empty without one.
    QString getSavePath();

    bool isCapturing() const { return m_capturing; }
    bool isRecording() const { return m_recording; }
    QStringList lines() const;

    // ZovMainWindow
    void home() override;
    bool hasWinodwEffect() override { return false; }
    bool isModeApp() override { return true; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override;
    void onVisibleChange(bool visible) override { Q_UNUSED(visible) }
    QString getResourceName() override;

public slots:
    void on_btnStartCapture_clicked();
    void on_btnStartRecord_clicked();

private:
    void buildForm();
    void sendCaptureNotify(unsigned long long code);

    Ui_ProtocolCaptureWindow *m_form = nullptr;
    bool m_capturing = false;
    bool m_recording = false;
    QFile *m_recordFile = nullptr;
    QString m_savePath;
    QStringListModel *m_lines;
    OptionListDelegate *m_rowDelegate;

    Q_DISABLE_COPY(ProtocolCaptureWindow)
};
