/*
 * Drives a TDA7708 family tuner by building frames of 24-bit words, sending them over I2C and
 * decoding the replies. Public calls pass through small command helpers into one transfer routine,
 * which leaves its reply in a shared buffer that must be read before the next command overwrites
 * it. Power-up and seeking advance by timer and report by signal. The tuner state is file-level,
 * so two live adapters would overwrite each other's. The working order is initAdpater, powerUp,
 * the ready signal, onSetLocation to send the band, then tuning or seeking.
 */
#include "FMAdapter_ST7708.h"

#include "AppIdDefine.h"
#include "GPIOOperater.h"
#include "I2COperator.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <unistd.h>

// The images the chip boots from, one per radio type, generated from
// tda7708-boot.bin (type 3), tda7708b-boot.bin (6) and tda7708c-boot.bin (7).
extern const unsigned char kTda7708BootImage[];
extern const int kTda7708BootImageSize;
extern const unsigned char kTda7708BBootImage[];
extern const int kTda7708BBootImageSize;
extern const unsigned char kTda7708CBootImage[];
extern const int kTda7708CBootImageSize;

namespace {

const int kResetGpio = 36;
const unsigned char kI2cBus = 2;
const unsigned char kI2cAddress = 0xC2;

const quint8 kCmdPing = 0x00;
const quint8 kCmdSetBbIf = 0x04;
const quint8 kCmdTune = 0x08;
const quint8 kCmdChangeBand = 0x0A;
const quint8 kCmdGetReceptionQuality = 0x12;
const quint8 kCmdFmStereoMode = 0x17;
const quint8 kCmdSeekStart = 0x26;
const quint8 kCmdSeekEnd = 0x27;
const quint8 kCmdGetSeekStatus = 0x28;

// Bits of Radio.stationFlags with separate writers: checkChannelValid sets good, onSetLocMode
// local and Star_ReadTunerStatus stereo. Each changes its own bit and leaves the others alone.
const int kStationGood = 0x01;
const int kStationLocal = 0x20;
const int kStationStereo = 0x80;

// Bits of m_powerState, which goes from 0 to 1 (reset released), 5 (image sent) and 7 (signature
// seen). Without the ready bit, powerUp starts again from reset.
const int kPowerReset = 1;
const int kPowerReady = 2;
const int kPowerImage = 4;

const int kBandModeFM = 1;
// Has to stay a multiple of four: the chunk address advances by n / 4 words, so any remainder
// would shift the following chunks.
const int kChunk = 64;
const quint32 kSignature = 0xAFFE4200;

// Band limits and steps are in units of 10 kHz for FM and 1 kHz for AM. curFreq is in kHz after
// tunerSetFreq, but a seek reading stores FM in 10 kHz units.
struct Tda7708Record {
    quint32 curFreq;
    quint32 bandMax;
    quint32 bandMin;
    quint8 bandStep;
    quint8 seekStep;
    quint8 areaCode;
    FMAdapter_ST7708::Figures figures;
    quint8 buffer[105];   // three address bytes, then the words
    quint8 stationFlags;
    qint32 channel;
};

// bandMode is the mode loadArea last sent, 1 for FM and 5 or 6 for AM; 0 means no band has been
// sent since initAdpater.
struct Tda7708Tuner {
    int bandMode;
    quint8 processingFeature;
};

Tda7708Record Radio;
Tda7708Tuner Tuner;
// Borrowed from the m_i2c of the adapter initialised last, which keeps ownership. While it is
// null, transfers are skipped and replies read as zeros.
I2COperator *Star_I2C = nullptr;
// Signature reads failed in a row; one count per process.
int signatureFailures = 0;

void pauseUs(useconds_t us)
{
    usleep(us);
}

// Keeps the low 24 bits, high byte first: 98500 (0x0180C4) is stored as 01 80 C4.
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

// Reply word i (0 the header) in the command buffer.
const quint8 *replyWord(int i)
{
    return Radio.buffer + 3 + 3 * i;
}

void i2cWrite(const quint8 *bytes, int len)
{
    if (Star_I2C)
        Star_I2C->writeData(bytes, len);
}

// One command: the request in one write, then its reply (the header alone
// when the command answers no words) read into the buffer from the header.
void Star_CmdProtocol_WR(quint8 id, const QList<quint32> &params, int replyWords)
{
    // The buffer holds 34 words after its address bytes. Header and checksum take two, so
    // parameters past the 32nd are cut; otherwise the memcpy below could run past the end.
    const int maxWords = (int(sizeof Radio.buffer) - 3) / 3;
    const QList<quint32> sent = params.mid(0, maxWords - 2);
    const QByteArray frame = FMAdapter_ST7708::commandFrame(id, sent);
    Radio.buffer[0] = 0xF2;
    Radio.buffer[1] = 0x01;
    Radio.buffer[2] = 0x80;
    memcpy(Radio.buffer + 3, frame.constData(), size_t(frame.size()));
    i2cWrite(Radio.buffer, 3 + frame.size());
    pauseUs(100);

    const quint8 readAddress[3] = { 0x72, 0x01, 0x80 };
    i2cWrite(readAddress, 3);
    pauseUs(1000);
    // A reply with data is enclosed by a header and a checksum, hence the two extra words: asking
    // for 3 reads 5 words, or 15 bytes.
    const int words = replyWords > 0 ? qMin(replyWords + 2, maxWords) : 1;
    // The request still lies here; clearing it keeps its words from passing for a reply when the
    // read fills in nothing.
    memset(Radio.buffer + 3, 0, sizeof Radio.buffer - 3);
    if (Star_I2C)
        Star_I2C->readData(Radio.buffer + 3, 3 * words);
}

void Star_Cmd_Tuner_Ping(quint32 value)
{
    Star_CmdProtocol_WR(kCmdPing, { value }, 1);
}

void Star_Cmd_Tuner_Set_BB_IF()
{
    Star_CmdProtocol_WR(kCmdSetBbIf, { 0 }, 0);
}

void Star_Cmd_Tuner_Tune(quint32 kHz)
{
    Star_CmdProtocol_WR(kCmdTune, { quint32(Radio.channel), kHz, 0 }, 0);
}

void Star_Cmd_Tuner_Change_Band(quint32 mode, quint32 minKHz, quint32 maxKHz, quint32 stepKHz)
{
    Star_CmdProtocol_WR(kCmdChangeBand,
                        { quint32(Radio.channel), mode, Tuner.processingFeature, minKHz, maxKHz, stepKHz }, 0);
}

void Star_Cmd_Tuner_FM_Stereo_Mode(bool mono)
{
    Star_CmdProtocol_WR(kCmdFmStereoMode, { mono ? 1u : 0u }, 0);
}

void Star_Cmd_Tuner_Seek_Start(quint32 mode, quint32 stepKHz)
{
    Star_CmdProtocol_WR(kCmdSeekStart, { quint32(Radio.channel), mode, stepKHz }, 0);
}

// Shares its command number with the seek start but sends the channel alone, so the header counts
// one parameter instead of three.
void Star_Cmd_Tuner_Seek_Next()
{
    Star_CmdProtocol_WR(kCmdSeekStart, { quint32(Radio.channel) }, 0);
}

void Star_Cmd_Tuner_Seek_End()
{
    Star_CmdProtocol_WR(kCmdSeekEnd, { quint32(Radio.channel), 0 }, 0);
}

// Replaces all six figures with raw values, including the two that fmStationValid may have
// corrected in place. Level and adjacent channel are signed bytes, the others unsigned.
void Star_ReadTunerStatus()
{
    Star_CmdProtocol_WR(kCmdGetReceptionQuality, { quint32(Radio.channel) }, 3);
    FMAdapter_ST7708::Figures &f = Radio.figures;
    f.smeter = qint8(replyWord(1)[1]);
    f.detuning = replyWord(1)[2];
    f.multipath = replyWord(2)[0];
    f.mpxNoise = replyWord(2)[1];
    f.snr = replyWord(2)[2];
    f.adjChannel = qint8(replyWord(3)[0]);
    if (replyWord(3)[2] & 0x01)
        Radio.stationFlags |= kStationStereo;
    else
        Radio.stationFlags &= ~kStationStereo;
}

// Ten readings averaged (truncated toward zero); AM keeps only the level,
// detuning and adjacent-channel figures.
void TunerReadSeekStatus()
{
    const bool am = Tuner.bandMode != kBandModeFM && Tuner.bandMode != 0;
    pauseUs(am ? 70000 : 5000);
    int smeter = 0, detuning = 0, multipath = 0, mpx = 0, snr = 0, adj = 0;
    quint32 reached = 0;
    for (int i = 0; i < 10; ++i) {
        Star_CmdProtocol_WR(kCmdGetSeekStatus, { quint32(Radio.channel) }, 4);
        // Word 1 holds the frequency in its low 21 bits, so the figures start at word 2, one later
        // than in Star_ReadTunerStatus. The last of the ten readings supplies the frequency.
        reached = wordAt(replyWord(1)) & 0x1FFFFF;
        smeter += qint8(replyWord(2)[1]);
        detuning += replyWord(2)[2];
        multipath += replyWord(3)[0];
        mpx += replyWord(3)[1];
        snr += replyWord(3)[2];
        adj += qint8(replyWord(4)[0]);
        pauseUs(1000);
    }
    FMAdapter_ST7708::Figures &f = Radio.figures;
    f.smeter = qint8(smeter / 10);
    f.detuning = quint8(detuning / 10);
    f.adjChannel = qint8(adj / 10);
    if (!am) {
        f.multipath = quint8(multipath / 10);
        f.mpxNoise = quint8(mpx / 10);
        f.snr = quint8(snr / 10);
    }
    // Brings FM from kHz to 10 kHz units: 98500 becomes 9850, while an AM 1008 stays as it is.
    // onSeekTimer narrows the result to 16 bits, where 98500 would not fit.
    Radio.curFreq = reached > 64509 ? reached / 10 : reached;
}

// True when the chip no longer answers a ping with its complement.
bool TunerDSPStuckCheck(quint32 value)
{
    Star_Cmd_Tuner_Ping(value);
    // The complement is cut to the 24 bits a word can carry: a ping of 5 must come back as FFFFFA.
    return wordAt(replyWord(1)) != (~value & 0xFFFFFF);
}

} // namespace

// Only prepares the reset line and creates the timers. Their slots are connected in initAdpater,
// so a powerUp before that would never get past its first wait.
FMAdapter_ST7708::FMAdapter_ST7708(FMAdapterType variant, QObject *parent)
    : FMAdapter(parent)
    , m_powerTimer(new QTimer(this))
    , m_seekTimer(new QTimer(this))
    , m_radioType(variant)
{
    m_powerTimer->setObjectName(QStringLiteral("powerTimer"));
    m_seekTimer->setObjectName(QStringLiteral("seekTimer"));
    m_reset.reset(new GPIOOperater(kResetGpio));
    m_reset->setDir("out");
}

// m_i2c is destroyed after this body, so the shared pointer has to be dropped first. The
// comparison spares a bus object that another adapter has installed since.
FMAdapter_ST7708::~FMAdapter_ST7708()
{
    if (Star_I2C == m_i2c.get())
        Star_I2C = nullptr;
}

// fromRawData wraps the arrays without copying, which holds because they live as long as the
// program. With an empty result downloadBootCode sends nothing.
QByteArray FMAdapter_ST7708::bootImage(int radioType)
{
    switch (radioType) {
    case FM_ADAPTER_7708:
        return QByteArray::fromRawData(reinterpret_cast<const char *>(kTda7708BootImage), kTda7708BootImageSize);
    case FM_ADAPTER_7708_B:
        return QByteArray::fromRawData(reinterpret_cast<const char *>(kTda7708BBootImage), kTda7708BBootImageSize);
    case FM_ADAPTER_7708_C:
        return QByteArray::fromRawData(reinterpret_cast<const char *>(kTda7708CBootImage), kTda7708CBootImageSize);
    default:
        return QByteArray();
    }
}

// Command 0x08 with 1, 98500 and 0 gives 000803, 000001, 0180C4, 000000 and the checksum 0188C8,
// 15 bytes in all. Should the 32-bit sum wrap, its low 24 bits are still right.
QByteArray FMAdapter_ST7708::commandFrame(quint8 id, const QList<quint32> &params)
{
    QByteArray frame(3 * (params.size() + 2), '\0');
    auto *out = reinterpret_cast<quint8 *>(frame.data());
    const quint32 header = (quint32(id) << 8) | quint32(params.size() & 0xFF);
    putWord(out, header);
    quint32 sum = header;
    for (int i = 0; i < params.size(); ++i) {
        putWord(out + 3 * (i + 1), params[i] & 0xFFFFFF);
        sum += params[i] & 0xFFFFFF;
    }
    putWord(out + 3 * (params.size() + 1), sum & 0xFFFFFF);
    return frame;
}

bool FMAdapter_ST7708::amStationValid(const Figures &f)
{
    return f.smeter >= 30 && f.detuning <= 39 && f.adjChannel <= 69;
}

// Call it once per reading: the corrections are written back into *f, so a second call on the same
// figures would apply them again. A level of zero or less fails before any correction.
bool FMAdapter_ST7708::fmStationValid(bool local, Figures *f)
{
    const int levelRef = local ? 25 : 15;
    const int noiseRef = local ? 192 : 200;
    const int snrRef = local ? 50 : 40;
    if (f->smeter <= 0)
        return false;
    // Corrected only above the level reference: below it the station fails
    // anyway and the correction would go negative.
    if (f->smeter > levelRef) {
        // A third of the excess level, rounded: a distant station at level 45 gives (45 - 15) / 3
        // = 10.
        const quint8 x = quint8(std::floor(float(f->smeter - levelRef) / 3.0f + 0.5f));
        if (f->mpxNoise < noiseRef) {
            // Below the noise reference, SNR also gains a rounded twentieth of the margin.
            // Distant, with noise 100 and x 10, y is 5 + 10 = 15, which lifts an SNR of 30 to 45,
            // past the 41 required.
            const quint8 y = quint8(std::floor(float(noiseRef - f->mpxNoise) / 20.0f + 0.5f + float(x)));
            f->snr = quint8(qMin(255, f->snr + y));
        } else {
            // From the reference up, the noise figure is lowered first by the SNR excess, then by
            // half of x. Distant, with noise 210, SNR 50 and x 10, it goes to 200 and then 195,
            // within the limit of 199. This has to use the SNR before x is added to it.
            if (f->snr > snrRef)
                f->mpxNoise = quint8(f->mpxNoise - f->snr + snrRef);
            f->mpxNoise = quint8(f->mpxNoise - x / 2);
            f->snr = quint8(qMin(255, f->snr + x));
        }
    }
    if (local)
        return f->smeter >= 25 && f->detuning <= 27 && f->multipath <= 95 && f->mpxNoise <= 199 && f->snr >= 50
                && f->adjChannel <= 99;
    return f->smeter >= 15 && f->detuning <= 29 && f->multipath <= 95 && f->mpxNoise <= 199 && f->snr >= 41
            && f->adjChannel <= 99;
}

void FMAdapter_ST7708::initAdpater()
{
    // The reset below deletes the old bus object, so the shared pointer must let go of it first.
    if (Star_I2C == m_i2c.get())
        Star_I2C = nullptr;
    m_i2c.reset(new I2COperator(kI2cBus, kI2cAddress));
    Star_I2C = m_i2c.get();
    m_seekTimer->setSingleShot(true);
    // The unique connection keeps a repeated initAdpater from making each timeout run the slot
    // twice.
    connect(m_seekTimer, &QTimer::timeout, this, &FMAdapter_ST7708::onSeekTimer, Qt::UniqueConnection);
    connect(m_powerTimer, &QTimer::timeout, this, &FMAdapter_ST7708::onTimer, Qt::UniqueConnection);
    Radio = Tda7708Record{};
    memset(&Tuner, 0, sizeof Tuner);
    // Has to follow the wipe above, which zeroes it; the tune, band, seek and status commands all
    // send it as their first parameter.
    Radio.channel = 1;
}

// A chip that is already up only changes m_poweredBand and signals at once, inside this call. The
// chip itself learns of the new band when onSetLocation runs loadArea. Otherwise reset is held low
// for a second and onTimer carries on.
void FMAdapter_ST7708::powerUp(FMAdapter::PowerUpType type)
{
    if (m_powerState & kPowerReady) {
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

// Clearing the state makes the tuning calls return early and sends the next powerUp through reset
// and download again.
void FMAdapter_ST7708::powerDown()
{
    m_powerState = 0;
    const quint8 standby = 0x11;
    i2cWrite(&standby, 1);
}

void FMAdapter_ST7708::onRecvProtocol(const QByteArray &) {}

// Runs one power-up stage per timeout: release reset, send the image 500 ms later, then read the
// signature every 500 ms. The timer repeats by itself, so a failed read needs no restart.
void FMAdapter_ST7708::onTimer()
{
    if (m_powerState == 0) {
        m_powerState = kPowerReset;
        m_reset->setValue(1);
        m_powerTimer->start(500);
        return;
    }
    if (!(m_powerState & kPowerImage)) {
        downloadBootCode();
        m_powerState |= kPowerImage;
        m_powerTimer->start(500);
        return;
    }
    if (m_powerState & kPowerReady)
        return;

    quint8 signature[4] = {};
    const quint8 address[3] = { 0x62, 0x01, 0x80 };
    i2cWrite(address, 3);
    pauseUs(1000);
    if (Star_I2C)
        Star_I2C->readData(signature, 4);
    const QByteArray bytes(reinterpret_cast<const char *>(signature), 4);
    qDebug() << "Read 7708 Init Sucess data:" << bytes.toHex().toUpper().constData() << " RadioType:" << m_radioType;
    if (quint32(bytesToInt(bytes)) == kSignature) {
        signatureFailures = 0;
        m_powerTimer->stop();
        Star_Cmd_Tuner_Set_BB_IF();
        // Set before the signal because a directly connected slot may tune at once, and the tuning
        // calls return without this bit. The pause likewise has to come before the signal.
        m_powerState |= kPowerReady;
        pauseUs(20000);
        emit powerupInited(m_poweredBand);
        return;
    }
    // The fourth failed read gives up, about 3.5 s after powerUp plus transfer time. State and
    // band are cleared so that a new powerUp starts from reset.
    if (++signatureFailures > 3) {
        m_powerTimer->stop();
        m_powerState = 0;
        m_poweredBand = 0;
        signatureFailures = 0;
        emit powerupFailed();
    }
}

// Records: three address bytes (low five bits of the first, then two), a
// big-endian length and the data; FF FF FF ends the image. Type 3 writes a
// record at once; types 6 and 7 in chunks of 64 bytes whose address counts
// 32-bit words. Each download starts at the first record.
void FMAdapter_ST7708::downloadBootCode()
{
    const QByteArray image = bootImage(m_radioType);
    const auto *p = reinterpret_cast<const quint8 *>(image.constData());
    const bool chunked = m_radioType != FM_ADAPTER_7708;
    int at = 0;
    // Stops at the end mark or when fewer than the five bytes of a record head remain; a record
    // whose data would pass the end of the image is not sent.
    while (at + 5 <= image.size() && !(p[at] == 0xFF && p[at + 1] == 0xFF && p[at + 2] == 0xFF)) {
        const quint32 address = (quint32(p[at] & 0x1F) << 16) | (quint32(p[at + 1]) << 8) | p[at + 2];
        const int len = (p[at + 3] << 8) | p[at + 4];
        const quint8 *data = p + at + 5;
        if (at + 5 + len > image.size())
            break;
        if (!chunked) {
            QByteArray out(reinterpret_cast<const char *>(p + at), 3);
            // The head's three address bytes are reused with the top bits of the first replaced:
            // 01 80 00 goes out as E1 80 00. The length bytes are left out.
            out[0] = char(0xE0 | (p[at] & 0x1F));
            out.append(reinterpret_cast<const char *>(data), len);
            i2cWrite(reinterpret_cast<const quint8 *>(out.constData()), out.size());
        } else {
            // A record of 150 bytes goes out as 64, 64 and 22, with the address rising by 16 words
            // after each full chunk. Only the last chunk can be short.
            quint32 chunkAddress = address;
            for (int done = 0; done < len;) {
                const int n = qMin(kChunk, len - done);
                quint8 out[3 + kChunk];
                out[0] = quint8(0xE0 | ((chunkAddress >> 16) & 0x1F));
                out[1] = quint8(chunkAddress >> 8);
                out[2] = quint8(chunkAddress);
                memcpy(out + 3, data + done, size_t(n));
                i2cWrite(out, 3 + n);
                chunkAddress += quint32(n / 4);
                done += n;
            }
        }
        at += 5 + len;
    }
}

// The area code matters only for the AM mode in loadArea: locations 1 to 3 give mode 5, 4 and 5
// give mode 6, and others keep the previous code. Call it after powerUp has set the band, since
// loadArea picks its limits by m_poweredBand.
void FMAdapter_ST7708::onSetLocation(FMAdapter::RadioArea location)
{
    switch (location) {
    case 1: Radio.areaCode = 3; break;
    case 2: Radio.areaCode = 2; break;
    case 3: Radio.areaCode = 4; break;
    case 4:
    case 5: Radio.areaCode = 0; break;
    default: break;
    }
    m_area = location;
    loadArea();
}

// LoadArea and TunerChangeBand.
void FMAdapter_ST7708::loadArea()
{
    quint16 min = quint16(Radio.bandMin), max = quint16(Radio.bandMax), step = Radio.bandStep;
    const bool fm = m_poweredBand == POWERUP_FM;
    if (fm)
        getFMLocationParams(m_area, min, max, step);
    else
        getAMLocationParams(m_area, min, max, step);
    Radio.bandMin = min;
    Radio.bandMax = max;
    Radio.bandStep = quint8(step);
    // FM seeks in steps of at least 100 kHz: a band step of 5 (50 kHz) is raised to 10 here, while
    // bandStep keeps the 5.
    Radio.seekStep = quint8(fm && step < 10 ? 10 : step);

    qDebug() << "TunerChangeBand" << Radio.channel << (fm ? 1 : 2);
    if (fm) {
        Tuner.bandMode = kBandModeFM;
        // The chip takes kHz, so FM values are multiplied by ten: a lower limit of 8750 is sent as
        // 87500. AM values are in kHz already.
        Star_Cmd_Tuner_Change_Band(1, Radio.bandMin * 10, Radio.bandMax * 10, Radio.seekStep * 10u);
    } else {
        Tuner.bandMode = (Radio.areaCode == 2 || Radio.areaCode == 3 || Radio.areaCode == 4) ? 5 : 6;
        Star_Cmd_Tuner_Change_Band(quint32(Tuner.bandMode), Radio.bandMin, Radio.bandMax, Radio.seekStep);
    }
    pauseUs(10000);
}

void FMAdapter_ST7708::tunerSetFreq(quint32 kHz)
{
    Radio.curFreq = kHz;
    Star_Cmd_Tuner_Tune(kHz);
    pauseUs(10000);
}

// Tunes one step behind the given frequency, then seeks: upward from 9850 with step 10 it starts
// at 9840, sent as 98400 kHz. At or beyond the band edge behind it, it starts from the opposite
// edge instead. The pauses alone block for 110 ms.
void FMAdapter_ST7708::onStartSearch(quint16 frequency, int direct)
{
    if (direct != 1 && direct != -1)
        return;
    m_seekDirection = direct;
    if (m_poweredBand != POWERUP_FM && m_poweredBand != POWERUP_AM) {
        m_frequency = frequency;
        return;
    }
    const bool fm = m_poweredBand == POWERUP_FM;
    const quint16 step = Radio.seekStep;
    quint16 start;
    if (direct == 1)
        start = frequency > Radio.bandMin ? quint16(frequency - step) : quint16(Radio.bandMax);
    else
        start = frequency < Radio.bandMax ? quint16(frequency + step) : quint16(Radio.bandMin);
    tunerSetFreq(fm ? start * 10u : start);
    // TunerSeekOn
    pauseUs(50000);
    Star_Cmd_Tuner_Seek_Start(direct == 1 ? 0 : 2, fm ? step * 10u : step);
    pauseUs(50000);
    m_seekTimer->start(50);
    m_frequency = start;
}

// Sends the seek end only while a direction is set, then clears it, so the frequency setters can
// call this every time and a repeated call sends nothing.
void FMAdapter_ST7708::onEndSearch()
{
    m_seekTimer->stop();
    if (m_seekDirection == 1 || m_seekDirection == -1) {
        m_seekDirection = 0;
        pauseUs(10000);
        Star_Cmd_Tuner_Seek_End();
    }
}

void FMAdapter_ST7708::onSearchAMStation(quint16 frequency)
{
    onSearchFMStation(frequency);
}

// Asks for the next seek step, for AM as well. The seek timer is single-shot, so after each result
// signal the search rests until this or onStartSearch is called.
void FMAdapter_ST7708::onSearchFMStation(quint16 frequency)
{
    if (!(m_powerState & kPowerReady))
        return;
    m_frequency = frequency;
    Star_Cmd_Tuner_Seek_Next();
    m_seekTimer->start(10);
}

// The reading must come before the check, and the check before the signal: for FM the check
// corrects the SNR that is then emitted.
void FMAdapter_ST7708::onSeekTimer()
{
    TunerReadSeekStatus();
    const bool am = m_poweredBand == POWERUP_AM;
    const bool good = checkChannelValid(am);
    // Falls back on the frequency last asked for when the chip reports zero.
    const quint16 reached = Radio.curFreq ? quint16(Radio.curFreq) : m_frequency;
    // AM reads never refresh SNR: its stations are ranked by level.
    if (m_poweredBand == POWERUP_FM)
        emit searchedFMStation(reached, good, Radio.figures.snr);
    else if (am)
        emit searchedAMStation(reached, good, Radio.figures.smeter);
}

void FMAdapter_ST7708::onSetAMFrequency(quint16 frequency)
{
    if (!(m_powerState & kPowerReady))
        return;
    // Ends a running seek before tuning, so that no pending seek timeout reports a station after
    // the new frequency is set.
    onEndSearch();
    m_frequency = frequency;
    tunerSetFreq(frequency);
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_ST7708::onSetFMFrequency(quint16 frequency)
{
    if (!(m_powerState & kPowerReady))
        return;
    onEndSearch();
    m_frequency = frequency;
    tunerSetFreq(frequency * 10u);
    if (m_mute)
        onSetMute(false);
}

// The command's parameter means mono, hence the inversion: stereo on sends 0. Outside FM nothing
// is sent.
void FMAdapter_ST7708::onSetStereoMode(bool stereoMode)
{
    if (m_poweredBand == POWERUP_FM)
        Star_Cmd_Tuner_FM_Stereo_Mode(!stereoMode);
}

void FMAdapter_ST7708::onSetLocMode(bool locMode)
{
    if (locMode)
        Radio.stationFlags |= kStationLocal;
    else
        Radio.stationFlags &= ~kStationLocal;
}

// Mutes through the application's audio, not the tuner chip. sendEvent delivers before it returns
// and takes no ownership, so the event can live on the stack.
void FMAdapter_ST7708::onSetMute(bool mute)
{
    m_mute = mute;
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_RADIO, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
        event.setParams(mute ? ZOV_AUDIO_MUTE : ZOV_AUDIO_UNMUTE, 0);
        QCoreApplication::sendEvent(app, &event);
    }
}

// On false both outputs are left untouched. While a seek step is pending it sends no status
// command.
bool FMAdapter_ST7708::onGetStationStates(bool &validStation, bool &stereo)
{
    if (m_poweredBand == 0 || !(m_powerState & kPowerReady) || m_seekTimer->isActive())
        return false;
    Star_ReadTunerStatus();
    validStation = checkChannelValid(false);
    stereo = (Radio.stationFlags & kStationStereo) != 0;
    return true;
}

// For FM this also rewrites Radio.figures with corrected noise and SNR, so it needs a fresh
// reading before each call.
bool FMAdapter_ST7708::checkChannelValid(bool am)
{
    const bool good = am ? amStationValid(Radio.figures)
                         : fmStationValid(Radio.stationFlags & kStationLocal, &Radio.figures);
    if (good)
        Radio.stationFlags |= kStationGood;
    else
        Radio.stationFlags &= ~kStationGood;
    return good;
}

// Returns true when the chip is stuck, and clears state and band so that the next powerUp does a
// full reset and download. The ping value changes with each call, so a repeated old reply does not
// match.
bool FMAdapter_ST7708::checkRadioErrorState()
{
    const quint32 value = m_pingCounter;
    m_pingCounter = (m_pingCounter + 1) & 0xFFFFFF;
    if (!TunerDSPStuckCheck(value))
        return false;
    qDebug() << "checkRadioErrorState:true!";
    m_powerState = 0;
    m_poweredBand = 0;
    return true;
}

// Shows the figures of the last reading as value/reference; for FM, noise and SNR are as corrected
// by the validity check. With no band powered it uses the AM layout.
QString FMAdapter_ST7708::getSeekDebugString()
{
    const Figures &f = Radio.figures;
    m_seekDebug.clear();
    const QString line = QStringLiteral("%1:%2/%3\n");
    if (m_poweredBand == POWERUP_FM) {
        const bool local = Radio.stationFlags & kStationLocal;
        m_seekDebug += line.arg(QLatin1String("Smeter")).arg(int(f.smeter)).arg(local ? 25 : 15);
        m_seekDebug += line.arg(QLatin1String("Detuning")).arg(int(f.detuning)).arg(local ? 17 : 27);
        m_seekDebug += line.arg(QLatin1String("Multipath")).arg(int(f.multipath)).arg(96);
        m_seekDebug += line.arg(QLatin1String("MpxNoise")).arg(int(f.mpxNoise)).arg(200);
        m_seekDebug += line.arg(QLatin1String("SNR")).arg(int(f.snr)).arg(local ? 56 : 40);
        m_seekDebug += line.arg(QLatin1String("AdjChannel")).arg(int(f.adjChannel)).arg(100);
    } else {
        m_seekDebug += line.arg(QLatin1String("Smeter")).arg(int(f.smeter)).arg(30);
        m_seekDebug += line.arg(QLatin1String("Detuning")).arg(int(f.detuning)).arg(40);
        m_seekDebug += line.arg(QLatin1String("AdjChannel")).arg(int(f.adjChannel)).arg(70);
    }
    m_seekDebug += QStringLiteral("GoodStation:%1\n").arg(Radio.stationFlags & kStationGood ? 1 : 0);
    m_seekDebug += QStringLiteral("Frequency:%1\n").arg(Radio.curFreq);
    return m_seekDebug;
}
