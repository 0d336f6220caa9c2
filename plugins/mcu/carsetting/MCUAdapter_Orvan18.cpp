/*
 * Turns frames from the serial line into key events, touch packages and a version file, and turns
 * settings and two program events into frames for the box. Incoming frames enter at
 * onRecvMcuProtocol, where a rule table picks the handler by frame type. Outgoing ones are built
 * by makeMCUProtocol and passed to writeDatas. The settings page belongs to m_list; through the
 * CarSettingItems methods the adapter supplies its names and value texts from kOrvan18Items and
 * sends the chosen index. Handlers keep nothing between frames, so each frame is complete in
 * itself.
 */
#include "MCUAdapter_Orvan18.h"

#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

enum Orvan18FrameType : quint8 {
    // from the box
    Orvan18Key = 0x02,
    Orvan18Touch = 0x20,
    Orvan18Version = 0x7F,
    // to the box
    Orvan18Start = 0x81,
    Orvan18Dvr = 0x82,
    Orvan18Setting = 0xA0,
};

// Internal frames of the main program: group 19, command 35 a touch.
const quint8 kOrvan18GroupInput = 19;
const quint8 kOrvan18CommandTouch = 35;
const unsigned kOrvan18DvrEntry = 514;
// Both codes (64 and 65) lie outside the 1 to 28 of kOrvan18Keys, so onKey has to test for them
// before it looks in the table.
enum : quint8 { Orvan18KnobLeft = 0x40, Orvan18KnobRight = 0x41 };
// Ids whose value on the wire differs from the list index; sendSettingToMcu converts them.
enum : int { Orvan18CameraCount = 10, Orvan18FrontCameraTime = 12 };

// Has to equal the literal in the QT_TRANSLATE_NOOP marks below: with another context the lookup
// finds no entry and returns the English source text.
const char kOrvan18Context[] = "MCUAdapter_Orvan18";

// The Qt key of box key codes 1 to 28; 0: none.
const unsigned kOrvan18Keys[28] = {
    Qt::Key_VolumeUp, Qt::Key_VolumeDown, Qt::Key_MediaNext, Qt::Key_MediaPrevious,   // 1..4
    Qt::Key_Mode_switch, Qt::Key_VolumeMute, Qt::Key_Phone, Qt::Key_Call,               // 5..8
    Qt::Key_Hangup, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,                             // 9..12
    Qt::Key_Enter, Qt::Key_Right, Qt::Key_Left, Qt::Key_Back,                           // 13..16
    0, 0, 0, 0, 0, 0, 0, 0,                                                             // 17..24
    Qt::Key_VoiceDial, 0, 0, Qt::Key_Music,                                             // 25..28
};

unsigned orvan18Key(quint8 code)
{
    // Code 1 reads slot 0 and code 28 slot 27. Codes outside the table give 0 like its empty
    // slots, so onKey needs just one test for "no key".
    return code >= 1 && code <= 28 ? kOrvan18Keys[code - 1] : 0;
}

struct Orvan18Item {
    int id;
    const char *name;
    // A function instead of a finished list, so that the texts are translated at each call and
    // follow the language in use then.
    QStringList (*values)();
};

QStringList orvan18Translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QCoreApplication::translate(kOrvan18Context, text);
    return list;
}

QStringList orvan18OffOn()
{
    return orvan18Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Off"),
                               QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "On") });
}

// Looked up by id, not by position, as the ids jump from 0 to 7. The order of the value texts is
// part of the protocol: the index of a text is what sendSettingToMcu starts from, so a text put in
// between shifts the values after it.
const Orvan18Item kOrvan18Items[] = {
    { 0, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Reversing camera"), [] {
          return orvan18Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Retrofit Camera"),
                                     QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Original Camera"),
                                     QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "360") });
      } },
    { 7, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Radar"), orvan18OffOn },
    { 8, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Trajectory"), orvan18OffOn },
    { 9, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Reversing mode"), [] {
          return orvan18Translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "CAN Active"),
                                     QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "12V Active"),
                                     QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "P Key Active") });
      } },
    { Orvan18CameraCount, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "360 camera"), [] {
          // Texts "1" to "15"; index 0 stands for one camera, hence the + 1 when it is sent.
          QStringList list;
          for (int i = 1; i <= 15; ++i)
              list << QString::number(i);
          return list;
      } },
    { 11, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Front camera"), orvan18OffOn },
    { Orvan18FrontCameraTime, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Front camera time"), [] {
          // Has to stay in step with the (index + 1) * 5 of sendSettingToMcu, which does not read
          // these texts.
          return QStringList{ QStringLiteral("5 s"), QStringLiteral("10 s"), QStringLiteral("15 s") };
      } },
    { 13, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "Speech button"), orvan18OffOn },
    { 14, QT_TRANSLATE_NOOP("MCUAdapter_Orvan18", "DVR"), orvan18OffOn },
};

// Returns a pointer into the static table, or null for an unknown id, which the callers turn into
// an empty name or list.
const Orvan18Item *orvan18Item(int id)
{
    for (const Orvan18Item &item : kOrvan18Items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

// The launcher's AV-in entry gives way to the DVR entry; both events are
// posted, so the launcher sees them after the adapter exists.
MCUAdapter_Orvan18::MCUAdapter_Orvan18(QObject *parent)
    : RaiseFramed<MCUAdapter>(parent)
    , m_list(*CarSettingFamily::of(18), this, this)
{
    setWritePackageIntval(m_list.family()->writeInterval);
    m_list.addLauncherEntry();
}

MCUAdapter_Orvan18::~MCUAdapter_Orvan18() = default;

void MCUAdapter_Orvan18::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QByteArray MCUAdapter_Orvan18::makeMCUProtocol(unsigned char type, const char *data, unsigned char length)
{
    // Null data gives a frame without data bytes, whatever length says.
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data), data ? length : 0);
}

void MCUAdapter_Orvan18::sendFrame(quint8 type, const QByteArray &data)
{
    // The size is cut to 8 bits, so data may hold 255 bytes at most; the callers here send 1 and
    // 4.
    writeDatas(makeMCUProtocol(type, data.constData(), quint8(data.size())));
}

QString MCUAdapter_Orvan18::setItemName(int id) const
{
    const Orvan18Item *item = orvan18Item(id);
    return item ? QCoreApplication::translate(kOrvan18Context, item->name) : QString();
}

QStringList MCUAdapter_Orvan18::setItemValueTexts(int id) const
{
    const Orvan18Item *item = orvan18Item(id);
    return item ? item->values() : QStringList();
}

//   0xA0: id, value - the index, except "360 camera" (index + 1, the number
//   of cameras) and "Front camera time" (seconds: 5, 10, 15)
void MCUAdapter_Orvan18::sendSettingToMcu(int id, int valueIndex)
{
    // Index 3 of "360 camera" goes out as 4, index 1 of "Front camera time" as 10, and "On" of
    // "Radar" as 1.
    int value = valueIndex;
    if (id == Orvan18CameraCount)
        value = valueIndex + 1;
    else if (id == Orvan18FrontCameraTime)
        value = (valueIndex + 1) * 5;
    const char data[2] = { char(id), char(value) };
    writeDatas(makeMCUProtocol(Orvan18Setting, data, 2));
}

void MCUAdapter_Orvan18::translateApp()
{
    m_list.translateApp();
}

void MCUAdapter_Orvan18::zovAppStateChange(quint64, quint64)
{
}

void MCUAdapter_Orvan18::onRecvAppProtocol(const QByteArray &)
{
}

void MCUAdapter_Orvan18::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

//   0x81: 01 - the unit is up
void MCUAdapter_Orvan18::onInited()
{
    sendFrame(Orvan18Start, QByteArray(1, 0x01));
    m_list.initPage();
}

//   0x82: 01 0A 00 00 - the DVR entry opened
void MCUAdapter_Orvan18::showApp(unsigned appId)
{
    if (appId == kOrvan18DvrEntry)
        sendFrame(Orvan18Dvr, QByteArray::fromHex("010a0000"));
}

void MCUAdapter_Orvan18::onRecvMcuProtocol(const QByteArray &frame)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan18::*)(const quint8 *, int)>;
    // The number beside a type matches what its handler reads: onKey goes up to d[1], onTouch up
    // to d[4]. A handler that reads further needs a larger number here. The version text has no
    // fixed size, so its entry has 0 and the handler works from n.
    static const Rule rules[] = {
        { Orvan18Key, 2, &MCUAdapter_Orvan18::onKey },
        { Orvan18Touch, 5, &MCUAdapter_Orvan18::onTouch },
        { Orvan18Version, 0, &MCUAdapter_Orvan18::onVersion },
    };
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    // The data starts at the fourth byte, so the handlers count from d[0]. The pointer leads into
    // the frame itself and must not be kept after the call.
    if (const Rule *rule = RaiseFrame::ruleFor(frame, length, rules, "MCUAdapter_Orvan18"))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(frame.constData()) + 3, length);
}

//   d[0] key code, d[1] state: 0 released, 1 pressed, 2 pressed and
//   repeating; for the knob (0x40 left, 0x41 right) d[1] is the number of
//   steps, each a press without a release
void MCUAdapter_Orvan18::onKey(const quint8 *d, int)
{
    ZovApplication *app = ZovApplication::instance();
    const quint8 code = d[0];
    const quint8 state = d[1];
    // Comes before the state check because d[1] is a count here and may exceed 2: 0x41 with 3
    // gives three presses of Right, with 0 none.
    if (code == Orvan18KnobLeft || code == Orvan18KnobRight) {
        const unsigned key = code == Orvan18KnobLeft ? Qt::Key_Left : Qt::Key_Right;
        for (int step = 0; step < state; ++step)
            app->simulateKey(key, true, false);
        return;
    }
    const unsigned key = orvan18Key(code);
    if (key == 0 || state > 2)
        return;
    // State 0 becomes (false, false), 1 (true, false) and 2 (true, true) for pressed and
    // repeating.
    app->simulateKey(key, state != 0, state == 2);
}

//   d[0..1] x, d[2..3] y, screen pixels, low byte first; d[4] 1 pressed,
//   2 moved, 0 lifted. The main program takes state, x high, x low, y high,
//   y low, with 3 for lifted.
void MCUAdapter_Orvan18::onTouch(const quint8 *d, int)
{
    const quint8 state = d[4];
    if (state > 2)
        return;
    // The byte pairs change places: 20 03 E0 01 with state 1 is x 800, y 480 and leaves as 1, 03,
    // 20, 01, E0.
    const quint8 data[5] = { quint8(state == 0 ? 3 : state), d[1], d[0], d[3], d[2] };
    emit sendProtocolToCoreApp(makeProtocolPackage(0, kOrvan18GroupInput, kOrvan18CommandTouch, data, 5));
}

// The text goes into the file as it stands (no shell sees it).
void MCUAdapter_Orvan18::onVersion(const quint8 *d, int n)
{
    // The length is passed along because the data need not end in a zero byte; n is not negative
    // here, as onRecvMcuProtocol drops such frames.
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(reinterpret_cast<const char *>(d), n));
}
