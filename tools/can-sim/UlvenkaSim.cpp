/*
 * Plays a vehicle's CAN box on a serial link at 38400 baud. Typed lines go through run(), which
 * packs the values high byte first and frames them with send(). Bytes from the link collect in
 * m_buffer, cut() separates acknowledgements, stray bytes and whole frames, and received() prints
 * each frame and answers a ready frame. With an update mode set, received() also hands the frame
 * to updateReceived(), which builds the firmware image in memory from a header and numbered blocks
 * and has saveImage() write it out.
 */
#include "UlvenkaSim.h"

#include "RaiseFrame.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cmath>

using Sim::hex;
using Sim::say;

namespace {

const char *ulvenkaCommandName(quint8 type)
{
    switch (type) {
    case 0x81: return "ready";
    case 0x82: return "update-request";
    case 0x83: return "settings";
    case 0x84: return "auto-time";
    case 0x85: return "clear-faults";
    case 0x86: return "car-functions";
    case 0x8A: return "update-header";
    case 0x8B: return "update-block";
    case 0x8C: return "update-end";
    default: return "";
    }
}

// High byte first, with bytes giving the field's width: 1100 (0x044C) in two bytes is 04 4C.
// Higher bits that don't fit are dropped.
void appendWord(QByteArray *data, quint32 value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        data->append(char(value >> shift));
}

} // namespace

bool UlvenkaSim::open(const QString &linkPath)
{
    return m_line.open(linkPath, 38400, [this](const QByteArray &bytes) {
        m_buffer.append(bytes);
        cut();
    });
}

bool UlvenkaSim::run(const QString &text)
{
    const QString line = text.section(QLatin1Char('#'), 0, 0).trimmed();
    if (line.isEmpty())
        return true;
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.takeFirst().toLower();
    // Shared by the two helpers below: one bad field clears it and later good ones can't set it
    // again. The branches that use them test it before sending, so a line is sent whole or not at
    // all.
    bool ok = true;
    auto number = [&ok](const QString &word) {
        bool good = false;
        const int value = word.toInt(&good, 0);
        ok = ok && good && value >= 0 && value <= 255;
        return value;
    };
    // A field in tenths, all ones when not available.
    auto tenths = [&ok](const QString &word, double offset, int bytes) {
        // All ones is kept for "na", hence the strict comparison below: in two bytes the highest
        // real value is 65534, or 6553.4 without an offset.
        const quint32 none = bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu;
        if (word == QLatin1String("na"))
            return none;
        bool good = false;
        const double value = word.toDouble(&good);
        const double raw = std::round((value + offset) * 10);
        ok = ok && good && raw >= 0 && raw < double(none);
        return ok ? quint32(raw) : 0;
    };
    if (verb == QLatin1String("=") && !words.isEmpty()) {
        QByteArray raw;
        if (!Sim::parseHex(words.join(QString()), &raw))
            return false;
        send(quint8(raw.at(0)), raw.mid(1));
    } else if (verb == QLatin1String("status") && words.size() == 5) {
        QByteArray data(2, '\0');
        // The offset of 50 lets the speed go down to -50.0: 60 km/h is sent as (60 + 50) * 10 =
        // 1100. The total distance gets four bytes, as two would end at 6553.4 km.
        appendWord(&data, tenths(words.at(0), 50, 2), 2);
        appendWord(&data, tenths(words.at(1), 0, 4), 4);
        for (int k = 2; k < 5; ++k)
            appendWord(&data, tenths(words.at(k), 0, 2), 2);
        if (ok)
            send(0x41, data);
    } else if (verb == QLatin1String("date") && (words.size() == 2 || words.size() == 3)) {
        const QDateTime when = QDateTime::fromString(words.at(0) + QLatin1Char(' ') + words.at(1),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // value(2) gives an empty string when there is no third word, so a date without one counts
        // as valid. A third word other than "invalid" is refused below.
        const bool valid = words.value(2) != QLatin1String("invalid");
        if (!when.isValid() || when.date().year() < 1985 || when.date().year() > 1985 + 254
                || (words.size() == 3 && valid))
            return false;
        QByteArray data;
        // The year is sent as an offset from 1985, which is why the range above ends at 1985 +
        // 254: 2024 goes out as 39.
        for (int part : { when.date().year() - 1985, when.date().month(), when.date().day(), when.time().hour(),
                          when.time().minute(), when.time().second() })
            data.append(char(part));
        data.append(char(valid ? 1 : 0));
        send(0x43, data);
    } else if (verb == QLatin1String("power") && words.size() == 1) {
        // The position in the list is the byte sent, so the order matters: off is 0, on is 1, and
        // an unknown word gives -1.
        const int state = QStringList{ "off", "on" }.indexOf(words.at(0));
        if (state < 0)
            return false;
        send(0x44, QByteArray(1, char(state)));
    } else if (verb == QLatin1String("fault") && !words.isEmpty() && words.size() <= 10) {
        // Always ten bytes; codes not given keep the 0 from here.
        QByteArray data(10, '\0');
        for (int k = 0; k < words.size(); ++k)
            data[k] = char(number(words.at(k)));
        if (ok)
            send(0x42, data);
    } else if (verb == QLatin1String("score") && words.size() >= 5) {
        QByteArray data;
        for (int k = 0; k < 3; ++k)
            data.append(char(number(words.at(k))));
        // Distance and average: the low byte, and 1 before it from 256 on.
        for (int k = 3; k < 5; ++k) {
            bool good = false;
            const int value = words.at(k).toInt(&good, 0);
            ok = ok && good && value >= 0 && value <= 511;
            appendWord(&data, quint32(value), 2);
        }
        for (int k = 5; k < words.size(); ++k)
            data.append(char(number(words.at(k))));
        // Three bytes and two words make 7, so a score without samples gets one zero sample;
        // longer data is left as it is.
        if (data.size() < 8)
            data.append(QByteArray(8 - data.size(), '\0'));
        if (ok)
            send(0x45, data);
    } else if (verb == QLatin1String("update") && (words.size() == 1 || words.size() == 2)) {
        // The list must stay in the order of UpdateMode, because the position is cast to it.
        const int mode = QStringList{ "off", "accept", "refuse", "silent" }.indexOf(words.at(0));
        if (mode < 0)
            return false;
        m_update = UpdateMode(mode);
        // Without a file name this clears an earlier one, and the image is then kept in memory
        // only.
        m_updateFile = words.value(1);
        say(m_line.stamp() + QStringLiteral("box: update mode %1").arg(words.at(0)));
    } else if (verb == QLatin1String("version") && !words.isEmpty()) {
        // Taken from the line rather than from words, so spaces inside the text survive. This
        // sends the text once; the version member, used to answer ready frames, does not change.
        send(0x40, line.section(QLatin1Char(' '), 1).trimmed().toLatin1());
    } else {
        QByteArray raw;
        if (!Sim::parseHex(line, &raw))
            return false;
        m_line.write(raw);
        say(m_line.stamp() + QStringLiteral("sent %1").arg(hex(raw)));
    }
    return ok;
}

void UlvenkaSim::send(quint8 type, const QByteArray &data)
{
    m_line.send(RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
}

// Raise frames and acknowledgement bytes from the head unit.
void UlvenkaSim::cut()
{
    int p = 0;
    // p moves past what has been dealt with. An unfinished frame ends the loop and stays in
    // m_buffer for the next read.
    while (p < m_buffer.size()) {
        const quint8 byte = quint8(m_buffer.at(p));
        // This test runs only between frames: an acknowledgement value inside a complete frame is
        // passed over with the frame.
        if (byte == RaiseFrame::Ack || byte != RaiseFrame::StartByte) {
            say(m_line.stamp() + (byte == RaiseFrame::Ack ? QStringLiteral("ack")
                                                          : QStringLiteral("skip ") + hex(m_buffer.mid(p, 1))));
            ++p;
            continue;
        }
        if (m_buffer.size() - p < RaiseFrame::MinSize)
            break;
        const int size = RaiseFrame::packageSize(m_buffer, p);
        if (p + size > m_buffer.size())
            break;
        // Only one byte is dropped, not the claimed size: the start byte may have been a stray
        // one, and a real frame may begin within that stretch.
        if (!RaiseFrame::isAvailable(m_buffer, p, p + size - 1, size)) {
            say(m_line.stamp() + QStringLiteral("skip ") + hex(m_buffer.mid(p, 1)));
            ++p;
            continue;
        }
        received(m_buffer.mid(p, size));
        p += size;
    }
    m_buffer.remove(0, p);
}

void UlvenkaSim::received(const QByteArray &frame)
{
    const quint8 type = quint8(frame.at(1));
    // Byte 2 holds the length of the data, which starts at byte 3.
    const QByteArray data = frame.mid(3, quint8(frame.at(2)));
    // Goes through quint8 so that bytes from 0x80 on don't turn negative before the shifts. It has
    // no bounds check; test data.size() before calling it.
    const auto d = [&data](int k) { return int(quint8(data.at(k))); };
    say(m_line.stamp() + QStringLiteral("recv %1 %2 len=%3 data=%4 ok")
                                 .arg(type, 2, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(ulvenkaCommandName(type)))
                                 .arg(data.size())
                                 .arg(QString::fromLatin1(data.toHex().toUpper())));
    if (type == 0x83 && data.size() == 7) {
        // Two values share their byte with other bits: 0x61 shifted by 4 gives backlight 6, and
        // 0x80 shifted by 6 gives recovery 2.
        say(m_line.stamp() + QStringLiteral("box: settings backlight %1 dashboard %2 recovery %3 score %4")
                                     .arg(d(3) >> 4).arg(d(4)).arg(d(5) >> 6).arg(d(6)));
    } else if (type == 0x86 && data.size() == 1) {
        QStringList parts{ QStringLiteral("box: car functions 0x%1 economy %2")
                                   .arg(d(0), 2, 16, QLatin1Char('0')).arg(d(0) & 0x0F) };
        const char *bits[] = { "ac-off-at-low-charge", "hill-start", "creep", "anti-slip" };
        // The low four bits are the economy value, the high four are switches: 0x28 is economy 8
        // with bit 5 set, which is bits[1], "hill-start".
        for (int bit = 4; bit < 8; ++bit) {
            if (d(0) & (1 << bit))
                parts << QLatin1String(bits[bit - 4]);
        }
        say(m_line.stamp() + parts.join(QLatin1Char(' ')));
    } else if (type == 0x84 && !data.isEmpty()) {
        say(m_line.stamp() + QStringLiteral("box: automatic time %1").arg(d(0) == 1 ? "on" : "off"));
    }
    if (type == 0x81 && !mute)
        send(0x40, version.toLatin1());
    // Comes after the ready answer and does not depend on mute; the update mode alone decides
    // whether update frames are answered.
    if (m_update != UpdateOff)
        updateReceived(type, data);
}

// The box's side of the firmware update.
bool UlvenkaSim::updateReceived(quint8 type, const QByteArray &data)
{
    const bool answer = m_update != UpdateSilent;
    if (type == 0x82 && data.size() == 1 && quint8(data.at(0)) == 0xAA) {
        m_image.clear();
        m_blocks = 0;
        say(m_line.stamp() + QStringLiteral("box: update request"));
        // Sent in refuse mode as well; the refusal follows with the answer to the header.
        if (answer)
            send(0x82, QByteArray(1, 0x01));
    } else if (type == 0x8A && data.size() == 16) {
        // The header becomes the first 16 bytes of the image and discards any blocks from before.
        m_image = data;
        m_blocks = 0;
        saveImage();
        const bool accepted = m_update == UpdateAccept;
        say(m_line.stamp() + QStringLiteral("box: update header %1 %2")
                                     .arg(hex(data), accepted ? QStringLiteral("accepted") : QStringLiteral("refused")));
        if (answer)
            send(0x83, QByteArray(1, accepted ? 0x01 : 0x00));
    } else if (type == 0x8B && data.size() == 66 && m_image.size() >= 16) {
        const int number = quint8(data.at(0)) << 8 | quint8(data.at(1));
        const int offset = 16 + number * 64;
        // Blocks may come in any order or leave gaps: block 3 starts at 16 + 3 * 64 = 208, and if
        // nothing came before it, bytes 16..207 are filled with FF. A repeated block overwrites
        // its own place.
        if (m_image.size() < offset + 64)
            m_image.append(QByteArray(offset + 64 - m_image.size(), char(0xFF)));
        m_image.replace(offset, 64, data.mid(2));
        // Counts the block frames received, so a repeated block counts again and the total can
        // differ from the image size.
        ++m_blocks;
        say(m_line.stamp() + QStringLiteral("box: update block %1 (%2 bytes so far)").arg(number).arg(m_blocks * 64));
        // The acknowledgement repeats the two bytes of the block number. Refuse and silent store
        // the block too, but don't acknowledge it.
        if (m_update == UpdateAccept)
            send(0x84, data.left(2));
    } else if (type == 0x8C && data.size() == 1 && quint8(data.at(0)) == 0xBB) {
        // Blocks reach the file here; until then it holds just the header.
        saveImage();
        say(m_line.stamp() + QStringLiteral("box: update end, %1 blocks, %2 bytes").arg(m_blocks).arg(m_image.size()));
    } else {
        return false;
    }
    return true;
}

void UlvenkaSim::saveImage()
{
    if (m_updateFile.isEmpty())
        return;
    QFile file(m_updateFile);
    // Truncating makes each save replace the whole file, so the save at the end frame overwrites
    // the one made at the header. A short write is reported like a failed open, and the update
    // goes on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_image) != m_image.size())
        say(QStringLiteral("box: cannot write %1").arg(m_updateFile));
}
