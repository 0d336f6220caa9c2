#pragma once

#include "SimLine.h"

#include <QByteArray>
#include <QString>

// can-sim --profile huida: the Huida box of a ZD electric car (the internal
// MCU frame at 19200 baud, nothing acknowledged). It forwards messages of
// the car's CAN bus, each in a frame of group 20, command 16 (the CAN id,
// big-endian, then the CAN data bytes), built from physical values:
//   battery VOLTS AMPS SOC [PACK CELL]   battery status (0x18C0EFF4): volts,
//                                        amperes (one decimal, -350.0 to
//                                        3276.7, negative while charging),
//                                        state of charge
//                                        in %, the alarm bytes in hex
//   cells MAXMV NO MINMV NO TEMP NO      cell extremes (0x18C0EEF4): the
//                                        highest and lowest cell voltage in
//                                        mV and the highest temperature in
//                                        degrees Celsius, with their cells
//   speed KMH                            vehicle speed (0x18C00301)
//   can ID HEX...                        any CAN message: id and data bytes
//   = GROUP COMMAND HEX...               any internal frame (numbers in hex)
//   HEX...                               the bytes as they are
// Each message is printed as sent and decoded:
//   [    312] sent FA 01 14 10 0C ...
//   [    312] box: battery 350 V 10.0 A 80 % pack 00 cell 00
// Whatever the unit writes is printed ("recv ..."); the box expects nothing.
class HuidaSim
{
public:
    bool open(const QString &linkPath);
    bool run(const QString &text);

private:
    void sendCan(quint32 id, const QByteArray &data);
    void sendFrame(quint8 group, quint8 command, const QByteArray &data);

    Sim::Line m_line;
    quint8 m_sequence = 0;
};
