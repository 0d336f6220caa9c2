#pragma once

#include "SimLine.h"

#include <QByteArray>
#include <QString>

// can-sim --profile xinhang: a XinHang decoder box (the F0 frame, 115200
// baud, nothing acknowledged). Every frame the head unit writes is printed
// decoded:
//   [   1234] recv 81 ready len=2 data=01 01 ok
//   [   1240] box: setting id 4 = 2
// The first ready command is answered with the car type (--car-type, 4 by
// default), unless --mute. Commands, by name:
//   state S0 S1 S2 S3            the four state bytes as hex
//   picture car|unit             state bit 4: the car's own picture or ours
//   doors HEX                    state byte 1 (low four bits: the doors)
//   lights on|off                state byte 2
//   steering N                   -127..127 steps (positive: bit 7 set)
//   radar A B C D E F G H        the eight raw radar values
//   radarmax A B C D E F G H     the eight full-scale values
//   key INDEX [held]             a steering-wheel key (box numbering 1..255),
//   panel INDEX [held]           a panel key; pressed (or held) and released
//   key|panel INDEX hold MS      pressed, released MS milliseconds later
//   update FILE [pause MS] [repeat N] [past]
//                                plays the box's side of a firmware update:
//                                when the unit sends the start (86 00 00) it
//                                asks for the block count, then for every
//                                block in turn (MS apart; block N asked
//                                twice; one block past the count asked
//                                once, unanswered), ends the update and
//                                writes the blocks it got to FILE:
//   [   2000] box: update 3 blocks
//   [   2100] box: update done, 384 bytes in /tmp/got.bin
//   direction up|down|left|right a direction step
//   touch press|move|release X Y a touch at screen pixels
//   version TEXT                 the box's version text
//   view off|front|right         the DVR view's camera
//   cartype N                    the car type, at once
//   = CMD HEX...                 a command and its data: the simulator frames it
//   HEX...                       the bytes as they are
// A value its field cannot carry is refused, nothing sent.
class XinHangSim
{
public:
    bool mute = false;
    int carType = 4;

    bool open(const QString &linkPath);
    bool run(const QString &text);

private:
    void send(quint8 cmd, const QByteArray &data);
    void sendState();
    void sendRadar();
    void received(const QByteArray &frame);
    void updateReply(const QByteArray &data);
    void requestBlock(quint32 block);
    void requestNext();

    Sim::Line m_line;
    QByteArray m_buffer;
    QByteArray m_state = QByteArray(4, '\0');
    QByteArray m_radar = QByteArray(8, '\0');
    quint8 m_steering = 0;
    bool m_answered = false;
    // The update the simulator plays, armed by "update".
    QString m_updateOut;
    int m_updatePause = 0;
    qint64 m_updateRepeat = -1;
    bool m_updatePast = false;
    quint32 m_updateCount = 0;
    quint32 m_updateNext = 0;
    bool m_repeated = false;
    QByteArray m_updateImage;
};
