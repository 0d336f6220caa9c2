/*
 * Feeds hand-made events to one settings window through its plugin object and compares what leaves
 * it: frames and notices to the stub plugins, notices to the main program, stored values, sysfs
 * files and pop-ups. The slots share the window, its stores, the tags and the logs. init() and
 * cleanup() therefore put back the app state and the factory file, and a slot clears a log or
 * takes a mark just before the action it checks. The order of the slots matters: startUp() reads
 * what the start left behind, and the sound limits arrive late because earlier slots count on
 * their absence.
 */
#include "DialogTestScreen.h"
#include "FlickCharm.h"
#include "SetItemListDelegate.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovPanel.h"
#include "ZovProtocol.h"
#include "LogCapture.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "factory/FKLearnWindow.h"
#include "factory/MCUSettingWindow.h"
#include "factory/VKLearnWindow.h"
#include "pages/CarVolumeOverlay.h"
#include "pages/VolumeOverlay.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The settings window with its plugin object, built into the test program:
// one window per process, so each product (ZOV_TEST_VARIANT) runs the
// program once (ctest). Events go in through the plugin as the application
// delivers them; what comes out is read from the window's widgets, the
// store, the stub of the sound processor (app 403), the events the main
// program receives and the log.

using SettingTestRoot::frame;
using SettingTestRoot::framesTo;

namespace {

// Short enough to keep the run quick, yet long enough for reboot() to see that a changed value is
// not on disk yet. nothingWrittenAfterAccOff() waits for twice this time to be sure that a save
// would have come.
const int kSaveDelayMs = 100;   // the stores' deferred save, 1 s on the unit

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// The internal page names in the order of the list, chosen by the product of this run. They also
// serve as object names of the pages, while title() gives the text that the user sees. The last
// line covers the products not named above it.
QStringList expectedItems()
{
    const QString v = SettingTestRoot::variant();
    if (v == QLatin1String("carSound"))
        return { "Common", "AudioSender", "Display", "Sound", "DateTime", "Language", "Wallpaper", "SysInfo" };
    if (v == QLatin1String("box"))
        return { "Common", "Language", "SysInfo" };
    if (v == QLatin1String("boxSwitches"))
        return { "Common", "AudioSender", "Display", "DateTime", "Wallpaper", "SysInfo" };
    return { "Common", "Display", "DateTime", "Language", "Wallpaper", "SysInfo" };
}

QString title(const QString &name)
{
    return name == QLatin1String("AudioSender") ? QStringLiteral("Audio Sender") : name;
}

QStringList titles(const QStringList &names)
{
    QStringList list;
    for (const QString &n : names)
        list << title(n);
    return list;
}

// Tells which pop-up answers the volume keys: 1 is the car pop-up, 0 the main one. A box gets 1
// whatever the factory file says; a car product gets it by the factory line.
int popupType()
{
    return (SettingTestRoot::isBox() || ZovTest::factoryConfigHas("VolumeOverlayType=1")) ? 1 : 0;
}

// Lines the window and its stand-ins logged since mark.
QStringList logSince(int mark)
{
    // The callers compare whole lists, so a line from elsewhere in the process would break them;
    // just lines with these beginnings are kept. The inner loop stops at the first match so that
    // one line is not taken twice.
    static const QStringList prefixes = { "FKLearnWindow", "VKLearnWindow", "FactoryWindow", "MCUSettingWindow",
                                          "ProtocolCaptureWindow", "System reboot", "key sample", "virtual key" };
    QStringList lines;
    const QStringList all = LogCapture::lines();
    for (int i = mark; i < all.size(); ++i) {
        for (const QString &p : prefixes) {
            if (all.at(i).startsWith(p)) {
                lines << all.at(i);
                break;
            }
        }
    }
    return lines;
}

int logMark()
{
    // A mark is the number of lines so far. The capture is not cleared, because it belongs to the
    // whole process and startUp() still looks for lines from the window's start.
    return LogCapture::lines().size();
}

// A sysfs file up to the NUL the driver writes after the text.
QByteArray sysfs(const char *path)
{
    const QByteArray text = ZovTest::readFile(QLatin1String(path));
    // The driver's NUL and whatever follows it are cut off. A file without a NUL is taken whole,
    // which gives an empty text for the files that the tests empty before an action; an empty
    // result therefore means that nothing was written.
    const int end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

// Lines of the display library stand-in's log.
QStringList platformLog(const char *prefix)
{
    QStringList lines;
    const QList<QByteArray> all = ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).split('\n');
    for (const QByteArray &line : all) {
        if (line.startsWith(prefix))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

QStringList layerCalls(const char *what, int value)
{
    // The calls expected for one property, layers 0 to 4 in rising order, with the result 0 after
    // the arrow. layerCalls("contrast", 90) starts with "vyrapi_set_layer_contrast 0 90 -> 0". The
    // comparison is exact, so a skipped layer or a second call shows up.
    QStringList lines;
    for (int layer = 0; layer < 5; ++layer)
        lines << QStringLiteral("vyrapi_set_layer_%1 %2 %3 -> 0").arg(QLatin1String(what)).arg(layer).arg(value);
    return lines;
}

// Notify events (51007) that a stub plugin received, as
// "<stub> <source> <target> <code> <value>".
QStringList noticesTo(const char *stub)
{
    QStringList notices;
    for (const QString &line : ZovTest::stubLog()) {
        // Everything after the four numbers is cut off. "Pelmora event 51007 8 401 20512 27"
        // followed by a text becomes "Pelmora 8 401 20512 27", where 20512 is 0x5020, the code of
        // the backlight level.
        const QString head = QLatin1String(stub) + QLatin1String(" event 51007 ");
        if (line.startsWith(head))
            notices << QLatin1String(stub) + QLatin1Char(' ')
                            + line.mid(head.size()).section(QLatin1Char(' '), 0, 3).trimmed();
    }
    return notices;
}

QString maxSoundFile()
{
    return ZovTest::rootPath(QStringLiteral("/data/zovcfg/MaxSoundValue.config"));
}

// The main program's mute notices since the received list was cleared.
QList<quint64> muteNotices()
{
    // 0x5004 reports muted and 0x5005 unmuted, both with the mute bit 0x10000 as the second
    // parameter. The result keeps the order and the repeats, so callers can tell one notice from
    // two.
    QList<quint64> codes;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.source == 8 && (r.p1 == 0x5004 || r.p1 == 0x5005)
            && r.p2 == 0x10000)
            codes << r.p1;
    }
    return codes;
}

VolumeOverlay *mainPopup()
{
    // Null as long as no main pop-up has been made, so the callers test the pointer. The pop-ups
    // are looked for below the window manager and not below the settings window, since they show
    // while the settings are hidden.
    return ZovWindowManager::instance()->findChild<VolumeOverlay *>();
}

CarVolumeOverlay *carPopup()
{
    return ZovWindowManager::instance()->findChild<CarVolumeOverlay *>();
}

// What the pop-ups show: "main <volume>" or "car <icon> <volume>/<maximum>",
// one entry per visible pop-up.
QStringList shownPopups()
{
    // The main pop-up comes first if both are up. Callers compare the whole list, so an expected
    // single entry also demands that the other pop-up is hidden, as when the car pop-up opens over
    // the main one.
    QStringList shown;
    if (VolumeOverlay *main = mainPopup()) {
        if (main->isVisible())
            shown << QStringLiteral("main %1").arg(main->findChild<QSlider *>(QStringLiteral("volumeSlider"))->value());
    }
    if (CarVolumeOverlay *car = carPopup()) {
        if (car->isVisible()) {
            // The name of the button tells what kind of volume is shown, for example
            // iconVolumeCall. A value of 16 with a maximum of 32 gives "car iconVolumeCall 16/32".
            const auto *bar = car->findChild<QProgressBar *>(QStringLiteral("progressVolume"));
            const auto *icon = car->findChild<QPushButton *>();
            shown << QStringLiteral("car %1 %2/%3").arg(icon->objectName()).arg(bar->value()).arg(bar->maximum());
        }
    }
    return shown;
}

void hidePopups()
{
    if (VolumeOverlay *main = mainPopup())
        main->setVisible(false);
    CarVolumeOverlay::hideVolumeOverlay();
}

// The base-voltage frame to the MCU plugin: group 19 command 86 inside
// group 80 command 112.
const char kBaseVoltageFrame[] = "fa0050700f" "fa00135608" "000000000c800c80" "b7af" "7aaf";
// The reboot request: group 19 command 84 inside group 80 command 36.
const char kRebootFrame[] = "fa00502407" "fa00135400bdaf" "26af";

// Events the settings send synchronously to the application object (frames
// and notices) and the recording fakes' calls, in the order they happened.
class Timeline : public QObject
{
public:
    // The filter sits on the application object and so sees an event before it is handled. The
    // fakes' calls are cleared here because m_calls starts at 0 and counts from an empty record.
    // Make the object right before the action under test.
    Timeline() { qApp->installEventFilter(this); ZovTest::clearFakeCalls(); }
    ~Timeline() override { qApp->removeEventFilter(this); }

    QStringList entries()
    {
        // Calls made after the last event have not been collected yet; without this step the final
        // "reboot" of a sequence would be missing.
        takeCalls();
        return m_entries;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const int type = int(event->type());
        if (watched == qApp && (type == ZOV_EVENT_PROTOCOL || type == ZOV_EVENT_NOTIFY)
            && static_cast<ZovEvent *>(event)->getSourceApp() == APP_ID_SETTING) {
            // The fakes record to a list of their own, without a link to the events. Fetching
            // their new calls before the event is noted puts them in front of it, which is what
            // makes one order out of the two records.
            takeCalls();
            auto *e = static_cast<ZovEvent *>(event);
            if (int(e->type()) == ZOV_EVENT_PROTOCOL)
                m_entries << QStringLiteral("frame to %1 %2").arg(e->getTargetApp())
                                     .arg(QString::fromLatin1(e->getByteArrayParam().toHex()));
            else
                m_entries << QStringLiteral("notice to %1 0x%2 %3").arg(e->getTargetApp())
                                     .arg(e->getParam(), 0, 16).arg(e->getParam2());
        }
        // The event goes on to its receiver, so the stub plugins still get the frame. reboot()
        // relies on that when it checks both the timeline and the stub's log.
        return false;
    }

private:
    void takeCalls()
    {
        const QList<QStringList> calls = ZovTest::fakeCalls();
        // m_calls is the number of calls already noted. The loop starts there, so a call enters
        // the timeline once however often this runs.
        for (int i = m_calls; i < calls.size(); ++i)
            m_entries << calls.at(i).join(QLatin1Char(' '));
        m_calls = calls.size();
    }

    QStringList m_entries;
    int m_calls = 0;
};

QLayout *pageLayout(const QString &text, QLabel **label = nullptr)
{
    // Makes a layout without a parent, as a plugin would hand it over; the window puts the label
    // into a page when it takes the layout. The label is given back so that a test can ask whether
    // it is really visible and which page holds it.
    auto *layout = new QVBoxLayout;
    auto *l = new QLabel(text);
    l->setObjectName(text);
    l->setStyleSheet(QStringLiteral("color:#f0f0f0;font-size:24px;"));
    layout->addWidget(l);
    if (label)
        *label = l;
    return layout;
}

} // namespace

class tst_SettingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Has to be the first test slot: it compares the complete display log and the frames of the
    // start, and searches the received events before another slot clears them.
    void startUp();
    void itemList();
    void commands_data();
    void commands();
    void soundAndDatePages();
    void attachAndDetach();
    void attachedLayoutGone();
    void geometry();
    void volumeKeys_data();
    void volumeKeys();
    void muteKey();
    void arrowsInItemViews_data();
    void arrowsInItemViews();
    void notices_data();
    void notices();
    void wallpaperNotice();
    void appStates_data();
    void appStates();
    void displayLayers();
    void backLightLevels_data();
    void backLightLevels();
    void backLightStates_data();
    void backLightStates();
    void volumeReadBack();
    void startVolumeLimit_data();
    void startVolumeLimit();
    void muteAndBeep();
    void reversingVolume_data();
    void reversingVolume();
    void speedVolume_data();
    void speedVolume();
    void speedVolumeSuspension();
    void speedVolumeTable_data();
    void speedVolumeTable();
    // Must stay behind the volume, key and page slots. Until limits are accepted the volume goes
    // up to 32 and there is no sound page, and the slots before this one expect exactly that; the
    // limits used here allow 20 or 24.
    void soundLimits_data();
    void soundLimits();
    void soundSetUp();
    void soundSetUpWhileReversing_data();
    void soundSetUpWhileReversing();
    void nothingWrittenAfterAccOff();
    void resistor_data();
    void resistor();
    void rebootLocked();
    void reboot();
    void factoryReset_data();
    void factoryReset();
    void factoryResetSettingsAway_data();
    void factoryResetSettingsAway();
    void learningFrames_data();
    void learningFrames();
    void factoryResetToolPastLimit();
    void screenshots();

private:
    void send(int type, quint64 p1, quint64 p2, const QVariant &variant = QVariant(0), unsigned source = 1,
              const QByteArray &bytes = QByteArray(), unsigned target = 8, const QString &text = QString());
    QStringList listTexts() const;
    QListView *list() const { return m_window->findChild<QListView *>(QStringLiteral("setItemListView")); }
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    ZovPanel *page(const QString &name) const
    {
        // Direct children are enough, because the pages lie right in the page area. A deeper
        // search could return a widget of the same name inside a page.
        return area()->findChild<ZovPanel *>(name, Qt::FindDirectChildrenOnly);
    }
    void attach(const QString &name, const QString &text, QLayout *layout);
    void detach(const QString &name);
    void setFactory(const QByteArray &extra);

    SettingPlugin m_plugin;
    // Taken from getInstance() in initTestCase() and not deleted here.
    SettingWindow *m_window = nullptr;
};

void tst_SettingWindow::send(int type, quint64 p1, quint64 p2, const QVariant &variant, unsigned source,
                             const QByteArray &bytes, unsigned target, const QString &text)
{
    // The event lives on the stack and is handled before customEvent() returns, so callers can
    // compare most effects at once. By default it comes from the main program, app 1, and goes to
    // the settings, app 8; a test names another source when the MCU, CAN or sound plugin is the
    // sender.
    ZovEvent event(source, target, ZovEventType(type));
    event.setParams(p1, p2);
    event.setVariantParam(variant);
    event.setByteArrayParams(bytes);
    event.setStringParams(text);
    m_plugin.customEvent(&event);
}

QStringList tst_SettingWindow::listTexts() const
{
    // Reads the texts from the model and not from the screen, so it works while the window is
    // hidden. Another kind of model gives an empty list, which then fails the caller's comparison.
    auto *model = qobject_cast<QStringListModel *>(list()->model());
    return model ? model->stringList() : QStringList();
}

void tst_SettingWindow::attach(const QString &name, const QString &text, QLayout *layout)
{
    // Action 1 attaches. The layout travels as a number in the second parameter, so sender and
    // window must be in one process; the name and the title go in the list, the name being the key
    // for later messages.
    send(ZOV_EVENT_SETTING_ITEM, 1, quint64(quintptr(layout)), QStringList{ name, text }, 401);
}

void tst_SettingWindow::detach(const QString &name)
{
    // Action 0 detaches by name and needs no layout. The second text is empty but must be present
    // to keep the list at two entries.
    send(ZOV_EVENT_SETTING_ITEM, 0, 0, QStringList{ name, QString() }, 401);
}

// The run's factory settings plus extra lines, read again at once.
void tst_SettingWindow::setFactory(const QByteArray &extra)
{
    // The extra lines go last because they may open a section: soundSetUp() adds [Sound], and
    // lines of the run placed after it would belong to that section. The backlight is set up anew
    // below; the start volume cap and the speed table are taken at onFirstInit(), so their tests
    // call that as well.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               qgetenv("ZOV_TEST_FACTORY_CONFIG") + '\n' + extra + '\n'));
    host()->getFactorySetting(QStringLiteral("BackLightType"), 0, QString(), true);
    m_window->initBackLightValue();
}

void tst_SettingWindow::initTestCase()
{
    // Static, since startUp() and logSince() read the capture after this method has returned. It
    // is installed before the window exists, so the lines of the start are in it.
    static LogCapture capture;   // the whole process's lines
    capture.install(LogCapture::ForwardAll);
    ZovIniConfig::setSaveDelay(kSaveDelayMs);   // before the window makes its store
    QVERIFY(SettingTestRoot::setUpWithStubs());

    // The main program's hidden start.
    send(ZOV_EVENT_SHOW_APP, 0, 0, QVariant(0), 1, QByteArray(), 8, QStringLiteral("-Hide"));
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QCOMPARE(m_plugin.getMainWindow(), m_window);
    QVERIFY(!m_window->isVisible());
    // The form comes with the skin, shortly after.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    QVERIFY(list());
}

void tst_SettingWindow::init()
{
    // State 3 has the bits 1, unit on, and 2, ACC on, and nothing else: no reversing (4), no night
    // (8), no mute (0x10000). Pop-ups left by the slot or row before would show up in the exact
    // comparisons of shownPopups().
    host()->setTag(APP_TAG_APP_STATE, 3);
    hidePopups();
}

void tst_SettingWindow::cleanup()
{
    // QTest calls this after a failed row too, where the slot has returned early, so one row's
    // factory lines do not reach the next row.
    setFactory(QByteArray());
}

void tst_SettingWindow::startUp()
{
    // Display colours: the defaults of layer 0, applied to the five layers.
    const QStringList defaults{ "vyrapi_get_layer_brightness 0 -> 128", "vyrapi_get_layer_contrast 0 -> 128",
                                "vyrapi_get_layer_saturation 0 -> 128" };
    // Three reads and then fifteen writes, one property after the other. The comparison covers the
    // complete log since the start, so an additional call would fail it.
    QCOMPARE(platformLog("vyrapi_"), defaults + layerCalls("brightness", 128) + layerCalls("contrast", 128)
                                             + layerCalls("saturation", 128));
    // With a sound processor and no limits yet, only the limits are asked for.
    if (SettingTestRoot::hasSoundProcessor())
        QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 80, QByteArray()) });

    QVERIFY(LogCapture::anyContains(QStringLiteral("Open backlight pwm : true")));
    // The four setup bytes, low 8 bits of each.
    QCOMPARE(host()->getTag(APP_TAG_MCU_SETUP, 0).toUInt(), 0x2CAB0201u);

    // Backlight enable pin: on for car products and a box that enables the
    // backlight; untouched otherwise.
    const bool backlight = !SettingTestRoot::isBox() || ZovTest::factoryConfigHas("EnableBackLight=1");
    QCOMPARE(sysfs("/sys/class/gpio/gpio33/direction"),
             backlight ? QByteArray("out") : QByteArray());
    QCOMPARE(sysfs("/sys/class/gpio/gpio33/value"),
             backlight ? QByteArray("1") : QByteArray());
    // A forced automatic backlight wins over the stored choice.
    const bool forcedAuto = ZovTest::factoryConfigHas("ForceAutoBacklight=1");
    // Without a backlight neither the automatic choice nor the night level is set up, so these
    // values are left unchecked there.
    if (backlight) {
        QCOMPARE(host()->getTag(0x11019).toBool(), forcedAuto);
        QCOMPARE(m_window->getSettingValue(QStringLiteral("NightBackLight")).toInt(), 30);
    }
    // Video while driving as 0 or 1, also when read back from the file.
    QCOMPARE(host()->getTag(0x11007).toInt(), SettingTestRoot::isBox() ? 0 : 1);
    // Network time as 0 or 1, also when read back from the file.
    const bool syncOff = qgetenv("ZOV_TEST_SETTING_CONFIG").contains("SyncNetWorkTime=false");
    QCOMPARE(host()->getTag(0x1100F).toUInt(), syncOff ? 0u : 1u);
    QCOMPARE(host()->getTag(0x11010).toBool(), false);

    // Volume and mute reach the file; without a sound processor the
    // start-up volume (30) goes to app 403 at once.
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    // The store saves with a delay, so the file appears some time after the start. The longer
    // limit leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(config), 5000);
    ZovIniConfig stored(config, 0);
    QCOMPARE(stored.value(QStringLiteral("Mute")).toBool(), false);
    if (backlight)
        QCOMPARE(stored.value(QStringLiteral("AutoBacklight")).toBool(), forcedAuto);
    const unsigned volume = SettingTestRoot::hasSoundProcessor() ? 20 : 30;
    QCOMPARE(stored.value(QStringLiteral("Volume")).toUInt(), volume);
    if (!SettingTestRoot::hasSoundProcessor())
        QVERIFY(framesTo("ZovSound").contains(frame(17, 88, 30)));

    // Key beep: car products tell the main program, boxes never beep.
    bool beep = false;
    // The received list still holds the events of the start, since no slot has cleared it so far.
    // If the notice came more than once, each one must carry the value 1.
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.p1 == 0x5008) {
            QCOMPARE(r.source, 8u);
            QCOMPARE(r.p2, quint64(1));
            beep = true;
        }
    }
    QCOMPARE(beep, !SettingTestRoot::isBox());
}

void tst_SettingWindow::itemList()
{
    QCOMPARE(listTexts(), titles(expectedItems()));
    QCOMPARE(m_window->getSetItemNameList(), expectedItems());
}

// The rows set one command each and tell what it logs and which pop-up is up afterwards. In the
// last column "main" is a placeholder, because the volume at that moment depends on the slots
// before; commands() fills in the number.
void tst_SettingWindow::commands_data()
{
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<quint64>("command");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<bool>("mainShown");   // the main pop-up is up before
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("popups");   // "main": at the live volume

    const QStringList none;
    QTest::newRow("steering-wheel learning") << 10u << quint64(0x1005) << quint64(0) << QVariant(0) << false
                                             << QStringList{ "FKLearnWindow::showFKLearningWindow 304" } << none;
    QTest::newRow("volume pop-up") << 1u << quint64(0x1008) << quint64(0) << QVariant(0) << false << none
                                   << QStringList{ "main" };
    QTest::newRow("volume pop-up, shown") << 1u << quint64(0x1008) << quint64(0) << QVariant(0) << true << none
                                          << QStringList{ "main" };
    QTest::newRow("factory menu") << 1u << quint64(0x1009) << quint64(0) << QVariant(0) << false
                                  << QStringList{ "FactoryWindow::showFactoryWindow" } << none;
    // The value packs two bytes: 0x2010 has 0x20, the maximum 32, above 0x10, the volume 16. The
    // variant picks the icon, 3 being the call volume.
    QTest::newRow("car pop-up from the MCU plugin")
            << 401u << quint64(0x1013) << quint64(0x2010) << QVariant(3) << false << none
            << QStringList{ "car iconVolumeCall 16/32" };
    QTest::newRow("car pop-up over the main one")
            << 401u << quint64(0x1013) << quint64(0x2010) << QVariant(4) << true << none
            << QStringList{ "car iconVolumeMedia 16/32" };
    // An invalid variant leads to the default icon. 0x1F05 splits into the maximum 31 and the
    // volume 5.
    QTest::newRow("car pop-up without a type") << 1u << quint64(0x1013) << quint64(0x1F05) << QVariant() << false
            << none << QStringList{ "car iconVolumeDefault 5/31" };
    QTest::newRow("car pop-up, higher bits ignored")
            << 1u << quint64(0x1013) << quint64(0xABCD2010) << QVariant(2) << false << none
            << QStringList{ "car iconVolumeMic 16/32" };
    // The command is compared in its full 64 bits. If it were cut to 32 bits, this number would
    // turn into 0x1008 and open the pop-up.
    QTest::newRow("upper word set") << 1u << (quint64(1) << 32 | 0x1008) << quint64(0) << QVariant(0) << false
                                    << none << none;
    QTest::newRow("unknown command") << 1u << quint64(0x1006) << quint64(0) << QVariant(0) << false << none
                                     << none;
}

void tst_SettingWindow::commands()
{
    QFETCH(unsigned, source);
    QFETCH(quint64, command);
    QFETCH(quint64, value);
    QFETCH(QVariant, variant);
    QFETCH(bool, mainShown);
    QFETCH(QStringList, log);
    QFETCH(QStringList, popups);

    // Done before the mark is taken, so that whatever the pop-up logs on opening does not count as
    // the command's output.
    if (mainShown)
        m_window->showVolumeOverlay(true);
    const int mark = logMark();
    send(ZOV_EVENT_SETTING, command, value, variant, source);
    QCOMPARE(logSince(mark), log);
    QVERIFY(!m_window->isVisible());
    const int volume = m_window->getSettingValue(QStringLiteral("Volume")).toInt();
    // The pattern is tied to both ends and so replaces the bare word "main" alone; a car entry
    // stays as it is. At volume 12 the expected entry becomes "main 12".
    popups.replaceInStrings(QRegularExpression(QStringLiteral("^main$")), QStringLiteral("main %1").arg(volume));
    QCOMPARE(shownPopups(), popups);
    // The learning window opens on its command, and only there.
    QScopedPointer<FKLearnWindow> learning(FKLearnWindow::getInstance());
    // The scoped pointer owns the window that the command opened and deletes it at the end of the
    // row. Otherwise getInstance() would still return it in the next row, where 0 is expected.
    QCOMPARE(learning ? unsigned(learning->appId()) : 0u, command == 0x1005 ? 304u : 0u);
}

void tst_SettingWindow::soundAndDatePages()
{
    // Only with a sound processor. Without the processor's limits there is
    // no sound page, so the page area stays empty, but the window opens; the
    // date page shows.
    for (const quint64 command : { quint64(0x1004), quint64(0x1014) }) {
        // 0x1004 asks for the sound page and 0x1014 for the date page, both sent by app 2. The
        // window is hidden again after each, so that the second command has to open it by itself.
        send(ZOV_EVENT_SETTING, command, 0, QVariant(0), 2);
        if (SettingTestRoot::hasSoundProcessor()) {
            QTRY_VERIFY(m_window->isVisible());
            if (command == 0x1004) {
                const QFrame *area = m_window->findChild<QFrame *>(QStringLiteral("rightPanel"));
                for (const ZovPanel *page : area->findChildren<ZovPanel *>(QString(), Qt::FindDirectChildrenOnly))
                    QVERIFY2(!page->isVisible(), qPrintable(page->objectName()));
            } else {
                QVERIFY(m_window->currentPanel());
                QCOMPARE(m_window->currentPanel()->objectName(), QStringLiteral("DateTime"));
                QVERIFY(m_window->currentPanel()->isVisible());
            }
            m_window->setVisible(false);
            QTRY_VERIFY(!m_window->isVisible());
        } else {
            // There is no change to wait for when nothing should happen, so the event loop gets a
            // short fixed time in which a wrongly opened window would appear.
            QTest::qWait(50);
            QVERIFY(!m_window->isVisible());
        }
    }
}

void tst_SettingWindow::attachAndDetach()
{
    const QStringList builtIn = titles(expectedItems());
    QLabel *labelA = nullptr;
    QLayout *layoutA = pageLayout(QStringLiteral("page A"), &labelA);
    QLayout *layoutB = pageLayout(QStringLiteral("page B"));

    // Attached names follow "Common" in name order.
    attach(QStringLiteral("B"), QStringLiteral("Bee"), layoutB);
    attach(QStringLiteral("A"), QStringLiteral("Ay"), layoutA);
    QStringList expected = builtIn;
    expected.insert(1, QStringLiteral("Bee"));
    expected.insert(1, QStringLiteral("Ay"));
    QCOMPARE(listTexts(), expected);

    // Changes nothing: a duplicate, a null layout, a short message, an
    // unknown action, translating or detaching an unknown name.
    attach(QStringLiteral("A"), QStringLiteral("Other"), pageLayout(QStringLiteral("other")));
    attach(QStringLiteral("Z"), QStringLiteral("Zed"), nullptr);
    // The list has a name but no title. The layout is a real one, so nothing except the missing
    // second text can be the reason for the refusal.
    send(ZOV_EVENT_SETTING_ITEM, 1, quint64(quintptr(pageLayout(QStringLiteral("short")))),
         QStringList{ QStringLiteral("Y") }, 401);
    // Action 3 is not known to the window; 0 detaches, 1 attaches and 2 gives a new title.
    send(ZOV_EVENT_SETTING_ITEM, 3, quint64(quintptr(layoutB)), QStringList{ "X", "Ex" }, 401);
    send(ZOV_EVENT_SETTING_ITEM, 2, 0, QStringList{ "X", "Ex" }, 401);
    detach(QStringLiteral("X"));
    QCOMPARE(listTexts(), expected);

    // A new title after a language change.
    send(ZOV_EVENT_SETTING_ITEM, 2, 0, QStringList{ "A", "Ah" }, 401);
    expected[1] = QStringLiteral("Ah");
    QCOMPARE(listTexts(), expected);

    // Picking the row shows the plugin's layout, placed in the page area.
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The signal is raised by hand, as a click on row 1 would do it. Row 1 is the first attached
    // page, since row 0 stays with Common.
    list()->clicked(list()->model()->index(1, 0));
    QVERIFY(page(QStringLiteral("A")));
    QVERIFY(page(QStringLiteral("A"))->isVisible());
    QVERIFY(labelA->isVisible());
    QCOMPARE(labelA->parentWidget(), page(QStringLiteral("A")));
    auto *delegate = qobject_cast<SetItemListDelegate *>(list()->itemDelegate());
    QVERIFY(delegate);
    // The delegate keeps the picked row itself, so it has to be told about the click too.
    QCOMPARE(delegate->selectedRow(), 1);

    // Detaching the shown page leaves it for "Common"; the item goes.
    detach(QStringLiteral("A"));
    expected.removeAt(1);
    QCOMPARE(listTexts(), expected);
    // The page is hidden but still exists after the detach, which is what allows the same layout
    // to return to it further down.
    QVERIFY(!page(QStringLiteral("A"))->isVisible());
    QVERIFY(page(QStringLiteral("Common")));
    QVERIFY(page(QStringLiteral("Common"))->isVisible());

    // Attached again with the same layout: the same page comes back.
    QPointer<ZovPanel> oldPage = page(QStringLiteral("A"));
    attach(QStringLiteral("A"), QStringLiteral("Ay"), layoutA);
    list()->clicked(list()->model()->index(1, 0));
    // The guarded pointer turns null if the page is deleted, so this comparison shows that the old
    // page was kept and not merely replaced by one of the same name.
    QCOMPARE(page(QStringLiteral("A")), oldPage.data());
    QVERIFY(labelA->isVisible());

    // Attached again with another layout: a new page with that layout.
    detach(QStringLiteral("A"));
    QLabel *labelA2 = nullptr;
    attach(QStringLiteral("A"), QStringLiteral("Ay"), pageLayout(QStringLiteral("page A2"), &labelA2));
    list()->clicked(list()->model()->index(1, 0));
    // Here the old page may be hidden or already deleted; both satisfy the comparison. What counts
    // is that the name now leads to a page with the new label and that the old label is out of
    // sight.
    QVERIFY(page(QStringLiteral("A")) != oldPage.data());
    QVERIFY(labelA2->isVisible());
    QVERIFY(!labelA->isVisible());

    detach(QStringLiteral("A"));
    detach(QStringLiteral("B"));
    QCOMPARE(listTexts(), builtIn);
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
}

void tst_SettingWindow::attachedLayoutGone()
{
    // The sending plugin deletes its layout: the item counts as detached.
    QLayout *layout = pageLayout(QStringLiteral("page C"));
    attach(QStringLiteral("C"), QStringLiteral("Sea"), layout);
    QCOMPARE(listTexts().value(1), QStringLiteral("Sea"));
    delete layout;
    // The list is compared right after the delete, without a turn of the event loop: the item has
    // to go together with the layout. A stale entry would keep a pointer to freed memory for the
    // next click.
    QCOMPARE(listTexts(), titles(expectedItems()));
    // And a new layout under the name is taken.
    attach(QStringLiteral("C"), QStringLiteral("Sea"), pageLayout(QStringLiteral("page C2")));
    QCOMPARE(listTexts().value(1), QStringLiteral("Sea"));
    detach(QStringLiteral("C"));
}

void tst_SettingWindow::geometry()
{
    const QSize screen = DialogTestScreen::size();
    QCOMPARE(m_window->size(), screen);
    // A quarter of the screen's width, up to 260 pixels. A width of 800 gives 200, 1024 gives 256,
    // and 1280 would give 320 and is held at 260.
    const int listWidth = qMin(int(screen.width() / 800.0 * 200), 260);
    QCOMPARE(list()->width(), listWidth);
    // 56 pixels at scale 1, held between 36 and 72. At scale 0.5 the product is 28 and the row
    // gets 36; at scale 1.5 it is 84 and the row gets 72.
    const int itemHeight = qBound(36, int(getUIScaleWith800x480() * 56), 72);
    QCOMPARE(list()->itemDelegate()->sizeHint(QStyleOptionViewItem(), list()->model()->index(0, 0)),
             QSize(listWidth, itemHeight));
    // Kinetic scrolling snaps to whole rows.
    auto *charm = m_window->findChild<FlickCharm *>();
    QVERIFY(charm);
    QVERIFY(charm->flickData(list()));
    QCOMPARE(charm->flickData(list())->adjustPoint, QPoint(0, itemHeight));
    // The skin the window registered.
    QCOMPARE(m_window->getResourceName(), ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Setting.rcc")));
    QVERIFY(QFile::exists(QStringLiteral(":/images/xuanzhong.png")));
    if (screen.width() == 800)
        QCOMPARE(listWidth, 200);
    if (screen.width() == 1280)
        QCOMPARE(listWidth, 260);

    // An attached page: 98 % of the page area, centred; it follows resizes.
    attach(QStringLiteral("G"), QStringLiteral("Gee"), pageLayout(QStringLiteral("page G")));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    ZovPanel *g = page(QStringLiteral("G"));
    QVERIFY(g);
    // The sizes are rounded first and the rest is halved as whole numbers. For 333x217 the page is
    // 326x213; the rests 7 and 4 put it at x 3 and y 2.
    auto expectGeometry = [](const QSize &s) {
        const int w = qRound(0.98 * s.width());
        const int h = qRound(0.98 * s.height());
        return QRect((s.width() - w) / 2, (s.height() - h) / 2, w, h);
    };
    QCOMPARE(g->geometry(), expectGeometry(area()->size()));
    QCOMPARE(area()->width(), screen.width() - listWidth);
    // An odd size that no screen gives, so that the rounding counts, and a resize of the area
    // alone: the page must follow its parent and not the window.
    area()->resize(333, 217);
    QCOMPARE(g->geometry(), expectGeometry(QSize(333, 217)));
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
    detach(QStringLiteral("G"));
}

void tst_SettingWindow::volumeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("expected");   // -1: refused
    QTest::newRow("up") << int(Qt::Key_VolumeUp) << 10 << quint64(3) << 11;
    QTest::newRow("down") << int(Qt::Key_VolumeDown) << 10 << quint64(3) << 9;
    // 32 is the highest volume while no limits are known. The key still counts as handled: the
    // volume stays but is sent again and the pop-up shows.
    QTest::newRow("up at the limit") << int(Qt::Key_VolumeUp) << 32 << quint64(3) << 32;
    QTest::newRow("down at zero") << int(Qt::Key_VolumeDown) << 0 << quint64(3) << 0;
    // State 7 has the reversing bit 4 set. The key is then refused altogether: no new volume, no
    // frame and no pop-up.
    QTest::newRow("up while reversing") << int(Qt::Key_VolumeUp) << 10 << quint64(7) << -1;
}

void tst_SettingWindow::volumeKeys()
{
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(quint64, states);
    QFETCH(int, expected);

    // The start volume is set while the state from init() still holds, because setVolume() refuses
    // while reversing. Only then is the row's state put in place, and the stub's log is cleared so
    // that the frame of this preparation does not count.
    QVERIFY(m_window->setVolume(start, true));
    host()->setTag(APP_TAG_APP_STATE, states);
    ZovTest::clearStubLog();
    const int mark = logMark();
    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    const QStringList log = logSince(mark);
    if (expected < 0) {
        QCOMPARE(log, QStringList());
        QCOMPARE(shownPopups(), QStringList());
        QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), start);
        QCOMPARE(framesTo("ZovSound"), QStringList());
        return;
    }
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), expected);
    // Going down from 0 stays at 0, and then two frames are expected in this order: the volume and
    // the mute.
    QStringList frames{ frame(17, 88, quint8(expected)) };
    if (expected == 0)
        frames << frame(19, 83, 1);   // volume 0 mutes
    QCOMPARE(framesTo("ZovSound"), frames);
    QCOMPARE(log, QStringList());
    if (popupType() == 1)
        QCOMPARE(shownPopups(), QStringList{ QStringLiteral("car iconVolumeDefault %1/32").arg(expected) });
    else
        QCOMPARE(shownPopups(), QStringList{ QStringLiteral("main %1").arg(expected) });
}

void tst_SettingWindow::muteKey()
{
    QVERIFY(m_window->setVolume(12, true));
    // The key goes by the mute bit of the app state. State 3 lacks it, so the first press mutes;
    // 0x10003 has it, so the second press unmutes. The test sets the bit itself between the
    // presses.
    for (const quint64 states : { quint64(3), quint64(3 | 0x10000) }) {
        host()->setTag(APP_TAG_APP_STATE, states);
        const int mark = logMark();
        send(ZOV_EVENT_KEY, quint64(Qt::Key_VolumeMute), 1, QVariant(0), 1);
        const bool mute = !(states & 0x10000);
        QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), mute);
        QCOMPARE(logSince(mark), QStringList());
        if (popupType() == 1) {
            QCOMPARE(shownPopups(), QStringList{ "car iconVolumeDefault 12/32" });
            // The two buttons have opposite senses: in the car pop-up checked means muted, in the
            // main pop-up checked means that the sound is on.
            QCOMPARE(carPopup()->findChild<QPushButton *>()->isChecked(), mute);
        } else {
            QCOMPARE(shownPopups(), QStringList{ "main 12" });
            QCOMPARE(mainPopup()->findChild<QPushButton *>(QStringLiteral("iconVolume"))->isChecked(), !mute);
        }
    }
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

// Down and right go forward, up and left go back. The ends differ: from the last of three rows,
// index 2, the selection returns to 0 and the focus goes to the next widget, while from row 0 the
// selection stays and the focus goes to the widget before.
void tst_SettingWindow::arrowsInItemViews_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("focusMove");   // -1 back, 0 stays, 1 forward
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 1 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << 1 << 2 << 0;
    QTest::newRow("down from the last row") << int(Qt::Key_Down) << 2 << 0 << 1;
    QTest::newRow("up") << int(Qt::Key_Up) << 2 << 1 << 0;
    QTest::newRow("left") << int(Qt::Key_Left) << 1 << 0 << 0;
    QTest::newRow("up from the first row") << int(Qt::Key_Up) << 0 << 0 << -1;
}

void tst_SettingWindow::arrowsInItemViews()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, expected);
    QFETCH(int, focusMove);

    // A page with a button, a list of three rows and another button.
    auto *layout = new QVBoxLayout;
    auto *before = new QPushButton(QStringLiteral("before"));
    auto *view = new QListView;
    auto *after = new QPushButton(QStringLiteral("after"));
    // The view is the model's parent, so the model goes when the view goes. Three rows give a
    // first, a middle and a last one.
    view->setModel(new QStringListModel({ "one", "two", "three" }, view));
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    attach(QStringLiteral("K"), QStringLiteral("Keys"), layout);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    m_window->activateWindow();
    view->setCurrentIndex(view->model()->index(row, 0));
    view->setFocus();
    // The focus can arrive later than the call that asks for it, and the key acts on the focused
    // widget. Without the wait the key could reach the list of pages.
    QTRY_COMPARE(m_window->focusWidget(), view);

    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    QCOMPARE(view->currentIndex().row(), expected);
    if (focusMove == 0)
        QCOMPARE(m_window->focusWidget(), view);
    else if (focusMove > 0)
        QCOMPARE(m_window->focusWidget(), after);
    else
        QCOMPARE(m_window->focusWidget(), before);

    // Without rows the key is dropped.
    auto *empty = new QStringListModel(view);
    view->setModel(empty);
    view->setFocus();
    // With no row there is no end to step over, so the focus must stay in the view rather than go
    // on to a neighbour.
    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    QCOMPARE(m_window->focusWidget(), view);

    detach(QStringLiteral("K"));
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
}

// Rows with an empty key have no stored value to compare; for them the expected log is the result,
// and an empty log means that the notice is dropped without a word.
void tst_SettingWindow::notices_data()
{
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<unsigned>("target");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("mcuWindowShown");

    const QByteArray captured = QByteArray::fromHex("fa0113100102aaaf");
    QTest::newRow("resistor high") << 1u << 8u << quint64(0x5036) << quint64(1) << QByteArray() << quint64(3)
                                   << QStringList() << QString() << QVariant() << true;
    QTest::newRow("resistor low") << 1u << 8u << quint64(0x5036) << quint64(0) << QByteArray() << quint64(3)
                                  << QStringList() << QString() << QVariant() << true;
    // The sender's level 150 is held at 100 percent. State 3 has no night bit, so the day value
    // takes it.
    QTest::newRow("day backlight capped") << 401u << 8u << quint64(0x5020) << quint64(150) << QByteArray()
                                          << quint64(3) << QStringList()
                                          << QStringLiteral("DayBackLight") << QVariant(100) << true;
    // 0xB is 3 plus the night bit 8, so the same code stores the night value instead.
    QTest::newRow("night backlight") << 401u << 8u << quint64(0x5020) << quint64(40) << QByteArray()
                                     << quint64(0xB) << QStringList()
                                     << QStringLiteral("NightBackLight") << QVariant(40) << true;
    // Without a shown capture window the frames are dropped quietly
    // (tst_ProtocolCaptureWindow takes them through the same hand-over).
    QTest::newRow("captured from the MCU") << 401u << 8u << quint64(0x5039) << quint64(0) << captured
            << quint64(3) << QStringList() << QString() << QVariant() << true;
    QTest::newRow("sent to the CAN box") << 400u << 8u << quint64(0x503A) << quint64(0) << captured
            << quint64(3) << QStringList() << QString() << QVariant() << true;
    // The tag change leads to an update if it is addressed to app 311 and the setup window is
    // shown. The two rows after this one take away one condition each and expect silence.
    QTest::newRow("tag change for app 311") << 1u << 311u << quint64(0x5027) << quint64(0x11029) << QByteArray()
            << quint64(3) << QStringList{ "MCUSettingWindow::updateUIValues" } << QString() << QVariant() << true;
    QTest::newRow("tag change for app 311, window hidden")
            << 1u << 311u << quint64(0x5027) << quint64(0x11029) << QByteArray() << quint64(3) << QStringList()
            << QString() << QVariant() << false;
    QTest::newRow("tag change for app 8") << 1u << 8u << quint64(0x5027) << quint64(0x11029) << QByteArray()
                                          << quint64(3) << QStringList() << QString() << QVariant() << true;
    QTest::newRow("other code") << 1u << 8u << quint64(0x5007) << quint64(1) << QByteArray() << quint64(3)
                                << QStringList() << QString() << QVariant() << true;
}

void tst_SettingWindow::notices()
{
    QFETCH(unsigned, source);
    QFETCH(unsigned, target);
    QFETCH(quint64, code);
    QFETCH(quint64, value);
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, states);
    QFETCH(QStringList, log);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, mcuWindowShown);

    // Lives for one row, so a row starts without a setup window from the row before.
    MCUSettingWindow mcuWindow;
    mcuWindow.setVisible(mcuWindowShown);
    host()->setTag(APP_TAG_APP_STATE, states);
    const int mark = logMark();
    send(ZOV_EVENT_NOTIFY, code, value, QVariant(0), source, bytes, target);
    QCOMPARE(logSince(mark), log);
    if (!key.isEmpty())
        QCOMPARE(m_window->getSettingValue(key).toInt(), stored.toInt());
}

void tst_SettingWindow::wallpaperNotice()
{
    host()->received.clear();
    send(ZOV_EVENT_NOTIFY, 0x500F, 0, QVariant(0), 1, QByteArray(), 8, QStringLiteral("/data/wallpaper/sea.jpg"));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Wallpaper")).toString(),
             QStringLiteral("/data/wallpaper/sea.jpg"));
    // The main program is told at once.
    QCOMPARE(host()->received.size(), 1);
    const TestHostApp::Received r = host()->received.first();
    QCOMPARE(r.type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(r.source, 8u);
    QCOMPARE(r.p1, quint64(0x500F));
    QCOMPARE(r.text, QStringLiteral("/data/wallpaper/sea.jpg"));
}

// "states" is the whole new state and "changed" the bits that differ from before. A bit that is in
// both was switched on; a bit in "changed" alone was switched off. In "unit off" the state is 2
// and the changed bit is 1, so bit 1 went off and nothing is sent.
void tst_SettingWindow::appStates_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<bool>("muteAfter");
    QTest::addColumn<QStringList>("frames");

    // Volume 12, muted, before each row; the call and phone-audio volume
    // only goes out with a sound processor.
    const bool sp = SettingTestRoot::hasSoundProcessor();
    const QString volume = frame(17, 88, 12);
    const QString unmute = frame(19, 83, 0);
    const QString mute = frame(19, 83, 1);
    // Without a factory cut the volume drops to 0 while reversing. The stored mute is not touched,
    // as the cut is done with the volume frame.
    QTest::newRow("reversing") << quint64(7) << quint64(4) << true << QStringList{ frame(17, 88, 0) };
    QTest::newRow("night") << quint64(0xB) << quint64(8) << true << QStringList();
    QTest::newRow("unit on") << quint64(3) << quint64(1) << false << QStringList{ unmute };
    QTest::newRow("unit off") << quint64(2) << quint64(1) << true << QStringList();
    QTest::newRow("ACC on") << quint64(3) << quint64(2) << false << QStringList{ unmute };
    QTest::newRow("screen closed") << quint64(0x4003) << quint64(0x4000) << true << QStringList();
    // The state is 3 plus the mute bit 0x10000 plus the phone audio bit 0x1000000. The processor
    // is opened so that the phone can be heard, yet the stored Mute stays true; the next row
    // closes it again.
    QTest::newRow("phone audio on while muted")
            << quint64(0x1010003) << quint64(0x1000000) << true
            << (sp ? QStringList{ volume, unmute } : QStringList{ unmute });
    QTest::newRow("phone audio off while muted")
            << quint64(0x10003) << quint64(0x2000000) << true << QStringList{ volume, mute };
    QTest::newRow("phone audio without mute")
            << quint64(0x1000003) << quint64(0x1000000) << true << (sp ? QStringList{ volume } : QStringList());
    QTest::newRow("call") << quint64(0x4000003) << quint64(0x4000000) << true
                          << (sp ? QStringList{ volume } : QStringList());
    // 0x400D joins screen closed (0x4000), night (8), reversing (4) and unit on (1). Reversing
    // sends its volume before unit on sends the unmute, although its bit is the higher one.
    QTest::newRow("combined, in table order")
            << quint64(0x400F) << quint64(0x400D) << false << QStringList{ frame(17, 88, 0), unmute };
    QTest::newRow("other bit") << quint64(0x23) << quint64(0x20) << true << QStringList();
}

void tst_SettingWindow::appStates()
{
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(bool, muteAfter);
    QFETCH(QStringList, frames);

    QVERIFY(m_window->setVolume(12, true));
    // Setting the mute sends a frame of its own, hence the clearing of the log further down, right
    // before the event.
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    host()->setTag(APP_TAG_APP_STATE, states);
    ZovTest::clearStubLog();
    send(ZOV_EVENT_APP_STATE, states, changed, QVariant(0), 1, QByteArray(), 0);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), muteAfter);
    QCOMPARE(framesTo("ZovSound"), frames);
    // The mute frame also reaches the box adapters of the MCU plugin.
    QStringList muteFrames;
    for (const QString &f : frames) {
        // fa 00 is followed by group 0x13, which is 19, and command 0x53, which is 83: the mute
        // frame. Volume frames are left out here, as they go to the sound processor alone.
        if (f.startsWith(QLatin1String("fa001353")))
            muteFrames << f;
    }
    QCOMPARE(framesTo("Pelmora"), muteFrames);
}

void tst_SettingWindow::displayLayers()
{
    // Emptied first, because the log still holds the calls of the start, which the exact
    // comparison would count.
    ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray());
    m_window->setBrightnessValue(200);
    m_window->setContrastValue(90);
    QCOMPARE(platformLog("vyrapi_"), layerCalls("brightness", 200) + layerCalls("contrast", 90));
    QCOMPARE(m_window->getBrightnessValue(), quint8(200));
    QCOMPARE(m_window->getContrastValue(), quint8(90));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Brightness")).toInt(), 200);

    // Back to the defaults read from layer 0, stored too.
    ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray());
    m_window->resetDisplayParams();
    // Saturation was not changed above but is written as well: the reset applies the three values
    // together.
    QCOMPARE(platformLog("vyrapi_"), layerCalls("brightness", 128) + layerCalls("contrast", 128)
                                             + layerCalls("saturation", 128));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Contrast")).toInt(), 128);
}

void tst_SettingWindow::backLightLevels_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QByteArray>("level");
    // By default the scale runs downwards from 55 at 0 % to 0 at 100 %, so a smaller level is
    // brighter. The level is 55 - 55 * percent / 100 with the fraction dropped at the end: 50 %
    // gives 27.5 and so 27, 30 % gives 38.5 and so 38.
    QTest::newRow("defaults, 100 %") << QByteArray() << 100 << false << QByteArray("0");
    QTest::newRow("defaults, 50 %") << QByteArray() << 50 << false << QByteArray("27");
    QTest::newRow("defaults, 30 %") << QByteArray() << 30 << false << QByteArray("38");
    QTest::newRow("defaults, 0 %") << QByteArray() << 0 << false << QByteArray("55");
    QTest::newRow("defaults, closed") << QByteArray() << 100 << true << QByteArray("60");
    // With the ends 10 and 255 the level rises instead: 10 + 245 * 50 / 100 is 132.5 and so 132.
    // The direction follows from the two ends.
    QTest::newRow("rising range") << QByteArray("BackLightMin=10\nBackLightMax=255") << 50 << false
                                  << QByteArray("132");
    QTest::newRow("rising range, 33 %") << QByteArray("BackLightMin=0\nBackLightMax=100") << 33 << false
                                        << QByteArray("33");
    // With equal ends the range is 0 and the percentage has no effect.
    QTest::newRow("equal ends") << QByteArray("BackLightMin=80\nBackLightMax=80") << 10 << false
                                << QByteArray("80");
    // Texts that are not numbers fall back to the defaults, here to the level 60 for the closed
    // backlight.
    QTest::newRow("not numbers") << QByteArray("BackLightMin=dim\nBackLightMax=x\nBackLightClose=?") << 50
                                 << true << QByteArray("60");
    QTest::newRow("close level") << QByteArray("BackLightClose=255") << 50 << true << QByteArray("255");
    // 300 % is held at 100 % and gives 0; without the bound the level would be below zero. The
    // next row does the same at the lower end, where -40 % gives the level of 0 %, which is 10.
    QTest::newRow("stored above 100 %") << QByteArray() << 300 << false << QByteArray("0");
    QTest::newRow("stored below 0 %") << QByteArray("BackLightMin=10\nBackLightMax=255") << -40 << false
                                      << QByteArray("10");
}

void tst_SettingWindow::backLightLevels()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, percent);
    QFETCH(bool, close);
    QFETCH(QByteArray, level);

    setFactory(factory);
    // A longer level first: the file holds exactly the last one.
    m_window->setBackLightValue(0, true);
    QVERIFY(sysfs(SettingTestRoot::backLightFile()).size() >= 2);
    m_window->setBackLightValue(percent, close);
    QCOMPARE(sysfs(SettingTestRoot::backLightFile()), level);
}

void tst_SettingWindow::backLightStates_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<bool>("autoBacklight");
    QTest::addColumn<QByteArray>("level");   // level file
    QTest::addColumn<QByteArray>("gpio");    // GPIO 33 value
    QTest::addColumn<QStringList>("notices");   // to the MCU (401) or CAN (400) plugin

    // Stored: day 50 % (level 27), night 30 % (level 38).
    const QByteArray day("27"), night("38"), full("0"), none;
    const QByteArray on("1"), off("0");
    // The close type decides how the light goes out. Type 0 sets the enable pin to 0, type 1
    // writes the close level and leaves the pin alone, and type 2 does neither. With types 1 and 2
    // the pin stays untouched while the light is on, too.
    const QByteArray close1("BackLightCloseType=1"), close2("BackLightCloseType=2");
    QTest::newRow("day") << QByteArray() << quint64(3) << false << day << on << QStringList();
    QTest::newRow("night, automatic") << QByteArray() << quint64(0xB) << true << night << on << QStringList();
    // The night bit counts if the automatic choice is on; with the manual choice the day level
    // stays.
    QTest::newRow("night, manual") << QByteArray() << quint64(0xB) << false << day << on << QStringList();
    QTest::newRow("day, automatic") << QByteArray() << quint64(3) << true << day << on << QStringList();
    // Reversing raises the light to 100 %, which is level 0 on the falling scale, so that the
    // camera picture can be seen.
    QTest::newRow("reversing by day") << QByteArray() << quint64(7) << false << full << on << QStringList();
    QTest::newRow("reversing at night") << QByteArray() << quint64(0xF) << false << full << on << QStringList();
    QTest::newRow("reversing by day, stored level") << QByteArray("ReversingDayBackLight=0") << quint64(7)
                                                    << false << day << on << QStringList();
    // A factory value of 0 means that reversing keeps the stored level. At night this is the night
    // level 38 although the automatic choice is off, unlike the manual row without reversing.
    QTest::newRow("reversing at night, stored level") << QByteArray("ReversingNightBackLight=0") << quint64(0xF)
                                                      << false << night << on << QStringList();
    // A value above 0 is a percentage of its own: 55 - 55 * 70 / 100 is 16.5 and so 16.
    QTest::newRow("reversing at night, factory 70 %") << QByteArray("ReversingNightBackLight=70")
                                                      << quint64(0xF) << false << QByteArray("16") << on
                                                      << QStringList();
    QTest::newRow("reversing, close type 1") << close1 << quint64(7) << false << full << none << QStringList();
    QTest::newRow("screen closed, close type 0") << QByteArray() << quint64(0x4003) << false << none << off
                                                 << QStringList();
    QTest::newRow("screen closed, close type 1") << close1 << quint64(0x4003) << false << QByteArray("60")
                                                 << none << QStringList();
    QTest::newRow("screen closed, close type 2") << close2 << quint64(0x4003) << false << none << none
                                                 << QStringList();
    QTest::newRow("power off, close type 0") << QByteArray() << quint64(2) << false << none << off
                                             << QStringList();
    QTest::newRow("power off, close type 1") << close1 << quint64(2) << false << QByteArray("60") << none
                                             << QStringList();
    QTest::newRow("power off, close type 2") << close2 << quint64(0) << false << none << none << QStringList();
    QTest::newRow("day, close type 1") << close1 << quint64(3) << false << day << none << QStringList();
    // BackLightType picks who sets the level: by default the level file, with 1 a notice to the
    // MCU plugin and with 2 one to the CAN plugin. The level file then stays empty, while the
    // enable pin is still switched here.
    QTest::newRow("MCU sets the level") << QByteArray("BackLightType=1") << quint64(3) << false << none << on
                                        << QStringList{ "Pelmora 8 401 20512 27" };
    // The notice carries the computed level, not the percentage. With the ends 0 and 100 the two
    // agree, so the night value 30 arrives as 30.
    QTest::newRow("MCU, percent range") << QByteArray("BackLightType=1\nBackLightMin=0\nBackLightMax=100")
                                        << quint64(0xB) << true << none << on
                                        << QStringList{ "Pelmora 8 401 20512 30" };
    QTest::newRow("CAN sets the level") << QByteArray("BackLightType=2") << quint64(3) << false << none << on
                                        << QStringList{ "Kanvio 8 400 20512 27" };
    QTest::newRow("CAN, closed by level") << QByteArray("BackLightType=2\nBackLightCloseType=1") << quint64(2)
                                          << false << none << none << QStringList{ "Kanvio 8 400 20512 60" };
    QTest::newRow("no level output") << QByteArray("BackLightType=3") << quint64(3) << false << none << on
                                     << QStringList();
    // Negative types are types of their own: no level, no close action.
    QTest::newRow("no level output, type -1") << QByteArray("BackLightType=-1") << quint64(3) << false << none
                                              << on << QStringList();
    QTest::newRow("screen closed, close type -1") << QByteArray("BackLightCloseType=-1") << quint64(0x4003) << false
                                                  << none << none << QStringList();
}

void tst_SettingWindow::backLightStates()
{
    QFETCH(QByteArray, factory);
    QFETCH(quint64, states);
    QFETCH(bool, autoBacklight);
    QFETCH(QByteArray, level);
    QFETCH(QByteArray, gpio);
    QFETCH(QStringList, notices);

    if (!m_window->isEnableBackLight())
        QSKIP("no backlight on this product");
    setFactory(factory);
    m_window->setSettingValue(QStringLiteral("DayBackLight"), 50);
    m_window->setSettingValue(QStringLiteral("NightBackLight"), 30);
    m_window->setSettingValue(QStringLiteral("AutoBacklight"), autoBacklight);
    // The main program reads the choice from this tag, so the setting and the tag must change
    // together.
    QCOMPARE(host()->getTag(0x11019).toBool(), autoBacklight);
    host()->setTag(APP_TAG_APP_STATE, states);
    // Both files are emptied after the settings are stored, since storing may already set a level.
    // An empty file at the end then proves that the call under test left it alone.
    QVERIFY(ZovTest::writeFile(QLatin1String(SettingTestRoot::backLightFile()), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), ""));
    ZovTest::clearStubLog();

    m_window->resetConfigBackLightValue();
    QCOMPARE(sysfs(SettingTestRoot::backLightFile()), level);
    QCOMPARE(sysfs("/sys/class/gpio/gpio33/value"), gpio);
    QCOMPARE(noticesTo("Pelmora") + noticesTo("Kanvio"), notices);

    // The choice is shared by the slots and is not restored by cleanup().
    m_window->setSettingValue(QStringLiteral("AutoBacklight"), false);
}

// The volume kept from the last run, capped at start-up on car products
// with a sound processor; the cap 0 means none.
void tst_SettingWindow::startVolumeLimit_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("capped");   // on a car product with a sound processor
    // The kept volume 25 is above the default cap of 20, so it comes back as 20. A kept volume at
    // or below the cap is taken as it is.
    QTest::newRow("default cap") << QByteArray() << 25 << 20;
    QTest::newRow("cap 22") << QByteArray("VolumeMaxSave=22") << 25 << 22;
    QTest::newRow("at the cap") << QByteArray("VolumeMaxSave=25") << 25 << 25;
    QTest::newRow("below the cap") << QByteArray("VolumeMaxSave=30") << 25 << 25;
    QTest::newRow("cap 0: none") << QByteArray("VolumeMaxSave=0") << 25 << 25;
}

void tst_SettingWindow::startVolumeLimit()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, kept);
    QFETCH(int, capped);

    const int before = m_window->getSettingValue(QStringLiteral("Volume")).toInt();
    QVERIFY(m_window->setVolume(kept, true));
    setFactory(factory);
    // Repeats the part of the start that applies the cap, so the one window can go through several
    // starts. The factory lines must be in place before it.
    m_window->onFirstInit();
    // The cap needs a car product with a sound processor; elsewhere the kept volume has to survive
    // unchanged, which the rows check as well.
    const int expected = SettingTestRoot::hasSoundProcessor() && !SettingTestRoot::isBox() ? capped : kept;
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), expected);
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QTRY_COMPARE(ZovIniConfig(config, 0).value(QStringLiteral("Volume")).toInt(), expected);

    setFactory(QByteArray());
    // Run again with the plain factory file, because the row's cap would otherwise stay in the
    // window. The volume is put back after it, so that the cap cannot lower it.
    m_window->onFirstInit();
    QVERIFY(m_window->setVolume(before, true));
}

void tst_SettingWindow::volumeReadBack()
{
    // The second argument tells whether the volume is the user's own. The value read back is the
    // live one in both cases, not the fallback 20.
    QVERIFY(m_window->setVolume(14, true));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume"), 20).toUInt(), 14u);
    // A volume that is not the user's (speed volume) is read back live.
    QVERIFY(m_window->setVolume(16, false));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume"), 20).toUInt(), 16u);

    // During a call: the call volume with a sound processor.
    host()->setTag(APP_TAG_APP_STATE, 0x4000003);
    ZovTest::clearStubLog();
    QVERIFY(m_window->setVolume(9, true));
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, 9) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume"), 20).toUInt(), 9u);
    host()->setTag(APP_TAG_APP_STATE, 3);
    // The call had a volume of its own on products with a sound processor, so the 16 from before
    // is back. Without one there is a single volume, and the 9 set during the call remains.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume"), 20).toUInt(),
             SettingTestRoot::hasSoundProcessor() ? 16u : 9u);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("CallVolume")).isValid(),
             SettingTestRoot::hasSoundProcessor());

    // Reversing refuses a volume.
    host()->setTag(APP_TAG_APP_STATE, 7);
    ZovTest::clearStubLog();
    // State 7 includes reversing. The refusal is reported by the return value and no frame goes
    // out, so the reduced volume stays as it is.
    QVERIFY(!m_window->setVolume(20, true));
    QCOMPARE(framesTo("ZovSound"), QStringList());
}

void tst_SettingWindow::muteAndBeep()
{
    for (const bool mute : { true, false }) {
        ZovTest::clearStubLog();
        host()->received.clear();
        // One change of the setting has three receivers: the sound processor, the box adapters
        // behind the MCU plugin and the main program. Each gets exactly one message.
        m_window->setSettingValue(QStringLiteral("Mute"), mute);
        QCOMPARE(framesTo("ZovSound"), QStringList{ frame(19, 83, mute ? 1 : 0) });
        QCOMPARE(framesTo("Pelmora"), QStringList{ frame(19, 83, mute ? 1 : 0) });
        QCOMPARE(muteNotices(), QList<quint64>{ quint64(mute ? 0x5004 : 0x5005) });
    }

    // Volume 0 mutes; a volume above 0 while muted unmutes.
    QVERIFY(m_window->setVolume(0, true));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), true);
    // The mute bit is set by hand so that the app state agrees with the stored mute before the
    // volume rises above 0.
    host()->setTag(APP_TAG_APP_STATE, 0x10003);
    host()->received.clear();
    QVERIFY(m_window->setVolume(5, true));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), false);
    QCOMPARE(muteNotices(), QList<quint64>{ quint64(0x5005) });

    for (const bool beep : { false, true }) {
        host()->received.clear();
        m_window->setSettingValue(QStringLiteral("Beep"), beep);
        // The beep goes out in two ways, as a tag that can be read later and as a notice at the
        // moment of the change.
        QCOMPARE(host()->getTag(0x11000).toBool(), beep);
        QList<quint64> values;
        for (const TestHostApp::Received &r : host()->received) {
            if (r.type == ZOV_EVENT_NOTIFY && r.p1 == 0x5008)
                values << r.p2;
        }
        QCOMPARE(values, QList<quint64>{ quint64(beep ? 1 : 0) });
    }
}

void tst_SettingWindow::reversingVolume_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("sent");
    // The volume sent is volume * (100 - cut) / 100 with the fraction dropped. 21 at 50 % gives
    // 10.5 and so 10, 21 at 99 % gives 0.21 and so 0, and 17 at 30 % gives 11.9 and so 11.
    QTest::newRow("cut 50 %") << QByteArray("ReversingVolumeCut=50") << 21 << 10;
    QTest::newRow("cut 100 %") << QByteArray("ReversingVolumeCut=100") << 21 << 0;
    QTest::newRow("default cut") << QByteArray() << 21 << 0;
    QTest::newRow("no cut") << QByteArray("ReversingVolumeCut=0") << 21 << 21;
    QTest::newRow("cut 99 %") << QByteArray("ReversingVolumeCut=99") << 21 << 0;
    QTest::newRow("cut 30 %") << QByteArray("ReversingVolumeCut=30") << 17 << 11;
    // The cut is kept in one byte. 356 - 256 is 100, which silences the sound, and 281 - 256 is
    // 25, which leaves 15 of 20.
    QTest::newRow("cut 356, low 8 bits 100") << QByteArray("ReversingVolumeCut=356") << 17 << 0;
    QTest::newRow("cut 281, low 8 bits 25") << QByteArray("ReversingVolumeCut=281") << 20 << 15;
}

void tst_SettingWindow::reversingVolume()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, volume);
    QFETCH(int, sent);

    setFactory(factory);
    // Set before the state changes to reversing, where setVolume() would refuse it. The frame that
    // it sends is cleared away below.
    QVERIFY(m_window->setVolume(volume, true));
    host()->setTag(APP_TAG_APP_STATE, 7);
    ZovTest::clearStubLog();
    send(ZOV_EVENT_APP_STATE, 7, 4, QVariant(0), 1, QByteArray(), 0);
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, quint8(sent)) });
    // Back from reversing: the volume as it was.
    host()->setTag(APP_TAG_APP_STATE, 3);
    ZovTest::clearStubLog();
    // The changed bit 4 is missing in the new state 3, which means that reversing has ended. The
    // full volume comes back because the cut was not stored as the user's volume.
    send(ZOV_EVENT_APP_STATE, 3, 4, QVariant(0), 1, QByteArray(), 0);
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, quint8(volume)) });
}

void tst_SettingWindow::speedVolume_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QList<int>>("speeds");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("volume");
    // Table 10,11,12,13,14,14 from 50 in steps of 10.
    QTest::newRow("fast: the last entry") << 5 << QList<int>{ 200 } << quint64(3) << 14;
    // The index is (speed - 50) / 10 as a whole number: 55 gives 0 and the volume 10, 79 gives 2
    // and the volume 12. A speed of 200 would give 15 and is held at the last entry, 14.
    QTest::newRow("55: the first entry") << 5 << QList<int>{ 55 } << quint64(3) << 10;
    QTest::newRow("79: the third entry") << 5 << QList<int>{ 79 } << quint64(3) << 12;
    // Below 50 the table does not apply and the volume goes back to the base.
    QTest::newRow("slow again: the base") << 5 << QList<int>{ 55, 49 } << quint64(3) << 5;
    // The table raises the volume but does not lower it: the entry 10 is below the base 12, so 12
    // stays.
    QTest::newRow("base above the entry") << 12 << QList<int>{ 55 } << quint64(3) << 12;
    QTest::newRow("down to the base") << 12 << QList<int>{ 200, 55 } << quint64(3) << 12;
    QTest::newRow("down to the entry") << 5 << QList<int>{ 200, 60 } << quint64(3) << 11;
    // 0x10037 without its upper bits is 0x37, which is 55.
    QTest::newRow("only the low 16 bits") << 5 << QList<int>{ 0x10037 } << quint64(3) << 10;
    QTest::newRow("muted") << 5 << QList<int>{ 200 } << quint64(0x10003) << 5;
    QTest::newRow("reversing") << 5 << QList<int>{ 200 } << quint64(7) << 5;
    QTest::newRow("call") << 5 << QList<int>{ 200 } << quint64(0x8000003) << 5;
}

void tst_SettingWindow::speedVolume()
{
    QFETCH(int, base);
    QFETCH(QList<int>, speeds);
    QFETCH(quint64, states);
    QFETCH(int, volume);

    // Switched off while the base volume is set and then on again, so that this volume counts as
    // the base and not as a change made while driving, which speedVolumeSuspension() shows to stop
    // the table.
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    QVERIFY(m_window->setVolume(base, true));
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), true);
    host()->setTag(APP_TAG_APP_STATE, states);
    for (const int speed : speeds)
        send(ZOV_EVENT_NOTIFY, 0x5031, quint64(speed), QVariant(0), 400);
    // Back to the normal state before the volume is read: during a call the call volume could be
    // returned instead, and the row would compare the wrong one.
    host()->setTag(APP_TAG_APP_STATE, 3);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), volume);
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
}

// The factory table unquoted (a list to the reader) or quoted (one text).
void tst_SettingWindow::speedVolumeTable_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("volume");   // at 65 km/h: the second entry
    QTest::newRow("default") << QByteArray() << 11;
    // The settings reader splits an unquoted value at its commas and returns a list, while a
    // quoted one comes as a single text. Both forms, with or without blanks, must give the same
    // table. 65 leads to (65 - 50) / 10 = 1, the second entry.
    QTest::newRow("unquoted") << QByteArray("SpeedVolumeValues=20,21,22") << 21;
    QTest::newRow("unquoted with blanks") << QByteArray("SpeedVolumeValues=20, 21, 22") << 21;
    QTest::newRow("quoted") << QByteArray("SpeedVolumeValues=\"20,21,22\"") << 21;
    QTest::newRow("quoted with blanks") << QByteArray("SpeedVolumeValues=\"20, 21, 22\"") << 21;
}

void tst_SettingWindow::speedVolumeTable()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, volume);

    setFactory(factory);
    // Reads the changed table. The same call at the end of the slot, after the plain factory file
    // is back, returns the window to the usual table.
    m_window->onFirstInit();
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    QVERIFY(m_window->setVolume(5, true));
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), true);
    host()->setTag(APP_TAG_APP_STATE, 3);
    send(ZOV_EVENT_NOTIFY, 0x5031, 65, QVariant(0), 400);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), volume);
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    setFactory(QByteArray());
    m_window->onFirstInit();
}

void tst_SettingWindow::speedVolumeSuspension()
{
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    QVERIFY(m_window->setVolume(5, true));
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), true);
    // The user turns the volume while driving: the speed no longer counts.
    QVERIFY(m_window->setVolume(8, true));
    ZovTest::clearStubLog();
    // Neither a speed from the table's range nor the low speed 30 may send a frame: slowing down
    // alone does not end the pause.
    send(ZOV_EVENT_NOTIFY, 0x5031, 200, QVariant(0), 400);
    send(ZOV_EVENT_NOTIFY, 0x5031, 30, QVariant(0), 400);
    QCOMPARE(framesTo("ZovSound"), QStringList());
    // Standing still ends it, with the volume as the new base.
    send(ZOV_EVENT_NOTIFY, 0x5031, 1, QVariant(0), 400);
    send(ZOV_EVENT_NOTIFY, 0x5031, 200, QVariant(0), 400);
    // After the speed 1 the table counts again, so 200 leads to 14. The following 40 is below the
    // table and gives back 8, the volume that the user chose on the way.
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, 14) });
    send(ZOV_EVENT_NOTIFY, 0x5031, 40, QVariant(0), 400);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), 8);
    // Switched off: nothing follows the speed.
    m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    send(ZOV_EVENT_NOTIFY, 0x5031, 200, QVariant(0), 400);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), 8);
}

void tst_SettingWindow::soundLimits_data()
{
    QTest::addColumn<QByteArray>("frame");     // a limits frame to app 8, or
    QTest::addColumn<QByteArray>("file");      // a file written beforehand
    QTest::addColumn<QByteArray>("code");      // Code in the file after the frame
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("volumeLimit");
    QTest::addColumn<bool>("unwritable");      // a folder stands at the file's name

    // Command 16 of group 17 is the processor's answer with its limits. The data length goes into
    // the frame as one byte.
    auto limits = [](const QByteArray &data) {
        return makeProtocolPackage(0, 17, 16, reinterpret_cast<const quint8 *>(data.constData()),
                                   quint8(data.size()));
    };
    // The check byte is the six values combined by exclusive or: 20, 10, 14, 14, 10 and 14 give
    // 26. With 24 in place of 20 the result is 22, as in the last row.
    const QByteArray six = QByteArray::fromHex("140a0e0e0a0e");   // 20,10,14,14,10,14
    // Rows run in this order: until one is accepted the window has no limits.
    QTest::newRow("five bytes") << limits(QByteArray::fromHex("140a0e0e0a")) << QByteArray() << QByteArray()
                                << false << 0 << false;
    // The full frame has 13 bytes: five before the data, six data bytes and two after them. Ten
    // bytes leave five data bytes while the length byte still says six.
    QTest::newRow("length byte beyond the frame") << limits(six).left(10) << QByteArray() << QByteArray()
                                                  << false << 0 << false;
    // 1, 2 and 3 combined by exclusive or give 0, so the check byte alone would fit. Without a
    // CodeValid entry a 0 is not accepted from a file, since an empty or missing Code would read
    // the same.
    QTest::newRow("old file, check byte 0")
            << QByteArray() << QByteArray("Volume=1\nEQCount=2\nEQValue=3\nSoundField=0\nLoudness=0\nSubwoofer=0\nCode=0\n")
            << QByteArray() << false << 0 << false;
    QTest::newRow("old file, wrong check byte")
            << QByteArray() << QByteArray("Volume=20\nEQCount=10\nEQValue=14\nSoundField=14\nLoudness=10\nSubwoofer=14\nCode=27\n")
            << QByteArray() << false << 0 << false;
    // The limits are kept even when the file cannot be written: not asked
    // for again at every answer, and the processor unmuted.
    QTest::newRow("six bytes, file unwritable") << limits(six) << QByteArray() << QByteArray() << true << 20
                                                << true;
    // The same six values arriving as a frame are accepted. The file then holds CodeValid=1 next
    // to Code=0, which marks the 0 as a real check byte.
    QTest::newRow("limits whose check byte is 0") << limits(QByteArray::fromHex("010203000000")) << QByteArray()
                                                  << QByteArray("0") << true << 1 << false;
    QTest::newRow("six bytes") << limits(six) << QByteArray() << QByteArray("26") << true << 20 << false;
    QTest::newRow("seven bytes, extra byte 0") << limits(six + char(0)) << QByteArray() << QByteArray("26")
                                               << true << 20 << false;
    // The check covers the six values kept: a longer frame is kept, not
    // asked for again and again.
    QTest::newRow("seven bytes, extra byte set") << limits(six + char(5)) << QByteArray() << QByteArray("26")
                                                 << true << 20 << false;
    QTest::newRow("old file, matching check byte")
            << QByteArray() << QByteArray("Volume=24\nEQCount=10\nEQValue=14\nSoundField=14\nLoudness=10\nSubwoofer=14\nCode=22\n")
            << QByteArray() << true << 24 << false;
}

void tst_SettingWindow::soundLimits()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, code);
    QFETCH(bool, accepted);
    QFETCH(int, volumeLimit);
    QFETCH(bool, unwritable);

    if (!SettingTestRoot::hasSoundProcessor())
        QSKIP("no sound processor on this product");
    // Rows begin without a file, because one left by the row before would be read as this row's
    // limits.
    QFile::remove(maxSoundFile());
    // A folder under the file's name makes writing fail even for a user with full rights, which
    // taking away permissions would not do.
    if (unwritable)
        QVERIFY(QDir().mkpath(maxSoundFile()));
    // The guard also runs when a comparison fails and leaves the slot early, so the folder does
    // not stand in the way of the next row.
    const auto removeFolder = qScopeGuard([unwritable] {
        if (unwritable)
            QDir().rmdir(maxSoundFile());
    });
    if (!file.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"), file));
    ZovTest::clearStubLog();
    if (!frame.isEmpty())
        send(ZOV_EVENT_PROTOCOL, 0, 0, QVariant(0), 403, frame);
    else
        m_window->initSoundParams();

    if (!code.isEmpty()) {
        ZovIniConfig stored(maxSoundFile(), 0);
        QCOMPARE(stored.value(QStringLiteral("Code")).toString().toLatin1(), code);
        // Both entries are read straight from disk right after the event: this file is written at
        // once, unlike the deferred settings.
        QCOMPARE(stored.value(QStringLiteral("CodeValid")).toInt(), 1);
    } else if (unwritable) {
        QVERIFY(QFileInfo(maxSoundFile()).isDir());
    } else if (!frame.isEmpty()) {
        QVERIFY(!QFile::exists(maxSoundFile()));
    }
    const QStringList frames = framesTo("ZovSound");
    // Ten bytes is the size of the cut frame alone; the five-byte row has 12 and the others have
    // 13 or 14. A cut frame is dropped without a new request, whereas a complete frame with too
    // few values leads to one.
    const bool ignored = frame.size() == 10;
    if (ignored) {
        QCOMPARE(frames, QStringList());
    } else if (!accepted) {
        // Asked again for limits, nothing else.
        QCOMPARE(frames, QStringList{ ::frame(17, 80, QByteArray()) });
    } else {
        // Accepted limits start the sound set-up, which opens with the unmute. A request among the
        // frames would mean that the limits were not kept.
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.first(), ::frame(19, 83, 0));
        QVERIFY(!frames.contains(::frame(17, 80, QByteArray())));
        QCOMPARE(m_window->getSoundMaxValue(QStringLiteral("Volume")).toInt(), volumeLimit);
    }
    // Holds because the refused rows come before the first accepted one; once there are limits, a
    // refused frame would not remove them.
    if (!accepted)
        QVERIFY(!m_window->getSoundMaxValue(QStringLiteral("Volume")).isValid());
}

void tst_SettingWindow::soundSetUp()
{
    if (!SettingTestRoot::hasSoundProcessor()) {
        // Without a sound processor ACC on sends nothing.
        ZovTest::clearStubLog();
        send(ZOV_EVENT_NOTIFY, 0x502B, 0, QVariant(0), 1);
        QCOMPARE(framesTo("ZovSound"), QStringList());
        return;
    }
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QVERIFY(m_window->setVolume(9, true));
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(3, 4));
    m_window->setSettingValue(QStringLiteral("EQValues"), QStringList{ "1", "2", "12" });
    m_window->setSettingValue(QStringLiteral("Subwoofer"), 6);
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), QStringList{ "60", "1000" });
    m_window->setSettingValue(QStringLiteral("EQQValueList"), QStringList{ "81", "300" });
    // The settings must have reached the disk first. Otherwise the later check that SoundField is
    // gone from the file could pass simply because it was not saved yet.
    QTRY_VERIFY_WITH_TIMEOUT(ZovIniConfig(config, 0).contains(QStringLiteral("SoundField")), 5000);

    // New limits: stored, Volume and SoundField dropped, the set-up sent.
    const QByteArray six = QByteArray::fromHex("140a0e0e0a0e");
    ZovTest::clearStubLog();
    host()->received.clear();
    send(ZOV_EVENT_PROTOCOL, 0, 0, QVariant(0), 403,
         makeProtocolPackage(0, 17, 16, reinterpret_cast<const quint8 *>(six.constData()), 6));
    {
        ZovIniConfig stored(maxSoundFile(), 0);
        QCOMPARE(stored.value(QStringLiteral("Volume")).toInt(), 20);
        QCOMPARE(stored.value(QStringLiteral("EQCount")).toInt(), 10);
        QCOMPARE(stored.value(QStringLiteral("Subwoofer")).toInt(), 14);
        QCOMPARE(stored.value(QStringLiteral("Code")).toInt(), 26);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ZovIniConfig(config, 0).contains(QStringLiteral("SoundField")), 5000);
    // Both keys leave the file because their old values may not fit the new limits. The live
    // volume 9 is kept all the same, as the volume frame below shows.
    QVERIFY(!ZovIniConfig(config, 0).contains(QStringLiteral("Volume")));
    // The set-up starts with an unmute and ends with the real mute state. In between come volume,
    // sound field, equaliser and subwoofer. The sound field was dropped, so it stands in the
    // middle, 14 / 2 = 7 on both axes.
    const QStringList expected{ frame(19, 83, 0), frame(17, 88, 9),
                                frame(17, 83, QByteArray::fromHex("0707")),   // limit 14 / 2
                                frame(17, 81, QByteArray::fromHex("01020c")), frame(17, 85, 6),
                                frame(19, 83, 0) };
    QCOMPARE(framesTo("ZovSound"), expected);
    // Two mute frames went out but just one notice: the opening unmute is for the processor and
    // the main program is not told of it.
    QCOMPARE(muteNotices(), QList<quint64>{ quint64(0x5005) });
    // The equaliser and mute frames also reach the box adapters.
    QCOMPARE(framesTo("Pelmora"), (QStringList{ frame(19, 83, 0), frame(17, 81, QByteArray::fromHex("01020c")),
                                                frame(19, 83, 0) }));

    // ACC on with band frequencies, no rear speakers, muted.
    setFactory("RearSpeaker=0\n[Sound]\nEnableFreqSet=1\nEQFreqList=100, 200");
    // Set again, because the new limits dropped it. Without rear speakers the second axis is held
    // at the middle, so (3, 4) is sent as 03 07.
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(3, 4));
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    ZovTest::clearStubLog();
    host()->received.clear();
    send(ZOV_EVENT_NOTIFY, 0x502B, 0, QVariant(0), 1);
    // Frequencies and Q values travel as two bytes each, the high one first: 60 and 1000 become
    // 003c and 03e8, 81 and 300 become 0051 and 012c. The last frame now mutes, as the setting
    // says.
    QStringList withBands{ frame(19, 83, 0), frame(17, 88, 9), frame(17, 83, QByteArray::fromHex("0307")),
                           frame(17, 81, QByteArray::fromHex("01020c")), frame(17, 85, 6),
                           frame(17, 112, QByteArray::fromHex("003c03e8")),
                           frame(17, 113, QByteArray::fromHex("0051012c")), frame(19, 83, 1) };
    QCOMPARE(framesTo("ZovSound"), withBands);
    QCOMPARE(muteNotices(), QList<quint64>{ quint64(0x5004) });
    // Another mode: the factory frequencies and the default Q.
    m_window->setSettingValue(QStringLiteral("EQMode"), 2);
    ZovTest::clearStubLog();
    m_window->initSoundParams();
    // Mode 7 uses the stored lists of the user. In mode 2 the factory's 100 and 200, 0064 and
    // 00c8, take their place, and both bands get the Q value 81, which is 0051.
    withBands[5] = frame(17, 112, QByteArray::fromHex("006400c8"));
    withBands[6] = frame(17, 113, QByteArray::fromHex("00510051"));
    QCOMPARE(framesTo("ZovSound"), withBands);
    // The same lists as one text each (quoted in the files): read alike.
    setFactory("RearSpeaker=0\n[Sound]\nEnableFreqSet=1\nEQFreqList=\"100, 200\"");
    m_window->setSettingValue(QStringLiteral("EQValues"), QStringLiteral("1,2,12"));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), QStringLiteral("81,300"));
    ZovTest::clearStubLog();
    m_window->initSoundParams();
    QCOMPARE(framesTo("ZovSound"), withBands);
    // Mode 7 again, so that the user's frequencies are tested as one text as well; their blank
    // after the comma must not spoil the second number.
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), QStringLiteral("60, 1000"));
    ZovTest::clearStubLog();
    m_window->initSoundParams();
    withBands[5] = frame(17, 112, QByteArray::fromHex("003c03e8"));
    withBands[6] = frame(17, 113, QByteArray::fromHex("0051012c"));
    QCOMPARE(framesTo("ZovSound"), withBands);
    // Mute and mode are shared with the following slots and are put back by hand.
    m_window->setSettingValue(QStringLiteral("Mute"), false);
    m_window->setSettingValue(QStringLiteral("EQMode"), 0);
}

void tst_SettingWindow::soundSetUpWhileReversing_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<bool>("limits");   // the set-up runs on a limits answer, else on ACC on
    QTest::addColumn<int>("sent");      // the volume byte, the user's volume being 18

    const QByteArray cut100("ReversingVolumeCut=100");
    // The set-up sends a volume of its own. While reversing this has to be the reduced one, or an
    // answer that arrives late would make the sound jump to full volume.
    QTest::newRow("limits answer while reversing") << cut100 << quint64(7) << true << 0;
    QTest::newRow("ACC on while reversing") << cut100 << quint64(7) << false << 0;
    // Half of 18 is 9, which tells a reduced volume apart from a silenced one.
    QTest::newRow("ACC on while reversing, cut 50 %") << QByteArray("ReversingVolumeCut=50") << quint64(7)
                                                      << false << 9;
    QTest::newRow("limits answer, not reversing") << cut100 << quint64(3) << true << 18;
    QTest::newRow("ACC on, not reversing") << cut100 << quint64(3) << false << 18;
}

void tst_SettingWindow::soundSetUpWhileReversing()
{
    QFETCH(QByteArray, factory);
    QFETCH(quint64, states);
    QFETCH(bool, limits);
    QFETCH(int, sent);

    if (!SettingTestRoot::hasSoundProcessor())
        QSKIP("no sound processor on this product");
    setFactory(factory);
    QVERIFY(m_window->setVolume(18, true));
    host()->setTag(APP_TAG_APP_STATE, states);
    // The mask gives 4 as the changed bit in the reversing rows and 0 in the others, where the
    // event then reports no change.
    send(ZOV_EVENT_APP_STATE, states, states & 4, QVariant(0), 1, QByteArray(), 0);

    ZovTest::clearStubLog();
    if (limits) {
        const QByteArray six = QByteArray::fromHex("140a0e0e0a0e");
        send(ZOV_EVENT_PROTOCOL, 0, 0, QVariant(0), 403,
             makeProtocolPackage(0, 17, 16, reinterpret_cast<const quint8 *>(six.constData()), 6));
    } else {
        send(ZOV_EVENT_NOTIFY, 0x502B, 0, QVariant(0), 1);
    }
    const QStringList frames = framesTo("ZovSound");
    QVERIFY(frames.size() > 2);
    QCOMPARE(frames.at(0), frame(19, 83, 0));
    QCOMPARE(frames.at(1), frame(17, 88, quint8(sent)));
    // 0x11 is group 17 and 0x58 command 88, the volume. A second volume frame later in the set-up
    // could undo the reduced one, so there must be exactly one.
    QCOMPARE(frames.filter(QRegularExpression(QStringLiteral("^fa001158"))).size(), 1);

    // Reversing ends: the user's volume again.
    if (states & 4) {
        host()->setTag(APP_TAG_APP_STATE, 3);
        ZovTest::clearStubLog();
        send(ZOV_EVENT_APP_STATE, 3, 4, QVariant(0), 1, QByteArray(), 0);
        QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, 18) });
    }
}

void tst_SettingWindow::nothingWrittenAfterAccOff()
{
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    m_window->setSettingValue(QStringLiteral("DayBackLight"), 60);
    // Waits until 60 is on disk, so that no save is pending when the file is read as the reference
    // below.
    QTRY_COMPARE_WITH_TIMEOUT(ZovIniConfig(config, 0).value(QStringLiteral("DayBackLight")).toInt(), 60, 5000);
    QFile::remove(maxSoundFile());

    ZovIniConfig::setAccOff();
    const QByteArray before = ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config"));
    m_window->setSettingValue(QStringLiteral("DayBackLight"), 70);
    const QByteArray six = QByteArray::fromHex("140a0e0e0a0e");
    send(ZOV_EVENT_PROTOCOL, 0, 0, QVariant(0), 403,
         makeProtocolPackage(0, 17, 16, reinterpret_cast<const quint8 *>(six.constData()), 6));
    // The store's deferred save has had its turn: still nothing on disk.
    QVERIFY(ZovTest::passTimers(2 * kSaveDelayMs));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config")), before);
    QVERIFY(!QFile::exists(maxSoundFile()));
    ZovIniConfig::setAccOn();
    // The new value was kept in memory although it was not written. It is read after ACC is back
    // on.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("DayBackLight")).toInt(), 70);
}

void tst_SettingWindow::resistor_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<unsigned>("mcuType");
    QTest::addColumn<quint64>("level");
    QTest::addColumn<QByteArray>("pin");   // empty: untouched, and no frame

    QTest::newRow("no switch hardware") << QByteArray() << 0u << quint64(1) << QByteArray();
    // McuType 5 has the switch by default, while the others need the factory line. The line wins
    // over the type in both directions, and the value 2 does not count as on.
    QTest::newRow("McuType 5, high") << QByteArray() << 5u << quint64(1) << QByteArray("1");
    QTest::newRow("McuType 5, low") << QByteArray() << 5u << quint64(0) << QByteArray("0");
    QTest::newRow("McuType 5, switched off") << QByteArray("EnableSWCSwitchHardware=0") << 5u << quint64(1)
                                             << QByteArray();
    QTest::newRow("switched on, high") << QByteArray("EnableSWCSwitchHardware=1") << 0u << quint64(1)
                                       << QByteArray("1");
    QTest::newRow("switched on, low") << QByteArray("EnableSWCSwitchHardware=1") << 0u << quint64(0)
                                      << QByteArray("0");
    QTest::newRow("only 1 switches it on") << QByteArray("EnableSWCSwitchHardware=2") << 5u << quint64(1)
                                           << QByteArray();
}

void tst_SettingWindow::resistor()
{
    QFETCH(QByteArray, factory);
    QFETCH(unsigned, mcuType);
    QFETCH(quint64, level);
    QFETCH(QByteArray, pin);

    setFactory(factory);
    host()->setTag(APP_TAG_MCU_TYPE, mcuType);
    // Both pin files are emptied, so that an empty text afterwards means untouched. The direction
    // must be "out" when a level is written.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/value"), ""));
    ZovTest::clearStubLog();

    // The main program's notice after it read the key maps.
    send(ZOV_EVENT_NOTIFY, 0x5036, level, QVariant(0), 1);
    // Put back before the comparisons, since a failing one would leave the slot and pass the MCU
    // type on to the following slots.
    host()->setTag(APP_TAG_MCU_TYPE, 0);

    QCOMPARE(sysfs("/sys/class/gpio/gpio38/direction"), pin.isEmpty() ? QByteArray() : QByteArray("out"));
    QCOMPARE(sysfs("/sys/class/gpio/gpio38/value"), pin);
    QCOMPARE(framesTo("Pelmora"), pin.isEmpty() ? QStringList() : QStringList{ kBaseVoltageFrame });
}

void tst_SettingWindow::rebootLocked()
{
    LockRebootSystem();
    Timeline timeline;
    // The text is compared as a whole, and QTest fails the slot if it does not come. It is the one
    // sign that the request was heard and refused.
    QTest::ignoreMessage(QtDebugMsg, "System reboot locked, canot reboot!");
    m_window->onReboot();
    // Unlocked before the comparisons, so that a failure here does not leave the lock on for
    // reboot().
    UnLockRebootSystem();
    QCOMPARE(timeline.entries(), QStringList());
    QVERIFY(ZovIniConfig::isAccOn());
}

void tst_SettingWindow::reboot()
{
    // Without the delay the reboot follows inside onReboot(), so the timeline is complete when the
    // call returns.
    SettingWindow::setRebootDelay(0);
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    m_window->setSettingValue(QStringLiteral("DayBackLight"), 45);
    // The change is still waiting for its deferred save. That makes the later comparison with 45 a
    // proof that the reboot writes the stores itself.
    QVERIFY(ZovIniConfig(config, 0).value(QStringLiteral("DayBackLight")).toInt() != 45);
    ZovTest::clearStubLog();

    Timeline timeline;
    m_window->onReboot();
    // The stores on disk first, then the MCU is told, then the reboot.
    QCOMPARE(timeline.entries(), (QStringList{ "sync", QStringLiteral("frame to 401 ") + kRebootFrame, "sync",
                                               "sync", "reboot" }));
    QCOMPARE(ZovIniConfig(config, 0).value(QStringLiteral("DayBackLight")).toInt(), 45);
    QCOMPARE(framesTo("Pelmora"), QStringList{ kRebootFrame });
    // Nothing is written any more.
    QVERIFY(!ZovIniConfig::isAccOn());
    ZovIniConfig::setAccOn();
}

void tst_SettingWindow::factoryReset_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<bool>("baseVoltage");
    QTest::addColumn<int>("setenvStatus");   // exit status of "fw_setenv"

    const QByteArray swc("EnableSWCSwitchHardware=1\n");
    // The switch hardware is on in most rows, so that whether the base-voltage frame goes out
    // depends on the answer and on key learning.
    QTest::newRow("cancelled") << QStringLiteral("btnCancel") << swc << false << 0;
    // Key learning is on by default on car products only.
    QTest::newRow("confirmed") << QStringLiteral("btnOk") << swc << !SettingTestRoot::isBox() << 0;
    QTest::newRow("confirmed, learning off") << QStringLiteral("btnOk") << swc + "EnableFKLearn=0" << false << 0;
    QTest::newRow("confirmed, learning on") << QStringLiteral("btnOk") << swc + "EnableFKLearn=1" << true << 0;
    // Learning is on but there is no switch, so the frame is left out: both conditions must hold.
    QTest::newRow("confirmed, no switch hardware") << QStringLiteral("btnOk") << QByteArray("EnableFKLearn=1")
                                                   << false << 0;
    // No mark in the boot environment: no reboot, the user is told.
    QTest::newRow("confirmed, boot environment not written") << QStringLiteral("btnOk") << swc + "EnableFKLearn=1"
                                                             << true << 1;
}

void tst_SettingWindow::factoryReset()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, factory);
    QFETCH(bool, baseVoltage);
    QFETCH(int, setenvStatus);

    setFactory(factory);
    SettingWindow::setRebootDelay(0);
    DialogTestScreen::hideTip();
    if (setenvStatus != 0)
        ZovTest::scriptFake(QStringLiteral("fw_setenv"), QByteArray(), setenvStatus);
    // Another app's window is open under the settings.
    ZovEvent show(1, 403, ZOV_EVENT_SHOW_APP);
    host()->dispatchZovEvent(&show);
    QTRY_VERIFY(ZovWindowManager::isAppVisible(403));
    m_window->setVisible(true);
    QTRY_VERIFY(ZovWindowManager::isAppVisible(APP_ID_SETTING));

    // The user answers the question once it is up.
    QString question;
    QTimer answer;
    answer.setInterval(10);
    // onRestoryFactorySettings() does not return until the question is answered, so the answer has
    // to come from a timer in the question's own event loop. It looks every 10 ms, passes over
    // hidden dialogs from earlier questions and stops itself before the click.
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QDialog *dialog : ZovWindowManager::instance()->findChildren<QDialog *>(QStringLiteral("ZovChooseDialog"))) {
            if (!dialog->isVisible())
                continue;
            answer.stop();
            question = dialog->findChild<QLabel *>(QStringLiteral("labTips"))->text();
            dialog->findChild<QPushButton *>(button)->click();
            return;
        }
    });
    answer.start();

    // Started after the windows are open, so that nothing of the preparation gets into the record.
    Timeline timeline;
    m_window->onRestoryFactorySettings();
    // The scripted result would also serve later calls of the tool. It is taken away before the
    // first comparison, which might leave the slot.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_setenv.out")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_setenv.rc")));
    QCOMPARE(question, QStringLiteral("Restore the system to factory settings?"));
    const QStringList entries = timeline.entries();
    if (button == QLatin1String("btnCancel")) {
        QCOMPARE(entries, QStringList());
        QVERIFY(ZovWindowManager::getMainWindowFromAppId(403));
        QVERIFY(ZovIniConfig::isAccOn());
    } else {
        // The notice comes first, then the base voltage, and the mark in the boot environment
        // after both. Sync, reboot request and reboot follow if the mark was written; a reboot
        // without it would reset nothing.
        QStringList expected{ "notice to 0 0x501f 0" };
        if (baseVoltage)
            expected << QStringLiteral("frame to 401 ") + kBaseVoltageFrame;
        expected << "fw_setenv factory_reset 1";
        if (setenvStatus == 0)
            expected << "sync" << QStringLiteral("frame to 401 ") + kRebootFrame << "sync" << "sync" << "reboot";
        QCOMPARE(entries, expected);
        QCOMPARE(DialogTestScreen::tipText(),
                 setenvStatus == 0 ? QString() : QStringLiteral("Restore factory settings failed!"));
        // Without a reboot the stores are still written.
        QCOMPARE(ZovIniConfig::isAccOn(), setenvStatus != 0);
        QVERIFY(!ZovWindowManager::getMainWindowFromAppId(403));
        // The notice reached the loaded plugins.
        QVERIFY(ZovTest::stubLog().contains(QStringLiteral("ZovSound event 51007 8 0 20511 0 ")));
        // The user's files stay until the next boot restores them.
        QVERIFY(QFile::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"))));
        ZovIniConfig::setAccOn();
    }
    // Closes the other app's window, which is still open after a cancelled question.
    ZovWindowManager::backAllAppWindow(8);
}

// The question has no parent: it must not outlive the settings window and
// reset the unit from over another app.
void tst_SettingWindow::factoryResetSettingsAway_data()
{
    QTest::addColumn<QString>("away");      // what happens while the question is up
    QTest::addColumn<bool>("closed");       // the question is gone afterwards
    QTest::addColumn<bool>("reset");

    // The three ways of losing the settings must each close the question without a reset. The last
    // row is the counter-check: with the settings still in front, the same tap on OK does reset.
    QTest::newRow("power off, then on") << QStringLiteral("power") << true << false;
    QTest::newRow("mode app change") << QStringLiteral("mode app") << true << false;
    QTest::newRow("another app in front") << QStringLiteral("other app") << true << false;
    QTest::newRow("settings stay in front") << QString() << false << true;
}

void tst_SettingWindow::factoryResetSettingsAway()
{
    QFETCH(QString, away);
    QFETCH(bool, closed);
    QFETCH(bool, reset);

    SettingWindow::setRebootDelay(0);
    m_window->setVisible(true);
    QTRY_VERIFY(ZovWindowManager::isAppVisible(APP_ID_SETTING));
    // Hidden dialogs can remain below the window manager after an answer, so visibility decides.
    // The result is null when no question is up.
    auto shownQuestion = [] {
        for (QDialog *dialog : ZovWindowManager::instance()->findChildren<QDialog *>(QStringLiteral("ZovChooseDialog"))) {
            if (dialog->isVisible())
                return dialog;
        }
        return static_cast<QDialog *>(nullptr);
    };
    auto showOtherApp = [] {
        ZovEvent show(1, 403, ZOV_EVENT_SHOW_APP);
        host()->dispatchZovEvent(&show);
    };

    // Runs in the question's loop, once the question is up.
    bool asked = false;
    bool left = false;
    // With a time of 0 the function is queued now and runs as soon as an event loop turns, which
    // is the question's loop inside onRestoryFactorySettings().
    QTimer::singleShot(0, this, [&] {
        asked = shownQuestion();
        if (away == QLatin1String("power")) {
            // The main program's power-off closes the app windows but the
            // launcher's and sends every plugin back; power-on shows the
            // start-up app.
            ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
            send(ZOV_EVENT_BACK, 0, 0);
            showOtherApp();
        } else if (away == QLatin1String("mode app")) {
            // A mode app comes to the front; the main program closes the rest.
            showOtherApp();
            ZovWindowManager::backAllAppWindow(403);
        } else if (away == QLatin1String("other app")) {
            showOtherApp();
        }
        // The user taps OK on whatever question is on screen.
        if (QDialog *question = shownQuestion()) {
            left = true;
            question->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }
    });

    Timeline timeline;
    m_window->onRestoryFactorySettings();
    const QStringList setenv = timeline.entries().filter(QStringLiteral("fw_setenv"));
    // A reset that went through has turned ACC off. The windows are put back as well, both before
    // the first comparison.
    ZovIniConfig::setAccOn();
    ZovWindowManager::backAllAppWindow(APP_ID_SETTING);
    // Without this check a question that did not appear at all would pass the rows that expect no
    // reset.
    QVERIFY(asked);
    QCOMPARE(setenv, reset ? QStringList{ "fw_setenv factory_reset 1" } : QStringList());
    if (closed)
        QVERIFY2(!left, "the question is still on screen");
}

void tst_SettingWindow::learningFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("keysOpen");         // the key-learning window's app id, 0 none
    QTest::addColumn<bool>("virtualKeysOpen");
    QTest::addColumn<int>("taken");            // samples and pairs the key-learning window holds after
    QTest::addColumn<QStringList>("log");

    auto make = [](quint8 group, quint8 command, const QByteArray &data) {
        return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                                   quint8(data.size()));
    };
    const int wheel = APP_ID_SWC_LEARN;
    const QByteArray sample("\x04\xD2\xFF\xFF", 4);
    const QByteArray three("\x03\xE8\x07\xD0\x0B\xB8", 6);
    // Command 16 belongs to the panel keys and 21 to the steering wheel, so the row opens the
    // learning window with the matching app id. In the next row command 17 meets the
    // steering-wheel window and is not taken.
    QTest::newRow("key sample 16") << make(19, 16, sample) << int(APP_ID_PANEL_LEARN) << true << 1 << QStringList();
    QTest::newRow("key sample 17") << make(19, 17, sample) << wheel << true << 0 << QStringList();
    QTest::newRow("key sample 21") << make(19, 21, sample) << wheel << true << 1 << QStringList();
    // Commands 26 and 27 carry three two-byte numbers in place of two and are kept in lists of
    // their own, which is why learningFrames() adds up several counts.
    QTest::newRow("key sample 26") << make(19, 26, three) << wheel << true << 1 << QStringList();
    QTest::newRow("key sample 27") << make(19, 27, three) << wheel << true << 1 << QStringList();
    QTest::newRow("CAN key 28") << make(19, 28, sample) << wheel << true << 1 << QStringList();
    QTest::newRow("key sample without data") << make(19, 21, QByteArray()) << wheel << false << 0 << QStringList();
    const QByteArray virtualKey = make(19, 24, QByteArray("\x05\x00\x31", 3));
    const QByteArray irKey = make(19, 35, QByteArray("\x00\xFF\x12\xED", 4));
    QTest::newRow("virtual key") << virtualKey << wheel << true << 0
                                 << QStringList{ "VKLearnWindow::onRecvProtocol " + virtualKey.toHex() };
    QTest::newRow("IR key") << irKey << 0 << true << 0
                            << QStringList{ "VKLearnWindow::onRecvProtocol " + irKey.toHex() };
    // Dropped.
    QTest::newRow("key sample, learning closed") << make(19, 21, sample) << 0 << true << 0 << QStringList();
    QTest::newRow("virtual key, learning closed") << virtualKey << wheel << false << 0 << QStringList();
    QTest::newRow("other command of group 19") << make(19, 22, sample) << wheel << true << 0 << QStringList();
    QTest::newRow("group 18") << make(18, 21, sample) << wheel << true << 0 << QStringList();
    // A frame without data has seven bytes, five before the data and two after it. Six bytes
    // cannot be a frame and are dropped before anything is read from them.
    QTest::newRow("6 bytes") << make(19, 21, QByteArray()).left(6) << wheel << true << 0 << QStringList();
    // The length byte promises more than the frame holds.
    QByteArray cut = make(19, 21, QByteArray(8, '\x01'));
    // Nine bytes hold four data bytes, while the length byte says eight. The receiver must compare
    // the two before it reads the data.
    cut.truncate(9);
    QTest::newRow("key sample cut short") << cut << wheel << true << 0
                                          << QStringList{ "key sample frame too short: 9 bytes for 8 data bytes" };
    QByteArray cutVirtual = virtualKey;
    // Three data bytes make a frame of ten. With one byte gone the data are still complete, but
    // the frame is refused because its end is missing.
    cutVirtual.chop(1);
    QTest::newRow("virtual key cut short") << cutVirtual << wheel << true << 0
                                           << QStringList{ "virtual key frame too short: 9 bytes for 3 data bytes" };
}

void tst_SettingWindow::learningFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, keysOpen);
    QFETCH(bool, virtualKeysOpen);
    QFETCH(int, taken);
    QFETCH(QStringList, log);

    QScopedPointer<FKLearnWindow> keys(keysOpen ? new FKLearnWindow(AppIdDefine(keysOpen)) : nullptr);
    QScopedPointer<VKLearnWindow> virtualKeys(virtualKeysOpen ? new VKLearnWindow : nullptr);
    // The constructors register the windows, and the frames find them through getInstance(). The
    // scoped pointers remove them after the row, and a null here means that learning is closed.
    QCOMPARE(FKLearnWindow::getInstance(), keys.data());
    QCOMPARE(VKLearnWindow::getInstance(), virtualKeys.data());
    if (keys) {
        keys->onLoadUiSkin();
        // A sample is stored for the key being learned, so one has to be chosen first; its button
        // exists once the skin is loaded.
        keys->setCurLearnKey(Qt::Key_Home, keys->keyButton(Qt::Key_Home));
    }
    ZovTest::clearStubLog();
    const int mark = logMark();
    // As the main program forwards them while learning.
    send(ZOV_EVENT_PROTOCOL, 0, 0, QVariant(0), 1, bytes);
    QCOMPARE(logSince(mark), log);
    // Learning frames stay in this process. A line in the stub log would mean that they were
    // passed on to another plugin.
    QCOMPARE(ZovTest::stubLog(), QStringList());
    if (keys) {
        // The lists are added up, so the row needs one number whichever list takes the frame; a
        // frame taken twice would also show.
        QCOMPARE(keys->sampleCount() + keys->keyPairs().size() + keys->keyPairs26().size()
                         + keys->keyPairs27().size() + keys->kanvioKeyPairs().size(),
                 taken);
    }
}

// The boot environment still being written at the time limit: the tool
// is not cut off, it writes on to its end and is collected.
void tst_SettingWindow::factoryResetToolPastLimit()
{
    // With key learning off no base-voltage frame is sent, which leaves the tool as the point of
    // this slot.
    setFactory("EnableFKLearn=0");
    SettingWindow::setRebootDelay(0);
    const QByteArray path = qgetenv("PATH");
    // Path, time limit, ACC and windows are put back even if a comparison fails, because the slot
    // changes them for the whole process.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        SetProgramTimeLimitCap(0);
        ZovIniConfig::setAccOn();
        ZovWindowManager::backAllAppWindow(8);
    });
    // The folder goes to the front, so its fw_setenv is found before another program of that name.
    qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_FLASH_DIR).toLocal8Bit() + ':' + path);
    SetProgramTimeLimitCap(300);
    // The script waits for this file. One left from before would let the tool end at once, and the
    // time limit would not be reached.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/fw_setenv.go")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/fw_setenv.script"), "wait\nrecord fw_setenv-end\nexit 0\n"));
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QDialog *dialog : ZovWindowManager::instance()->findChildren<QDialog *>(QStringLiteral("ZovChooseDialog"))) {
            if (dialog->isVisible()) {
                answer.stop();
                dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                return;
            }
        }
    });
    answer.start();
    ZovTest::clearFakeCalls();

    m_window->onRestoryFactorySettings();
    // Still running (it waits for its go): its start is recorded when it gets there.
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv")),
                 (QList<QStringList>{ { "fw_setenv", "factory_reset", "1" } }));
    // The reset call has already returned while the tool still runs: the process is there and its
    // end is not recorded. If it had been cut off at the limit, there would be no child here.
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("fw_setenv")).size(), 1);
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv-end")).size(), 0);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/fw_setenv.go"), ""));
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("fw_setenv-end")).size(), 1);
    // A finished child stays in the process table until its parent collects it, so an empty list
    // proves more than the recorded end does.
    QTRY_COMPARE(ZovTest::childProcesses(QStringLiteral("fw_setenv")), QList<qint64>());
}

void tst_SettingWindow::screenshots()
{
    // The window as the user opens it, with a page that a plugin attached,
    // in the colours of the demo's product style.
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"));
    // The style set above applies to the whole application and is not taken back, which is why
    // this slot stands last.
    auto *layout = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("Car settings of the CAN box"));
    label->setStyleSheet(QStringLiteral("color:#f0f0f0;font-size:22px;"));
    layout->addWidget(label);
    layout->addStretch();
    attach(QStringLiteral("CarSetting"), QStringLiteral("Car Setting"), layout);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    QVERIFY(label->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-") + SettingTestRoot::variant());
    detach(QStringLiteral("CarSetting"));
}

ZOV_TEST_MAIN(tst_SettingWindow)

#include "tst_SettingWindow.moc"
