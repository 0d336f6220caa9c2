#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 22: the Orvan22 CAN pass-through box (McuType 22) on the
// MCU line, 2E frames (0x2E, type, N, N data bytes, check) at 38400 baud.
// It answers the unit's ready frames (0x81) with its version after a
// number of them (--ready N, default 3; "never": no answer).
//   ready N|never           the count for the next answer (counted afresh)
//   key NAME|CODE [press|held|release]   a wheel key tapped (press and
//                           release), only pressed or released, or held
//                           (three repeats between): vol+ vol- next prev bt
//                           call hangup up down home enter right left back
//                           music screensaver voice
//   status [lights] [camera] | status HEX   the car status: valid, with the
//                           lights on and the camera-view button wanted; or
//                           its first byte as it stands (6 data bytes)
//   radar rear|front L1 L2 L3 L4   sensor levels as the box counts them
//   doors HEX               the door byte
//   angle DEGREES           the steering angle (-40 .. 40, 540 raw = 40)
//   touch press|move|release X Y   a touch in screen pixels
//   tap X Y                 press and release
//   version [TEXT]          the version, up to 255 bytes (stops the unit's
//                           ready frames)
//   = TYPE DATA..           a 2E frame of those hex bytes
//   2E 01 06 ...            anything else: hex bytes sent as they stand
// Every acknowledgement (0xFF) and every frame the unit sends is printed,
// time-stamped, frames named where known:
//   [   230] ack
//   [   412] recv type=82 len=4 data=01080000 check=70 ok mode app music/video
namespace Orvan22BoxSim {

// "N" or "never" (-1); false for anything else.
bool parseReadyCount(const QString &text, int *count);
int exec(QCoreApplication &app, int readyCount, const QString &linkPath, const QStringList &commands, bool stay,
         int delay);

} // namespace Orvan22BoxSim
