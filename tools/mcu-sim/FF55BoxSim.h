#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 2|8|19|28: a key box of the MCU line with FF 55 frames
// (KeyBoxFrame), 115200 8N1, by McuType. Boxes 2, 8 and 28 send their keys
// as 2E frames (RaiseFrame) on the same line; box 19 sends keys in FF 55
// frames and never hears from the unit.
//   key NAME|CODE [press|release]  a key tapped, or only pressed / released
//                           (not 19: its key frame is a whole click):
//                           up down (28) left right enter back home prev next
//                           voice mute vol+ vol- playpause, launch5 launch6
//                           callhangup (28), call hangup (19)
//   knob left|right [N]     N knob steps (default 1): in one frame (19,
//                           28; 28 at most 5), a click per step (2, 8)
//   touch press|move|release X Y   a touch at X Y of the box's range
//                           (0..W, 0..H; box 19 0..4095)
//   tap X Y                 press and release
//   range W H               the touch range the frames carry (1..255,
//                           default 255 255; box 19 takes raw points)
//   lights off              box 19: the headlight code 30
//   mode media|carlife|carplay|androidauto   box 8: ask for a source
//   update FILE             box 8: ask for an update and, once the unit
//                           agreed (its OK on the screen), fetch every
//                           packet and write them to FILE
//   = COMMAND DATA..        an FF 55 frame of those bytes
//   2e TYPE DATA..          a 2E frame of those bytes
//   FF 55 09 ..             anything else: hex bytes sent as they stand
// Every frame the unit sends is printed, with its name where known, and
// each acknowledgement as "recv FF ack":
//   [    55] recv FF 55 09 01 03 00 00 F0 01 00 00 FE ok ready
namespace FF55BoxSim {

bool isType(const QString &type);
int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay);

} // namespace FF55BoxSim
