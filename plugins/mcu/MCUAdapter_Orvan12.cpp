#include "MCUAdapter_Orvan12.h"

#include "ZovApplication.h"

#include <QDebug>

namespace {

enum : quint8 {
    TypeKey = 0x10,
    TypeOther = 0x11,
    OtherTouch = 0x32,
};

// Longer frames are not the box's.
const int kMaxLength = 75;
const int kRelease = 0xFFFF;

// The last byte of a frame's own bytes (bytes 3 to L, the sum after them);
// a frame handed over whole never reads past its sum.
int lastDataIndex(const QByteArray &frame)
{
    return qMin(int(quint8(frame.at(1))), frame.size() - 2);
}

} // namespace

MCUAdapter_Orvan12::MCUAdapter_Orvan12()
    : KeyBoxAdapter(nullptr, 115200, KeyBoxFrame::Frame93)
{
}

MCUAdapter_Orvan12::~MCUAdapter_Orvan12() = default;

quint8 MCUAdapter_Orvan12::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::sum(bytes, start, count);
}

//   92 04 01 22 01 24: the unit is there
void MCUAdapter_Orvan12::onInited()
{
    writeDatas(KeyBoxFrame::make93(0x92, 0x01, "\x22\x01", 2));
}

unsigned MCUAdapter_Orvan12::qtKey(unsigned code)
{
    switch (code) {
    case 2: return 0x01100008;    // VoiceDial
    case 3: return 0x01000086;    // MediaTogglePlayPause
    case 5: return 0x01000082;    // MediaPrevious
    case 6: return 0x01000083;    // MediaNext
    case 10: return 0x01000072;   // VolumeUp
    case 11: return 0x01000070;   // VolumeDown
    case 12: return 0x01000071;   // VolumeMute
    case 16: return 0x010000FF;
    case 19: return 0x01000013;   // Up
    case 20: return 0x01000015;   // Down
    case 21: return 0x01000012;   // Left
    case 22: return 0x01000014;   // Right
    case 23: return 0x01000005;   // Enter
    case 24: return 0x01000014;   // Right
    case 25: return 0x01000012;   // Left
    case 26: return 0x01000061;   // Back
    case 27: return 0x01000010;   // Home
    default: return NoKey;
    }
}

void MCUAdapter_Orvan12::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < KeyBoxFrame::Frame93.minSize || quint8(frame.at(1)) > kMaxLength)
        return;
    const int last = lastDataIndex(frame);
    const quint8 type = quint8(frame.at(2));
    const bool key = type == TypeKey;
    const bool touch = type == TypeOther && last >= 3 && quint8(frame.at(3)) == OtherTouch;
    if (!key && !touch)
        return;
    // A key reads byte 3, a touch bytes 3 to 7.
    if (last < (key ? 3 : 7)) {
        qWarning("MCUAdapter_Orvan12: dropped a frame of type 0x%02X with %d data bytes", type, qMax(last - 2, 0));
        return;
    }
    if (key)
        onKey(quint8(frame.at(3)));
    else
        onTouch(quint8(frame.at(4)) << 8 | quint8(frame.at(5)), quint8(frame.at(6)) << 8 | quint8(frame.at(7)));
}

// The box repeats a held key's frame and ends it with a code without a key:
// one press, auto-repeat presses, one release. Another key releases the
// held one first.
void MCUAdapter_Orvan12::onKey(unsigned code)
{
    ZovApplication *app = ZovApplication::instance();
    const unsigned key = qtKey(code);
    if (heldKey != NoKey && heldKey != key) {
        app->simulateKey(heldKey, false, false);
        heldKey = NoKey;
    }
    if (key == NoKey)
        return;
    app->simulateKey(key, true, key == heldKey);
    heldKey = key;
}

void MCUAdapter_Orvan12::onTouch(int x, int y)
{
    ZovApplication *app = ZovApplication::instance();
    if (x == kRelease && y == kRelease) {
        touching = false;
        app->simulateMouse(3, lastX, lastY);
        return;
    }
    app->simulateMouse(touching ? 5 : 2, x, y);
    touching = true;
    lastX = x;
    lastY = y;
}

void MCUAdapter_Orvan12::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_Orvan12::onKeyEvent(unsigned key, bool pressed, bool autoRepeat)
{
    Q_UNUSED(key);
    Q_UNUSED(pressed);
    Q_UNUSED(autoRepeat);
}
