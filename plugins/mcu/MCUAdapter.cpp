/*
 * Creates the process's one MCU adapter from a type number and runs its serial line.
 * getAdapterInstance picks the class from a table and calls initAdapter, which opens the port,
 * registers its descriptor with the port manager and starts a short timer that leads to onInited.
 * Received frames arrive through a signal, are reported to the settings app while capture is on,
 * and then go to onRecvMcuProtocol. closePort undoes what initAdapter set up, and also serves the
 * destructor and a repeated initAdapter.
 */
#include "MCUAdapter.h"

#include "MCUAdapter_Orvan01.h"
#include "MCUAdapter_Orvan02.h"
#include "MCUAdapter_Orvan03.h"
#include "MCUAdapter_Orvan05.h"
#include "MCUAdapter_Orvan07.h"
#include "MCUAdapter_Orvan08.h"
#include "MCUAdapter_Orvan09.h"
#include "MCUAdapter_Orvan11.h"
#include "MCUAdapter_Orvan12.h"
#include "MCUAdapter_Orvan13.h"
#include "MCUAdapter_Orvan17.h"
#include "MCUAdapter_Orvan19.h"
#include "MCUAdapter_Orvan21.h"
#include "MCUAdapter_Orvan25.h"
#include "MCUAdapter_Orvan27.h"
#include "MCUAdapter_Orvan28.h"
#include "MCUAdapter_Orvan30.h"
#include "MCUAdapter_Orvan31.h"
#include "MCUAdapter_HUD.h"
#include "carsetting/MCUAdapter_Orvan06.h"
#include "carsetting/MCUAdapter_Orvan14.h"
#include "carsetting/MCUAdapter_Orvan15.h"
#include "carsetting/MCUAdapter_Orvan18.h"
#include "carsetting/MCUAdapter_Orvan24.h"
#include "carsetting/MCUAdapter_Orvan26.h"
#include "carsetting/McuAdapter_Orvan22.h"
#include "carsetting/MCUAdapter_Orvan29.h"
#include "carsetting/MCUAdapter_ZovDecoder.h"
#include "carsetting/MCUAdapter_Orvan04.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovSerialPort.h"
#include "ZovSerialPortManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>

#include <errno.h>

#ifdef MCU_TEST_ADAPTER_TYPE
// Test builds: a recording adapter (tests/plugins/mcu) for one extra type.
MCUAdapter *createTestMcuAdapter();
#endif

namespace {

using AdapterCreator = MCUAdapter *(*)();

template <typename T>
MCUAdapter *create()
{
    return new T;
}

// For the classes whose constructor takes a parent: they get none.
template <typename T>
MCUAdapter *createWithoutParent()
{
    return new T(nullptr);
}

// One table entry: the type number and a plain function that builds its adapter. Several types may
// share a class, as 5, 10 and 23 do.
struct AdapterRow {
    MCUAdapter::McuType type;
    AdapterCreator create;   // null: no adapter for this type in this build
};

// McuType -> adapter class. A row without a creator is a type whose adapter
// is not part of this build yet; it acts as a type without an adapter. Any
// type not listed (0, 32 and above) has none.
const AdapterRow kAdapterRows[] = {
    { 1, &create<MCUAdapter_Orvan01> },
    { 2, &create<MCUAdapter_Orvan02> },
    { 3, &create<MCUAdapter_Orvan03> },
    { 4, &createWithoutParent<MCUAdapter_Orvan04> },
    { 5, &create<MCUAdapter_Orvan05> },
    { 6, &createWithoutParent<MCUAdapter_Orvan06> },
    { 7, &create<MCUAdapter_Orvan07> },
    { 8, &create<MCUAdapter_Orvan08> },
    { 9, &create<MCUAdapter_Orvan09> },
    { 10, &create<MCUAdapter_Orvan05> },
    { 11, &create<MCUAdapter_Orvan11> },
    { 12, &create<MCUAdapter_Orvan12> },
    { 13, &create<MCUAdapter_Orvan13> },
    { 14, &create<MCUAdapter_Orvan14> },
    { 15, &createWithoutParent<MCUAdapter_Orvan15> },
    { 16, &create<MCUAdapter_ZovDecoder> },
    { 17, &createWithoutParent<MCUAdapter_Orvan17> },
    { 18, &createWithoutParent<MCUAdapter_Orvan18> },
    { 19, &create<MCUAdapter_Orvan19> },
    { 20, &create<MCUAdapter_HUD> },
    { 21, &create<MCUAdapter_Orvan21> },
    { 22, &create<McuAdapter_Orvan22> },
    { 23, &create<MCUAdapter_Orvan05> },
    { 24, &createWithoutParent<MCUAdapter_Orvan24> },
    { 25, &create<MCUAdapter_Orvan25> },
    { 26, &createWithoutParent<MCUAdapter_Orvan26> },
    { 27, &create<MCUAdapter_Orvan27> },
    { 28, &create<MCUAdapter_Orvan28> },
    { 29, &create<MCUAdapter_Orvan29> },
    { 30, &create<MCUAdapter_Orvan30> },
    { 31, &create<MCUAdapter_Orvan31> },
#ifdef MCU_TEST_ADAPTER_TYPE
    { MCU_TEST_ADAPTER_TYPE, &createTestMcuAdapter },
#endif
};

// The first matching row decides. A row with a null creator and a type without a row both give
// null, so callers need only one test.
MCUAdapter *createAdapterForType(MCUAdapter::McuType type)
{
    for (const AdapterRow &row : kAdapterRows) {
        if (row.type == type)
            return row.create ? row.create() : nullptr;
    }
    return nullptr;
}

// Set by the first request that yields an adapter and not replaced afterwards.
MCUAdapter *s_adapter = nullptr;

} // namespace

MCUAdapter::MCUAdapter(QObject *parent)
    : ProtocolUtils(parent, PROTOCOL_TYPE_PACKAGE)
{
    setObjectName(QStringLiteral("MCUAdapter"));
    // Emitted in the serial reader thread: the slot runs queued on ours.
    connect(this, SIGNAL(recvProtocolData(QByteArray)), this, SLOT(onParentRecvMcuProtocol(QByteArray)));
    // What an adapter emits as sendProtocolToCoreApp reaches the application object without the
    // adapter calling it directly.
    connect(this, SIGNAL(sendProtocolToCoreApp(QByteArray)), ZovApplication::instance(),
            SLOT(onRecvProtocol(QByteArray)));
}

MCUAdapter::~MCUAdapter()
{
    // The port manager was given this object's pointer, so the descriptor must be unregistered
    // before the object is gone.
    closePort();
}

MCUAdapter *MCUAdapter::getAdapterInstance(McuType type)
{
    // The first type that has an adapter stays in force. After type 2 was created, a request for
    // type 8 gets null, not a second adapter competing for the line. A type without an adapter
    // leaves the choice open.
    if (!s_adapter) {
        MCUAdapter *adapter = createAdapterForType(type);
        if (!adapter)
            return nullptr;
        // Stored together with its type before initAdapter runs, so a request made from inside
        // initAdapter finds this object and does not create another.
        s_adapter = adapter;
        adapter->mcuType = type;

        // metaObject names the nearest class that has Q_OBJECT, so an adapter without the macro is
        // logged under its base's name.
        const char *className = adapter->metaObject()->className();
        adapter->setDebugMode(QString::fromLatin1(className),
                              QFile::exists(ZovPath(QStringLiteral("/data/mcudebug_flag"))));
        qDebug() << "McuAdapter:" << className << type;
        // The result is not used: an adapter whose port did not open is still kept and returned.
        adapter->initAdapter();
    }
    return s_adapter->mcuType == type ? s_adapter : nullptr;
}

void MCUAdapter::setCaptureEnable(bool enable)
{
    // An atomic store, because writeDatas_direct may read the flag on the serial reader thread.
    captureEnabled.store(enable);
}

quint8 MCUAdapter::writeDatas_direct(const QByteArray &bytes)
{
    const quint8 written = ProtocolUtils::writeDatas_direct(bytes);
    if (captureEnabled.load() && !bytes.isEmpty()) {
        // Reports are dispatched on the adapter's own thread. The queued branch captures the bytes
        // by value, since the caller's array may be gone when the call runs.
        if (QThread::currentThread() == thread()) {
            dispatchCapture(APP_NOTIFY_CAPTURED_SENT, bytes);
        } else {
            // Acknowledgements leave from the serial reader thread: the
            // report goes to the GUI thread, ahead of the frame they answer.
            QMetaObject::invokeMethod(
                    this, [this, bytes] { dispatchCapture(APP_NOTIFY_CAPTURED_SENT, bytes); },
                    Qt::QueuedConnection);
        }
    }
    return written;
}

QString MCUAdapter::getPortName()
{
    return ZovApplication::instance()
            ->getZovProductValue(QStringLiteral("MCUPortName"), QStringLiteral("/dev/ttyS2"))
            .toString();
}

void MCUAdapter::getPortSettings(PortSettings &settings)
{
    // Defaults for boxes that do not override this. An override that leaves the rate at 0 makes
    // initAdapter give up before opening.
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

bool MCUAdapter::initAdapter()
{
    const QString portName = getPortName();
    PortSettings settings;
    getPortSettings(settings);

    // Closing first lets initAdapter be called again without leaving the old descriptor registered
    // or the old timer running. It also means a failed call ends with no port at all.
    closePort();
    if (portName.isEmpty() || settings.BaudRate == 0)
        return false;

    auto *port = new ZovSerialPort(portName, settings);
    errno = 0;   // the error text is errno's: none left over from before
    const bool opened = port->open();
    qDebug() << "Open MCU Serial Port " << portName << " Ret:" << opened << port->errorString();
    if (!opened) {
        // A line that did not open is not kept: isInited answers false.
        delete port;
        return false;
    }
    // Assigned only after a successful open, so in closePort a non-null serialPort stands for a
    // port that has to be unregistered.
    serialPort = port;
    ZovSerialPortManager::instance()->addSerialPort(serialPort->getSerialPortFD(), this);
    // onInited is thus called from the event loop, at about 50 ms, once initAdapter has returned.
    startTimerId = startTimer(50);
    return true;
}

void MCUAdapter::showApp(unsigned appId)
{
    Q_UNUSED(appId);
}

void MCUAdapter::translateApp()
{
}

void MCUAdapter::zovAppStateChange(quint64 states, quint64 changed)
{
    Q_UNUSED(states);
    Q_UNUSED(changed);
}

void MCUAdapter::zovAppNotify(ZovEvent *event)
{
    Q_UNUSED(event);
}

void MCUAdapter::onParentRecvMcuProtocol(const QByteArray &frame)
{
    // Reported before handling, so the capture shows a frame ahead of whatever its handler sends
    // in answer.
    if (captureEnabled.load())
        dispatchCapture(APP_NOTIFY_CAPTURED_RECV, frame);
    onRecvMcuProtocol(frame);
}

void MCUAdapter::onInited()
{
}

// Turns the repeating start timer into a single onInited call. A subclass that overrides this must
// pass on events that are not its own, or onInited is not reached.
void MCUAdapter::timerEvent(QTimerEvent *event)
{
    if (startTimerId == 0 || event->timerId() != startTimerId)
        return;
    killTimer(startTimerId);
    // Cleared before onInited, so that if onInited calls initAdapter again, the new timer's id is
    // not overwritten.
    startTimerId = 0;
    onInited();
}

void MCUAdapter::closePort()
{
    // Cancels an onInited still pending, which would otherwise run with the port closed. This
    // comes before the port test so that it happens in either case.
    if (startTimerId != 0) {
        killTimer(startTimerId);
        startTimerId = 0;
    }
    if (!serialPort)
        return;
    // Unregistered while the port is still open: after close the system may give the same
    // descriptor number to another file.
    ZovSerialPortManager::instance()->removeSerialPort(serialPort->getSerialPortFD());
    setWriteFileDescription(-1);
    serialPort->close();
    // The object is destroyed later by the event loop, but the pointer is cleared at once, so a
    // second closePort returns early.
    serialPort->deleteLater();
    serialPort = nullptr;
}

// Wraps raw line bytes in a notification from the MCU to the settings app; code tells sent bytes
// from received ones.
void MCUAdapter::dispatchCapture(quint64 code, const QByteArray &bytes)
{
    ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(bytes);
    ZovApplication::instance()->dispatchZovEvent(&event);
}
