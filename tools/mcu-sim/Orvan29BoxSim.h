#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 29: the Orvan29 car-setting box (McuType 29) on the MCU
// line, 2E frames (0x2E, type, N, N data bytes, check) at 19200 baud. It
// answers the unit's three requests (0xF1 with 0x71, 0x04 or 0x30) by
// itself: the version, the clock (the computer's time or the one set with
// "clock") and the panel timing (the panel chosen with "panel").
//   key NAME|CODE [press|release|hold MS]   a key tapped, or only pressed,
//                           released, or held MS ms: home back enter up down
//                           launch5 launch6 left right callhangup prev next
//                           ok volup voldown mode voice ("enter" held 2 s
//                           is the voice key)
//   status [lights on|off] [angle DEG] [front A B C D] [rear A B C D]
//          [doors HEX]      the car status (type 0x03) with the fields
//                           given changed, the others as last sent: DEG
//                           -40..39, radar levels 0 (none), 5 (far), 3, 1
//                           (near) per sensor, the doors' low four bits
//   touch press|move|release X Y   a touch on the box's 4096 scale
//   tap X Y                 press and release
//   clock [YYYY-MM-DD HH:MM:SS] [12h]   send the clock (type 0x04); with a
//                           time, also the one answered from then on
//   version                 send the version (type 0x71)
//   panel 800x480|1024x600|1280x720|HEX   the panel answered from then on
//                           (HEX: the 39 data bytes), also sent now
//   = TYPE DATA..           a 2E frame of those hex bytes
//   2E 02 02 04 01 F6       anything else: hex bytes sent as they stand
// Every frame the unit sends is printed with its name where known:
//   [   140] recv type=F1 len=1 data=30 check=DD ok request panel
namespace Orvan29BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan29BoxSim
