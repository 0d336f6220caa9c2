/*
 * Routes each request by link type to the proxy of the service behind it. Link commands go to
 * LinkPrivate's handlers and are not waited for. Touch, wheel and key input goes to the proxies
 * directly, without the service check, and blocks the caller until the reply or an error is in.
 * The set-up calls run the check first, then send without waiting. A link type that a request does
 * not serve is dropped, and no caller is told.
 */
#include "ZovLink.h"

#include "LinkDefine.h"
#include "LinkPrivate.h"
#include "LocalDbusServerAirPlayInterface.h"
#include "LocalDbusServerAndroidCarlifeInterface.h"
#include "LocalDbusServerAutoInterface.h"
#include "LocalDbusServerCarplayInterface.h"
#include "LocalDbusServerECLinkInterface.h"
#include "LocalDbusServerMirrorInterface.h"

#include <QDebug>

namespace {

// Waits for an input request's reply; an error is only logged.
void waitForReply(QDBusPendingReply<> reply, const char *failureLine)
{
    // Suspends the calling thread, so a slow service holds up the window that sent the input. In
    // return, a caller's next input is not sent before this one has been answered or has failed.
    reply.waitForFinished();
    if (reply.isError())
        qDebug() << failureLine << reply.error();
}

} // namespace

// Handlers that serve two numbers of a link get linkType passed on; CarPlay and Android Auto have
// one handler per number, which fills in the type itself.
void ZovLink::requestLinkStatus(int linkType, int command)
{
    qDebug() << "requestLinkStatus" << linkType << command;
    switch (linkType) {
    case LinkType::CarPlay:
        m_private->requestCarplayHandler(command);
        break;
    case LinkType::CarPlayWireless:
        m_private->requestCarplayWirelessHandler(command);
        break;
    case LinkType::CarLife:
    case LinkType::CarLife2:
        m_private->requestCarlifeHandler(linkType, command);
        break;
    case LinkType::Mirror:
    case LinkType::Mirror2:
        m_private->requestMirrorHandler(linkType, command);
        break;
    case LinkType::AndroidAuto:
        m_private->requestAutoHandler(command);
        break;
    case LinkType::AndroidAutoWireless:
        m_private->requestAutoWirelessHandler(command);
        break;
    case LinkType::ECLink:
        m_private->requestECLinkHandler(command);
        break;
    case LinkType::AirPlay:
    case LinkType::AirPlay2:
        m_private->requestAirPlayHandler(linkType, command);
        break;
    default:
        // HiCar types end up here as well, since no bus service takes commands for them.
        qDebug() << "unsupport command:" << linkType << command;
        break;
    }
}

void ZovLink::requestTouchStatus(int linkType, int touchType, const QString &document)
{
    // Each case that goes on to the wait assigns this first; the default leaves before an empty
    // reply could be waited on.
    QDBusPendingReply<> reply;
    switch (linkType) {
    case LinkType::CarLife:
    case LinkType::CarLife2:
        reply = m_private->carlife->requestTouchStatus(linkType, touchType, document);
        break;
    case LinkType::Mirror:
        reply = m_private->mirror->requestTouchStatus(linkType, touchType, document);
        break;
    case LinkType::AndroidAuto:
    case LinkType::AndroidAutoWireless:
        reply = m_private->autoLink->requestTouchStatus(linkType, touchType, document);
        break;
    case LinkType::ECLink:
        reply = m_private->eclink->requestTouchStatus(linkType, touchType, document);
        break;
    // Of the two CarPlay numbers only the wireless one sends touches. Wired CarPlay, Mirror2,
    // AirPlay and HiCar fall to the default.
    case LinkType::CarPlayWireless:
        reply = m_private->carplay->requestTouchStatus(linkType, touchType, document);
        break;
    default:
        return;
    }
    waitForReply(reply, "method call requestTouchStatus failed");
}

void ZovLink::requestTouchAction(int linkType, int touchType, uint x, uint y)
{
    QDBusPendingReply<> reply;
    switch (linkType) {
    case LinkType::CarLife:
    case LinkType::CarLife2:
        // The link type is not part of this message, so the service cannot tell CarLife from
        // CarLife2 by it. The cast wraps a negative touch type: -1 would go out as 4294967295.
        reply = m_private->carlife->requestTouchAction(uint(touchType), x, y);
        break;
    case LinkType::Mirror:
        reply = m_private->mirror->requestTouchAction(uint(touchType), x, y);
        break;
    default:
        return;
    }
    waitForReply(reply, "method call requestTouchStatus failed");
}

void ZovLink::requestWheelStatus(int linkType, int selectPressed, int wheelStep)
{
    // Logged before the type is examined, so the line also appears for links whose wheel input is
    // dropped, such as Mirror and AirPlay.
    qDebug() << "requestWheelStatus" << linkType << selectPressed << wheelStep;
    QDBusPendingReply<> reply;
    switch (linkType) {
    case LinkType::CarPlay:
    case LinkType::CarPlayWireless:
        reply = m_private->carplay->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case LinkType::CarLife:
    case LinkType::CarLife2:
        reply = m_private->carlife->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case LinkType::AndroidAuto:
    case LinkType::AndroidAutoWireless:
        reply = m_private->autoLink->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case LinkType::ECLink:
        reply = m_private->eclink->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    default:
        return;
    }
    // Blocks like waitForReply, but stays inline to log the outcome of a successful call too.
    reply.waitForFinished();
    qDebug() << "requestWheelStatus" << (reply.isFinished() ? "true" : "false");
    if (reply.isError())
        qDebug() << "method call requestWheelStatus failed" << reply.error();
}

void ZovLink::requestKeyValue(int linkType, int key)
{
    qDebug() << "Link::requestKeyValue" << linkType << key;
    QDBusPendingReply<> reply;
    switch (linkType) {
    case LinkType::CarLife:
    case LinkType::CarLife2:
        // Only the key goes out. The type picks the proxy and is then lost, so both numbers of a
        // link look the same to its service.
        reply = m_private->carlife->requestKeyValue(key);
        break;
    case LinkType::Mirror:
        reply = m_private->mirror->requestKeyValue(key);
        break;
    case LinkType::AndroidAuto:
    case LinkType::AndroidAutoWireless:
        reply = m_private->autoLink->requestKeyValue(key);
        break;
    case LinkType::ECLink:
        reply = m_private->eclink->requestKeyValue(key);
        break;
    case LinkType::CarPlayWireless:
        reply = m_private->carplay->requestKeyValue(key);
        break;
    default:
        return;
    }
    reply.waitForFinished();
    qDebug() << "requestKeyValue" << (reply.isFinished() ? "true" : "false");
    if (reply.isError())
        qDebug() << "method call requestKeyValue failed" << reply.error();
}

void ZovLink::setCarlifeWifiConnectInfo(const QString &ip, const QString &interface)
{
    // The check comes first so that the service has been asked to start before it gets the
    // address. A failed start does not stop the send.
    m_private->checkServiceIsStarted(LinkType::CarLife);
    m_private->carlife->setConnectIp(ip, interface);
}

void ZovLink::setUSBConnectInfo(int linkType, uint vid, uint pid)
{
    // Only the first CarLife number passes; CarLife2 is ignored like any other link, and no
    // service is started for it.
    if (linkType != LinkType::CarLife)
        return;
    m_private->checkServiceIsStarted(LinkType::CarLife);
    m_private->carlife->setUSBVendorInfo(vid, pid);
}

void ZovLink::setCarplayPhoneBTAddr(const QString &address, int auth)
{
    // CarPlay and CarPlayWireless share one service, so checking with the first covers the
    // address, which is sent under the wireless type.
    m_private->checkServiceIsStarted(LinkType::CarPlay);
    qDebug() << "requestSetPhoneBTAddr" << 7 << address << auth;
    m_private->carplay->requestSetPhoneBTAddr(LinkType::CarPlayWireless, address, auth);
}

void switchUSB0ToOtgMode()
{
}
