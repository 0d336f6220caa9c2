#pragma once

#include "Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

class IoBuffer;
class IReceiveWifiMessageCallbacks;
class IRfcommTransport;

namespace google {
namespace protobuf {
class MessageLite;
}
}

// The reader thread of an RfcommConnection and the framing of its messages.
//
// Frame, both directions, back to back on the stream:
//   +--------+--------+--------+--------+-------------------------+
//   | len hi | len lo | typ hi | typ lo | payload (len bytes)     |
//   +--------+--------+--------+--------+-------------------------+
// len and type are unsigned big-endian; type is a WifiMessageType.
class RfcommConnectionPrivate : public Thread
{
public:
    enum { ReceiveBufferSize = 4096 };

    RfcommConnectionPrivate(IRfcommTransport *transport, IReceiveWifiMessageCallbacks *callbacks);
    ~RfcommConnectionPrivate() override;

    bool sendStartRequestMessage(std::string &ipAddress, int32_t port);
    bool sendWifiInfoResponseMessage(std::string &ssid, std::string &password,
                                     std::string &bssid, int32_t securityMode);
    bool sendVersionRequestMessage();

    void stop();

protected:
    void run() override;

private:
    void msgProc(uint16_t type, const uint8_t *data, int32_t length);
    void handleVersionResponse(const uint8_t *data, int32_t length);
    void handleStartResponse(const uint8_t *data, int32_t length);
    void handleRequestWifiInfo(const uint8_t *data, int32_t length);
    void handleConnectStatus(const uint8_t *data, int32_t length);
    void marshallProto(uint16_t type, const google::protobuf::MessageLite &message, IoBuffer &buffer);
    bool send(uint16_t type, const google::protobuf::MessageLite &message);
    bool skipPayload(uint8_t *buffer, int32_t length);

    IRfcommTransport *m_transport;
    IReceiveWifiMessageCallbacks *m_callbacks;
    std::atomic<bool> m_running{false};
    // Set by stop(); keeps a stop that comes before the reader has started
    // from being undone when the reader raises m_running.
    std::atomic<bool> m_stopRequested{false};
};
