/*
 * Records each adapter call in one shared Script and, unless scripting is enabled, answers it with
 * signals from timers. The ready, scan and connect timers look at the flag again when they fire,
 * so enable() silences them even after they have started. In scripted mode the test sends the
 * signals itself through the emit functions, which reach the sender through the same Script.
 * Nothing is locked, so all of it belongs on one thread.
 */
#include "AirluteAdapter.h"
#include "AirluteStandIn.h"

#include "PlatformCallLog.h"

#include <QTimer>

// Stand-in: no radio. Unscripted it plays a sender module that finds two
// receivers and connects to either a few seconds after it is asked; tests
// script it (AirluteStandIn.h). Nothing on the machine changes.

namespace {

const int kReadyDelayMs = 1000;
const int kScanIntervalMs = 1000;
const int kConnectDelayMs = 3000;
const int kDisconnectDelayMs = 200;

struct Receiver {
    const char *name;
    const char *address;
};
// The order counts: the first scan list holds just the first entry.
const Receiver kReceivers[] = {
    { "Roadster Speaker", "00:1A:7D:DA:71:11" },
    { "Cabin Headphones", "00:1A:7D:DA:71:12" },
};

struct Script {
    bool enabled = false;
    AirluteAdapter *sender = nullptr;
    QList<AirluteStandIn::Call> calls;
};

// Built on first use, so it is ready even for a caller that runs during static initialization.
Script &script()
{
    static Script s;
    return s;
}

void record(const char *name, const QStringList &arguments = QStringList())
{
    script().calls.append({ QString::fromLatin1(name), arguments });
    const QByteArray text = arguments.join(QLatin1Char(' ')).toUtf8();
    PlatformCallLog("Airlute %s%s%s", name, text.isEmpty() ? "" : " ", text.constData());
}

// Ignores case in the address. The result points into the static table, so the delayed connect may
// keep it; null means an unknown address.
const Receiver *receiverAt(const QString &address)
{
    for (const Receiver &receiver : kReceivers) {
        if (address.compare(QLatin1String(receiver.address), Qt::CaseInsensitive) == 0)
            return &receiver;
    }
    return nullptr;
}

} // namespace

namespace AirluteStandIn {

void enable()
{
    // Nothing here sets this back, so scripting lasts for the rest of the process.
    script().enabled = true;
}

QList<Call> calls()
{
    return script().calls;
}

void clearCalls()
{
    script().calls.clear();
}

// False means that no sender exists and nothing was emitted, so a test can tell this from a signal
// that nobody handled. The other emit functions follow the same rule.
bool emitInited(const QString &name)
{
    if (!script().sender)
        return false;
    emit script().sender->bluetoothSenderInited(name);
    return true;
}

bool emitConnected(const QString &name, const QString &address)
{
    if (!script().sender)
        return false;
    emit script().sender->audioDevConnected(name, address);
    return true;
}

bool emitDisconnect()
{
    if (!script().sender)
        return false;
    emit script().sender->audioDevDisconnect();
    return true;
}

bool emitScanList(const QStringList &devices)
{
    if (!script().sender)
        return false;
    emit script().sender->scanedDevListUpdate(devices);
    return true;
}

QString entry(const QString &name, const QString &address)
{
    return name + airluteDeviceSeparator() + address;
}

QStringList demoReceivers()
{
    QStringList list;
    for (const Receiver &receiver : kReceivers)
        list << entry(QLatin1String(receiver.name), QLatin1String(receiver.address));
    return list;
}

} // namespace AirluteStandIn

AirluteAdapter *AirluteAdapter::getInstance(AirluteType type)
{
    Script &s = script();
    const bool known = type == AIRLUTE_TYPE_SENDER;
    PlatformCallLog("Airlute getInstance %d -> %s", int(type), known ? "sender" : "null");
    // Recorded before the type is judged, so a refused request shows up in calls() too.
    s.calls.append({ QStringLiteral("getInstance"), { QString::number(int(type)) } });
    if (!known)
        return nullptr;
    if (!s.sender)
        s.sender = new AirluteAdapter;
    return s.sender;
}

AirluteAdapter::AirluteAdapter()
    : m_scanTimer(new QTimer(this))
{
    m_scanTimer->setInterval(kScanIntervalMs);
    connect(m_scanTimer, &QTimer::timeout, this, &AirluteAdapter::onScanTick);
    if (!script().enabled) {
        // Passing this as context drops the timer if the adapter is deleted first.
        QTimer::singleShot(kReadyDelayMs, this, [this] {
            if (!script().enabled)
                emit bluetoothSenderInited(QStringLiteral("Car Audio Sender"));
        });
    }
}

AirluteAdapter::~AirluteAdapter()
{
    if (script().sender == this)
        script().sender = nullptr;
}

void AirluteAdapter::startDiscovery()
{
    record("startDiscovery");
    // Restarts the find sequence: one receiver after 1000 ms, both after 2000 ms and at each tick
    // from then on, until stopDiscovery.
    m_scanTicks = 0;
    if (!script().enabled)
        m_scanTimer->start();
}

void AirluteAdapter::stopDiscovery()
{
    record("stopDiscovery");
    m_scanTimer->stop();
}

void AirluteAdapter::connectDevice(const QString &address)
{
    record("connectDevice", { address });
    const Receiver *receiver = receiverAt(address);
    // An unknown address is recorded and otherwise ignored; no signal tells the caller.
    if (script().enabled || !receiver)
        return;
    // A repeated request while one is under way changes nothing.
    if (!m_pendingAddress.isEmpty() && address.compare(m_pendingAddress, Qt::CaseInsensitive) == 0)
        return;
    // Each attempt gets its own number, and only the latest may finish. If A is asked for at 0 s
    // as number 1 and B at 1 s as number 2, A's timer at 3 s finds 2 and stays silent, and B
    // connects at 4 s.
    const unsigned generation = ++m_generation;
    m_pendingAddress = address;
    QTimer::singleShot(kConnectDelayMs, this, [this, generation, receiver] {
        if (generation != m_generation || script().enabled)
            return;
        m_pendingAddress.clear();
        // Stores the table's spelling of the address, not the caller's.
        m_connectedAddress = QLatin1String(receiver->address);
        PlatformCallLog("Airlute audioDevConnected %s %s", receiver->name, receiver->address);
        emit audioDevConnected(QLatin1String(receiver->name), m_connectedAddress);
    });
}

void AirluteAdapter::disconnectDevice()
{
    record("disconnectDevice");
    // Makes a connect still under way fail its number check, so it cannot report a connection
    // after this call.
    ++m_generation;
    m_pendingAddress.clear();
    // Giving up an attempt that had not connected yet ends here, without a disconnect signal.
    if (m_connectedAddress.isEmpty())
        return;
    // Cleared before the delayed signal, so a second call within the 200 ms does not emit another.
    m_connectedAddress.clear();
    if (script().enabled)
        return;
    QTimer::singleShot(kDisconnectDelayMs, this, [this] {
        PlatformCallLog("Airlute audioDevDisconnect");
        emit audioDevDisconnect();
    });
}

// One receiver on the first tick, both from the second on: the lists repeat
// what was found before, as the module's do.
void AirluteAdapter::onScanTick()
{
    if (script().enabled) {
        // enable() leaves a running scan timer alone, so the next tick stops it here.
        m_scanTimer->stop();
        return;
    }
    ++m_scanTicks;
    const QStringList all = AirluteStandIn::demoReceivers();
    emit scanedDevListUpdate(m_scanTicks == 1 ? QStringList(all.mid(0, 1)) : all);
}
