#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

// The tuner the MCU hosts, for mcu-sim --tuner: takes the head unit's radio
// commands (group 0x12), prints each decoded, and answers power-up, the
// steps of a search and status queries from a list of stations.
// Frequencies as on the wire: FM in 10 kHz (8750 = 87.50 MHz), AM in kHz.
class TunerSim
{
public:
    TunerSim();

    // "FREQ[:QUALITY],..." (quality 1..255, 30 when left out; a frequency
    // below 2000 is AM). False with a message when the list is not that.
    bool setStations(const QString &list, QString *error);
    bool isOn() const { return m_on; }
    // reply sends a frame of the radio group; print shows a line.
    void attach(std::function<void(quint8, const QByteArray &)> reply, std::function<void(const QString &)> print);
    // One frame of the radio group from the head unit.
    void received(quint8 command, const QByteArray &data);

private:
    struct Station {
        quint16 frequency;
        quint8 quality;
    };
    struct Band {
        quint16 min, max, step;
    };

    bool isAM() const { return m_band == 2; }
    const Band &band() const { return isAM() ? m_am : m_fm; }
    quint8 qualityAt(quint16 frequency) const;
    QString name(quint16 frequency) const;
    void searchStep();
    void stopSearch();

    bool m_on = false;
    QList<Station> m_stations;
    std::function<void(quint8, const QByteArray &)> m_reply;
    std::function<void(const QString &)> m_print;
    int m_band = 1;   // 1 FM, 2 AM: the last power-up
    Band m_fm = { 8750, 10800, 10 };
    Band m_am = { 530, 1710, 10 };
    quint16 m_tuned = 8750;
    bool m_stereo = true;
    QTimer m_search;
    int m_direction = 1;
};
