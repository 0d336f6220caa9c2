/*
 * Runs the hub on a root whose settings turn mode-app memory off and media mode on, then checks
 * which config files change and which apps get events. The cases drive one shared hub through
 * requests and read the results from the stub log, the hub's getters and the files on disk. Qt
 * Test runs them in the order declared, and that order matters: the last case needs the radio left
 * as mode app by the one before it, and no media app saved so far.
 */
#include "HubTestHelpers.h"

#include "ZovWindowManager.h"

#include <QTest>

// Mode-app memory 0 (the box products' default) with the media mode on:
// nothing saved or restored, the media app kept in "MediaApp.config".
using namespace HubTest;

namespace {

bool prepareRoot()
{
    // StartupApp.config names app 6 with action 4096 (0x1000), so there is a saved app that a
    // restore could show.
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nRadioType=1\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                                  "ModeAppMemType=0\nEnableMediaMode=1\n")
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/StartupApp.config"),
                                  "StartupApp=6\nStartAction=4096\n");
    // After the first failure the && skips the remaining installs and the result stays false.
    for (const char *name : { "Launcher", "Setting", "Backsight", "Tunerix", "Melodeck", "Cinevra" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

QByteArray mediaAppConfig()
{
    return ZovTest::readFile(QStringLiteral("/data/zovcfg/MediaApp.config"));
}

void saveStartupApp(int action)
{
    // The slot is called by name; on the hub's own thread it has finished when this returns, so
    // callers can read the file at once.
    QMetaObject::invokeMethod(hub(), "onSaveStartupAppConfig", Q_ARG(int, action));
}

} // namespace

class tst_ZovHubMediaMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedAppNotShown();
    void modeAppNotSaved();
    void restoreTimerStopsAtOnce();
    void mediaAppSavedAndShownForAlias();
};

void tst_ZovHubMediaMode::initTestCase()
{
    hub()->onFirstInit();
}

void tst_ZovHubMediaMode::savedAppNotShown()
{
    ZovTest::clearStubLog();
    hub()->onLoadStartupApp();
    QCOMPARE(ZovTest::stubLog(), QStringList());
}

void tst_ZovHubMediaMode::modeAppNotSaved()
{
    const QByteArray before = ZovTest::readFile(QStringLiteral("/data/zovcfg/StartupApp.config"));
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_BACK);
    QCOMPARE(hub()->getCurModeApp(), unsigned(APP_ID_MAIN));
    // Without this forced write, an unchanged file could just mean that a change was still waiting
    // in memory.
    ZovIniConfig::saveAllConfigOnACCOff();   // writes what the state store holds
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/StartupApp.config")), before);
    QCOMPARE(mediaAppConfig(), QByteArray());
}

void tst_ZovHubMediaMode::restoreTimerStopsAtOnce()
{
    showApp(APP_ID_RADIO);
    windowRequest(APP_ID_RADIO, ZOV_REQUEST_MODE_APP);
    showApp(APP_ID_SETTING);
    // The timer must be running here, or finding it stopped below would prove nothing.
    QVERIFY(hub()->modeAppRestoryTimer().isActive());
    ZovTest::clearStubLog();

    QVERIFY(QMetaObject::invokeMethod(hub(), "onModeAppRestoryTimer"));
    QVERIFY(!hub()->modeAppRestoryTimer().isActive());
    QCOMPARE(ZovTest::stubLog(), QStringList());
}

void tst_ZovHubMediaMode::mediaAppSavedAndShownForAlias()
{
    // Only a shown notice of music or video counts.
    saveStartupApp(ZOV_REQUEST_SHOWN);   // mode app: the radio
    QCOMPARE(mediaAppConfig(), QByteArray());
    windowRequest(APP_ID_VIDEO, ZOV_REQUEST_MODE_APP);
    QCOMPARE(mediaAppConfig(), QByteArray());   // 0x1000 is not saved here
    saveStartupApp(ZOV_REQUEST_SHOWN);
    QCOMPARE(hub()->getMediaApp(), unsigned(APP_ID_VIDEO));
    // A separate reader checks the file itself, not just the hub's memory.
    ZovIniConfig saved(ZovTest::rootPath(QStringLiteral("/data/zovcfg/MediaApp.config")), 0);
    QCOMPARE(saved.value(QStringLiteral("MediaApp")).toUInt(), unsigned(APP_ID_VIDEO));
    QCOMPARE(saved.value(QStringLiteral("Action")).toInt(), 4097);

    // The alias now shows video.
    ZovTest::clearStubLog();
    showApp(APP_ID_MEDIA, APP_ID_LAUNCHER);
    QCOMPARE(stubLines(QStringLiteral("Cinevra event 51001")),
             QStringList{ "Cinevra event 51001 1 7 0 0 " });
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubMediaMode>(argc, argv, prepareRoot);
}

#include "tst_ZovHubMediaMode.moc"
