// The projection handshake: the input is the phone's side of the RFCOMM
// stream, written to one end of a socket pair. The connection's reader
// thread cuts the frames, parses the protobuf payloads and calls back; the
// callbacks answer as a host does (Wi-Fi data on request, the start request
// after the version). Every frame the connection writes must be whole.
#include "FuzzWorld.h"

#include "RfcommConnection.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class Transport : public IRfcommTransport
{
public:
    explicit Transport(int fd) : m_fd(fd) {}

    int32_t write(const uint8_t *data, int32_t length) override
    {
        ZOV_FUZZ_CHECK(length >= 4, "frame without a header");
        ZOV_FUZZ_CHECK(((data[0] << 8) | data[1]) == length - 4, "frame length field");
        return length;
    }

    int32_t read(uint8_t *buffer, int32_t length) override
    {
        int32_t done = 0;
        while (done < length) {
            const ssize_t n = ::recv(m_fd, buffer + done, size_t(length - done), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return done ? done : -1;
            done += int32_t(n);
        }
        return done;
    }

private:
    int m_fd;
};

class Host : public IReceiveWifiMessageCallbacks
{
public:
    std::atomic<RfcommConnection *> connection{nullptr};

    void onVersionResponse(int32_t, int32_t, std::string &serial, int32_t, int32_t) override
    {
        (void)serial.size();
        std::string address("192.168.43.1");
        if (RfcommConnection *c = connection.load())
            c->sendStartRequestMessage(address, 7000);
    }
    void onStartResponse(std::string &address, int32_t) override { (void)address.size(); }
    void onRequestWifiInfo() override
    {
        std::string ssid("ZovHub"), password("secret-pass"), bssid("02:00:00:00:00:01");
        if (RfcommConnection *c = connection.load())
            c->sendWifiInfoResponseMessage(ssid, password, bssid, 8);
    }
    void onConnectStatus(int32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The whole input must fit in the socket's buffer before the reader runs.
    if (size > 65536)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    const int sendBuffer = 1 << 20;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::send(pair[1], data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    ::shutdown(pair[1], SHUT_WR);

    Transport transport(pair[0]);
    Host host;
    {
        // Reads to the end of the stream, then the destructor joins.
        RfcommConnection connection(&transport, &host);
        host.connection = &connection;
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}
