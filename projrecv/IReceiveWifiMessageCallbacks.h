#pragma once

#include "ProjrecvExport.h"

#include <cstdint>
#include <string>

// The phone's messages, reported by the connection on its reader thread.
// Strings live only for the duration of the call. A callback may call the
// connection's send operations; it must never destroy the connection.
class PROJRECV_EXPORT IReceiveWifiMessageCallbacks
{
public:
    // versionStatus and selectedWifiChannelType are -1 when the phone left
    // them out or sent a number that is not a value of their enum.
    virtual void onVersionResponse(int32_t majorVersion, int32_t minorVersion,
                                   std::string &deviceSerial, int32_t versionStatus,
                                   int32_t selectedWifiChannelType) = 0;
    // port is -1 when the phone left it out.
    virtual void onStartResponse(std::string &ipAddress, int32_t port) = 0;
    virtual void onRequestWifiInfo() = 0;
    // -1 when absent or not a known status.
    virtual void onConnectStatus(int32_t connectStatus) = 0;

protected:
    ~IReceiveWifiMessageCallbacks() = default;
};
