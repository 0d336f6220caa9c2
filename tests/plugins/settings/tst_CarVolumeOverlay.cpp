/*
 * Drives the volume pop-up through its static show and hide calls and reads the result back from
 * the child widgets it finds under the window manager. One settings window, brought up by an event
 * sent to the plugin before the first test, holds the Mute setting that the icon checks depend on.
 * The tests share that window and a single pop-up, so state carries over from one to the next. Qt
 * Test runs the slots in declaration order, and firstShow has to come before the other tests that
 * show the pop-up: it expects that none exists yet and that the interval is still 2000 ms.
 */
#include "DialogTestScreen.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "pages/CarVolumeOverlay.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The car volume pop-up, display only, on the screen of the run
// (ZOV_TEST_SCREEN): what it shows is read from its widgets and pixels, its
// timing from its auto-hide timer; what it sends from the stubs, the main
// program's received events and the recording fakes.

namespace {

TestHostApp *host()
{
    // The cast is unchecked, so it holds only while the application object really is a
    // TestHostApp.
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

} // namespace

class tst_CarVolumeOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstShow();
    void maximumMissing_data();
    void maximumMissing();
    void geometry();
    void channels_data();
    void channels();
    void icons();
    void timing();
    void pressesDoNothing();
    void screenshots();

private:
    // Looked up afresh on each call and null until the first show. The four accessors below
    // dereference it without a check, so call them only after a show.
    CarVolumeOverlay *overlay() const { return ZovWindowManager::instance()->findChild<CarVolumeOverlay *>(); }
    QPushButton *icon() const { return overlay()->findChild<QPushButton *>(); }
    QProgressBar *bar() const { return overlay()->findChild<QProgressBar *>(QStringLiteral("progressVolume")); }
    QLabel *number() const { return overlay()->findChild<QLabel *>(QStringLiteral("labVolume")); }
    QTimer *autoHideTimer() const { return overlay()->findChild<QTimer *>(QStringLiteral("autoHideTimer")); }
    QImage iconPicture(int type);

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
};

void tst_CarVolumeOverlay::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // QTRY_COMPARE runs the event loop while it waits, so the window may get its name some time
    // after the event returned.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    qApp->setStyleSheet(QStringLiteral("ZovDialog{background:#1d3557;border-radius:10px;}"
                                       "#CarVolumeOverlay QLabel{color:#f0f0f0;font-size:20px;}"));
}

void tst_CarVolumeOverlay::init()
{
    // Each test starts with the pop-up down, so its first show is a real show and not an update in
    // place. Before firstShow this call must also not create the pop-up.
    CarVolumeOverlay::hideVolumeOverlay();
    // A failed check leaves a test early, before it can reset Mute itself; this keeps the setting
    // from leaking into the next one.
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

void tst_CarVolumeOverlay::firstShow()
{
    // Nothing until the first show; hiding then is harmless.
    QCOMPARE(overlay(), nullptr);
    CarVolumeOverlay::hideVolumeOverlay();
    CarVolumeOverlay::showVolumeOverlay(3, 12, 40);
    QVERIFY(overlay());
    QVERIFY(overlay()->isVisible());
    QCOMPARE(overlay()->parentWidget(), ZovWindowManager::instance()->centralWidget());
    QCOMPARE(icon()->objectName(), QStringLiteral("iconVolumeCall"));
    QCOMPARE(bar()->minimum(), 0);
    QCOMPARE(bar()->maximum(), 40);
    QCOMPARE(bar()->value(), 12);
    QCOMPARE(number()->text(), QStringLiteral("12"));
    // It hides itself 2000 ms after it came up.
    QVERIFY(autoHideTimer()->isActive());
    QCOMPARE(autoHideTimer()->interval(), 2000);
}

// A frame without a maximum, or with a volume past it: a level, never a busy bar.
void tst_CarVolumeOverlay::maximumMissing_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("barMaximum");
    QTest::newRow("no maximum") << 21 << 0 << 21;
    // With minimum and maximum both 0, QProgressBar turns into a busy indicator, so the range must
    // be at least 1. The rows amount to the largest of volume, maximum and 1: 21 and 0 give 21, 0
    // and 0 give 1, 50 and 40 give 50.
    QTest::newRow("volume 0, no maximum") << 0 << 0 << 1;
    QTest::newRow("volume past the maximum") << 50 << 40 << 50;
    QTest::newRow("within") << 20 << 40 << 40;
}

void tst_CarVolumeOverlay::maximumMissing()
{
    QFETCH(int, volume);
    QFETCH(int, maximum);
    QFETCH(int, barMaximum);
    // A normal frame first gives the bar the range 40, so the frame under test has to replace an
    // old maximum: for 21 of 0 a bar left at 40 would fail.
    CarVolumeOverlay::showVolumeOverlay(4, 7, 40);
    CarVolumeOverlay::showVolumeOverlay(4, volume, maximum);
    QCOMPARE(bar()->maximum(), barMaximum);
    QCOMPARE(bar()->value(), volume);
    QCOMPARE(number()->text(), QString::number(volume));
}

void tst_CarVolumeOverlay::geometry()
{
    CarVolumeOverlay::showVolumeOverlay(0, 5, 32);
    const QSize screen = DialogTestScreen::size();
    const float s = getUIScaleWith800x480();
    // Sizes are truncated to whole pixels and the height never drops below 32: at s = 0.5, 60 * s
    // is 30 and 32 applies. At s = 1 on an 800x480 screen the pop-up is 500x60 and sits at x =
    // (800 - 500) / 2 = 150, y = 480 - 30 - 60 = 390.
    const QSize size(int(500 * s), qMax(int(60 * s), 32));
    QCOMPARE(overlay()->size(), size);
    // Centred, 30 scaled pixels above the bottom edge.
    QCOMPARE(overlay()->pos(), QPoint((screen.width() - size.width()) / 2,
                                      int(float(screen.height()) - 30 * s - float(size.height()))));
    QCOMPARE(icon()->size(), QSize(int(36 * s), int(36 * s)));
    QCOMPARE(bar()->height(), int(16 * s));
    QVERIFY(!bar()->isTextVisible());
    QVERIFY(!icon()->isEnabled());
    QCOMPARE(icon()->focusPolicy(), Qt::NoFocus);
    QVERIFY(overlay()->windowFlags() & Qt::FramelessWindowHint);
}

void tst_CarVolumeOverlay::channels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checked");

    QTest::newRow("navigation") << 1 << false << "iconVolumeNavi" << false;
    QTest::newRow("microphone") << 2 << false << "iconVolumeMic" << false;
    QTest::newRow("call") << 3 << false << "iconVolumeCall" << false;
    QTest::newRow("media") << 4 << false << "iconVolumeMedia" << false;
    QTest::newRow("speaker") << 0 << false << "iconVolumeDefault" << false;
    QTest::newRow("speaker, muted") << 0 << true << "iconVolumeDefault" << true;
    // Types outside 1 to 4 fall back to the default icon, which follows Mute just as type 0 does.
    QTest::newRow("type 5") << 5 << true << "iconVolumeDefault" << true;
    QTest::newRow("type -1") << -1 << false << "iconVolumeDefault" << false;
}

void tst_CarVolumeOverlay::channels()
{
    QFETCH(int, type);
    QFETCH(bool, mute);
    QFETCH(QString, icon);
    QFETCH(bool, checked);

    m_window->setSettingValue(QStringLiteral("Mute"), mute);
    CarVolumeOverlay::showVolumeOverlay(type, 9, 30);
    // The fetched column "icon" hides the member function of that name, hence this->.
    QCOMPARE(this->icon()->objectName(), icon);
    QCOMPARE(this->icon()->isChecked(), checked);
    QCOMPARE(bar()->value(), 9);
    QCOMPARE(bar()->maximum(), 30);
    QCOMPARE(number()->text(), QStringLiteral("9"));
}

QImage tst_CarVolumeOverlay::iconPicture(int type)
{
    CarVolumeOverlay::showVolumeOverlay(type, 9, 30);
    // Converted to QImage because its comparison goes by pixel content, which the checks in
    // icons() rely on.
    return icon()->grab().toImage();
}

void tst_CarVolumeOverlay::icons()
{
    // Five different pictures, each drawn (not an empty button).
    QList<QImage> pictures;
    for (int type = 0; type <= 4; ++type) {
        const QImage picture = iconPicture(type);
        // Pictures are added in type order, so pictures.at(n) further down is the unmuted picture
        // of type n.
        QVERIFY2(!pictures.contains(picture), qPrintable(QString::number(type)));
        pictures << picture;
    }
    // The mute picture only on the plain speaker: a channel icon keeps its
    // picture when the mute state carried over.
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    const QImage muted = iconPicture(0);
    QVERIFY(!pictures.contains(muted));
    QVERIFY(icon()->isChecked());
    // The button is still checked here, as the next line confirms, yet its pixels must equal those
    // taken while unmuted.
    QCOMPARE(iconPicture(3), pictures.at(3));
    QVERIFY(icon()->isChecked());
    m_window->setSettingValue(QStringLiteral("Mute"), false);
    QCOMPARE(iconPicture(0), pictures.at(0));
}

void tst_CarVolumeOverlay::timing()
{
    // (The first show's 2000 ms: firstShow.)
    CarVolumeOverlay::showVolumeOverlay(4, 10, 32);
    // The pointer is kept across the hides and shows below, which relies on the pop-up and its
    // timer being reused and not built anew.
    QTimer *timer = autoHideTimer();
    QVERIFY(timer->isActive());
    // It runs out: hidden.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    // The signal was emitted by hand, which runs the hide at once and saves the real wait.
    QVERIFY(!overlay()->isVisible());

    // An update while it is up: changed in place, 3000 ms from then on.
    CarVolumeOverlay::showVolumeOverlay(4, 10, 32);
    const QRect where = overlay()->geometry();
    // Cut to 5 ms so that a missing restart shows: the remaining time would then be 5 ms at most,
    // far from the 2000 checked below.
    timer->start(5);
    CarVolumeOverlay::showVolumeOverlay(1, 11, 32);
    QVERIFY(overlay()->isVisible());
    QCOMPARE(overlay()->geometry(), where);
    QCOMPARE(icon()->objectName(), QStringLiteral("iconVolumeNavi"));
    QCOMPARE(bar()->value(), 11);
    QCOMPARE(number()->text(), QStringLiteral("11"));
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(timer->isActive());
    // Checked against 2000 and not 3000, since some time has already passed; this leaves a slow
    // machine almost a second.
    QVERIFY(timer->remainingTime() > 2000);
    // Every further update restarts it.
    timer->start(5);
    overlay()->updateVolumeDatas(12, 32);
    QVERIFY(timer->remainingTime() > 2000);
    QCOMPARE(number()->text(), QStringLiteral("12"));
    // The 3000 ms stay for later shows.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    // A fresh show after a hide, unlike the update above, and still not back to the 2000 ms of
    // firstShow.
    CarVolumeOverlay::showVolumeOverlay(4, 10, 32);
    QCOMPARE(timer->interval(), 3000);
    // The settings window hides it for the main pop-up.
    m_window->showVolumeOverlay(true);
    QVERIFY(!overlay()->isVisible());
    m_window->showVolumeOverlay(false);
}

void tst_CarVolumeOverlay::pressesDoNothing()
{
    CarVolumeOverlay::showVolumeOverlay(0, 14, 32);
    const QImage before = overlay()->grab().toImage();
    // Cleared only after the show, so that whatever the show itself sends is not taken for an
    // effect of the clicks.
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    host()->received.clear();
    // The casts give the braced list one element type, without which the loop does not compile.
    for (QWidget *target : { static_cast<QWidget *>(icon()), static_cast<QWidget *>(bar()),
                             static_cast<QWidget *>(number()), static_cast<QWidget *>(overlay()) }) {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(target->width() / 2, target->height() / 2));
    }
    QVERIFY(overlay()->isVisible());
    QCOMPARE(overlay()->grab().toImage(), before);
    QCOMPARE(bar()->value(), 14);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), false);
    QCOMPARE(ZovTest::stubLog(), QStringList());
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    QCOMPARE(host()->received.size(), 0);

    // A press outside hides it at once.
    QWidget *screen = ZovWindowManager::instance()->centralWidget();
    // The top left corner is well clear of the pop-up, which sits centred near the bottom edge.
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!overlay()->isVisible());
}

void tst_CarVolumeOverlay::screenshots()
{
    // Qt draws a missing picture as nothing without failing, so the resource is checked before the
    // shots are taken.
    QVERIFY(QFile::exists(QStringLiteral(":/commonimgs/normalvol.png")));
    CarVolumeOverlay::showVolumeOverlay(3, 12, 40);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-volume-call"));
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    CarVolumeOverlay::showVolumeOverlay(0, 0, 32);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-volume-muted"));
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

ZOV_TEST_MAIN(tst_CarVolumeOverlay)

#include "tst_CarVolumeOverlay.moc"
