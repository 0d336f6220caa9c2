#pragma once

#include <string>
#include <vector>

// iAP2 link library: brings the accessory session with an iPhone up and down.
extern "C" {
int iap2_start(void);
int iap2_stop(void);
}

// Stand-in only: the calls seen so far ("iap2_start", "iap2_stop").
namespace Iap2StandIn {
std::vector<std::string> calls();
void clear();
}
