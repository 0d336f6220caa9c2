#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the camera driver stand-in was asked, and how it answers. Every
// request also goes to <root>/tmp/platform-calls.log as
// "carback_ioctl 0x<request> <argument bytes in hex> -> <result>".
namespace CarbackStandIn {

struct Call {
    unsigned long request;
    std::string bytes;       // the argument as the driver read it (or filled it)
    std::uint64_t nanos;     // CLOCK_MONOTONIC when the request came
};

std::vector<Call> calls();
void clear();

// The reverse status the status request answers (VYR_CARBACK_STATUS, else 0).
void setStatus(int status);
// Makes one request answer -1 (or succeed again).
void setFails(unsigned long request, bool fails);

} // namespace CarbackStandIn
