#pragma once

#include "PortSettings.h"
#include "ProtocolUtils.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

class QTimerEvent;
class ZovEvent;
class ZovSerialPort;

// The CAN type of the product (tag CanType) names the adapter class.
enum KanvioType {
    KANVIO_TYPE_NONE            = 0,
    KANVIO_LIHANG_JMCE200N      = 1,
    KANVIO_HUIDA_ZD             = 2,
    KANVIO_RAISE_VOLKSWAGEN     = 3,
    KANVIO_XINHANG              = 4,
    KANVIO_XBS_MAZDA            = 5,
    KANVIO_ULVENKA              = 6,
    KANVIO_RAISE_HONDA          = 7,
    KANVIO_RAISE_NISSAN         = 8,
    KANVIO_RAISE_TOYOTA         = 9,
    KANVIO_RAISE_GM             = 10,
    KANVIO_RAISE_HAVAL          = 11,
    KANVIO_RAISE_GAC            = 12,
    KANVIO_RAISE_VENUCIA        = 13,
    KANVIO_RAISE_RENAULT        = 14,
    KANVIO_RAISE_JEEP           = 15,
};

// Base of every CAN-box adapter: owns the serial port to the box, cuts its
// frames through ProtocolUtils (the subclass gives the frame hooks), reports
// the traffic to the settings app's protocol capture and receives what the
// CAN plugin routes to it. One adapter per process, made by the factory.
class KanvioAdapter : public ProtocolUtils
{
    Q_OBJECT

public:
    explicit KanvioAdapter(QObject *parent = nullptr);
    ~KanvioAdapter() override;

    // The adapter of the process: created on the first request for a type
    // with a class; later requests answer it for its own type, else null.
    static KanvioAdapter *getAdapterInstance(int type);

    // The write, then its capture report.
    quint8 writeDatas_direct(const QByteArray &bytes) override;
    virtual QString getPortName();
    virtual bool getPortSettings(PortSettings &settings);
    // Opens the port and registers it with the serial reader; onInited runs
    // 50 ms later, also when the open failed. Answers whether it opened.
    virtual bool initAdapter();
    virtual void showApp(unsigned appId);
    virtual void translateApp();
    virtual void zovAppStateChange(quint64 states, quint64 changed);
    virtual void zovAppNotify(ZovEvent *event);

    bool isInited() const;
    int getKanvioType() const { return m_kanvioType; }
    void setCaptureEnable(bool enable);

public slots:
    virtual void onRecvMcuProtocol(const QByteArray &frame) = 0;
    virtual void onRecvAppProtocol(const QByteArray &bytes) = 0;
    virtual void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) = 0;
    void onParentRecvMcuProtocol(const QByteArray &frame);

protected:
    // The box's handshake; runs once on the GUI thread after initAdapter.
    virtual void onInited();
    void timerEvent(QTimerEvent *event) override;

private:
    void dispatchCapture(quint64 code, const QByteArray &bytes);

    int m_kanvioType = KANVIO_TYPE_NONE;
    ZovSerialPort *m_serialPort = nullptr;
    int m_initTimerId = 0;
    std::atomic<bool> m_captureEnable{ false };
    // Keeps the capture reports of writes from both threads in wire order.
    QMutex m_captureMutex;

    Q_DISABLE_COPY(KanvioAdapter)
};

// The energy-recovery window's economy speeds by position 0..4: km/h, the
// speed code sent to the box, the label text.
extern const int SpeedValue[5];
extern const int SpeedValueMask[5];
extern QString SpeedValueStrList[5];
