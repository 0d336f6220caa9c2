/*
 * Connects a decoder box on a serial line to the application. Framed bytes come in through
 * onRecvMcuProtocol, which checks their length and hands them to one handler per command; the
 * handlers turn them into simulated keys and touches, camera notices, display switches and
 * firmware update replies. Answers and settings go back to the box through writeCommand. Most
 * decisions rest on the car type the box reports and on m_display, the picture source in use (1
 * the car's, 2 this system's). The ready command is repeated until the car type arrives or its
 * count runs out, and an update runs as a dialogue in which the box asks for each block.
 */
#include "Kanvio_XinHang.h"

#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "GPIOOperater.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "XinHangFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovSettingText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// The camera-view notice of the DVR view app: param2 1 keeps the view.
const quint64 kXinHangCameraView = 0x5024;

// Process-wide, as the box has one state: the last lights and doors bytes
// of the state command, and the ready commands sent so far.
quint8 s_xinhangLights = 0;
quint8 s_xinhangDoors = 0;
// Not reset by a new adapter object, so a second one in the same process goes on from the first
// one's count.
int s_xinhangReadyCounter = 0;
// The display source before a call, and the last accepted Left or Right
// panel key of car type 4.
int s_xinhangCallSource = -1;   // taken at the first use
quint64 s_xinhangLastLeftRight = 0;

// Either kind of call counts as a call for the key injection and for the hold timer.
const quint64 kXinHangCallBits = APP_STATE_BT_CALL | APP_STATE_OTHER_CALL;

// The box's key numbers 1..255 (commands 3 and 0x0B); 0: no key.
struct XinHangKeyTable {
    // Zero-filled first, so a number the constructor does not set reads as 0 and handleKey drops
    // it.
    unsigned keys[256] = {};
    XinHangKeyTable()
    {
        // The position in the list is the box's key number, so an entry inserted or removed shifts
        // all that follow. Several numbers may share a key: 5 and 7 are both Enter.
        const unsigned low[] = {
            0,
            Qt::Key_Up, Qt::Key_Down, Qt::Key_Launch5, Qt::Key_Launch6,              // 1..4
            Qt::Key_Enter, Qt::Key_Back, Qt::Key_Enter, Qt::Key_MediaPrevious,      // 5..8
            Qt::Key_MediaNext, Qt::Key_AudioRewind, Qt::Key_AudioForward,           // 9..11
            Qt::Key_VolumeDown, Qt::Key_VolumeUp, Qt::Key_VolumeMute,               // 12..14
            Qt::Key_Call, Qt::Key_Hangup, Qt::Key_Mode_switch, Qt::Key_Home,         // 15..18
            Qt::Key_VoiceDial, Qt::Key_VoiceDial, Qt::Key_VoiceDial, Qt::Key_Home,   // 19..22
            Qt::Key_Launch0, Qt::Key_Bluetooth, Qt::Key_Video, Qt::Key_VolumeMute,  // 23..26
            Qt::Key_Music, 0,                                                       // 27, 28
            Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6,       // 29..34
        };
        for (unsigned i = 0; i < sizeof(low) / sizeof(low[0]); ++i)
            keys[i] = low[i];
        // These two lie far outside the list above and are set one by one; 35 to 253 stay 0.
        keys[254] = Qt::Key_Left;
        keys[255] = Qt::Key_Right;
    }
};

const XinHangKeyTable &xinhangKeys()
{
    // Built at the first call and then shared, so the returned reference stays valid.
    static const XinHangKeyTable table;
    return table;
}

// Indexed by the direction byte; handleDirection rejects values above 3 before it looks here.
const unsigned kXinHangDirectionKeys[4] = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
// Touch actions 0 release, 1 press, 2 move, as the window system's types.
const int kXinHangTouchTypes[3] = { 3, 2, 5 };

// The data bytes each box command reads; a shorter frame is ignored.
int xinhangMinData(quint8 cmd)
{
    // The handlers index their data without checking, so a handler that reads further needs its
    // number raised here. CmdRadarSteering needs 9 bytes: one of steering and eight of radar.
    // CmdUpdate asks for 1 because its length depends on its first byte; handleUpdate checks the
    // rest.
    switch (cmd) {
    case Kanvio_XinHang::CmdState: return 4;
    case Kanvio_XinHang::CmdRadarSteering: return 9;
    case Kanvio_XinHang::CmdKey:
    case Kanvio_XinHang::CmdPanelKey:
    case Kanvio_XinHang::CmdCarType: return 2;
    case Kanvio_XinHang::CmdTouch: return 5;
    case Kanvio_XinHang::CmdRadarMax: return 8;
    case Kanvio_XinHang::CmdCameraView:
    case Kanvio_XinHang::CmdDirection:
    case Kanvio_XinHang::CmdUpdate: return 1;
    // Commands without a minimum, such as the version text, may arrive with no data at all.
    default: return 0;
    }
}

// The car-setting items: title and option texts (translated unless plain).
struct XinHangItem {
    int id;
    const char *title;
    QStringList options;
    bool translated;
};

QStringList xinhangSeconds()
{
    // Option i stands for i * 5 seconds, and sendSettingToMcu multiplies the index by 5 to match.
    // A text that breaks this step would show one time and send another.
    return { "0S", "5S", "10S", "15S", "20S", "25S", "30S" };
}

const QList<XinHangItem> &xinhangItems()
{
    // The list lives as long as the process, so the pointers xinhangItem hands out stay valid. The
    // option order is part of the protocol, as the chosen index is what sendSettingToMcu works
    // from. Items 0x90 to 0x92 have no options here; setItemValueTexts supplies their common list.
    static const QList<XinHangItem> items = {
        { 0x01, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reversing camera"),
          { QT_TRANSLATE_NOOP("Kanvio_XinHang", "Original car"), QT_TRANSLATE_NOOP("Kanvio_XinHang", "360"),
            QT_TRANSLATE_NOOP("Kanvio_XinHang", "Add camera") }, true },
        { 0x02, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Right camera"), { "Off", "On" }, true },
        { 0x03, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reversing track"), { "Off", "On" }, true },
        { 0x04, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reversing radar"), { "Off", "On" }, true },
        { 0x80, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Car type"), { "1", "2", "3", "4", "5", "6", "7", "8" }, false },
        { 0x81, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Display type"), { "1", "2", "3", "4", "5", "6", "7", "8" }, false },
        { 0x82, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Sound type"), { "1", "2", "3", "4", "5", "6", "7", "8" }, false },
        { 0x83, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reverse camera"),
          { QT_TRANSLATE_NOOP("Kanvio_XinHang", "None"), QT_TRANSLATE_NOOP("Kanvio_XinHang", "AfterMarket Camera"),
            QT_TRANSLATE_NOOP("Kanvio_XinHang", "OE Camera"), QT_TRANSLATE_NOOP("Kanvio_XinHang", "AfterMarket 360") },
          true },
        { 0x84, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Starting front view"), xinhangSeconds(), false },
        { 0x85, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Steering front view"), xinhangSeconds(), false },
        { 0x86, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reversing front view"), xinhangSeconds(), false },
        { 0x87, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Dedicated right view"), { "Off", "On" }, true },
        { 0x88, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Front view after right view"), xinhangSeconds(), false },
        { 0x89, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Rear video format"), { "CVBS", "VGA" }, true },
        { 0x8A, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reverse condition"),
          { QT_TRANSLATE_NOOP("Kanvio_XinHang", "Parking Key"), QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reverse State"),
            QT_TRANSLATE_NOOP("Kanvio_XinHang", "Gear Position") }, true },
        { 0x90, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Front view mirror"), {}, true },
        { 0x91, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Right view mirror"), {}, true },
        { 0x92, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Rear view mirror"), {}, true },
        { 0x93, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reverse track"), { "Off", "On" }, true },
        { 0x94, QT_TRANSLATE_NOOP("Kanvio_XinHang", "Reverse radar"), { "Off", "On" }, true },
    };
    return items;
}

const XinHangItem *xinhangItem(int id)
{
    // An id that is not in the table gives a null pointer, which the callers turn into an empty
    // name or an empty list.
    for (const XinHangItem &item : xinhangItems()) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

QStringList xinhangMirrorOptions()
{
    return { QT_TRANSLATE_NOOP("Kanvio_XinHang", "Off"), QT_TRANSLATE_NOOP("Kanvio_XinHang", "Horizontal"),
             QT_TRANSLATE_NOOP("Kanvio_XinHang", "Vertical"),
             QT_TRANSLATE_NOOP("Kanvio_XinHang", "Horizontal and vertical") };
}

// One helper for the different shapes of camera notice: a plain value (doors, track, radar), a
// variant (steering angle) or bytes (radar levels). The byte parameter is set only when there are
// bytes to carry.
void xinhangNotifyCamera(quint64 code, quint64 value, const QVariant &variant = QVariant(0),
                         const QByteArray &bytes = QByteArray())
{
    ZovEvent event(APP_ID_CAN, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    if (!bytes.isEmpty())
        event.setByteArrayParams(bytes);
    event.setVariantParam(variant);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

const quint64 kXinHangLightsBit = 0x8;

} // namespace

Kanvio_XinHang::Kanvio_XinHang()
    : KanvioAdapter(nullptr)
    , m_gpio30(new GPIOOperater(30))
    , m_gpio33(new GPIOOperater(33))
    , m_list("Kanvio_XinHang", this, nullptr, APP_ID_CAN)
{
    // GPIO 30 follows the display source in switchDisplay: 0 for source 1 and 1 for source 2. It
    // starts at 0.
    m_gpio30->setDir("out");
    m_gpio30->setValue(0);
    m_list.setPageMargins(QMargins(25, 10, 20, 10));
    // A starting list; onInited replaces it with the factory setting's list, or with these same
    // four items.
    m_list.setItemList({ 1, 2, 3, 4 });
    // The registration holds a pointer to this object, so the destructor has to take it back.
    ZovApplication::instance()->registerZovKeyFilterForSWC(this);

    m_readyTimer.setInterval(ReadyInterval);
    connect(&m_readyTimer, &QTimer::timeout, this, &Kanvio_XinHang::onSendReadyTimeout);
    // Single shot matters to longPressKey: once the timer has fired it is inactive, and that is
    // how the key's release tells a long press from a short one.
    m_displaySwitchTimer.setSingleShot(true);
    m_displaySwitchTimer.setInterval(DisplaySwitchHold);
    connect(&m_displaySwitchTimer, &QTimer::timeout, this, &Kanvio_XinHang::onSwitchDisplayTimer);

    ZovApplication *app = ZovApplication::instance();
    connect(app, &ZovApplication::modeAppChanged, this, &Kanvio_XinHang::onModeAppChange);
    connect(app, &ZovApplication::diskDeviceStatusChange, this, &Kanvio_XinHang::onDiskStatusChange);
}

Kanvio_XinHang::~Kanvio_XinHang()
{
    // The application object may already be gone when the adapter is destroyed, hence the test.
    if (ZovApplication *app = ZovApplication::instance())
        app->unRegisterZovKeyFilterForSWC(this);
}

int Kanvio_XinHang::getPackageMinSize()
{
    return XinHangFrame::MinSize;
}

int Kanvio_XinHang::findPackageStartSig(int from)
{
    return XinHangFrame::findStart(m_recvBuffer, from);
}

int Kanvio_XinHang::getPackageSize(int start)
{
    return XinHangFrame::packageSize(m_recvBuffer, start);
}

bool Kanvio_XinHang::isAvaliablePackage(int start, int end, int size)
{
    return XinHangFrame::isAvailable(m_recvBuffer, start, end, size);
}

quint8 Kanvio_XinHang::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return makeMcuProtocolCheckSum(bytes, start, count);
}

bool Kanvio_XinHang::getPortSettings(PortSettings &settings)
{
    // 115200 baud, 8 data bits, no parity, 1 stop bit.
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

quint8 Kanvio_XinHang::makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count)
{
    return XinHangFrame::checkSum(bytes, start, count);
}

QByteArray Kanvio_XinHang::makeMcuProtocol(unsigned char cmd, const unsigned char *data, unsigned char count)
{
    return XinHangFrame::make(cmd, data, count);
}

void Kanvio_XinHang::writeCommand(quint8 cmd, const QByteArray &data)
{
    // The length is capped before it is narrowed to a byte, so a longer array is cut at MaxData
    // and cannot wrap to a small count.
    writeDatas(makeMcuProtocol(cmd, reinterpret_cast<const unsigned char *>(data.constData()),
                               static_cast<unsigned char>(qMin(data.size(), int(XinHangFrame::MaxData)))));
}

void Kanvio_XinHang::onInited()
{
    ZovApplication *app = ZovApplication::instance();
    // Started before the first direct call, because that call may stop the timer when the
    // process-wide count is already used up.
    m_readyTimer.start();
    onSendReadyTimeout();

    // Held as one byte, with 40 as the default. It scales the steering value in
    // handleRadarSteering.
    m_trackMaxAngle = quint8(app->getFactorySetting(QStringLiteral("CarTrackImgMaxAngle"), 40).toInt());
    m_list.setItemList(CarSettingList::itemListOr(
            ZovSettingText(app->getFactorySetting(QStringLiteral("SettingItemTypes"))), { 1, 2, 3, 4 }));

    AppendAppTitle(SubAppFront, tr("Front View"));
    AppendAppTitle(SubAppRight, tr("Right View"));
    const QString icons = QStringLiteral("%1,%2").arg(QStringLiteral(":/launcher/avin_di_n.png"),
                                                      QStringLiteral(":/launcher/avin_di_h.png"));
    // The launcher gets an icon for a view only when the matching setting is listed: 0x84 for the
    // front view and 0x87 for the right view.
    for (const auto &entry : { qMakePair(0x84, unsigned(SubAppFront)), qMakePair(0x87, unsigned(SubAppRight)) }) {
        if (!m_list.itemList().contains(entry.first))
            continue;
        // Allocated on the heap because postEvent takes ownership and the event queue deletes it
        // after delivery.
        auto *add = new ZovEvent(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
        add->setParams(entry.second, 0);
        add->setStringParams(icons);
        QCoreApplication::postEvent(app, add);
    }
    AppendAppTitle(SubAppBack, QString::fromUtf8("返回原车"));

    // The stored settings reach the box (and the camera) with its car type.
    m_list.initPage(CarSettingList::KeepItems);

    xinhangNotifyCamera(APP_NOTIFY_DRIVER_RADAR, 1);
    xinhangNotifyCamera(APP_NOTIFY_DRIVER_TRACK, 1);
}

// Sends first and tests the count afterwards, so a full run sends MaxReadyCounter + 1 commands.
// With a maximum of 3, the calls see 0, 1, 2 and 3, and the fourth sends and stops the timer.
// handleCarType ends the run earlier.
void Kanvio_XinHang::onSendReadyTimeout()
{
    // The explicit length takes exactly two bytes from the literal, without its terminator.
    writeCommand(CmdReady, QByteArray("\x01\x01", 2));
    if (s_xinhangReadyCounter >= MaxReadyCounter)
        m_readyTimer.stop();
    ++s_xinhangReadyCounter;
}

// The view numbers of the two sides differ: the box is told 1 for front and 2 for right, while the
// DVR view app gets 2 for front and 1 for right. The box is switched first, then the view is
// shown. SubAppBack opens no window; it only returns the display to the car's picture.
void Kanvio_XinHang::showApp(unsigned appId)
{
    switch (appId) {
    case SubAppFront:
        writeCommand(CmdViewSwitch, QByteArray(1, '\x01'));
        showDvrView(SubAppFront, 2);
        break;
    case SubAppRight:
        writeCommand(CmdViewSwitch, QByteArray(1, '\x02'));
        showDvrView(SubAppRight, 1);
        break;
    case SubAppBack:
        switchDisplay(1, true);
        break;
    default:
        break;
    }
}

void Kanvio_XinHang::translateApp()
{
    TranslateAppTitle(SubAppBack, AppTitleFromAppId(APP_ID_EXIT));
}

void Kanvio_XinHang::zovAppNotify(ZovEvent *event)
{
    if (!event)
        return;
    switch (event->getParam()) {
    case APP_NOTIFY_BACKLIGHT:
        // The brightness is passed on as its low byte, so 0x1FF is sent as 0xFF.
        m_backlight = quint8(event->getParam2() & 0xFF);
        writeCommand(CmdBacklight, QByteArray(1, char(m_backlight)));
        break;
    case kXinHangCameraView:
        // Any value other than 1 means the view is no longer kept, and the box gets view 0, the
        // counterpart of the 1 and 2 that showApp sends.
        if (event->getParam2() != 1)
            writeCommand(CmdViewSwitch, QByteArray(1, '\0'));
        break;
    default:
        break;
    }
}

void Kanvio_XinHang::onRecvAppProtocol(const QByteArray &)
{
}

void Kanvio_XinHang::onKeyEvent(uint, bool, bool)
{
}

void Kanvio_XinHang::onRecvMcuProtocol(const QByteArray &frame)
{
    // A negative length marks a frame that cannot be used. It must be ruled out before the command
    // byte at index 2 is read.
    const int n = XinHangFrame::dataLength(frame);
    if (n < 0)
        return;
    const quint8 cmd = quint8(frame.at(2));
    // This check covers the fixed offsets the handlers read from d.
    if (n < xinhangMinData(cmd))
        return;
    // Points into the frame and is valid only during this call; a handler that keeps data must
    // copy it, as handleState does.
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + 3;
    switch (cmd) {
    case CmdState: handleState(d, n); break;
    case CmdRadarSteering: handleRadarSteering(d); break;
    case CmdKey:
    case CmdPanelKey: handleKey(cmd, d); break;
    case CmdTouch: handleTouch(d); break;
    case CmdVersion: handleVersion(d, n); break;
    case CmdRadarMax: handleRadarMax(d); break;
    case CmdCarType: handleCarType(d); break;
    case CmdCameraView: handleCameraView(d[0]); break;
    case CmdDirection: handleDirection(d[0]); break;
    case CmdUpdate: handleUpdate(d, n); break;
    default: break;
    }
}

// State: s0 picture source (bit 4: the car's own) and camera bits, s1
// doors (low 4 bits), s2 lights, s3 kept.
void Kanvio_XinHang::handleState(const quint8 *d, int n)
{
    const QByteArray state(reinterpret_cast<const char *>(d), n);
    // A repeated identical report stops here. Besides saving work, this keeps it from setting
    // m_display back to the box's value after switchDisplay has changed it. The comparison covers
    // all n bytes, including those not decoded below.
    if (state == m_lastState)
        return;
    m_lastState = state;
    m_stateBits = d[0];
    // The box's own report overrides the remembered source without sending a display command, as
    // the box already shows it.
    m_display = (d[0] & 0x10) ? 1 : 2;
    // Runs after m_stateBits and m_display are updated, since the rule reads both.
    if (m_carType == 1)
        applyCameraRule();

    // Non-zero lights add the state bit and zero removes it. A change from one non-zero value to
    // another sends the add again.
    if (d[2] != s_xinhangLights) {
        s_xinhangLights = d[2];
        ZovEvent event(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(d[2] ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, kXinHangLightsBit);
        ZovApplication::instance()->dispatchZovEvent(&event);
    }
    // The whole byte is compared but only the low four bits are sent, so a change in the upper
    // bits alone repeats the same door value.
    if (d[1] != s_xinhangDoors) {
        s_xinhangDoors = d[1];
        xinhangNotifyCamera(APP_NOTIFY_DOORS, d[1] & 0x0F);
    }
}

quint8 Kanvio_XinHang::transRadarLevel(unsigned char position, unsigned char raw) const
{
    // A full scale of 0 has no level: 0 rather than a division by zero.
    if (position > 7 || raw == 0 || m_radarMax[position] == 0)
        return 0;
    // Scales to six steps and rounds up, so a non-zero reading gives at least 1. With a full scale
    // of 40, raw 10 gives 1.5 and so level 2, and raw 40 gives 6.
    const float level = std::ceil(float(raw) / float(m_radarMax[position]) * 6.0f);
    return quint8(int(level) & 0xFF);
}

// d0 steering (bit 7 the side, low 7 bits the magnitude), d1..d8 radar.
void Kanvio_XinHang::handleRadarSteering(const quint8 *d)
{
    // The order of the eight positions is kept, and each is scaled by its own entry of m_radarMax,
    // which handleRadarMax fills.
    QByteArray levels(8, '\0');
    for (int i = 0; i < 8; ++i)
        levels[i] = char(transRadarLevel(quint8(i), d[i + 1]));
    xinhangNotifyCamera(APP_NOTIFY_RADAR_LEVELS, 0, QVariant(0), levels);

    // 40 is the raw value for full lock. With m_trackMaxAngle 30, 0x94 has magnitude 20, giving 20
    // / 40 * 30 = 15 with bit 7 set, so +15; 0x14 gives -15. Fractions are cut towards zero.
    const float magnitude = float(d[0] & 0x7F) / 40.0f * float(m_trackMaxAngle);
    const int angle = (d[0] & 0x80) ? int(magnitude) : -int(magnitude);
    xinhangNotifyCamera(APP_NOTIFY_STEERING_ANGLE, 0, QVariant(angle));
}

// d0 state (0 up, 1 down, 2 repeat), d1 the box's key number.
void Kanvio_XinHang::handleKey(quint8 cmd, const quint8 *d)
{
    const quint8 state = d[0];
    const quint8 index = d[1];
    // A one-byte index cannot leave the 256-entry table, so no range check is needed.
    const unsigned key = xinhangKeys().keys[index];
    if (key == 0 || state > 2)
        return;
    qDebug() << "recv key:" << index << Qt::hex << key << Qt::dec << state << cmd;
    const bool pressed = state != 0;
    const bool autoRepeat = state == 2;
    // The two commands share the key table but have separate rules. A filter that returns true has
    // dealt with the key, or means it to be dropped; only false lets it go on as a normal key
    // event.
    const bool consumed = cmd == CmdKey ? filterKey(key, pressed, autoRepeat)
                                        : filterPanelKey(key, pressed, autoRepeat);
    if (!consumed)
        ZovApplication::instance()->simulateKey(key, pressed, autoRepeat);
}

// d0 action, d1 d2 X, d3 d4 Y (high byte first), screen pixels.
void Kanvio_XinHang::handleTouch(const quint8 *d)
{
    // The action indexes a table of three, so larger values must be dropped first.
    if (d[0] > 2)
        return;
    // Each coordinate is put together from two bytes: 0x01 and 0x2C make 256 + 44 = 300.
    ZovApplication::instance()->simulateMouse(kXinHangTouchTypes[d[0]], (d[1] << 8) | d[2], (d[3] << 8) | d[4]);
}

void Kanvio_XinHang::handleVersion(const quint8 *d, int n)
{
    // The car type in the text is the one known when the version arrives, so a version that comes
    // before handleCarType is written with the earlier value.
    const QString text = QStringLiteral("xh_%1_").arg(m_carType)
            + QString::fromLatin1(reinterpret_cast<const char *>(d), n);
    WriteStatusFile(QStringLiteral("/tmp/can_version"), text);
}

void Kanvio_XinHang::handleRadarMax(const quint8 *d)
{
    const QByteArray levels(reinterpret_cast<const char *>(d), 8);
    qDebug() << "Recv Radar Max Levels:" << levels.toHex(' ').toUpper().constData();
    // These are the divisors of transRadarLevel; a 0 here makes that position report level 0.
    for (int i = 0; i < 8; ++i)
        m_radarMax[i] = d[i];
}

void Kanvio_XinHang::handleCarType(const quint8 *d)
{
    // The box has answered, so the ready commands are no longer needed.
    m_readyTimer.stop();
    // High byte first: 0x00 and 0x04 give type 4, and 0x01 and 0x04 give 260.
    m_carType = quint16(d[0] * 256 + d[1]);
    // Must follow the assignment of m_carType, because sending item 0x01 depends on it. The
    // settings go out again each time the box reports its type.
    onSyncSettingDatas();
    if (m_carType == 4) {
        // Created once and only for car type 4; a repeated report reuses the object and sets the
        // pin to 0 again.
        if (!m_gpio34)
            m_gpio34.reset(new GPIOOperater(34));
        m_gpio34->setDir("out");
        m_gpio34->setValue(0);
    }
    // onDiskStatusChange looks for this name on a mounted disk and does not search while it is
    // empty. Type 1 has the plain name; type 4 gives can_xinhang_4.bin.
    m_updateFileName = m_carType == 1 ? QStringLiteral("can_xinhang.bin")
                                      : QStringLiteral("can_xinhang_%1.bin").arg(m_carType);
    qDebug() << "Recv Xinghang Decoder Car Type:" << m_carType;
}

void Kanvio_XinHang::handleCameraView(quint8 view)
{
    // Here the box asks for the view, so no CmdViewSwitch is sent back, unlike in showApp.
    switch (view) {
    case 0: {
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        ZovEvent event(APP_ID_CAN, APP_ID_DVR_VIEW, ZOV_EVENT_BACK);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
        break;
    }
    case 1: showDvrView(SubAppFront, 2); break;
    case 2: showDvrView(SubAppRight, 1); break;
    default: break;
    }
}

void Kanvio_XinHang::handleDirection(quint8 direction)
{
    if (direction > 3)
        return;
    ZovApplication *app = ZovApplication::instance();
    // The box sends one byte with no press or release state, so a full keystroke is made here.
    app->simulateKey(kXinHangDirectionKeys[direction], true, false);
    app->simulateKey(kXinHangDirectionKeys[direction], false, false);
}

void Kanvio_XinHang::showDvrView(unsigned subApp, quint64 view)
{
    ZovEvent event(APP_ID_CAN, APP_ID_DVR_VIEW, ZOV_EVENT_SHOW_APP);
    event.setParams(subApp, view);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

// The common way to change the source. setGpio is false for the automatic camera switch, which
// leaves GPIO 30 as it was, and true for switches caused by the user, a call or an app.
void Kanvio_XinHang::switchDisplay(unsigned char source, bool setGpio)
{
    // Done before the early return, so even a call that changes nothing ends a running hold. The
    // release of that key then finds the timer inactive, and longPressKey does not run its short
    // action.
    m_displaySwitchTimer.stop();
    // While the camera rule holds the display, other requests are dropped and not queued.
    if (m_display == source || m_autoSwitched)
        return;
    m_display = source;
    writeCommand(CmdDisplay, QByteArray(1, char(source)));
    if (setGpio)
        m_gpio30->setValue(source == 2 ? 1 : 0);
    qDebug() << "switch display source:" << source;
}

void Kanvio_XinHang::onCallSwitchDisplay(bool inCall)
{
    // Covers a call end seen before any call start: the saved source is then the present one, and
    // switchDisplay has nothing to do.
    if (s_xinhangCallSource < 0)
        s_xinhangCallSource = m_display;
    if (inCall) {
        // Saved before the switch overwrites m_display. With source 1 showing, the call saves 1
        // and shows 2, and its end goes back to 1.
        s_xinhangCallSource = m_display;
        switchDisplay(2, true);
    } else {
        switchDisplay(quint8(s_xinhangCallSource), true);
    }
}

void Kanvio_XinHang::zovAppStateChange(quint64 state, quint64 changed)
{
    // Only a change of exactly one call bit; several bits at once are not
    // a call starting or ending.
    if (changed == APP_STATE_BT_CALL || changed == APP_STATE_OTHER_CALL)
        onCallSwitchDisplay((state & changed) != 0);
}

void Kanvio_XinHang::onModeAppChange(uint modeApp, uint oldApp)
{
    Q_UNUSED(oldApp);
    switch (modeApp) {
    // These apps show or play something of this system, so opening one brings up source 2. Other
    // apps leave the source alone.
    case APP_ID_MUSIC:
    case APP_ID_CARPLAY:
    case APP_ID_CARLIFE:
    case APP_ID_VIDEO:
    case APP_ID_ANDROID_AUTO:
        switchDisplay(2, true);
        break;
    default:
        break;
    }
}

// A display key held: the other source, unless a call or the reversing
// camera is on.
void Kanvio_XinHang::onSwitchDisplayTimer()
{
    // The state is read when the hold expires, not when the key went down, so a call that began
    // meanwhile blocks the switch.
    const quint64 state = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
    if (!(state & (kXinHangCallBits | APP_STATE_BACKSIGHT)))
        switchDisplay(m_display == 1 ? 2 : 1, true);
    m_displaySwitchTimer.stop();
}

// Car type 1: the box's camera (bit 5 the 360 view, bit 6 the right
// camera) holds the car's picture while it is on.
void Kanvio_XinHang::applyCameraRule()
{
    // m_cameraChoice 1 is the "360" option of item 0x01 and reacts to either bit; the right camera
    // setting of item 0x02 reacts to bit 6 only. With bits 0x20, only the first condition can be
    // true.
    const bool camera = (m_cameraChoice == 1 && (m_stateBits & 0x60))
            || (m_rightCameraEnabled == 1 && (m_stateBits & 0x40));
    if (camera) {
        // Acts only when source 2 is showing. If the car's picture is already up, m_autoSwitched
        // stays 0 and nothing is switched back afterwards.
        if (!m_autoSwitched && m_display == 2) {
            // Must come before m_autoSwitched is set, because switchDisplay refuses to act while
            // that flag is on.
            switchDisplay(1, false);
            m_autoSwitched = 1;
        }
    } else if (m_autoSwitched) {
        // The flag is cleared first so that switchDisplay works again. m_display is then forced to
        // 1, because handleState may just have set it to 2, and switchDisplay would take that for
        // no change and send no command.
        m_autoSwitched = 0;
        m_display = 1;
        switchDisplay(2, false);
    }
}

// Tells a short press from a hold using the single display timer. The press starts it; if it runs
// out, onSwitchDisplayTimer changes the source, and a release before that runs shortPress. The
// result is true on each path, so the raw key goes no further. The keys that use this share the
// timer, so overlapping holds affect each other.
template <typename ShortPress>
bool Kanvio_XinHang::longPressKey(bool pressed, bool autoRepeat, ShortPress shortPress)
{
    if (pressed) {
        // A held key's repeats neither restart the hold nor end it.
        if (!autoRepeat && !m_displaySwitchTimer.isActive())
            m_displaySwitchTimer.start();
        return true;
    }
    if (!m_displaySwitchTimer.isActive())
        return true;   // held long enough: the source was switched
    m_displaySwitchTimer.stop();
    shortPress();
    return true;
}

// Call or, without a call, the voice dial: press and release.
void Kanvio_XinHang::injectCallKey()
{
    const quint64 state = ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong();
    // With a call on, the key acts on the call; otherwise it starts voice dialling.
    const unsigned key = (state & kXinHangCallBits) ? unsigned(Qt::Key_Call) : unsigned(Qt::Key_VoiceDial);
    ZovApplication::instance()->simulateKey(key, true, false);
    ZovApplication::instance()->simulateKey(key, false, false);
}

// Returns true to swallow a key that comes too soon. The time is stored only for accepted keys, so
// a stream of quick ones still lets one through each LeftRightGap.
bool Kanvio_XinHang::leftRightGate()
{
    const quint64 now = GetTickCountMs();
    // The first test keeps the unsigned subtraction from wrapping if the tick count is below the
    // stored one; such a key is accepted.
    if (now >= s_xinhangLastLeftRight && now - s_xinhangLastLeftRight < quint64(LeftRightGap))
        return true;
    s_xinhangLastLeftRight = now;
    return false;
}

// Rules for CmdKey by car type. In general a key passes only while source 2 is showing, because
// otherwise the user is working the car's own screen; the cases below are the exceptions.
bool Kanvio_XinHang::filterKey(unsigned key, bool pressed, bool autoRepeat)
{
    ZovApplication *app = ZovApplication::instance();
    const bool shown = m_display == 2;
    switch (m_carType) {
    case 0:
        // Without a car type there are no rules to apply, so the key is dropped.
        return true;
    case 1:
        switch (key) {
        case Qt::Key_Hangup:
            // The press itself is held back, as it is not yet known whether it becomes a hold; a
            // short press is replayed as a press and release pair.
            return longPressKey(pressed, autoRepeat, [app] {
                app->simulateKey(Qt::Key_Hangup, true, false);
                app->simulateKey(Qt::Key_Hangup, false, false);
            });
        case Qt::Key_Mode_switch:
        case Qt::Key_VolumeDown:
        case Qt::Key_VolumeUp:
            return true;
        case Qt::Key_Call:
            // Reacts to the first press only. The repeats and the release are swallowed too, since
            // injectCallKey already sends a complete keystroke.
            if (shown && pressed && !autoRepeat)
                injectCallKey();
            return true;
        default:
            return !shown;
        }
    case 4:
        if (key == Qt::Key_Call) {
            return longPressKey(pressed, autoRepeat, [this] {
                // The source is tested at the release. A short press with the car's picture
                // showing is swallowed and does nothing.
                if (m_display == 2)
                    injectCallKey();
            });
        }
        return !shown;
    case 5:
        // Volume keys are dropped whichever source is showing.
        if (key == Qt::Key_VolumeDown || key == Qt::Key_VolumeMute || key == Qt::Key_VolumeUp)
            return true;
        return !shown;
    default:
        return !shown;
    }
}

// Rules for CmdPanelKey, with the same meaning of the result as in filterKey. Car type 1 has its
// keys remapped, and types 4 and 5 give Home a long press.
bool Kanvio_XinHang::filterPanelKey(unsigned key, bool pressed, bool autoRepeat)
{
    ZovApplication *app = ZovApplication::instance();
    const bool shown = m_display == 2;
    const bool volume = key == Qt::Key_VolumeDown || key == Qt::Key_VolumeMute || key == Qt::Key_VolumeUp;
    switch (m_carType) {
    case 0:
        return true;
    case 1: {
        unsigned mapped = 0;
        switch (key) {
        // The volume keys become left, right and enter, and the digits 1 to 4 become up, down and
        // two launch keys. The mapped key keeps its press, release and repeat state and is sent
        // whichever source is showing.
        case Qt::Key_VolumeUp: mapped = Qt::Key_Right; break;
        case Qt::Key_VolumeDown: mapped = Qt::Key_Left; break;
        case Qt::Key_VolumeMute: mapped = Qt::Key_Enter; break;
        case Qt::Key_1: mapped = Qt::Key_Up; break;
        case Qt::Key_2: mapped = Qt::Key_Down; break;
        case Qt::Key_3: mapped = Qt::Key_Launch5; break;
        case Qt::Key_4: mapped = Qt::Key_Launch6; break;
        case Qt::Key_Launch0:
            // Acts on the release and goes back to the car's picture.
            if (!pressed)
                switchDisplay(1, true);
            return true;
        default:
            return !shown;
        }
        app->simulateKey(mapped, pressed, autoRepeat);
        return true;
    }
    case 4:
    case 5:
        if (key == Qt::Key_Home) {
            // A hold switches the source. A short press gives Home only while source 2 is showing,
            // tested at the release.
            return longPressKey(pressed, autoRepeat, [this, app] {
                if (m_display == 2) {
                    app->simulateKey(Qt::Key_Home, true, false);
                    app->simulateKey(Qt::Key_Home, false, false);
                }
            });
        }
        // Type 5 ends here; what follows applies to type 4 alone.
        if (m_carType == 5)
            return volume || !shown;
        if (!shown)
            return true;
        if (key == Qt::Key_Menu) {
            app->simulateKey(Qt::Key_Back, pressed, autoRepeat);
            return true;
        }
        if (volume)
            return true;
        // Comes after the display test, so keys dropped while the car's picture shows do not move
        // the gate's time.
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            return leftRightGate();
        return false;
    default:
        return !shown;
    }
}

QString Kanvio_XinHang::setItemName(int id) const
{
    const XinHangItem *item = xinhangItem(id);
    // The title is looked up at run time, so a title added to the table must be marked with
    // QT_TRANSLATE_NOOP to reach the translation files.
    return item ? tr(item->title) : QString();
}

QStringList Kanvio_XinHang::setItemValueTexts(int id) const
{
    const XinHangItem *item = xinhangItem(id);
    if (!item)
        return {};
    const QStringList options = id >= 0x90 && id <= 0x92 ? xinhangMirrorOptions() : item->options;
    // Plain numbers and seconds are shown as stored.
    if (!item->translated)
        return options;
    QStringList texts;
    for (const QString &option : options)
        texts << tr(option.toUtf8().constData());
    return texts;
}

// Carries out one setting, given the index of the chosen option. Depending on the item it sends a
// box command, notifies the camera app or only keeps a value for later rules.
void Kanvio_XinHang::sendSettingToMcu(int id, int valueIndex)
{
    quint8 value = quint8(valueIndex & 0xFF);
    // These items list times in steps of 5 seconds, and the box takes seconds: index 3, shown as
    // "15S", becomes 15.
    if (id == 0x84 || id == 0x85 || id == 0x86 || id == 0x88)
        value = quint8(value * 5);
    auto setting = [this](quint8 settingId, quint8 settingValue) {
        writeCommand(CmdSetting, QByteArray(1, char(settingId)) + char(settingValue));
    };
    switch (id) {
    case 0x01: {
        // The flag follows the option: 2 (add camera) gives 0x01, 0 (original car) gives 0x40 on
        // car type 4 only, and the rest give 0x00. This is why the settings must be sent again
        // once the type is known.
        const quint8 flags = valueIndex == 2 ? 0x01 : (valueIndex == 0 && m_carType == 4) ? 0x40 : 0x00;
        // Kept for applyCameraRule, which reads it at the next changed state report; the display
        // does not move at once.
        m_cameraChoice = valueIndex;
        writeCommand(CmdCamera, QByteArray(1, char(flags)) + '\0');
        break;
    }
    case 0x02:
        // Used by applyCameraRule only; no command goes to the box.
        m_rightCameraEnabled = valueIndex == 1 ? 1 : 0;
        break;
    case 0x03:
    case 0x93:
        xinhangNotifyCamera(APP_NOTIFY_DRIVER_TRACK, valueIndex == 1 ? 1 : 0);
        break;
    case 0x04:
    case 0x94:
        xinhangNotifyCamera(APP_NOTIFY_DRIVER_RADAR, valueIndex == 1 ? 1 : 0);
        break;
    // The box numbers its settings differently from the item ids, and not in the same order: 0x85
    // is setting 3 and 0x87 is setting 2.
    case 0x80: setting(4, value); break;
    case 0x81: setting(5, value); break;
    case 0x82: setting(6, value); break;
    case 0x83: setting(0, value); break;
    case 0x84: setting(1, value); break;
    case 0x85: setting(3, value); break;
    case 0x87: setting(2, valueIndex != 0 ? 1 : 0); break;
    default:
        // 0x86, 0x88 to 0x8A and the mirrors are stored only: no box
        // command carries them.
        break;
    }
}

void Kanvio_XinHang::syncSettingDataToMcu(int itemType)
{
    m_list.syncSettingDataToMcu(itemType);
}

void Kanvio_XinHang::onSyncSettingDatas()
{
    // Covers the listed items only, so a setting missing from the factory list is not sent.
    for (int id : m_list.itemList())
        m_list.syncSettingDataToMcu(id);
}

void Kanvio_XinHang::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

// A disk mounted: its partitions searched for the car type's update file,
// the user asked while one is known. A disk removed with the file gone
// fails the update.
void Kanvio_XinHang::onDiskStatusChange(int device, int status)
{
    if (status == DISK_STATUS_UNMOUNTED) {
        // The file test tells whether the removed disk was the one with the update; if the file
        // still exists, the removal of another disk changes nothing.
        if (!m_updateFilePath.isEmpty() && !QFileInfo::exists(m_updateFilePath) && m_updateDialog) {
            m_updateDialog->setUpdateFailed(UpdateReadFailed);
            closeUpdateFile();
        }
        return;
    }
    if (status != DISK_STATUS_MOUNTED)
        return;
    // A path once found is kept until the box reports the end of an update, and no new search is
    // made while it is set. The first partition that has the file wins.
    if (m_updateFilePath.isEmpty() && !m_updateFileName.isEmpty()) {
        for (const QString &partition : FileSystemService::getDiskPartitionPaths(DiskDeviceType(device))) {
            // The name is appended as it is, so the partition path has to end with its own
            // separator.
            const QString path = partition + m_updateFileName;
            if (QFileInfo::exists(path)) {
                qDebug() << "find update file:" << path;
                m_updateFilePath = path;
                break;
            }
        }
    }
    // A running update is not offered again over its own progress; one
    // that showed a failure since its last block is asked again.
    if (m_updateDialog && m_updateFile && m_updateDialog->isUpdateing() && !m_failureShown)
        return;
    if (!m_updateDialog) {
        // Created once and reused, which also keeps acceptUpdate connected a single time; a second
        // connection would start the update twice.
        m_updateDialog = new UpdateDialog(nullptr);
        connect(m_updateDialog, &UpdateDialog::acceptUpdate, this, &Kanvio_XinHang::onStartUpdateMCU);
    }
    if (!m_updateFilePath.isEmpty())
        m_updateDialog->showUpdateDlg(true);
}

// The user said OK: the file opened and the box told to start. The image
// has no header to check; an empty file or one larger than the box takes
// is refused.
void Kanvio_XinHang::onStartUpdateMCU()
{
    // Drops the file of an earlier attempt, so that accepting again starts from a fresh one.
    closeUpdateFile();
    m_updateFile.reset(new QFile(m_updateFilePath));
    if (m_updateFilePath.isEmpty() || !OpenRegularFileReadOnly(*m_updateFile)) {
        qDebug() << "open update file failed:" << m_updateFilePath;
        updateFailed();
        closeUpdateFile();
        return;
    }
    const qint64 size = m_updateFile->size();
    if (size <= 0 || size > MaxUpdateSize) {
        qDebug() << "update file refused, size:" << size << "bound:" << int(MaxUpdateSize);
        updateFailed();
        closeUpdateFile();
        return;
    }
    m_currentBlock = 0;
    // With a count of 0, sendBlock refuses each block until the box has asked for the count.
    m_blockCount = 0;
    m_failureShown = false;
    // Two zero bytes tell the box to begin. From here on the box leads, and handleUpdate only
    // answers.
    writeCommand(CmdUpdateReply, QByteArray(2, '\0'));
}

// d0: 1 the block count asked, 2 a block (d1 any, d2..d5 its number), 3
// the end.
void Kanvio_XinHang::handleUpdate(const quint8 *d, int n)
{
    switch (d[0]) {
    case 1: {
        if (!m_updateFile || !m_updateFile->isOpen()) {
            updateFailed();
            return;
        }
        const qint64 size = m_updateFile->size();
        // The size behind the count is kept so that sendBlock can tell a file that has changed
        // since.
        m_countedSize = size;
        // Rounds up so that a partly filled last block is counted. Were a block 1000 bytes, 2500
        // bytes would give 3499 / 1000 = 3.
        m_blockCount = quint32((size + UpdateBlockSize - 1) / UpdateBlockSize);
        qDebug() << "update file size:" << size;
        qDebug() << "update package count:" << m_blockCount;
        // The reply is the step, a zero and the count, high byte first: 300 blocks are sent as 01
        // 00 00 00 01 2C.
        const QByteArray data = QByteArray::fromRawData("\x01\x00", 2)
                + char(m_blockCount >> 24) + char(m_blockCount >> 16) + char(m_blockCount >> 8) + char(m_blockCount);
        writeCommand(CmdUpdateReply, data);
        break;
    }
    case 2:
        // The general length check asks for one byte only, but a block request is read up to d[5].
        if (n < 6) {
            qDebug() << "update block request too short:" << n;
            return;
        }
        sendBlock(d);
        break;
    case 3:
        qDebug() << "End Update Can!";
        // Clearing the path lets the next mounted disk be searched again.
        m_updateFilePath.clear();
        m_currentBlock = 0;
        m_blockCount = 0;
        closeUpdateFile();
        if (m_updateDialog)
            m_updateDialog->setVisible(false);
        writeCommand(CmdUpdateReply, QByteArray::fromRawData("\x03\x00", 2));
        break;
    default:
        break;
    }
}

void Kanvio_XinHang::sendBlock(const quint8 *d)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    const quint32 block = (quint32(d[2]) << 24) | (quint32(d[3]) << 16) | (quint32(d[4]) << 8) | d[5];
    qDebug() << "recv update packageid:" << block;
    m_currentBlock = block;
    // The offset is computed in 64 bits, so a large block number cannot overflow it. A number
    // outside the count, a closed file or a failed seek goes to the failure at the end.
    if (block < m_blockCount && m_updateFile && m_updateFile->isOpen()
        && m_updateFile->seek(qint64(block) * UpdateBlockSize)) {
        // Filled with 0xFF before reading, so a short last block goes out at full length with 0xFF
        // behind its data.
        QByteArray bytes(UpdateBlockSize, char(0xFF));
        const qint64 got = m_updateFile->read(bytes.data(), UpdateBlockSize);
        if (got < 0 || m_updateFile->error() != QFileDevice::NoError) {
            qDebug() << "read update file failed:" << m_updateFile->errorString();
            updateFailed();
            reopenUpdateFile();
            return;
        }
        // The box was given the count for m_countedSize bytes: a file that
        // has since become shorter would have padding flashed as firmware.
        const qint64 offset = qint64(block) * UpdateBlockSize;
        // Only the last block may be short. Were a block 1000 bytes and the counted size 2500,
        // block 2 would start at 2000 and have to give exactly 500.
        const qint64 expected = qMin<qint64>(UpdateBlockSize, m_countedSize - offset);
        if (got != expected) {
            qDebug() << "update file changed:" << m_updateFilePath << "read" << got << "bytes of" << expected
                     << "at" << offset;
            updateFailed();
            reopenUpdateFile();
            return;
        }
        if (!m_updateDialog)
            return;
        QByteArray data("\x02\x00", 2);
        // The block number is echoed as received, which lets the box match the answer to its
        // request.
        data += QByteArray(reinterpret_cast<const char *>(d) + 2, 4);
        data += bytes;
        writeCommand(CmdUpdateReply, data);
        // A block got through, so the update counts as running again and onDiskStatusChange does
        // not offer it anew.
        m_failureShown = false;
        // Based on the block's own number, which is below the count, so 100 is not reached: the
        // last of 3 blocks shows 66. The end command then hides the dialog.
        const int percent = int(float(block) / float(m_blockCount) * 100.0f);
        m_updateDialog->updatePercent(percent);
        qDebug() << "update percent:" << percent;
        return;
    }
    // The box gets no reply to a failed request; the update goes on only if it asks again.
    updateFailed();
    reopenUpdateFile();
}

// A file in error is opened anew, so that the box's next request can
// succeed. Seeking clears the error, so this runs right after the failure.
void Kanvio_XinHang::reopenUpdateFile()
{
    // A failure without a file error, such as a block number out of range, leaves the open file as
    // it is.
    if (!m_updateFile || m_updateFile->error() == QFileDevice::NoError || !QFileInfo::exists(m_updateFilePath))
        return;
    m_updateFile.reset(new QFile(m_updateFilePath));
    if (!OpenRegularFileReadOnly(*m_updateFile))
        qDebug() << "reopen update file failed:" << m_updateFilePath;
}

void Kanvio_XinHang::updateFailed()
{
    if (!m_updateDialog)
        return;
    // Lets onDiskStatusChange offer the update again although the dialog may still count as
    // updating.
    m_failureShown = true;
    m_updateDialog->setUpdateFailed(UpdateReadFailed);
}

void Kanvio_XinHang::closeUpdateFile()
{
    // Destroying the QFile closes it. The null pointer then makes later count and block requests
    // fail, and calling this again does no harm.
    m_updateFile.reset();
}
