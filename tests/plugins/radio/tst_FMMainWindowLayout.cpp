/*
 * Opens the real radio window against a fake tuner on one simulated screen and checks the
 * geometry, the skin and the RDS labels. A one-time setup writes the profile and preset files and
 * shows the window manager; each run then gets its own tuner and window. The tuner's flags and the
 * config file have to be in place before the window is built. Tests drive the window through the
 * fake tuner and find widgets by object name, so renaming a widget breaks them.
 */
#include "FMMainWindow.h"

#include "DialogTestScreen.h"
#include "FakeTuner.h"
#include "RDSSettingDlg.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

// The radio window's sizes per screen and its two skins. Runs once per
// screen and product (ctest): ZOV_TEST_SCREEN ("1024x600", 800x480 when
// unset), ZOV_TEST_RESOURCE the product value "ResourceName". With
// ZOV_SHOT_DIR set, pictures of the window are written there.
namespace {

// The cast is unchecked, so the running application object must be a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

} // namespace

// Qt Test runs the slots in declaration order, with init() and cleanup() around every data row.
// rdsShown() adds to the shared config file, so a test placed after it would start from the
// changed file.
class tst_FMMainWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sizesFollowScreen_data();
    void sizesFollowScreen();
    void rdsShown();

private:
    // Created by the test itself, deleted in cleanup(). Null until then, so a test that fails
    // early can still be cleaned up.
    FMMainWindow *m_window = nullptr;
    FakeTuner *m_tuner = nullptr;
    // Empty when no product is set; then no product file is written and picture names get no
    // suffix.
    QString m_resource;
};

void tst_FMMainWindowLayout::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    m_resource = qEnvironmentVariable("ZOV_TEST_RESOURCE");
    if (!m_resource.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/ZovProductInfo.ini"),
                                   "ResourceName=" + m_resource.toLatin1() + "\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "[Radio]\nEnableRDS=1\n"));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    host()->setTag(APP_TAG_RADIO_TYPE, 1);
    // FMFrequency equals the third entry of FMStations, 9810 or 98.10 MHz, which is why the size
    // test expects btnStation3 to be checked. The two values must be changed together. The list
    // holds 18 entries, three sets of six.
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    // Presets with stations of every width, the third one tuned.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/Tunerix.config"),
                               "RadioArea=2\nFMFrequency=9810\nFMBandIndex=0\nFMStations=8750, 9010, 9810, 10200, "
                               "10610, 10800, 8750, 9010, 9810, 10610, 10800, 8750, 8750, 9010, 9810, 10610, "
                               "10800, 8750\n"));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Registers a fresh tuner before the window exists, so flags and recorded calls from one row don't
// reach the next.
void tst_FMMainWindowLayout::init()
{
    m_tuner = new FakeTuner;
    m_tuner->stereo = true;
    FMAdapter::setInstance(m_tuner);
}

// The window goes first, while its tuner is still alive; then the adapter lets go of the tuner
// before it is deleted. Another order would leave a pointer to a dead tuner. Runs after a failed
// check too.
void tst_FMMainWindowLayout::cleanup()
{
    delete m_window;
    m_window = nullptr;
    FMAdapter::setInstance(nullptr);
    delete m_tuner;
    m_tuner = nullptr;
}

void tst_FMMainWindowLayout::sizesFollowScreen_data()
{
    QTest::addColumn<bool>("rds");
    QTest::newRow("rds") << true;
    QTest::newRow("plain") << false;
}

void tst_FMMainWindowLayout::sizesFollowScreen()
{
    QFETCH(bool, rds);
    // Set before the window is constructed, because the RDS panel is expected to be missing
    // altogether, not just hidden, in the plain row.
    m_tuner->supportRDS = rds;
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    // The size is tested first because last() must not be called on an empty list.
    QTRY_VERIFY(host()->received.size() > 0
                && host()->received.last().type == ZOV_EVENT_AUDIO_REQUEST
                && host()->received.last().p1 == ZOV_AUDIO_UNMUTE);
    // The stereo icon shows after the status check.
    auto *icon = m_window->findChild<QLabel *>(QStringLiteral("labLitiFlag"));
    QTRY_VERIFY_WITH_TIMEOUT(!icon->styleSheet().isEmpty(), 10000);

    const QSize screen = DialogTestScreen::size();
    // Three layouts follow from these flags: 1024x600 is big and wide, 800x600 would be big only,
    // and 800x480 is neither and takes the scaled sizes.
    const bool big = screen.height() >= 600;
    const bool wide = big && screen.width() >= 1024;
    // The 800x480 sizes shrink with the screen below it.
    const float scale = ZovApplication::getMostSimilarSRCCode() == SRC_400x240 ? getUIScaleWith800x480() : 1.0f;
    QCOMPARE(m_window->size(), ZovApplication::getAppWindowSize());
    auto *bottom = m_window->findChild<QWidget *>(QStringLiteral("bottomPanel"));
    // int() cuts off the fraction, so the expected values round down. A scale of 0.5 would give a
    // 49 high panel and spacings of 18 and 13.
    QCOMPARE(bottom->size(), QSize(screen.width(), big ? 123 : int(98 * scale)));
    auto *grid = m_window->findChild<QGridLayout *>(QStringLiteral("gridLayoutFreqs"));
    QCOMPARE(grid->horizontalSpacing(), wide ? 20 : (big ? 30 : int(36 * scale)));
    QCOMPARE(grid->verticalSpacing(), wide ? 34 : (big ? 40 : int(26 * scale)));
    auto *station = m_window->findChild<QPushButton *>(QStringLiteral("btnStation3"));
    QCOMPARE(station->size(), wide ? QSize(250, 64) : (big ? QSize(190, 65) : getUIScaleSize(QSize(186, 50), scale)));
    QVERIFY(station->isChecked());
    QVERIFY(station->isCheckable());
    auto *panel = m_window->findChild<QWidget *>(QStringLiteral("widgetRDS"));
    QCOMPARE(panel != nullptr, rds);
    if (panel) {
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->size(), wide ? QSize(70, 222) : getUIScaleSize(QSize(55, 174), scale));
    }
    // The six presets whole in the central widget, none over another.
    QWidget *central = m_window->centralWidget();
    QList<QRect> presets;
    for (int i = 1; i <= 6; ++i) {
        auto *preset = m_window->findChild<QPushButton *>(QStringLiteral("btnStation%1").arg(i));
        QVERIFY(preset && preset->isVisible());
        // Mapped into the central widget's coordinates so that buttons can be compared whatever
        // their parents are. Edges that merely touch don't count as intersecting.
        const QRect at(preset->mapTo(central, QPoint(0, 0)), preset->size());
        QVERIFY2(central->rect().contains(at), qPrintable(preset->objectName()));
        for (const QRect &other : qAsConst(presets))
            QVERIFY2(!other.intersects(at), qPrintable(preset->objectName()));
        presets << at;
    }
    // Room for the widest frequency.
    auto *frequency = m_window->findChild<QLabel *>(QStringLiteral("txtFrequency"));
    QVERIFY(frequency && frequency->isVisible());
    QVERIFY2(frequency->contentsRect().width() >= frequency->fontMetrics().horizontalAdvance(QStringLiteral("108.00")),
             qPrintable(QString::number(frequency->contentsRect().width())));
    QVERIFY(frequency->contentsRect().height() >= frequency->fontMetrics().height());
    // Everything of the window lies on the screen.
    for (QWidget *w : m_window->findChildren<QPushButton *>()) {
        if (w->isVisible())
            QVERIFY2(m_window->rect().contains(QRect(w->mapTo(m_window, QPoint(0, 0)), w->size())),
                     qPrintable(w->objectName()));
    }
    // Checked both ways: this product must have the image in its style sheet, and every other
    // value, including none, must not.
    const bool carT909 = m_resource == QLatin1String("Car-T909");
    QCOMPARE(m_window->styleSheet().contains(QLatin1String("btn_anniu_n")), carT909);

    QString name = QStringLiteral("tunerix-%1").arg(rds ? QStringLiteral("rds") : QStringLiteral("plain"));
    if (!m_resource.isEmpty())
        name += QLatin1Char('-') + m_resource;
    DialogTestScreen::shot(m_window, name);
}

// A station's name, programme type, TP and AF on screen, then an alarm,
// then the programme-type dialog over the window.
void tst_FMMainWindowLayout::rdsShown()
{
    m_tuner->supportRDS = true;
    const QByteArray config = ZovTest::readFile(QStringLiteral("/data/zovcfg/Tunerix.config"));
    // The added key must start on its own line, so this relies on the file ending in a newline. It
    // is written before the window is created.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/Tunerix.config"), config + "AFEnable=true\n"));
    m_window = new FMMainWindow;
    m_window->show();
    QTRY_COMPARE(m_window->getAppRunningState(), int(ZovMainWindow::Foreground));
    // Groups are sent only once the tuner has been told to go to 98.10 MHz, so they belong to the
    // tuned station.
    QTRY_VERIFY(m_tuner->calls.contains(QStringLiteral("onSetFMFrequency 9810")));

    // 0A groups: PI C201, TP, "ZOV POP", AFs 88.70 and 93.50 MHz.
    auto send = [this](int pty) {
        // Block C carries the AF list: E2 announces two frequencies, 0C is 12 steps of 0.1 MHz
        // above 87.5, giving 88.7, and 3C is 60 steps, giving 93.5. CD is filler.
        const quint16 c[4] = { 0xE20C, 0x3CCD, 0xCDCD, 0xCDCD };
        const char *text = "ZOV POP ";
        for (int round = 0; round < 2; ++round) {
            for (int segment = 0; segment < 4; ++segment) {
                // Block B combines the TP bit 0x0400, the programme type from bit 5 up and the
                // segment number. Type 10 gives 0x0540 to 0x0543. Each segment brings two
                // characters of the name, the first being "ZO" as 0x5A4F.
                m_tuner->sendGroup(0xC201, quint16(0x0400 | (pty << 5) | segment), c[segment],
                                   quint16((text[2 * segment] << 8) | text[2 * segment + 1]));
            }
        }
    };
    send(10);
    auto *name = m_window->findChild<QLabel *>(QStringLiteral("txtRDSName"));
    // Compared without waiting, so the labels must be updated before sendGroup() returns. The
    // trailing space of the sent name must be gone.
    QCOMPARE(name->text(), QStringLiteral("ZOV POP"));
    QVERIFY(name->isVisible());
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtPTYName"))->text(), QStringLiteral("Pop M"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("labTPFlag"))->text(), QStringLiteral("TP"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("labAF"))->text(), QStringLiteral("AF"));
    auto *frequency = m_window->findChild<QLabel *>(QStringLiteral("txtFrequency2"));
    QVERIFY(frequency);
    // The name and the smaller frequency both fit.
    QVERIFY(frequency->height() >= frequency->sizeHint().height());
    QVERIFY(name->height() >= name->sizeHint().height());
    const QString suffix = m_resource.isEmpty() ? QString() : QLatin1Char('-') + m_resource;
    DialogTestScreen::shot(m_window, QStringLiteral("tunerix-rds-name") + suffix);

    // Type 31 is the RDS alarm code. The same name is sent again, yet the label must show the
    // alarm in its place.
    send(31);
    QCOMPARE(name->text(), QStringLiteral("Alarm"));
    QVERIFY(!m_window->findChild<QLabel *>(QStringLiteral("txtPTYName"))->isVisible());
    DialogTestScreen::shot(m_window, QStringLiteral("tunerix-rds-alarm") + suffix);

    m_window->findChild<QPushButton *>(QStringLiteral("btnPTY"))->click();
    // Searched under the window manager, not the radio window. click() has to return with the
    // dialog still open, so the dialog can't block in an event loop of its own.
    auto *dialog = ZovWindowManager::instance()->findChild<RDSSettingDlg *>();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(ZovWindowManager::instance()->rect().contains(
            QRect(dialog->mapTo(ZovWindowManager::instance(), QPoint(0, 0)), dialog->size())));
    // Its buttons and list whole on it, however low the screen.
    for (const char *part : { "labTitle", "listView", "btnOk", "btnCancel" }) {
        auto *widget = dialog->findChild<QWidget *>(QLatin1String(part));
        QVERIFY2(widget && widget->height() > 0
                         && dialog->rect().contains(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size())),
                 part);
    }
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("tunerix-pty-dialog") + suffix);
    dialog->hide();
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing at link time.
ZOV_TEST_MAIN(tst_FMMainWindowLayout)
#include "tst_FMMainWindowLayout.moc"
