#include "ZovLink.h"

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
    reply.waitForFinished();
    if (reply.isError())
        qDebug() << failureLine << reply.error();
}

} // namespace

void ZovLink::requestLinkStatus(int linkType, int command)
{
    qDebug() << "requestLinkStatus" << linkType << command;
    switch (linkType) {
    case 0:
        m_private->requestCarplayHandler(command);
        break;
    case 7:
        m_private->requestCarplayWirelessHandler(command);
        break;
    case 1:
    case 244:
        m_private->requestCarlifeHandler(linkType, command);
        break;
    case 2:
    case 243:
        m_private->requestMirrorHandler(linkType, command);
        break;
    case 5:
        m_private->requestAutoHandler(command);
        break;
    case 11:
        m_private->requestAutoWirelessHandler(command);
        break;
    case 6:
        m_private->requestECLinkHandler(command);
        break;
    case 240:
    case 241:
        m_private->requestAirPlayHandler(linkType, command);
        break;
    default:
        qDebug() << "unsupport command:" << linkType << command;
        break;
    }
}

void ZovLink::requestTouchStatus(int linkType, int touchType, const QString &document)
{
    QDBusPendingReply<> reply;
    switch (linkType) {
    case 1:
    case 244:
        reply = m_private->carlife->requestTouchStatus(linkType, touchType, document);
        break;
    case 2:
        reply = m_private->mirror->requestTouchStatus(linkType, touchType, document);
        break;
    case 5:
    case 11:
        reply = m_private->autoLink->requestTouchStatus(linkType, touchType, document);
        break;
    case 6:
        reply = m_private->eclink->requestTouchStatus(linkType, touchType, document);
        break;
    case 7:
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
    case 1:
    case 244:
        reply = m_private->carlife->requestTouchAction(uint(touchType), x, y);
        break;
    case 2:
        reply = m_private->mirror->requestTouchAction(uint(touchType), x, y);
        break;
    default:
        return;
    }
    waitForReply(reply, "method call requestTouchStatus failed");
}

void ZovLink::requestWheelStatus(int linkType, int selectPressed, int wheelStep)
{
    qDebug() << "requestWheelStatus" << linkType << selectPressed << wheelStep;
    QDBusPendingReply<> reply;
    switch (linkType) {
    case 0:
    case 7:
        reply = m_private->carplay->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case 1:
    case 244:
        reply = m_private->carlife->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case 5:
    case 11:
        reply = m_private->autoLink->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    case 6:
        reply = m_private->eclink->requestWheelStatus(linkType, selectPressed, wheelStep);
        break;
    default:
        return;
    }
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
    case 1:
    case 244:
        reply = m_private->carlife->requestKeyValue(key);
        break;
    case 2:
        reply = m_private->mirror->requestKeyValue(key);
        break;
    case 5:
    case 11:
        reply = m_private->autoLink->requestKeyValue(key);
        break;
    case 6:
        reply = m_private->eclink->requestKeyValue(key);
        break;
    case 7:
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
    m_private->checkServiceIsStarted(1);
    m_private->carlife->setConnectIp(ip, interface);
}

void ZovLink::setUSBConnectInfo(int linkType, uint vid, uint pid)
{
    if (linkType != 1)
        return;
    m_private->checkServiceIsStarted(1);
    m_private->carlife->setUSBVendorInfo(vid, pid);
}

void ZovLink::setCarplayPhoneBTAddr(const QString &address, int auth)
{
    m_private->checkServiceIsStarted(0);
    qDebug() << "requestSetPhoneBTAddr" << 7 << address << auth;
    m_private->carplay->requestSetPhoneBTAddr(7, address, auth);
}

void switchUSB0ToOtgMode()
{
}
