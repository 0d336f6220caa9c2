#include "WIFIManager.h"

#include "PlatformCallLog.h"

#include <QTimer>

// Stand-in: a started network connects 100 ms later to a hotspot that hands
// out 192.168.43.100/24. Nothing on the machine changes.

WIFIManager::WIFIManager(QObject *parent)
    : QObject(parent)
{
    PlatformCallLog("WIFIManager construct");
}

WIFIManager::~WIFIManager() = default;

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
    Q_UNUSED(passPhrase)
    // The pass phrase stays out of the log.
    PlatformCallLog("WIFIManager startNetWork ssid=%s extra=%s -> 0",
                    ssid.toUtf8().constData(), extra.toUtf8().constData());
    if (ssid.isEmpty())
        return -1;
    m_started = true;
    m_ssid = ssid;
    setState(1);
    connectLater();
    return 0;
}

int WIFIManager::resetNetWorkConfig(const QString &ssid, const QString &passPhrase,
                                    const QString &extra)
{
    Q_UNUSED(passPhrase)
    PlatformCallLog("WIFIManager resetNetWorkConfig ssid=%s extra=%s -> 0",
                    ssid.toUtf8().constData(), extra.toUtf8().constData());
    if (ssid.isEmpty())
        return -1;
    m_ssid = ssid;
    if (m_started) {
        setState(2);
        connectLater();
    }
    return 0;
}

int WIFIManager::stopNetWork()
{
    PlatformCallLog("WIFIManager stopNetWork -> 0");
    m_started = false;
    ++m_generation;
    setState(0);
    return 0;
}

int WIFIManager::getNetIPAddress(QString &address, QString &netMask) const
{
    if (m_state != 4) {
        address.clear();
        netMask.clear();
        PlatformCallLog("WIFIManager getNetIPAddress -> -1");
        return -1;
    }
    address = QStringLiteral("192.168.43.100");
    netMask = QStringLiteral("255.255.255.0");
    PlatformCallLog("WIFIManager getNetIPAddress -> 0 %s %s", address.toUtf8().constData(),
                    netMask.toUtf8().constData());
    return 0;
}

void WIFIManager::setState(unsigned state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit networkStateChange(state);
}

void WIFIManager::connectLater()
{
    const unsigned generation = ++m_generation;
    QTimer::singleShot(100, this, [this, generation] {
        if (generation == m_generation && m_started)
            setState(4);
    });
}
