/*
 * Acts out a radio tuner by turning command frames into changes of a small state (band, tuned
 * frequency, stereo) and replying through callbacks. setStations() fills the table that
 * qualityAt() looks up, and attach() has to supply both callbacks before received() runs, since
 * calling an empty std::function throws. Commands act at once except a search, which a timer walks
 * along the band from the event loop. The search moves the same m_tuned that tuning sets and a
 * status query reads.
 */
#include "TunerSim.h"

#include "McuRadioCommands.h"

#include <QStringList>

using namespace McuRadio;

namespace {

const int kStepMs = 20;
const quint16 kFirstFM = 2000;

// Big-endian: 22 2E gives 8750. The quint8 casts matter where char is signed: in 23 8C (9100) the
// low byte would otherwise sign-extend and overwrite the high one.
quint16 word(const QByteArray &data, int at)
{
    return quint16((quint8(data.at(at)) << 8) | quint8(data.at(at + 1)));
}

// Quality (0: no station) and frequency.
QByteArray searchResult(quint8 quality, quint16 frequency)
{
    QByteArray bytes;
    bytes.append(char(quality)).append(char(frequency >> 8)).append(char(frequency & 0xFF));
    return bytes;
}

// Data bytes each command needs.
int dataNeeded(quint8 command)
{
    switch (command) {
    case CmdStartSearch: return 3;
    case CmdAMFrequency:
    case CmdFMFrequency: return 2;
    case CmdStereoMode:
    case CmdMute:
    case CmdArea:
    case CmdLocMode:
    case CmdPowerUp: return 1;
    case CmdAMBand:
    case CmdFMBand: return 6;
    default: return 0;
    }
}

} // namespace

TunerSim::TunerSim()
{
    m_search.setInterval(kStepMs);
    QObject::connect(&m_search, &QTimer::timeout, [this] { searchStep(); });
}

bool TunerSim::setStations(const QString &list, QString *error)
{
    m_stations.clear();
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        bool ok = false;
        const uint frequency = parts.at(0).toUInt(&ok);
        uint quality = 30;
        if (ok && parts.size() == 2)
            quality = parts.at(1).toUInt(&ok);
        ok = ok && parts.size() <= 2;
        // Quality 0 is refused because qualityAt() returns it for "no station".
        if (!ok || frequency == 0 || frequency > 0xFFFF || quality == 0 || quality > 255) {
            *error = QStringLiteral("not a station (FREQ[:QUALITY], quality 1..255): %1").arg(item);
            return false;
        }
        m_stations.append({ quint16(frequency), quint8(quality) });
    }
    m_on = true;
    return true;
}

void TunerSim::attach(std::function<void(quint8, const QByteArray &)> reply,
                      std::function<void(const QString &)> print)
{
    m_reply = std::move(reply);
    m_print = std::move(print);
}

quint8 TunerSim::qualityAt(quint16 frequency) const
{
    for (const Station &station : m_stations) {
        // Only an exact match counts, so a search from 8750 in steps of 10 passes a station at
        // 8755 unheard. Of duplicates the first listed wins.
        if (station.frequency == frequency && (station.frequency < kFirstFM) == isAM())
            return station.quality;
    }
    return 0;
}

QString TunerSim::name(quint16 frequency) const
{
    if (isAM())
        return QStringLiteral("AM %1 kHz").arg(frequency);
    return QStringLiteral("FM %1 (%2 MHz)").arg(frequency).arg(frequency / 100.0, 0, 'f', 2);
}

void TunerSim::received(quint8 command, const QByteArray &data)
{
    // This check is what lets the cases below index data without testing its size; extra bytes are
    // ignored.
    if (data.size() < dataNeeded(command)) {
        m_print(QStringLiteral("radio: command %1 with %2 data bytes, too short")
                        .arg(command, 2, 16, QLatin1Char('0')).arg(data.size()));
        return;
    }
    const bool flag = !data.isEmpty() && data.at(0);
    switch (command) {
    case CmdStartSearch: {
        m_direction = data.at(2) == 1 ? -1 : 1;
        const Band &b = band();
        // The start is clamped into the band: with the default FM band, a search down from 8000
        // starts at 8750, reports that once and ends.
        m_tuned = qBound(b.min, word(data, 0), b.max);
        m_print(QStringLiteral("radio: search %1 from %2").arg(m_direction < 0 ? "down" : "up", name(word(data, 0))));
        m_search.start();
        break;
    }
    case CmdEndSearch:
        m_print(QStringLiteral("radio: end search"));
        stopSearch();
        break;
    case CmdAMFrequency:
    case CmdFMFrequency:
        // Stopped first, or the next tick would step away from the frequency set here. The band
        // has to change before name(), which picks its unit by it.
        stopSearch();
        m_band = command == CmdAMFrequency ? 2 : 1;
        m_tuned = word(data, 0);
        m_print(QStringLiteral("radio: tune %1").arg(name(m_tuned)));
        break;
    case CmdStereoMode:
        m_stereo = flag;
        m_print(QStringLiteral("radio: stereo %1").arg(flag ? "on" : "off"));
        break;
    case CmdMute:
        m_print(QStringLiteral("radio: mute %1").arg(flag ? "on" : "off"));
        break;
    case CmdArea:
        m_print(QStringLiteral("radio: area %1").arg(quint8(data.at(0))));
        break;
    case CmdLocMode:
        m_print(QStringLiteral("radio: %1").arg(flag ? "local" : "distant"));
        break;
    case CmdPowerUp: {
        const quint8 type = quint8(data.at(0));
        stopSearch();
        // Another type leaves the band as it was but is still echoed in the reply.
        if (type == 1 || type == 2)
            m_band = type;
        m_print(QStringLiteral("radio: power up %1").arg(type == 1 ? "FM" : type == 2 ? "AM" : QString::number(type)));
        m_reply(ReplyPowerUp, QByteArray(1, char(type)));
        break;
    }
    case CmdAMBand:
    case CmdFMBand: {
        Band &b = command == CmdAMBand ? m_am : m_fm;
        b = { word(data, 0), word(data, 2), word(data, 4) };
        m_print(QStringLiteral("radio: %1 band %2-%3 step %4")
                        .arg(command == CmdAMBand ? "AM" : "FM").arg(b.min).arg(b.max).arg(b.step));
        break;
    }
    case CmdStatus: {
        const quint8 quality = qualityAt(m_tuned);
        // Bit 0 is a station, bit 1 stereo: an FM station gives 3 with stereo on and 1 with it
        // off, an AM station 1, an empty frequency 0.
        const quint8 flags = (quality ? 0x01 : 0) | (quality && !isAM() && m_stereo ? 0x02 : 0);
        m_print(QStringLiteral("radio: status query"));
        QByteArray status;
        status.append(char(m_tuned >> 8)).append(char(m_tuned & 0xFF)).append(char(flags));
        m_reply(ReplyStatus, status);
        break;
    }
    default:
        m_print(QStringLiteral("radio: command %1 not known").arg(command, 2, 16, QLatin1Char('0')));
        break;
    }
}

// Reports the frequency the search stands on, then moves one step on; the
// band's end is reported and ends the search.
void TunerSim::searchStep()
{
    const Band &b = band();
    m_reply(isAM() ? ReplyAMStation : ReplyFMStation, searchResult(qualityAt(m_tuned), m_tuned));
    // A band command may set step 0, which would keep the search on one frequency for ever.
    const int step = qMax<int>(b.step, 1);
    if ((m_direction > 0 && m_tuned >= b.max) || (m_direction < 0 && m_tuned <= b.min)) {
        m_print(QStringLiteral("radio: search at the band's end"));
        stopSearch();
        return;
    }
    // Computed in int, so a step past 0 or 65535 is clamped rather than wrapped. A short last step
    // lands on the edge: 10795 goes to 10800, which the next tick reports before ending.
    m_tuned = quint16(qBound<int>(b.min, m_tuned + m_direction * step, b.max));
}

void TunerSim::stopSearch()
{
    m_search.stop();
}
