#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box [26]: a car-setting box (McuType 26) on the MCU line,
// speaking the 2E frame (0x2E, type, N, N data bytes, check) at 38400 baud.
// mcu-sim --box 6: the McuType-6 camera box, the same commands (key meter
// shows the instrument window) plus
//   meter RPM KMH           drive values for the instrument window (0x22):
//                           RPM 0..65534, KMH 0..254 (FFFF, FF: no value)
// and the names of its own frames (equaliser 0x85, talking 0x84, pin code
// 0x87); climate degrees run from 16.0 to 29.5 there; dataset N then
// selects the first "vyrdata<N>_*.ini".
//   key NAME|CODE [held]    a key pressed and released (type 0x02); held adds
//                           three repeats (names: vol+ vol- next prev mute
//                           callhangup call hangup up down home enter back
//                           voice phone meter; box 6 has no vol+ vol- mute)
//   wheel left|right [N]    N wheel steps (keys 0x40, 0x41)
//   touch press|move|release X Y   a touch in screen pixels (type 0x20)
//   tap X Y                 press and release
//   status [lights] [sensors] [volume N]   car status (type 0x01): lights on,
//                           parking-sensor display forced on, car volume
//   sensorview off          end of the forced sensor display (type 0x12)
//   climate LEFT RIGHT [f] [off] [ac] [fan N|auto] [inner|outer|autoair]
//           [dir N|auto] [rdir N|auto]   the climate state (type 0x03):
//                           degrees (16.5..30, or 60..87 with f), lo, hi;
//                           fan 1..8
//   radar rear|front A B C D   four sensor distances 0..255 (0x04, 0x05)
//   doors HEX               the door byte (type 0x06): bit 6, 7, 4, 5
//   angle DEGREES           the steering angle, -1023..1023 (type 0x0A)
//   dataset N               select display data set "vyrdata<N>.ini" (0x30)
//   version TEXT            the box's version text (type 0x7F)
//   = TYPE DATA...          a 2E frame built from hex type and data bytes
//   2E 7F 01 41 3D          anything else: hex bytes sent as they stand
// With --update it plays the box's part of a firmware update: it answers
// the count (0xE1) with ready (0xE2 01), asks for every packet in turn
// (0xE4) and ends with "finished" (0xE2 02), printing
//   update: finished, 300 packets, 38400 bytes, crc32 1a2b3c4d
// (the CRC-32 of the packets as received, padding included; --update-out
// keeps them in a file). Commands steer it:
//   update ready|refuse|silent   how the count is answered (ready)
//   update delay MS         the pause before each request (0)
//   update request N        ask for packet N now (also past the count)
//   update stop N           stop asking after N packets
// Every frame received is printed decoded, named where the simulator knows
// it (settings, source, equaliser, mute); bytes that are not part of a good
// frame are printed as "skip":
//   [    312] recv type=A0 len=2 data=0701 check=55 ok setting item 7 = 1
namespace BoxSim {

int exec(QCoreApplication &app, int mcuType, const QString &linkPath, const QStringList &commands, bool stay,
         int delay, bool update = false, const QString &updateOut = QString());

} // namespace BoxSim
