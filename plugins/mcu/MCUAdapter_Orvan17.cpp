/*
 * Turns touch frames from the box into simulated mouse events, scaled from the box's resolution to
 * the screen's. A frame must pass the command check; its action byte then picks the event type and
 * the length required, and only after that are coordinates read. Box size, screen size and
 * sequence number are file-level variables, so they outlast an adapter object and a second one
 * would share them. A move carries no size and relies on the last press or release.
 */
#include "MCUAdapter_Orvan17.h"

#include "ZovApplication.h"

#include <QDebug>
#include <QSize>

namespace {

const quint8 kTouch1 = 0x13;
const quint8 kTouch2 = 0x84;

enum { ActionPress = 0, ActionRelease = 1, ActionMove = 2 };

// Bytes of a touch frame: action 5, x 7-8, y 9-10, then in press and
// release frames the box's width 11-12 and height 13-14, high byte first.
const int kLastOfMove = 10;
const int kLastOfPressOrRelease = 14;

// One box per process.
quint8 s_sequence = 0;
// Negative until a press or release has brought the size; a move that comes first is dropped by
// the check before scaling.
float s_boxWidth = -1;
float s_boxHeight = -1;
bool s_screenRead = false;
float s_screenWidth = 0;
float s_screenHeight = 0;

unsigned word(const QByteArray &frame, int high)
{
    return quint8(frame.at(high)) << 8 | quint8(frame.at(high + 1));
}

} // namespace

MCUAdapter_Orvan17::MCUAdapter_Orvan17(QObject *parent)
    : KeyBoxAdapter(parent, 38400, KeyBoxFrame::FrameAA)
{
}

MCUAdapter_Orvan17::~MCUAdapter_Orvan17() = default;

quint8 MCUAdapter_Orvan17::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::sum(bytes, start, count);
}

quint8 MCUAdapter_Orvan17::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return KeyBoxFrame::sum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan17::makeMcuProtocol(uchar command1, uchar command2, const char *data, uchar count)
{
    // The number is used before it is raised, and the quint8 goes from 255 back to 0.
    return KeyBoxFrame::makeAA(s_sequence++, command1, command2, data, count);
}

//   AA 07 00 11 81 01 00 00 9A 55, AA 06 01 01 01 82 01 8C 55,
//   AA 06 02 11 41 01 01 5C 55 (on a fresh start)
void MCUAdapter_Orvan17::onInited()
{
    writeDatas(makeMcuProtocol(0x11, 0x81, "\x01\x00\x00", 3));
    writeDatas(makeMcuProtocol(0x01, 0x01, "\x82\x01", 2));
    writeDatas(makeMcuProtocol(0x11, 0x41, "\x01\x01", 2));
}

void MCUAdapter_Orvan17::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < KeyBoxFrame::FrameAA.minSize || quint8(frame.at(3)) != kTouch1
            || quint8(frame.at(4)) != kTouch2)
        return;
    // The frame's own bytes end at L (the sum and 0x55 after them).
    const int last = qMin(int(quint8(frame.at(1))), frame.size() - 3);
    const int action = last >= 5 ? quint8(frame.at(5)) : -1;
    int type;
    int needed;
    switch (action) {
    case ActionPress: type = 2; needed = kLastOfPressOrRelease; break;
    case ActionRelease: type = 3; needed = kLastOfPressOrRelease; break;
    case ActionMove: type = 5; needed = kLastOfMove; break;
    default:
        if (action < 0)
            qWarning("MCUAdapter_Orvan17: dropped a touch frame without its action");
        return;
    }
    // Checked before word() reads, as QByteArray::at() must not go past the end. Bytes 1 to 4 are
    // length, number and the two commands, hence last - 4 in the message.
    if (last < needed) {
        qWarning("MCUAdapter_Orvan17: dropped a touch frame of action %d with %d data bytes", action, last - 4);
        return;
    }
    if (action != ActionMove) {
        s_boxWidth = float(word(frame, 11));
        s_boxHeight = float(word(frame, 13));
    }
    if (!(s_boxWidth > 0 && s_boxHeight > 0))
        return;
    if (!s_screenRead) {
        const QSize screen = ZovApplication::getScreenSize();
        s_screenWidth = float(screen.width());
        s_screenHeight = float(screen.height());
        s_screenRead = true;
    }
    // With a box 1024 wide and a screen 1920 wide, x 512 becomes 512 / 1024 * 1920 = 960. The cast
    // cuts off the fraction.
    const int x = int(float(word(frame, 7)) / s_boxWidth * s_screenWidth);
    const int y = int(float(word(frame, 9)) / s_boxHeight * s_screenHeight);
    ZovApplication::instance()->simulateMouse(type, x, y);
}

void MCUAdapter_Orvan17::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
