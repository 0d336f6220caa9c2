/*
 * Plays a Wi-Fi connection as a small state machine. startNetWork and resetNetWorkConfig both ask
 * takeNetWork for a result and store the credentials only when it is 0. Unscripted, they then
 * announce an intermediate state and leave the step to state 4 to connectLater. A later request or
 * stopNetWork outdates a waiting connection by raising m_generation.
 */
#include "WIFIManager.h"
#include "WIFIManagerScript.h"

#include "PlatformCallLog.h"

#include <QTimer>

// Stand-in: a started network connects 100 ms later to a hotspot that hands
// out 192.168.43.100/24, unless a test scripts it (WIFIManagerScript.h). A
// reset to the hotspot it is connected to keeps the connection. Nothing on
// the machine changes.

namespace {

struct Script {
    bool enabled = false;
    int startResult = 0;
    int resetResult = 0;
    QString address = QStringLiteral("192.168.43.100");
    QString netMask = QStringLiteral("255.255.255.0");
    QList<WIFIManagerScript::Call> calls;
    // Not owned: the constructor adds each manager and the destructor removes it, so setState does
    // not reach a deleted one.
    QList<WIFIManager *> managers;
};

Script &script()
{
    static Script s;
    return s;
}

void record(const char *name, const QStringList &arguments = QStringList())
{
    script().calls.append({ QString::fromLatin1(name), arguments });
}

// Records a start or reset and answers its result: the scripted one, else 0
// for a non-empty SSID. The pass phrase stays out of the call log.
int takeNetWork(const char *name, int scripted, const QString &ssid, const QString &passPhrase,
                const QString &extra)
{
    record(name, { ssid, passPhrase, extra });
    // A scripted result applies even to an empty SSID.
    const int result = script().enabled ? scripted : (ssid.isEmpty() ? -1 : 0);
    PlatformCallLog("WIFIManager %s ssid=%s extra=%s -> %d", name, ssid.toUtf8().constData(),
                    extra.toUtf8().constData(), result);
    return result;
}

} // namespace

namespace WIFIManagerScript {

void enable()
{
    script().enabled = true;
}

void disable()
{
    script().enabled = false;
}

void setStartResult(int result)
{
    script().startResult = result;
}

void setResetResult(int result)
{
    script().resetResult = result;
}

// Used even while scripting is disabled, because getNetIPAddress reads these texts directly. The
// first is the address, the second the net mask.
void setAddresses(const QString &first, const QString &second)
{
    script().address = first;
    script().netMask = second;
}

void setState(unsigned state)
{
    for (WIFIManager *manager : script().managers)
        manager->setState(state);
}

QList<Call> calls()
{
    return script().calls;
}

void clearCalls()
{
    script().calls.clear();
}

} // namespace WIFIManagerScript

WIFIManager::WIFIManager(QObject *parent)
    : QObject(parent)
{
    script().managers.append(this);
    PlatformCallLog("WIFIManager construct");
}

WIFIManager::~WIFIManager()
{
    script().managers.removeAll(this);
}

bool WIFIManager::isStarted() const
{
    PlatformCallLog("WIFIManager isStarted -> %d", m_started ? 1 : 0);
    return m_started;
}

unsigned WIFIManager::state() const
{
    return m_state;
}

int WIFIManager::startNetWork(const QString &ssid, const QString &passPhrase, const QString &extra)
{
    const int result = takeNetWork("startNetWork", script().startResult, ssid, passPhrase, extra);
    if (result != 0)
        return result;
    // Set before the state change, because directly connected slots run inside setState and may
    // already ask isStarted.
    m_started = true;
    m_ssid = ssid;
    m_passPhrase = passPhrase;
    if (!script().enabled) {
        setState(1);
        connectLater();
    }
    return 0;
}

int WIFIManager::resetNetWorkConfig(const QString &ssid, const QString &passPhrase,
                                    const QString &extra)
{
    const int result = takeNetWork("resetNetWorkConfig", script().resetResult, ssid, passPhrase,
                                   extra);
    if (result != 0)
        return result;
    // Must be worked out before the new credentials overwrite the old ones, or each reset would
    // look like the same hotspot.
    const bool sameHotspot = m_state == 4 && ssid == m_ssid && passPhrase == m_passPhrase;
    m_ssid = ssid;
    m_passPhrase = passPhrase;
    // Before a start, a reset only stores the credentials.
    if (m_started && !sameHotspot && !script().enabled) {
        setState(2);
        connectLater();
    }
    return 0;
}

int WIFIManager::stopNetWork()
{
    record("stopNetWork");
    PlatformCallLog("WIFIManager stopNetWork -> 0");
    m_started = false;
    // Raised before state 0 is announced: if a slot starts the network again at once, its new
    // timer keeps a valid generation.
    ++m_generation;
    setState(0);
    return 0;
}

int WIFIManager::getNetIPAddress(QString &address, QString &netMask) const
{
    record("getNetIPAddress");
    if (m_state != 4) {
        address.clear();
        netMask.clear();
        PlatformCallLog("WIFIManager getNetIPAddress -> -1");
        return -1;
    }
    address = script().address;
    netMask = script().netMask;
    PlatformCallLog("WIFIManager getNetIPAddress -> 0 %s %s", address.toUtf8().constData(),
                    netMask.toUtf8().constData());
    return 0;
}

void WIFIManager::setState(unsigned state)
{
    // Repeating a state emits nothing. The member is updated before the signal, so slots that call
    // state() see the new value.
    if (state == m_state)
        return;
    m_state = state;
    emit networkStateChange(state);
}

void WIFIManager::connectLater()
{
    const unsigned generation = ++m_generation;
    QTimer::singleShot(100, this, [this, generation] {
        // A start followed by a reset within 100 ms leaves two timers, and only the second still
        // matches. The m_started test covers a slot that stops the network during setState(1),
        // since connectLater then still issues a fresh generation.
        if (generation == m_generation && m_started)
            setState(4);
    });
}
