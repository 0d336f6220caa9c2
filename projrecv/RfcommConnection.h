#pragma once

#include "IReceiveWifiMessageCallbacks.h"
#include "IRfcommTransport.h"
#include "ProjrecvExport.h"

#include <cstdint>
#include <string>

class RfcommConnectionPrivate;

// The wireless projection handshake on an RFCOMM stream that the host owns.
// Construction starts a reader thread that sends the version request and
// reports every message of the phone through the callbacks.
//
// To finish: stop(), make a blocked read() return (shut the socket down),
// destroy the connection, then release the transport and the callbacks.
class PROJRECV_EXPORT RfcommConnection
{
public:
    RfcommConnection(IRfcommTransport *transport, IReceiveWifiMessageCallbacks *callbacks);
    ~RfcommConnection();

    bool sendStartRequestMessage(std::string &ipAddress, int32_t port);
    bool sendWifiInfoResponseMessage(std::string &ssid, std::string &password,
                                     std::string &bssid, int32_t securityMode);
    bool sendVersionRequestMessage();

    // Asks the reader to end at its next frame boundary; does not wait.
    void stop();

private:
    RfcommConnection(const RfcommConnection &) = delete;
    RfcommConnection &operator=(const RfcommConnection &) = delete;

    // Held for the layout the host was built against; the private part uses them.
    [[maybe_unused]] IRfcommTransport *m_transport;
    [[maybe_unused]] IReceiveWifiMessageCallbacks *m_callbacks;
    RfcommConnectionPrivate *m_d;
};
