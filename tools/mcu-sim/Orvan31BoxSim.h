#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 31: the Orvan31 box (McuType 31) on the MCU line, 55 AA
// frames (55 AA, L, type, command, data, sum) at 115200 baud.
//   key NAME|CODE           a key click: home d7 call hangup launch2 next prev
//                           back enter right left up down launch5 launch6 e3
//                           voice
//   touch press|move|release X Y, tap X Y   a touch in screen pixels
//   power off|on|on3        the power request (1, 2, 3)
//   volume N                the volume indication
//   setup HEX               the MCU setup word (32 bits)
//   dataset N               the display data set N
//   steer DEG               the steering angle, -40 .. 40
//   radar A B C D E F G H   the eight radar levels
//   climate auto|manual [ac] [inner] LEFT RIGHT [fan N] [dir N|off] [off]
//                           LEFT, RIGHT: LO, HI or degrees; "off" the climate
//   lights on|off           the headlight signal
//   echo [HEX]              an echo request; "ok echo" when it came back
//   version FIRST [SECOND]  the version parts (0x20 SECOND, 0x21 FIRST)
//   state N                 an update state; request N: a packet request;
//   reannounce              asks for the update announcement again
//   = TYPE CMD DATA..       a 55 AA frame of those hex bytes
//   55 AA 03 01 01 00 05    anything else: hex bytes sent as they stand
// The update runs by itself: an announcement is answered with state 0 and
// the requests of every packet; the packets are checked (index, size, the
// check value) and the box reports 1, then 255 and the version "#SW_UP#"
// NAME "BOOT1" ("update: done"), or 2 on a bad check value ("update: bad").
// Every frame the unit sends is printed with its name where known:
//   [   140] recv 01 01 len=1 data=00 ok start
namespace Orvan31BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan31BoxSim
