/*
 * Carries ZovLink's link commands to the services on the session bus and brings their signals
 * back. initialize has to run before the handlers, because it creates the watcher and the proxies
 * that they dereference. After that a command travels from ZovLink::requestLinkStatus to one
 * handler here and out through that link's proxy. The outcome comes back later as a proxy signal,
 * which connectAllSlots has wired straight to ZovLink. The handlers return nothing, so a caller
 * learns what became of a command from those signals.
 */
#include "LinkPrivate.h"

#include "LocalDbusServerAirPlayInterface.h"
#include "LocalDbusServerAndroidCarlifeInterface.h"
#include "LocalDbusServerAutoInterface.h"
#include "LocalDbusServerCarplayInterface.h"
#include "LocalDbusServerECLinkInterface.h"
#include "LocalDbusServerMirrorInterface.h"
#include "ZovLink.h"
#include "LinkDefine.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDebug>

LinkPrivate::LinkPrivate(ZovLink *link)
    : q(link)
{
}

// Deletes nothing: the proxies and the watcher are children of q, and QObject's destructor frees
// them after ~ZovLink has deleted this object.
LinkPrivate::~LinkPrivate() = default;

void LinkPrivate::initialize()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();

    watcher = new QDBusServiceWatcher(q);
    // A watcher built with just a parent has no connection and reports nothing until one is set.
    watcher->setConnection(bus);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered,
                     q, &ZovLink::onServiceRegistered);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered,
                     q, &ZovLink::onServiceUnregistered);
    // The names are compared as plain text in serviceOfLinkType and endedLinkTypesOfService in
    // ZovLink.cpp, so a changed name has to change there too, or the service is never counted as
    // running or its end goes unreported.
    watcher->addWatchedService(QStringLiteral("com.vyrnetic.carplay"));
    watcher->addWatchedService(QStringLiteral("com.zovrena.carlife"));
    watcher->addWatchedService(QStringLiteral("com.vyrnetic.auto"));
    watcher->addWatchedService(QStringLiteral("com.vyrnetic.eclink"));
    watcher->addWatchedService(QStringLiteral("com.zovrena.mirror"));
    watcher->addWatchedService(QStringLiteral("com.zovrena.airplay"));

    carplay = new LocalDbusServerCarplayInterface(QStringLiteral("com.vyrnetic.carplay"),
            QStringLiteral("/com/vyrnetic/carplay"), bus, q);
    carlife = new LocalDbusServerAndroidCarlifeInterface(QStringLiteral("com.zovrena.carlife"),
            QStringLiteral("/com/zovrena/carlife"), bus, q);
    autoLink = new LocalDbusServerAutoInterface(QStringLiteral("com.vyrnetic.auto"),
            QStringLiteral("/com/vyrnetic/auto"), bus, q);
    eclink = new LocalDbusServerECLinkInterface(QStringLiteral("com.vyrnetic.eclink"),
            QStringLiteral("/com/vyrnetic/eclink"), bus, q);
    mirror = new LocalDbusServerMirrorInterface(QStringLiteral("com.zovrena.mirror"),
            QStringLiteral("/com/zovrena/mirror"), bus, q);
    airplay = new LocalDbusServerAirPlayInterface(QStringLiteral("com.zovrena.airplay"),
            QStringLiteral("/com/zovrena/airplay"), bus, q);

    // Comes last because the proxies are the senders: a connect with a null sender only prints a
    // warning, and that link's statuses would not arrive.
    connectAllSlots();
}

// Connecting a proxy signal is what subscribes to it on the bus: the touch
// signals of CarPlay and Android Auto are left alone on purpose.
void LinkPrivate::connectAllSlots()
{
    // The status signals of all six services end in this one slot, which tells the links apart by
    // the type argument, not by the sender.
    QObject::connect(mirror, &LocalDbusServerMirrorInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(carplay, &LocalDbusServerCarplayInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(carplay, &LocalDbusServerCarplayInterface::onLinkDateTime,
                     q, &ZovLink::onLinkDateTimeChange);
    QObject::connect(airplay, &LocalDbusServerAirPlayInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(carlife, &LocalDbusServerAndroidCarlifeInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(carlife, &LocalDbusServerAndroidCarlifeInterface::onLinkDialNumber,
                     q, &ZovLink::onCarlifeDialNumber);
    QObject::connect(autoLink, &LocalDbusServerAutoInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(eclink, &LocalDbusServerECLinkInterface::onLinkStatusChange,
                     q, &ZovLink::onLinkStatusChangeNative);
    QObject::connect(eclink, &LocalDbusServerECLinkInterface::onLinkChangeBT,
                     q, &ZovLink::onECLinkSoundChange);
    // Signal to signal: ECLink supplies its own call type, so no slot is needed in between as
    // there is for CarLife.
    QObject::connect(eclink, &LocalDbusServerECLinkInterface::onLinkDialNumber,
                     q, &ZovLink::onLinkDialNumber);
    QObject::connect(eclink, &LocalDbusServerECLinkInterface::onLinkAppInfo,
                     q, &ZovLink::onECLinkLinkAppInfo);
}

// Reports no result. A failed start is only logged by checkServiceRunningState, and the handlers
// send their command all the same. The call can block while the bus activates the service.
void LinkPrivate::checkServiceIsStarted(int linkType)
{
    q->checkServiceRunningState(linkType);
}

void LinkPrivate::requestCarplayHandler(int command)
{
    qDebug() << "============== requestCarplayHandler ================" << command;
    checkServiceIsStarted(LinkType::CarPlay);
    carplay->requestLinkStatus(LinkType::CarPlay, command);
}

// Uses the same service and proxy as the wired handler; the type number in the message is what
// marks the command as wireless.
void LinkPrivate::requestCarplayWirelessHandler(int command)
{
    qDebug() << "============== requestCarplayWirelessHandler ================" << command;
    checkServiceIsStarted(LinkType::CarPlayWireless);
    carplay->requestLinkStatus(LinkType::CarPlayWireless, command);
}

// The CarLife service knows only a few commands; switch-off (24) is its 8.
void LinkPrivate::requestCarlifeHandler(int linkType, int command)
{
    qDebug() << "==================== requestCarlifeHandler===================" << command;
    int sent = -1;
    switch (command) {
    case LinkCommand::Start:
    case LinkCommand::Background:
    case LinkCommand::Exit:
    case LinkCommand::End:
        sent = command;
        break;
    case LinkCommand::SwitchOff:
        sent = LinkCommand::End;
        break;
    default:
        // Other commands are dropped: nothing is sent, and the log line above is the only trace.
        return;
    }
    carlife->requestLinkStatus(linkType, sent);
}

void LinkPrivate::requestMirrorHandler(int linkType, int command)
{
    qDebug() << "requestMirrorHandler" << command;
    // The check takes Mirror even when linkType is Mirror2: serviceOfLinkType has no name for the
    // second number, so checking with that would start nothing. The command itself still carries
    // the caller's number.
    checkServiceIsStarted(LinkType::Mirror);
    mirror->requestLinkStatus(linkType, command);
}

void LinkPrivate::requestAutoHandler(int command)
{
    qDebug() << "====================== requestAutoHandler ======================" << command;
    checkServiceIsStarted(LinkType::AndroidAuto);
    autoLink->requestLinkStatus(LinkType::AndroidAuto, command);
    // Runs once the command has been sent, not once the service has acted on it, since the reply
    // is not waited for.
    if (command == LinkCommand::SwitchOff)
        switchUSB0ToOtgMode();
}

void LinkPrivate::requestAutoWirelessHandler(int command)
{
    qDebug() << "====================== requestAutoHandler ======================" << command;
    checkServiceIsStarted(LinkType::AndroidAuto);
    autoLink->requestLinkStatus(LinkType::AndroidAutoWireless, command);
    if (command == LinkCommand::SwitchOff)
        switchUSB0ToOtgMode();
}

void LinkPrivate::requestECLinkHandler(int command)
{
    checkServiceIsStarted(LinkType::ECLink);
    // The call is not waited for, so the error logged below covers only a failure already known at
    // that moment; a later one does not show up in this line.
    const QDBusPendingCall call = eclink->requestLinkStatus(LinkType::ECLink, command);
    qDebug() << "==================== requestECLinkHandler===================" << command
             << call.error();
}

void LinkPrivate::requestAirPlayHandler(int linkType, int command)
{
    // As with Mirror, the first number stands for both in the check, because AirPlay2 alone maps
    // to no service name.
    checkServiceIsStarted(LinkType::AirPlay);
    const QDBusPendingCall call = airplay->requestLinkStatus(linkType, command);
    qDebug() << "==================== requestAirPlayHandler===================" << command
             << call.error();
}
