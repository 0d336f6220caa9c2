#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 4: the A0-frame box (McuType 4) on the MCU line at 19200
// baud, frames A0 L group command 00 data sum (L = data + 3, the sum of the
// bytes after A0). Commands:
//   key NAME [press|release]   a key tapped (its code, then FF), only pressed
//                           (again: a repeat) or the held key released:
//                           up down left right k12 k13 enter home back vol+
//                           vol-, or a code in hex
//   key release             FF: the held key let go
//   touch press|release X Y   a touch (low byte first); tap X Y
//   play, pause, prev, next   the media frames (80 0C, 80 13)
//   phone [call|hangup]     the phone key (80 0D 00 or 02)
//   voice                   the voice key (82 00 14 06)
//   clock [YYYY-MM-DD HH:MM:SS]   the clock (80 0E), the computer's time
//                           without one
//   doors [fl] [fr] [rl] [rr]   the open doors (81 00)
//   lights on|off           the headlight (80 1E)
//   version TEXT            the version (00 04)
//   = GROUP COMMAND DATA..  an A0 frame of those hex bytes
//   update agree|refuse     how an update offer (02 01) is answered (agree:
//                           02 02 at once)
//   update nak N            NAK data block N once
//   update stall N          stop answering after data block N; update resume
//                           ACKs the last block again
//   A0 04 80 0C 00 01 91    anything else: hex bytes sent as they stand
// The firmware update: after 02 03 the line carries YModem and the box is
// the receiver ('C', ACK, NAK), checking each block's number and CRC:
//   [  2140] ymodem: block 1 1024 crc 3f2a ok
//   [  9310] ymodem: done mcu_update.bin 1500 bytes in 2 blocks, written to FILE
// (--update-out FILE keeps the received file, cut to the size of block 0).
// Every frame the unit sends is printed with its name where known:
//   [   140] recv 80/0a data=03 ok source music
namespace Orvan04BoxSim {

QByteArray frame(quint8 group, quint8 command, const QByteArray &data);
int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         const QString &updateOut = QString());

} // namespace Orvan04BoxSim
