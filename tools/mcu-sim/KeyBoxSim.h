#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 7|9|12|17|21|27|30: a key box of the MCU line with its own
// frames (KeyBoxFrame), by McuType: 7 (six bytes, 38400 baud), 9 (six bytes,
// 9600), 21 (five bytes, 9600, the box only talks), 12 (93 frames, 115200),
// 17 (AA frames, 38400, touches only), 27 (0D 0A frames, 38400, only talks),
// 30 (one byte per key, 9600, only talks).
//   key NAME|CODE [press|held|release|hold MS]
//                           a key tapped (press and release); held adds three
//                           repeats between; press holds it until release;
//                           hold MS releases after MS (type 21 has no repeats).
//                           Boxes 12 and 27 repeat a held key every 100 ms,
//                           box 30 its byte every 50 ms; 27 and 30 send
//                           nothing at the release. Names per box:
//                             7: up down left right enter back home prev next
//                                call hangup voice homevoice (0x9F: home when
//                                released within 750 ms, voice when held)
//                             9: up down left right enter (held 1 s: voice)
//                                back home playpause prev next vol+ vol-
//                                callhangup mute voice music
//                            12: up down left right enter back home prev next
//                                playpause vol+ vol- mute voice
//                            21: up down left right enter back home call
//                                hangup phone voice playpause prev next
//                                callhangup
//                            27: up down left right enter back home voice
//                                launch5 launch6 prev next (hangup and call
//                                during a call; also named hangup and call)
//                            30: prev next left right enter (prev and next are
//                                call and hangup during a call; enter held for
//                                eight bytes, "key enter hold 500", is voice)
//   touch press|move|release X Y   a touch (not 27, 30; 21: no move), in
//                           screen pixels (12: not at 65535 65535, its
//                           release); box 17 in its resolution (0..W, 0..H)
//   resolution W H          box 17: the touch resolution its press and
//                           release frames carry (default 1024 600)
//   tap X Y                 press and release
//   taps N X Y [MS]         N taps, MS apart (default 100): "taps 10 400 240"
//                           opens the touch calibration of box 9
//   lights on|off           the headlight codes (27: the status frame's bit 3)
//   dataset N               box 7: select the display data set "vyrdata<N>_*.ini"
//   = B0 B1 B2 B3 B4        a six-byte frame from five hex bytes and its check;
//                           12: "= TYPE DATA..", 17: "= C1 C2 DATA..", 27:
//                           "= COMMAND DATA..", framed with length and sum
//   51 00 87 00 00 27       anything else: hex bytes sent as they stand
// Every frame the unit sends (boxes 7, 9, 12 and 17) is printed decoded;
// bytes that are not part of a good frame are printed as "skip":
//   [    312] recv 52 00 26 02 00 85 ok start
//   [     55] recv AA 07 00 11 81 01 00 00 9A 55 ok start 1
namespace KeyBoxSim {

bool isType(const QString &type);
int exec(QCoreApplication &app, int type, const QString &linkPath, const QStringList &commands, bool stay,
         int delay);

} // namespace KeyBoxSim
