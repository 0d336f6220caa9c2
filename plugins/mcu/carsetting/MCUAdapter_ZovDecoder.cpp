/*
 * Carries traffic between a decoder box and the rest of the program. Received frames are split by
 * group and command; box reports become events for the reversing camera, DVR view, climate dialog
 * and status bar, while frames of other groups go on to the main program. In the other direction,
 * setting choices, mode-app changes, call states and link notices become short group-22 commands,
 * which all leave through sendCommand. Radar and steering reports depend on the ranges report,
 * which must come first because it supplies the spans they are scaled by. Start-up runs the base's
 * initialisation first, then builds the setting page, and only then sends the stored settings.
 */
#include "MCUAdapter_ZovDecoder.h"

#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "CarSettingBox.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "UpdateDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

// Internal frame: FA seq group cmd N d0..dN-1 xor AF.
const int kDecoderHeader = 5;
const quint8 kDecoderGroupBox = 0x16;      // 22: the decoder box
const quint8 kDecoderGroupSystem = 0x13;   // 19: the MCU's system frames

// A number has meaning only together with its group: 19 is BoxIdle in group 22 but SysCarSignals
// in group 19, and 50 is a volume or a version. Setting ids 128 to 148 also travel as group-22
// commands, so a new command to the box must not reuse one of them.
enum DecoderCommand : quint8 {
    // from the box, group 22
    BoxDataSet = 4,
    BoxRadar = 16,
    BoxSteering = 17,
    BoxRanges = 18,
    BoxIdle = 19,
    BoxDvrView = 20,
    BoxCalibrate = 21,
    BoxGuides = 22,
    BoxResync = 23,
    BoxClimate = 31,
    BoxOutside = 32,
    BoxDoors = 48,
    BoxVolume = 50,
    // from the box, group 19
    SysCarSignals = 19,
    SysClock = 34,
    SysVersion = 50,
    // to the box, group 22
    ToBoxHello = 112,
    ToBoxOwnScreen = 113,
    ToBoxAudioChannel = 114,
    ToBoxView = 151,
    ToBoxModeApp = 152,
    ToBoxCall = 153,
    ToBoxLink = 154,
    ToBoxMcuSetup = 155,
    ToBoxRightHand = 160,
};

const unsigned kAppOwnScreen = 513;
const unsigned kAppFrontView = 514;
const unsigned kAppRightView = 515;
const quint64 kSettingCarVolume = 0x1013;
const quint64 kNoticeView = 0x5024;

// Must match the context in the QT_TRANSLATE_NOOP marks below, or the lookup finds no translation
// and the English source text is shown.
const char kDecoderContext[] = "MCUAdapter_ZovDecoder";

// Process-wide, as the box's own counters are.
quint8 s_lastVolumeByte = 0;
// Set once the status bar has been told to show its time; it stays false while there is no bar, so
// a later clock frame tries again.
bool s_statusClockShown = false;

// Translates on each call rather than once, so lists fetched after a language change come out in
// the new language.
QStringList decoderTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QCoreApplication::translate(kDecoderContext, text);
    return list;
}

// The texts start at 1 but the value sent is the list position: choosing "3" sends 2.
QStringList decoderDigits()
{
    return { "1", "2", "3", "4", "5", "6", "7", "8" };
}

// Position i must read 5 * i seconds, because sendSettingToMcu computes the byte from the position
// and not from the text.
QStringList decoderSeconds()
{
    return { "0S", "5S", "10S", "15S", "20S", "25S", "30S" };
}

QStringList decoderMirror()
{
    return decoderTexts({ QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "Off"),
                          QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "Horizontal"),
                          QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "Vertical"),
                          QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "Horizontal and vertical") });
}

QStringList decoderOffOn()
{
    return decoderTexts({ QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "Off"),
                          QT_TRANSLATE_NOOP("MCUAdapter_ZovDecoder", "On") });
}

// Read from the factory settings on each call; only the value 1 means right-hand drive, and an
// absent setting means left-hand drive.
bool rightHandDrive()
{
    return ZovApplication::instance()->getFactorySetting(QStringLiteral("RightHandCarDriver"), 0).toInt() == 1;
}

// The four time items send seconds, five per option.
bool isTimeItem(int id)
{
    return id == 132 || id == 133 || id == 134 || id == 136;
}

} // namespace

MCUAdapter_ZovDecoder::MCUAdapter_ZovDecoder()
    : MCUAdapter_Orvan03(nullptr)
    , m_list(*CarSettingFamily::of(16), this)
    , m_airDialog(new AirConditionDlg(nullptr))
{
}

MCUAdapter_ZovDecoder::~MCUAdapter_ZovDecoder() = default;

void MCUAdapter_ZovDecoder::getPortSettings(PortSettings &settings)
{
    // The product id must match exactly to get the slow rate; an absent tag or any other product
    // gets 115200.
    const bool l0 = ZovApplication::instance()->getTag(APP_TAG_PRODUCT_ID).toString() == QLatin1String("Orvan-L0");
    settings.BaudRate = l0 ? 4800 : 115200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

QString MCUAdapter_ZovDecoder::setItemName(int id) const
{
    switch (id) {
    case 128: return tr("Car type");
    case 129: return tr("Display type");
    case 130: return tr("Sound type");
    case 131: return tr("Reverse camera");
    case 132: return tr("Starting front view");
    case 133: return tr("Steering front view");
    case 134: return tr("Reversing front view");
    // The name follows the driving side, while the id, and so the command sent, stays 135.
    case 135: return rightHandDrive() ? tr("Dedicated left view") : tr("Dedicated right view");
    case 136: return tr("Front view after right view");
    case 137: return tr("Rear video format");
    case 138: return tr("Reverse condition");
    case 144: return tr("Front view mirror");
    case 145: return tr("Right view mirror");
    case 146: return tr("Rear view mirror");
    case 147: return tr("Reverse track");
    case 148: return tr("Reverse radar");
    default: return QString();
    }
}

// The position of a text in its list is the valueIndex handed to sendSettingToMcu, so reordering
// or inserting options changes what the box is told.
QStringList MCUAdapter_ZovDecoder::setItemValueTexts(int id) const
{
    switch (id) {
    case 128: case 129: case 130:
        return decoderDigits();
    case 131:
        return { tr("None"), tr("AfterMarket Camera"), tr("OE Camera"), tr("AfterMarket 360") };
    case 132: case 133: case 134: case 136:
        return decoderSeconds();
    case 135:
        // Products whose id starts with Orvan-L4 have three options here, so index 2 can be sent;
        // the others offer only 0 and 1.
        if (ZovApplication::instance()->getZovProductValue(QStringLiteral("ProductId")).toString()
                    .startsWith(QLatin1String("Orvan-L4")))
            return { tr("Off"), tr("CAN Active"), tr("12V Active") };
        return decoderOffOn();
    case 137:
        return { tr("CVBS"), tr("VGA") };
    case 138:
        return { tr("Parking Key"), tr("Reverse State"), tr("Gear Position") };
    case 144: case 145: case 146:
        return decoderMirror();
    case 147: case 148:
        return decoderOffOn();
    default:
        return {};
    }
}

//   22/id: one byte, the option index (seconds for the time items)
void MCUAdapter_ZovDecoder::sendSettingToMcu(int id, int valueIndex)
{
    // Index 4 of item 133 reads "20S" and is sent as 20; index 2 of item 131 is sent as plain 2.
    const int value = isTimeItem(id) ? 5 * valueIndex : valueIndex;
    sendCommand(quint8(id), QByteArray(1, char(value)));
    // Track and radar also concern the reversing camera, so it is notified as well as the box.
    if (id == 147)
        sendNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_TRACK, valueIndex == 1 ? 1 : 0);
    else if (id == 148)
        sendNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_RADAR, valueIndex == 1 ? 1 : 0);
}

// Runs at start and again whenever the box asks with BoxResync. The driving side goes first, then
// the items in list order.
void MCUAdapter_ZovDecoder::syncAllSettingDatasToMcu()
{
    sendCommand(ToBoxRightHand, QByteArray(1, rightHandDrive() ? 1 : 0));
    for (int id : m_list.itemList())
        m_list.syncSettingDataToMcu(id);
}

// The length travels in one byte, so data may hold at most 255 bytes. Without data the frame
// carries length 0.
void MCUAdapter_ZovDecoder::sendCommand(quint8 command, const QByteArray &data)
{
    writeDatas(makeProtocolPackage(0, kDecoderGroupBox, command,
                                   reinterpret_cast<const quint8 *>(data.constData()), quint8(data.size())));
}

// Notices to the reversing camera, delivered at once.
void MCUAdapter_ZovDecoder::sendNotice(unsigned source, quint64 code, quint64 value)
{
    ZovEvent event(source, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_ZovDecoder::forward(const QByteArray &frame)
{
    ZovApplication::instance()->onRecvMessage(frame);
}

// The event is allocated on the heap because postEvent takes ownership and deletes it after
// delivery; an event on the stack would be gone by then.
void MCUAdapter_ZovDecoder::postLauncherIcon(unsigned appId, const char *icons)
{
    auto *event = new ZovEvent(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
    event->setParams(appId, 0);
    event->setStringParams(QString::fromLatin1(icons));
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

void MCUAdapter_ZovDecoder::onInited()
{
    MCUAdapter_Orvan03::onInited();
    ZovApplication *app = ZovApplication::instance();
    // The unique connection keeps a second initialisation from sending the mode-app command twice
    // per change.
    connect(app, &ZovApplication::modeAppChanged, this, &MCUAdapter_ZovDecoder::onModeAppChange,
            Qt::UniqueConnection);

    AppendAppTitle(kAppOwnScreen, AppTitleFromAppId(APP_ID_EXIT));
    AppendAppTitle(kAppFrontView, tr("Front View"));
    AppendAppTitle(kAppRightView, tr("Right View"));
    const QList<int> items = m_list.itemList();
    // The two view icons need both the factory setting, which is on by default, and the matching
    // setting item: 132 for the front view, 135 for the right view.
    if (app->getFactorySetting(QStringLiteral("EnableRoadglass"), 1).toInt() == 1) {
        if (items.contains(132))
            postLauncherIcon(kAppFrontView, ":/launcher/avin_di_n.png,:/launcher/avin_di_h.png");
        if (items.contains(135))
            postLauncherIcon(kAppRightView, ":/launcher/avin_di_n.png,:/launcher/avin_di_h.png");
    }
    if (app->getFactorySetting(QStringLiteral("EnableBackToCar"), 1).toInt() == 1)
        postLauncherIcon(kAppOwnScreen, ":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png");

    // The page (attached only with items) and the store; the items go out
    // below, after the right-hand frame.
    m_list.initPage(CarSettingList::KeepItems);
    // The list's own click handler is replaced by the adapter's slot, which calls that same
    // handler. Without the disconnect one click would be handled twice. Without items there may be
    // no view, and nothing is connected.
    if (QAbstractItemView *view = m_list.listView()) {
        disconnect(view, &QAbstractItemView::clicked, &m_list, &CarSettingList::onItemListViewClicked);
        connect(view, &QAbstractItemView::clicked, this, &MCUAdapter_ZovDecoder::onItemListViewClicked);
    }

    // This is the track angle that steeringAngle gives at the steering maximum. The camera is told
    // the same value, so both must come from this one setting.
    m_trackMaxAngle = quint8(app->getFactorySetting(QStringLiteral("CarTrackImgMaxAngle"), 40).toUInt());
    sendNotice(APP_ID_MCU, APP_NOTIFY_TRACK_MAX_ANGLE, m_trackMaxAngle);

    syncAllSettingDatasToMcu();
    m_list.resetListTexts();
    sendCommand(ToBoxHello);
    sendCommand(ToBoxHello);

    // Only the low 32 bits are sent, lowest byte first: 0x01020304 goes out as 04 03 02 01. The
    // APP_NOTIFY_MCU_SETUP notice uses the same layout.
    const quint32 setup = quint32(app->getTag(APP_TAG_MCU_SETUP, 0).toULongLong());
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(setup >> (8 * i));
    sendCommand(ToBoxMcuSetup, bytes);
}

// The titles were added in onInited in the language of that moment, so they are looked up again
// here.
void MCUAdapter_ZovDecoder::translateApp()
{
    TranslateAppTitle(kAppFrontView, tr("Front View"));
    TranslateAppTitle(kAppRightView, tr("Right View"));
    // 513's title, the rows and the page title.
    m_list.translateApp();
}

// The box is told to switch its picture before the DVR view app is shown. Ids other than the three
// sub-apps are ignored.
void MCUAdapter_ZovDecoder::showApp(unsigned appId)
{
    if (appId == kAppOwnScreen) {
        sendCommand(ToBoxOwnScreen, QByteArray(1, 0));
    } else if (appId == kAppFrontView || appId == kAppRightView) {
        // The two sides number the views in opposite ways: the front view is 1 for the box but 2
        // for the DVR view, the right view 2 for the box but 1 for the DVR view. onDvrView uses
        // the same pairs.
        const bool front = appId == kAppFrontView;
        sendCommand(ToBoxView, QByteArray(1, front ? 1 : 2));
        ZovEvent event(APP_ID_MCU, APP_ID_DVR_VIEW, ZOV_EVENT_SHOW_APP);
        event.setParams(front ? 2 : 1, appId);
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
    }
}

// Phone-link apps send 2, music and video 1, the main screen 0. For any other app nothing is sent,
// so the last value told stands.
void MCUAdapter_ZovDecoder::onModeAppChange(uint modeAppId, uint oldModeAppId)
{
    Q_UNUSED(oldModeAppId);
    switch (modeAppId) {
    case APP_ID_CARPLAY: case APP_ID_CARLIFE: case APP_ID_ANDROID_AUTO: case APP_ID_ECLINK:
        sendCommand(ToBoxModeApp, QByteArray(1, 2));
        break;
    case APP_ID_MUSIC: case APP_ID_VIDEO:
        sendCommand(ToBoxModeApp, QByteArray(1, 1));
        break;
    case APP_ID_MAIN:
        sendCommand(ToBoxModeApp, QByteArray(1, 0));
        break;
    default:
        break;
    }
}

// Only a single call bit changing is told: 1 a Bluetooth call, 2 a call
// that mutes the mode app.
void MCUAdapter_ZovDecoder::zovAppStateChange(quint64 states, quint64 changed)
{
    // These are comparisons, not mask tests: if 0x2000000 and 0x8000000 change together, changed
    // is 0xA000000, no branch matches and no frame goes out.
    if (changed == APP_STATE_BT_CALL)
        sendCommand(ToBoxCall, QByteArray(1, (states & changed) ? 1 : 0));
    else if (changed == 0x2000000 || changed == 0x8000000)
        sendCommand(ToBoxCall, QByteArray(1, (states & changed) ? 2 : 0));
}

void MCUAdapter_ZovDecoder::zovAppNotify(ZovEvent *event)
{
    if (!event || event->type() != QEvent::Type(ZOV_EVENT_NOTIFY))
        return;
    const quint64 value = event->getParam2();
    // Only the value 1 counts as linked; every other value is sent as 0.
    const char linked = value == 1 ? 1 : 0;
    switch (event->getParam()) {
    // The variant parameter carries the sub-app id. 514 gives 1 and any other id gives 2; a value
    // other than 1 leaves the view with 0.
    case kNoticeView:
        if (value == 1)
            sendCommand(ToBoxView, QByteArray(1, event->getVariantParam().toUInt() == kAppFrontView ? 1 : 2));
        else
            sendCommand(ToBoxView, QByteArray(1, 0));
        break;
    // The five link notices share one command, each with its own number from 1 to 5. Losing any of
    // them sends the same 0.
    case APP_NOTIFY_CARPLAY_LINKCHANGE:
        sendCommand(ToBoxLink, QByteArray(1, linked ? 1 : 0));
        break;
    case APP_NOTIFY_CARLIFE_LINKCHANGE:
        sendCommand(ToBoxLink, QByteArray(1, linked ? 2 : 0));
        break;
    case APP_NOTIFY_ANDROID_AUTO_LINKCHANGE:
        sendCommand(ToBoxLink, QByteArray(1, linked ? 3 : 0));
        break;
    case APP_NOTIFY_ECLINK_LINKCHANGE:
        sendCommand(ToBoxLink, QByteArray(1, linked ? 4 : 0));
        break;
    case APP_NOTIFY_HICAR_LINKCHANGE:
        sendCommand(ToBoxLink, QByteArray(1, linked ? 5 : 0));
        break;
    // Only the low byte of the value counts, and the sense is inverted: 0 sends 1, anything else
    // sends 0. The frame is repeated three times.
    case APP_NOTIFY_AUDIO_CHANNEL:
        for (int i = 0; i < 3; ++i)
            sendCommand(ToBoxAudioChannel, QByteArray(1, (value & 0xFF) == 0 ? 1 : 0));
        break;
    // Link audio shares the call command with zovAppStateChange, using 3 beside its 1 and 2; its
    // end is the same 0 as the end of a call.
    case APP_NOTIFY_LINK_AUDIO:
        sendCommand(ToBoxCall, QByteArray(1, linked ? 3 : 0));
        break;
    case APP_NOTIFY_MCU_SETUP: {
        QByteArray bytes(4, 0);
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(value >> (8 * i));
        sendCommand(ToBoxMcuSetup, bytes);
        break;
    }
    default:
        break;
    }
}

// Deliberately empty: it overrides the base's slot, so the base does not act on these frames
// either.
void MCUAdapter_ZovDecoder::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}

void MCUAdapter_ZovDecoder::onDiskStatusChange(int device, int status)
{
    // The base's disk slot looks for the update file.
    Q_UNUSED(device);
    Q_UNUSED(status);
}

void MCUAdapter_ZovDecoder::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

void MCUAdapter_ZovDecoder::onRecvMcuProtocol(const QByteArray &frame)
{
    // Five header bytes, the XOR and AF make 7 the shortest whole frame, and that one has no data.
    // Anything shorter has no complete header and trailer to read and is passed on as it is.
    if (frame.size() <= 6) {
        forward(frame);
        return;
    }
    const quint8 group = quint8(frame.at(2));
    const quint8 command = quint8(frame.at(3));
    // The reader checked length and XOR; never read past the frame anyway.
    const int n = qMin<int>(quint8(frame.at(4)), frame.size() - kDecoderHeader - 2);
    // Points into the frame without copying, so the handlers may use it only during this call.
    const quint8 *d = reinterpret_cast<const quint8 *>(frame.constData()) + kDecoderHeader;
    if (group == kDecoderGroupBox)
        onBoxFrame(command, d, n, frame);
    else if (group == kDecoderGroupSystem)
        onSystemFrame(command, d, n, frame);
    else
        forward(frame);
}

// Splits the span into four bands and rounds up. With range 8, raw 2 gives 1, raw 3 gives 1.5 and
// so 2, raw 8 gives 4; raw 9 gives 4.5, rounds to 5 and becomes 0. Raw 0 stays 0, and the check
// for range 0 prevents a division by zero.
quint8 MCUAdapter_ZovDecoder::radarLevel(quint8 raw, quint8 range)
{
    if (range == 0)
        return 0;
    const double level = std::ceil(double(float(raw) / float(range) * 4.0f));
    return level > 4.0 ? 0 : quint8(level);
}

// The raw value is high byte first and is scaled to maxAngle, dropping the fraction. With
// steeringMax 540, maxAngle 40 and data 1, 1, 14, raw is 270 and the angle 20; with 0 as the first
// byte it is -20. On false, angle is left untouched.
bool MCUAdapter_ZovDecoder::steeringAngle(const quint8 *d, quint16 steeringMax, quint8 maxAngle, int *angle)
{
    if (steeringMax == 0)
        return false;
    const float raw = float(d[1] * 256 + d[2]);
    const int value = int(raw / float(steeringMax) * float(maxAngle));
    *angle = d[0] == 0 ? -value : value;
    return true;
}

// 0 and 255 are the ends of the scale in both units and must be tested first. Celsius comes in
// half degrees, so 45 reads 22.5; Fahrenheit comes in whole degrees.
QString MCUAdapter_ZovDecoder::temperatureText(quint8 value, bool fahrenheit)
{
    if (value == 0)
        return QStringLiteral("LO");
    if (value == 255)
        return QStringLiteral("HI");
    if (fahrenheit)
        return QString::number(value) + QString::fromUtf8("℉");
    return QString::number(value * 0.5, 'f', 1) + QString::fromUtf8("°C");
}

void MCUAdapter_ZovDecoder::onBoxFrame(quint8 command, const quint8 *d, int n, const QByteArray &frame)
{
    // Data bytes each report reads; a shorter one is dropped.
    int needs = 0;
    // The handlers below index d without further checks and rely on these counts, so a report that
    // reads more bytes needs its number raised here. Commands not listed need 0 and must check n
    // themselves, as BoxDataSet does.
    switch (command) {
    case BoxRadar: needs = 8; break;
    case BoxSteering: needs = 3; break;
    case BoxRanges: needs = 4; break;
    case BoxDvrView: case BoxGuides: case BoxOutside: case BoxDoors: case BoxVolume: needs = 1; break;
    case BoxClimate: needs = 4; break;
    default: break;
    }
    if (n < needs) {
        qDebug("MCUAdapter_ZovDecoder: dropped command %d of group 22 with %d data bytes", command, n);
        return;
    }

    switch (command) {
    case 1: case 2: case 3:
        MCUAdapter_Orvan03::onRecvMcuProtocol(frame);   // the firmware update
        return;
    // The two bytes are a file number, high byte first: 1, 2 selects vyrdata_258.ini. Any other
    // length is ignored.
    case BoxDataSet:
        if (n == 2)
            switchVyrdataByName(QStringLiteral("vyrdata_%1.ini").arg(d[0] * 256 + d[1]), updateDialog);
        return;
    case BoxRadar: {
        // Until BoxRanges has arrived the span is 0. Going on would tell the camera eight zero
        // levels, which reads as nothing in reach.
        if (m_radarRange == 0)
            return;
        QByteArray levels(8, 0);
        for (int i = 0; i < 8; ++i)
            levels[i] = char(radarLevel(d[i], m_radarRange));
        ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_RADAR_LEVELS, 0);
        event.setByteArrayParams(levels);
        ZovApplication::instance()->dispatchZovEvent(&event);
        return;
    }
    case BoxSteering: {
        int angle = 0;
        if (!steeringAngle(d, m_steeringMax, m_trackMaxAngle, &angle)) {
            qDebug("MCUAdapter_ZovDecoder: steering angle before the ranges, dropped");
            return;
        }
        ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
        event.setParams(APP_NOTIFY_STEERING_ANGLE, 0);
        event.setVariantParam(angle);
        ZovApplication::instance()->dispatchZovEvent(&event);
        return;
    }
    // Brings the spans that radar and steering frames wait for. It also tells the camera the
    // stored radar and track choices again, without sending the box anything.
    case BoxRanges:
        // Both ends count: lowest 1 and highest 8 give a span of 8.
        m_radarRange = quint8(d[1] - d[0] + 1);
        // High byte first: 2, 28 gives 540.
        m_steeringMax = quint16(d[2] * 256 + d[3]);
        sendNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_RADAR, quint64(m_list.getSetItemValueIndex(148)));
        sendNotice(APP_ID_MCU, APP_NOTIFY_DRIVER_TRACK, quint64(m_list.getSetItemValueIndex(147)));
        return;
    case BoxIdle:
        return;
    case BoxDvrView:
        onDvrView(d[0]);
        return;
    // Posted, not sent, so the calibration page opens from the event loop after this frame has
    // been dealt with.
    case BoxCalibrate: {
        auto *event = new ZovEvent(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event->setParams(APP_NOTIFY_CALIBRATE_SHOW, 0);
        QCoreApplication::postEvent(ZovApplication::instance(), event);
        return;
    }
    case BoxGuides:
        sendNotice(APP_ID_MCU, APP_NOTIFY_TRACK_RADAR_ENABLE, d[0] == 1 ? 1 : 0);
        return;
    // Repeats the driving side and the items only; the hello and setup commands of onInited are
    // not sent again.
    case BoxResync:
        syncAllSettingDatasToMcu();
        return;
    case BoxClimate:
        onClimate(d);
        return;
    case BoxOutside: {
        // The top bit set means above zero and the other seven are the degrees: 0x94 is 20, 0x14
        // is -20.
        const int value = d[0] & 0x7F;
        if (StatusBar *bar = ZovWindowManager::getStatusBar())
            bar->setTemperature((d[0] & 0x80) ? value : -value);
        return;
    }
    case BoxDoors:
        // Only the low four bits are passed on. The notice names the CAN app as its source, unlike
        // the other notices sent from here.
        sendNotice(APP_ID_CAN, APP_NOTIFY_DOORS, d[0] & 0x0F);
        return;
    case BoxVolume: {
        // Only the first byte is compared, so a repeat raises no second event even if the second
        // byte differs. The remembered byte starts at 0 and is shared by all adapters of the
        // process.
        if (d[0] == s_lastVolumeByte)
            return;
        s_lastVolumeByte = d[0];
        // The second byte is optional and becomes the high part of the value: 12 and 1 give 268,
        // 12 alone gives 12.
        const quint8 second = n >= 2 ? d[1] : 0;
        ZovEvent event(APP_ID_MCU, APP_ID_SETTING, ZOV_EVENT_SETTING);
        event.setParams(kSettingCarVolume, quint64(d[0] + 256 * second));
        QCoreApplication::sendEvent(ZovApplication::instance(), &event);
        return;
    }
    // Unknown commands of group 22 end here, whereas unknown ones of group 19 are forwarded.
    default:
        return;   // not the main program's
    }
}

//   0 back; 1 front view (514); 2 right view (515); 3.. that view of 515
void MCUAdapter_ZovDecoder::onDvrView(quint8 view)
{
    ZovApplication *app = ZovApplication::instance();
    if (view == 0) {
        ZovEvent event(APP_ID_MCU, APP_ID_DVR_VIEW, ZOV_EVENT_BACK);
        QCoreApplication::sendEvent(app, &event);
        return;
    }
    ZovEvent event(APP_ID_MCU, APP_ID_DVR_VIEW, ZOV_EVENT_SHOW_APP);
    // Box numbers 1 and 2 are swapped for the DVR view, as in showApp; from 3 on the number passes
    // unchanged. Nothing is sent back to the box.
    if (view == 1)
        event.setParams(2, kAppFrontView);
    else if (view == 2)
        event.setParams(1, kAppRightView);
    else
        event.setParams(view, kAppRightView);
    QCoreApplication::sendEvent(app, &event);
}

//   d0 bits 7 on, 6 AC, 5 inner air, 4 defrost, 3 automatic, 1 Fahrenheit
//   d1 bits 7..5 air direction, 2..0 fan; d2 left, d3 right temperature
void MCUAdapter_ZovDecoder::onClimate(const quint8 *d)
{
    // Reads four bytes, which onBoxFrame has already made sure of.
    m_airDialog->setAirConditionEnable(d[0] & 0x80);
    m_airDialog->setACEnable(d[0] & 0x40);
    // In automatic mode the direction is cleared and the circulation gets 255 instead of 0 or 1.
    // The fan speed is not passed on, so the frame's value for it is ignored.
    if (d[0] & 0x08) {
        m_airDialog->setCirculationMode(255);
        m_airDialog->setWindDirectEx(0);
        m_airDialog->setAutoModeEnable(true);
    } else {
        // The top three bits become one number from 0 to 7: 0xA3 has bits 7 and 5 set, giving
        // direction 5, and its low bits give fan speed 3.
        m_airDialog->setWindDirectEx(quint8(((d[1] & 0x80) ? 4 : 0) + ((d[1] & 0x40) ? 2 : 0)
                                            + ((d[1] & 0x20) ? 1 : 0)));
        m_airDialog->setCirculationMode((d[0] >> 5) & 1);
        m_airDialog->setAutoModeEnable(false);
        m_airDialog->setAirVolume(d[1] & 7);
    }
    // Comes after both branches, so that it is applied last, on top of the automatic or manual
    // direction.
    if (d[0] & 0x10)
        m_airDialog->setDefrostingMode();
    const bool fahrenheit = d[0] & 0x02;
    m_airDialog->setTemperature(temperatureText(d[2], fahrenheit), temperatureText(d[3], fahrenheit));
    // Every climate report shows the dialog, even one whose on bit is clear.
    m_airDialog->setVisible(true);
}

void MCUAdapter_ZovDecoder::onSystemFrame(quint8 command, const quint8 *d, int n, const QByteArray &frame)
{
    ZovApplication *app = ZovApplication::instance();
    switch (command) {
    case SysCarSignals:
        // Bit 0: the headlight, mirrored into app-state bit 0x8; the main
        // program gets the frame for ACC and the rest.
        if (n >= 1) {
            const quint64 states = app->getTag(APP_TAG_APP_STATE, 0).toULongLong();
            const bool on = d[0] & 0x01;
            // Compared with the current app state, so the frequent repeats of this frame raise an
            // event only when the light really changes.
            if (on != bool(states & APP_STATE_HEADLIGHT)) {
                ZovEvent event(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
                event.setParams(on ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
                QCoreApplication::sendEvent(app, &event);
            }
        }
        // Forwarded in every case, even without data, and after the headlight event has been
        // delivered.
        forward(frame);
        return;
    case SysClock:
        //   year - 2000, month, day, hour, minute, second
        if (n == 6) {
            ZovApplication::setDateTime(2000 + d[0], d[1], d[2], d[3], d[4], d[5], false);
            // Done only once per process; later clock frames set the time but leave the bar's
            // visibility alone.
            if (!s_statusClockShown) {
                if (StatusBar *bar = ZovWindowManager::getStatusBar()) {
                    bar->setTimeVisible(true);
                    s_statusClockShown = true;
                }
            }
        }
        return;
    // The data is plain text without a terminator, so its length must be passed along. The frame
    // is used up here and not forwarded.
    case SysVersion:
        WriteStatusFile(QStringLiteral("/tmp/mcu_version"),
                        QString::fromLatin1(reinterpret_cast<const char *>(d), n));
        return;
    default:
        forward(frame);
        return;
    }
}
