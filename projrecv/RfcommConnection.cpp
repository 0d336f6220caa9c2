/*
 * Passes the host's calls on to a private object that does the threading and framing. The
 * constructor creates that object and starts its thread, so callbacks may arrive before the
 * constructor has returned. The destructor joins the thread and then deletes the object.
 */
#include "RfcommConnection.h"

#include "RfcommConnectionPrivate.h"

#include <QtGlobal>

RfcommConnection::RfcommConnection(IRfcommTransport *transport, IReceiveWifiMessageCallbacks *callbacks)
    : m_transport(transport)
    , m_callbacks(callbacks)
    , m_d(new RfcommConnectionPrivate(transport, callbacks))
{
    // When the thread cannot be created the connection stays silent.
    m_d->start();
}

RfcommConnection::~RfcommConnection()
{
    qDebug("%s:%d", __func__, __LINE__);
    // Joining does not ask the reader to end, so without an earlier stop() or a failing read this
    // keeps waiting. The delete must follow it, as run() uses the object until it returns.
    m_d->join();
    delete m_d;
    qDebug("%s:%d", __func__, __LINE__);
}

bool RfcommConnection::sendStartRequestMessage(std::string &ipAddress, int32_t port)
{
    return m_d->sendStartRequestMessage(ipAddress, port);
}

bool RfcommConnection::sendWifiInfoResponseMessage(std::string &ssid, std::string &password,
                                                   std::string &bssid, int32_t securityMode)
{
    return m_d->sendWifiInfoResponseMessage(ssid, password, bssid, securityMode);
}

bool RfcommConnection::sendVersionRequestMessage()
{
    return m_d->sendVersionRequestMessage();
}

void RfcommConnection::stop()
{
    m_d->stop();
}
