#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box: a car-setting box (McuType 26) on the MCU line, speaking
// the 2E frame (0x2E, type, N, N data bytes, check) at 38400 baud.
//   = TYPE DATA...      a 2E frame built from hex type and data bytes
//   version TEXT        the box's version text (type 0x7F)
//   2E 7F 01 41 3D      anything else: hex bytes sent as they stand
// Every frame received is printed decoded, named where the simulator knows
// it; bytes that are not part of a good frame are printed as "skip":
//   [    312] recv type=A0 len=2 data=0701 check=55 ok setting item 7 = 1
namespace BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace BoxSim
