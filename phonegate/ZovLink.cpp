/*
 * Holds the client's state for the phone links: the single ZovLink object, the list of services
 * seen running and the type of the link that last reported connected. checkServiceRunningState
 * starts a bus service or hands over the HiCar callbacks. Statuses come in through
 * onLinkStatusChangeNative, which updates the connected-link record and then passes them on as
 * onLinkStatusChange. The running list changes only in the two watcher slots, so it follows what
 * the bus reports and not the result of a start call.
 */
#include "ZovLink.h"

#include "LinkDefine.h"
#include "LinkPrivate.h"
#include "ZovApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDebug>
#include <QTimerEvent>

// The HiCar callbacks read this directly and do nothing while it is null.
ZovLink *gLink = nullptr;

namespace {

// The bus service that serves a link type; empty for HiCar, for the second
// numbers whose requests start the service under the first one, and for
// types the client does not know.
QString serviceOfLinkType(int linkType)
{
    switch (linkType) {
    case LinkType::CarPlay:
    case LinkType::CarPlayWireless:
        return QStringLiteral("com.vyrnetic.carplay");
    case LinkType::CarLife:
    case LinkType::CarLife2:
        return QStringLiteral("com.zovrena.carlife");
    case LinkType::Mirror:
        return QStringLiteral("com.zovrena.mirror");
    case LinkType::AndroidAuto:
    case LinkType::AndroidAutoWireless:
        return QStringLiteral("com.vyrnetic.auto");
    case LinkType::ECLink:
        return QStringLiteral("com.vyrnetic.eclink");
    case LinkType::AirPlay:
        return QStringLiteral("com.zovrena.airplay");
    default:
        return QString();
    }
}

// The link types reported ended when their service leaves the bus.
QList<int> endedLinkTypesOfService(const QString &service)
{
    // Where a service carries two link types, both are returned, since the running list does not
    // tell which of them was in use. Receivers can therefore get an end for a link that was not
    // up.
    if (service == QLatin1String("com.zovrena.mirror"))
        return { LinkType::Mirror, LinkType::Mirror2 };
    if (service == QLatin1String("com.vyrnetic.carplay"))
        return { LinkType::CarPlay, LinkType::CarPlayWireless };
    if (service == QLatin1String("com.zovrena.carlife"))
        return { LinkType::CarLife, LinkType::CarLife2 };
    if (service == QLatin1String("com.vyrnetic.auto"))
        return { LinkType::AndroidAuto };
    if (service == QLatin1String("com.vyrnetic.eclink"))
        return { LinkType::ECLink };
    if (service == QLatin1String("com.zovrena.airplay"))
        return { LinkType::AirPlay, LinkType::AirPlay2 };
    return {};
}

} // namespace

ZovLink::ZovLink(QObject *parent)
    : QObject(parent)
    , m_connectedLinkType(LinkType::None)
    , m_forceExitTimerId(0)
    , m_hiCarInited(false)
    , m_private(new LinkPrivate(this))
{
    m_private->initialize();
}

ZovLink::~ZovLink()
{
    // The HiCar callbacks stay registered with the adapter: they must not
    // find a dangling client.
    if (gLink == this)
        gLink = nullptr;
    delete m_private;
}

// The client becomes a child of the application object, which deletes it, so the application has
// to exist before the first call. There is no lock: that first call belongs on the GUI thread,
// where the slots then run.
ZovLink *ZovLink::instance()
{
    if (!gLink)
        gLink = new ZovLink(QCoreApplication::instance());
    return gLink;
}

void ZovLink::checkServiceRunningState(int linkType)
{
    QString name;
    // HiCar leaves the name empty, so after the hand-over the function returns at the check below
    // without touching the bus.
    if (linkType == LinkType::HiCar || linkType == LinkType::HiCar2) {
        if (!m_hiCarInited)
            initHiCarSDK();
    } else {
        name = serviceOfLinkType(linkType);
    }
    if (name.isEmpty())
        return;
    // A service that was already up before the watcher existed is not in the list. It gets a start
    // call too, which the bus answers by saying that it already runs.
    if (m_runningServices.contains(name))
        return;

    qDebug() << "ZovLink StartService:" << name;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus) {
        qDebug() << "ZovLink StartService ret:" << name << "false"
                 << QDBusConnection::sessionBus().lastError().message();
        return;
    }
    // Blocks until the bus answers. Success is only logged; the name enters the list when
    // onServiceRegistered runs, which needs the event loop.
    const QDBusReply<void> reply = bus->startService(name);
    qDebug() << "ZovLink StartService ret:" << name << (reply.isValid() ? "true" : "false")
             << reply.error().message();
}

void ZovLink::onServiceRegistered(QString service)
{
    qDebug() << "ZovLink::onServiceRegistered" << service;
    m_runningServices.append(service);
}

void ZovLink::onServiceUnregistered(QString service)
{
    qDebug() << "ZovLink::onServiceUnregistered" << service;
    // Straight to the signal: the connected-link record stays as it is.
    for (int type : endedLinkTypesOfService(service))
        emit onLinkStatusChange(type, LinkStatus::Ended);
    // Drops every copy of the name, so that a name entered twice cannot keep a stopped service
    // counted as running. The next check then starts it again.
    m_runningServices.removeAll(service);
}

void ZovLink::onLinkStatusChangeNative(int type, int status)
{
    if (status == LinkStatus::Connected) {
        m_connectedLinkType = type;
        qDebug() << "ZovLink status success:" << type << status;
    } else if (LinkStatus::isEnded(status)) {
        // Only the end of the recorded link clears the record. With CarPlay connected, an end from
        // CarLife leaves the record on CarPlay, yet is still passed on below. A second connected
        // status simply replaces the recorded type.
        if (type == m_connectedLinkType) {
            qDebug() << "ZovLink status exit:" << m_connectedLinkType << status;
            m_connectedLinkType = LinkType::None;
            if (m_forceExitTimerId != 0)
                killTimer(m_forceExitTimerId);
        }
    }
    emit onLinkStatusChange(type, status);
}

void ZovLink::onLinkDateTimeChange(int type, long long datetime)
{
    Q_UNUSED(type)
    ZovApplication::setDateTime(datetime, true);
}

void ZovLink::onUsbPhoneStatusChange(int type, int status, int phoneType)
{
    Q_UNUSED(type)
    Q_UNUSED(status)
    Q_UNUSED(phoneType)
}

void ZovLink::onECLinkSoundChange(int type, bool isBT)
{
    emit onLinkSoundChange(type, isBT ? 2 : 1);
}

void ZovLink::onCarlifeDialNumber(int type, QString number)
{
    // CarLife's signal has no call type, so 0 is filled in to fit the shared signal.
    emit onLinkDialNumber(type, 0, number);
}

void ZovLink::onECLinkLinkAppInfo(int type, QString id, QString version, QString text)
{
    qDebug() << "onECLinkLinkAppInfo" << type << id << version << text;
    emit onLinkAppInfo(type, id, version, text);
}

// Nothing in the library starts the force-exit timer; a link that never
// reports its end can be closed by one.
void ZovLink::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_forceExitTimerId) {
        const int link = m_connectedLinkType;
        // Wireless links are exempt: for them the timer is just killed and the link stays as it
        // is.
        const bool wireless = link == LinkType::CarPlayWireless
                || link == LinkType::AndroidAutoWireless || link == LinkType::AirPlay2
                || link == LinkType::Mirror2 || link == LinkType::CarLife2;
        if (!wireless) {
            qDebug() << "ZovLink force exited" << link;
            // The end is reported at once, without waiting for the service to confirm the exit.
            // With the record cleared, a late end from the service no longer matches it but still
            // reaches receivers, who may thus see two ends.
            requestLinkStatus(link, LinkCommand::Exit);
            emit onLinkStatusChange(link, LinkStatus::Ended);
            m_connectedLinkType = LinkType::None;
        }
    }
    // Applies to whichever timer fired, so a timer started on this object runs only once.
    killTimer(id);
}
