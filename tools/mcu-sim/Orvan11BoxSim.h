#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 11: the Orvan11 key box with camera inputs and an FM
// transmitter (McuType 11) on the MCU line at 115200 baud, frames
// 0D 24 L CMD DATA SUM (SUM = ~XOR of L, CMD and DATA). It answers the
// unit's start-up status (0x00) and camera settings (0x06) by itself, sends
// its version in five pieces after the first status, and prints every frame
// the unit sends decoded:
//   [   140] recv 0D 24 07 06 00 00 00 00 00 03 FD camera type=0 front=0 right=0 track=1 rader=1 (acknowledged)
//   [   900] recv 0D 24 04 72 01 7E 08 FE fm on=1 frequency=97800
// Commands:
//   key BITS [press|release]   the key bits (1 2 4 7 8 20 40, hex) pressed
//                           and released, or only pressed (the box repeats
//                           a held key with any other bits), or released (00)
//   touch press|move|release X Y   a touch in screen pixels
//   tap X Y                 press and release
//   version [TEXT]          send the version (at most 40 characters)
//   silent on|off           stop (or go on) answering status and camera
//   = CMD DATA..            a frame of those hex bytes
//   0D 24 02 06 FF 04       anything else: hex bytes sent as they stand
namespace Orvan11BoxSim {

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan11BoxSim
