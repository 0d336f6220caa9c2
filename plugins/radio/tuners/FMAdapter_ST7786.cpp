/*
 * Drives a radio tuner chip over I2C: it boots the chip, tunes and seeks, judges reception and
 * collects RDS blocks. Public calls become requests of 24-bit words, and the helpers pick their
 * figures out of the reply, which lands in the same shared buffer. Tuner state, bus pointer, RDS
 * queue and group assembler are file globals, so two adapters would share them. initAdpater comes
 * first, then powerUp, whose timer boots the chip in steps and ends in powerupInited or
 * powerupFailed. onSetLocation then loads the band limits that seeking relies on. Seeking and RDS
 * polling run on two more timers and report through signals.
 */
#include "FMAdapter_ST7786.h"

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

// The image the chip boots from, generated from tda7786-boot.bin.
extern const unsigned char kTda7786BootImage[];
extern const int kTda7786BootImageSize;

namespace {

const int kResetGpio = 36;
const unsigned char kI2cBus = 2;
const unsigned char kI2cAddress = 0xC2;

const quint8 kCmdReadMem32 = 0x00;
const quint8 kCmdWriteMem32 = 0x03;
const quint8 kCmdReadTDSR = 0x11;
const quint8 kCmdStartManualSeek = 0x15;
const quint8 kCmdSeekEnd = 0x17;
const quint8 kCmdReadSeekStatus = 0x18;
const quint8 kCmdRdsBufferRead = 0x1B;
const quint8 kCmdSetRdsCsrStatus = 0x1C;
const quint8 kCmdReadMem24 = 0x1E;
const quint8 kCmdWriteMem24 = 0x1F;
const quint8 kCmdMuSICA = 0x20;
const quint8 kCmdStartup = 0x22;
const quint8 kCmdChangeBand = 0x23;
const quint8 kCmdChangeFreq = 0x24;
const quint8 kCmdReadTunerStatus = 0x25;

const quint8 kAfCheck = 0x07;
const quint8 kAfStart = 0x0D;
const quint8 kAfMeasure = 0x0E;
const quint8 kAfEnd = 0x0F;
const quint8 kAfSwitch = 0x10;
const quint8 kSMeterRequest = 0x01;
const quint8 kSMeterQualityRequest = 0x13;

// Bits of Radio7786.stationFlags; the two kChip values below are bits of Radio7786.chipStatus, a
// separate byte.
const int kStationGood = 0x01;
const int kStationLocal = 0x20;
const int kStationStereo = 0x80;
const int kChipBusy = 0x02;
const int kChipBandPending = 0x04;

// Bits of m_powerState. A normal boot goes 0 (held in reset), 1 (released), 5 (image sent), 7
// (ready).
const int kPowerReset = 1;
const int kPowerReady = 2;
const int kPowerImage = 4;

// Milliseconds. RDS carries about 46 blocks a second (1187.5 bit/s, 26 bits each), so taking one
// block per 20 ms tick keeps up with it.
const int kRdsInterval = 20;
const int kRdsSeekInterval = 500;
const int kRdsQueueSize = 25;
// A chip that keeps saying "more waiting" must not hold the GUI thread: the
// queue overflows after two full replies anyway.
const int kRdsMaxReadsPerTick = 8;

// Last known chip state plus the transfer buffer. curFreq has mixed units on FM: kHz right after
// Elite_CmdChangeFreq, 10 kHz units after a seek reading or an AF retune. Both lie above 6450, so
// the AM test in checkChannelValid works with either.
struct Tda7786Record {
    quint32 curFreq;
    quint32 bandMax;
    quint32 bandMin;
    quint8 bandStep;
    quint8 seekStep;
    quint8 areaCode;
    quint8 level;
    quint8 qualityA;
    quint8 qualityB;
    quint8 qualityC;
    quint8 addr[3];
    // Holds the request first and then its reply, 34 words at most. A new request destroys the
    // previous reply, so take what you need before sending another.
    quint8 buffer[102];
    quint8 stationFlags;
    quint8 chipStatus;
};

// First in, first out: filled by RDSBufferIntFetchBlockData, emptied one entry per tick by
// onRDSTimer. An entry is status, info, data high byte, data low byte.
struct RdsQueue {
    quint8 count;
    quint8 entries[kRdsQueueSize][4];
};

// Collects blocks A to D of one RDS group. Positions run from 1 to 4, with 0 for none yet;
// stored[] marks the blocks received correctly for the current group.
struct RdsAssembler {
    int last;
    int previous;
    quint32 block[4];
    bool stored[4];
};

Tda7786Record Radio7786;
// Borrowed pointer to the I2COperator owned by an adapter's m_i2c. While it is null, requests are
// built but not sent, and reads leave the buffer as it was.
I2COperator *I2CHandler = nullptr;
quint8 musica_flg = 0;
RdsQueue RDSBuffer;
RdsAssembler RDS;
bool afUsable = false;

void pauseUs(useconds_t us)
{
    usleep(us);
}

void putWord(quint8 *at, quint32 word)
{
    at[0] = quint8(word >> 16);
    at[1] = quint8(word >> 8);
    at[2] = quint8(word);
}

quint32 wordAt(const quint8 *at)
{
    return (quint32(at[0]) << 16) | (quint32(at[1]) << 8) | at[2];
}

// Reply word i (1 = first after the header) in the command buffer.
const quint8 *replyWord(int i)
{
    return Radio7786.buffer + 3 * i;
}

void writeAddress(quint8 high, quint8 mid, quint8 low)
{
    Radio7786.addr[0] = high;
    Radio7786.addr[1] = mid;
    Radio7786.addr[2] = low;
}

// The request (header, parameters, checksum) goes through the command
// buffer, after the command area's address bytes.
void writeRequest(quint8 id, const quint32 *params, int count)
{
    QList<quint32> list;
    for (int i = 0; i < count; ++i)
        list << params[i];
    const QByteArray frame = FMAdapter_ST7786::commandFrame(id, list);
    memcpy(Radio7786.buffer, frame.constData(), size_t(qMin(frame.size(), int(sizeof Radio7786.buffer))));
    if (!I2CHandler)
        return;
    writeAddress(0xF1, 0x90, 0x00);
    const QByteArray out = QByteArray(reinterpret_cast<const char *>(Radio7786.addr), 3) + frame;
    I2CHandler->writeData(reinterpret_cast<const unsigned char *>(out.constData()), out.size());
}

// The reply area's address, then a read of len bytes into the buffer at offset.
void readReply(int offset, int len, useconds_t pause)
{
    if (!I2CHandler)
        return;
    writeAddress(0x71, 0x90, 0xEB);
    I2CHandler->writeData(Radio7786.addr, 3);
    pauseUs(pause);
    I2CHandler->readData(Radio7786.buffer + offset, len);
}

// Request with count parameters, then replyWords words (header included).
void Elite_CmdWriteRead(quint8 id, const quint32 *params, int count, int replyWords)
{
    // Two of the 34 words are reserved for header and checksum, which leaves 32 parameters.
    const int maxParams = int(sizeof Radio7786.buffer) / 3 - 2;
    if (count > maxParams)
        count = maxParams;
    writeRequest(id, params, count);
    if (replyWords <= 0)
        return;
    // The request still sits in the buffer; without clearing it, a read that does not happen would
    // be decoded as a reply.
    memset(Radio7786.buffer, 0, sizeof Radio7786.buffer);
    const int maxWords = int(sizeof Radio7786.buffer) / 3;
    readReply(0, 3 * qMin(replyWords, maxWords), 50);
}

// Picks the command family: addresses in this range are accessed as single 24-bit words, all
// others as 32-bit values split over two words.
bool isWordMemory(quint32 address)
{
    return address >= 0x1A000 && address <= 0x1BFFF;
}

void Elite_CmdWriteMem(quint32 address, quint32 value)
{
    if (isWordMemory(address)) {
        const quint32 params[] = { address, value & 0xFFFFFF };
        Elite_CmdWriteRead(kCmdWriteMem24, params, 2, 1);
    } else {
        // The two words overlap by 16 bits: the upper 24 bits go first, then the lower 24.
        // 0x0C0C0300 is sent as 0x0C0C03 and 0x0C0300.
        const quint32 params[] = { address, value >> 8, value & 0xFFFFFF };
        Elite_CmdWriteRead(kCmdWriteMem32, params, 3, 1);
    }
}

// Leaves the values in the shared buffer from replyWord(1) on. The reply length is one header word
// plus one word per value in word memory, or two per value elsewhere.
void Elite_CmdReadMem(quint32 address, quint32 count)
{
    const quint32 params[] = { address, count };
    if (isWordMemory(address))
        Elite_CmdWriteRead(kCmdReadMem24, params, 2, int(count) + 1);
    else
        Elite_CmdWriteRead(kCmdReadMem32, params, 2, int(2 * count) + 1);
}

// Reduces the first reply word to two flags: its bit 6 means busy, its bit 16 a band change still
// pending. An all-zero reply reads as idle, so the waiting loops end at once when there is no bus.
void Elite_CmdReadTDSR()
{
    Elite_CmdWriteRead(kCmdReadTDSR, nullptr, 0, 3);
    const quint8 *w = replyWord(1);
    Radio7786.chipStatus = 0;
    if (w[2] & 0x40)
        Radio7786.chipStatus |= kChipBusy;
    if (w[0] & 0x01)
        Radio7786.chipStatus |= kChipBandPending;
}

void Elite_CmdStartManualSeek(qint32 stepKHz)
{
    // A downward step is negative and travels as 24-bit two's complement: -100 becomes 0xFFFF9C.
    const quint32 params[] = { quint32(stepKHz) & 0xFFFFFF };
    Elite_CmdWriteRead(kCmdStartManualSeek, params, 1, 1);
}

// The callers here pass 1 to let a running search go on to the next station and 3 to stop it.
void Elite_CmdSeekEnd(quint32 mode)
{
    pauseUs(10000);
    const quint32 params[] = { mode };
    Elite_CmdWriteRead(kCmdSeekEnd, params, 1, 1);
}

void Elite_CmdReadSeekStatus(int readings)
{
    // Also guards the divisions below against zero.
    if (readings <= 0)
        return;
    quint32 level = 0, a = 0, b = 0, c = 0;
    for (int i = 0; i < readings; ++i) {
        // The last reading of the series is requested with 1, the earlier ones with 0.
        const quint32 params[] = { i == readings - 1 ? 1u : 0u };
        Elite_CmdWriteRead(kCmdReadSeekStatus, params, 1, 6);
        const quint32 reached = wordAt(replyWord(2));
        // FM comes back in kHz and is brought to 10 kHz units, so 87500 becomes 8750; an AM value
        // such as 999 stays in kHz. The frequency is that of the last reading, while the signal
        // figures are averages over all of them.
        Radio7786.curFreq = reached > 64509 ? reached / 10 : reached;
        a += replyWord(3)[0];
        b += replyWord(3)[1];
        level += replyWord(4)[0];
        c += replyWord(4)[2];
    }
    Radio7786.level = quint8(level / quint32(readings));
    Radio7786.qualityA = quint8(a / quint32(readings));
    Radio7786.qualityB = quint8(b / quint32(readings));
    Radio7786.qualityC = quint8(c / quint32(readings));
}

void Elite_CmdSetRdsCsrStatus(quint32 value)
{
    const quint32 params[] = { value };
    Elite_CmdWriteRead(kCmdSetRdsCsrStatus, params, 1, 1);
}

void Elite_CmdSetRdsBrtrStatus()
{
    Elite_CmdWriteMem(0x1B552, 0x108);
}

void Elite_CmdMuSICA()
{
    const quint32 params[] = { musica_flg };
    Elite_CmdWriteRead(kCmdMuSICA, params, 1, 1);
}

void Elite_CmdStartup()
{
    const quint32 params[] = { 2 };
    Elite_CmdWriteRead(kCmdStartup, params, 1, 1);
}

void Elite_CmdChangeBand(quint32 mode, quint32 minKHz, quint32 maxKHz, quint32 startKHz)
{
    const quint32 params[] = { mode, minKHz, maxKHz, startKHz };
    Elite_CmdWriteRead(kCmdChangeBand, params, 4, 1);
}

// Takes kHz on both bands and records it in curFreq before the chip is told.
void Elite_CmdChangeFreq(quint32 kHz)
{
    Radio7786.curFreq = kHz;
    const quint32 params[] = { kHz };
    Elite_CmdWriteRead(kCmdChangeFreq, params, 1, 1);
}

// One instant reading, unlike the averaged one during a seek. It overwrites the same level and
// quality fields, so checkChannelValid judges whichever reading came last.
void Elite_CmdReadTunerStatus()
{
    const quint32 params[] = { 0 };
    Elite_CmdWriteRead(kCmdReadTunerStatus, params, 1, 4);
    Radio7786.level = replyWord(1)[0];
    Radio7786.qualityC = replyWord(1)[1];
    if (replyWord(1)[2] == 1)
        Radio7786.stationFlags |= kStationStereo;
    else
        Radio7786.stationFlags &= ~kStationStereo;
    Radio7786.qualityA = replyWord(2)[0];
    Radio7786.qualityB = replyWord(2)[1];
}

// True when the DSP no longer runs its program.
bool Elite_DSPStuckCheck()
{
    Elite_CmdReadMem(0x1A0F9, 1);
    // The second memory read reuses the buffer, so the first result has to be copied out before
    // it.
    quint8 kept[3];
    memcpy(kept, replyWord(1), 3);
    Elite_CmdReadMem(0x14001, 2);
    const quint8 *d = replyWord(1);
    // d[0] to d[2] are the first reply word and d[5] is the low byte of the second. A missing
    // pattern counts as stuck, and so does a first word equal to the one read from 0x1A0F9. An
    // all-zero reply therefore reports stuck too.
    const bool pattern = d[0] == 0xB7 && d[1] == 0xC2 && d[2] == 0x7F && d[5] == 0x7E;
    return !pattern || memcmp(kept, d, 3) == 0;
}

// Polls up to 200 times with 500 us between, so at least 100 ms on a chip that stays busy. It then
// returns without an error and the caller carries on.
void TunerWaiteBusy()
{
    for (int i = 0; i < 200; ++i) {
        pauseUs(500);
        Elite_CmdReadTDSR();
        if (!(Radio7786.chipStatus & kChipBusy))
            return;
    }
}

// Direct AF commands: written without reading anything back.
void RDSHITWrite(quint8 id, const quint32 *params, int count)
{
    writeRequest(id, params, count);
}

// len is in bytes and includes the three header bytes.
void RDSHITRead(int len)
{
    memset(Radio7786.buffer, 0, sizeof Radio7786.buffer);
    readReply(0, len, 100);
}

// Turns an RDS AF code into kHz: code 1 gives 87600, code 204 gives 107900.
quint32 afKHz(uchar code)
{
    return 10u * (8750u + 10u * code);
}

// Run after a retune so that blocks queued from the old station are dropped. With previous at 0
// the next block cannot look like a step back, so it does not trigger a group signal.
void RDSDataInitPlus()
{
    Elite_CmdWriteMem(0xF80A, 0);
    Elite_CmdSetRdsCsrStatus(7);
    RDSBuffer.count = 0;
    RDS.last = 0;
    RDS.previous = 0;
}

// With retune set, the code also becomes the current frequency, in 10 kHz units, and RDS
// collection starts afresh. A plain check leaves both alone because the adapter stays on its
// station.
void afCommand(quint8 id, uchar code, bool retune)
{
    const quint32 params[] = { afKHz(code) };
    RDSHITWrite(id, params, 1);
    if (retune) {
        Radio7786.curFreq = 8750u + 10u * code;
        RDSDataInitPlus();
    }
}

void RDSHITAFCheck(uchar code) { afCommand(kAfCheck, code, false); }
void RDSHITAFStart(uchar code) { afCommand(kAfStart, code, true); }
void RDSHITAFEnd(uchar code) { afCommand(kAfEnd, code, true); }
void RDSHITAFSwitch(uchar code) { afCommand(kAfSwitch, code, true); }

void RDSHITAFMeasure()
{
    RDSHITWrite(kAfMeasure, nullptr, 0);
}

// Reads two words from 0x1A03E, 9 bytes with the header, and returns the top byte of the first.
int GetSMeter()
{
    const quint32 params[] = { 0x1A03E, 2 };
    RDSHITWrite(kSMeterRequest, params, 2);
    RDSHITRead(9);
    return Radio7786.buffer[3];
}

// The level of the AF being measured; afUsable says whether it would do.
int RDSHITReadSmeterQuality()
{
    RDSHITWrite(kSMeterQualityRequest, nullptr, 0);
    RDSHITRead(15);
    const int multipath = Radio7786.buffer[6];
    const int adjacent = Radio7786.buffer[7];
    const int level = Radio7786.buffer[9];
    const int detuning = Radio7786.buffer[11];
    // Every limit must hold together. Level 195 with multipath 15, adjacent 60 and detuning 5
    // passes; the same figures with detuning 11 fail.
    afUsable = level >= 190 && multipath + detuning + adjacent <= 120 && detuning <= 10 && multipath <= 20
            && adjacent <= 70;
    return level;
}

// Reads the chip's block buffer into the queue until it has nothing waiting.
void RDSBufferIntFetchBlockData()
{
    FMAdapter_ST7786::RdsBlock blocks[14];
    for (int round = 0; round < kRdsMaxReadsPerTick; ++round) {
        writeRequest(kCmdRdsBufferRead, nullptr, 0);
        memset(Radio7786.buffer, 0, sizeof Radio7786.buffer);
        // The reply length is not known in advance, so the header is read alone first. Its low
        // five bits give the number of words that follow, and the next read fetches them without
        // sending the address again. At most 31 words follow, so 96 of the 102 buffer bytes are
        // used and blocks[14] is enough.
        readReply(0, 3, 50);
        const int words = Radio7786.buffer[2] & 0x1F;
        if (words < 3)
            return;
        if (I2CHandler)
            I2CHandler->readData(Radio7786.buffer + 3, 3 * words);
        bool more = false;
        const QByteArray reply(reinterpret_cast<const char *>(Radio7786.buffer + 3), 3 * words);
        const int k = FMAdapter_ST7786::parseRdsBufferReply(reply, blocks, 14, &more);
        // On overflow the whole backlog is dropped in favour of the new blocks: 20 queued plus 14
        // new exceeds 25, so the queue restarts with those 14.
        if (RDSBuffer.count > kRdsQueueSize || RDSBuffer.count + k > kRdsQueueSize)
            RDSBuffer.count = 0;
        for (int i = 0; i < k; ++i) {
            quint8 *e = RDSBuffer.entries[RDSBuffer.count + i];
            e[0] = blocks[i].status;
            e[1] = blocks[i].info;
            e[2] = quint8(blocks[i].data >> 8);
            e[3] = quint8(blocks[i].data);
        }
        RDSBuffer.count += quint8(k);
        if (!more)
            return;
    }
}

} // namespace

// The timers are children of the adapter and get their connections in initAdpater, so nothing runs
// before that call.
FMAdapter_ST7786::FMAdapter_ST7786(QObject *parent)
    : FMAdapter(parent)
    , m_powerTimer(new QTimer(this))
    , m_seekTimer(new QTimer(this))
    , m_rdsTimer(new QTimer(this))
{
    m_powerTimer->setObjectName(QStringLiteral("powerTimer"));
    m_seekTimer->setObjectName(QStringLiteral("seekTimer"));
    m_rdsTimer->setObjectName(QStringLiteral("rdsTimer"));
}

FMAdapter_ST7786::~FMAdapter_ST7786()
{
    // Another adapter may have installed its own bus since; the shared pointer is cleared only if
    // it is still this one's, before m_i2c is destroyed.
    if (I2CHandler == m_i2c.get())
        I2CHandler = nullptr;
}

// Wraps the static array without copying it, so the result must not be written through its raw
// pointer.
QByteArray FMAdapter_ST7786::bootImage()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kTda7786BootImage), kTda7786BootImageSize);
}

// Parameters are cut to 24 bits before they are sent and summed. For id 0x24 with 87500 (0x0155CC)
// the header is 0x024002 and the checksum 0x0395CE, giving 02 40 02 01 55 CC 03 95 CE.
QByteArray FMAdapter_ST7786::commandFrame(quint8 id, const QList<quint32> &params)
{
    QByteArray frame(3 * (params.size() + 2), '\0');
    auto *out = reinterpret_cast<quint8 *>(frame.data());
    const quint32 header = quint32(id) * 4096 + quint32(params.size() + 1);
    putWord(out, header);
    quint32 sum = header;
    for (int i = 0; i < params.size(); ++i) {
        putWord(out + 3 * (i + 1), params[i] & 0xFFFFFF);
        sum += params[i] & 0xFFFFFF;
    }
    putWord(out + 3 * (params.size() + 1), sum & 0xFFFFFF);
    return frame;
}

bool FMAdapter_ST7786::stationValid(bool am, bool local, quint8 level, quint8 a, quint8 b, quint8 c)
{
    if (am)
        return level >= 164 && c <= 15;
    // A strong signal softens the limit on b. With level 210, b 60 and c 2, cc is 30 + 6 = 36 and
    // d is 10 + 15 + 4 = 29, so the effective value is 7 and passes, where the raw 60 would fail.
    // Below level 200 b counts unchanged.
    int effectiveB = b;
    if (level >= 200) {
        int cc;
        if (level <= 215)
            cc = int(0.5 * b + 0.3 * b * (215 - level) / 15.0);
        else
            cc = int(0.6 * b);
        effectiveB = cc;
        if (level > 200 && b <= 90) {
            const int d = int((level - 200) + 0.5 * (90 - b) + (6 - c));
            if (d < cc)
                effectiveB = quint8(cc - d);
        }
    }
    // Local mode accepts stronger and cleaner stations only; each of its four limits is tighter
    // than the normal one.
    if (local)
        return level >= 198 && effectiveB <= 25 && a <= 10 && c <= 6;
    return level >= 184 && effectiveB <= 45 && a <= 25 && c <= 8;
}

int FMAdapter_ST7786::parseRdsBufferReply(const QByteArray &words, RdsBlock *blocks, int max, bool *more)
{
    const int count = words.size() / 3;
    if (more)
        *more = false;
    // *more has already been set to false, so a reply that is too short also ends the caller's
    // read loop.
    if (count < 3)
        return 0;
    const auto *w = reinterpret_cast<const quint8 *>(words.constData());
    if (more)
        *more = (w[1] & 0x01) != 0;
    // Status and checksum take two words and each block two, so 30 words give 30 / 2 - 1 = 14
    // blocks. An odd word left over is ignored.
    int k = count / 2 - 1;
    if (k > max)
        k = max;
    for (int i = 0; i < k; ++i) {
        // Skips the status word. The first word of a pair carries status and info in its lower two
        // bytes, the second the 16 data bits in its lower two.
        const quint8 *first = w + 3 * (1 + 2 * i);
        const quint8 *second = first + 3;
        blocks[i].status = first[1];
        blocks[i].info = first[2];
        blocks[i].data = quint16((second[1] << 8) | second[2]);
    }
    return k;
}

// May be called again: the bus object is replaced, the reset line kept, and unique connections
// stop the slots from firing twice. The global pointer is cleared before the old bus object is
// deleted so that it never dangles.
void FMAdapter_ST7786::initAdpater()
{
    if (I2CHandler == m_i2c.get())
        I2CHandler = nullptr;
    m_i2c.reset(new I2COperator(kI2cBus, kI2cAddress));
    I2CHandler = m_i2c.get();
    if (!m_reset) {
        m_reset.reset(new GPIOOperater(kResetGpio));
        m_reset->setDir("out");
    }
    connect(m_powerTimer, &QTimer::timeout, this, &FMAdapter_ST7786::onTimer, Qt::UniqueConnection);
    // One shot per seek step; the next shot comes from onSearchAMStation or onSearchFMStation once
    // the receiver has dealt with the result.
    m_seekTimer->setSingleShot(true);
    connect(m_seekTimer, &QTimer::timeout, this, &FMAdapter_ST7786::onSeekTimer, Qt::UniqueConnection);
    connect(m_rdsTimer, &QTimer::timeout, this, &FMAdapter_ST7786::onRDSTimer, Qt::UniqueConnection);
    memset(&Radio7786, 0, sizeof Radio7786);
    Radio7786.areaCode = 3;
    musica_flg = 1;
    memset(&RDS, 0, sizeof RDS);
    RDSDataInitPlus();
}

// A chip that is already running is not booted again: the band is noted and powerupInited is
// emitted before this call returns. Otherwise the reset line goes low and onTimer does the rest,
// starting 100 ms later.
void FMAdapter_ST7786::powerUp(FMAdapter::PowerUpType type)
{
    if (m_powerState & kPowerReady) {
        m_poweredBand = type;
        pauseUs(20000);
        emit powerupInited(type);
        return;
    }
    m_seekTimer->stop();
    if (m_reset)
        m_reset->setValue(0);
    m_powerState = 0;
    m_poweredBand = type;
    m_powerTimer->start(100);
}

// Changes the state alone. With the ready bit gone, tuning requests are ignored and the next
// powerUp performs a full boot.
void FMAdapter_ST7786::powerDown()
{
    m_powerState = 0;
}

void FMAdapter_ST7786::onRecvProtocol(const QByteArray &) {}

// One boot step per timeout: release reset, after 50 ms send the image, after 300 ms check the
// signature, then check again every 300 ms until it matches or has failed four times.
void FMAdapter_ST7786::onTimer()
{
    if (m_powerState == 0) {
        m_powerState = kPowerReset;
        if (m_reset)
            m_reset->setValue(1);
        m_powerTimer->start(50);
        return;
    }
    if (!(m_powerState & kPowerImage)) {
        downloadBootCode();
        m_powerState |= kPowerImage;
        m_powerTimer->start(300);
        return;
    }
    if (m_powerState & kPowerReady)
        return;

    // Starts as zeros, so without a bus the comparison fails and the attempts run out normally.
    quint8 signature[4] = {};
    if (I2CHandler) {
        writeAddress(0x01, 0x90, 0xEB);
        I2CHandler->writeData(Radio7786.addr, 3);
        pauseUs(50);
        I2CHandler->readData(signature, 4);
    }
    const QByteArray bytes(reinterpret_cast<const char *>(signature), 4);
    qDebug() << "Read 7786 Init Sucess data:" << bytes.toHex().toUpper().constData();
    if (bytes == QByteArray::fromHex("AFFE4200")) {
        m_powerTimer->stop();
        m_signatureFailures = 0;
        // The startup command has to follow a matching signature. The 150 ms pause blocks the
        // calling thread, and the ready bit is set before powerupInited so that receivers can tune
        // from their slot.
        Elite_CmdStartup();
        pauseUs(150000);
        Elite_CmdReadTDSR();
        m_powerState |= kPowerReady;
        Elite_CmdSetRdsBrtrStatus();
        emit powerupInited(m_poweredBand);
        return;
    }
    if (++m_signatureFailures > 3) {
        m_powerState = 0;
        m_poweredBand = 0;
        m_powerTimer->stop();
        m_signatureFailures = 0;
        emit powerupFailed();
    }
}

// Records: count n, three address bytes (bit 0 of the first, then two), n
// words of four bytes; a count of 0xFF ends the image.
void FMAdapter_ST7786::downloadBootCode()
{
    if (!I2CHandler)
        return;
    const QByteArray image = bootImage();
    const auto *p = reinterpret_cast<const quint8 *>(image.constData());
    int at = 0;
    while (at < image.size() && p[at] != 0xFF) {
        const int words = p[at];
        const int len = 3 + 4 * words;
        // A record reaching past the end of the image is not sent, and the download stops there.
        if (at + 1 + len > image.size())
            break;
        QByteArray out(reinterpret_cast<const char *>(p + at + 1), len);
        // Keeps bit 0 of the record's first address byte and puts the write prefix in front: 0x01
        // becomes 0xE1. The change is made in a copy, as the image is constant.
        out[0] = char(0xE0 | (p[at + 1] & 0x01));
        I2CHandler->writeData(reinterpret_cast<const unsigned char *>(out.constData()), out.size());
        at += 1 + len;
    }
}

// areaCode matters later for the AM band mode alone. An unknown location keeps the previous code
// but is still passed on to the band lookup.
void FMAdapter_ST7786::onSetLocation(FMAdapter::RadioArea location)
{
    switch (location) {
    case 1: Radio7786.areaCode = 3; break;
    case 2: Radio7786.areaCode = 2; break;
    case 3: Radio7786.areaCode = 4; break;
    case 4:
    case 5: Radio7786.areaCode = 0; break;
    default: break;
    }
    m_area = location;
    loadArea();
}

// Band limits are kept in 10 kHz units for FM and in kHz for AM; the chip wants kHz, hence the
// factor 10 for FM. powerUp must have chosen the band before, as anything but FM is treated as AM.
void FMAdapter_ST7786::loadArea()
{
    quint16 min = quint16(Radio7786.bandMin), max = quint16(Radio7786.bandMax), step = Radio7786.bandStep;
    const bool fm = m_poweredBand == POWERUP_FM;
    if (fm)
        getFMLocationParams(m_area, min, max, step);
    else
        getAMLocationParams(m_area, min, max, step);
    Radio7786.bandMin = min;
    Radio7786.bandMax = max;
    Radio7786.bandStep = quint8(step);
    // FM seeks in steps of at least 100 kHz, even where the tuning step is smaller: 5 becomes 10.
    Radio7786.seekStep = quint8(fm && step < 10 ? 10 : step);

    if (fm) {
        Elite_CmdChangeBand(1, min * 10u, max * 10u, min * 10u);
    } else {
        const quint32 mode = (Radio7786.areaCode == 2 || Radio7786.areaCode == 4) ? 2 : 3;
        Elite_CmdChangeBand(mode, min, max, min);
    }
    pauseUs(1000);
    Elite_CmdReadTDSR();
    // Waits until the chip has taken the band, for about 200 ms at the least if it never reports
    // so, and then goes on regardless.
    for (int i = 0; i < 199 && (Radio7786.chipStatus & kChipBandPending); ++i) {
        pauseUs(1000);
        Elite_CmdReadTDSR();
    }
    if (fm)
        Elite_CmdMuSICA();
}

// The number itself tells the band: above 6450 it is FM in 10 kHz units, so 8750 is sent as 87500;
// otherwise it is AM in kHz. checkChannelValid uses the same border, so change both together.
void FMAdapter_ST7786::tunerSetFreq(quint16 frequency)
{
    TunerWaiteBusy();
    if (frequency > 6450) {
        Elite_CmdChangeFreq(frequency * 10u);
        RDSDataInitPlus();
    } else {
        Elite_CmdChangeFreq(frequency);
    }
}

void FMAdapter_ST7786::onStartSearch(quint16 frequency, int direct)
{
    if (direct != 1 && direct != -1)
        return;
    m_seekDirection = direct;
    if (m_poweredBand != POWERUP_FM && m_poweredBand != POWERUP_AM) {
        m_frequency = frequency;
        return;
    }
    const quint16 step = Radio7786.seekStep;
    quint16 start;
    // Starts one step behind the requested frequency, so that the first seek step lands on it:
    // going up from 9000 with step 10, the chip is tuned to 8990. At the band edge the start moves
    // to the opposite edge.
    if (direct == 1)
        start = frequency > Radio7786.bandMin ? quint16(frequency - step) : quint16(Radio7786.bandMax);
    else
        start = frequency < Radio7786.bandMax ? quint16(frequency + step) : quint16(Radio7786.bandMin);
    tunerSetFreq(start);
    TunerWaiteBusy();
    // The chip takes the step in kHz, so FM's 10 kHz units are multiplied: direction -1 with step
    // 10 gives -100.
    const qint32 seekStep = direct * step * (m_poweredBand == POWERUP_FM ? 10 : 1);
    Elite_CmdStartManualSeek(seekStep);
    qDebug() << "Elite_CmdStartManualSeek" << seekStep;
    m_seekTimer->start(50);
    m_frequency = start;
}

// Sends the stop command only if a search was under way, so tune can call it every time. Clearing
// the direction also makes late calls of the onSearch methods do nothing.
void FMAdapter_ST7786::onEndSearch()
{
    m_seekTimer->stop();
    if (m_seekDirection == 1 || m_seekDirection == -1) {
        m_seekDirection = 0;
        Elite_CmdSeekEnd(3);
    }
}

// Called with the station just reported, to go on searching. The chip continues from its own
// position; the frequency is merely remembered.
void FMAdapter_ST7786::onSearchAMStation(quint16 frequency)
{
    if (!(m_powerState & kPowerReady) || m_seekDirection == 0)
        return;
    Elite_CmdSeekEnd(1);
    m_frequency = frequency;
    m_seekTimer->start(50);
}

void FMAdapter_ST7786::onSearchFMStation(quint16 frequency)
{
    if (!(m_powerState & kPowerReady) || m_seekDirection == 0)
        return;
    Elite_CmdSeekEnd(1);
    m_frequency = frequency;
    m_seekTimer->start(50);
    // Pushes the next RDS poll 500 ms away on each seek step, which keeps the bus free for
    // seeking. onRDSTimer goes back to the short interval on its first tick.
    if (m_rdsTimer->isActive()) {
        m_rdsTimer->setInterval(kRdsSeekInterval);
        m_rdsTimer->start();
    }
}

void FMAdapter_ST7786::onSeekTimer()
{
    const bool fm = m_poweredBand == POWERUP_FM;
    // Averages ten readings on FM and five on AM, then reports every stop, good or not; the
    // receiver decides whether to go on.
    Elite_CmdReadSeekStatus(fm ? 10 : 5);
    const bool good = checkChannelValid();
    const quint16 reached = quint16(Radio7786.curFreq & 0xFFFF);
    if (m_poweredBand == POWERUP_FM)
        emit searchedFMStation(reached, good, Radio7786.level);
    else if (m_poweredBand == POWERUP_AM)
        emit searchedAMStation(reached, good, Radio7786.level);
}

void FMAdapter_ST7786::onSetAMFrequency(quint16 frequency)
{
    tune(frequency);
}

void FMAdapter_ST7786::onSetFMFrequency(quint16 frequency)
{
    tune(frequency);
}

// A running search is ended first, as the chip would otherwise go on seeking away from the new
// frequency. Tuning also lifts a mute that was set earlier.
void FMAdapter_ST7786::tune(quint16 frequency)
{
    if (!(m_powerState & kPowerReady))
        return;
    onEndSearch();
    m_frequency = frequency;
    tunerSetFreq(frequency);
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_ST7786::onSetStereoMode(bool stereoMode)
{
    if (m_poweredBand == POWERUP_FM)
        Elite_CmdWriteMem(0x1B05D, stereoMode ? 0x10000 : 0x7FFFFF);
}

// Sends nothing to the chip; the flag selects the stricter limits at the next validity check.
void FMAdapter_ST7786::onSetLocMode(bool locMode)
{
    if (locMode)
        Radio7786.stationFlags |= kStationLocal;
    else
        Radio7786.stationFlags &= ~kStationLocal;
}

void FMAdapter_ST7786::onSetMute(bool mute)
{
    m_mute = mute;
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_RADIO, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
        event.setParams(mute ? ZOV_AUDIO_MUTE : ZOV_AUDIO_UNMUTE, 0);
        // Delivered before the call returns, so the event may live on the stack.
        QCoreApplication::sendEvent(app, &event);
    }
}

bool FMAdapter_ST7786::onGetStationStates(bool &validStation, bool &stereo)
{
    // During a seek step the answer is false and both outputs stay untouched; a reading here would
    // replace the figures of the search.
    if (m_poweredBand != POWERUP_FM || m_seekTimer->isActive())
        return false;
    Elite_CmdReadTunerStatus();
    validStation = checkChannelValid();
    stereo = (Radio7786.stationFlags & kStationStereo) != 0;
    return true;
}

bool FMAdapter_ST7786::checkChannelValid()
{
    const bool good = stationValid(Radio7786.curFreq <= 6450, Radio7786.stationFlags & kStationLocal,
                                   Radio7786.level, Radio7786.qualityA, Radio7786.qualityB, Radio7786.qualityC);
    if (good)
        Radio7786.stationFlags |= kStationGood;
    else
        Radio7786.stationFlags &= ~kStationGood;
    return good;
}

// After a stuck DSP the power state is cleared, so the caller has to run powerUp and boot the chip
// again.
bool FMAdapter_ST7786::checkRadioErrorState()
{
    if (!Elite_DSPStuckCheck())
        return false;
    qDebug() << "checkRadioErrorState:true!";
    m_powerState = 0;
    m_poweredBand = 0;
    return true;
}

bool FMAdapter_ST7786::isSupportRDS()
{
    return true;
}

// Starts and stops the polling alone; no command goes to the chip.
void FMAdapter_ST7786::onSetRDSEnable(bool enable)
{
    if (enable) {
        m_rdsTimer->setInterval(kRdsInterval);
        m_rdsTimer->start();
    } else {
        m_rdsTimer->stop();
    }
}

void FMAdapter_ST7786::onSetAFEnable(bool enable)
{
    if (enable) {
        Elite_CmdSetRdsCsrStatus(7);
    } else {
        Elite_CmdSetRdsCsrStatus(10);
        Elite_CmdWriteMem(0x14003, 0x0C0C0300);   // Disable_RDS_Int
    }
}

void FMAdapter_ST7786::onSetTAEnable(bool) {}
void FMAdapter_ST7786::onSetREGEnable(bool) {}
void FMAdapter_ST7786::onSetPTYSelect(int) {}

bool FMAdapter_ST7786::onIsGoodRDSStation()
{
    return false;
}

// Takes one block from the queue per tick and puts groups together. A group is emitted when the
// position steps back, usually from D to the next A, so it goes out one block after its last one.
void FMAdapter_ST7786::onRDSTimer()
{
    if (m_rdsTimer->interval() != kRdsInterval) {
        m_rdsTimer->setInterval(kRdsInterval);
        m_rdsTimer->start();
    }
    RDSBufferIntFetchBlockData();
    if (RDSBuffer.count == 0)
        return;
    quint8 entry[4];
    memcpy(entry, RDSBuffer.entries[0], 4);
    memmove(RDSBuffer.entries[0], RDSBuffer.entries[1], 4 * size_t(RDSBuffer.count - 1));
    --RDSBuffer.count;

    // Position 1 to 4 from bits 4 and 5: info 0x90 gives 2, block B, with bit 7 marking it as
    // correct.
    const int n = ((entry[1] >> 4) & 0x03) + 1;
    const bool good = entry[0] == 3 && (entry[1] & 0x80);
    const quint32 value = (quint32(entry[2]) << 8) | entry[3];

    RDS.last = n;
    // Must run before the new block is stored, or the next group's A would replace the one being
    // emitted. At least one block has to be stored for a signal.
    if (RDS.previous > n && (RDS.stored[0] || RDS.stored[1] || RDS.stored[2] || RDS.stored[3]))
        emit rdsDataRecvice(RDS.block[0], RDS.block[1], RDS.block[2], RDS.block[3]);

    const int i = n - 1;
    if (good) {
        RDS.block[i] = value;
        RDS.stored[i] = true;
        // Flags of later positions belong to the group before and are dropped; flags of earlier
        // ones stay.
        for (int later = i + 1; later < 4; ++later)
            RDS.stored[later] = false;
    } else {
        // A bad C or D is zeroed, while A and B keep their last good value. All flags are cleared,
        // so a group whose last block is bad is not emitted.
        if (n >= 3)
            RDS.block[i] = 0;
        for (bool &flag : RDS.stored)
            flag = false;
    }
    RDS.previous = n;
}

// Measures the current station first, then lets the chip check the alternative for 4 ms. It
// switches only if the other is stronger, above 190 and within the quality limits; otherwise the
// station stays.
bool FMAdapter_ST7786::onIsBetterRDSStation(uchar frequency)
{
    const int current = GetSMeter();
    RDSHITAFCheck(frequency);
    pauseUs(4000);
    const int level = RDSHITReadSmeterQuality();
    if (current < level && level > 190 && afUsable) {
        RDSHITAFSwitch(frequency);
        return true;
    }
    return false;
}

uchar FMAdapter_ST7786::onSortAFList(uchar *list, uchar count)
{
    // Nothing to measure: the list's first entry does not exist.
    if (count == 0 || !list)
        return 0;
    const uchar first = list[0];
    int levels[256] = {};
    for (int i = 0; i < count; ++i) {
        RDSHITAFStart(list[i]);
        pauseUs(2500);
        // Results lag one behind: the level of an entry is read after the next one has been
        // started. With three entries, entry 0 is read after starting 1, entry 1 after starting 2,
        // and the last through RDSHITAFMeasure.
        if (i >= 1)
            levels[i - 1] = RDSHITReadSmeterQuality();
    }
    RDSHITAFMeasure();
    levels[count - 1] = RDSHITReadSmeterQuality();

    // Sorts the caller's list in place, strongest first, moving levels and codes together. Equal
    // levels keep their order.
    for (int pass = 0; pass + 1 < count; ++pass) {
        for (int j = 0; j + 1 < count - pass; ++j) {
            if (levels[j + 1] > levels[j]) {
                qSwap(levels[j], levels[j + 1]);
                qSwap(list[j], list[j + 1]);
            }
        }
    }
    // Returns 1 when the strongest entry is good enough and is now tuned. Otherwise the original
    // first entry is swapped back to the front and tuned again, and the result is 0.
    if (levels[0] > 190) {
        RDSHITAFEnd(list[0]);
        return 1;
    }
    for (int m = 0; m < count; ++m) {
        if (list[m] == first) {
            qSwap(list[0], list[m]);
            break;
        }
    }
    RDSHITAFEnd(list[0]);
    return 0;
}

// Takes an AF code, not a frequency; the switch also updates curFreq and restarts RDS collection.
void FMAdapter_ST7786::onSetRDSFreq(uchar frequency)
{
    RDSHITAFSwitch(frequency);
}
