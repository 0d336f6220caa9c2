#include "RDSDecoder.h"

#include <QDate>
#include <QTime>

#include <cstring>

namespace RDS {

namespace {

const char *const kPtyNames[32] = {
    "  None  ", "  News  ", "Affairs ", "  Info  ", " Sport  ", "Educate ", " Drama  ", "Culture ",
    "Science ", " Varied ", " Pop M  ", " Rock M ", " Easy M ", "Light M ", "Classics", "Other M ",
    "Weather ", "Finance ", "Children", " Social ", "Religion", "Phone In", " Travel ", "Leisure ",
    "  Jazz  ", "Country ", "Nation M", " Oldies ", " Folk M ", "Document", "  Test  ", " Alarm  ",
};

// Group type codes: type x 2, plus 1 for version B.
constexpr int kGroup0A = 0;
constexpr int kGroup0B = 1;
constexpr int kGroup4A = 8;
constexpr int kGroup15A = 30;
constexpr int kGroup15B = 31;

bool printable(char c)
{
    return quint8(c) >= 0x20;
}

// An AF code (1..204) or the count code that opens a list (224..249).
bool carriesAF(quint8 code)
{
    return (code >= 1 && code <= kMaxAFCode) || (code >= 224 && code <= 249);
}

bool inList(const Data &data, quint8 code)
{
    for (int i = 0; i < data.afCount && i < kMaxAF; ++i) {
        if (data.afList[i] == code)
            return true;
    }
    return false;
}

void appendAF(Data &data, quint8 code, GroupResult &result)
{
    if (code == 0 || code > kMaxAFCode || data.afCount >= kMaxAF || inList(data, code))
        return;
    data.afList[data.afCount++] = code;
    result.afAdded << code;
}

} // namespace

quint8 codeOfFrequency(quint16 frequency)
{
    if (frequency < kAFMinFrequency || frequency > kAFMaxFrequency)
        return 0;
    return quint8((frequency - 8750) / 10);
}

QString ptyDisplayName(int pty)
{
    if (pty < 0 || pty > 31)
        return QString();
    return QLatin1String(kPtyNames[pty]);
}

void reset(Data &data, quint16 frequency, quint64 now)
{
    const QString name = data.psName;
    data = Data();
    data.psName = name;
    data.afList[0] = codeOfFrequency(frequency);
    data.afBaseFrequency = frequency;
    data.lastGroupTime = now;
}

void setDisplay(Data &data, const QByteArray &text)
{
    std::memset(data.psDisplay, 0, sizeof data.psDisplay);
    std::memcpy(data.psDisplay, text.constData(), size_t(qMin(text.size(), 8)));
}

QString displayText(const Data &data)
{
    return QString::fromLatin1(data.psDisplay, int(qstrnlen(data.psDisplay, 8))).trimmed();
}

// The same PI twice in a row confirms it; a group of another programme than
// the confirmed one is dropped until its PI repeats.
bool takePI(Data &data, quint32 blockA)
{
    blockA &= 0xFFFF;
    if (blockA == data.lastPI) {
        data.pi = blockA;
        data.valid = true;
        return true;
    }
    data.lastPI = blockA;
    return data.pi == 0 || data.pi == blockA;
}

bool takeFlags(Data &data, quint32 blockB, GroupResult &result)
{
    const int type = int((blockB >> 11) & 0x1F);
    const quint8 pty = quint8((blockB >> 5) & 0x1F);
    const bool tp = blockB & (1u << 10);
    bool ta = data.ta;
    // Only these groups carry TA; in the others bit 4 means something else.
    if (type == kGroup0A || type == kGroup0B || type == kGroup15B)
        ta = blockB & (1u << 4);
    const bool changed = ta != data.ta || tp != data.tp;
    if (changed)
        result.taTpChanged = true;
    if (changed || pty != data.pty)
        result.displayChanged = true;
    data.ta = ta;
    data.tp = tp;
    data.pty = pty;
    return changed;
}

// count characters for positions first.. of the name; all must be printable.
// True when they completed a reception that was accepted as the name.
bool takeNameCharacters(Data &data, int first, const char *chars, int count)
{
    if (first < 0 || first + count > 8 || count <= 0 || first % 2 != 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!printable(chars[i]))
            return false;
    }
    std::memcpy(data.psReceived + first, chars, size_t(count));
    for (int segment = first / 2; segment < (first + count) / 2; ++segment)
        data.psMask |= quint8(1u << segment);
    if (data.psMask != 0x0F)
        return false;
    data.psMask = 0;
    int sum = 0;
    for (char c : data.psReceived)
        sum += quint8(c);
    bool accepted = false;
    // Accepted after two complete receptions with the same sum.
    if (sum != data.psChecksum && sum == data.psPrevChecksum) {
        setDisplay(data, QByteArray(data.psReceived, 8));
        data.psName = QString::fromLatin1(data.psReceived, 8).trimmed();
        data.psChecksum = sum;
        accepted = true;
    }
    data.psPrevChecksum = sum;
    return accepted;
}

void takeAFPair(Data &data, quint8 first, quint8 second, GroupResult &result)
{
    // An LF/MF frequency follows: neither code is an FM AF.
    if (first == kAFLowFreqFollows || second == kAFLowFreqFollows)
        return;
    // Filler and unassigned codes only: nothing to add, and such a pair
    // must not decide the method (two filler pairs would look like B).
    if (!carriesAF(first) && !carriesAF(second))
        return;
    if (data.afFirstPair[0] == kNoPair && data.afFirstPair[1] == kNoPair) {
        data.afFirstPair[0] = first;
        data.afFirstPair[1] = second;
    } else if (data.afFirstPair[0] != kMethodDecided || data.afFirstPair[1] != kMethodDecided) {
        const quint8 oldFirst = data.afFirstPair[0];
        const quint8 oldSecond = data.afFirstPair[1];
        data.afMethodB = (first == oldFirst && second != oldSecond) || first == oldSecond
                || second == oldFirst || second == oldSecond;
        data.afFirstPair[0] = data.afFirstPair[1] = kMethodDecided;
    }
    // Method B: a pair with the lower code second names a regional variant.
    if (data.afMethodB && second < first)
        return;
    appendAF(data, first, result);
    appendAF(data, second, result);
}

QDateTime decodeClock(quint32 blockB, quint32 blockC, quint32 blockD)
{
    const qint64 mjd = qint64(((blockB & 0x03) << 15) | ((blockC & 0xFFFF) >> 1));
    const int hour = int(((blockC & 0x01) << 4) | ((blockD & 0xFFFF) >> 12));
    const int minute = int((blockD >> 6) & 0x3F);
    const int halfHours = int(blockD & 0x1F);
    const int offset = (blockD & 0x20) ? -halfHours * 1800 : halfHours * 1800;
    // The Julian Day is MJD + 2400000.5: the day starting at midnight.
    const QDate date = QDate::fromJulianDay(mjd + 2400001);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC).toOffsetFromUtc(offset);
}

GroupResult decodeGroup(Data &data, quint32 blockA, quint32 blockB, quint32 blockC, quint32 blockD,
                        quint64 now)
{
    GroupResult result;
    const bool wasValid = data.valid;
    if (!takePI(data, blockA)) {
        result.dropped = true;
        return result;
    }
    if (data.valid != wasValid)
        result.displayChanged = true;
    data.noSignalCount = 0;
    data.lastGroupTime = now;
    takeFlags(data, blockB, result);

    const int type = int((blockB >> 11) & 0x1F);
    if (type == kGroup0A || type == kGroup0B) {
        const char chars[2] = { char((blockD >> 8) & 0xFF), char(blockD & 0xFF) };
        result.nameAccepted = takeNameCharacters(data, int(blockB & 0x03) * 2, chars, 2);
        if (type == kGroup0A)
            takeAFPair(data, quint8((blockC >> 8) & 0xFF), quint8(blockC & 0xFF), result);
    } else if (type == kGroup15A) {
        const char chars[4] = { char((blockC >> 8) & 0xFF), char(blockC & 0xFF), char((blockD >> 8) & 0xFF),
                                char(blockD & 0xFF) };
        result.nameAccepted = takeNameCharacters(data, (blockB & 0x01) ? 4 : 0, chars, 4);
    } else if (type == kGroup4A) {
        result.clock = decodeClock(blockB, blockC, blockD);
    }
    if (result.nameAccepted)
        result.displayChanged = true;
    return result;
}

void swapIntoBase(Data &data, int index)
{
    if (index <= 0 || index >= data.afCount || index >= kMaxAF)
        return;
    qSwap(data.afList[0], data.afList[index]);
    data.afBaseFrequency = frequencyOfCode(data.afList[0]);
}

} // namespace RDS
