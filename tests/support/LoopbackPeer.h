/*
 * Sends UDP datagrams over loopback with a sender address the test chooses. The constructor binds
 * one listening socket and notes its port; each send() then opens a socket of its own, binds it to
 * the given address, sends one datagram to that port and closes it. The listener stays open until
 * the object is destroyed.
 */
#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A UDP datagram from a loopback sender address to a loopback listener:
// nothing leaves the machine.
class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback("127.0.0.1", 0);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        // Binding to port 0 lets the kernel pick a free port; getsockname() has written it into
        // address, in network byte order.
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPeer() { ::close(m_listener); }

    bool send(const char *from, const QByteArray &payload) const
    {
        const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in source = loopback(from, 0);
        sockaddr_in target = loopback("127.0.0.1", m_port);
        // The bind sets the sender address the receiver sees. If it fails, nothing is sent and the
        // result is false; otherwise the whole payload must have been accepted.
        const bool ok = ::bind(sock, reinterpret_cast<sockaddr *>(&source), sizeof(source)) == 0
                        && ::sendto(sock, payload.constData(), size_t(payload.size()), 0,
                                    reinterpret_cast<sockaddr *>(&target), sizeof(target)) == payload.size();
        ::close(sock);
        return ok;
    }

private:
    static sockaddr_in loopback(const char *address, uint16_t port)
    {
        sockaddr_in a;
        std::memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        return a;
    }

    int m_listener = -1;
    uint16_t m_port = 0;
};
