#pragma once

#include <string>
#include <vector>

// The phone side of the CarLife library stand-in, for tests and tools.
namespace CarLifeFakePhone {

enum Channel { Command, Video, Media, Tts, Vr, Head, ChannelCount };

struct Call {
    std::string op;       // library operation, e.g. "cmdVideoEncoderInit"
    std::string fields;   // record as "field=value\n" lines, or the data's byte count
    std::string data;     // the bytes sent, for operations that carry audio
};

// Without a present phone every connection set-up answers -1.
void setPresent(bool present);
// Result of a library operation that sends (default 0 while linked).
void setResult(const std::string &op, int result);
void setAoaReady(bool ready);

// Writes one frame on the phone's end of a channel; false when not linked.
bool send(Channel channel, const std::string &name, const std::string &payload = std::string());
// Writes bytes as they are on the phone's end of a channel, framed or not
// (fuzzing the unit's receive side); false when not linked.
bool sendRaw(Channel channel, const std::string &bytes);
// The phone goes away: its ends close and every receive operation returns -1.
void hangUp();
bool linked();

std::vector<Call> calls();
std::vector<Call> calls(const std::string &op);
void clearCalls();
// Forgets scripted results, the phone and the calls.
void reset();

} // namespace CarLifeFakePhone
