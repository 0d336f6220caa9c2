/*
 * Translates the frames of a box into mouse events, key clicks and headlight changes. Byte 3 of a
 * frame selects touch or key handling, and other kinds are ignored. Touch points go on unscaled,
 * while key codes pass the knob and light cases first and reach the table in qtKey() last.
 */
#include "MCUAdapter_Orvan19.h"

#include "AppIdDefine.h"
#include "KeyBoxAdapter.h"
#include "ZovApplication.h"

namespace {

// Key codes 3 to 21, by code - 3.
const quint32 kKeys[19] = {
    0x01000061,   //  3 Back
    0x01000005,   //  4 Enter
    0x01000012,   //  5 Left
    0x01000014,   //  6 Right
    0x01000013,   //  7 Up
    0x01000015,   //  8 Down
    0x01000010,   //  9 Home
    0x01100008,   // 10 VoiceDial
    0x01100004,   // 11 Call
    0x01100005,   // 12 Hangup
    0x01FFFFFF, 0x01FFFFFF, 0x01FFFFFF, 0x01FFFFFF, 0x01FFFFFF,   // 13 to 17
    0x01000082,   // 18 MediaPrevious
    0x01000083,   // 19 MediaNext
    0x01FFFFFF,   // 20
    0x01000086,   // 21 MediaTogglePlayPause
};

} // namespace

MCUAdapter_Orvan19::MCUAdapter_Orvan19(QObject *parent)
    : FF55BoxAdapter(parent, No2E)
{
}

MCUAdapter_Orvan19::~MCUAdapter_Orvan19() = default;

unsigned MCUAdapter_Orvan19::qtKey(unsigned code)
{
    return code >= 3 && code <= 21 ? kKeys[code - 3] : unsigned(NoKey);
}

void MCUAdapter_Orvan19::onRecvMcuProtocol(const QByteArray &frame)
{
    if (!holdsByte(frame, 3))
        return;
    switch (quint8(frame.at(3))) {
    case 0x05: {
        Touch touch;
        if (!readTouch(frame, true, touch))
            return;
        // Action 1 is a press (2) and action 2 a move (5); whatever else comes counts as a release
        // (3).
        const int type = touch.action == 1 ? 2 : touch.action == 2 ? 5 : 3;
        ZovApplication::instance()->simulateMouse(type, int(touch.x), int(touch.y));
        return;
    }
    case 0x06:
        handleKey(frame);
        return;
    default:
        return;
    }
}

void MCUAdapter_Orvan19::handleKey(const QByteArray &frame)
{
    // Byte 5 is demanded for all codes, although only the knob uses it, as its step count.
    if (!holdsByte(frame, 5)) {
        qWarning("MCUAdapter_Orvan19: dropped a key frame of %d bytes", int(frame.size()));
        return;
    }
    const unsigned code = quint8(frame.at(4));
    const unsigned count = quint8(frame.at(5));
    if (code == 49 || code == 50) {
        const unsigned key = code == 49 ? 0x01000014 : 0x01000012;
        // A full click for each step: code 49 with count 3 clicks Right three times, and count 0
        // clicks nothing.
        for (unsigned k = 0; k < count; ++k)
            KeyBoxAdapter::clickKey(key);
        return;
    }
    if (code == 30 || code == 31) {
        KeyBoxAdapter::sendHeadlights(false, APP_ID_MAIN);
        return;
    }
    const unsigned key = qtKey(code);
    if (key != NoKey)
        KeyBoxAdapter::clickKey(key);
}
