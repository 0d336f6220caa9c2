#include "McuTunerSim.h"
#include "RadioWindowTestHelpers.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QLabel>
#include <QTest>

// The radio as it runs on a unit with the MCU-hosted tuner: the radio plugin
// and the MCU plugin as the main program loads them, the MCU simulator in
// tuner mode on a pseudo-terminal.
using namespace RadioTest;

class tst_FMMainWindow_withSimulator : public QObject
{
    Q_OBJECT

private slots:
    void powerUpSearchAndPlay();
};

void tst_FMMainWindow_withSimulator::powerUpSearchAndPlay()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    setFactory("RadioArea=2");
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    McuTunerSim sim;
    sim.start(QStringLiteral("8800:30,9010:45,9810:50,10550:12"));
    if (QTest::currentTestFailed())
        return;

    // The launcher opens the radio (type 1: the MCU's tuner).
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Tunerix")));
    host()->setTag(APP_TAG_RADIO_TYPE, 1);
    ZovEvent show(APP_ID_LAUNCHER, APP_ID_RADIO, ZOV_EVENT_SHOW_APP);
    show.setParams(1, 0);
    QVERIFY(host()->dispatchZovEvent(&show));
    ZovMainWindow *window = host()->getPlugin(APP_ID_RADIO)->getMainWindow();
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->getAppRunningState(), int(ZovMainWindow::Foreground), 10000);

    // Powered up: the band's minimum is tuned and the audio taken.
    QTRY_VERIFY_WITH_TIMEOUT(audioRequests().contains(QLatin1String("0x1007")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(sim.out.contains("radio: tune FM 8750"), 10000);
    auto *frequency = window->findChild<QLabel *>(QStringLiteral("txtFrequency"));
    QCOMPARE(frequency->text(), QStringLiteral("87.50"));

    // The search key: the whole band is searched inside the busy dialog and
    // the stations found become the presets; station 0 plays.
    ZovEvent key(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_KEY);
    key.setParams(Qt::Key_Launch1, 1);
    QVERIFY(host()->dispatchZovEvent(&key));
    QCOMPARE(frequency->text(), QStringLiteral("88.00"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("txtFMMode"))->text(), QStringLiteral("FM1"));
    QCOMPARE(stored("FMCount").toInt(), 4);
    QCOMPARE(storedList("FMStations").mid(0, 6),
             QStringList({ "8800", "9010", "9810", "10550", "10800", "8750" }));
    QCOMPARE(storedList("FMBandFreqs").value(0), QStringLiteral("8800"));

    // The simulator's side: power-up, the area, the search from the band's
    // minimum to its end, then the station tuned, unmuted.
    QTRY_VERIFY_WITH_TIMEOUT(sim.out.contains("radio: tune FM 8800"), 10000);
    const QString printed = QString::fromUtf8(sim.out);
    QStringList order;
    for (const char *line : { "radio: power up FM", "radio: area 2", "radio: tune FM 8750", "radio: mute on",
                              "radio: search up from FM 8750", "radio: search at the band's end", "radio: end search",
                              "radio: mute off", "radio: tune FM 8800" }) {
        const int at = printed.indexOf(QLatin1String(line), order.isEmpty() ? 0 : printed.indexOf(order.last()));
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("%1 missing in order in:\n%2").arg(QLatin1String(line), printed)));
        order << QLatin1String(line);
    }
    window->back();
    sim.stop();
}

int main(int argc, char **argv)
{
    RadioHost app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_FMMainWindow_withSimulator tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMMainWindow_withSimulator.moc"
