/*
 * Injects the key and touch events of a box that reports in five-byte frames, and passes its light
 * codes on as headlight changes. The first byte gives the kind of event and tells press from
 * release; the number groups after it hold a key code or a point. Light codes are picked out
 * before qtKey() sees the code. The app state is handed to qtKey() by the caller, so the lookup
 * depends on its arguments alone. At start the adapter also asks the launcher to drop an icon.
 */
#include "MCUAdapter_Orvan21.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KeyBoxFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>

namespace {

enum FrameType : quint8 {
    TypeTouchRelease = 0x80,
    TypeTouchPress = 0x81,
    TypeKeyRelease = 0x90,
    TypeKeyPress = 0x91,
};

const unsigned kCodeLightsOff = 176;
const unsigned kCodeLightsOn = 177;

} // namespace

MCUAdapter_Orvan21::MCUAdapter_Orvan21(QObject *parent)
    : KeyBoxAdapter(parent, 9600, KeyBoxFrame::FiveBytes)
{
}

MCUAdapter_Orvan21::~MCUAdapter_Orvan21() = default;

void MCUAdapter_Orvan21::onInited()
{
    // No AV input on this box.
    auto *event = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON);
    event->setParams(APP_ID_AVIN, 0);
    // postEvent() takes ownership and deletes the event after delivery, so it has to come from new
    // and must not be touched afterwards.
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

unsigned MCUAdapter_Orvan21::qtKey(unsigned code, quint64 appStates)
{
    switch (code) {
    case 128: case 143: return 0x01000010;   // Home
    case 129: case 152: return 0x01000061;   // Back
    case 132: case 138: return 0x01000012;   // Left
    case 133: case 136: return 0x01000014;   // Right
    case 134: return 0x01000015;             // Down
    case 135: return 0x01000013;             // Up
    case 137: return 0x01000005;             // Enter
    case 140: return 0x01100004;             // Call
    case 141: return 0x01100005;             // Hangup
    case 142:                                // the call toggle in a call, else voice dialling
        return callActive(appStates) ? 0x01100007 : 0x01100008;
    case 144: return 0x010000FF;
    case 146: return 0x01100008;             // VoiceDial
    case 155: case 156: return 0x01000086;   // MediaTogglePlayPause
    case 157: return 0x01000082;             // MediaPrevious
    case 158: return 0x01000083;             // MediaNext
    case 162: return 0x010000FD;
    case 164: return 0x010000F3;
    case 167: return 0x01100007;             // ToggleCallHangup
    case 186: return 0x010000A7;
    case 187: return 0x010000A8;
    default: return NoKey;
    }
}

void MCUAdapter_Orvan21::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < KeyBoxFrame::ShortSize)
        return;
    ZovApplication *app = ZovApplication::instance();
    const quint8 type = quint8(frame.at(0));
    switch (type) {
    case TypeKeyPress:
    case TypeKeyRelease: {
        const unsigned code = KeyBoxFrame::groups(frame, 1);
        const bool pressed = type == TypeKeyPress;
        if (code == kCodeLightsOn || code == kCodeLightsOff) {
            // A keystroke has a press and a release frame; acting on the press alone sets the
            // headlights once.
            if (!pressed)
                return;
            sendHeadlights(code == kCodeLightsOn, APP_ID_MAIN);
            return;
        }
        // Only code 142 depends on the state, which is read anew for each key frame so that the
        // key follows the call.
        const unsigned key = qtKey(code, app->getTag(APP_TAG_APP_STATE, 0).toULongLong());
        if (key != NoKey)
            app->simulateKey(int(key), pressed, false);
        break;
    }
    case TypeTouchPress:
    case TypeTouchRelease:
        // The release carries a point as well: x from byte 1 and y from byte 3, both passed on
        // unscaled.
        app->simulateMouse(type == TypeTouchPress ? 2 : 3, int(KeyBoxFrame::groups(frame, 1)),
                           int(KeyBoxFrame::groups(frame, 3)));
        break;
    default:
        break;
    }
}

void MCUAdapter_Orvan21::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
