/*
 * Turns the box's frames into keys, touches, clock, a version file and a display data set, and
 * drives the GPIO that switches the display. onInited asks for version, clock and panel timing;
 * the timing request is repeated by a timer until onDisplayTiming gets a usable answer or the
 * repeats run out. Home presses from the box (onKey) and the steering wheel (filterKey) meet in
 * homeKey, which shares m_homeHeld, m_longPressKey and the long-press timer with onLongPressTimer.
 * Whichever of release and timeout comes first uses up the pending press, so one hold gives either
 * a click or a switch.
 */
#include "MCUAdapter_Orvan24.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "CarSettingBox.h"
#include "GPIOOperater.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

enum Orvan24FrameType : quint8 {
    // from the box
    Orvan24Key = 0x02,
    Orvan24Clock = 0x04,
    Orvan24Touch = 0x05,
    Orvan24Version = 0x71,
    // Has the same value as Orvan24DisplayRequest: request and answer share a type, and only the
    // direction tells them apart.
    Orvan24DisplayTiming = 0xFD,
    // to the box
    Orvan24Request = 0xF1,
    Orvan24DisplayRequest = 0xFD,
    Orvan24Setting = 0xCF,
};

// Size of the timing block, used both for the layout and for the zero-filled request.
const int kOrvan24DisplayBytes = 26;
const unsigned short kOrvan24DisplayGpio = 98;
const unsigned kOrvan24CameraItem = 0xA0;

// Shared by all adapters of this class and read again at each Home press, whereas the request
// interval below is read once, in the constructor.
int s_orvan24LongPressMs = 1000;
int s_orvan24DisplayRequestMs = 500;

const char kOrvan24Context[] = "MCUAdapter_Orvan24";

// The Qt key of a box key code (4 to 26); Qt::Key_unknown for the rest.
unsigned orvan24Key(quint8 code)
{
    // Codes 6 to 15 and 24 have no key and end in the default, like those outside 4 to 26.
    switch (code) {
    case 4: return Qt::Key_Home;
    case 5: return Qt::Key_Back;
    case 16: return Qt::Key_Enter;
    case 17: return Qt::Key_Up;
    case 18: return Qt::Key_Down;
    case 19: return Qt::Key_MediaPrevious;
    case 20: return Qt::Key_MediaNext;
    case 21: return Qt::Key_MediaTogglePlayPause;
    case 22: return Qt::Key_VoiceDial;
    case 23: return Qt::Key_ToggleCallHangup;
    case 25: return Qt::Key_Left;
    case 26: return Qt::Key_Right;
    default: return Qt::Key_unknown;
    }
}

// Panel timing, big-endian: 0..3 pixel clock, 5..6 width, 7..8 height,
// 11..12 HBP, 13..14 HFP, 15..16 HSW, 19..20 VBP, 21..22 VFP, 23 VSW,
// 24 and 25 the sync inversions.
const VyrdataLayout &orvan24Layout()
{
    // A Number row names its first byte and its byte count: Width is 2 bytes from 5, so 07 80
    // there reads as 0x0780, 1920 pixels. The Fixed rows have a byte count of 0, since their value
    // does not come from the frame.
    static const VyrdataLayout layout = {
        kOrvan24DisplayBytes, true, 0,
        {
            { "LCD_CLOCK", "CLKPolarity", 0, 0, VyrdataField::Fixed, 1, 1 },
            { "LCD_TIMMING", "Width", 5, 2, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "Height", 7, 2, VyrdataField::Number, 1, 4096 },
            { "LCD_TIMMING", "HBP", 11, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HFP", 13, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "HSW", 15, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VBP", 19, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VFP", 21, 2, VyrdataField::Number, 0, 1024 },
            { "LCD_TIMMING", "VSW", 23, 1, VyrdataField::Number, 0, 255 },
            { "LCD_TIMMING", "IHS", 24, 1, VyrdataField::OneIsSet, 0, 0 },
            { "LCD_TIMMING", "IVS", 25, 1, VyrdataField::OneIsSet, 0, 0 },
            { "LCD_TIMMING", "IOE", 0, 0, VyrdataField::Fixed, 0, 0 },
        },
    };
    return layout;
}

} // namespace

void MCUAdapter_Orvan24::setLongPressDelay(int milliseconds)
{
    s_orvan24LongPressMs = milliseconds;
}

void MCUAdapter_Orvan24::setDisplayRequestInterval(int milliseconds)
{
    s_orvan24DisplayRequestMs = milliseconds;
}

MCUAdapter_Orvan24::MCUAdapter_Orvan24(QObject *parent)
    : RaiseFramed<MCUAdapter>(parent)
    , m_list(*CarSettingFamily::of(24), this)
    , m_displayRequestTimer(this)
    , m_longPressTimer(this)
    , m_displaySwitch(new GPIOOperater(kOrvan24DisplayGpio))
{
    m_displayRequestTimer.setObjectName(QStringLiteral("displayRequestTimer"));
    m_displayRequestTimer.setInterval(s_orvan24DisplayRequestMs);
    m_longPressTimer.setObjectName(QStringLiteral("longPressTimer"));
    m_longPressTimer.setInterval(s_orvan24LongPressMs);
    // One timeout per hold: a repeating timer would keep firing for as long as Home is down.
    m_longPressTimer.setSingleShot(true);
    // The pin has to be an output before a value can be driven on it; the display switch then
    // starts low.
    m_displaySwitch->setDir("out");
    m_displaySwitch->setValue(0);
    setWritePackageIntval(m_list.family()->writeInterval);
}

MCUAdapter_Orvan24::~MCUAdapter_Orvan24()
{
    // The adapter owns the switch through a plain pointer; the timers and the list are members and
    // go by themselves.
    delete m_displaySwitch;
}

void MCUAdapter_Orvan24::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 19200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QByteArray MCUAdapter_Orvan24::makeMCUProtocol(unsigned char type, const char *data, unsigned char length)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data), data ? length : 0);
}

void MCUAdapter_Orvan24::sendFrame(quint8 type, const QByteArray &data)
{
    writeDatas(makeMCUProtocol(type, data.constData(), quint8(data.size())));
}

QString MCUAdapter_Orvan24::setItemName(int id) const
{
    // A negative id becomes a large unsigned number and so matches nothing.
    if (unsigned(id) != kOrvan24CameraItem)
        return QString();
    return QCoreApplication::translate(kOrvan24Context, "Reversing camera");
}

QStringList MCUAdapter_Orvan24::setItemValueTexts(int id) const
{
    if (unsigned(id) != kOrvan24CameraItem)
        return QStringList();
    // The position of a text is the value sent to the box, so the order must stay.
    return { QCoreApplication::translate(kOrvan24Context, "AfterMarket Camera"),
             QCoreApplication::translate(kOrvan24Context, "OE Camera"),
             QCoreApplication::translate(kOrvan24Context, "AfterMarket 360") };
}

//   0xCF: item id (low byte), value index
void MCUAdapter_Orvan24::sendSettingToMcu(int id, int valueIndex)
{
    // Choosing "AfterMarket 360" (index 2) sends the data bytes A0 02.
    sendFrame(Orvan24Setting, QByteArray(1, char(id & 0xFF)) + char(valueIndex));
}

void MCUAdapter_Orvan24::translateApp()
{
    m_list.translateApp();
}

void MCUAdapter_Orvan24::onInited()
{
    // The single data byte of a request is the type of the frame wanted back; the answers arrive
    // in onVersion and onClock.
    sendFrame(Orvan24Request, QByteArray(1, char(Orvan24Version)));
    sendFrame(Orvan24Request, QByteArray(1, char(Orvan24Clock)));

    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &MCUAdapter_Orvan24::onModeAppChanged);
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &MCUAdapter_Orvan24::onDiskStatusChange);
    connect(&m_longPressTimer, &QTimer::timeout, this, &MCUAdapter_Orvan24::onLongPressTimer);
    connect(&m_displayRequestTimer, &QTimer::timeout, this, &MCUAdapter_Orvan24::onSyncDisplayTimer);

    // The first timing request goes out at once; the counter set to 0 after it covers the repeats
    // alone.
    sendFrame(Orvan24DisplayRequest, QByteArray(kOrvan24DisplayBytes, 0));
    m_displayRequests = 0;
    m_displayRequestTimer.start();

    m_list.initPage();
    // From here on the wheel's keys can reach filterKey, when the long-press timer is already
    // connected.
    app->registerZovKeyFilterForSWC(this);
}

// The panel timing asked for again until the box answers.
void MCUAdapter_Orvan24::onSyncDisplayTimer()
{
    // Timeouts 1 to 20 each send a request and the 21st gives up. With the one from onInited that
    // makes 21 requests, and at 500 ms the warning comes about 10.5 seconds after the start.
    if (++m_displayRequests > DisplayRequestRepeats) {
        m_displayRequestTimer.stop();
        qWarning("MCUAdapter_Orvan24: no panel timing from the box after %d requests", DisplayRequestRepeats + 1);
        return;
    }
    sendFrame(Orvan24DisplayRequest, QByteArray(kOrvan24DisplayBytes, 0));
}

void MCUAdapter_Orvan24::onRecvAppProtocol(const QByteArray &)
{
}

void MCUAdapter_Orvan24::onDiskStatusChange(int, int)
{
}

void MCUAdapter_Orvan24::zovAppStateChange(quint64, quint64)
{
}

void MCUAdapter_Orvan24::showApp(unsigned appId)
{
    if (appId == APP_ID_EXIT)
        switchDisplay(1);
}

void MCUAdapter_Orvan24::onModeAppChanged(uint modeApp, uint)
{
    // Other modes leave the switch as it is, so a display set high stays so until "Exit" or a long
    // Home press.
    switch (modeApp) {
    case APP_ID_MUSIC: case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_VIDEO: case APP_ID_ANDROID_AUTO:
        switchDisplay(2);
        break;
    default:
        break;
    }
}

void MCUAdapter_Orvan24::switchDisplay(int type)
{
    qDebug() << "switchDisplay" << type;
    switch (type) {
    case 0: {
        // The level is read back from the pin instead of being remembered, so the toggle also
        // takes in changes made by showApp and onModeAppChanged. Only a level of 1 goes to 0;
        // anything else goes to 1.
        unsigned value = 0;
        m_displaySwitch->getValue(&value);
        m_displaySwitch->setValue(value == 1 ? 0 : 1);
        break;
    }
    case 1:
        m_displaySwitch->setValue(0);
        break;
    case 2:
        m_displaySwitch->setValue(1);
        break;
    default:
        break;
    }
}

// Home from the box and from the steering wheel: a release within the
// long-press time gives a click of Home, a longer hold switches the display.
// The wheel repeats its press while Home is held and the box may send its
// press frame again: only the first press of a hold counts.
void MCUAdapter_Orvan24::homeKey(bool pressed)
{
    if (pressed) {
        // Without this a repeated press after the timeout would start the timer again, and one
        // long hold would switch the display several times.
        if (m_homeHeld)
            return;
        m_homeHeld = true;
        m_longPressKey = Qt::Key_Home;
        if (!m_longPressTimer.isActive()) {
            m_longPressTimer.setInterval(s_orvan24LongPressMs);
            m_longPressTimer.start();
            qDebug("start switch display timer");
        }
        return;
    }
    m_homeHeld = false;
    // Stopped before anything else, so that a hold already over cannot switch the display later.
    m_longPressTimer.stop();
    // Key_unknown means the long press has been used. Released after 400 ms, the key is still Home
    // and a click follows; after 1500 ms the timer has run at 1000 and the release ends here.
    if (m_longPressKey == unsigned(Qt::Key_unknown))
        return;
    m_longPressKey = Qt::Key_unknown;
    ZovApplication *app = ZovApplication::instance();
    // Press and release go out together, because only the release shows that the hold was a short
    // one.
    app->simulateKey(Qt::Key_Home, true, false);
    app->simulateKey(Qt::Key_Home, false, false);
}

void MCUAdapter_Orvan24::onLongPressTimer()
{
    if (m_longPressKey != unsigned(Qt::Key_Home))
        return;
    switchDisplay(0);
    // Marks the hold as spent, so that homeKey gives no click at the release. m_homeHeld stays set
    // until then and keeps further repeats out.
    m_longPressKey = Qt::Key_unknown;
}

bool MCUAdapter_Orvan24::filterKey(unsigned key, bool pressed, bool autoRepeat)
{
    // Not needed: homeKey tells repeats apart by m_homeHeld.
    Q_UNUSED(autoRepeat);
    if (key != unsigned(Qt::Key_Home))
        return false;
    // Releases have to come through here as well as presses: m_homeHeld is cleared by a release
    // alone, and while it is set new presses are ignored.
    homeKey(pressed);
    return true;
}

void MCUAdapter_Orvan24::onRecvMcuProtocol(const QByteArray &frame)
{
    using Rule = RaiseFrame::Rule<void (MCUAdapter_Orvan24::*)(const quint8 *, int)>;
    // The numbers follow the highest byte a handler reads, such as d[8] in onVersion, hence 9. The
    // timing entry has 0 because onDisplayTiming passes the length on to buildVyrdata.
    static const Rule rules[] = {
        { Orvan24Key, 2, &MCUAdapter_Orvan24::onKey },
        { Orvan24Clock, 7, &MCUAdapter_Orvan24::onClock },
        { Orvan24Touch, 5, &MCUAdapter_Orvan24::onTouch },
        { Orvan24Version, 9, &MCUAdapter_Orvan24::onVersion },
        { Orvan24DisplayTiming, 0, &MCUAdapter_Orvan24::onDisplayTiming },
    };
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    if (const Rule *rule = RaiseFrame::ruleFor(frame, length, rules, "MCUAdapter_Orvan24"))
        (this->*rule->handler)(reinterpret_cast<const quint8 *>(frame.constData()) + 3, length);
}

//   d[0] key code, d[1] 1 pressed, anything else released
void MCUAdapter_Orvan24::onKey(const quint8 *d, int)
{
    const quint8 code = d[0];
    const bool pressed = d[1] == 1;
    const unsigned key = orvan24Key(code);
    ZovApplication *app = ZovApplication::instance();
    // Left and Right give a full click for each frame, whatever d[1] holds.
    if (code == 25 || code == 26) {
        app->simulateKey(key, true, false);
        app->simulateKey(key, false, false);
    } else if (key == unsigned(Qt::Key_Home)) {
        homeKey(pressed);
    } else {
        app->simulateKey(key, pressed, false);
    }
}

void MCUAdapter_Orvan24::onClock(const quint8 *d, int)
{
    // m_clockShown is handed over by address, so what setBoxClock notes there lasts from one clock
    // frame to the next.
    setBoxClock(d, &m_clockShown, kOrvan24Context);
}

void MCUAdapter_Orvan24::onTouch(const quint8 *d, int)
{
    m_touch.inject(d);
}

//   d[0], d[1] car numbers, d[2] year - 2000, d[3] month, d[4] day,
//   d[6..8] version
void MCUAdapter_Orvan24::onVersion(const quint8 *d, int)
{
    // The three bytes form one number, high byte first: 1, 2, 3 gives 65536 + 512 + 3 = 66051. In
    // the text, year byte 24 becomes 2024, and month 3 stays "3" without a leading zero.
    const unsigned version = unsigned(d[6]) * 65536 + unsigned(d[7]) * 256 + d[8];
    const QString text = QStringLiteral("Tolvex_%1-%2-%3_V%4_CAR_%5-%6")
            .arg(2000 + d[2]).arg(d[3]).arg(d[4]).arg(version).arg(d[0]).arg(d[1]);
    WriteStatusFile(QStringLiteral("/tmp/mcu_version"), text);
}

void MCUAdapter_Orvan24::onDisplayTiming(const quint8 *d, int n)
{
    QString path;
    // A refused block leaves the request timer running, so the box is asked again. Any other
    // result stops the requests, but only Written, with the path filled in, leads to a switch of
    // the data set; otherwise the display keeps the one it has.
    const VyrdataBuild built = buildVyrdata(orvan24Layout(), d, n, kOrvan24Context, &path);
    if (built == VyrdataBuild::Refused)
        return;
    m_displayRequestTimer.stop();
    if (built == VyrdataBuild::Written)
        switchVyrdata(path, nullptr);
}
