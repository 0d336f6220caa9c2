#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstddef>

// The data types every Raise box sends (0x7D with a sub-command, 0x7E), and
// the helpers all Raise adapters use to report to the reversing camera and
// the settings app. Stateless.
class Kanvio_Raise_Common
{
public:
    enum { NoKey = 0x1FFFFFF };   // Qt::Key_unknown: the code has no default key

    // One row of an adapter's key table: the box's key code, its default key.
    struct KeyRow {
        quint8 code;
        unsigned key;
    };

    // Whether the frame was one of the common ones (then handled).
    static bool onProcessProtocol(const QByteArray &frame);
    // Steering-wheel key number 1..25 with status 0 up, 1 down, 2 held.
    static void processSWCKey(quint8 keyNumber, quint8 keyStatus);

    // Notify to the reversing camera (app 12) from the CAN plugin (400).
    static void notifyBacksight(unsigned code, quint64 param2, const QByteArray &bytes = QByteArray(),
                                const QVariant &variant = QVariant(0));
    // Doors word from a Raise status byte: bits 6, 7, 4, 5 to bits 0..3.
    static quint8 doorWord(quint8 status);
    // Radar level map 1-2-4-6.
    static quint8 radarLevel(quint8 raw);
    // The box's version text as the one line of "/tmp/can_version".
    static void writeVersion(const QByteArray &latin1);

    // The default key of a code in a key table, NoKey when it has none.
    template <std::size_t N>
    static unsigned tableKey(const KeyRow (&rows)[N], quint8 code)
    {
        for (const KeyRow &row : rows) {
            if (row.code == code)
                return row.key;
        }
        return NoKey;
    }
    // A key pressed and released count times, straight into the window
    // system (knobs: the key manager never sees them).
    static void clickKey(unsigned key, int count);
    // A key frame's code and state (data[0], data[1]): a knob code clicks
    // its key state times; any other code goes to the key manager as
    // (type, group) with its default key from keys (state 1 pressed, 2 held).
    template <std::size_t N, std::size_t M>
    static void knobOrManagedKey(const KeyRow (&knobs)[N], const KeyRow (&keys)[M], quint8 type, quint16 group,
                                 const char *data)
    {
        const quint8 code = quint8(data[0]);
        const quint8 state = quint8(data[1]);
        const unsigned knob = tableKey(knobs, code);
        if (knob != NoKey)
            clickKey(knob, state);
        else
            managedKey(type, group, code, tableKey(keys, code), state);
    }
    static void managedKey(quint8 type, quint16 group, quint8 code, unsigned defaultKey, quint8 state);
};
