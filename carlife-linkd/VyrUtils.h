#pragma once

#include <cstddef>

// A datagram socket on the loopback address connected to itself: a message
// sent to it wakes whoever waits on it.
class VyrUtils
{
public:
    // The socket, or -1.
    static int open_local_socket();
    // Sends the bytes to the socket's own address; 0, or the failure.
    static int send_local_message(int sock, const void *data, size_t length);
};
