#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 24: the Orvan24 car-setting box (McuType 24) on the MCU
// line, 2E frames (0x2E, type, N, N data bytes, check) at 19200 baud. It
// answers the unit's requests by itself: the version (0xF1 71), the clock
// (0xF1 04, the computer's time or the one set with "clock") and the panel
// timing (0xFD, the panel chosen with "panel").
//   key NAME|CODE [press|release|hold MS]   a key tapped, or only pressed,
//                           released, or held MS ms: home back enter up down
//                           prev next playpause voice callhangup left right
//   touch press|move|release X Y   a touch on the box's 4096 scale
//   tap X Y                 press and release
//   clock [YYYY-MM-DD HH:MM:SS] [12h]   send the clock (type 0x04); with a
//                           time, also the one answered from then on
//   version                 send the version (type 0x71)
//   panel 800x480|1024x600|1280x720|HEX   the panel answered from then on
//                           (HEX: the 26 data bytes), also sent now
//   = TYPE DATA..           a 2E frame of those hex bytes
//   2E 02 02 04 01 F6       anything else: hex bytes sent as they stand
// Every frame the unit sends is printed with its name where known:
//   [   140] recv type=CF len=2 data=A001 check=8D ok setting item 160 = 1
namespace Orvan24BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan24BoxSim
