#include "HubTestHelpers.h"

#include "CalibrateDialog.h"
#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// The touch calibration screen opened and closed by notices to the main
// program, running the scripted calibration tool of tests/fakes: what it
// draws (read back from the screen), the touch it lends the tool, and how
// every kind of run ends.
using namespace HubTest;

namespace {

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\n")
            && DialogTestScreen::setUp();
    for (const char *name : { "Launcher", "Setting" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// Calibration notices (51007, 0x5021/0x5022) delivered to the main program.
class NoticeLog : public QObject
{
public:
    NoticeLog() { qApp->installEventFilter(this); }
    ~NoticeLog() override { qApp->removeEventFilter(this); }

    QStringList notices;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Type(ZOV_EVENT_NOTIFY)) {
            auto *notice = static_cast<ZovEvent *>(event);
            if (notice->getParam() == APP_NOTIFY_CALIBRATE_SHOW || notice->getParam() == APP_NOTIFY_CALIBRATE_HIDE)
                notices << QStringLiteral("%1 0x%2").arg(notice->getSourceApp()).arg(notice->getParam(), 0, 16);
        }
        return false;
    }
};

void script(const QByteArray &steps)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/ts_calibrate.script"), steps));
}

// Lets the scripted tool take its next step and waits until it took it.
bool go()
{
    const QString file = ZovTest::rootPath(QStringLiteral("/fake/ts_calibrate.go"));
    if (!ZovTest::writeFile(QStringLiteral("/fake/ts_calibrate.go"), ""))
        return false;
    return QTest::qWaitFor([&] { return !QFile::exists(file); }, 30000);
}

int toolStarts()
{
    return ZovTest::fakeCalls(QStringLiteral("ts_calibrate")).size();
}

CalibrateDialog *dialog()
{
    return gCalibrationDialog;
}

bool shown()
{
    return dialog() && dialog()->isVisible();
}

// What the screen shows now: the manager's window as last flushed.
QImage screenImage()
{
    QWidget *manager = ZovWindowManager::instance();
    return QGuiApplication::primaryScreen()->grabWindow(manager->winId()).toImage();
}

// The white cross centred at the dialog's point centre: white beside the
// centre on both arms, black between the arms.
bool crossAt(const QImage &image, QPoint centre)
{
    const QPoint at = dialog()->mapTo(ZovWindowManager::instance(), centre);
    const auto whiteNear = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (image.pixelColor(x + dx, y + dy) == Qt::white)
                    return true;
            }
        }
        return false;
    };
    return whiteNear(at.x() + 15, at.y()) && whiteNear(at.x() - 15, at.y()) && whiteNear(at.x(), at.y() + 15)
            && whiteNear(at.x(), at.y() - 15) && image.pixelColor(at.x() + 10, at.y() + 10) == Qt::black;
}

} // namespace

class tst_CalibrateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closeBeforeOpenCreatesNothing();
    void runDrawsTargetsAndEndsOnSuccess();
    void secondOpenStartsNoSecondTool();
    void toolEndsWithoutSuccess_data();
    void toolEndsWithoutSuccess();
    void toolThatDoesNotStart();

private:
    LogCapture m_log;
};

void tst_CalibrateDialog::initTestCase()
{
    m_log.install();
    hub()->onFirstInit();
    hub()->onSecondInit();
    QVERIFY(QTest::qWaitFor([] { return hub()->isInputEnabled(); }, 30000));
    ZovWindowManager *manager = ZovWindowManager::instance();
    if (!manager->isVisible())
        manager->show();
    manager->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

void tst_CalibrateDialog::init()
{
    QVERIFY(!shown());
    QVERIFY(ZovWindowSystem::isMouseOpen());
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/ts_calibrate.go")));
    ZovTest::clearFakeCalls();
    LogCapture::clear();
}

// A run a failed test left behind ends here: a tool that ends at once
// replaces it.
void tst_CalibrateDialog::cleanup()
{
    if (shown() || !ZovWindowSystem::isMouseOpen()) {
        script("exit 0\n");
        notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_HIDE, 0);
        notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_SHOW, 0);
        QTRY_VERIFY(!shown());
    }
}

void tst_CalibrateDialog::closeBeforeOpenCreatesNothing()
{
    notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_HIDE, 0);
    QVERIFY(dialog() == nullptr);
}

void tst_CalibrateDialog::runDrawsTargetsAndEndsOnSuccess()
{
    script("wait\ncursor:x=400\nwait\ncursor:y=240\nwait\ncursor:x=abc\ncursor:y=300\n"
           "wait\nCalibration success.\n");
    QPushButton other(ZovWindowManager::instance()->centralWidget());
    other.setGeometry(700, 400, 80, 40);
    QSignalSpy clicked(&other, &QPushButton::clicked);
    NoticeLog notices;

    notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_SHOW, 0);
    QVERIFY(shown());
    QCOMPARE(dialog()->size(), DialogTestScreen::size());
    QVERIFY(!dialog()->isEnableBackEvent());
    const QList<QStringList> started = { { "ts_calibrate", "hidegui" } };
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("ts_calibrate")), started);
    QVERIFY(!ZovWindowSystem::isMouseOpen());
    QTRY_VERIFY(crossAt(screenImage(), QPoint(50, 50)));

    // Neither touches, the back key nor a press on the dialog end the run.
    other.show();
    other.raise();
    QTest::mouseClick(&other, Qt::LeftButton);
    QTest::keyClick(dialog(), Qt::Key_Escape);
    QTest::mouseClick(dialog(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QVERIFY(shown());
    QCOMPARE(clicked.count(), 0);
    other.hide();

    // An x line alone moves nothing; its y line draws the target.
    QVERIFY(go());
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("cursor:x=400")));
    QVERIFY(ZovTest::passTimers(100));
    QVERIFY(crossAt(screenImage(), QPoint(50, 50)));
    QVERIFY(go());
    QTRY_VERIFY(crossAt(screenImage(), QPoint(400, 240)));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("calibration-target"));

    // A bad number is ignored: the next y line draws at the old x.
    QVERIFY(go());
    QTRY_VERIFY(crossAt(screenImage(), QPoint(400, 300)));

    QVERIFY(go());
    QTRY_VERIFY(!shown());
    QCOMPARE(notices.notices, QStringList({ "8 0x5021", "1 0x5022" }));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("sync")).size(), 1);
    QVERIFY(ZovWindowSystem::isMouseOpen());
    QVERIFY(LogCapture::contains(QStringLiteral("\n\nEnd Touch Calibrate\n\n")));
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The tool's own end afterwards changes nothing more.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(notices.notices.size(), 2);
}

// Opening an open screen changes nothing, whoever asks; a close hides it
// but leaves the tool running with the touch; opening it again then
// replaces that tool, starting at (50, 50).
void tst_CalibrateDialog::secondOpenStartsNoSecondTool()
{
    script("cursor:x=300\ncursor:y=200\nwait\nexit 0\n");
    notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_SHOW, 0);
    QTRY_COMPARE(dialog()->crossCentre(), QPoint(300, 200));
    QCOMPARE(toolStarts(), 1);
    notify(APP_ID_MCU, APP_NOTIFY_CALIBRATE_SHOW, 0);
    notify(APP_ID_MAIN, APP_NOTIFY_CALIBRATE_SHOW, 0);
    // A new run would have put the cross back at (50, 50) at once.
    QCOMPARE(dialog()->crossCentre(), QPoint(300, 200));
    QVERIFY(ZovTest::passTimers(300));
    QCOMPARE(toolStarts(), 1);

    notify(APP_ID_MCU, APP_NOTIFY_CALIBRATE_HIDE, 0);
    QVERIFY(!shown());
    QVERIFY(!ZovWindowSystem::isMouseOpen());

    notify(APP_ID_MAIN, APP_NOTIFY_CALIBRATE_SHOW, 0);
    QVERIFY(shown());
    QCOMPARE(dialog()->crossCentre(), QPoint(50, 50));
    QTRY_COMPARE(toolStarts(), 2);
    QVERIFY(!ZovWindowSystem::isMouseOpen());

    // The replaced tool's end did not close the new run; this one ends
    // without success and gives everything back.
    QTRY_COMPARE(dialog()->crossCentre(), QPoint(300, 200));
    QVERIFY(shown());
    QVERIFY(go());
    QTRY_VERIFY(!shown());
    QVERIFY(ZovWindowSystem::isMouseOpen());
}

void tst_CalibrateDialog::toolEndsWithoutSuccess_data()
{
    QTest::addColumn<QByteArray>("steps");

    QTest::newRow("exits with an error") << QByteArray("cursor:x=50\ncursor:y=50\nwait\nexit 1\n");
    QTest::newRow("exits without the success line") << QByteArray("wait\ncursor:x=50\nCalibration failed\n");
    QTest::newRow("killed") << QByteArray("cursor:x=50\ncursor:y=50\nwait\ncrash\n");
}

// A tool that ends midway would leave the screen up and touch taken for
// good: both are given back and the main program is told.
void tst_CalibrateDialog::toolEndsWithoutSuccess()
{
    QFETCH(QByteArray, steps);

    script(steps);
    NoticeLog notices;
    notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_SHOW, 0);
    QVERIFY(shown());
    QVERIFY(!ZovWindowSystem::isMouseOpen());
    QVERIFY(go());
    QTRY_VERIFY(!shown());
    QVERIFY(ZovWindowSystem::isMouseOpen());
    QCOMPARE(notices.notices, QStringList({ "8 0x5021", "1 0x5022" }));
    QVERIFY(ZovTest::fakeCalls(QStringLiteral("sync")).isEmpty());
}

// A tool that cannot be run: the screen does not stay, touch is never taken.
void tst_CalibrateDialog::toolThatDoesNotStart()
{
    const QByteArray path = qgetenv("PATH");
    const QString broken = ZovTest::rootPath(QStringLiteral("/broken-bin"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/broken-bin/ts_calibrate"), "#!/nonexistent/sh\n"));
    QVERIFY(QFile::setPermissions(broken + QStringLiteral("/ts_calibrate"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(broken) + ':' + path);

    NoticeLog notices;
    notify(APP_ID_SETTING, APP_NOTIFY_CALIBRATE_SHOW, 0);
    qputenv("PATH", path);

    QVERIFY(!shown());
    QVERIFY(ZovWindowSystem::isMouseOpen());
    QVERIFY(!LogCapture::anyContains(QStringLiteral("touch input suspended")));
    QCOMPARE(notices.notices, QStringList({ "8 0x5021", "1 0x5022" }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("onError")));
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_CalibrateDialog>(argc, argv, prepareRoot);
}

#include "tst_CalibrateDialog.moc"
