/*
 * Turns the phone's framed byte stream into host callbacks and the host's send calls into frames.
 * On the reader thread, run() sends the version request and then loops over header, payload and
 * msgProc(), whose handlers parse the message and report it. Each send operation fills a protobuf
 * message and passes it to send(), which has marshallProto() build the frame and writes it in one
 * call. Sends run on the calling thread, which is the reader itself when a callback sends. The
 * loop and stop() communicate only through two atomic flags.
 */
#include "RfcommConnectionPrivate.h"

#include "IReceiveWifiMessageCallbacks.h"
#include "IRfcommTransport.h"
#include "IoBuffer.h"
#include "ProjrecvLogging.h"
#include "wifi_discovery.pb.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Cuts the directories off for the log lines: "a/b/X.cpp" gives "X.cpp", and a path without a
// slash is returned whole.
const char *sourceName()
{
    const char *slash = std::strrchr(__FILE__, '/');
    return slash ? slash + 1 : __FILE__;
}

} // namespace

RfcommConnectionPrivate::RfcommConnectionPrivate(IRfcommTransport *transport,
                                                 IReceiveWifiMessageCallbacks *callbacks)
    : m_transport(transport)
    , m_callbacks(callbacks)
{
}

RfcommConnectionPrivate::~RfcommConnectionPrivate() = default;

void RfcommConnectionPrivate::stop()
{
    // The request must be set before m_running is cleared. Then either run() sees the request
    // after raising m_running, or this clearing comes after the raise; in both cases the loop
    // ends. In the reverse order run() could raise the flag in between and miss the request.
    m_stopRequested = true;
    m_running = false;
}

void RfcommConnectionPrivate::run()
{
    // With either pointer null the thread ends at once and sends nothing, which is why the
    // handlers use m_callbacks unchecked.
    if (!m_transport || !m_callbacks)
        return;

    m_running = true;
    if (m_stopRequested)
        m_running = false;
    sendVersionRequestMessage();

    uint8_t header[4];
    uint8_t buffer[ReceiveBufferSize];
    while (m_running) {
        // The loop looks at m_running only between frames, so a reader blocked here notices stop()
        // only after the read returns.
        if (m_transport->read(header, sizeof(header)) != static_cast<int32_t>(sizeof(header))) {
            qWarning("Read header failed");
            break;
        }
        // Big-endian: the bytes 01 2C give 300. The operands are widened to int before the shift,
        // so the result lies between 0 and 65535 and is never negative.
        const int32_t length = header[0] << 8 | header[1];
        const uint16_t type = header[2] << 8 | header[3];
        qDebug("len=%d type=%d", length, type);

        if (length > ReceiveBufferSize) {
            // The phone never sends frames this long; keep the stream in step
            // by reading the payload away in buffer-sized pieces.
            qCWarning(lcProjrecvRfcomm, "Frame too long for the %d-byte buffer: len=%d type=%d, dropped",
                      int(ReceiveBufferSize), length, type);
            if (!skipPayload(buffer, length)) {
                qWarning("Read info failed");
                break;
            }
            continue;
        }
        // An empty payload still makes a call with length 0, which has to return 0 for the loop to
        // go on.
        if (m_transport->read(buffer, length) != length) {
            qWarning("Read info failed");
            break;
        }
        // The callback runs inside this call, so the next frame waits until the host returns. The
        // buffer is reused for that frame, so handlers must not keep the data pointer.
        msgProc(type, buffer, length);
    }
    qDebug("%s:%d stop", __func__, __LINE__);
}

// Reads and discards a payload, each piece overwriting the last: 10000 bytes go as 4096, 4096 and
// 1808. On false the position in the stream is unknown, so the caller gives up reading.
bool RfcommConnectionPrivate::skipPayload(uint8_t *buffer, int32_t length)
{
    while (length > 0) {
        const int32_t piece = std::min<int32_t>(length, ReceiveBufferSize);
        if (m_transport->read(buffer, piece) != piece)
            return false;
        length -= piece;
    }
    return true;
}

void RfcommConnectionPrivate::msgProc(uint16_t type, const uint8_t *data, int32_t length)
{
    switch (type) {
    case wifi_discovery::WIFI_INFO_REQUEST:
        handleRequestWifiInfo(data, length);
        break;
    case wifi_discovery::WIFI_VERSION_RESPONSE:
        handleVersionResponse(data, length);
        break;
    case wifi_discovery::WIFI_CONNECT_STATUS:
        handleConnectStatus(data, length);
        break;
    case wifi_discovery::WIFI_START_RESPONSE:
        handleStartResponse(data, length);
        break;
    default:
        // Our own message types and unknown ones are dropped.
        break;
    }
}

// Absent enum fields (also numbers the parser dropped as unknown) and an
// absent port reach the host as -1, not as the schema's defaults.
void RfcommConnectionPrivate::handleVersionResponse(const uint8_t *data, int32_t length)
{
    wifi_discovery::WifiVersionResponse message;
    // A payload that does not parse costs only this message: its bytes have already been read, so
    // the loop goes on with the next header.
    if (!message.ParseFromArray(data, length)) {
        qWarning("Failed to parse proto at %s:%d", sourceName(), __LINE__);
        return;
    }
    // The callback takes a non-const reference, so it gets a local copy, empty when the field is
    // absent, that it may change without touching the message.
    std::string deviceSerial = message.has_device_serial() ? message.device_serial() : std::string();
    // Unlike the two enum fields, an absent version number is reported as 0, so the host cannot
    // tell it from a real 0.
    m_callbacks->onVersionResponse(message.has_major_version() ? message.major_version() : 0,
                                   message.has_minor_version() ? message.minor_version() : 0,
                                   deviceSerial,
                                   message.has_version_status() ? message.version_status() : -1,
                                   message.has_selected_wifi_channel_type()
                                       ? message.selected_wifi_channel_type() : -1);
}

void RfcommConnectionPrivate::handleStartResponse(const uint8_t *data, int32_t length)
{
    wifi_discovery::WifiStartResponse message;
    if (!message.ParseFromArray(data, length)) {
        qWarning("Failed to parse proto at %s:%d", sourceName(), __LINE__);
        return;
    }
    std::string ipAddress = message.has_ip_address() ? message.ip_address() : std::string();
    m_callbacks->onStartResponse(ipAddress, message.has_port() ? message.port() : -1);
}

void RfcommConnectionPrivate::handleRequestWifiInfo(const uint8_t *, int32_t)
{
    // The request carries nothing the host needs; its payload is not parsed.
    m_callbacks->onRequestWifiInfo();
}

void RfcommConnectionPrivate::handleConnectStatus(const uint8_t *data, int32_t length)
{
    wifi_discovery::WifiConnectStatus message;
    if (!message.ParseFromArray(data, length)) {
        qWarning("Failed to parse proto at %s:%d", sourceName(), __LINE__);
        return;
    }
    m_callbacks->onConnectStatus(message.has_connect_status() ? message.connect_status() : -1);
}

// Builds the whole frame in one block so that header and payload go out in a single write. The
// payload must not exceed 65535 bytes, which send() checks beforehand: a size of 65536 would be
// written as length 0.
void RfcommConnectionPrivate::marshallProto(uint16_t type, const google::protobuf::MessageLite &message,
                                            IoBuffer &buffer)
{
    const size_t n = message.ByteSizeLong();
    buffer.resize(n + 4);
    uint8_t *frame = buffer.raw();
    // The length counts the payload alone, without these four bytes: 5 bytes of type 1 start with
    // 00 05 00 01 and fill a block of 9.
    frame[0] = static_cast<uint8_t>(n >> 8);
    frame[1] = static_cast<uint8_t>(n);
    frame[2] = static_cast<uint8_t>(type >> 8);
    frame[3] = static_cast<uint8_t>(type);
    message.SerializeToArray(frame + 4, static_cast<int>(n));
}

bool RfcommConnectionPrivate::send(uint16_t type, const google::protobuf::MessageLite &message)
{
    // The host can call the send operations even when run() ended early for want of a transport.
    if (!m_transport)
        return false;
    // The length field holds 16 bits: a longer message would put the
    // phone's reader out of step with every frame after it.
    if (message.ByteSizeLong() > 0xFFFF) {
        qWarning("Message of type %u too long to send: %zu bytes", unsigned(type), message.ByteSizeLong());
        return false;
    }
    IoBuffer buffer;
    marshallProto(type, message, buffer);
    // The block is freed when this method returns, so the transport must be done with the bytes by
    // the end of write(). The true below says that the frame was handed over, not that the phone
    // received it.
    m_transport->write(buffer.raw(), static_cast<int32_t>(buffer.size()));
    return true;
}

bool RfcommConnectionPrivate::sendStartRequestMessage(std::string &ipAddress, int32_t port)
{
    wifi_discovery::WifiStartRequest message;
    message.set_ip_address(ipAddress);
    message.set_port(port);
    return send(wifi_discovery::WIFI_START_REQUEST, message);
}

bool RfcommConnectionPrivate::sendWifiInfoResponseMessage(std::string &ssid, std::string &password,
                                                          std::string &bssid, int32_t securityMode)
{
    Q_UNUSED(securityMode)
    wifi_discovery::WifiInfoResponse message;
    message.set_wifi_ssid(ssid);
    message.set_wifi_password(password);
    message.set_wifi_bssid(bssid);
    // The phone is always told WPA2 personal, whatever the caller passes.
    message.set_wifi_security_mode(wifi_discovery::WPA2_PERSONAL);
    return send(wifi_discovery::WIFI_INFO_RESPONSE, message);
}

// Asks for version 1.0. The reader sends this by itself before its first read, so the host need
// not call it to open the handshake.
bool RfcommConnectionPrivate::sendVersionRequestMessage()
{
    wifi_discovery::WifiVersionRequest message;
    message.set_major_version(1);
    message.set_minor_version(0);
    return send(wifi_discovery::WIFI_VERSION_REQUEST, message);
}
