#include "VyrUtils.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int VyrUtils::open_local_socket()
{
    int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock >= 0) {
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || ::connect(sock, reinterpret_cast<sockaddr *>(&address), length) != 0) {
            ::close(sock);
            sock = -1;
        }
    }
    qDebug("VyrUtils::%s:%d sock = %d\n", "open_local_socket", __LINE__, sock);
    return sock;
}

int VyrUtils::send_local_message(int sock, const void *data, size_t length)
{
    sockaddr_in address;
    socklen_t addressLength = sizeof(address);
    if (::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &addressLength) != 0)
        return -1;
    ssize_t n = ::sendto(sock, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&address),
                         addressLength);
    // Some systems refuse an explicit address on a connected socket with EISCONN; send goes to the
    // peer, which is the same address.
    if (n < ssize_t(length) && errno == EISCONN)
        n = ::send(sock, data, length, MSG_NOSIGNAL);
    qDebug("VyrUtils::%s:%d sock = %d n =%d\n", "send_local_message", __LINE__, sock, int(n));
    return 0;
}
