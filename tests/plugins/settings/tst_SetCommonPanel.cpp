/*
 * Builds the page through the settings window, works its sliders and switches and compares the
 * results with the stored settings, the host's tags and the notices that were sent. makePage() is
 * the way in for every case: it sets the product type, rewrites the factory file, has the window
 * create the page and returns once the page has filled itself. The window, the store and the tags
 * live for the whole run, so cleanup() puts back what it can after each row. What it cannot put
 * back makes the order of the cases and of some rows matter.
 */
#include "FirstPaintEventNotify.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/CarVolumeOverlay.h"
#include "pages/SetCommonPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// The general page inside the settings window, built by the window for the
// name "Common". Each case sets the product type and the factory settings
// it needs, builds the page anew and lets it fill after its first paint;
// what comes out is read from the page's widgets, the store, the tags, the
// main program's received events (app 1) and the video player stub (app 7).

namespace {

// The cast is unchecked and relies on the application object of this program being a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// The tags that the switches set. switches() reads them back by number, together with the type of
// the stored value.
const AppTagId kTagHandBreakVideo = AppTagId(0x11007);
const AppTagId kTagAutoStartCarLink = AppTagId(0x11008);
const AppTagId kTagVolumeWithSpeed = AppTagId(0x11010);

// The sound limits file with a volume maximum; the rest as the processor sends.
QByteArray limitsFile(int volumeMax)
{
    const int values[6] = { volumeMax, 0, 14, 14, 10, 14 };
    const char *keys[6] = { "Volume", "EQCount", "EQValue", "SoundField", "Loudness", "Subwoofer" };
    QByteArray text;
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        text += QByteArray(keys[i]) + '=' + QByteArray::number(values[i]) + '\n';
        // The check code is the exclusive or of all six values. For a maximum of 40 the others
        // combine to 4 and the code is 44; for 20 it is 16. A value changed in the table is
        // therefore carried into the code by itself.
        code ^= values[i];
    }
    return text + "Code=" + QByteArray::number(code) + "\nCodeValid=1\n";
}

QStringList videoNotices()
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        // Only the player's lines for this one event are kept, since the stub log can hold other
        // entries. They are trimmed because switches() compares whole lines.
        if (line.startsWith(QLatin1String("Cinevra event 51007")))
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

class tst_SetCommonPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void rows_data();
    void rows();
    // Qt Test runs the slots in the order they are declared. This case must stay ahead of
    // changedElsewhere(), naviVolume() and switches(): those set the navigation volume tag or
    // store switch values, and the rows here that expect defaults would then fail.
    void firstPaint_data();
    void firstPaint();
    void changedElsewhere();
    void naviVolume();
    void switches_data();
    void switches();
    void volumeMaximum_data();
    void volumeMaximum();
    void screenshots_data();
    void screenshots();

private:
    // Returns null when the factory file cannot be written, the window creates no page of this
    // class or no first paint arrives in time. Callers wrap it in QVERIFY, because child() uses
    // m_page without a check.
    SetCommonPanel *makePage(bool box, const QByteArray &factory = QByteArray());
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    // Finds hidden widgets as well, so the state of a row that is not shown can still be read. An
    // unknown name gives null, which the callers do not expect.
    template <typename T> T *child(const char *name) const
    {
        return m_page->findChild<T *>(QLatin1String(name));
    }

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // Turns null by itself when the page is deleted, whether by cleanup(), by makePage() or along
    // with a parent, so deleting through it again does no harm.
    QPointer<SetCommonPanel> m_page;
};

void tst_SetCommonPanel::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Cinevra")));
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    // Handed straight to the plugin instead of being posted, so the window can be asked for on the
    // next line.
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // Name and visibility are polled, because they may need the event loop to run before they are
    // set.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The window's own first page stays aside; each case builds its pages.
    ZovPanel *first = m_window->currentPanel();
    QVERIFY(first);
    first->hide();
    // The new name is the one the cases later give to showChildPanel() when they need a page other
    // than the one under test.
    first->setObjectName(QStringLiteral("firstPage"));
    // The key-beep notice the window posted at start is in.
    QCoreApplication::sendPostedEvents();
    host()->received.clear();
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#rightPanel QLabel,#rightPanel QCheckBox{color:#e8edf2;}"));
}

void tst_SetCommonPanel::cleanup()
{
    // The window must not be left with a deleted page as its current one, so it changes to the
    // first page before the delete.
    if (m_page && m_window->currentPanel() == m_page)
        m_window->showChildPanel(QStringLiteral("firstPage"));
    delete m_page;
    // The volume keys' pop-ups would lie over the next page.
    m_window->showVolumeOverlay(false);
    CarVolumeOverlay::hideVolumeOverlay();
    // Back to the car product, the value makePage(false) sets as well.
    host()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    host()->setTag(APP_TAG_APP_STATE, 3);
    // The store has no removal: the switches go back to their defaults. The
    // factory-dependent keys stay stored once a case stored them; the cases
    // that read their factory defaults run before that.
    m_window->setSettingValue(QStringLiteral("Mute"), false);
    m_window->setSettingValue(QStringLiteral("Beep"), true);
    // Written only if some case has stored it already. Storing false without need would hide the
    // factory default, and the firstPaint row with VolumeWithSpeed=1 in the factory file would
    // then read 0.
    if (m_window->getSettingValue(QStringLiteral("VolumeWithSpeed")).isValid())
        m_window->setSettingValue(QStringLiteral("VolumeWithSpeed"), false);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/MaxSoundValue.config")));
    // Read again after the file is gone, so that a limit from volumeMaximum() does not stay in
    // force in the window for the next row.
    m_window->readSoundMaxValue();
    // Cleared at the end, so that what the resets above have set off by now is not counted in the
    // next case.
    ZovTest::clearStubLog();
    host()->received.clear();
}

// The window's page for "Common" on a car or box product with these factory
// settings, shown and filled after its first paint.
SetCommonPanel *tst_SetCommonPanel::makePage(bool box, const QByteArray &factory)
{
    // The old page goes first, so that only one page of this name can be found in the window.
    delete m_page;
    host()->setTag(APP_TAG_PRODUCT_TYPE, box ? 2 : 1);
    // The file is written even when there are no settings, since the settings of the row before
    // would otherwise still apply. It must be in place before the page is created.
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory + '\n'))
        return nullptr;
    // The result is not used. The call stands between the new file and the new page for its effect
    // on the host's factory settings.
    host()->getFactorySetting(QStringLiteral("EnableSettingMute"), 1, QString(), true);
    // The window's first page, put aside, may have been shown again with
    // the window.
    m_window->currentPanel()->hide();
    m_page = qobject_cast<SetCommonPanel *>(m_window->createRightPannel(QStringLiteral("Common")));
    if (!m_page)
        return nullptr;
    // The spy has to exist before the page is shown, or a paint that comes at once would be missed
    // and wait() would run into its timeout.
    QSignalSpy painted(FirstPaintEventNotify::getInstance(), SIGNAL(firstPaintEvent()));
    m_page->setVisible(true);
    if (!painted.wait())
        return nullptr;
    // The page fills through a queued call, which may still be pending when the paint signal
    // arrives. Delivering the page's queued calls here means that the caller reads filled widgets.
    QCoreApplication::sendPostedEvents(m_page, QEvent::MetaCall);
    return m_page;
}

void tst_SetCommonPanel::rows_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QStringList>("shown");

    const QStringList navi{ "label_2", "sliderVolumeNavi", "txtVolumeNavi" };
    const QStringList car{ "chkMute", "chkBeep", "chkHandBreakVideo", "chkAutoLinkApp" };
    QTest::newRow("car, defaults") << false << QByteArray() << car;
    QTest::newRow("car, no mute") << false << QByteArray("EnableSettingMute=0")
                                  << QStringList{ "chkBeep", "chkHandBreakVideo", "chkAutoLinkApp" };
    QTest::newRow("car, volume by speed") << false << QByteArray("EnableVolumeWithSpeed=1")
                                          << car + QStringList{ "chkVolumeAdjust" };
    // The link switch disappears only when all three link types are off. The rows after this one
    // turn on one type at a time, and each alone brings the switch back.
    QTest::newRow("car, no phone link")
            << false << QByteArray("IphoneLinkType=0\nAndroidLinkType=0\nEnableECLink=0")
            << QStringList{ "chkMute", "chkBeep", "chkHandBreakVideo" };
    QTest::newRow("car, iPhone link only") << false << QByteArray("AndroidLinkType=0") << car;
    QTest::newRow("car, Android link only") << false << QByteArray("IphoneLinkType=0") << car;
    QTest::newRow("car, ECLink only")
            << false << QByteArray("IphoneLinkType=0\nAndroidLinkType=0\nEnableECLink=1") << car;
    QTest::newRow("box, defaults") << true << QByteArray() << navi + QStringList{ "chkAutoLinkApp" };
    QTest::newRow("box, mute setting has no say") << true << QByteArray("EnableSettingMute=1")
                                                  << navi + QStringList{ "chkAutoLinkApp" };
    // EnableECLink is not given here, and the link switch is still expected to be gone: without an
    // entry ECLink counts as off, while the other two types have to be turned off explicitly.
    QTest::newRow("box, volume by speed, no link")
            << true << QByteArray("EnableVolumeWithSpeed=1\nIphoneLinkType=0\nAndroidLinkType=0")
            << navi + QStringList{ "chkVolumeAdjust" };
}

void tst_SetCommonPanel::rows()
{
    QFETCH(bool, box);
    QFETCH(QByteArray, factory);
    QFETCH(QStringList, shown);
    QVERIFY(makePage(box, factory));
    QStringList actual;
    // The complete list of rows that can come and go. A new optional row has to be added here, or
    // its visibility goes unchecked.
    for (const char *name : { "label_2", "sliderVolumeNavi", "txtVolumeNavi", "chkMute", "chkBeep",
                              "chkVolumeAdjust", "chkHandBreakVideo", "chkAutoLinkApp" }) {
        if (child<QWidget>(name)->isVisible())
            actual << QLatin1String(name);
    }
    // Both lists are sorted, so the order in which the data rows name the widgets does not matter.
    shown.sort();
    actual.sort();
    QCOMPARE(actual, shown);
    // The main volume row is always there.
    QVERIFY(child<QSlider>("sliderVolume")->isVisible());
}

void tst_SetCommonPanel::firstPaint_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("naviTag");      // -1: left as it is
    QTest::addColumn<QString>("expected");   // checked boxes and numbers

    // This row and the next two need a store without the switch keys, so they must come before the
    // row that stores values: HandBreakVideo and AutoStartCarLink cannot be removed again.
    QTest::newRow("car, nothing stored")
            << false << QByteArray("EnableVolumeWithSpeed=1") << QVariantMap() << -1
            << "mute=0 beep=1 video=1 link=0 speed=0";
    QTest::newRow("car, factory defaults turned")
            << false << QByteArray("EnableVolumeWithSpeed=1\nHandBreakVideo=0\nAutoStartCarLink=1")
            << QVariantMap() << -1 << "mute=0 beep=1 video=0 link=1 speed=0";
    QTest::newRow("car, factory speed volume on")
            << false << QByteArray("EnableVolumeWithSpeed=1\nVolumeWithSpeed=1") << QVariantMap() << -1
            << "mute=0 beep=1 video=1 link=0 speed=1";
    // Each stored value is the opposite of what the page would show without it, so a switch that
    // ignored the store would be noticed.
    QTest::newRow("car, stored values win")
            << false << QByteArray("EnableVolumeWithSpeed=1\nHandBreakVideo=0\nAutoStartCarLink=1")
            << QVariantMap{ { "Mute", true }, { "Beep", false }, { "HandBreakVideo", true },
                            { "AutoStartCarLink", false }, { "VolumeWithSpeed", true } }
            << -1 << "mute=1 beep=0 video=1 link=0 speed=1";
    // The tag has not been set yet in this run.
    QTest::newRow("box, navigation volume default") << true << QByteArray() << QVariantMap() << -1
                                                    << "mute=0 beep=1 video=1 link=0 speed=0 navi=25";
    QTest::newRow("box, navigation volume from its tag")
            << true << QByteArray() << QVariantMap() << 19 << "mute=0 beep=1 video=1 link=0 speed=0 navi=19";
    // 0x113 is 0x100 + 19, and the slider must show 19: the bits above the low 8 are not part of
    // the volume.
    QTest::newRow("box, navigation volume low 8 bits")
            << true << QByteArray() << QVariantMap() << 0x113 << "mute=0 beep=1 video=1 link=0 speed=0 navi=19";
}

void tst_SetCommonPanel::firstPaint()
{
    QFETCH(bool, box);
    QFETCH(QByteArray, factory);
    QFETCH(QVariantMap, stored);
    QFETCH(int, naviTag);
    QFETCH(QString, expected);

    m_window->setVolume(12, true);
    // Skipped for -1, because writing any value would end the state in which the tag has never
    // been set, which the row with 25 depends on.
    if (naviTag >= 0)
        host()->setTag(APP_TAG_NAVI_VOLUME, naviTag);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        m_window->setSettingValue(it.key(), it.value());
    // Stored before the page exists: nothing of it is applied by the page.
    host()->received.clear();
    QVERIFY(makePage(box, factory));

    QString actual = QStringLiteral("mute=%1 beep=%2 video=%3 link=%4 speed=%5")
                             .arg(int(child<QCheckBox>("chkMute")->isChecked()))
                             .arg(int(child<QCheckBox>("chkBeep")->isChecked()))
                             .arg(int(child<QCheckBox>("chkHandBreakVideo")->isChecked()))
                             .arg(int(child<QCheckBox>("chkAutoLinkApp")->isChecked()))
                             .arg(int(child<QCheckBox>("chkVolumeAdjust")->isChecked()));
    // The number beside the slider is checked against the slider itself, and the value then joins
    // the string for the comparison with the row.
    if (box) {
        QCOMPARE(child<QLabel>("txtVolumeNavi")->text(),
                 QString::number(child<QSlider>("sliderVolumeNavi")->value()));
        actual += QStringLiteral(" navi=%1").arg(child<QSlider>("sliderVolumeNavi")->value());
    }
    QCOMPARE(actual, expected);
    QCOMPARE(child<QSlider>("sliderVolume")->value(), 12);
    QCOMPARE(child<QLabel>("txtVolume")->text(), QStringLiteral("12"));
    // Filling the page sent nothing to the main program.
    QStringList sent;
    for (const TestHostApp::Received &r : host()->received)
        sent << QStringLiteral("%1 from %2: 0x%3 0x%4").arg(r.type).arg(r.source).arg(r.p1, 0, 16).arg(r.p2, 0, 16);
    // The notices are listed in the message, so a failure shows which one was sent and with what
    // values.
    QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1String("; "))));
}

void tst_SetCommonPanel::changedElsewhere()
{
    m_window->setVolume(10, true);
    QVERIFY(makePage(true));
    QCOMPARE(child<QSlider>("sliderVolume")->value(), 10);

    // The volume keys and the mute key of the window refresh the page at once.
    QTest::keyClick(m_window, Qt::Key_VolumeUp);
    QCOMPARE(child<QSlider>("sliderVolume")->value(), 11);
    QCOMPARE(child<QLabel>("txtVolume")->text(), QStringLiteral("11"));
    m_window->setSettingValue(QStringLiteral("Mute"), true);
    // This is a box page, where the mute row is hidden, yet its check box must follow the setting
    // all the same.
    QVERIFY(child<QCheckBox>("chkMute")->isChecked());

    // Changed while hidden: shown when the page is shown again.
    m_page->setVisible(false);
    m_window->setVolume(5, true);
    host()->setTag(APP_TAG_NAVI_VOLUME, 7);
    m_window->setSettingValue(QStringLiteral("Mute"), false);
    // Still 11, though the window's volume is 5 by now: a hidden page does not follow changes and
    // catches up in one go when it is shown.
    QCOMPARE(child<QSlider>("sliderVolume")->value(), 11);
    m_page->setVisible(true);
    QCOMPARE(child<QSlider>("sliderVolume")->value(), 5);
    QCOMPARE(child<QLabel>("txtVolume")->text(), QStringLiteral("5"));
    QCOMPARE(child<QSlider>("sliderVolumeNavi")->value(), 7);
    QCOMPARE(child<QLabel>("txtVolumeNavi")->text(), QStringLiteral("7"));
    QVERIFY(!child<QCheckBox>("chkMute")->isChecked());
}

void tst_SetCommonPanel::naviVolume()
{
    // Set explicitly because changedElsewhere() leaves the tag at 7 and cleanup() does not reset
    // it. The step to 26 below must be a real change, since a slider given its present value emits
    // nothing.
    host()->setTag(APP_TAG_NAVI_VOLUME, 25);
    QVERIFY(makePage(true));
    QSlider *slider = child<QSlider>("sliderVolumeNavi");
    QCOMPARE(slider->value(), 25);
    host()->received.clear();

    // Connected after the page's own handler: runs when that has returned.
    QList<TestHostApp::Received> seenOnReturn;
    // Qt calls the slots of a signal in the order they were connected. The copy taken here
    // therefore shows that the notice had already reached the host when the page's handler
    // returned, and was not merely posted.
    connect(slider, &QSlider::valueChanged, this, [&] { seenOnReturn = host()->received; });
    slider->setValue(26);
    QCOMPARE(seenOnReturn.size(), 1);
    QCOMPARE(seenOnReturn.at(0).type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(seenOnReturn.at(0).source, 8u);
    QCOMPARE(seenOnReturn.at(0).p1, quint64(0x5030));
    // The low 8 bits carry the volume and 0x100 is set beside it: 26 is 0x1A, giving 0x11A.
    QCOMPARE(seenOnReturn.at(0).p2, quint64(0x11A));
    QCOMPARE(child<QLabel>("txtVolumeNavi")->text(), QStringLiteral("26"));

    slider->setValue(0);
    // At volume 0 the 0x100 must still be there, so the value sent is never plain 0.
    QCOMPARE(host()->received.last().p2, quint64(0x100));
}

void tst_SetCommonPanel::switches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("tag");          // 0: none
    QTest::addColumn<int>("tagType");      // QMetaType of the tag's value
    QTest::addColumn<bool>("videoNotice");

    QTest::newRow("mute") << "chkMute" << "Mute" << 0 << 0 << false;
    QTest::newRow("beep") << "chkBeep" << "Beep" << 0x11000 << int(QMetaType::Bool) << false;
    QTest::newRow("video while driving") << "chkHandBreakVideo" << "HandBreakVideo" << int(kTagHandBreakVideo)
                                         << int(QMetaType::Bool) << true;
    QTest::newRow("phone link start") << "chkAutoLinkApp" << "AutoStartCarLink" << int(kTagAutoStartCarLink)
                                      << int(QMetaType::Bool) << false;
    // The only one of these tags that holds an int; the others hold a bool.
    QTest::newRow("volume by speed") << "chkVolumeAdjust" << "VolumeWithSpeed" << int(kTagVolumeWithSpeed)
                                     << int(QMetaType::Int) << false;
}

void tst_SetCommonPanel::switches()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(int, tag);
    QFETCH(int, tagType);
    QFETCH(bool, videoNotice);

    QVERIFY(makePage(false, "EnableVolumeWithSpeed=1"));
    QCheckBox *check = m_page->findChild<QCheckBox *>(box);
    // Both values are taken before the first click, so the loop flips the switch and then flips it
    // back. Beep, which starts on, is clicked to off and then to on, and ends as it began.
    for (const bool on : { !check->isChecked(), check->isChecked() }) {
        // Cleared for each click, so the expected list holds exactly one line.
        ZovTest::clearStubLog();
        // On the box, not on the empty space the row leaves right of its text.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
        QCOMPARE(check->isChecked(), on);
        QCOMPARE(m_window->getSettingValue(key).toBool(), on);
        if (tag) {
            const QVariant value = host()->getTag(AppTagId(tag));
            // The type is compared separately, because toInt() gives the same number for a bool
            // and an int.
            QCOMPARE(int(value.type()), tagType);
            QCOMPARE(value.toInt(), int(on));
        }
        if (videoNotice) {
            // Posted: handled after the click has returned.
            QCOMPARE(videoNotices(), QStringList());
            // The number is written in decimal, so turning the switch on is expected as "Cinevra
            // event 51007 8 7 20497 1".
            QTRY_COMPARE(videoNotices(),
                         QStringList{ QStringLiteral("Cinevra event 51007 8 7 %1 %2").arg(0x5011).arg(int(on)) });
        }
    }
    if (!videoNotice) {
        // An empty log proves something only after a posted notice has had time to arrive, so the
        // event loop runs for a while first.
        QVERIFY(ZovTest::passTimers(50));
        QCOMPARE(videoNotices(), QStringList());
    }
}

void tst_SetCommonPanel::volumeMaximum_data()
{
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<int>("maximum");
    QTest::newRow("no limits file: 32") << QByteArray() << 32;
    QTest::newRow("limit 40") << limitsFile(40) << 40;
    QTest::newRow("limit 20") << limitsFile(20) << 20;
}

void tst_SetCommonPanel::volumeMaximum()
{
    QFETCH(QByteArray, limits);
    QFETCH(int, maximum);
    if (!limits.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"), limits));
    // Needed in the row without a file too, and before the page is built, since the page takes its
    // slider's range from the window.
    m_window->readSoundMaxValue();
    // 15 lies below the smallest limit in the rows, 20, so it is valid in each of them and the
    // later step to the maximum is always a change.
    m_window->setVolume(15, true);
    QVERIFY(makePage(false));
    QSlider *slider = child<QSlider>("sliderVolume");
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), 15);
    // The slider applies the volume through the window.
    slider->setValue(maximum);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), maximum);
    QCOMPARE(child<QLabel>("txtVolume")->text(), QString::number(maximum));
}

void tst_SetCommonPanel::screenshots_data()
{
    QTest::addColumn<bool>("box");
    QTest::newRow("car") << false;
    QTest::newRow("box") << true;
}

void tst_SetCommonPanel::screenshots()
{
    QFETCH(bool, box);
    QVERIFY(makePage(box, "EnableVolumeWithSpeed=1"));
    // Shown through the window, so the page list marks it.
    m_window->showChildPanel(QStringLiteral("firstPage"));
    m_window->showChildPanel(QStringLiteral("Common"));
    QCOMPARE(m_window->currentPanel(), m_page.data());
    // Every row within the page area, nothing cut off.
    for (QWidget *widget : m_page->findChildren<QWidget *>()) {
        // The layout containers named verticalLayoutWidget are left out, as only the rows inside
        // them have to fit.
        if (!widget->isVisible() || widget->objectName().startsWith(QLatin1String("verticalLayoutWidget")))
            continue;
        // Mapped into the right panel's coordinates, because a widget's own position is relative
        // to its direct parent.
        const QRect r(widget->mapTo(area(), QPoint(0, 0)), widget->size());
        QVERIFY2(area()->rect().contains(r), qPrintable(widget->objectName()));
    }
// Layouts that the page changed since (texts set) are done.
QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    DialogTestScreen::shot(ZovWindowManager::instance(),
                           QStringLiteral("common-%1").arg(box ? QStringLiteral("box") : QStringLiteral("car")));
    // Leaves the page before cleanup() deletes it.
    m_window->showChildPanel(QStringLiteral("firstPage"));
}

ZOV_TEST_MAIN(tst_SetCommonPanel)

#include "tst_SetCommonPanel.moc"
