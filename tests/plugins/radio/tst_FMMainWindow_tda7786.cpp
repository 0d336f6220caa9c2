#include "FakeTda7786Chip.h"
#include "RadioWindowTestHelpers.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The radio as it runs on a unit with the TDA7786 (radio type 4): the radio
// plugin as the main program loads it, the chip modelled behind the I2C seam
// with a few stations on air, one of them sending RDS with an AF that comes
// in better.
using namespace RadioTest;

class tst_FMMainWindow_tda7786 : public QObject
{
    Q_OBJECT

private slots:
    void powerUpSearchAndRds();
    void afKeepsOffGridStation_data();
    void afKeepsOffGridStation();

private:
    void prepareUnit(const QByteArray &factory);
    ZovMainWindow *openRadio();
};

// The unit's GPIO files and the factory settings.
// A clear stereo station sending "ZOV POP" (PI C201) with the given AF codes.
static FakeTda7786Chip::Station strongStation(const QList<quint8> &afCodes)
{
    FakeTda7786Chip::Station station;
    station.level = 225;
    station.a = 3;
    station.b = 20;
    station.c = 2;
    station.stereo = true;
    station.groups = FakeTda7786Chip::nameGroups(0xC201, 10, "ZOV POP", afCodes);
    return station;
}

void tst_FMMainWindow_tda7786::prepareUnit(const QByteArray &factory)
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    setFactory(factory);
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/value"), ""));
}

// The launcher opens the radio (type 4: the TDA7786); null when it does not
// come to the foreground.
ZovMainWindow *tst_FMMainWindow_tda7786::openRadio()
{
    if (!ZovTest::installBuiltPlugin(QStringLiteral("Tunerix")))
        return nullptr;
    host()->setTag(APP_TAG_RADIO_TYPE, 4);
    ZovEvent show(APP_ID_LAUNCHER, APP_ID_RADIO, ZOV_EVENT_SHOW_APP);
    show.setParams(1, 0);
    if (!host()->dispatchZovEvent(&show))
        return nullptr;
    ZovMainWindow *window = host()->getPlugin(APP_ID_RADIO)->getMainWindow();
    if (!window)
        return nullptr;
    const bool foreground = QTest::qWaitFor(
        [window] { return window->getAppRunningState() == int(ZovMainWindow::Foreground); }, 10000);
    return foreground ? window : nullptr;
}

void tst_FMMainWindow_tda7786::powerUpSearchAndRds()
{
    prepareUnit("RadioArea=4");
    if (QTest::currentTestFailed())
        return;

    FakeI2cBus bus;
    FakeTda7786Chip chip;
    bus.attach(2, 0x61, &chip);
    FakeTda7786Chip::Station strong = strongStation({ 12, 60 });
    chip.setStation(88000, strong);
    FakeTda7786Chip::Station fair = strong;
    fair.level = 190;
    fair.groups.clear();
    chip.setStation(90100, fair);
    chip.setStation(98100, fair);
    chip.setStation(105500, fair);
    chip.setOnAir(true);

    ZovMainWindow *window = openRadio();
    QVERIFY(window);

    // Powered up: the image went down once, the band's minimum is tuned and
    // the audio taken.
    QTRY_VERIFY_WITH_TIMEOUT(audioRequests().contains(QLatin1String("0x1007")), 15000);
    QCOMPARE(chip.downloads(), 1);
    QVERIFY(chip.imageComplete());
    QTRY_COMPARE_WITH_TIMEOUT(chip.tunedKHz(), 87500u, 10000);
    auto *frequency = window->findChild<QLabel *>(QStringLiteral("txtFrequency"));
    QCOMPARE(frequency->text(), QStringLiteral("87.50"));

    // The search key: the chip steps through the whole band inside the busy
    // dialog; the stations found become the presets and the first plays.
    ZovEvent key(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_KEY);
    key.setParams(Qt::Key_Launch1, 1);
    QVERIFY(host()->dispatchZovEvent(&key));
    QCOMPARE(stored("FMCount").toInt(), 4);
    QCOMPARE(storedList("FMStations").mid(0, 4), QStringList({ "8800", "9010", "9810", "10550" }));
    QCOMPARE(frequency->text(), QStringLiteral("88.00"));
    QTRY_COMPARE_WITH_TIMEOUT(chip.tunedKHz(), 88000u, 10000);
    QCOMPARE(chip.checksumErrors(), 0);
    QVERIFY(chip.commandNames().contains(QStringLiteral("17 000003")));   // the seek ended

    // RDS runs on FM: the window takes the station's blocks off the chip.
    const qint64 before = chip.blocksHandedOver();
    QTRY_VERIFY_WITH_TIMEOUT(chip.blocksHandedOver() >= before + 16, 10000);
    QCOMPARE(chip.csrStatus(), 7);

    // The chip hangs: the window's status check finds it and powers up again,
    // the whole image goes down once more and the station plays on.
    QTest::ignoreMessage(QtDebugMsg, "checkRadioErrorState:true!");
    QTest::ignoreMessage(QtWarningMsg, "the tuner reports an error: powering it up again");
    chip.setStuck(true);
    QTRY_COMPARE_WITH_TIMEOUT(chip.downloads(), 2, 15000);
    QVERIFY(chip.imageComplete());
    QTRY_COMPARE_WITH_TIMEOUT(chip.tunedKHz(), 88000u, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(chip.blocksHandedOver() >= before + 32, 15000);

    // The window shows what the station sends: its name after two
    // receptions, the programme type and TP.
    auto *name = window->findChild<QLabel *>(QStringLiteral("txtRDSName"));
    auto *pty = window->findChild<QLabel *>(QStringLiteral("txtPTYName"));
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("ZOV POP"), 10000);
    QVERIFY(name->isVisible());
    QCOMPARE(frequency->objectName(), QStringLiteral("txtFrequency2"));
    QCOMPARE(frequency->text(), QStringLiteral("88.00"));
    QTRY_VERIFY_WITH_TIMEOUT(pty->isVisible(), 5000);
    QCOMPARE(pty->text(), QStringLiteral("Pop M"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("labTPFlag"))->text(), QStringLiteral("TP"));

    // The same programme comes in better on its AF 88.70 MHz: with AF on the
    // window has the chip measure it and switch, and keeps the switch when
    // the AF sends the programme's PI.
    FakeTda7786Chip::Station better = strong;
    better.level = 240;
    chip.setStation(88700, better);
    auto *af = window->findChild<QPushButton *>(QStringLiteral("btnAF"));
    QVERIFY(af && af->isVisible());
    af->click();
    QTRY_COMPARE_WITH_TIMEOUT(chip.tunedKHz(), 88700u, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(frequency->text(), QStringLiteral("88.70"), 5000);
    // At least two more AF checks (every 1500 ms): still there, still the
    // programme.
    QVERIFY(ZovTest::passTimers(3500));
    QCOMPARE(chip.tunedKHz(), 88700u);
    QCOMPARE(frequency->text(), QStringLiteral("88.70"));
    QCOMPARE(name->text(), QStringLiteral("ZOV POP"));
    QCOMPARE(pty->text(), QStringLiteral("Pop M"));

    if (qEnvironmentVariableIsSet("ZOV_SHOT_DIR")) {
        QTest::qWait(300);
        ZovWindowManager::instance()->grab().save(
            QStringLiteral("%1/radio-tda7786.png").arg(qEnvironmentVariable("ZOV_SHOT_DIR")));
    }
    window->back();
    QCOMPARE(stored("AFEnable").toString(), QStringLiteral("true"));
}

void tst_FMMainWindow_tda7786::afKeepsOffGridStation_data()
{
    QTest::addColumn<int>("codeLevel");          // 98.10 MHz, the station's own AF code
    QTest::addColumn<uint>("tunedAfterSort");
    // The code measures best: the station is tuned again at once.
    QTest::newRow("best") << 225 << 98150u;
    // Nothing measures well: the chip stays on the code until the check.
    QTest::newRow("weak") << 180 << 98100u;
}

// A station off the 100 kHz grid (98.15 MHz, area 2 steps by 50 kHz) fades
// with AF on: the AF measurement leaves the chip on the station's own code,
// 98.10 MHz. When the programme is still there the station stays, and the
// chip is tuned back to exactly where the window says it is.
void tst_FMMainWindow_tda7786::afKeepsOffGridStation()
{
    QFETCH(int, codeLevel);
    QFETCH(uint, tunedAfterSort);
    prepareUnit("RadioArea=2");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(ZovTest::writeFile(QLatin1String(kConfig), "RadioArea=2\nFMFrequency=9815\nAFEnable=true\n"));

    FakeI2cBus bus;
    FakeTda7786Chip chip;
    bus.attach(2, 0x61, &chip);
    FakeTda7786Chip::Station station = strongStation({ 106, 60 });
    chip.setStation(98150, station);
    // 50 kHz off, the programme still comes through.
    FakeTda7786Chip::Station code = station;
    code.level = quint8(codeLevel);
    chip.setStation(98100, code);
    chip.setOnAir(true);

    ZovMainWindow *window = openRadio();
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(chip.tunedKHz(), 98150u, 15000);
    QLabel *name = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((name = window->findChild<QLabel *>(QStringLiteral("txtRDSName"))), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("ZOV POP"), 10000);
    // The frequency moves aside for the name.
    auto *frequency = window->findChild<QLabel *>(QStringLiteral("txtFrequency2"));
    QVERIFY(frequency);
    QCOMPARE(frequency->text(), QStringLiteral("98.15"));

    // The signal goes: after three checks without it the AFs are measured.
    chip.clearCommands();
    chip.removeStation(98150);
    auto measured = [&chip] {
        for (const QString &command : chip.commandNames()) {
            if (command.startsWith(QLatin1String("0e")))   // the AF measure command
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(measured(), 20000);
    QCOMPARE(chip.tunedKHz(), tunedAfterSort);
    QCOMPARE(frequency->text(), QStringLiteral("98.15"));
    // It is back, and the check after the measurement finds its PI.
    chip.setStation(98150, station);
    QVERIFY(ZovTest::passTimers(3500));
    QCOMPARE(frequency->text(), QStringLiteral("98.15"));
    QCOMPARE(chip.tunedKHz(), 98150u);
    QCOMPARE(name->text(), QStringLiteral("ZOV POP"));
    QCOMPARE(stored("FMFrequency").toInt(), 9815);
    window->back();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_FMMainWindow_tda7786 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMMainWindow_tda7786.moc"
