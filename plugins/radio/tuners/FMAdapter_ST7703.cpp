/*
 * Brings up an AM/FM tuner chip over I2C, then tunes it, steps it through searches and judges
 * stations from its quality figures. initAdpater must come first, because it creates the I2C
 * device and connects the timers; powerUp then starts a chain of timer stages that ends in
 * powerupInited or powerupFailed. onSetLocation loads the limits and the band's tables, which
 * searching depends on. A search advances one channel per signal: the seek timer reports a
 * channel, and onSearchFMStation or onSearchAMStation asks for the next. The adapter's methods and
 * the free functions share one chip record and one device pointer at file level, so two adapters
 * cannot work side by side.
 */
#include "FMAdapter_ST7703.h"

#include "AppIdDefine.h"
#include "GPIOOperater.h"
#include "I2COperator.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cstring>
#include <unistd.h>

// Generated from tda7703-boot.bin, tda7703-fe-fm.bin, tda7703-fe-am.bin,
// tda7703-coeff-fm.bin and tda7703-coeff-am.bin.
extern const unsigned char kTda7703BootImage[];
extern const int kTda7703BootImageSize;
extern const unsigned char kTda7703FmFrontEnd[];
extern const int kTda7703FmFrontEndSize;
extern const unsigned char kTda7703AmFrontEnd[];
extern const int kTda7703AmFrontEndSize;
extern const unsigned char kTda7703FmCoefficients[];
extern const int kTda7703FmCoefficientsSize;
extern const unsigned char kTda7703AmCoefficients[];
extern const int kTda7703AmCoefficientsSize;

namespace {

const int kResetGpio = 36;
const unsigned char kI2cBus = 2;
const unsigned char kI2cAddress = 0xC2;

// Commands.
const int kCmdReadMem = 0;
const int kCmdReadMemX = 1;
const int kCmdReadMemY = 2;
const int kCmdWriteMem = 3;
const int kCmdWriteMemX = 4;
const int kCmdWriteMemY = 5;
const int kCmdSetFreq = 8;
const int kCmdSetFEReg = 9;
const int kCmdSetBand = 10;
const int kCmdDynIS = 11;
const int kCmdStartAlign = 12;
const int kCmdReadTDSR = 17;
const int kCmdStartManualSeek = 21;
const int kCmdSeekEnd = 23;
const int kCmdReadSeekStatus = 24;
const int kCmdSetIRType = 25;
const int kCmdSetDiss = 26;

// Adapter state flags.
const int kFlagReset = 0x01;
// Set by the last power-up stage although its bit is the second lowest; the bit values do not
// follow the order of the stages.
const int kFlagReady = 0x02;
const int kFlagBootCode = 0x04;
const int kFlagFeAlignStarted = 0x08;
const int kFlagFeAlignDone = 0x10;
const int kFlagIrAlignDone = 0x20;

// Status flags of the chip record.
const quint8 kStatusValid = 0x02;
const quint8 kStatusSeekRead = 0x10;
const quint8 kStatusLocal = 0x40;
// Second status flags.
const quint8 kStatus2Stereo = 0x01;
const quint8 kStatus2AlignBusy = 0x04;

// Expected in the four bytes read back from 0x1900A after the boot download; anything else counts
// as a failed attempt.
const quint32 kSignature = 0xAFFE4200;
// With 100 us before each poll, the limit amounts to at least 100 ms of waiting, plus the time of
// the I2C transfers.
const int kAlignPolls = 1000;
// Sizes the word buffer at 96 bytes: a header, up to 30 parameters and a checksum.
const int kMaxWords = 32;

const quint32 kAddrDspMode = 0x1A006;
const quint32 kAddrFmQuality = 0x1A03E;
const quint32 kAddrAmQuality = 0x1A1C7;
const quint32 kAddrStereo = 0x1A0FA;
const quint32 kAddrForceMono = 0x1B05D;

// Frequencies and limits are in the radio's units, 10 kHz for FM and 1 kHz for AM. Commands and
// replies share the words buffer, so a reply must be picked out before the next command overwrites
// it.
struct Radio7703Record {
    quint32 curFreq;
    quint32 bandMin;
    quint32 bandMax;
    quint8 seekStep;
    quint8 areaCode;
    FMAdapter_ST7703::Figures figures;
    quint8 status;
    quint8 status2;
    quint8 direct[3];
    quint8 words[3 * kMaxWords];   // header word, then parameters; replies from word 0
};

Radio7703Record Radio7703;
// Borrowed from the adapter's m_i2c, which owns the device. While it is null, transfers are
// skipped.
I2COperator *Hit_I2C = nullptr;
// Zero doubles as the mark that no value is saved.
quint32 savedForceMono = 0;
int bootRetries = 0;

void Wait1ms(int n)
{
    usleep(useconds_t(n) * 1000);
}

void Wait10us(int n)
{
    usleep(useconds_t(n) * 10);
}

void putWord7703(quint8 *at, quint32 word)
{
    at[0] = quint8(word >> 16);
    at[1] = quint8(word >> 8);
    at[2] = quint8(word);
}

// Word 0 is what leads the reply, so returned values start at index 1. Bytes are most significant
// first: 7F FF FC gives 0x7FFFFC.
quint32 replyWord(int i)
{
    const quint8 *at = Radio7703.words + 3 * i;
    return (quint32(at[0]) << 16) | (quint32(at[1]) << 8) | at[2];
}

quint8 replyByte(int word, int byte)
{
    return Radio7703.words[3 * word + byte];
}

// The direct-access header (mode bit and address) then the data, in one write.
void HIT_DirectWrite(quint8 mode, quint32 address, const quint8 *data, int len)
{
    // The upper address bits share the first byte with the mode: mode 0xF0 and address 0x19000 go
    // out as F1 90 00.
    Radio7703.direct[0] = quint8(mode | ((address >> 16) & 0xFF));
    Radio7703.direct[1] = quint8(address >> 8);
    Radio7703.direct[2] = quint8(address);
    QByteArray out(reinterpret_cast<const char *>(Radio7703.direct), 3);
    out.append(reinterpret_cast<const char *>(data), len);
    if (Hit_I2C)
        Hit_I2C->writeData(reinterpret_cast<const quint8 *>(out.constData()), out.size());
}

// Writes the address, waits 100 us, reads len bytes.
void HIT_DirectRead(quint8 mode, quint32 address, quint8 *data, int len)
{
    HIT_DirectWrite(mode, address, nullptr, 0);
    Wait10us(10);
    // The buffer may still hold the command just sent. Clearing it means that without a device the
    // caller sees zeros and not its own command as a reply.
    memset(data, 0, size_t(len));
    if (Hit_I2C)
        Hit_I2C->readData(data, len);
}

// One command into the mailbox at 0x19000; its reply words from 0x1900A
// into the word buffer from the header on.
void HIT_CmdWriteRead(int command, const QList<quint32> &params, int replyWords)
{
    // Longer lists are cut to 30 parameters, so that header and checksum still fit the 32-word
    // buffer copied into below.
    const QList<quint32> sent = params.mid(0, kMaxWords - 2);
    const QByteArray frame = FMAdapter_ST7703::commandFrame(command, sent);
    memcpy(Radio7703.words, frame.constData(), size_t(frame.size()));
    HIT_DirectWrite(0xF0, 0x19000, reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    if (replyWords <= 0)
        return;
    HIT_DirectRead(0x70, 0x1900A, Radio7703.words, 3 * qMin(replyWords, kMaxWords));
}

// Memory reads: X (0x1A000..) and Y (0x1B000..) count words, others count
// them twice.
void HIT_CmdReadMem(quint32 address, int count)
{
    // One word more than the data is requested because the values follow word 0. Two values
    // outside X and Y take 2 * 2 + 1 = 5 words.
    if (address >= 0x1A000 && address <= 0x1AFFF)
        HIT_CmdWriteRead(kCmdReadMemX, { address, quint32(count) }, count + 1);
    else if (address >= 0x1B000 && address <= 0x1BFFF)
        HIT_CmdWriteRead(kCmdReadMemY, { address, quint32(count) }, count + 1);
    else
        HIT_CmdWriteRead(kCmdReadMem, { address, quint32(2 * count) }, 2 * count + 1);
}

// X and Y memory take the low 24 bits. Elsewhere the 32-bit value travels as two overlapping
// words, its upper and its lower 24 bits: 0x12345678 becomes 0x123456 and 0x345678. Addresses
// above 0x1FFFF are dropped silently.
void HIT_CmdWriteMem(quint32 address, quint32 value)
{
    if (address > 0x1FFFF)
        return;
    if (address >= 0x1A000 && address <= 0x1AFFF)
        HIT_CmdWriteRead(kCmdWriteMemX, { address, value & 0xFFFFFF }, 1);
    else if (address >= 0x1B000 && address <= 0x1BFFF)
        HIT_CmdWriteRead(kCmdWriteMemY, { address, value & 0xFFFFFF }, 1);
    else
        HIT_CmdWriteRead(kCmdWriteMem, { address, (value >> 8) & 0xFFFFFF, value & 0xFFFFFF }, 1);
}

void HIT_DSPMode(quint32 mode)
{
    HIT_CmdWriteRead(kCmdWriteMemX, { kAddrDspMode, mode }, 1);
}

// FM values (10 kHz units) go to the chip in kHz.
void HIT_CmdSetFreq(quint32 frequency)
{
    // The size of the number tells the bands apart: 8750 is above 6450 and is sent as 87500, while
    // an AM value of 531 goes out unchanged.
    HIT_CmdWriteRead(kCmdSetFreq, { frequency > 6450 ? frequency * 10 : frequency }, 1);
}

// Command 9: [first] and count values of the band's table from first on;
// first 15 takes the single value 0.
void HIT_CmdSetFEReg(bool fm, int first, int count)
{
    const QByteArray fe = FMAdapter_ST7703::table(fm ? FMAdapter_ST7703::FmFrontEnd : FMAdapter_ST7703::AmFrontEnd);
    QList<quint32> params{ quint32(first) };
    for (int i = 0; i < count; ++i) {
        quint32 value = 0;
        // Table entries are three bytes, most significant first: first 4 with i 1 reads bytes 15
        // to 17. An entry past the end of the table is sent as 0, so the parameter count stays as
        // asked.
        const int at = 3 * (first + i);
        if (first != 15 && at + 3 <= fe.size())
            value = (quint32(quint8(fe.at(at))) << 16) | (quint32(quint8(fe.at(at + 1))) << 8) | quint8(fe.at(at + 2));
        params << value;
    }
    HIT_CmdWriteRead(kCmdSetFEReg, params, 1);
}

// Sends entries 0 to 7 of the band's table in two commands of four, then the index 15 command with
// its fixed 0.
void loadFrontEnd(bool fm)
{
    HIT_CmdSetFEReg(fm, 0, 4);
    HIT_CmdSetFEReg(fm, 4, 4);
    HIT_CmdSetFEReg(fm, 15, 1);
}

// The limits must already be in kHz, so the caller multiplies FM limits by 10.
void HIT_CmdSetBand(quint32 band, quint32 min, quint32 max)
{
    HIT_CmdWriteRead(kCmdSetBand, { band, min, max }, 1);
}

void HIT_CmdDynIS(quint32 mode)
{
    HIT_CmdWriteRead(kCmdDynIS, { mode }, 1);
}

void HIT_CmdStartAlign(quint32 mode)
{
    HIT_CmdWriteRead(kCmdStartAlign, { mode & 3 }, 1);
}

// Copies the busy bit, 0x40 in the lowest byte of word 1, into status2. Both alignment waits look
// at that flag and not at the reply.
void HIT_CmdReadTDSR()
{
    HIT_CmdWriteRead(kCmdReadTDSR, {}, 3);
    if (replyByte(1, 2) & 0x40)
        Radio7703.status2 |= kStatus2AlignBusy;
    else
        Radio7703.status2 &= quint8(~kStatus2AlignBusy);
}

void HIT_CmdSetIRType(quint32 type)
{
    HIT_CmdWriteRead(kCmdSetIRType, { type }, 1);
}

void HIT_CmdSetDiss(quint32 mode, quint32 value = 0)
{
    if (mode == 1 || mode == 2)
        HIT_CmdWriteRead(kCmdSetDiss, { mode, value }, 1);
    else
        HIT_CmdWriteRead(kCmdSetDiss, { mode }, 1);
}

// A downward step is negative and goes out as 24-bit two's complement: -100 becomes 0xFFFF9C.
void HIT_CmdStartManualSeek(int stepKHz)
{
    HIT_CmdWriteRead(kCmdStartManualSeek, { quint32(stepKHz) & 0xFFFFFF }, 1);
}

// The callers use mode 1 to move a running search on and mode 3 to finish it.
void HIT_CmdSeekEnd(quint32 mode)
{
    HIT_CmdWriteRead(kCmdSeekEnd, { mode & 3 }, 1);
}

void HIT_CmdReadSeekStatus(bool last)
{
    HIT_CmdWriteRead(kCmdReadSeekStatus, { last ? 1u : 0u }, 6);
}

// Alignment busy polls, 100 us apart, at most kAlignPolls; the number made.
int waitAlignDone()
{
    // Presetting the flag forces at least one real poll, whatever an earlier alignment left
    // behind. A result of kAlignPolls may mean success on the last poll or a timeout, so a caller
    // has to check the flag as well.
    Radio7703.status2 |= kStatus2AlignBusy;
    int polls = 0;
    while ((Radio7703.status2 & kStatus2AlignBusy) && polls < kAlignPolls) {
        Wait10us(10);
        HIT_CmdReadTDSR();
        ++polls;
    }
    return polls;
}

void HIT_CmdWriteBeCoeff(bool fm)
{
    const QByteArray table = FMAdapter_ST7703::table(fm ? FMAdapter_ST7703::FmCoefficients
                                                        : FMAdapter_ST7703::AmCoefficients);
    for (const FMAdapter_ST7703::Command &c : FMAdapter_ST7703::coefficientCommands(table))
        HIT_CmdWriteRead(c.command, c.params, 1);
}

// The records of the boot table, each as one boot code write.
void HIT_BootcodeDownload()
{
    // A record is a count byte, three address bytes and count groups of four data bytes, so a
    // count of 2 takes 12 bytes. A count of 0xFF ends the table.
    const QByteArray image = FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode);
    const auto *p = reinterpret_cast<const quint8 *>(image.constData());
    int at = 0;
    while (at + 4 <= image.size() && p[at] != 0xFF) {
        const int count = p[at];
        const quint32 address = (quint32(p[at + 1] & 0x01) << 16) | (quint32(p[at + 2]) << 8) | p[at + 3];
        // A record that claims more data than the image holds ends the download, which keeps the
        // write from reading past the image.
        if (at + 4 + 4 * count > image.size())
            break;
        HIT_DirectWrite(0xE0, address, p + at + 4, 4 * count);
        at += 4 + 4 * count;
    }
}

// Force mono writes 0x7FFFFF over the stereo blend value, saved first;
// off puts the saved value back. The first saved value is kept until then.
void HIT_ForeceMono(bool on)
{
    if (on) {
        HIT_CmdReadMem(kAddrForceMono, 1);
        // A second "on" could read back the 0x7FFFFF written by the first, and storing that would
        // lose the value needed to return to stereo.
        if (savedForceMono == 0)
            savedForceMono = replyWord(1);
        HIT_CmdWriteMem(kAddrForceMono, 0x7FFFFF);
        HIT_CmdReadMem(kAddrForceMono, 1);
        return;
    }
    if (savedForceMono != 0) {
        HIT_CmdWriteMem(kAddrForceMono, savedForceMono);
        savedForceMono = 0;
    }
}

// Averaged quality: FM five reads, AM three.
void HIT_GetCFQuality(bool fm)
{
    const int reads = fm ? 5 : 3;
    int fs = 0, det = 0, mp = 0, adj = 0;
    for (int i = 0; i < reads; ++i) {
        // Word 1 carries field strength in its high byte and detuning in its low byte; word 2
        // carries multipath and then adjacent channel. The averages below drop the fraction: a sum
        // of 1007 over five reads gives 201.
        HIT_CmdReadMem(fm ? kAddrFmQuality : kAddrAmQuality, 2);
        fs += replyByte(1, 0);
        det += replyByte(1, 2);
        mp += replyByte(2, 0);
        adj += replyByte(2, 1);
    }
    FMAdapter_ST7703::Figures &f = Radio7703.figures;
    f.fieldStrength = quint8(fs / reads);
    f.detuning = quint8(det / reads);
    f.multipath = quint8(mp / reads);
    f.adjChannel = quint8(adj / reads);
    Wait10us(5);
}

// Just the exact value 0x7FFFFC counts as stereo, so a reply of zeros reads as mono.
bool HIT_StereoIndicator()
{
    HIT_CmdReadMem(kAddrStereo, 1);
    const bool stereo = replyWord(1) == 0x7FFFFC;
    if (stereo)
        Radio7703.status2 |= kStatus2Stereo;
    else
        Radio7703.status2 &= quint8(~kStatus2Stereo);
    return stereo;
}

// Undoes the scaling in HIT_CmdSetFreq. The lowest value scaled there, 6451, leaves as 64510,
// hence the limit of 64509: 87500 returns as 8750, and AM values pass through.
quint32 fromChipFrequency(quint32 kHz)
{
    return kHz > 64509 ? kHz / 10 : kHz;
}

} // namespace

// The timeout signals are not connected here but in initAdpater; a powerUp before that would start
// a timer that drives nothing.
FMAdapter_ST7703::FMAdapter_ST7703(QObject *parent)
    : FMAdapter(parent)
    , m_powerTimer(new QTimer(this))
    , m_seekTimer(new QTimer(this))
{
    m_powerTimer->setObjectName(QStringLiteral("powerTimer"));
    m_seekTimer->setObjectName(QStringLiteral("seekTimer"));
    m_reset.reset(new GPIOOperater(kResetGpio));
    m_reset->setDir("out");
}

FMAdapter_ST7703::~FMAdapter_ST7703()
{
    // The shared pointer is cleared before m_i2c destroys the device. The comparison leaves it
    // alone when another adapter has since installed its own.
    if (Hit_I2C == m_i2c.get())
        Hit_I2C = nullptr;
}

// The arrays are views on the constant images and copy nothing. A value outside the enumeration
// gives an empty array, which the loaders treat as a table without entries.
QByteArray FMAdapter_ST7703::table(Table which)
{
    auto bytes = [](const unsigned char *data, int size) {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    };
    switch (which) {
    case BootCode: return bytes(kTda7703BootImage, kTda7703BootImageSize);
    case FmFrontEnd: return bytes(kTda7703FmFrontEnd, kTda7703FmFrontEndSize);
    case AmFrontEnd: return bytes(kTda7703AmFrontEnd, kTda7703AmFrontEndSize);
    case FmCoefficients: return bytes(kTda7703FmCoefficients, kTda7703FmCoefficientsSize);
    case AmCoefficients: return bytes(kTda7703AmCoefficients, kTda7703AmCoefficientsSize);
    }
    return QByteArray();
}

// Builds header, parameters and checksum as 24-bit words, most significant byte first. The
// checksum is the sum of all words before it, modulo 2^24. Command 8 with 87500 (0x0155CC) gives
// 00 80 02, 01 55 CC, and the sum 01 D5 CE.
QByteArray FMAdapter_ST7703::commandFrame(int command, const QList<quint32> &params)
{
    QByteArray frame(3 * (params.size() + 2), '\0');
    auto *out = reinterpret_cast<quint8 *>(frame.data());
    out[0] = quint8(command >> 4);
    out[1] = quint8((command << 4) & 0xFF);
    // The length counts the parameters plus the checksum. It has five bits, and the limit of 30
    // parameters gives 31, the largest value that fits.
    out[2] = quint8((params.size() + 1) & 0x1F);
    quint32 sum = (quint32(out[0]) << 16) | (quint32(out[1]) << 8) | out[2];
    for (int i = 0; i < params.size(); ++i) {
        putWord7703(out + 3 * (i + 1), params[i] & 0xFFFFFF);
        sum += params[i] & 0xFFFFFF;
    }
    putWord7703(out + 3 * (params.size() + 1), sum & 0xFFFFFF);
    return frame;
}

// Reads records laid out like those of the boot table, but with the full three-byte address, and
// turns them into write commands without sending anything. A truncated record ends the list; the
// commands already built are kept.
QList<FMAdapter_ST7703::Command> FMAdapter_ST7703::coefficientCommands(const QByteArray &table)
{
    QList<Command> commands;
    const auto *p = reinterpret_cast<const quint8 *>(table.constData());
    int at = 0;
    while (at + 4 <= table.size() && p[at] != 0xFF) {
        const int count = p[at];
        quint32 address = (quint32(p[at + 1]) << 16) | (quint32(p[at + 2]) << 8) | p[at + 3];
        if (at + 4 + 4 * count > table.size())
            break;
        QList<quint32> values;
        for (int i = 0; i < count; ++i) {
            const quint8 *v = p + at + 4 + 4 * i;
            values << ((quint32(v[0]) << 24) | (quint32(v[1]) << 16) | (quint32(v[2]) << 8) | v[3]);
        }
        at += 4 + 4 * count;
        const bool x = address >= 0x1A000 && address <= 0x1AFFF;
        const bool y = address >= 0x1B000 && address <= 0x1BFFF;
        if (x || y) {
            // X and Y values are packed seven to a command. Ten values at 0x1A000 become one
            // command of seven at 0x1A000 and one of three at 0x1A007.
            for (int done = 0; done < values.size(); done += 7) {
                Command c{ x ? kCmdWriteMemX : kCmdWriteMemY, { address + quint32(done) } };
                for (quint32 v : values.mid(done, 7))
                    c.params << (v & 0xFFFFFF);
                commands << c;
            }
            continue;
        }
        for (quint32 v : values) {
            // Other memory takes one command per value, split in two words as in HIT_CmdWriteMem.
            // Values beyond 0x1FFFF are skipped.
            if (address <= 0x1FFFF)
                commands << Command{ kCmdWriteMem, { address, (v >> 8) & 0xFFFFFF, v & 0xFFFFFF } };
            ++address;
        }
    }
    return commands;
}

// Areas count from 1, so area 8 reads codes[7] and gives 1. Areas outside 1 to 12 fall back to 2.
// The code selects the AM variant in HIT_Change_Band.
quint8 FMAdapter_ST7703::zovRadioAreaToSTArea(int area)
{
    static const quint8 codes[12] = { 3, 2, 4, 0, 0, 2, 2, 1, 2, 2, 2, 3 };
    return area >= 1 && area <= 12 ? codes[area - 1] : 2;
}

// Both limits are inclusive; multipath and adjacent channel play no part in AM.
bool FMAdapter_ST7703::amChannelValid(const Figures &f)
{
    return f.fieldStrength >= 164 && f.detuning <= 15;
}

// The adjacent-channel figure is eased for strong signals, then lowered by
// a margin only when the margin is below it.
bool FMAdapter_ST7703::fmChannelValid(bool local, const Figures &f)
{
    const int s = f.fieldStrength;
    const int a = f.adjChannel;
    const int m = f.multipath;
    const int d = f.detuning;
    int c = a;
    // Example: strength 210, adjacent channel 60 and detuning 2 give 30 + 18 * 5 / 10 = 39 here.
    // The margin below is 10 + 15 + 4 = 29, less than 39, so the final figure is 10.
    if (s > 215)
        c = quint8(a * 0.6);
    else if (s > 204)
        c = quint8(a * 0.5 + a * 0.3 * (215 - s) / 10);
    if (s > 200 && a <= 90) {
        // Because k must be below c, the subtraction cannot take the figure to zero or under.
        // Large detuning can make k negative, which raises the figure.
        const int k = int((s - 200) + (90 - a) * 0.5 + (6 - d));
        if (k < c)
            c -= k;
    }
    // Local mode asks for more on each of the four figures, so weaker stations that pass in
    // distant mode are skipped.
    if (local)
        return s >= 198 && c <= 25 && m <= 10 && d <= 6;
    return s >= 184 && c <= 45 && m <= 25 && d <= 8;
}

void FMAdapter_ST7703::initAdpater()
{
    // On a repeated call the reset below destroys the old device, so the shared pointer must let
    // go of it first.
    if (Hit_I2C == m_i2c.get())
        Hit_I2C = nullptr;
    m_i2c.reset(new I2COperator(kI2cBus, kI2cAddress));
    Hit_I2C = m_i2c.get();
    // The power timer, by contrast, stays repeating: a stage that returns without restarting it is
    // followed by another expiry after the same interval.
    m_seekTimer->setSingleShot(true);
    // The unique connections keep a repeated initAdpater from making each timeout run its slot
    // twice.
    connect(m_seekTimer, &QTimer::timeout, this, &FMAdapter_ST7703::onSeekTimer, Qt::UniqueConnection);
    connect(m_powerTimer, &QTimer::timeout, this, &FMAdapter_ST7703::onTimer, Qt::UniqueConnection);
    Radio7703 = Radio7703Record{};
    savedForceMono = 0;
    bootRetries = 0;
}

// On a chip that is already up, this just records the band and signals at once; the chip itself
// changes band when onSetLocation follows. Otherwise the reset line is held low for 1000 ms and
// the stages begin from the start, even if a power-up was under way.
void FMAdapter_ST7703::powerUp(FMAdapter::PowerUpType type)
{
    if (m_powerState & kFlagReady) {
        m_poweredBand = type;
        emit powerupInited(type);
        return;
    }
    m_seekTimer->stop();
    m_reset->setValue(0);
    m_powerState = 0;
    m_poweredBand = type;
    m_powerTimer->start(1000);
}

void FMAdapter_ST7703::powerDown()
{
    const quint8 standby = 0x11;
    if (Hit_I2C)
        Hit_I2C->writeData(&standby, 1);
    // With the state cleared, tuning requests are ignored and the next powerUp goes through reset
    // and boot again.
    m_powerState = 0;
}

void FMAdapter_ST7703::onRecvProtocol(const QByteArray &) {}

// One power-up stage per expiry of the power timer.
void FMAdapter_ST7703::onTimer()
{
    if (m_powerState == 0) {
        m_powerState |= kFlagReset;
        // Releases the reset line and leaves 200 ms before the boot code is sent.
        m_reset->setValue(1);
        m_powerTimer->start(200);
        return;
    }
    if (!(m_powerState & kFlagBootCode)) {
        HIT_BootcodeDownload();
        Wait1ms(10);
        quint8 signature[4] = {};
        HIT_DirectRead(0x00, 0x1900A, signature, 4);
        const QByteArray bytes(reinterpret_cast<const char *>(signature), 4);
        qDebug() << "Read 7708 Init Sucess data:" << bytes.toHex().toUpper().constData() << " RadioType:"
                 << int(FM_ADAPTER_7703);
        if (quint32(bytesToInt(bytes)) == kSignature) {
            m_powerState |= kFlagBootCode;
            bootRetries = 0;
            m_powerTimer->start(10);
            return;
        }
        // After a wrong signature the timer still repeats every 200 ms, so the next expiry
        // downloads the code again. The fourth failure in a row gives up and reports it.
        if (++bootRetries >= 4) {
            m_powerTimer->stop();
            m_powerState = 0;
            m_poweredBand = 0;
            bootRetries = 0;
            emit powerupFailed();
        }
        return;
    }
    if (!(m_powerState & kFlagFeAlignStarted)) {
        qDebug() << "ST7703 VCO FE ALIGN";
        HIT_DSPMode(1);
        Wait1ms(5);
        HIT_CmdStartAlign(2);
        m_powerState |= kFlagFeAlignStarted;
        // The first look at the busy flag comes after 300 ms; from then on the check repeats every
        // 10 ms until the flag clears.
        m_powerTimer->start(300);
        return;
    }
    if (!(m_powerState & kFlagFeAlignDone)) {
        qDebug() << "ST7703 Wait VCO FE ALIGN";
        HIT_CmdReadTDSR();
        if (Radio7703.status2 & kStatus2AlignBusy) {
            m_powerTimer->start(10);
            return;
        }
        // The FM values are loaded whichever band was requested; HIT_Change_Band loads the AM ones
        // when they are needed.
        loadFrontEnd(true);
        m_powerState |= kFlagFeAlignDone;
        return;
    }
    if (!(m_powerState & kFlagIrAlignDone)) {
        qDebug() << "ST7703 VCO IR ALIGN";
        HIT_CmdSetIRType(3);
        // Unlike the front-end alignment, this wait blocks inside the slot. Its poll limit bounds
        // it, and the stage is passed even when that limit is reached.
        const int polls = waitAlignDone();
        qDebug() << "RADIO_FLAG_WAIT_IR_ALIGN_DONE:" << polls;
        m_powerState |= kFlagIrAlignDone;
        m_powerTimer->start(5);
        return;
    }
    if (!(m_powerState & kFlagReady)) {
        // The repeating timer has to be stopped here or it would keep firing. The ready flag is
        // set before the signal, so a directly connected slot can tune at once.
        m_powerTimer->stop();
        HIT_DSPMode(0);
        m_powerState |= kFlagReady;
        emit powerupInited(m_poweredBand);
    }
}

void FMAdapter_ST7703::onSetLocation(FMAdapter::RadioArea location)
{
    LoadArea(location);
}

// The record's present limits are passed in as starting values. A powered band of 0 is treated as
// FM here and in HIT_Change_Band.
void FMAdapter_ST7703::LoadArea(FMAdapter::RadioArea area)
{
    quint16 min = quint16(Radio7703.bandMin), max = quint16(Radio7703.bandMax), step = Radio7703.seekStep;
    const bool fm = m_poweredBand != POWERUP_AM;
    if (fm)
        getFMLocationParams(area, min, max, step);
    else
        getAMLocationParams(area, min, max, step);
    Radio7703.bandMin = min;
    Radio7703.bandMax = max;
    // An FM step is at least 10, or 100 kHz: a step of 5 becomes 10. AM steps are kept as they
    // are.
    Radio7703.seekStep = quint8(fm && step < 10 ? 10 : step);
    Radio7703.areaCode = zovRadioAreaToSTArea(area);
    HIT_Change_Band();
}

// Sets the mode and limits, loads the front end, aligns, tunes to a fixed channel and writes the
// band's coefficients last. It blocks the caller throughout, in FM for over 150 ms from the fixed
// waits alone.
void FMAdapter_ST7703::HIT_Change_Band()
{
    const bool fm = m_poweredBand != POWERUP_AM;
    const quint8 code = Radio7703.areaCode;
    if (fm) {
        HIT_DSPMode(1);
        Wait1ms(5);
        HIT_CmdSetBand(1, Radio7703.bandMin * 10, Radio7703.bandMax * 10);
    } else {
        // The two AM choices split the codes differently: code 1 gives mode 3 and band 3, code 3
        // gives mode 3 and band 2, and code 2 gives mode 2 and band 2.
        HIT_DSPMode(code == 2 || code == 4 ? 2 : 3);
        Wait1ms(5);
        HIT_CmdSetBand(code == 0 || code == 1 ? 3 : 2, Radio7703.bandMin, Radio7703.bandMax);
    }
    loadFrontEnd(fm);
    Wait1ms(50);
    HIT_CmdSetIRType(fm ? 2 : 1);
    // Bounded as in the power-up: a chip that stays busy must not hang the
    // GUI thread.
    if (waitAlignDone() >= kAlignPolls && (Radio7703.status2 & kStatus2AlignBusy))
        qWarning() << "ST7703 band change: IR alignment still busy after" << kAlignPolls << "polls";
    HIT_CmdDynIS(1);
    if (fm) {
        // This parks the chip at 87.5 MHz, or at 531 kHz in the AM branch; m_frequency is not
        // updated, so the wanted station must be tuned afterwards.
        TunerSetFreq(8750);
        HIT_CmdSetDiss(1, 4);
        Wait1ms(100);
        HIT_CmdSetDiss(0);
    } else {
        TunerSetFreq(531);
        HIT_CmdSetDiss(10);
    }
    HIT_CmdWriteBeCoeff(fm);
}

// The main program mutes the radio's audio around the change unless it
// is muted already.
void FMAdapter_ST7703::TunerSetFreq(quint32 frequency)
{
    Radio7703.curFreq = frequency;
    qDebug() << "TunerSetFreq" << frequency;
    // Without this branch, the closing onSetMute(false) would cancel a mute that was already in
    // force.
    if (m_mute) {
        HIT_CmdSetFreq(frequency);
        return;
    }
    onSetMute(true);
    HIT_CmdSetFreq(frequency);
    onSetMute(false);
}

void FMAdapter_ST7703::onStartSearch(quint16 frequency, int direct)
{
    if (direct != 1 && direct != -1)
        return;
    m_seekDirection = direct;
    if (m_poweredBand != POWERUP_FM && m_poweredBand != POWERUP_AM) {
        m_frequency = frequency;
        return;
    }
    const int step = Radio7703.seekStep;
    // Starts one step behind the request, so that one step in the search direction leads to it:
    // upward from 8800 with step 10 starts at 8790.
    int start = int(frequency) - direct * step;
    // At the edge a step back would leave the band, so the search starts from the opposite limit.
    // With limits 8750 and 10800, going up from 8750 starts at 10800.
    if (direct == 1 && frequency <= Radio7703.bandMin)
        start = int(Radio7703.bandMax);
    else if (direct == -1 && frequency >= Radio7703.bandMax)
        start = int(Radio7703.bandMin);
    // The seek step is in kHz, so an FM step of 10 becomes 100, or -100 when searching downward.
    TunerSeekOn(quint16(start), direct * step * (m_poweredBand == POWERUP_FM ? 10 : 1));
}

void FMAdapter_ST7703::TunerSeekOn(quint16 start, int step)
{
    TunerSetFreq(start);
    HIT_CmdStartManualSeek(step);
    m_seekTimer->start(50);
    // Kept as the fallback that onSeekTimer reports when the chip returns no frequency.
    m_frequency = start;
}

void FMAdapter_ST7703::onEndSearch()
{
    m_seekTimer->stop();
    // A nonzero direction marks a search in progress, so the end command goes out once per search.
    // This lets onSetFMFrequency call here before each tune.
    if (m_seekDirection != 0) {
        m_seekDirection = 0;
        HIT_CmdSeekEnd(3);
    }
}

void FMAdapter_ST7703::onSearchAMStation(quint16 frequency)
{
    onSearchFMStation(frequency);
}

// TunerSeekContinue: the chip takes its next step.
void FMAdapter_ST7703::onSearchFMStation(quint16 frequency)
{
    if (!(m_powerState & kFlagReady))
        return;
    m_frequency = frequency;
    HIT_CmdSeekEnd(1);
    m_seekTimer->start(10);
}

// Ten status reads; level, adjacent channel and detuning averaged,
// multipath as last read.
void FMAdapter_ST7703::onSeekTimer()
{
    int fs = 0, adj = 0, det = 0;
    quint32 reached = 0;
    Figures &f = Radio7703.figures;
    for (int i = 0; i < 10; ++i) {
        // The tenth read carries the flag that marks it as the last one for this channel.
        HIT_CmdReadSeekStatus(i == 9);
        reached = replyWord(2);
        f.multipath = replyByte(3, 0);
        f.adjChannel = replyByte(3, 1);
        f.fieldStrength = replyByte(4, 0);
        f.detuning = replyByte(4, 2);
        fs += f.fieldStrength;
        adj += f.adjChannel;
        det += f.detuning;
    }
    f.fieldStrength = quint8(fs / 10);
    f.adjChannel = quint8(adj / 10);
    f.detuning = quint8(det / 10);
    Radio7703.status |= kStatusSeekRead;
    // A reached frequency of 0 falls back to m_frequency; otherwise 101100 kHz becomes 10110.
    const quint16 frequency = reached ? quint16(fromChipFrequency(reached)) : m_frequency;
    // Must be set before the check, because curFreq decides whether the AM or the FM limits apply.
    Radio7703.curFreq = frequency;
    const bool valid = checkChannelValid();
    if (m_poweredBand == POWERUP_AM)
        emit searchedAMStation(frequency, valid, f.fieldStrength);
    else if (m_poweredBand == POWERUP_FM)
        emit searchedFMStation(frequency, valid, f.fieldStrength);
}

void FMAdapter_ST7703::onSetAMFrequency(quint16 frequency)
{
    onSetFMFrequency(frequency);
}

void FMAdapter_ST7703::onSetFMFrequency(quint16 frequency)
{
    if (!(m_powerState & kFlagReady))
        return;
    onEndSearch();
    m_frequency = frequency;
    TunerSetFreq(frequency);
    // Choosing a station ends a mute. TunerSetFreq left the audio alone in that case, so the sound
    // returns after the channel has changed.
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_ST7703::onSetStereoMode(bool stereoMode)
{
    if (m_poweredBand == POWERUP_FM)
        HIT_ForeceMono(!stereoMode);
}

// Sends nothing to the chip; the flag selects the limits in fmChannelValid from the next check on.
void FMAdapter_ST7703::onSetLocMode(bool locMode)
{
    if (locMode)
        Radio7703.status |= kStatusLocal;
    else
        Radio7703.status &= quint8(~kStatusLocal);
}

void FMAdapter_ST7703::onSetMute(bool mute)
{
    m_mute = mute;
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_RADIO, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
        event.setParams(mute ? ZOV_AUDIO_MUTE : ZOV_AUDIO_UNMUTE, 0);
        // sendEvent delivers before it returns, so in TunerSetFreq the mute request is handled
        // before the frequency command goes out. It also lets the event live on the stack.
        QCoreApplication::sendEvent(app, &event);
    }
}

bool FMAdapter_ST7703::onGetStationStates(bool &validStation, bool &stereo)
{
    // While a search step is pending the call is refused, since fresh quality reads would mix with
    // the search in the shared record. On false, both output arguments stay untouched.
    if (m_poweredBand == 0 || !(m_powerState & kFlagReady) || m_seekTimer->isActive())
        return false;
    validStation = isValidChannel();
    stereo = HIT_StereoIndicator();
    return true;
}

// Reads new figures from the chip first, whereas checkChannelValid alone judges those already in
// the record, as the search does.
bool FMAdapter_ST7703::isValidChannel()
{
    HIT_GetCFQuality(m_poweredBand == POWERUP_FM);
    return checkChannelValid();
}

bool FMAdapter_ST7703::checkChannelValid()
{
    // Uses the same split at 6450 as HIT_CmdSetFreq, so the frequency and not m_poweredBand
    // chooses the rule.
    const bool valid = Radio7703.curFreq <= 6450 ? amChannelValid(Radio7703.figures)
                                                 : fmChannelValid(Radio7703.status & kStatusLocal, Radio7703.figures);
    if (valid)
        Radio7703.status |= kStatusValid;
    else
        Radio7703.status &= quint8(~kStatusValid);
    return valid;
}

bool FMAdapter_ST7703::checkRadioErrorState()
{
    return false;
}

// Formats the figures of the last search step or quality read without asking the chip. The number
// after each slash is a fixed 0.
QString FMAdapter_ST7703::getSeekDebugString()
{
    const Figures &f = Radio7703.figures;
    const QString line = QStringLiteral("%1:%2/%3\n");
    m_seekDebug = line.arg(QLatin1String("Smeter")).arg(int(f.fieldStrength)).arg(0);
    m_seekDebug += line.arg(QLatin1String("Detuning")).arg(int(f.detuning)).arg(0);
    if (m_poweredBand == POWERUP_FM)
        m_seekDebug += line.arg(QLatin1String("Multipath")).arg(int(f.multipath)).arg(0);
    m_seekDebug += line.arg(QLatin1String("AdjChannel")).arg(int(f.adjChannel)).arg(0);
    m_seekDebug += QStringLiteral("GoodStation:%1\n").arg(Radio7703.status & kStatusValid ? 1 : 0);
    m_seekDebug += QStringLiteral("Frequency:%1\n").arg(Radio7703.curFreq);
    return m_seekDebug;
}
