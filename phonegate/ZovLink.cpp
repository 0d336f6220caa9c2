#include "ZovLink.h"

#include "LinkPrivate.h"
#include "ZovApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDebug>
#include <QTimerEvent>

ZovLink *gLink = nullptr;

namespace {

// The bus service that serves a link type; empty for HiCar, for the second
// numbers whose requests start the service under the first one, and for
// types the client does not know.
QString serviceOfLinkType(int linkType)
{
    switch (linkType) {
    case 0:
    case 7:
        return QStringLiteral("com.vyrnetic.carplay");
    case 1:
    case 244:
        return QStringLiteral("com.zovrena.carlife");
    case 2:
        return QStringLiteral("com.zovrena.mirror");
    case 5:
    case 11:
        return QStringLiteral("com.vyrnetic.auto");
    case 6:
        return QStringLiteral("com.vyrnetic.eclink");
    case 240:
        return QStringLiteral("com.zovrena.airplay");
    default:
        return QString();
    }
}

// The link types reported ended when their service leaves the bus.
QList<int> endedLinkTypesOfService(const QString &service)
{
    if (service == QLatin1String("com.zovrena.mirror"))
        return { 2, 243 };
    if (service == QLatin1String("com.vyrnetic.carplay"))
        return { 0, 7 };
    if (service == QLatin1String("com.zovrena.carlife"))
        return { 1, 244 };
    if (service == QLatin1String("com.vyrnetic.auto"))
        return { 5 };
    if (service == QLatin1String("com.vyrnetic.eclink"))
        return { 6 };
    if (service == QLatin1String("com.zovrena.airplay"))
        return { 240, 241 };
    return {};
}

constexpr int kNoLink = 255;

} // namespace

ZovLink::ZovLink(QObject *parent)
    : QObject(parent)
    , m_connectedLinkType(kNoLink)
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

ZovLink *ZovLink::instance()
{
    if (!gLink)
        gLink = new ZovLink(QCoreApplication::instance());
    return gLink;
}

void ZovLink::checkServiceRunningState(int linkType)
{
    QString name;
    if (linkType == 9 || linkType == 16) {
        if (!m_hiCarInited)
            initHiCarSDK();
    } else {
        name = serviceOfLinkType(linkType);
    }
    if (name.isEmpty())
        return;
    if (m_runningServices.contains(name))
        return;

    qDebug() << "ZovLink StartService:" << name;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus) {
        qDebug() << "ZovLink StartService ret:" << name << "false"
                 << QDBusConnection::sessionBus().lastError().message();
        return;
    }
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
        emit onLinkStatusChange(type, 5);
    m_runningServices.removeAll(service);
}

void ZovLink::onLinkStatusChangeNative(int type, int status)
{
    if (status == 4) {
        m_connectedLinkType = type;
        qDebug() << "ZovLink status success:" << type << status;
    } else if (status == 5 || status == 8 || status == 10) {
        if (type == m_connectedLinkType) {
            qDebug() << "ZovLink status exit:" << m_connectedLinkType << status;
            m_connectedLinkType = kNoLink;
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
        const bool wireless = link == 7 || link == 11 || link == 241 || link == 243 || link == 244;
        if (!wireless) {
            qDebug() << "ZovLink force exited" << link;
            requestLinkStatus(link, 7);
            emit onLinkStatusChange(link, 5);
            m_connectedLinkType = kNoLink;
        }
    }
    killTimer(id);
}
