// The iPhone tethering announcement: the input is one IPv4 packet as the
// packet socket hands it over. An accepted packet must hold the
// announcement inside its own lengths and come from a unicast sender.
#include "FuzzWorld.h"

#include "VyrIphoneUsbTethering.h"

#include <cstring>
#include <vector>

#include <arpa/inet.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The receive buffer's size.
    if (size > 31744)
        return 0;
    // A copy of exactly the packet's size, so that a read past it is caught.
    std::vector<uint8_t> packet(data, data + size);
    uint32_t source = 0;
    if (!VyrIphoneUsbTethering::parseAnnouncement(packet.data(), packet.size(), &source))
        return 0;
    const uint32_t host = ntohl(source);
    ZOV_FUZZ_CHECK(host != 0 && host != 0xffffffffu && (host >> 28) != 0xe, "sender not unicast");
    const size_t header = size_t(packet[0] & 0x0f) * 4;
    const size_t total = (size_t(packet[2]) << 8) | packet[3];
    ZOV_FUZZ_CHECK(total <= size && header + 8 <= total, "lengths");
    const size_t udpLength = (size_t(packet[header + 4]) << 8) | packet[header + 5];
    ZOV_FUZZ_CHECK(header + udpLength <= total && udpLength >= 8 + 11, "udp length");
    ZOV_FUZZ_CHECK(std::memcmp(&packet[header + udpLength - 11], "CarlifeHost", 11) == 0, "announcement");
    return 0;
}
