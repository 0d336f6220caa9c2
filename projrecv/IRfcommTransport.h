#pragma once

#include "ProjrecvExport.h"

#include <cstdint>

// The byte stream to the phone, implemented by the host on top of its
// Bluetooth RFCOMM socket. The connection never copies or deletes it.
class PROJRECV_EXPORT IRfcommTransport
{
public:
    // Writes one whole frame. The result is not looked at.
    virtual int32_t write(const uint8_t *data, int32_t length) = 0;
    // Blocks until length bytes are in buffer and returns length; anything
    // else means an error or the end of the stream.
    virtual int32_t read(uint8_t *buffer, int32_t length) = 0;

protected:
    ~IRfcommTransport() = default;
};
