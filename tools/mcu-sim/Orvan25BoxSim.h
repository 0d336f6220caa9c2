#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 25: the Orvan25 box (McuType 25) on the MCU line, 02 frames
// (0x02, type, command, N, N data bytes, XOR check) at 57600 baud. It
// answers the unit's hello (0x80 A0) and version request (0x80 A5) and
// prints the switch back to the car (0x80 B0 0A). With --update it plays
// the box's part of a firmware update: at the unit's "update ready"
// (0x80 C2) it asks for packet 0, then for each next packet, until a short
// packet or no answer for 1.5 s; the image goes to --update-out.
//   answer on|off           whether hellos are answered (on at start)
//   version TEXT            the version text answered from then on ("1.0")
//   request INDEX           ask for one packet now (type 0x01, command 0x81)
//   = TYPE COMMAND DATA..   a frame of those hex bytes
//   02 80 A0 00 20          anything else: hex bytes sent as they stand
namespace Orvan25BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay,
         bool update, const QString &updateOut);

} // namespace Orvan25BoxSim
