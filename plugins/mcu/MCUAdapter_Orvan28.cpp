#include "MCUAdapter_Orvan28.h"

#include "KeyBoxAdapter.h"
#include "ZovApplication.h"

namespace {

const unsigned kRight = 0x01000014;
const unsigned kLeft = 0x01000012;
const unsigned kMaxKnobSteps = 5;

} // namespace

MCUAdapter_Orvan28::MCUAdapter_Orvan28(QObject *parent)
    : FF55BoxAdapter(parent, With2EAcknowledged)
{
}

MCUAdapter_Orvan28::~MCUAdapter_Orvan28() = default;

unsigned MCUAdapter_Orvan28::qtKey(unsigned code)
{
    switch (code) {
    case 0: return NoKey;
    case 3: return 0x01000061;    // Back
    case 4: return 0x01000005;    // Enter
    case 5: return 0x010000A7;    // Launch5
    case 6: return 0x010000A8;    // Launch6
    case 7: return 0x01000013;    // Up
    case 8: return 0x01000015;    // Down
    case 9: return 0x01000010;    // Home
    case 10: return 0x01100008;   // VoiceDial
    case 11: return 0x01100007;   // ToggleCallHangup
    case 13: return 0x01000071;   // VolumeMute
    case 14: return 0x01000070;   // VolumeDown
    case 15: return 0x01000072;   // VolumeUp
    case 18: return 0x01000082;   // MediaPrevious
    case 19: return 0x01000083;   // MediaNext
    case 21: return 0x01000086;   // MediaTogglePlayPause
    case 49: return kRight;       // knob
    case 50: return kLeft;        // knob
    default: return NoKey;
    }
}

void MCUAdapter_Orvan28::onInited()
{
    sendReadyPackage();
}

void MCUAdapter_Orvan28::onRecvMcuProtocol(const QByteArray &frame)
{
    if (!holdsByte(frame, 3) || quint8(frame.at(3)) != 0x05)
        return;
    Touch touch;
    if (!readTouch(frame, true, touch))
        return;
    const QByteArray internal = scaledTouchFrame(touch);
    if (!internal.isEmpty())
        emit sendProtocolToCoreApp(internal);
}

// The code of a release is not compared with the held key: any code of the
// table lets the held key go.
void MCUAdapter_Orvan28::onRecvData2(const QByteArray &frame)
{
    unsigned code = 0;
    unsigned state = 0;
    if (!readKey2(frame, code, state))
        return;
    // Code 0 is in the table without a key; any other code without one is
    // ignored.
    const unsigned key = qtKey(code);
    if (key == NoKey && code != 0)
        return;
    ZovApplication *app = ZovApplication::instance();
    if (key == kRight || key == kLeft) {
        for (unsigned k = 0; k < qMin(state, kMaxKnobSteps); ++k)
            KeyBoxAdapter::clickKey(key);
        return;
    }
    if (state == 1) {
        if (key == NoKey)
            return;
        if (m_heldKey != NoKey)
            app->simulateKey(m_heldKey, false, false);
        app->simulateKey(key, true, false);
        m_heldKey = key;
    } else if (state == 0) {
        if (m_heldKey != NoKey)
            app->simulateKey(m_heldKey, false, false);
        m_heldKey = NoKey;
    }
}
