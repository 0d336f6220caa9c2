#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 7|9|21: a key box of fixed-length frames on the MCU line
// (KeyBoxFrame): McuType 7 (six bytes, 38400 baud), 9 (six bytes, 9600) or
// 21 (five bytes, 9600, the box only talks).
//   key NAME|CODE [press|held|release|hold MS]
//                           a key tapped (press and release); held adds three
//                           repeats between; hold MS releases after MS (type
//                           21 has no repeats). Names per box:
//                             7: up down left right enter back home prev next
//                                call hangup voice homevoice (0x9F: home when
//                                released within 750 ms, voice when held)
//                             9: up down left right enter (held 1 s: voice)
//                                back home playpause prev next vol+ vol-
//                                callhangup mute voice music
//                            21: up down left right enter back home call
//                                hangup phone voice playpause prev next
//                                callhangup
//   touch press|move|release X Y   a touch in screen pixels (21: no move)
//   tap X Y                 press and release
//   taps N X Y [MS]         N taps, MS apart (default 100): "taps 10 400 240"
//                           opens the touch calibration of box 9
//   lights on|off           the headlight codes
//   dataset N               box 7: select the display data set "vyrdata<N>_*.ini"
//   = B0 B1 B2 B3 B4        a six-byte frame from five hex bytes and its check
//   51 00 87 00 00 27       anything else: hex bytes sent as they stand
// Every frame the unit sends (boxes 7 and 9) is printed decoded; bytes that
// are not part of a good frame are printed as "skip":
//   [    312] recv 52 00 26 02 00 85 ok start
namespace KeyBoxSim {

bool isType(const QString &type);
int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay);

} // namespace KeyBoxSim
