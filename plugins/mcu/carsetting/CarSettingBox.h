#pragma once

#include <QSize>
#include <QString>
#include <QVector>

class QWidget;

// Helpers that every car-setting box adapter shares.

// The parking-sensor level (1 nearest .. 6 farthest, 0 none) of a distance a
// box reports: below 16 gives 1, then one level per 30 units up to 165;
// anything farther gives 0.
unsigned char transRadarLevel(unsigned char distance);

// What a request of the box for another SoC display data set came to.
enum class VyrdataSwitch {
    Rebooting,      // installed; the reboot is requested
    Installed,      // installed; no reboot while the update dialog is shown
    AlreadyInUse,   // the file is the data set in use: nothing done
    NoFile,         // no such data-set file: nothing done
    ToolFailed,     // "change-vyrdata" failed: no reboot
};

// Switches the SoC display data set to the file at path (an absolute path of
// the unit, taken under the root) when it is not the one in use (compared by
// file name with GetVyrdataChangeName) and the file exists; after a
// successful ChangeVyrdata the reboot is requested, unless updateDialog (may
// be null) is shown: a box firmware update must never be cut by it.
VyrdataSwitch switchVyrdata(const QString &path, const QWidget *updateDialog);

// The same for a box that names a data set by number: the first regular file
// of the data-set folder "/zovprofile/vyrdata/" (in the folder's own order)
// whose suffix is "ini" and whose name starts with namePrefix; NoFile, with
// nothing logged, when there is none. Nothing of the box's frame becomes a
// path: only a file found in the folder is switched to.
VyrdataSwitch switchVyrdataByPrefix(const QString &namePrefix, const QWidget *updateDialog);
// The same for a box that names the whole file ("vyrdata_12.ini"): only a
// file of the folder with exactly that name.
VyrdataSwitch switchVyrdataByName(const QString &fileName, const QWidget *updateDialog);

// A display data set built from a box's panel-timing frame: the profile's
// "/zovprofile/vyrdata.ini" with the frame's values in groups "LCD_CLOCK"
// and "LCD_TIMMING", saved as "/tmp/<data bytes in upper-case hex>.ini".
struct VyrdataField {
    enum Kind {
        Number,      // the number itself, within [low, high]
        OneIsSet,    // 1 when the number is 1, else 0
        AboveOneIsSet,   // 1 when the number is above 1, else 0
        OneIsClear,  // 0 when the number is 1, else 1
        Fixed,       // always low; nothing read
    };
    const char *group;
    const char *key;
    int offset;      // of the first data byte
    int size;        // 1, 2 or 4 bytes
    Kind kind;
    quint32 low;
    quint32 high;
};

struct VyrdataLayout {
    int length;               // the frame's data bytes, at least
    bool bigEndian;           // byte order of every multi-byte number
    int clockOffset;          // the 32-bit pixel clock in Hz
    QVector<VyrdataField> fields;
};

enum class VyrdataBuild {
    Written,      // saved; path holds "/tmp/<name>.ini"
    Refused,      // too short or a value out of bounds: nothing written
    NoProfile,    // no "vyrdata.ini" in the profile: nothing written
    NoClock,      // no clock setting for the pixel clock: nothing written
    SaveFailed,   // the file could not be written (also: name too long)
};

// Reads the numbers of a panel-timing frame by the layout; nothing is read
// past n bytes. logName names the box in the log lines.
VyrdataBuild buildVyrdata(const VyrdataLayout &layout, const quint8 *data, int n, const char *logName,
                          QString *path);

// A box's clock frame, 7 data bytes:
//   d[0] bit 0 12-hour clock, d[1] year - 2000, d[2] month, d[3] day,
//   d[4] hour, d[5] minute, d[6] second
// The 12-hour flag goes to its tag and the system time is set (not the
// hardware clock); the first clock taken also switches the status bar's
// clock on (clockShown remembers it). A date or time out of range is
// dropped before "date" runs; answers whether the clock was taken.
bool setBoxClock(const quint8 *d, bool *clockShown, const char *logName);

// A box's touches, 5 data bytes:
//   d[0] touching (non-zero) or lifted, d[1..2] x, d[3..4] y, big-endian on
//   a scale of 4096
// injected as a press, moves and a release (at the last point touched),
// scaled to the application window (read on the first frame).
class BoxTouch
{
public:
    void inject(const quint8 *d);

private:
    bool m_touching = false;
    unsigned m_x = 0;
    unsigned m_y = 0;
    QSize m_windowSize;
};
