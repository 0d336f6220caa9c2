/*
 * Turns special key codes into Qt keys according to press length, call state and the app on
 * screen, and feeds them back through simulateKey. getAdapterInstance builds one of two remappers
 * and keeps it; its onKeyEvent then takes presses, repeats and releases. Both measure a hold from
 * the first press that is not a repeat. No timer runs, so a long press is noticed only when a
 * repeat arrives after the threshold. The press state lives in file-level variables and follows
 * one key at a time until its release.
 */
#include "KeyRedefAdapter.h"

#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// The same value as Qt::Key_unknown, used to mark an empty slot.
const unsigned kNoKey = 0x1FFFFFF;
const quint64 kCallStates = 0x1000000 | 0x2000000;
const quint64 kQuellantLongPressMs = 1700;
const quint64 kHudLongPressMs = 1499;   // held longer than this
const unsigned kSteeringWheelChannel = 21;

KeyRedefAdapter *s_remapper = nullptr;

// Press state, shared by every key (one remapper per process).
unsigned s_quellantShortKey = kNoKey;
// While a short key is set, kNoKey here means that the key has no long press and acts at once.
unsigned s_quellantLongKey = kNoKey;
quint64 s_quellantPressTime = 0;
quint64 s_quellantLongPressMs = 0;
// Set when the long key has been clicked: further repeats then do nothing, and the release sends
// no short key.
bool s_quellantLongDone = false;

quint64 s_hudPressTime = 0;
bool s_hudLongDone = false;

QList<CtrlKeyPair> s_hudKeyList;   // lives as long as the process: the main program copies it

void injectKey(unsigned key, bool pressed, bool autoRepeat)
{
    ZovApplication::instance()->simulateKey(key, pressed, autoRepeat);
}

void clickKey(unsigned key)
{
    injectKey(key, true, false);
    injectKey(key, false, false);
}

} // namespace

KeyRedefAdapter *KeyRedefAdapter::getAdapterInstance(int type)
{
    // Once a remapper exists the type is ignored: asking for 2 after 1 still returns the Quellant
    // one.
    if (s_remapper)
        return s_remapper;
    switch (type) {
    case KeyRedefType_Quellant:
        s_remapper = new KeyRedefAdapter_Quellant;
        break;
    case KeyRedefType_HUD:
        s_remapper = new KeyRedefAdapter_HUD;
        break;
    // An unknown type yields null and stores nothing, so a later call can still create a remapper.
    default:
        break;
    }
    return s_remapper;
}

bool KeyRedefAdapter::isCallState()
{
    return ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & kCallStates;
}

bool KeyRedefAdapter::isMediaKeyApp(unsigned appId)
{
    return appId != APP_ID_BLUETOOTH && appId != APP_ID_CARLIFE && appId != APP_ID_ANDROID_AUTO;
}

// ---------------------------------------------------------------- Quellant

KeyRedefAdapter_Quellant::KeyRedefAdapter_Quellant() = default;

void KeyRedefAdapter_Quellant::onKeyEvent(unsigned keyCode, bool pressed, bool autoRepeat)
{
    if (pressed) {
        const quint64 now = GetTickCountMs();
        // Repeats leave the start time alone, otherwise a held key would never reach the
        // threshold.
        if (!autoRepeat)
            s_quellantPressTime = now;

        // Uses the key stored by an earlier event, so a first press passes through. With a press
        // at 1000 ms, a repeat at 2600 is too early, and one at 2700 reaches 1700 and clicks the
        // long key.
        if (s_quellantLongKey != kNoKey && now - s_quellantPressTime >= s_quellantLongPressMs) {
            if (!s_quellantLongDone) {
                s_quellantLongDone = true;
                clickKey(s_quellantLongKey);
            }
            return;
        }

        // The mapping is chosen once and held until release, so a call that starts or an app that
        // changes meanwhile cannot make the release differ from the press.
        if (s_quellantShortKey == kNoKey) {
            const unsigned appId = ZovWindowManager::getCurWindowAppId();
            switch (keyCode) {
            case 0x2000061:
                // Nothing is injected yet, since only the release or a long hold tells which of
                // the two keys is meant.
                s_quellantShortKey = Qt::Key_Back;
                s_quellantLongKey = Qt::Key_Down;
                s_quellantLongPressMs = kQuellantLongPressMs;
                return;
            case 0x2F00005:
                s_quellantShortKey = Qt::Key_Enter;
                s_quellantLongKey = Qt::Key_VoiceDial;
                s_quellantLongPressMs = kQuellantLongPressMs;
                return;
            case 0x2F00010:
                s_quellantShortKey = Qt::Key_Home;
                s_quellantLongKey = Qt::Key_Up;
                s_quellantLongPressMs = kQuellantLongPressMs;
                return;
            case 0x2000013:
                // The call state wins over the app on screen.
                s_quellantShortKey = isCallState() ? Qt::Key_Call
                        : !isMediaKeyApp(appId)    ? Qt::Key_Launch5
                                                   : Qt::Key_MediaPrevious;
                break;
            case 0x2000015:
                s_quellantShortKey = isCallState() ? Qt::Key_Hangup
                        : !isMediaKeyApp(appId)    ? Qt::Key_Launch6
                                                   : Qt::Key_MediaNext;
                break;
            // The slot stays empty, so the release of an unknown code is ignored as well.
            default:
                return;
            }
        }

        // Keys without a long press act at press, and again on each repeat.
        if (s_quellantLongKey == kNoKey)
            injectKey(s_quellantShortKey, true, autoRepeat);
        return;
    }

    if (s_quellantShortKey == kNoKey)
        return;
    // After a long press the release stays silent. For a track key it completes the press injected
    // earlier.
    if (!s_quellantLongDone) {
        if (s_quellantLongKey != kNoKey)
            clickKey(s_quellantShortKey);   // a short press acts at release
        else
            injectKey(s_quellantShortKey, false, false);
    }
    // All three must be reset: a leftover key would block the next mapping, and a leftover flag
    // would swallow the next short press. The time and threshold are written anew before they
    // matter.
    s_quellantShortKey = kNoKey;
    s_quellantLongKey = kNoKey;
    s_quellantLongDone = false;
}

// ---------------------------------------------------------------- HUD

KeyRedefAdapter_HUD::KeyRedefAdapter_HUD()
{
    static const struct { quint32 key; quint64 value; } table[] = {
        { 0x2F00001, 0xFF02BC }, { 0x2000002, 0xFF0258 }, { 0x2F00003, 0xFF00C8 },
        { 0x2F00004, 0xFF0064 }, { 0x2F00005, 0xFF01F4 }, { 0x2F00006, 0xFF012C },
        { 0x2F00007, 0xFF0190 },
    };
    // The list is static and outlives the object, so without this a second construction would add
    // the rows again.
    s_hudKeyList.clear();
    for (const auto &row : table) {
        CtrlKeyPair pair;
        pair.key = row.key;
        pair.value = row.value;
        s_hudKeyList.append(pair);
    }

    // postEvent takes ownership of the event and delivers it later from the event loop. The event
    // is therefore on the heap, and the variant carries the address of the static list, not of a
    // local one.
    auto *event = new ZovEvent(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event->setParams(APP_NOTIFY_REPLACE_CTRLKEY_MAP, kSteeringWheelChannel);
    event->setVariantParam(QVariant::fromValue(static_cast<void *>(&s_hudKeyList)));
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

const QList<CtrlKeyPair> &KeyRedefAdapter_HUD::keyList()
{
    return s_hudKeyList;
}

void KeyRedefAdapter_HUD::onKeyEvent(unsigned keyCode, bool pressed, bool autoRepeat)
{
    if (pressed) {
        const quint64 now = GetTickCountMs();
        if (!autoRepeat)
            s_hudPressTime = now;
        const bool call = isCallState();
        switch (keyCode) {
        case 0x2F00001:
            // A full click for each press event, repeats included, so holding the key sends it
            // again and again.
            clickKey(call ? Qt::Key_Call : Qt::Key_MediaPrevious);
            break;
        case 0x2000002:
            clickKey(call ? Qt::Key_Hangup : Qt::Key_MediaNext);
            break;
        case 0x2F00003:
        case 0x2F00004:
            // The first press has a difference of 0, so only a repeat can pass. 1499 ms is still
            // short and 1500 is long; the flag limits it to one click per hold.
            if (!s_hudLongDone && now - s_hudPressTime > kHudLongPressMs) {
                s_hudLongDone = true;
                clickKey(keyCode == 0x2F00003 ? Qt::Key_Up : Qt::Key_VoiceDial);
            }
            break;
        case 0x2F00005:
            clickKey(Qt::Key_Right);
            break;
        case 0x2F00006:
            clickKey(Qt::Key_Home);
            break;
        case 0x2F00007:
            clickKey(Qt::Key_Back);
            break;
        default:
            break;
        }
        return;
    }

    // The release that ends a long press only clears the flag, so the short key is not clicked
    // too.
    if (s_hudLongDone) {
        s_hudLongDone = false;
        return;
    }
    switch (keyCode) {
    // Left and Enter wait for the release because at press time the hold could still become a long
    // one.
    case 0x2F00003:
        clickKey(Qt::Key_Left);
        break;
    case 0x2F00004:
        clickKey(Qt::Key_Enter);
        break;
    case 0x2F00005:
        clickKey(Qt::Key_Right);
        break;
    default:
        break;
    }
}
