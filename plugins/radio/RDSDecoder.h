#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The RDS state of the radio window and the decoding of one group into it.
// Groups come off the air: anyone with a small transmitter can send any
// four blocks, so every field is bounded and nothing here trusts a block.
//
// Block B:  15..12 type  11 version B  10 TP  9..5 PTY  4..0 per type
//   0A/0B:  4 TA  3 music  2 DI  1..0 name segment (block D: two characters)
//   15A:    0 selects name characters 4..7 or 0..3 (blocks C and D)
//   4A:     1..0 bits 16..15 of the Modified Julian Day
namespace RDS {

constexpr int kMaxAF = 25;
// AF codes: frequency = 8750 + 10 x code (10 kHz units), codes 1..204.
constexpr int kMaxAFCode = 204;
constexpr int kAFLowFreqFollows = 250;
constexpr quint8 kNoPair = 255;
constexpr quint8 kMethodDecided = 254;
// The range AF codes name: 87.60 to 107.90 MHz.
constexpr int kAFMinFrequency = 8760;
constexpr int kAFMaxFrequency = 10790;

inline quint16 frequencyOfCode(quint8 code)
{
    return quint16(8750 + 10 * int(code));
}

// 0 for a frequency no AF code names.
quint8 codeOfFrequency(quint16 frequency);

// The 8-character display names of programme types 0 to 31.
QString ptyDisplayName(int pty);

struct Data {
    quint32 pi = 0;            // confirmed programme identification, 0 = none
    quint32 lastPI = 0;        // PI of the last group received
    bool valid = false;        // the same PI in two groups in a row
    quint8 pty = 0;
    bool tp = false;
    bool ta = false;
    quint8 afList[kMaxAF] = {};   // entry 0: the frequency the list belongs to
    quint8 afCount = 1;
    quint8 afIndex = 1;           // 1-based position of the AF being tried
    // Entry 0 as an exact frequency: its code loses anything off the
    // 100 kHz grid and cannot name a frequency outside the AF range.
    quint16 afBaseFrequency = 0;
    bool afMethodB = false;
    quint8 afFirstPair[2] = { kNoPair, kNoPair };
    char psDisplay[32] = {};      // 8 characters shown, zero-filled
    char psReceived[8] = {};      // the reception being assembled
    quint8 psMask = 0;            // segments of psReceived received (4 bits)
    int psChecksum = 0;           // sum of the accepted name's characters
    int psPrevChecksum = 0;       // sum of the last complete reception
    QString psName;               // the last accepted name, trimmed (kept over resets)
    quint64 lastGroupTime = 0;
    quint8 noSignalCount = 0;
};

// What one group did.
struct GroupResult {
    bool dropped = false;         // another programme's group, or nothing decodable
    bool displayChanged = false;  // PI validity, PTY, TP, TA or the name
    bool taTpChanged = false;
    bool nameAccepted = false;
    QList<quint8> afAdded;        // codes appended to the AF list
    QDateTime clock;              // group 4A: local time of the station
};

// Clears the state (not the accepted PS string) for a newly tuned frequency:
// entry 0 of the AF list becomes that frequency.
void reset(Data &data, quint16 frequency, quint64 now);

// The display buffer: up to 8 characters, zero-filled.
void setDisplay(Data &data, const QByteArray &text);
QString displayText(const Data &data);

// The steps of one group, in the order decodeGroup runs them.
bool takePI(Data &data, quint32 blockA);
bool takeFlags(Data &data, quint32 blockB, GroupResult &result);
bool takeNameCharacters(Data &data, int first, const char *chars, int count);
void takeAFPair(Data &data, quint8 first, quint8 second, GroupResult &result);
QDateTime decodeClock(quint32 blockB, quint32 blockC, quint32 blockD);

GroupResult decodeGroup(Data &data, quint32 blockA, quint32 blockB, quint32 blockC, quint32 blockD,
                        quint64 now);

// Puts AF list entry index into entry 0 (and the exact frequency with it).
void swapIntoBase(Data &data, int index);

} // namespace RDS
