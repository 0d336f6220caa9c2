#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// mcu-sim --box 16: the decoder box on the internal frame. It is the own-MCU
// simulator (ready frames, keys, clock, version, --update) plus the box's
// group-22 reports by name, and it prints the group-22 frames the unit sends
// decoded ("decoder: setting item 147 = 1"). Commands:
//   ranges LOW HIGH STEERMAX    radar span LOW..HIGH, raw steering maximum (18)
//   radar A B C D E F G H       eight raw radar values (16)
//   steer RAW                   steering, negative to the left (17)
//   view off|front|right|N      the DVR view (20)
//   calibrate                   touch calibration (21)
//   guides on|off               guide lines and radar drawing (22)
//   resync                      every setting again, please (23)
//   climate D0 D1 D2 D3         the climate bytes in hex (31)
//   outside DEG                 outside temperature, -127..127 (32)
//   doors HEX                   the door bits (48)
//   volume N [MAX]              the volume overlay: the volume, its maximum (50)
//   dataset ID                  switch to "vyrdata_ID.ini" (4)
//   carsignal [lights] [acc]    the car-signal frame (group 19, command 19)
namespace DecoderBoxSim {

using Send = std::function<void(quint8 group, quint8 command, const QByteArray &data)>;

// One of the commands above; false when it is none of them or malformed.
bool run(const QString &verb, const QStringList &words, const Send &send);
// A group-22 frame from the unit in words.
QString describe(quint8 command, const QByteArray &data);

} // namespace DecoderBoxSim
