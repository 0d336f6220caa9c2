#include "KeyTestHelpers.h"

#include "FileSystemService.h"
#include "PtyPair.h"
#include "StatusBar.h"
#include "TestWindow.h"
#include "ZovWindowManager.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The product library as McuType 8 in the main program's own process, with
// the box launcher: the box is told each time the home screen comes back,
// whether by its own Home or Back key or by the status bar's buttons, and
// hears nothing while another window covers it.
using namespace HubTest;
using namespace KeyTest;

namespace {

bool prepareRoot()
{
    return prepareMcuRoot("LauncherName=Cratehome\nProductType=2\nMcuType=8\n", { "Cratehome", "Pelmora" },
                          { "Setting", "Kanvio" });
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A 2E key frame of the box: code, 1 pressed or 0 released, check.
QByteArray boxKey(quint8 code, quint8 state)
{
    return QByteArray("\x2E\x06\x02", 3).append(char(code)).append(char(state))
            .append(char(0xFF - (0x06 + 0x02 + code + state)));
}

const quint8 kBoxHome = 0x09;
const quint8 kBoxBack = 0x03;

// The box asks for media with no disk and no mode app: the unit answers
// with the state report 03 01 and shows nothing. Queued behind whatever
// the unit wrote before, so it closes what the box got up to now.
const QByteArray kMarkerRequest = hex("ff 55 09 01 00 00 00 00 00 00 00 0a");
const QByteArray kMarkerAnswer = hex("ff 55 09 03 03 01 00 f0 01 00 00 01");
const QByteArray kReady = hex("ff 55 09 01 03 00 00 f0 01 00 00 fe");
const QByteArray kLauncherShown = hex("ff 55 09 03 05 00 00 f0 01 00 00 02");

} // namespace

class tst_MCUAdapter_FF55BoxInHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void homeScreenComesBack_data();
    void homeScreenComesBack();

private:
    // What the box got from now on, up to the answer to a marker request.
    QByteArray boxGot();
    static QPushButton *statusBarButton(const QString &name);

    QSignalSpy *m_visible = nullptr;
};

void tst_MCUAdapter_FF55BoxInHub::initTestCase()
{
    ZovTest::useTickClock(true);
    QVERIFY(startHub());
    QCOMPARE(mcuLine().readPumping(kReady.size(), 10000).left(kReady.size()).toHex(' '), kReady.toHex(' '));
    QCOMPARE(FileSystemService::GetMounteDiskCount(), 0);

    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(manager));
    ZovMainWindow *launcher = ZovWindowManager::getCurMainWindow();
    QVERIFY(launcher && launcher->getAppId() == APP_ID_LAUNCHER && launcher->isVisible());
    m_visible = new QSignalSpy(hub(), &ZovApplication::launcherVisibleChange);
}

void tst_MCUAdapter_FF55BoxInHub::cleanupTestCase()
{
    delete m_visible;
    ZovTest::useTickClock(false);
}

QByteArray tst_MCUAdapter_FF55BoxInHub::boxGot()
{
    QByteArray got = mcuLine().drain();
    if (!mcuLine().write(kMarkerRequest))
        return "cannot write";
    static_cast<void>(QTest::qWaitFor([&] {
        got += mcuLine().drain();
        return got.endsWith(kMarkerAnswer);
    }, 5000));
    if (!got.endsWith(kMarkerAnswer))
        return "marker not answered: " + got.toHex(' ');
    got.chop(kMarkerAnswer.size());
    return got.toHex(' ');
}

QPushButton *tst_MCUAdapter_FF55BoxInHub::statusBarButton(const QString &name)
{
    StatusBar *bar = ZovWindowManager::getStatusBar();
    return bar ? bar->findChild<QPushButton *>(name) : nullptr;
}

void tst_MCUAdapter_FF55BoxInHub::homeScreenComesBack_data()
{
    QTest::addColumn<int>("boxCode");    // a key of the box, or 0
    QTest::addColumn<QString>("button"); // else a button of the status bar

    QTest::newRow("box Home key") << int(kBoxHome) << QString();
    QTest::newRow("box Back key") << int(kBoxBack) << QString();
    QTest::newRow("status bar Home") << 0 << QStringLiteral("btnHome");
    QTest::newRow("status bar Back") << 0 << QStringLiteral("btnBack");
}

void tst_MCUAdapter_FF55BoxInHub::homeScreenComesBack()
{
    QFETCH(int, boxCode);
    QFETCH(QString, button);
    ZovMainWindow *launcher = ZovWindowManager::getCurMainWindow();
    QVERIFY(launcher && launcher->getAppId() == APP_ID_LAUNCHER);
    QCOMPARE(boxGot(), QByteArray());
    m_visible->clear();

    // Another app's window covers the home screen; a second show changes
    // nothing more.
    TestWindow cover(APP_ID_MUSIC);
    cover.show();
    cover.show();
    QVERIFY(cover.isVisible() && launcher->isHidden());
    QCOMPARE(m_visible->size(), 1);
    QCOMPARE(m_visible->takeFirst().at(0).toBool(), false);
    QCOMPARE(boxGot(), QByteArray());

    QByteArray wanted = kLauncherShown;
    if (boxCode) {
        // Each 2E frame is acknowledged; the press brings the launcher back.
        QVERIFY(mcuLine().write(boxKey(quint8(boxCode), 1)));
        QTRY_COMPARE(m_visible->size(), 1);
        QVERIFY(mcuLine().write(boxKey(quint8(boxCode), 0)));
        wanted = "\xFF" + kLauncherShown + "\xFF";
    } else {
        QPushButton *pushButton = statusBarButton(button);
        QVERIFY(pushButton && pushButton->isVisible() && pushButton->isEnabled());
        QTest::mouseClick(pushButton, Qt::LeftButton);
    }
    QTRY_VERIFY(launcher->isVisible() && cover.isHidden());
    QCOMPARE(ZovWindowManager::getCurMainWindow(), launcher);
    QCOMPARE(m_visible->size(), 1);
    QCOMPARE(m_visible->takeFirst().at(0).toBool(), true);
    QCOMPARE(boxGot(), wanted.toHex(' '));
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_MCUAdapter_FF55BoxInHub>(argc, argv, prepareRoot);
}

#include "tst_MCUAdapter_FF55BoxInHub.moc"
