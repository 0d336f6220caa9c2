#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 14: the McuType 14 key and touch box, four-byte frames at
// 9600 baud (Box4Frame.h).
//   key NAME|NUMBER [press|release]   a key tapped (00 FF n, FF 00 00 FF),
//                           or only pressed or released: mute call hangup
//                           voice home go prev next vol+ back vol- enter
//                           left up right down
//   touch press|move|release X Y   X and Y 0..255 across the screen
//   tap X Y                 press and release
//   55 FF 80 80             anything else: hex bytes sent as they stand
// The amplifier and speaker-path frames the unit sends are printed:
//   [   140] recv 2E 2F 01 40 8F amplifier on (AMP on)
//
// mcu-sim --box 15: the McuType 15 camera and key box, 55 AA frames at
// 115200 baud (Box55AAFrame.h).
//   key NAME|SUB:NUMBER      a key: left right enter back up down prev next
//                           call hangup (SUB 1), voice home (SUB 3)
//   touch press|release X Y  X and Y 0..255; tap X Y
//   radar L1 .. L8           eight radar levels (1 to 6 an obstacle)
//   steer left|right N | steer straight   the steering (N 0..255 of 40 degrees)
//   version TEXT             the box's version text
//   state                    the box-state frame
//   update [0|1]             the box asks for an update of that type (0 by
//                           default); it also asks on the unit's offer
//   = CMD SUB DATA..         a frame of those hex bytes
//   55 AA 03 01 01 03 01     anything else: hex bytes sent as they stand
// The box's side of the update: once the unit grants a request the box asks
// for packet 0, 1, ... in turn; when an asked packet gets no answer within
// three seconds the update has ended, the image received (the last packet
// padded with 0xFF) is written to --update-out FILE when given:
//   update: image written, 3 packets
namespace Orvan14BoxSim {
int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);
} // namespace Orvan14BoxSim

namespace Orvan15BoxSim {
int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         const QString &updateOut);
} // namespace Orvan15BoxSim
