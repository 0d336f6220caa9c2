#pragma once

#include "SimLine.h"

#include <QByteArray>
#include <QString>

// can-sim --profile lihang: the LiHang climate box of a JMC E200N (the 55 AA
// frame, 38400 baud, nothing acknowledged). It keeps the climate state,
// obeys each command (answering with its report) and answers each query:
//   [   1234] recv 0E07 temperature len=1 data=16 ok
//   [   1236] box: temperature = 22
// Unless --mute. Commands, by name (each changes the state and reports it,
// so the head unit's overlay comes up):
//   power on|off                 the air conditioner as a whole
//   ac on|off, ptc on|off, auto on|off, defrost on|off
//   temp N                       set temperature in degrees Celsius, 17..31
//   fan N                        fan level 1..7
//   wind N                       wind direction 0..5
//   circ inner|outer             circulation
//   dashboard N                  a dashboard report (no state)
//   = CMD HEX...                 a command (4 hex digits, bit 7 of the high
//                                byte is set for it) and its data, framed
//   HEX...                       the bytes as they are
class LiHangSim
{
public:
    bool mute = false;

    bool open(const QString &linkPath);
    bool run(const QString &text);

private:
    void report(quint16 cmd, quint8 value);
    void received(const QByteArray &frame);
    quint8 *stateOf(quint16 cmd);

    Sim::Line m_line;
    QByteArray m_buffer;
    // Indexed by the low byte of the commands 0x0E01..0x0E0C.
    quint8 m_state[13] = { 0, 0, 0, 0, 0, 1, 0, 20, 4, 0, 0, 0, 0 };
};
