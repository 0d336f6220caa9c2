#pragma once

#include <cstddef>

#include <sys/types.h>

// Kernel device events on a NETLINK_KOBJECT_UEVENT socket. Any process may
// send to such a socket, so only the kernel's messages (port 0, root's
// credentials) announce devices. The credentials come only on a socket with
// SO_PASSCRED set.
//
// Receives one message into buffer (at most size bytes), as recvmsg(2) with
// flags: its length, or -1 with errno set. fromKernel tells whether the kernel
// sent it; senderPort, when given, gets the sender's port.
ssize_t ZovReceiveUevent(int fd, char *buffer, size_t size, int flags, bool *fromKernel,
                         unsigned *senderPort = nullptr);
