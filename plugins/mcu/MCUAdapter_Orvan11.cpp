/*
 * Finds and checks the frames of a serial box, turns key, touch and version frames into actions of
 * the main program, and sends status, screen, camera and FM frames back. findPackageStartSig,
 * getPackageSize and isAvaliablePackage locate, measure and check a frame in m_recvBuffer;
 * onRecvMcuProtocol then sorts a whole frame by its command. Two timers repeat the status and the
 * camera settings, each until a received frame of the same command stops it. The held key, the
 * version text and the settings window are shared by all instances, while settings and timer ids
 * belong to one.
 */
#include "MCUAdapter_Orvan11.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "Orvan11SettingWindow.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimerEvent>

#include <cstring>

namespace {

// Status and Camera travel both ways, the box answering with the command it acknowledges. The
// version commands must stay consecutive, since the distance from the first one gives the piece's
// place in the text.
enum : quint8 {
    Orvan11Status = 0x00,
    Orvan11Screen = 0x02,
    Orvan11Key = 0x05,
    Orvan11Camera = 0x06,
    Orvan11VersionFirst = 0x07,
    Orvan11VersionLast = 0x0B,
    Orvan11Touch = 0x32,
    Orvan11Fm = 0x72,
};

enum : unsigned { Orvan11ExitApp = APP_ID_MCU_SUB_FIRST };   // 513
enum : quint64 { Orvan11BtCallBit = 0x1000000, Orvan11OtherCallBit = 0x2000000 };

const int kOrvan11RetryMs = 200;
const int kOrvan11VersionPiece = 8;

// Process-wide, as the box's version arrives in pieces.
Orvan11SettingWindow *s_orvan11Window = nullptr;
quint8 s_orvan11LastKey = 0;
// The extra byte stays zero: the last piece fills bytes 32 to 39, so the text ends even when all
// 40 characters are used.
char s_orvan11Version[5 * kOrvan11VersionPiece + 1] = {};

// Key bits of the box -> key number of the main program's key map.
quint8 orvan11KeyOfBits(quint8 bits)
{
    // The pattern is matched whole, not bit by bit: 0x07 is a key of its own, not keys 1, 2 and 3
    // together. A pattern such as 0x03 gives 0, which onKey takes as no new key.
    switch (bits) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x04: return 3;
    case 0x07: return 23;
    case 0x08: return 4;
    case 0x20: return 5;
    case 0x40: return 6;
    default: return 0;
    }
}

} // namespace

MCUAdapter_Orvan11::MCUAdapter_Orvan11() = default;

MCUAdapter_Orvan11::~MCUAdapter_Orvan11() = default;

int MCUAdapter_Orvan11::getPackageMinSize()
{
    return 5;
}

// A 0D that ends the buffer may be the first half of a 0D 24 pair: it is
// where the next read goes on, not noise to clear.
int MCUAdapter_Orvan11::findPackageStartSig(int from)
{
    const int size = m_recvBuffer.size();
    for (int i = qMax(from, 0); i < size; ++i) {
        if (quint8(m_recvBuffer.at(i)) == 0x0D && (i + 1 == size || quint8(m_recvBuffer.at(i + 1)) == 0x24))
            return i;
    }
    return -1;
}

int MCUAdapter_Orvan11::getPackageSize(int start)
{
    if (start < 0 || start + 2 >= m_recvBuffer.size())
        return -1;
    // The length byte counts command and data; two start bytes, the length byte itself and the sum
    // add four, so L = 3 makes 7 bytes.
    return quint8(m_recvBuffer.at(start + 2)) + 4;
}

bool MCUAdapter_Orvan11::isAvaliablePackage(int start, int end, int size)
{
    if (end < 0 || end >= m_recvBuffer.size())
        return false;
    // The sum leaves out the start bytes and itself: in a frame of 7 bytes it covers the four from
    // index 2.
    return quint8(m_recvBuffer.at(end)) == makeMcuProtocolCheckSum(m_recvBuffer, start + 2, size - 3);
}

void MCUAdapter_Orvan11::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

quint8 MCUAdapter_Orvan11::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    if (count <= 0 || start < 0 || start > bytes.size() - count)
        return 0xFF;
    quint8 x = 0;
    for (int i = start; i < start + count; ++i)
        x ^= quint8(bytes.at(i));
    return quint8(~x);
}

quint8 MCUAdapter_Orvan11::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return makeMcuProtocolCheckSum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan11::makeMcuProtocol(char command, const char *data, unsigned char count)
{
    QByteArray frame;
    frame.reserve(count + 5);
    // count may be 254 at most, as 255 would wrap the length byte to 0. A null data pointer needs
    // a count of 0, or the length would include bytes that are not appended.
    frame.append(char(0x0D)).append(char(0x24)).append(char(count + 1)).append(command);
    if (data && count)
        frame.append(data, count);
    frame.append(char(makeMcuProtocolCheckSum(frame, 2, frame.size() - 2)));
    return frame;
}

Orvan11SettingWindow *MCUAdapter_Orvan11::settingWindow()
{
    return s_orvan11Window;
}

//   0D 24 03 00 01 FF 02
void MCUAdapter_Orvan11::retrySendStartupStatus()
{
    writeDatas(makeMcuProtocol(char(Orvan11Status), "\x01\xFF", 2));
}

void MCUAdapter_Orvan11::onInited()
{
    if (!s_orvan11Window)
        s_orvan11Window = new Orvan11SettingWindow;
    s_orvan11Window->setConfig(&m_config);
    connect(s_orvan11Window, &Orvan11SettingWindow::settingChange, this, &MCUAdapter_Orvan11::onSettingChange,
            Qt::UniqueConnection);
    m_config.loadConfig(FileSystemService::GetUserDataAbsolutePath(QStringLiteral("SettingOrvan11.config")));
    // Stopping first keeps a second start from losing the id of a running timer. The first status
    // goes out one interval later, not here.
    stopTimer(m_statusTimerId);
    m_statusTimerId = startTimer(kOrvan11RetryMs);

    AppendAppTitle(Orvan11ExitApp, AppTitleFromAppId(APP_ID_EXIT));
    auto *icon = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
    icon->setParams(Orvan11ExitApp, 0);
    icon->setStringParams(QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/mycar_di_n.png"),
                                                      QStringLiteral(":/launcher/mycar_di_h.png")));
    QCoreApplication::postEvent(ZovApplication::instance(), icon);
}

// The repeat builds the camera frame anew from m_config, so a setting changed while the answer is
// awaited goes out with the next tick.
void MCUAdapter_Orvan11::timerEvent(QTimerEvent *event)
{
    MCUAdapter::timerEvent(event);
    if (m_statusTimerId != 0 && event->timerId() == m_statusTimerId)
        retrySendStartupStatus();
    else if (m_settingTimerId != 0 && event->timerId() == m_settingTimerId)
        onSettingChange(1);
}

// An id of 0 means no timer runs; zeroing it through the reference makes a second stop harmless
// and keeps timerEvent from matching an old id.
void MCUAdapter_Orvan11::stopTimer(int &timerId)
{
    if (timerId == 0)
        return;
    killTimer(timerId);
    timerId = 0;
}

//   0D 24 02 02 05 FA: the box's own screen
void MCUAdapter_Orvan11::showApp(unsigned appId)
{
    if (appId == Orvan11ExitApp)
        writeDatas(makeMcuProtocol(char(Orvan11Screen), "\x05", 1));
}

void MCUAdapter_Orvan11::translateApp()
{
    TranslateAppTitle(Orvan11ExitApp, AppTitleFromAppId(APP_ID_EXIT));
    if (s_orvan11Window)
        s_orvan11Window->retranslateUi();
}

// A call began (0x30) or ended (0x31), when one call bit alone changed.
void MCUAdapter_Orvan11::zovAppStateChange(quint64 states, quint64 changed)
{
    if (changed != Orvan11BtCallBit && changed != Orvan11OtherCallBit)
        return;
    const char value = (states & changed) ? '\x30' : '\x31';
    writeDatas(makeMcuProtocol(char(Orvan11Screen), &value, 1));
}

void MCUAdapter_Orvan11::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_Orvan11::onRecvMcuProtocol(const QByteArray &frame)
{
    // Bytes 4 to L+2 are the data; a frame handed over short is not read.
    if (frame.size() < 5)
        return;
    const int length = quint8(frame.at(2));
    if (frame.size() < length + 4)
        return;
    const quint8 command = quint8(frame.at(3));
    auto byteAt = [&frame](int i) { return quint8(frame.at(i)); };

    // Each case checks the length before it reads, because byte L + 3 is already the sum: a key
    // needs bytes 4 and 5 (L at least 3), a touch bytes 4 to 9 (L at least 7).
    switch (command) {
    case Orvan11Status:
        if (length == 3 && byteAt(4) == 0xFF && byteAt(5) == 0xFF)
            stopTimer(m_statusTimerId);
        return;
    case Orvan11Camera:
        if (length >= 2 && byteAt(4) == 0xFF)
            stopTimer(m_settingTimerId);
        return;
    case Orvan11Key:
        if (length >= 3)
            onKey(byteAt(5));
        return;
    case Orvan11Touch:
        if (length >= 7)
            onTouch(frame);
        return;
    default:
        break;
    }
    if (command >= Orvan11VersionFirst && command <= Orvan11VersionLast && length == 9)
        onVersionPiece(command, frame);
}

// 0 releases the stored key; a known bit pattern presses its key; any other
// pattern repeats the stored key (held).
void MCUAdapter_Orvan11::onKey(quint8 bits)
{
    // The patterns 0x01, 0x03, 0x00 send press 1, press 1, release 1; a further 0x00 sends
    // nothing, as the stored key is then 0.
    if (bits == 0) {
        if (s_orvan11LastKey != 0)
            sendKey(3, s_orvan11LastKey);
        s_orvan11LastKey = 0;
        return;
    }
    const quint8 key = orvan11KeyOfBits(bits);
    if (key != 0)
        s_orvan11LastKey = key;
    if (s_orvan11LastKey != 0)
        sendKey(1, s_orvan11LastKey);
}

void MCUAdapter_Orvan11::sendKey(quint8 action, quint8 key)
{
    const quint8 data[2] = { action, key };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, 19, 33, data, 2));
}

//   byte 5 action, bytes 6-7 x, bytes 8-9 y, little-endian
void MCUAdapter_Orvan11::onTouch(const QByteArray &frame)
{
    int type = 0;
    // 2, 5 and 3 are Qt's event numbers for mouse press, move and release.
    switch (quint8(frame.at(5))) {
    case 0x61: type = 2; break;   // press
    case 0xA1: type = 5; break;   // move
    case 0xE1: type = 3; break;   // release
    default: return;
    }
    const int x = quint8(frame.at(6)) | quint8(frame.at(7)) << 8;
    const int y = quint8(frame.at(8)) | quint8(frame.at(9)) << 8;
    ZovApplication::instance()->simulateMouse(type, x, y);
}

// Pieces 0x07 to 0x0B of eight bytes; the last one completes the text, which
// goes to "/tmp/mcu_version" and starts the camera settings exchange.
void MCUAdapter_Orvan11::onVersionPiece(quint8 command, const QByteArray &frame)
{
    // onRecvMcuProtocol lets only commands 0x07 to 0x0B with eight data bytes through, which keeps
    // the copy inside both buffers: piece 0x09 goes to offset 16.
    std::memcpy(s_orvan11Version + (command - Orvan11VersionFirst) * kOrvan11VersionPiece, frame.constData() + 4,
                kOrvan11VersionPiece);
    if (command != Orvan11VersionLast)
        return;
    const QString version = QString::fromLatin1(s_orvan11Version, int(qstrnlen(s_orvan11Version, 40)));
    qDebug() << "mcu version:" << version;
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), version);
    stopTimer(m_settingTimerId);
    m_settingTimerId = startTimer(kOrvan11RetryMs);
    // The first camera frame goes out at once; the timer repeats it until a camera frame whose
    // data starts with FF arrives.
    onSettingChange(1);
}

QByteArray MCUAdapter_Orvan11::cameraFrame(const ZovIniConfig &config)
{
    // With nothing stored only the two reverse settings are on, so the frame is 0D 24 07 06 00 00
    // 00 00 00 03 FD.
    const char data[6] = {
        char(config.value(QStringLiteral("CameraType"), 0u).toUInt()),
        0,
        0,
        char((config.value(QStringLiteral("FrontCamera"), false).toBool() ? 0x01 : 0)
             | (config.value(QStringLiteral("RightCamera"), false).toBool() ? 0x02 : 0)),
        0,
        char((config.value(QStringLiteral("ReverseTrack"), true).toBool() ? 0x01 : 0)
             | (config.value(QStringLiteral("ReverseRader"), true).toBool() ? 0x02 : 0)),
    };
    return makeMcuProtocol(char(Orvan11Camera), data, 6);
}

QByteArray MCUAdapter_Orvan11::fmFrame(const ZovIniConfig &config)
{
    const unsigned frequency = config.value(QStringLiteral("TransmiterFreq"), 97800u).toUInt();
    const char data[3] = {
        char(config.value(QStringLiteral("FMTransmiter"), false).toBool() ? 1 : 0),
        char(frequency >> 8),
        char(frequency),
    };
    return makeMcuProtocol(char(Orvan11Fm), data, 3);
}

// Both groups send both frames, the camera frame first.
void MCUAdapter_Orvan11::onSettingChange(int groups)
{
    // The values are read from m_config at this moment, so a change has to be stored before this
    // is called. The FM frame goes out once per call; no timer repeats it.
    if (groups & 1)
        writeDatas(cameraFrame(m_config));
    if (groups & 2)
        writeDatas(fmFrame(m_config));
}
