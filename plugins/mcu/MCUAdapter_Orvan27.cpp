#include "MCUAdapter_Orvan27.h"

#include "AppIdDefine.h"

#include <QDebug>

namespace {

const quint8 kCommandKey = 0x72;      // 'r'
const quint8 kCommandStatus = 0x71;   // 'q'
const quint8 kHeadlightBit = 0x08;

// The last headlight state, for the process.
bool s_headlights = false;

} // namespace

MCUAdapter_Orvan27::MCUAdapter_Orvan27(QObject *parent)
    : KeyBoxAdapter(parent, 38400, KeyBoxFrame::Frame0D0A)
{
}

MCUAdapter_Orvan27::~MCUAdapter_Orvan27() = default;

quint8 MCUAdapter_Orvan27::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    if (count < 0 || start < 0 || start > bytes.size() - count)
        return 0xFF;
    return quint8(0xFF - KeyBoxFrame::sum(bytes, start, count));
}

unsigned MCUAdapter_Orvan27::qtKey(unsigned code, bool inCall)
{
    switch (code) {
    case 0x16: return inCall ? 0x01100005 : 0x01000082;   // Hangup, else MediaPrevious
    case 0x17: return inCall ? 0x01100004 : 0x01000083;   // Call, else MediaNext
    case 0x18: return 0x010000A7;                         // Launch5
    case 0x19: return 0x01000013;                         // Up
    case 0x1A: return 0x01000015;                         // Down
    case 0x1B: return 0x010000A8;                         // Launch6
    case 0x1C: return 0x01000005;                         // Enter
    case 0x37: return 0x01100008;                         // VoiceDial
    case 0x4B: return 0x01000061;                         // Back
    case 0x4C: return 0x01000010;                         // Home
    case 0x4D: return 0x01000012;                         // Left
    case 0x4E: return 0x01000014;                         // Right
    default: return NoKey;
    }
}

void MCUAdapter_Orvan27::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < 4)
        return;
    const quint8 command = quint8(frame.at(3));
    if (command != kCommandKey && command != kCommandStatus)
        return;
    // Data byte 0 is byte 4: inside the frame (its check after it) and
    // counted by L.
    if (frame.size() < 6 || quint8(frame.at(2)) < 3) {
        qWarning("MCUAdapter_Orvan27: dropped a frame of command 0x%02X without its data byte", command);
        return;
    }
    const quint8 data = quint8(frame.at(4));
    if (command == kCommandKey) {
        const unsigned code = data;
        // Only 0x16 and 0x17 depend on the call state.
        const unsigned key = qtKey(code, (code == 0x16 || code == 0x17) && callActive());
        if (key != NoKey)
            clickKey(key);
        return;
    }
    const bool headlights = data & kHeadlightBit;
    if (headlights == s_headlights)
        return;
    s_headlights = headlights;
    sendHeadlights(headlights, APP_ID_MCU);
}

void MCUAdapter_Orvan27::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
