/*
 * Translates tuner operations into MCU command frames and the MCU's reply frames back into
 * signals. Commands go out through writeAction(), which does not wait for an outcome; replies
 * enter through onRecvProtocol(). Search and power-up replies are emitted at once, while a status
 * reply is only stored, for the next onGetStationStates() to read. The stored status counts only
 * while its frequency equals the one last tuned.
 */
#include "FMAdapter_MCU.h"

#include "AppIdDefine.h"
#include "McuRadioCommands.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using namespace McuRadio;

namespace {

// Debug messages are off by default; the warning about short replies gets through.
Q_LOGGING_CATEGORY(lcTunerMcu, "zov.plugin.tunerix.mcu", QtInfoMsg)

const quint8 kGroupPassThrough = 0x50;
const quint8 kCommandPassThrough = 0x24;

// High byte first: 8750 (0x222E) is stored as 22 2E. The target needs room for two bytes.
void putWord(unsigned char *at, quint16 value)
{
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

// Reverses putWord(). The quint8 casts keep bytes from 0x80 up from being sign-extended; the
// caller makes sure that at + 1 is inside the array.
quint16 word(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

} // namespace

FMAdapter_MCU::FMAdapter_MCU(QObject *parent)
    : FMAdapter(parent)
{
}

int FMAdapter_MCU::writeAction(unsigned char command, const unsigned char *data, unsigned char length)
{
    const QByteArray inner = makeProtocolPackage(0, kGroup, command, data, length);
    // The inner frame's size is passed as eight bits, so the whole inner frame must stay within
    // 255 bytes. The methods here send at most six data bytes.
    const QByteArray outer = makeProtocolPackage(0, kGroupPassThrough, kCommandPassThrough,
                                                 reinterpret_cast<const quint8 *>(inner.constData()),
                                                 quint8(inner.size()));
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_RADIO, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
        event.setByteArrayParams(outer);
        // sendEvent() delivers before it returns, which is why the event can live on the stack.
        // The return value below is the same with or without an application to send to.
        QCoreApplication::sendEvent(app, &event);
    }
    return length;
}

void FMAdapter_MCU::writeFlag(unsigned char command, bool flag)
{
    const unsigned char byte = flag ? 1 : 0;
    writeAction(command, &byte, 1);
}

// Sends three words in the order min, max, step. FM in area 3 (7600, 9000, 10) goes out as 1D B0
// 23 28 00 0A.
void FMAdapter_MCU::writeBand(unsigned char command, quint16 min, quint16 max, quint16 step)
{
    unsigned char data[6];
    putWord(data, min);
    putWord(data + 2, max);
    putWord(data + 4, step);
    writeAction(command, data, sizeof data);
}

// The MCU searches by itself and reports every step.
void FMAdapter_MCU::initAdpater() {}
void FMAdapter_MCU::powerDown() {}
void FMAdapter_MCU::onSearchAMStation(quint16) {}
void FMAdapter_MCU::onSearchFMStation(quint16) {}

void FMAdapter_MCU::powerUp(FMAdapter::PowerUpType type)
{
    // The enum's value itself is the data byte, so renumbering PowerUpType would change what the
    // MCU receives.
    const unsigned char byte = static_cast<unsigned char>(type);
    writeAction(CmdPowerUp, &byte, 1);
}

void FMAdapter_MCU::onSetLocation(FMAdapter::RadioArea location)
{
    m_area = location;
    const unsigned char area = static_cast<unsigned char>(location & 0xFF);
    writeAction(CmdArea, &area, 1);
    // One set of variables for both bands: an area without a table keeps
    // what the AM lookup left for the FM one.
    quint16 min = 0, max = 0, step = 0;
    getAMLocationParams(location, min, max, step);
    writeBand(CmdAMBand, min, max, step);
    getFMLocationParams(location, min, max, step);
    writeBand(CmdFMBand, min, max, step);
}

void FMAdapter_MCU::onStartSearch(quint16 frequency, int direct)
{
    unsigned char data[3];
    putWord(data, frequency);
    // Only -1 selects direction 1; any other value, 0 included, gives 2.
    data[2] = direct == -1 ? 1 : 2;
    writeAction(CmdStartSearch, data, sizeof data);
}

void FMAdapter_MCU::onEndSearch()
{
    writeAction(CmdEndSearch, nullptr, 0);
}

void FMAdapter_MCU::onSetAMFrequency(quint16 frequency)
{
    // Kept to match status replies. Both bands share the field, and the built-in tables keep them
    // apart: AM ends at 1710, FM starts at 6500.
    m_lastFrequency = frequency;
    unsigned char data[2];
    putWord(data, frequency);
    writeAction(CmdAMFrequency, data, sizeof data);
}

void FMAdapter_MCU::onSetFMFrequency(quint16 frequency)
{
    m_lastFrequency = frequency;
    unsigned char data[2];
    putWord(data, frequency);
    writeAction(CmdFMFrequency, data, sizeof data);
}

void FMAdapter_MCU::onSetStereoMode(bool stereoMode)
{
    writeFlag(CmdStereoMode, stereoMode);
}

void FMAdapter_MCU::onSetLocMode(bool locMode)
{
    writeFlag(CmdLocMode, locMode);
}

void FMAdapter_MCU::onSetMute(bool mute)
{
    writeFlag(CmdMute, mute);
}

// Returns true even when the outputs are left alone, as happens after a retune until the matching
// reply is in, so callers should preset both. Before the first tuning and reply both frequencies
// are 0 and match, and both outputs become false.
bool FMAdapter_MCU::onGetStationStates(bool &validStation, bool &stereo)
{
    writeAction(CmdStatus, nullptr, 0);
    // The answer comes later: this reports the previous one.
    if (m_lastFrequency == m_reportedFrequency) {
        validStation = m_reportedFlags & 0x01;
        stereo = m_reportedFlags & 0x02;
    }
    return true;
}

void FMAdapter_MCU::onRecvProtocol(const QByteArray &recvBytes)
{
    // Makes the reads of bytes 2 to 4 (group, command, length) valid.
    if (recvBytes.size() <= 6)
        return;
    const quint8 group = quint8(recvBytes.at(2));
    const quint8 command = quint8(recvBytes.at(3));
    // The range test relies on the reply codes lying between ReplyAMStation and ReplyStatus; codes
    // in between without a case end in the default.
    if (group != kGroup || command < ReplyAMStation || command > ReplyStatus)
        return;
    const int length = quint8(recvBytes.at(4));
    // Only a frame that holds all its data bytes, check and end byte.
    if (recvBytes.size() < ZOV_FRAME_MIN_SIZE + length) {
        qCWarning(lcTunerMcu) << "radio reply cut short:" << recvBytes.toHex();
        return;
    }
    // Station and status replies are read up to data byte 2, the power-up reply only at byte 0.
    const int minimum = command == ReplyPowerUp ? 1 : 3;
    if (length == 0 || length < minimum)
        return;
    const QByteArray data = recvBytes.mid(5, length);
    switch (command) {
    case ReplyAMStation:
    case ReplyFMStation: {
        // Quality 0 means nothing was found. The data 05 22 2E in an FM reply emits
        // searchedFMStation(8750, true, 50).
        const int quality = quint8(data.at(0));
        const quint16 frequency = word(data, 1);
        if (command == ReplyAMStation)
            emit searchedAMStation(frequency, quality != 0, quality * 10);
        else
            emit searchedFMStation(frequency, quality != 0, quality * 10);
        break;
    }
    case ReplyPowerUp:
        emit powerupInited(quint8(data.at(0)));
        break;
    case ReplyStatus:
        m_reportedFrequency = word(data, 0);
        m_reportedFlags = quint8(data.at(2));
        break;
    default:
        break;
    }
}
