/*
 * Creates the one CAN adapter of the process and connects it to its serial port.
 * getAdapterInstance picks the class for the type, and initAdapter opens the port, registers it
 * with the port manager and starts a timer that leads to onInited. Received frames come in through
 * onParentRecvMcuProtocol, which reports them when capture is on and passes them to
 * onRecvMcuProtocol. Sent bytes pass through writeDatas_direct, whose capture reports are queued
 * to the adapter's own thread.
 */
#include "KanvioAdapter.h"

#include "KanvioKeyManager.h"
#include "Kanvio_Raise_GAC.h"
#include "Kanvio_Raise_GM.h"
#include "Kanvio_Raise_Haval.h"
#include "Kanvio_Raise_Honda.h"
#include "Kanvio_Raise_Jeep.h"
#include "Kanvio_Raise_Nissan.h"
#include "Kanvio_Raise_Renault.h"
#include "Kanvio_Raise_Toyota.h"
#include "Kanvio_Raise_Venucia.h"
#include "Kanvio_XBS_Mazda.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovSerialPort.h"
#include "ZovSerialPortManager.h"
#include "huida/Kanvio_Huida_ZD.h"
#include "lihang/Kanvio_LiHang_JMCE200N.h"
#include "ulvenka/Kanvio_Ulvenka.h"
#include "volkswagen/Kanvio_Raise_Volkswagen.h"
#include "xinhang/Kanvio_XinHang.h"

#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QTimerEvent>

// The three speed tables belong together by index: entry 2 is 60, 6 and "60 KM/h". Keep their
// order and length the same.
const int SpeedValue[5] = { 40, 50, 60, 70, 80 };
const int SpeedValueMask[5] = { 4, 5, 6, 7, 8 };
QString SpeedValueStrList[5] = {
    QStringLiteral("40 KM/h"), QStringLiteral("50 KM/h"), QStringLiteral("60 KM/h"),
    QStringLiteral("70 KM/h"), QStringLiteral("80 KM/h"),
};

#ifdef KANVIO_TEST_ADAPTER_TYPE
// Test builds: a recording adapter (tests/plugins/can) for one extra type.
KanvioAdapter *createTestKanvioAdapter();
#endif

namespace {

KanvioAdapter *s_adapter = nullptr;

// One row per CAN type with an adapter class; other types make nothing.
KanvioAdapter *createAdapterForType(int type)
{
    switch (type) {
    case KANVIO_LIHANG_JMCE200N:
        return new Kanvio_LiHang_JMCE200N;
    case KANVIO_HUIDA_ZD:
        return new Kanvio_Huida_ZD;
    case KANVIO_RAISE_VOLKSWAGEN:
        return new Kanvio_Raise_Volkswagen;
    case KANVIO_XINHANG:
        return new Kanvio_XinHang;
    case KANVIO_RAISE_HONDA:
        return new Kanvio_Raise_Honda;
    case KANVIO_RAISE_NISSAN:
        return new Kanvio_Raise_Nissan;
    case KANVIO_RAISE_TOYOTA:
        return new Kanvio_Raise_Toyota;
    case KANVIO_RAISE_GM:
        return new Kanvio_Raise_GM;
    case KANVIO_RAISE_HAVAL:
        return new Kanvio_Raise_Haval;
    case KANVIO_RAISE_GAC:
        return new Kanvio_Raise_GAC;
    case KANVIO_RAISE_JEEP:
        return new Kanvio_Raise_Jeep;
    case KANVIO_RAISE_VENUCIA:
        return new Kanvio_Raise_Venucia;
    case KANVIO_RAISE_RENAULT:
        return new Kanvio_Raise_Renault;
    case KANVIO_XBS_MAZDA:
        return new Kanvio_XBS_Mazda;
    case KANVIO_ULVENKA:
        return new Kanvio_Ulvenka;
#ifdef KANVIO_TEST_ADAPTER_TYPE
    case KANVIO_TEST_ADAPTER_TYPE:
        return createTestKanvioAdapter();
#endif
    // getAdapterInstance then leaves s_adapter unset, so a later call with a supported type can
    // still succeed.
    default:
        return nullptr;
    }
}

} // namespace

KanvioAdapter::KanvioAdapter(QObject *parent)
    : ProtocolUtils(parent, PROTOCOL_TYPE_PACKAGE)
{
    setObjectName(QStringLiteral("KanvioAdapter"));
    // Emitted in the serial reader thread: the slot runs queued on ours.
    connect(this, SIGNAL(recvProtocolData(QByteArray)), this, SLOT(onParentRecvMcuProtocol(QByteArray)));
}

KanvioAdapter::~KanvioAdapter() = default;

KanvioAdapter *KanvioAdapter::getAdapterInstance(int type)
{
    // The first type that yields an adapter is fixed for the process: asking for another one gives
    // nullptr and leaves the existing adapter running.
    if (s_adapter)
        return s_adapter->m_kanvioType == type ? s_adapter : nullptr;

    KanvioAdapter *adapter = createAdapterForType(type);
    if (!adapter)
        return nullptr;
    adapter->m_kanvioType = type;
    // Set before initAdapter, so that a nested getAdapterInstance call finds this adapter and does
    // not build a second one.
    s_adapter = adapter;

    const char *className = adapter->metaObject()->className();
    qDebug() << "KanvioAdapter:" << className << type;
    adapter->setDebugMode(QString::fromLatin1(className),
                          QFile::exists(ZovPath(QStringLiteral("/data/mcudebug_flag"))));
    // The result is not used: an adapter whose port did not open is returned as well, and isInited
    // tells the difference.
    adapter->initAdapter();
    KanvioKeyManager::instance()->loadConfigs();
    return adapter;
}

quint8 KanvioAdapter::writeDatas_direct(const QByteArray &bytes)
{
    // Held across the write and the queuing of its report, so that two writing threads cannot
    // queue their reports in a different order than they wrote. The lambda copies the bytes
    // because it runs after this call has returned.
    QMutexLocker lock(&m_captureMutex);
    const quint8 written = ProtocolUtils::writeDatas_direct(bytes);
    if (m_captureEnable.load() && !bytes.isEmpty()) {
        // Acknowledgements are written from the serial reader thread; every
        // report goes through our thread's queue, so they stay in wire order.
        QMetaObject::invokeMethod(this, [this, bytes] { dispatchCapture(APP_NOTIFY_CAPTURED_SENT, bytes); },
                                  Qt::QueuedConnection);
    }
    return written;
}

QString KanvioAdapter::getPortName()
{
    return ZovApplication::instance()
            ->getZovProductValue(QStringLiteral("CANPortName"), QStringLiteral("/dev/ttyHS0"))
            .toString();
}

// Answering false makes initAdapter give up before it creates a port.
bool KanvioAdapter::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

bool KanvioAdapter::initAdapter()
{
    const QString portName = getPortName();
    // A repeated call drops the old port first. The manager knows it by descriptor, so that is
    // read and removed before close, after which the system may give the same number to another
    // file.
    if (m_serialPort) {
        const int fd = m_serialPort->getSerialPortFD();
        if (fd >= 0)
            ZovSerialPortManager::instance()->removeSerialPort(fd);
        m_serialPort->close();
        m_serialPort->deleteLater();
        m_serialPort = nullptr;
    }

    PortSettings settings;
    // Leaves m_serialPort null and starts no timer, so onInited is not reached from here.
    if (!getPortSettings(settings) || portName.isEmpty())
        return false;

    m_serialPort = new ZovSerialPort(ZovPath(portName), settings);
    const bool opened = m_serialPort->open();
    qDebug() << "Open Kanvio Serial Port " << portName << " Ret:" << opened << m_serialPort->errorString();
    // Registered and initialised also when the open failed (the reader
    // refuses the missing descriptor): the adapter's handshake still runs
    // and its writes go nowhere.
    ZovSerialPortManager::instance()->addSerialPort(m_serialPort->getSerialPortFD(), this);
    // Timer events need the event loop, so onInited runs only after getAdapterInstance has
    // finished, key configuration included.
    m_initTimerId = startTimer(50);
    return opened;
}

void KanvioAdapter::showApp(unsigned appId)
{
    Q_UNUSED(appId);
}

void KanvioAdapter::translateApp()
{
}

void KanvioAdapter::zovAppStateChange(quint64 states, quint64 changed)
{
    Q_UNUSED(states);
    Q_UNUSED(changed);
}

void KanvioAdapter::zovAppNotify(ZovEvent *event)
{
    Q_UNUSED(event);
}

// Tells whether the port is open, not whether onInited has run: it can be true during the 50 ms
// before that.
bool KanvioAdapter::isInited() const
{
    return m_serialPort && m_serialPort->isOpen();
}

// Stored atomically because writeDatas_direct may read it in the serial reader thread. Reports
// already queued are still delivered after switching off.
void KanvioAdapter::setCaptureEnable(bool enable)
{
    m_captureEnable.store(enable);
}

void KanvioAdapter::onParentRecvMcuProtocol(const QByteArray &frame)
{
    // Reported before the frame is handled, so a reply written by the handler appears after the
    // frame it answers.
    if (m_captureEnable.load())
        dispatchCapture(APP_NOTIFY_CAPTURED_RECV, frame);
    onRecvMcuProtocol(frame);
}

void KanvioAdapter::onInited()
{
}

void KanvioAdapter::timerEvent(QTimerEvent *event)
{
    // A subclass that overrides timerEvent for timers of its own must pass this event on, or
    // onInited is not called.
    if (event->timerId() != m_initTimerId)
        return;
    // Timers of QObject repeat until killed; this one is meant to fire once.
    killTimer(m_initTimerId);
    m_initTimerId = 0;
    onInited();
}

void KanvioAdapter::dispatchCapture(quint64 code, const QByteArray &bytes)
{
    // Lives on the stack, so receivers may use it only while dispatchZovEvent runs.
    ZovEvent event(APP_ID_CAN, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}
