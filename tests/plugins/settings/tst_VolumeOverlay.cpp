/*
 * Drives the settings window through its plugin and checks the volume pop-up against the stored
 * settings, the frames sent to the sound processor's stub and the state of the hide timer. One
 * window, created in initTestCase(), serves all the cases, so volume, mute state and limits carry
 * over from case to case; init() just hides the pop-ups. For that reason the cases that change
 * Mute or the limits put them back at their end. The first case has to find no pop-up at all,
 * because it checks the values of the very first show.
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
#include "pages/VolumeOverlay.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

// The main volume pop-up of the settings window, on the product with a
// sound processor, on the screen of the run (ZOV_TEST_SCREEN). What it
// shows is read from its widgets; what it changes from the store, the
// sound processor's stub (app 403) and the pop-up's auto-hide timer.

using SettingTestRoot::frame;
using SettingTestRoot::framesTo;

namespace {

// The cast is unchecked, so it relies on the application object being a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

} // namespace

class tst_VolumeOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test runs the cases in the order they are declared, and this one must stay ahead of the
    // others: once a show has made the pop-up or a volume has been stored, its expectations no
    // longer hold.
    void startUpValues();
    void geometry();
    void sliderLimit_data();
    void sliderLimit();
    void muteIcon();
    void buttons_data();
    void buttons();
    void slider();
    void showWhileShown();
    void autoHide();
    void pressOutside();
    void screenshots();

private:
    // Searched for anew on each call and null until the first show has made the pop-up, so a case
    // can also ask whether it exists.
    VolumeOverlay *overlay() const { return ZovWindowManager::instance()->findChild<VolumeOverlay *>(); }
    // Goes through overlay() without a null check, so it may be used after a first show and not
    // before. The result is null when no child has both that type and that object name.
    template<typename T>
    T *part(const char *name) const { return overlay()->findChild<T *>(QLatin1String(name)); }
    QTimer *autoHideTimer() const { return overlay()->findChild<QTimer *>(QStringLiteral("autoHideTimer")); }
    // Reads the stored setting, not the slider, so comparing the two shows that the widget and the
    // store agree.
    int volume() const { return m_window->getSettingValue(QStringLiteral("Volume")).toInt(); }
    bool mute() const { return m_window->getSettingValue(QStringLiteral("Mute")).toBool(); }

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
};

void tst_VolumeOverlay::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // The event is handed straight to customEvent() instead of being posted, so the window can be
    // fetched right after it. Its object name may come later, which is why that check polls.
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // The skin with the pop-up's pictures comes with the form.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    // The product style of the demo.
    qApp->setStyleSheet(QStringLiteral(
            "ZovDialog{background:#1d3557;border-radius:10px;}"
            "#VolumeOverlay QLabel{color:#f0f0f0;font-size:20px;}"
            "QSlider::groove:horizontal{height:6px;background:#457b9d;}"
            "QSlider::sub-page:horizontal{background:#7fd4ff;}"
            "QSlider::handle:horizontal{width:18px;margin:-7px 0;border-radius:9px;background:#e8edf2;}"));
}

// Runs before each case and before each row of a data-driven one. The null check is for the first
// case, when there is no main pop-up yet.
void tst_VolumeOverlay::init()
{
    if (overlay())
        overlay()->setVisible(false);
    CarVolumeOverlay::hideVolumeOverlay();
}

void tst_VolumeOverlay::startUpValues()
{
    // The first show: the start-up volume (20 with a sound processor, none
    // stored), the icon of sound on, the limit's default 32.
    QCOMPARE(overlay(), nullptr);
    m_window->showVolumeOverlay(true);
    QVERIFY(overlay());
    QVERIFY(overlay()->isVisible());
    QCOMPARE(part<QSlider>("volumeSlider")->value(), 20);
    QCOMPARE(part<QSlider>("volumeSlider")->minimum(), 0);
    QCOMPARE(part<QSlider>("volumeSlider")->maximum(), 32);
    QCOMPARE(part<QLabel>("labVolume")->text(), QStringLiteral("20"));
    // Checked means that sound is on, so the button's state is the opposite of the Mute setting.
    QVERIFY(part<QPushButton>("iconVolume")->isChecked());
    // A child of the window manager's screen, over every window.
    QCOMPARE(overlay()->parentWidget(), ZovWindowManager::instance()->centralWidget());
}

void tst_VolumeOverlay::geometry()
{
    m_window->showVolumeOverlay(true);
    const QSize screen = DialogTestScreen::size();
    const float s = getUIScaleWith800x480();
    // At scale 1 this is 500 x 86. The height has a floor of 48, which takes over when the scale
    // falls below about 0.56.
    const QSize size(int(500 * s), qMax(int(86 * s), 48));
    QCOMPARE(overlay()->size(), size);
    // Centred, 100 pixels from the top.
    QCOMPARE(overlay()->pos(), QPoint((screen.width() - size.width()) / 2, 100));
    // The products are cut, not rounded: at a scale of 1.25 the 42 becomes 52.5 and is expected as
    // 52.
    QCOMPARE(part<QPushButton>("btnVolDown")->size(), QSize(int(36 * s), int(36 * s)));
    QCOMPARE(part<QPushButton>("btnVolUp")->size(), QSize(int(36 * s), int(36 * s)));
    QCOMPARE(part<QPushButton>("iconVolume")->size(), QSize(int(36 * s), int(42 * s)));
    // The buttons repeat while held; nothing takes the focus.
    for (const char *name : { "btnVolDown", "btnVolUp" }) {
        auto *button = part<QPushButton>(name);
        QVERIFY(button->autoRepeat());
        QCOMPARE(button->autoRepeatDelay(), 750);
        QCOMPARE(button->autoRepeatInterval(), 250);
    }
    // The search is recursive, so nested children are covered as well; the pop-up itself is not in
    // the list.
    for (QWidget *w : overlay()->findChildren<QWidget *>())
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    QVERIFY(overlay()->windowFlags() & Qt::FramelessWindowHint);
    // bottom() is the last row inside the rectangle: at scale 1 it is 100 + 86 - 1 = 185.
    QVERIFY(overlay()->geometry().bottom() < screen.height());
}

void tst_VolumeOverlay::sliderLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("40") << 40;
    QTest::newRow("24") << 24;
}

void tst_VolumeOverlay::sliderLimit()
{
    QFETCH(int, limit);
    // The sound processor reports its limits; a pop-up made then takes the
    // volume limit as its slider's end.
    const char values[] = { char(limit), 10, 14, 14, 10, 14 };
    // The size is given because these are raw bytes without a terminating zero.
    const QByteArray limits(values, sizeof values);
    // The limits are handed over first and then read back; the pop-up has to be built after both
    // calls to see them. The first of the six bytes is the one that ends up as the slider's
    // maximum.
    m_window->onSaveMaxSoundConfig(limits.constData(), quint8(limits.size()));
    m_window->readSoundMaxValue();
    // A pop-up of its own, since the shared one was made earlier under the old limit. It is asked
    // directly because overlay() could find the shared one instead.
    VolumeOverlay popup(ZovWindowManager::instance());
    QCOMPARE(popup.findChild<QSlider *>(QStringLiteral("volumeSlider"))->maximum(), limit);

    // Back to the limit of the other cases.
    const char standardValues[] = { 32, 10, 14, 14, 10, 14 };
    const QByteArray standard(standardValues, sizeof standardValues);
    m_window->onSaveMaxSoundConfig(standard.constData(), quint8(standard.size()));
    m_window->readSoundMaxValue();
    // Leaves no stored limits in the test root. The result is not checked, so a file that is not
    // there does no harm.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/MaxSoundValue.config")));
}

void tst_VolumeOverlay::muteIcon()
{
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    m_window->showVolumeOverlay(true);
    auto *icon = part<QPushButton>("iconVolume");
    QVERIFY(!icon->isChecked());   // the mute picture
    // Kept for comparison: the first click must change the picture, and the second must bring back
    // exactly this one.
    const QImage muted = icon->grab().toImage();

    // Emptied after the show, so that framesTo() returns just what the click sends.
    ZovTest::clearStubLog();
    host()->received.clear();
    QTest::mouseClick(icon, Qt::LeftButton);
    QVERIFY(icon->isChecked());
    QCOMPARE(mute(), false);
    // The last argument carries the new mute state: 0 here for sound on, 1 in buttons() when the
    // volume reaches zero.
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(19, 83, 0) });
    QVERIFY(icon->grab().toImage() != muted);

    QTest::mouseClick(icon, Qt::LeftButton);
    QVERIFY(!icon->isChecked());
    QCOMPARE(mute(), true);
    QCOMPARE(icon->grab().toImage(), muted);
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

void tst_VolumeOverlay::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << QStringLiteral("btnVolUp") << 10 << 11;
    QTest::newRow("down") << QStringLiteral("btnVolDown") << 10 << 9;
    // Depends on the maximum being 32, which is why sliderLimit() restores that limit before it
    // ends.
    QTest::newRow("up at the limit") << QStringLiteral("btnVolUp") << 32 << 32;
    QTest::newRow("down to zero mutes") << QStringLiteral("btnVolDown") << 1 << 0;
}

void tst_VolumeOverlay::buttons()
{
    QFETCH(QString, button);
    QFETCH(int, start);
    QFETCH(int, expected);

    // The start volume is set before the stub's log is cleared; otherwise its own frame would be
    // counted with those of the click.
    QVERIFY(m_window->setVolume(start, true));
    m_window->showVolumeOverlay(true);
    ZovTest::clearStubLog();
    QTest::mouseClick(overlay()->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(volume(), expected);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), expected);
    QCOMPARE(part<QSlider>("volumeSlider")->value(), expected);
    QCOMPARE(part<QLabel>("labVolume")->text(), QString::number(expected));
    QVERIFY(overlay()->isVisible());
    // A step from 10 to 11 gives the one frame (17, 88, 11). From 1 to 0 it gives (17, 88, 0)
    // followed by (19, 83, 1), in that order. At the limit a frame with 32 is still expected,
    // although the value does not change.
    QStringList frames{ frame(17, 88, quint8(expected)) };
    if (expected == 0)
        frames << frame(19, 83, 1);
    QCOMPARE(framesTo("ZovSound"), frames);
    QCOMPARE(part<QPushButton>("iconVolume")->isChecked(), expected != 0);
    // The row that ends at zero leaves Mute on, and the window is shared with the rows and cases
    // that follow.
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

void tst_VolumeOverlay::slider()
{
    QVERIFY(m_window->setVolume(10, true));
    m_window->showVolumeOverlay(true);
    ZovTest::clearStubLog();
    auto *slider = part<QSlider>("volumeSlider");
    // A tap on the groove near its end.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
    // The exact value depends on the slider's width and style, so it is read once and the other
    // places are compared with it. More than 28 of 32 shows that the slider jumped towards the tap
    // instead of taking a small step up from 10.
    const int v = slider->value();
    QVERIFY2(v > 28, qPrintable(QString::number(v)));
    QCOMPARE(volume(), v);
    QCOMPARE(part<QLabel>("labVolume")->text(), QString::number(v));
    QVERIFY(framesTo("ZovSound").contains(frame(17, 88, quint8(v))));
    QCOMPARE(autoHideTimer()->interval(), 3000);
    QVERIFY(autoHideTimer()->isActive());
}

void tst_VolumeOverlay::showWhileShown()
{
    QVERIFY(m_window->setVolume(12, true));
    m_window->showVolumeOverlay(true);
    const QRect where = overlay()->geometry();
    // The volume changes elsewhere while it is up: refreshed in place.
    QVERIFY(m_window->setVolume(7, true));
    // No show lies between setVolume() and these checks, so the visible pop-up must have followed
    // the change by itself.
    QCOMPARE(part<QSlider>("volumeSlider")->value(), 7);
    QCOMPARE(part<QLabel>("labVolume")->text(), QStringLiteral("7"));

    // A second show only refreshes and gives it its 3000 ms again.
    autoHideTimer()->start(5);
    // start(5) also set the interval to 5 ms, so finding 3000 afterwards proves a real restart. No
    // event loop runs in between, so the short timer cannot fire first.
    m_window->showVolumeOverlay(true);
    QVERIFY(overlay()->isVisible());
    QCOMPARE(overlay()->geometry(), where);
    QCOMPARE(part<QSlider>("volumeSlider")->value(), 7);
    QCOMPARE(autoHideTimer()->interval(), 3000);
    // The gap between 2000 and 3000 leaves a slow machine a second of room.
    QVERIFY(autoHideTimer()->remainingTime() > 2000);
}

void tst_VolumeOverlay::autoHide()
{
    m_window->showVolumeOverlay(true);
    // The pointer is used again after the hide, so the case relies on the pop-up and its timer
    // being kept and not destroyed.
    QTimer *timer = autoHideTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    // Its time runs out.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QVERIFY(!overlay()->isVisible());
    // Emitting timeout by hand does not stop a QTimer, so an inactive timer means that the
    // pop-up's own reaction stopped it.
    QVERIFY(!timer->isActive());
    // Shown again: the full time again.
    m_window->showVolumeOverlay(true);
    QVERIFY(overlay()->isVisible());
    QVERIFY(timer->remainingTime() > 2000);
    // The main pop-up makes way for the car pop-up and back.
    CarVolumeOverlay::showVolumeOverlay(3, 5, 30);
    // Showing the car pop-up directly leaves the main one up; it is the event below that makes it
    // go away.
    QVERIFY(overlay()->isVisible());
    ZovEvent car(401, 8, ZOV_EVENT_SETTING);
    // The bytes of 0x1E05 are 30 and 5. Together with the variant 3 they are the same three
    // numbers as in the direct call above.
    car.setParams(0x1013, 0x1E05);
    car.setVariantParam(3);
    m_plugin.customEvent(&car);
    QVERIFY(!overlay()->isVisible());
    m_window->showVolumeOverlay(true);
    QVERIFY(overlay()->isVisible());
    QVERIFY(!ZovWindowManager::instance()->findChild<CarVolumeOverlay *>()->isVisible());
}

void tst_VolumeOverlay::pressOutside()
{
    m_window->showVolumeOverlay(true);
    QWidget *screen = ZovWindowManager::instance()->centralWidget();
    const QPoint outside(5, screen->height() - 5);
    // Without this check a point that happened to lie on the pop-up would make the case
    // meaningless.
    QVERIFY(!overlay()->geometry().contains(outside));
    QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, outside);
    QVERIFY(!overlay()->isVisible());
}

void tst_VolumeOverlay::screenshots()
{
    QVERIFY(m_window->setVolume(18, true));
    m_window->showVolumeOverlay(true);
    // A missing picture would just leave the icon blank in the screenshot, so its presence is
    // checked separately.
    QVERIFY(QFile::exists(QStringLiteral(":/images/top_sound_n.png")));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("volume-overlay"));
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    m_window->showVolumeOverlay(true);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("volume-overlay-muted"));
    m_window->setSettingValue(QStringLiteral("Mute"), false);
}

ZOV_TEST_MAIN(tst_VolumeOverlay)

#include "tst_VolumeOverlay.moc"
