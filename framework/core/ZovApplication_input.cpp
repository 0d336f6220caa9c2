#include "ZovApplication.h"

#include <QSet>

QMap<unsigned, unsigned> ZovApplication::s_longPressKeys;
unsigned ZovApplication::s_lastPressedKey = 0;

namespace {

// Media keys: Qt's pause, media play, previous, next, pause, toggle
// play/pause and play, and two keys of the unit. Media stop and record are
// not among them.
const QSet<unsigned> kMediaKeys = {
    0x01000008, 0x01000080, 0x01000082, 0x01000083, 0x01000085,
    0x01000086, 0x010000C5, 0x01000102, 0x01020005,
};

} // namespace

// Keys that act on a long press, each after 250 ms: volume up and down,
// media next and previous, and three keys of the unit.
void ZovApplication::initLongPressKeys()
{
    const unsigned keys[] = { 0x01000072, 0x01000070, 0x01000083, 0x01000082,
                              0x0100010B, 0x0100010F, 0x0100010E };
    for (unsigned key : keys)
        s_longPressKeys.insert(key, 250);
}

void ZovApplication::simulateKey(unsigned key, bool pressed, bool autoRepeat)
{
    // One beep per new press: not for auto-repeats of the held key, nor releases.
    if (!pressed) {
        s_lastPressedKey = 0;
    } else if (key != s_lastPressedKey) {
        s_lastPressedKey = key;
        beep_zov();
    }
    m_inputSimulate.simulateKey(int(key), pressed, autoRepeat);
}

void ZovApplication::simulateMouse(int type, int x, int y)
{
    m_inputSimulate.simulateMouse(type, x, y);
}

bool ZovApplication::isLongPressKeyCode(unsigned key)
{
    return s_longPressKeys.contains(key);
}

bool ZovApplication::isLongPressKeyCode(unsigned key, unsigned &milliseconds)
{
    const auto it = s_longPressKeys.constFind(key);
    if (it == s_longPressKeys.constEnd())
        return false;
    milliseconds = it.value();
    return true;
}

bool ZovApplication::isMediaKey(unsigned key)
{
    return kMediaKeys.contains(key);
}
