#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 13: the Orvan13 key box (McuType 13) on the MCU line, 2E
// frames (0x2E, type, N, N data bytes, check) at 19200 baud, sent without
// acknowledgement. It answers the unit's version (0xF1 71) and clock
// (0xF1 04) requests; the display timing goes out only on "panel", since it
// makes the unit switch its display data set and reboot.
//   key NAME|CODE [press|release|hold MS]   a key tapped, or only pressed,
//                           released, or held MS ms: home back voice enter
//                           up down prev next left right (enter held 2 s is
//                           the voice dial)
//   status [lights] [steer BYTE]   the car status: headlights on or off,
//                           the steering byte (0x80 straight, default)
//   touch press|move|release X Y   a touch on the box's 4096 scale
//   tap X Y                 press and release
//   clock [YYYY-MM-DD HH:MM:SS] [12h]   send the clock (type 0x04)
//   output low|high         the switched output (type 0x09)
//   panel 800x480|1024x600|HEX   a display timing (type 0x0B, 32 bytes)
//   version                 send the version (type 0x71): V102_2024315
//   = TYPE DATA..           a 2E frame of those hex bytes
//   2E 02 02 04 01 F6       anything else: hex bytes sent as they stand
namespace Orvan13BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan13BoxSim
