/*
 * Drives the tuner chip with I2C commands and a reset line, on timers in place of a thread.
 * initAdpater has to come first, since it creates the bus object and connects both timers. powerUp
 * then starts a two-tick sequence in onTimer that ends with powerupInited, and until then tuning
 * and property writes are refused. A search step tunes one frequency and arms the seek timer,
 * whose slot reads the result and emits it as a station signal. The band, the power state and the
 * pending frequency are what the calls share.
 */
#include "FMAdapter_Zov4730.h"

#include "GPIOOperater.h"
#include "I2COperator.h"

#include <QTimer>

#include <unistd.h>

namespace {

const int kSiResetGpio = 36;
const unsigned char kSiI2cBus = 2;
const unsigned char kSiAddress = 0x22;
const unsigned char kSiAddressC6 = 0xC6;

const quint8 kSiPowerUp = 0x01;
const quint8 kSiPowerDown = 0x11;
const quint8 kSiSetProperty = 0x12;
const quint8 kSiFmRsqStatus = 0x23;
const quint8 kSiStatusBit = 0x02;   // tune command | 2 = its status command

const quint16 kSiPropDeemphasis = 0x1100;
const quint16 kSiPropStereoBlend = 0x1105;
const quint16 kSiPropMonoBlend = 0x1106;
const quint16 kSiPropSnrThreshold = 0x1403;
const quint16 kSiPropRssiThreshold = 0x1404;
const quint16 kSiPropHardMute = 0x4001;

const quint8 kSiClearToSend = 0x80;
const int kSiCtsRounds = 256;
const int kSiCtsFailures = 3;

const int kSiStatePowered = 0x02;

} // namespace

FMAdapter_Zov4730::FMAdapter_Zov4730(QObject *parent)
    : FMAdapter(parent)
    , m_powerTimer(new QTimer(this))
    , m_seekTimer(new QTimer(this))
{
    m_powerTimer->setObjectName(QStringLiteral("powerTimer"));
    m_seekTimer->setObjectName(QStringLiteral("seekTimer"));
}

FMAdapter_Zov4730::~FMAdapter_Zov4730() = default;

void FMAdapter_Zov4730::initAdpater()
{
    const unsigned char address = getAdapterType() == FM_ADAPTER_4730_C6 ? kSiAddressC6 : kSiAddress;
    // A second call replaces the bus object, so a changed adapter type picks up its address, while
    // the reset line object is kept.
    m_i2c.reset(new I2COperator(kSiI2cBus, address));
    if (!m_reset) {
        m_reset.reset(new GPIOOperater(kSiResetGpio));
        m_reset->setDir("out");
    }
    m_seekTimer->setSingleShot(true);
    // UniqueConnection keeps a repeated init from running the slots twice per timeout.
    connect(m_seekTimer, &QTimer::timeout, this, &FMAdapter_Zov4730::onSeekTimer, Qt::UniqueConnection);
    connect(m_powerTimer, &QTimer::timeout, this, &FMAdapter_Zov4730::onTimer, Qt::UniqueConnection);
}

bool FMAdapter_Zov4730::powered() const
{
    // The state goes 0, 1, then 1 | 2 = 3, so the bit test is true only after the second tick of
    // onTimer.
    return m_state & kSiStatePowered;
}

void FMAdapter_Zov4730::powerUp(FMAdapter::PowerUpType type)
{
    // A search step left from the previous band must not report into the new one.
    m_seekTimer->stop();
    if (m_reset)
        m_reset->setValue(0);
    m_band = type;
    // Clearing the state makes powered() false, which blocks tune and setProperty while the chip
    // is in reset.
    m_state = 0;
    m_powerTimer->start(1);
}

// Reset released, 50 ms later the power-up command, 10 ms for the chip.
void FMAdapter_Zov4730::onTimer()
{
    if (m_state == 0) {
        m_state = 1;
        if (m_reset)
            m_reset->setValue(1);
        // Restarts the same repeating timer with the longer interval; the next tick passes this
        // branch because the state is now 1.
        m_powerTimer->start(50);
        return;
    }
    m_powerTimer->stop();
    if (powered())
        return;
    // Clear-to-send interrupt, GPO2 output, crystal; FM or AM receive; analog out.
    const char bytes[] = { char(kSiPowerUp), char(m_band == POWERUP_AM ? 0xD1 : 0xD0), 0x05 };
    // Written directly and not through command(): its poll would return at once, as the powered
    // bit is not set yet. The fixed sleep below takes its place.
    if (m_i2c)
        m_i2c->writeData(reinterpret_cast<const unsigned char *>(bytes), 3);
    // Set before the signal goes out, so that a directly connected slot can already tune.
    m_state |= kSiStatePowered;
    usleep(10000);
    emit powerupInited(m_band);
}

// The status byte until it reads exactly clear-to-send; the third failed
// read or 256 rounds end it. Only on a powered chip.
quint8 FMAdapter_Zov4730::waitClearToSend()
{
    quint8 status = 0;
    if (!powered() || !m_i2c)
        return status;
    // Failures add up over the whole poll; a good read in between does not reset the count.
    int failures = 0;
    for (int round = 0; round < kSiCtsRounds; ++round) {
        // With 256 rounds the sleeps alone can block the calling thread for 12.8 ms.
        usleep(50);
        if (m_i2c->readData(&status, 1) != 1) {
            if (++failures >= kSiCtsFailures)
                break;
            continue;
        }
        // The whole byte is compared, so 0x81 keeps the poll going although its top bit is set.
        if (status == kSiClearToSend)
            break;
    }
    return status;
}

// Writes one command and polls for clear-to-send when the write went through.
bool FMAdapter_Zov4730::command(const QByteArray &bytes)
{
    if (!m_i2c)
        return false;
    if (m_i2c->writeData(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()) < 0)
        return false;
    // The poll's result is dropped: true means that the command was written, not that the chip
    // became ready.
    waitClearToSend();
    return true;
}

bool FMAdapter_Zov4730::setProperty(quint16 property, quint16 value)
{
    if (!powered())
        return false;
    // High bytes go first: property 0x1403 with value 5 is sent as 12 00 14 03 00 05.
    const char bytes[] = { char(kSiSetProperty), 0, char(property >> 8), char(property), char(value >> 8),
                           char(value) };
    return command(QByteArray(bytes, sizeof bytes));
}

bool FMAdapter_Zov4730::tune(int mode, quint16 frequency)
{
    if (!powered()) {
        // Before power-up the frequency is only recorded; onTimer does not send it.
        m_pending = frequency;
        return false;
    }
    // The tune command must fit the powered band. A mismatch leaves the pending frequency as it
    // was.
    if ((mode == RADIO_MODE_FM && m_band != POWERUP_FM) || (mode == RADIO_MODE_AM && m_band != POWERUP_AM))
        return false;
    m_pending = frequency;
    // FM at 101.10 MHz is 10110 in 10 kHz units, or 0x277E, and goes out as 20 00 27 7E 00.
    const char bytes[] = { char(mode), 0, char(frequency >> 8), char(frequency), 0 };
    command(QByteArray(bytes, sizeof bytes));
    return true;
}

bool FMAdapter_Zov4730::searchStep(int mode, quint16 frequency)
{
    if (!powered())
        return false;
    tune(mode, frequency);
    // Starting a running timer restarts it, so of two steps within 50 ms only the later one is
    // reported.
    m_seekTimer->start(50);
    return true;
}

void FMAdapter_Zov4730::powerDown()
{
    const char bytes[] = { char(kSiPowerDown) };
    command(QByteArray(bytes, 1));
}

void FMAdapter_Zov4730::onRecvProtocol(const QByteArray &) {}

void FMAdapter_Zov4730::onSetLocation(FMAdapter::RadioArea location)
{
    // Nothing is stored, so a call on AM or before power-up has no later effect.
    if (m_band != POWERUP_FM)
        return;
    // 75 us in the Americas' areas, 50 us elsewhere.
    setProperty(kSiPropDeemphasis, (location == 4 || location == 5) ? 2 : 1);
}

void FMAdapter_Zov4730::onStartSearch(quint16 frequency, int)
{
    // The direction is ignored: each call tests just the given frequency, and moving on to the
    // next is up to the caller.
    searchStep(m_band == POWERUP_AM ? RADIO_MODE_AM : RADIO_MODE_FM, frequency);
}

void FMAdapter_Zov4730::onEndSearch() {}

void FMAdapter_Zov4730::onSearchAMStation(quint16 frequency)
{
    searchStep(RADIO_MODE_AM, frequency);
}

void FMAdapter_Zov4730::onSearchFMStation(quint16 frequency)
{
    searchStep(RADIO_MODE_FM, frequency);
}

// The tune status of the powered band: the frequency reached (the pending
// one when it reads 0), the valid-channel bit and the SNR.
void FMAdapter_Zov4730::onSeekTimer()
{
    int mode;
    if (m_band == POWERUP_FM)
        mode = RADIO_MODE_FM;
    else if (m_band == POWERUP_AM)
        mode = RADIO_MODE_AM;
    else
        return;
    quint16 frequency = m_pending;
    bool found = false;
    int quality = 0;
    // The status command derives from the tune command: 0x20 | 2 = 0x22 for FM, 0x40 | 2 = 0x42
    // for AM.
    const char request[] = { char(mode | kSiStatusBit), 0x01 };
    unsigned char reply[8] = {};
    // command() fails without a bus object, so the read after it never sees a null pointer.
    if (powered() && command(QByteArray(request, 2)) && m_i2c->readData(reply, 8) == 8) {
        const quint16 reached = quint16((reply[2] << 8) | reply[3]);
        if (reached != 0)
            frequency = reached;
        found = reply[1] & 0x01;
        quality = reply[5];
    }
    // Emitted even when the status could not be read, then with found false and quality 0, so that
    // the searching side still gets its answer.
    if (mode == RADIO_MODE_FM)
        emit searchedFMStation(frequency, found, quality);
    else
        emit searchedAMStation(frequency, found, quality);
}

void FMAdapter_Zov4730::onSetAMFrequency(quint16 frequency)
{
    // A direct frequency choice cancels the report of a search step still under way.
    m_seekTimer->stop();
    tune(RADIO_MODE_AM, frequency);
    // Choosing a frequency ends a mute; this comes after the tune, so the sound returns on the new
    // frequency.
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_Zov4730::onSetFMFrequency(quint16 frequency)
{
    m_seekTimer->stop();
    tune(RADIO_MODE_FM, frequency);
    if (m_mute)
        onSetMute(false);
}

void FMAdapter_Zov4730::onSetStereoMode(bool stereoMode)
{
    if (m_band != POWERUP_FM)
        return;
    // Both blend points are signal thresholds: 0 is met by any signal and gives stereo, 127 is out
    // of reach and forces mono.
    const quint16 threshold = stereoMode ? 0 : 127;
    setProperty(kSiPropStereoBlend, threshold);
    setProperty(kSiPropMonoBlend, threshold);
}

void FMAdapter_Zov4730::onSetLocMode(bool locMode)
{
    if (m_band != POWERUP_FM)
        return;
    // Local mode asks for a stronger, cleaner signal before the chip marks a channel valid, which
    // is the bit onSeekTimer reads.
    setProperty(kSiPropSnrThreshold, locMode ? 5 : 2);
    setProperty(kSiPropRssiThreshold, locMode ? 18 : 12);
}

// The chip mutes itself: hard mute on both channels.
void FMAdapter_Zov4730::onSetMute(bool mute)
{
    // Remembered even if the chip is not powered and the property write is refused.
    m_mute = mute;
    setProperty(kSiPropHardMute, mute ? 3 : 0);
}

// The received-signal status of a powered FM chip: valid channel and pilot.
// Nothing to report while a search step waits for its status.
bool FMAdapter_Zov4730::onGetStationStates(bool &validStation, bool &stereo)
{
    if (m_seekTimer->isActive())
        return false;
    // From here on true can also come back with both outputs untouched, so the caller should set
    // them beforehand.
    if (m_band != POWERUP_FM || !powered() || !m_i2c)
        return true;
    const unsigned char request[] = { kSiFmRsqStatus, 0x01 };
    if (m_i2c->writeData(request, 2) < 0)
        return true;
    usleep(100);
    unsigned char reply[8] = {};
    if (m_i2c->readData(reply, 8) != 8)
        return true;
    validStation = reply[2] & 0x01;
    stereo = reply[3] & 0x80;
    return true;
}
