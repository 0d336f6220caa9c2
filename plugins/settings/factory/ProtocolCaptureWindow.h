#pragma once

#include <QByteArray>

// Captures the frames the MCU (401) and CAN (400) plugins receive (0x5039)
// and send (0x503A).
class ProtocolCaptureWindow
{
public:
    static void recvCaptureDatas(unsigned sourceApp, unsigned long long code, const QByteArray &frame);
};
