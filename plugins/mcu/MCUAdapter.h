#pragma once

#include "PortSettings.h"
#include "ProtocolUtils.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class QTimerEvent;
class ZovEvent;
class ZovSerialPort;

// Base of every adapter of the MCU plugin: the head unit's own MCU, the HUD
// MCU, the key boxes and the car-setting boxes. It opens the serial line
// the subclass names, registers it with the serial reader (frames are cut
// there by the ProtocolUtils hooks and arrive here queued, on the GUI
// thread), calls onInited 50 ms after the line opened, copies the traffic to
// the settings app's protocol capture while capture is on and hands frames
// for the main program to the application object. The factory makes one
// adapter per process, chosen by the product's McuType.
class MCUAdapter : public ProtocolUtils
{
    Q_OBJECT

public:
    using McuType = quint32;

    explicit MCUAdapter(QObject *parent = nullptr);
    ~MCUAdapter() override;

    // The adapter of the process: created on the first request for a type
    // with a class; every later request answers it for its own type, else
    // null. A type without a class gives null and stores nothing.
    static MCUAdapter *getAdapterInstance(McuType type);

    McuType getMcuType() const { return mcuType; }
    bool isInited() const { return serialPort != nullptr; }
    void setCaptureEnable(bool enable);

    // The write, then its capture report.
    quint8 writeDatas_direct(const QByteArray &bytes) override;
    virtual QString getPortName();
    virtual void getPortSettings(PortSettings &settings);
    // Opens and registers the line (closing one opened before); answers
    // whether it opened. onInited runs 50 ms later, only when it did.
    virtual bool initAdapter();
    virtual void showApp(unsigned appId);
    virtual void translateApp();
    virtual void zovAppStateChange(quint64 states, quint64 changed);
    virtual void zovAppNotify(ZovEvent *event);

signals:
    // An internal MCU frame for the main program.
    void sendProtocolToCoreApp(const QByteArray &frame);
    // A frame for the message centre (app 402); no adapter sends one yet.
    void sendProtocolToPostmere(const QByteArray &frame);

public slots:
    // One complete frame from the device, on the GUI thread.
    virtual void onRecvMcuProtocol(const QByteArray &frame) = 0;
    // One internal frame of group 17 or 19 from an app.
    virtual void onRecvAppProtocol(const QByteArray &frame) = 0;
    void onParentRecvMcuProtocol(const QByteArray &frame);

protected:
    // The device's start work, once, 50 ms after the line opened.
    virtual void onInited();
    void timerEvent(QTimerEvent *event) override;

private:
    void closePort();
    void dispatchCapture(quint64 code, const QByteArray &bytes);

    McuType mcuType = 0;
    int startTimerId = 0;
    // Also read by the serial reader thread, which writes acknowledgements.
    std::atomic<bool> captureEnabled{ false };
    ZovSerialPort *serialPort = nullptr;

    Q_DISABLE_COPY(MCUAdapter)
};
