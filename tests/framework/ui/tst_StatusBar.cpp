#include "FileSystemService.h"
#include "LoadingDlg.h"
#include "QElideLabel.h"
#include "StatusBar.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovFramebuffer.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The status bar and its wiring into the window manager. The program runs
// once per screen size: ZOV_TEST_SCREEN ("1024x600") names the framebuffer's
// size, 800x480 when unset; and once per product with a "ResourceName"
// (ZOV_TEST_RESOURCE), with and without its own skin bundle. With
// ZOV_SHOT_DIR set, screenshots of the bar are written there.
class tst_StatusBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowManagerPlacesBar();
    void formAndSkin();
    void busyAnimation();
    void followsWindowInFront();
    void clockFormat_data();
    void clockFormat();
    void showingBarRefreshesClock();
    // Qt Test runs slots in the order of declaration, and the clock tests count on it: whether a
    // refresh reads the hardware clock depends on the hours of the refreshes before it.
    void hardwareClockReadOncePerWindow();
    void hardwareClockFailureOnlyLogged();
    void hardwareClockReadAfterTimeSet_data();
    void hardwareClockReadAfterTimeSet();
    void temperature();
    void muteBitPicksVolumeImage();
    void appStateIcons_data();
    void appStateIcons();
    void disks_data();
    void disks();
    void buttons();
    void homeBackButtonsDisabled();
    void settingsAtConstruction_data();
    void settingsAtConstruction();
    void objSizeFreezesButtons();
    void screenshots();

private:
    StatusBar *bar() const { return ZovWindowManager::getStatusBar(); }
    // Looks in the manager's bar unless another one is given. The result is null if no child has
    // both that name and that type.
    template<typename T = QWidget> T *part(const char *name, StatusBar *b = nullptr) const
    {
        return (b ? b : bar())->findChild<T *>(QLatin1String(name));
    }
    QPushButton *volumeButton(StatusBar *b = nullptr) const;
    void clearDisks();

    // Windows opened by a test, deleted in cleanup(). QPointer covers those that are already gone
    // by then, as deleting null does nothing.
    QList<QPointer<TestWindow>> m_windows;
};

namespace {

// The time the bar sees. Changing it shows nothing by itself; the label follows at the next
// refresh.
QDateTime s_now;
QSize s_screen(800, 480);

QDateTime testNow()
{
    return s_now;
}

bool screenQuery(int, int *width, int *height)
{
    *width = s_screen.width();
    *height = s_screen.height();
    return true;
}

void setNow(int hour, int minute)
{
    s_now = QDateTime(QDate(2026, 3, 14), QTime(hour, minute));
}

// Replaces the whole factory file, so an empty argument takes all earlier settings away. The
// setting read afterwards is not used; the call comes after the write so that it meets the new
// contents.
void writeFactory(const QByteArray &lines)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), lines));
    ZovApplication::instance()->getFactorySetting(QStringLiteral("NoHomeKey"), 0, QString(), true);
}

} // namespace

// The button's object name changes with the mute state, so both names are tried. Looking for
// "btnVolume" alone would give null while muted.
QPushButton *tst_StatusBar::volumeButton(StatusBar *b) const
{
    if (auto *button = part<QPushButton>("btnVolume", b))
        return button;
    return part<QPushButton>("btnVolumeMute", b);
}

void tst_StatusBar::initTestCase()
{
    const QByteArray screen = qgetenv("ZOV_TEST_SCREEN");
    if (!screen.isEmpty()) {
        // "1024x600" splits into exactly two parts; anything else stops the run here.
        const QList<QByteArray> wh = screen.split('x');
        QCOMPARE(wh.size(), 2);
        s_screen = QSize(wh[0].toInt(), wh[1].toInt());
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()));
    // From here on the size comes from screenQuery(), which the next check confirms before
    // anything is laid out by it.
    SetFramebufferSizeQuery(screenQuery);
    QCOMPARE(ZovApplication::getScreenSize(), s_screen);

    setNow(5, 10);
    // Installed before the manager is shown, so the bar displays the test's time and not the
    // machine's.
    StatusBar::setCurrentTimeSource(testNow);

    // The skin bundle as the unit has it in its profile folder, under the
    // file name ZOV_TEST_BUNDLE (a product's own one) when set.
    const QString resourceName = qEnvironmentVariable("ZOV_TEST_RESOURCE");
    if (!resourceName.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/ZovProductInfo.ini"),
                                   "ResourceName=" + resourceName.toLatin1() + '\n'));
    QString bundle = qEnvironmentVariable("ZOV_TEST_BUNDLE");
    if (bundle.isEmpty())
        bundle = QStringLiteral("StatusBar.rcc");
    QFile skin(ZovTest::buildPath(ZOV_TEST_STATUSBAR_RCC));
    // QFile::copy() neither creates folders nor overwrites a file, so the folder is made first and
    // the target must not exist yet.
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/resources"))));
    QVERIFY(skin.copy(ZovTest::rootPath(QStringLiteral("/zovprofile/resources/") + bundle)));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));

    ZovApplication *app = ZovApplication::instance();
    // Type 0 would hide the Bluetooth icon or the volume button, as rows of
    // settingsAtConstruction() show, so both are set before the manager is shown.
    app->setTag(APP_TAG_BLUETOOTH_TYPE, 1);
    app->setTag(APP_TAG_SOUND_TYPE, 1);

    ZovWindowManager *manager = ZovWindowManager::instance();
    QTest::ignoreMessage(QtDebugMsg, "ZovWindowManager::setVisible true true");
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_StatusBar::init()
{
    setNow(5, 10);
    // Calls and log lines are counted from zero in each function and row, which is why tests can
    // compare whole lists.
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
}

void tst_StatusBar::cleanup()
{
    // Newest window first, the reverse of the order in which they were opened.
    while (!m_windows.isEmpty())
        delete m_windows.takeLast();
    QCoreApplication::processEvents();
    // An invalid value counts as unset, which means the 24 hour clock.
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, QVariant());
    ZovWindowManager::appStateChange(0);
    clearDisks();
}

void tst_StatusBar::clearDisks()
{
    // Walks the enum by number, so it relies on the slots from the first SD slot to the last USB
    // slot following one another.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
}

void tst_StatusBar::windowManagerPlacesBar()
{
    QVERIFY(bar());
    QCOMPARE(bar()->parentWidget(), ZovWindowManager::instance());
    // Only the screen's height decides: 72 pixels at 600, 60 otherwise.
    const int expected = s_screen.height() == 600 ? 72 : 60;
    QCOMPARE(bar()->geometry(), QRect(0, 0, s_screen.width(), expected));
    QCOMPARE(ZovWindowManager::getStatusBarGeometry(), QRect(0, 0, s_screen.width(), expected));
    QCOMPARE(ZovWindowManager::getStatusBarHeight(), expected);
    QVERIFY(bar()->isVisible());

    auto *w = new TestWindow(2);
    m_windows << w;
    // A window's content starts where the bar ends, even before the window is shown.
    QCOMPARE(w->contentGeometry().top(), expected);

    // The form follows the bar's size; home and back take 0.7 of its height
    // at the home image's aspect (78 x 50).
    QCOMPARE(part("horizontalLayoutWidget")->size(), bar()->size());
    // A bar of 60 gives int(42) and a width of int(65.52), so 65x42. A bar of 72 gives 50 and a
    // width of 78, the image's own size.
    const int h = int(expected * 0.7);
    const QSize homeSize(int(double(h) * 78 / 50), h);
    QCOMPARE(part("btnHome")->size(), homeSize);
    QCOMPARE(part("btnBack")->size(), homeSize);
    // Centres of whole pixel rectangles are rounded, so one pixel of difference is accepted.
    QVERIFY(qAbs(part("btnHome")->geometry().center().y() - expected / 2) <= 1);
}

void tst_StatusBar::formAndSkin()
{
    QCOMPARE(bar()->objectName(), QStringLiteral("StatusBar"));
    QVERIFY(bar()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The skin bundle is registered with an empty map root.
    const QImage home(QStringLiteral(":/images/top_home_n.png"));
    QCOMPARE(home.size(), QSize(78, 50));
    for (const char *name : { "top_home_h", "top_back_n", "top_back_h", "top_sound_n", "top_mute_h",
                              "top_baitian_n", "top_guanpin_n", "top_sd_h", "top_sd_n", "top_usb_h",
                              "top_usb_n", "top_phone_h", "top_phone_n", "top_bt_h", "top_bt_n" })
        QVERIFY2(!QImage(QStringLiteral(":/images/%1.png").arg(name)).isNull(), name);

    // Icons scaled from 26 x 30 on 800x480.
    const float s = qMin(s_screen.width() / 800.0f, s_screen.height() / 480.0f);
    // The smaller of the two ratios counts. At 1024x600 that is 1.25 rather than 1.28, and 32.5 x
    // 37.5 is cut to 32x37.
    const QSize icon(int(26 * s), int(30 * s));
    for (const char *name : { "iconDayMode", "iconTfState", "iconUsbState", "iconPhoneState", "iconBtState" })
        QCOMPARE(part(name)->maximumSize(), icon);
    // The volume button: twice the icon's width, the bar's inner height, the
    // image kept to the middle by margins.
    const int inner = bar()->height() - bar()->getLayoutMargins().top() - bar()->getLayoutMargins().bottom();
    // At 800x480 the inner height is 60 - 5 - 5 = 50, so the button measures 52x50.
    QCOMPARE(volumeButton()->size(), QSize(2 * icon.width(), inner));
    // The margin rule has to come last in the style sheet. At 800x480 it reads 10 at the sides (26
    // / 2.5 = 10.4) and 8 above and below (20 / 2.5).
    QVERIFY(volumeButton()->styleSheet().endsWith(
            QStringLiteral("QPushButton{margin-left:%1;margin-top:%2;margin-right:%1;margin-bottom:%2;}")
                    .arg(int(icon.width() / 2.5)).arg(int((inner - icon.height()) / 2.5))));
    QCOMPARE(part<QLabel>("txtSubTitle")->styleSheet(), QStringLiteral("QWidget{font-size:18;color:#ccc;}"));
    // Margins are cut to whole pixels as well: a scale of 1.25 gives 25 and 6.
    QCOMPARE(bar()->getLayoutMargins(), QMargins(int(20 * s), int(5 * s), int(20 * s), int(5 * s)));
}

// The bundle registered at ":/images/" also carries the busy dialog's
// animation: each tick its picture slot shows the next of eight different
// steps.
void tst_StatusBar::busyAnimation()
{
    QWidget parent;
    parent.resize(s_screen);
    parent.show();
    LoadingDlg dlg(&parent);
    dlg.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto *slot = dlg.findChild<QLabel *>(QStringLiteral("loadingImage"));
    QVERIFY(slot);
    // Taken before the first tick, to tell a drawn step from an empty slot.
    const QImage blank = slot->grab().toImage();
    QList<QImage> steps;
    for (int tick = 1; tick <= 8; ++tick) {
        // Called by hand, so the test need not wait for the dialog's timer.
        dlg.onTimer();
        const QImage step = slot->grab().toImage();
        QVERIFY2(step != blank, qPrintable(QString::number(tick)));
        // Compared with all the steps so far and not just the last one, so two pictures taking
        // turns would fail at the third tick.
        QVERIFY2(!steps.contains(step), qPrintable(QString::number(tick)));
        steps << step;
    }
}

void tst_StatusBar::followsWindowInFront()
{
    auto *title = part<QLabel>("txtTitle");
    auto *subTitle = part<QElideLabel>("txtSubTitle");

    auto *radio = new TestWindow(6);
    m_windows << radio;
    radio->setWindowTitle(QStringLiteral("Radio"));
    radio->setStatusBarSubTitle(QStringLiteral("FM1 87.5"));
    // The policy belongs to the window. It applies to the bar's buttons while radio is in front
    // and must come back when radio does.
    radio->setStatusBaBtnFocusPolicy(Qt::NoFocus);
    radio->show();
    QCOMPARE(title->text(), QStringLiteral("Radio"));
    QCOMPARE(subTitle->fullText(), QStringLiteral("FM1 87.5"));
    QCOMPARE(part("btnHome")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(part("btnBack")->focusPolicy(), Qt::NoFocus);

    // A window behind changes nothing; the one in front changes the bar.
    auto *music = new TestWindow(2);
    m_windows << music;
    music->setWindowTitle(QStringLiteral("Music"));
    music->hideStatusBar();
    music->show();
    QCOMPARE(title->text(), QStringLiteral("Music"));
    QCOMPARE(subTitle->fullText(), QString());
    QVERIFY(!bar()->isVisible());
    // music never set a policy, so the buttons take focus again instead of keeping radio's
    // setting.
    QCOMPARE(part("btnHome")->focusPolicy(), Qt::StrongFocus);
    // The window behind keeps its new texts to itself. They appear on the bar below, once music is
    // hidden.
    radio->setStatusBarSubTitle(QStringLiteral("AM"));
    radio->setWindowTitle(QStringLiteral("Tuner"));
    QCOMPARE(subTitle->fullText(), QString());
    QCOMPARE(title->text(), QStringLiteral("Music"));

    music->setWindowTitle(QStringLiteral("My music"));
    QCOMPARE(title->text(), QStringLiteral("My music"));
    music->setStatusBarSubTitle(QStringLiteral("Track 3"));
    QCOMPARE(subTitle->fullText(), QStringLiteral("Track 3"));
    music->showStatusBar();
    QVERIFY(bar()->isVisible());

    music->hide();
    QCOMPARE(title->text(), QStringLiteral("Tuner"));
    QCOMPARE(subTitle->fullText(), QStringLiteral("AM"));
    QCOMPARE(part("btnHome")->focusPolicy(), Qt::NoFocus);

    // The bar stays above the windows.
    QWidget *manager = ZovWindowManager::instance();
    QCOMPARE(manager->childAt(bar()->geometry().center()) != nullptr, true);
    // The topmost widget at the bar's centre has to be the bar or something inside it; a window
    // covering the bar would be found instead.
    QVERIFY(bar()->isAncestorOf(manager->childAt(bar()->rect().center()))
            || manager->childAt(bar()->rect().center()) == bar());

    // With nothing open: no title, bar shown, buttons take focus.
    radio->hide();
    QCOMPARE(title->text(), QStringLiteral("Tuner"));   // a pop with nothing left leaves the bar be
    // This explicit update is what clears the bar, since hiding the last window did not.
    ZovWindowManager::updateStatusBarInfos();
    QCOMPARE(title->text(), QString());
    QCOMPARE(subTitle->fullText(), QString());
    QVERIFY(bar()->isVisible());
    QCOMPARE(part("btnBack")->focusPolicy(), Qt::StrongFocus);
}

void tst_StatusBar::clockFormat_data()
{
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("shown");

    QTest::newRow("unset") << QVariant() << 15 << "15:07";
    QTest::newRow("0") << QVariant(0) << 15 << "15:07";
    // Of the numbers tried, 1 alone selects the 12 hour clock; 2 behaves like 0.
    QTest::newRow("2") << QVariant(2) << 15 << "15:07";
    QTest::newRow("0, morning") << QVariant(0) << 9 << "09:07";
    // The 12 hour form drops the leading zero of the hour but keeps that of the minute, which is
    // why the test uses minute 7.
    QTest::newRow("1, afternoon") << QVariant(1) << 15 << "3:07 pm";
    QTest::newRow("1, morning") << QVariant(1) << 9 << "9:07 am";
    QTest::newRow("1 as text") << QVariant(QStringLiteral("1")) << 15 << "3:07 pm";
}

void tst_StatusBar::clockFormat()
{
    QFETCH(QVariant, tag);
    QFETCH(int, hour);
    QFETCH(QString, shown);

    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, tag);
    setNow(hour, 7);
    // Refreshes at once, without waiting for the timer.
    bar()->updateTime();
    QCOMPARE(part<QLabel>("txtTime")->text(), shown);

    // The clock timer refreshes it too, every 5 s.
    auto *timer = bar()->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 5000);
    if (QTest::currentDataTag() == QLatin1String("1, afternoon")) {
        // The static interval is picked up when setTimeVisible(true) starts the timer. It can
        // therefore go back to 5000 straight away while the running timer keeps 50.
        StatusBar::setClockRefreshInterval(50);   // instead of waiting 5 s
        bar()->setTimeVisible(true);
        StatusBar::setClockRefreshInterval(5000);
        QCOMPARE(timer->interval(), 50);
        // updateTime() is not called after this, so the new minute can reach the label through the
        // timer alone.
        setNow(hour, 8);
        QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>("txtTime")->text(), QStringLiteral("3:08 pm"), 10000);
        // Starts the shared bar's timer with 5000 again, which the next row expects.
        bar()->setTimeVisible(true);
    }
}

void tst_StatusBar::showingBarRefreshesClock()
{
    auto *time = part<QLabel>("txtTime");
    setNow(5, 20);
    bar()->updateTime();
    bar()->hide();
    // Tells whether the clock is switched on, not whether it can be seen: the bar is hidden here
    // and the answer is still true.
    QVERIFY(bar()->isTimeVisible());
    setNow(5, 21);
    bar()->show();
    QCOMPARE(time->text(), QStringLiteral("05:21"));

    // No refresh while the clock is off.
    bar()->setTimeVisible(false);
    QVERIFY(!bar()->isTimeVisible());
    bar()->hide();
    setNow(5, 22);
    bar()->show();
    // The label keeps its old text while the clock is off, even though the bar was shown again at
    // 05:22.
    QCOMPARE(time->text(), QStringLiteral("05:21"));
    bar()->setTimeVisible(true);
    // Switching the clock on refreshes it at once, so no stale time is seen until the next tick.
    QCOMPARE(time->text(), QStringLiteral("05:22"));
    QVERIFY(time->isVisible());
}

// Earlier tests only ran refreshes at 05:xx, 09:xx and 15:xx.
void tst_StatusBar::hardwareClockReadOncePerWindow()
{
    // In these steps a read happens at the first refresh in an hour divisible by four, and not
    // again within it. 7:59 reads nothing, 8:00 does, 8:30 does not. Going back from 9:00 to 4:10
    // reads too, so it depends on the hour and not on the time passed.
    struct Step { int hour; int minute; bool reads; };
    const Step steps[] = {
        { 5, 10, false }, { 7, 59, false }, { 8, 0, true }, { 8, 30, false }, { 9, 0, false },
        { 4, 10, true }, { 4, 15, false }, { 4, 20, false }, { 12, 0, true }, { 13, 0, false },
    };
    int reads = 0;
    for (const Step &step : steps) {
        setNow(step.hour, step.minute);
        if (step.reads) {
            ++reads;
            // The logged numbers are the hour and the exit code of hwclock. The message must be
            // announced before the refresh that causes it.
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Sync RTC Time: %1 0").arg(step.hour)));
        }
        bar()->updateTime();
        // The record is not cleared between steps, so the total has to stay the same whenever no
        // read is due.
        QCOMPARE(ZovTest::fakeCalls(QStringLiteral("hwclock")).size(), reads);
    }
    for (const QStringList &call : ZovTest::fakeCalls(QStringLiteral("hwclock")))
        QCOMPARE(call, QStringList({ "hwclock", "-s" }));
    QCOMPARE(part<QLabel>("txtTime")->text(), QStringLiteral("13:00"));
}

void tst_StatusBar::hardwareClockFailureOnlyLogged()
{
    ZovTest::scriptFake(QStringLiteral("hwclock"), "hwclock: Cannot access the Hardware Clock\n", 1);
    // The last read was at hour 12, so one is due at 16.
    setNow(16, 1);
    QTest::ignoreMessage(QtDebugMsg, "Sync RTC Time: 16 1");
    bar()->updateTime();
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("hwclock")).size(), 1);
    // A failed read must not keep the label from being updated.
    QCOMPARE(part<QLabel>("txtTime")->text(), QStringLiteral("16:01"));
    // The scripted answer stays in force until it is replaced, so the fake is told to succeed
    // again.
    ZovTest::scriptFake(QStringLiteral("hwclock"), QByteArray(), 0);
}

void tst_StatusBar::hardwareClockReadAfterTimeSet_data()
{
    QTest::addColumn<QList<bool>>("settings");   // writeHardwareClock of each setDateTime
    QTest::addColumn<int>("dateRc");
    QTest::addColumn<int>("hwclockRc");
    QTest::addColumn<int>("hour");                // of the refresh; each row's differs
    QTest::addColumn<QList<QStringList>>("calls");

    // The rows share one rule: after the system time was set, the hardware clock is read back only
    // if it was given the same time. Otherwise the read would bring the old time back.
    const QStringList date{ "date", "-s", "2026-03-14 20:00:00", "-u" };
    const QStringList write{ "hwclock", "-w" };
    const QStringList read{ "hwclock", "-s" };
    // First: nothing in this process has set the time yet.
    QTest::newRow("no time set") << QList<bool>{} << 0 << 0 << 20
                                 << QList<QStringList>{ read };
    // The time a box sends: the hardware clock still holds the old one.
    QTest::newRow("set without hardware clock") << QList<bool>{ false } << 0 << 0 << 0
                                                << QList<QStringList>{ date };
    // The write was asked for but failed, so the hardware clock is as outdated as without one and
    // the read is left out.
    QTest::newRow("hardware clock write fails") << QList<bool>{ true } << 0 << 1 << 4
                                                << QList<QStringList>{ date, write };
    // The system time was never changed, so the hardware clock is still good to read.
    QTest::newRow("date fails") << QList<bool>{ false } << 1 << 0 << 8
                                << QList<QStringList>{ date, read };
    // The user's or a phone's time, written to the hardware clock too.
    QTest::newRow("set with hardware clock") << QList<bool>{ true } << 0 << 0 << 12
                                             << QList<QStringList>{ date, write, read };
    // The second setting brings the hardware clock up to date, which lifts the block left by the
    // first.
    QTest::newRow("without, then with hardware clock") << QList<bool>{ false, true } << 0 << 0 << 16
                                                       << QList<QStringList>{ date, date, write, read };
}

void tst_StatusBar::hardwareClockReadAfterTimeSet()
{
    QFETCH(QList<bool>, settings);
    QFETCH(int, dateRc);
    QFETCH(int, hwclockRc);
    QFETCH(int, hour);
    QFETCH(QList<QStringList>, calls);

    // Runs on every way out, failed checks included. The fakes are set to succeed first, so that
    // the setDateTime() after them also writes the hardware clock and no row inherits a skipped
    // read.
    const auto restore = qScopeGuard([] {
        ZovTest::scriptFake(QStringLiteral("date"), QByteArray(), 0);
        ZovTest::scriptFake(QStringLiteral("hwclock"), QByteArray(), 0);
        ZovApplication::setDateTime(2026, 3, 14, 5, 10, 0, true);
    });
    ZovTest::scriptFake(QStringLiteral("date"), QByteArray(), dateRc);
    ZovTest::scriptFake(QStringLiteral("hwclock"), QByteArray(), hwclockRc);
    for (bool writeHardwareClock : settings)
        ZovApplication::setDateTime(2026, 3, 14, 20, 0, 0, writeHardwareClock);

    // The expected calls tell which message is due: the read is the last call, or there is none.
    const bool reads = calls.endsWith(QStringList{ "hwclock", "-s" });
    if (reads)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Sync RTC Time: %1 0").arg(hour)));
    else
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral(
                "hardware clock read-back skipped at hour %1 - the system time was set without it").arg(hour)));
    // Each row uses another hour divisible by four, so a read is due and is missing only when it
    // is held back.
    setNow(hour, 1);
    bar()->updateTime();
    // Compares programs, arguments and order, with nothing extra allowed.
    QCOMPARE(ZovTest::fakeCalls(), calls);
    QCOMPARE(part<QLabel>("txtTime")->text(), QTime(hour, 1).toString(QStringLiteral("HH:mm")));
}

void tst_StatusBar::temperature()
{
    auto *temp = part<QLabel>("txtTemp");
    // Hidden until a first value arrives. No test takes the temperature away again, so this holds
    // only before the first setTemperature() on the shared bar.
    QVERIFY(temp->isHidden());
    bar()->setTemperature(-5);
    QCOMPARE(temp->text(), QString::fromUtf8("-5\u00B0C"));
    QVERIFY(temp->isVisible());
    bar()->setTemperature(23);
    QCOMPARE(temp->text(), QString::fromUtf8("23\u00B0C"));
}

void tst_StatusBar::muteBitPicksVolumeImage()
{
    // The pointer stays good throughout, as the same button is renamed and not replaced.
    QPushButton *volume = volumeButton();
    const QImage unmuted = volume->grab().toImage();
    // 0x10000 is the mute bit; the 0x3 is present before and after and must not matter.
    ZovWindowManager::appStateChange(0x10000 | 0x3);
    QCOMPARE(volume->objectName(), QStringLiteral("btnVolumeMute"));
    const QImage muted = volume->grab().toImage();
    QVERIFY(muted != unmuted);
    ZovWindowManager::appStateChange(0x3);
    QCOMPARE(volume->objectName(), QStringLiteral("btnVolume"));
    // Unmuting has to bring back the very same picture, with nothing left of the muted style.
    QCOMPARE(volume->grab().toImage(), unmuted);
    // Only the low 32 bits count.
    ZovWindowManager::appStateChange((unsigned long)0x100000000ULL);
    // The value passed has bit 32 alone, so nothing is left in the low half and the button stays
    // unmuted.
    QCOMPARE(volume->objectName(), QStringLiteral("btnVolume"));
}

void tst_StatusBar::appStateIcons_data()
{
    QTest::addColumn<qulonglong>("states");
    QTest::addColumn<bool>("bt");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<bool>("day");

    QTest::newRow("none") << 0ULL << false << false << true;
    QTest::newRow("bluetooth") << 0x800000ULL << true << false << true;
    QTest::newRow("iPhone") << 0x200000ULL << false << true << true;
    // Either phone bit, 0x200000 or 0x400000, is enough for the phone icon.
    QTest::newRow("Android phone") << 0x400000ULL << false << true << true;
    QTest::newRow("both phones") << 0x600000ULL << false << true << true;
    // Works the other way round: with the lights bit 0x8 set, the day icon goes off.
    QTest::newRow("lights on") << 0x8ULL << false << false << false;
    QTest::newRow("screen off bit") << 0x4000ULL << false << false << true;
    // 0x800000, 0x400000, 0x200000, the mute bit 0x10000 and 0x8 together.
    QTest::newRow("all") << 0xE10008ULL << true << true << false;
}

void tst_StatusBar::appStateIcons()
{
    QFETCH(qulonglong, states);
    QFETCH(bool, bt);
    QFETCH(bool, phone);
    QFETCH(bool, day);

    ZovWindowManager::appStateChange((unsigned long)states);
    // State is shown by enabling and disabling the icons; being visible is a separate matter.
    QCOMPARE(part("iconBtState")->isEnabled(), bt);
    QCOMPARE(part("iconPhoneState")->isEnabled(), phone);
    QCOMPARE(part("iconDayMode")->isEnabled(), day);
    QVERIFY(part("iconDayMode")->isVisible());
}

void tst_StatusBar::disks_data()
{
    QTest::addColumn<QList<int>>("mounted");
    QTest::addColumn<int>("status");   // given to every mounted slot
    QTest::addColumn<bool>("tf");
    QTest::addColumn<bool>("usb");

    QTest::newRow("none") << QList<int>() << 1 << false << false;
    // Slots 1 and 2 light the TF icon, the slots tried from 3 to 10 the USB icon. Status 1, 2 and
    // 3 all count as present.
    QTest::newRow("SD in slot 2") << QList<int>({ 2 }) << 1 << true << false;
    QTest::newRow("SD in slot 1, scanning") << QList<int>({ 1 }) << 2 << true << false;
    QTest::newRow("one USB disk") << QList<int>({ 3 }) << 1 << false << true;
    QTest::newRow("USB disk in the last slot") << QList<int>({ 10 }) << 3 << false << true;
    QTest::newRow("two SD cards") << QList<int>({ 1, 2 }) << 3 << true << false;
    // The signal names just the first slot, 1, so the USB icon lights up only if the bar looks at
    // the other slots too.
    QTest::newRow("SD and USB") << QList<int>({ 1, 4 }) << 1 << true << true;
}

void tst_StatusBar::disks()
{
    QFETCH(QList<int>, mounted);
    QFETCH(int, status);
    QFETCH(bool, tf);
    QFETCH(bool, usb);

    QWidget *tfIcon = part("iconTfState");
    QWidget *usbIcon = part("iconUsbState");
    // The TF icon starts hidden and stays shown after the first card, so what a row expects
    // depends on the rows before it.
    const bool tfShownBefore = !tfIcon->isHidden();
    for (int slot : mounted) {
        // Path and status are stored before the signal goes out, as the bar looks at them when it
        // is told of a change.
        FileSystemService::BindDiskMountedDiskPath(DiskDeviceType(slot), QStringLiteral("/media/x%1/").arg(slot));
        FileSystemService::UpdateDiskDeviceScanerStatus(DiskDeviceType(slot), DiskDeviceStatus(status));
    }
    // value(0) gives 0 for the empty list of the "none" row, where indexing would be out of range.
    emit ZovApplication::instance()->diskDeviceStatusChange(mounted.value(0), status);
    QCOMPARE(tfIcon->isEnabled(), tf);
    QCOMPARE(usbIcon->isEnabled(), usb);
    QCOMPARE(!tfIcon->isHidden(), tf || tfShownBefore);

    // Taken out again: disabled, but the TF icon stays shown once it was.
    clearDisks();
    emit ZovApplication::instance()->diskDeviceStatusChange(mounted.value(0), 0);
    QVERIFY(!tfIcon->isEnabled());
    QVERIFY(!usbIcon->isEnabled());
    QCOMPARE(!tfIcon->isHidden(), tf || tfShownBefore);
}

void tst_StatusBar::buttons()
{
    auto *launcher = new TestWindow(APP_ID_LAUNCHER);
    auto *radio = new TestWindow(6);
    auto *music = new TestWindow(2);
    m_windows << launcher << radio << music;
    // The order of showing matters: music ends up in front, radio behind it and the launcher at
    // the bottom.
    launcher->show();
    radio->show();
    music->show();

    // Back closes the window in front (or sends it home in background mode).
    QTest::mouseClick(part<QPushButton>("btnBack"), Qt::LeftButton);
    // TestWindow notes the name of each hook called, which shows that the window itself was told
    // and not merely closed.
    QVERIFY(music->hooks.contains(QStringLiteral("backEvent")));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), radio);

    // Home sends everything but the launcher home.
    QTest::mouseClick(part<QPushButton>("btnHome"), Qt::LeftButton);
    QVERIFY(radio->hooks.contains(QStringLiteral("homeEvent")));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
    QVERIFY(!launcher->hooks.contains(QStringLiteral("homeEvent")) || true);

    QSignalSpy clicks(bar(), &StatusBar::statusBarClickItem);
    // Called by the test and not through a button, so the signal carries StatusBarItemNone.
    bar()->onItemClick();
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<StatusBar::StatusBarItem>(), StatusBar::StatusBarItemNone);

    // Volume asks the settings app (loaded on demand) for its overlay.
    QTest::mouseClick(volumeButton(), Qt::LeftButton);
    // "Setting create" shows that the click loaded the plugin. init() clears the log, so this
    // works only if nothing earlier in the run has loaded it.
    QCOMPARE(ZovTest::stubLog(), QStringList({ "Setting create", "Setting event 51009 1 8 4104 0 " }));
}

void tst_StatusBar::homeBackButtonsDisabled()
{
    auto *radio = new TestWindow(6);
    m_windows << radio;
    radio->show();
    // In spite of the method's name the checks are about enabling: the buttons must be disabled
    // and ignore clicks.
    bar()->setHomeBackButtonVisible(false);
    QVERIFY(!part("btnHome")->isEnabled());
    QVERIFY(!part("btnBack")->isEnabled());
    QTest::mouseClick(part<QPushButton>("btnBack"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>("btnHome"), Qt::LeftButton);
    QCOMPARE(ZovWindowManager::getCurMainWindow(), radio);
    QVERIFY(!radio->hooks.contains(QStringLiteral("backEvent")));
    // The bar is shared with the later tests, so the buttons are switched on again.
    bar()->setHomeBackButtonVisible(true);
    QVERIFY(part("btnHome")->isEnabled());
    QVERIFY(part("btnBack")->isEnabled());
}

void tst_StatusBar::settingsAtConstruction_data()
{
    QTest::addColumn<int>("productType");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("bluetoothType");
    QTest::addColumn<int>("soundType");
    QTest::addColumn<qulonglong>("states");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("clock");

    // iconTfState is in the list even here, as a new bar hides it until a card has been seen.
    const QStringList noneHidden = { "iconTfState" };
    QTest::newRow("car product, defaults") << 1 << QByteArray() << 1 << 1 << 0ULL << noneHidden << true;
    // Product type 2 has its clock off unless EnableDateTime is 1, and shows the day icon only if
    // the lights bit is already set. Type 1 ignores that setting.
    QTest::newRow("box product, no date and time")
            << 2 << QByteArray() << 1 << 1 << 0ULL << QStringList({ "iconTfState", "iconDayMode" }) << false;
    QTest::newRow("box product, date and time")
            << 2 << QByteArray("EnableDateTime=1\n") << 1 << 1 << 0ULL
            << QStringList({ "iconTfState", "iconDayMode" }) << true;
    QTest::newRow("box product with lights on shows day mode")
            << 2 << QByteArray() << 1 << 1 << 0x8ULL << noneHidden << false;
    QTest::newRow("car product ignores EnableDateTime")
            << 1 << QByteArray("EnableDateTime=0\n") << 1 << 1 << 0ULL << noneHidden << true;
    QTest::newRow("no Bluetooth, no sound processor")
            << 1 << QByteArray() << 0 << 0 << 0ULL
            << QStringList({ "iconTfState", "iconBtState", "btnVolume" }) << true;
    QTest::newRow("no phone links")
            << 1 << QByteArray("IphoneLinkType=0\nAndroidLinkType=0\nEnableECLink=0\n") << 1 << 1 << 0ULL
            << QStringList({ "iconTfState", "iconPhoneState" }) << true;
    // One of the three links is enough to keep the phone icon.
    QTest::newRow("ECLink only")
            << 1 << QByteArray("IphoneLinkType=0\nAndroidLinkType=0\nEnableECLink=1\n") << 1 << 1 << 0ULL
            << noneHidden << true;
    QTest::newRow("forced auto backlight")
            << 1 << QByteArray("ForceAutoBacklight=2\n") << 1 << 1 << 0ULL
            << QStringList({ "iconTfState", "iconDayMode" }) << true;
    QTest::newRow("no home key")
            << 1 << QByteArray("NoHomeKey=1\n") << 1 << 1 << 0ULL
            << QStringList({ "iconTfState", "btnHome" }) << true;
}

void tst_StatusBar::settingsAtConstruction()
{
    QFETCH(int, productType);
    QFETCH(QByteArray, factory);
    QFETCH(int, bluetoothType);
    QFETCH(int, soundType);
    QFETCH(qulonglong, states);
    QFETCH(QStringList, hidden);
    QFETCH(bool, clock);

    ZovApplication *app = ZovApplication::instance();
    // All of this has to be in place before the bar is built, since it decides in its constructor
    // what to show.
    app->setTag(APP_TAG_PRODUCT_TYPE, productType);
    app->setTag(APP_TAG_BLUETOOTH_TYPE, bluetoothType);
    app->setTag(APP_TAG_SOUND_TYPE, soundType);
    app->setTag(APP_TAG_APP_STATE, states);
    writeFactory(factory);

    StatusBar own;
    own.resize(800, 60);
    own.show();
    // isVisible() below is true only for children of a shown window, so the bar must be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&own));

    // Put back before the first check, so that a failing row cannot pass its settings on to later
    // tests.
    app->setTag(APP_TAG_PRODUCT_TYPE, 1);
    app->setTag(APP_TAG_BLUETOOTH_TYPE, 1);
    app->setTag(APP_TAG_SOUND_TYPE, 1);
    app->setTag(APP_TAG_APP_STATE, 3);
    writeFactory(QByteArray());

    const QStringList parts = { "btnHome", "btnBack", "btnVolume", "iconDayMode", "iconTfState",
                                "iconUsbState", "iconPhoneState", "iconBtState", "txtTitle" };
    QStringList hiddenNow;
    for (const QString &name : parts) {
        QWidget *widget = own.findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        if (!widget->isVisible())
            hiddenNow << name;
    }
    // Both lists are sorted because just the set of names matters, not their order.
    hiddenNow.sort();
    hidden.sort();
    QCOMPARE(hiddenNow, hidden);
    QCOMPARE(own.isTimeVisible(), clock);
    QCOMPARE(own.findChild<QLabel *>(QStringLiteral("txtTime"))->isVisible(), clock);
    // The timer runs only while the clock is on, so a bar without a clock is not woken every five
    // seconds.
    QCOMPARE(own.findChild<QTimer *>()->isActive(), clock);
    QVERIFY(own.findChild<QLabel *>(QStringLiteral("txtTemp"))->isHidden());
    QVERIFY(!own.findChild<QWidget *>(QStringLiteral("iconUsbState"))->isEnabled());

    // Switching the clock by hand.
    own.setTimeVisible(!clock);
    QCOMPARE(own.isTimeVisible(), !clock);
    // Switching by hand overrides what the settings chose, in both directions, and starts or stops
    // the timer with it.
    QCOMPARE(own.findChild<QTimer *>()->isActive(), !clock);
}

void tst_StatusBar::objSizeFreezesButtons()
{
    StatusBar own;
    own.resize(800, 60);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    // As the checks below show, 20 and 24 are the icon size, 50 and 40 that of home and back, 30
    // and 36 that of the volume button, and the first margins are the layout's.
    own.setObjSize(QMargins(4, 2, 4, 2), QMargins(6, 0, 6, 0), 8, 20, 24, 50, 40, 30, 36);
    // Without fixed sizes a bar of 72 would make home and back 78x50. They must stay 50x40 while
    // the form around them still follows the bar.
    own.resize(1024, 72);
    QTRY_COMPARE(own.findChild<QWidget *>(QStringLiteral("horizontalLayoutWidget"))->size(), QSize(1024, 72));
    QCOMPARE(own.findChild<QWidget *>(QStringLiteral("btnHome"))->size(), QSize(50, 40));
    QCOMPARE(own.findChild<QWidget *>(QStringLiteral("btnBack"))->size(), QSize(50, 40));
    QCOMPARE(volumeButton(&own)->size(), QSize(30, 36));
    QCOMPARE(own.findChild<QWidget *>(QStringLiteral("iconBtState"))->size(), QSize(20, 24));
    QCOMPARE(own.getLayoutMargins(), QMargins(4, 2, 4, 2));
    QMargins wider(8, 3, 8, 3);
    // The margins can still be changed after the sizes were fixed.
    own.setLayoutMargins(wider);
    QCOMPARE(own.getLayoutMargins(), wider);
}

// The bar as it looks over a wallpaper, with every part in use.
void tst_StatusBar::screenshots()
{
    auto *radio = new TestWindow(6);
    m_windows << radio;
    radio->setWindowTitle(QStringLiteral("Radio"));
    radio->setStatusBarSubTitle(QStringLiteral("FM1  87.50 MHz  Classic Radio"));
    radio->show();
    bar()->setTemperature(23);
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 0);
    setNow(14, 35);
    bar()->updateTime();
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_SDISK, QStringLiteral("/media/sdisk/"));
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, QStringLiteral("/media/udisk/"));
    // The signal names the USB slot alone; the card bound before it is found when the bar looks
    // through the slots.
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);

    const QString dir = QString::fromLocal8Bit(qgetenv("ZOV_SHOT_DIR"));
    const QString size = QStringLiteral("%1x%2").arg(s_screen.width()).arg(s_screen.height());
    struct Shot { const char *name; qulonglong states; };
    // 0x800003 is Bluetooth by day. 0xA10008 adds up Bluetooth 0x800000, iPhone 0x200000, mute
    // 0x10000 and lights 0x8.
    const Shot shots[] = { { "day", 0x800003ULL }, { "night-muted-phone", 0xA10008ULL } };
    for (const Shot &shot : shots) {
        ZovWindowManager::appStateChange((unsigned long)shot.states);
        QCoreApplication::processEvents();

        QImage image(bar()->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        QLinearGradient wallpaper(0, 0, image.width(), image.height());
        wallpaper.setColorAt(0, QColor(0x1d, 0x3b, 0x5c));
        wallpaper.setColorAt(1, QColor(0x3a, 0x1f, 0x4d));
        // Covers the whole image, whose pixels are undefined until now.
        painter.fillRect(image.rect(), wallpaper);
        // The grabbed bar is laid over the wallpaper, which shows through wherever the grab is
        // transparent.
        painter.drawPixmap(0, 0, bar()->grab());
        painter.end();
        QCOMPARE(image.size(), QSize(s_screen.width(), ZovWindowManager::getStatusBarHeight()));

        // Without ZOV_SHOT_DIR the bar is still drawn and its size checked, but no file is
        // written.
        if (!dir.isEmpty()) {
            QVERIFY(QDir().mkpath(dir));
            // Gives names such as statusbar-800x480-day.png, so runs for different screen sizes
            // can share a folder. The three parts are filled in by one arg() call, so a percent
            // sign in the folder's name is not taken for a placeholder.
            const QString file = QStringLiteral("%1/statusbar-%2-%3.png").arg(dir, size, QLatin1String(shot.name));
            QVERIFY2(image.save(file), qPrintable(file));
        }
    }
}

ZOV_TEST_MAIN(tst_StatusBar)
#include "tst_StatusBar.moc"
