/*
 * Receives one message and judges its sender by the address and credentials that recvmsg() fills
 * in beside the data.
 */
#include "ZovUevent.h"

#include <cstring>

#include <linux/netlink.h>
#include <sys/socket.h>

ssize_t ZovReceiveUevent(int fd, char *buffer, size_t size, int flags, bool *fromKernel,
                         unsigned *senderPort)
{
    sockaddr_nl sender {};
    iovec iov { buffer, size };
    // Aligned for the header and the credentials read from it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
    msghdr message {};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t count = ::recvmsg(fd, &message, flags);
    // On failure fromKernel and senderPort are left unwritten.
    if (count < 0)
        return count;

    const cmsghdr *header = CMSG_FIRSTHDR(&message);
    const bool credentials = header && header->cmsg_level == SOL_SOCKET
            && header->cmsg_type == SCM_CREDENTIALS;
    // A zeroed cred has uid 0, the same as root, so the test below also requires that credentials
    // really came.
    ucred cred {};
    if (credentials)
        memcpy(&cred, CMSG_DATA(header), sizeof cred);
    const bool named = message.msg_namelen >= sizeof sender && sender.nl_family == AF_NETLINK;
    if (fromKernel)
        *fromKernel = named && sender.nl_pid == 0 && credentials && cred.uid == 0;
    // Port 0 is also given when the sender has no netlink address, so it does not prove the kernel
    // by itself.
    if (senderPort)
        *senderPort = named ? sender.nl_pid : 0;
    return count;
}
