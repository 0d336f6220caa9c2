#pragma once

#include <string>
#include <vector>

// What the SoC stand-ins were asked, one text line per call, oldest first,
// e.g. "MFCDecode len=1234 first=1 360", "vyrapi_show_fb 3 1".
namespace VyrStandIn {

std::vector<std::string> calls();
std::vector<std::string> calls(const std::string &prefix);
void clear();
void record(const std::string &line);

// Scripting.
void setAllocFails(bool fails);           // allocator hands out no buffer
void setOpenLayerFails(bool fails);       // vyrapi_open_carlink_fb_timeout answers -1
void setFramesPerDecode(int frames);      // frames MFCDecode reports (default 1)
void setFramesForFirstDecode(int frames); // first-flag decodes; -1 = as above
int liveMappings();                       // "/dev/mem" mappings not yet unmapped
// Bytes of the input buffer at the last MFCDecode call (length as given).
std::string lastDecodeInput();

} // namespace VyrStandIn
