#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// mcu-sim --box 18: the Orvan18 car-setting box (McuType 18) on the MCU
// line, 2E frames (0x2E, type, N, N data bytes, check) at 38400 baud.
//   key NAME|CODE [press|held|release|hold MS]   a key tapped, or only
//                           pressed, pressed with auto-repeat, released, or
//                           held MS ms: volup voldown next prev mode mute
//                           phone call hangup up down home enter right left
//                           back voice music (codes 1..28)
//   knob left|right [N]     N steps of the knob (1 by default) in one frame
//   touch press|move|release X Y   a touch in screen pixels
//   tap X Y                 press and release
//   version [TEXT]          the version text (type 0x7F)
//   = TYPE DATA..           a 2E frame of those hex bytes
//   2E 02 02 01 01 F9       anything else: hex bytes sent as they stand
// Every frame the unit sends is printed, with its meaning where known:
//   [   140] recv type=A0 len=2 data=0C0A check=47 ok setting 12 Front camera time = 10 s
namespace Orvan18BoxSim {

// What a frame from the unit means: "start", "dvr", "setting ..."; empty for
// a frame the box does not know.
QString describe(quint8 type, const QByteArray &data);

int exec(QCoreApplication &app, const QString &linkPath, const QStringList &commands, bool stay, int delay);

} // namespace Orvan18BoxSim
