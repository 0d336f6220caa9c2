#pragma once

#include <string>
#include <vector>

// The driving side of the HiCar adapter stand-in: what the adapter was asked
// and the adapter's own calls into the registered callbacks. Every call into
// the library is also appended to <root>/tmp/platform-calls.log, e.g.
//   "vyr_hicar_init 0 -> 0"
//   "vyr_hicar_touch_state_change 128 <record in hex>"
//   "VyrHicarRegisterAudioCallback 0x7f... 0"
namespace VyrAdaptStandIn {

struct Call {
    std::string name;
    std::vector<unsigned long long> args;   // numbers and addresses
    std::string bytes;                      // touch record, AT command text
};

std::vector<Call> calls();
void clear();

// What vyr_hicar_init answers (0 unless set).
void setInitResult(int result);

// The adapter's callbacks as registered (null until then).
void *dataCallback();
void *audioCallback();
void *btDataCallback();

// Fire a callback as the adapter does: on the calling thread, or when
// ownThread is set on a thread of the stand-in's, waited for. Each returns
// the callback's result, -1 when none is registered.
int fireLinkStatus(int linkType, int status, bool ownThread = false);   // data type 1
int fireConnectCode(const char *code, bool ownThread = false);          // data type 4
int fireAudio(int action, int streamType, int focusType, bool ownThread = false);
int fireBtData(const std::string &bytes, bool ownThread = false);

} // namespace VyrAdaptStandIn
