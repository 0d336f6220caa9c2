#pragma once

#include "SimLine.h"

#include <QByteArray>
#include <QString>

// can-sim --profile ulvenka: the Ulvenka electric vehicle's CAN box (the
// Raise frame with its own data types, 38400 baud). Every frame the head
// unit writes is printed decoded, and each acknowledgement byte:
//   [   1234] recv 83 settings len=7 data=149A0A61008001 ok
//   [   1234] box: settings backlight 6 dashboard 0 recovery 2 score 1
//   [   1270] box: car functions 0x28 economy 8 hill-start
// Each ready frame is answered with the version (--version TEXT), unless
// --mute. Commands, by name:
//   status KMH KM KWH100 SOC RANGE  vehicle status: speed km/h, total km,
//                                   average kWh/100 km, charge %, range km;
//                                   "na" for a field not available
//   date YYYY-MM-DD HH:MM:SS [invalid]  the car's clock (valid unless said)
//   power on|off                    the car's power
//   fault C1 .. C10                 one fault code per control unit
//                                   (missing ones 0)
//   score S ACCEL BRAKE KM KWH100 [SAMPLE...]  a driving score: score,
//                                   hard accelerations, hard brakings, trip
//                                   km and average (0..511 each),
//                                   consumption samples
//   version TEXT                    the box's version
//   update accept|refuse|silent|off [FILE]  the box firmware update: the
//                                   box answers the request as ready, then
//                                   accepts (or refuses) the header and
//                                   acknowledges each block; silent answers
//                                   nothing; the header and the blocks
//                                   received go to FILE (at the header and
//                                   at the end frame):
//   [   2040] box: update block 3 (256 bytes so far)
//   = TYPE HEX...                   a data type and data: framed here
//   HEX...                          the bytes as they are
class UlvenkaSim
{
public:
    bool mute = false;
    QString version = QStringLiteral("ULVENKA-SIM V1.0");

    bool open(const QString &linkPath);
    bool run(const QString &text);

private:
    enum UpdateMode { UpdateOff, UpdateAccept, UpdateRefuse, UpdateSilent };

    void send(quint8 type, const QByteArray &data);
    bool updateReceived(quint8 type, const QByteArray &data);
    void saveImage();
    void cut();
    void received(const QByteArray &frame);

    Sim::Line m_line;
    QByteArray m_buffer;
    UpdateMode m_update = UpdateOff;
    QString m_updateFile;
    QByteArray m_image;   // header and blocks, in file order
    int m_blocks = 0;
};
