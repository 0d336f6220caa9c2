#include "FakeQn8035Chip.h"
#include "FakeSi47xxChip.h"
#include "FakeTda7703Chip.h"
#include "FakeTda7708Chip.h"
#include "FMAdapter_ST7703.h"
#include "FMAdapter_ST7708.h"
#include "RadioWindowTestHelpers.h"
#include "TipsDialog.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

// The radio as it runs on a unit with an Si47xx (radio type 2), a QN8035
// (type 5), a TDA7708 (type 3) or a TDA7703 (type 9): the radio plugin as the main program loads it, the chip modelled
// behind the I2C seam with four stations on air. The adapter is made once
// per process: each chip is a scenario of its own.
using namespace RadioTest;

class tst_FMMainWindow_chips : public QObject
{
    Q_OBJECT

private slots:
    void si4730();
    void qn8035();
    void tda7708();
    void tda7703();

private:
    // Marks 88.00 MHz with the seek-debug gesture, steps down and holds the
    // seek key: the tips show the driver's text once the seek stops there.
    void seekDebugGesture(const std::function<quint32()> &tunedKHz, const QString &text);
    // Opens the radio of the type, waits for the band's minimum to be tuned,
    // runs the search key and checks the presets and the station played.
    void powerUpSearchAndPlay(int radioType, const std::function<quint16()> &tuned, bool leave = true);
};

namespace {

const quint16 kStations[] = { 8800, 9010, 9810, 10550 };

void prepareRoot(const QByteArray &factory = "RadioArea=4")
{
    setFactory(factory);
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/value"), ""));
}

QStringList visibleTips()
{
    QStringList texts;
    for (TipsDialog *tips : ZovWindowManager::instance()->findChildren<TipsDialog *>()) {
        if (tips->isVisible())
            texts << tips->findChild<QLabel *>(QStringLiteral("txtTips"))->text();
    }
    return texts;
}

} // namespace

void tst_FMMainWindow_chips::powerUpSearchAndPlay(int radioType, const std::function<quint16()> &tuned, bool leave)
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Tunerix")));
    host()->setTag(APP_TAG_RADIO_TYPE, radioType);
    ZovEvent show(APP_ID_LAUNCHER, APP_ID_RADIO, ZOV_EVENT_SHOW_APP);
    show.setParams(1, 0);
    QVERIFY(host()->dispatchZovEvent(&show));
    ZovMainWindow *window = host()->getPlugin(APP_ID_RADIO)->getMainWindow();
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->getAppRunningState(), int(ZovMainWindow::Foreground), 10000);

    // Powered up: the band's minimum is tuned and the audio taken.
    QTRY_VERIFY_WITH_TIMEOUT(audioRequests().contains(QLatin1String("0x1007")), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(tuned(), quint16(8750), 10000);
    auto *frequency = window->findChild<QLabel *>(QStringLiteral("txtFrequency"));
    QCOMPARE(frequency->text(), QStringLiteral("87.50"));

    // The search key: the window steps through the whole band, one check
    // per step, inside the busy dialog; the stations found become the
    // presets and the first plays.
    ZovEvent key(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_KEY);
    key.setParams(Qt::Key_Launch1, 1);
    QVERIFY(host()->dispatchZovEvent(&key));
    QCOMPARE(stored("FMCount").toInt(), 4);
    QCOMPARE(storedList("FMStations").mid(0, 4), QStringList({ "8800", "9010", "9810", "10550" }));
    QCOMPARE(frequency->text(), QStringLiteral("88.00"));
    QTRY_COMPARE_WITH_TIMEOUT(tuned(), quint16(8800), 10000);
    QCOMPARE(audioRequests().last(), QStringLiteral("0x1007"));

    if (qEnvironmentVariableIsSet("ZOV_SHOT_DIR")) {
        QTest::qWait(300);
        manager->grab().save(QStringLiteral("%1/radio-type%2.png").arg(qEnvironmentVariable("ZOV_SHOT_DIR")).arg(radioType));
    }
    if (leave)
        window->back();
}

void tst_FMMainWindow_chips::si4730()
{
    prepareRoot();
    FakeI2cBus bus;
    FakeSi47xxChip chip;
    chip.setBusyReads(2);
    for (quint16 f : kStations)
        chip.setStation(FakeSi47xxChip::FM, f);
    bus.attach(2, 0x22 >> 1, &chip);
    powerUpSearchAndPlay(2, [&chip]() { return chip.tuned(); });
    // The chip muted itself for the search and plays again.
    QVERIFY(chip.properties().contains(QLatin1String("4001=3")));
    QVERIFY(!chip.hardMuted());
    QCOMPARE(chip.band(), FakeSi47xxChip::FM);
    QVERIFY(chip.properties().contains(QLatin1String("1100=2")));   // area 4: 75 us
}

void tst_FMMainWindow_chips::qn8035()
{
    prepareRoot();
    FakeI2cBus bus;
    FakeQn8035Chip chip(1);
    for (quint16 f : kStations)
        chip.setStation(f);
    bus.attach(2, 0x20 >> 1, &chip);
    powerUpSearchAndPlay(5, [&chip]() { return chip.tuned(); });
    // The chip's own mute is lifted 100 ms after the last tune.
    QTRY_VERIFY_WITH_TIMEOUT(!chip.muted(), 5000);
}

void tst_FMMainWindow_chips::tda7708()
{
    prepareRoot("RadioArea=4\nEnableRadioSeekDebug=1");
    FakeI2cBus bus;
    FakeTda7708Chip chip;
    chip.setImage(FMAdapter_ST7708::bootImage(3));
    FakeTda7708Chip::Station station;
    station.smeter = 40;
    station.detuning = 3;
    station.multipath = 10;
    station.mpxNoise = 100;
    station.snr = 45;
    station.adjChannel = -2;
    station.stereo = true;
    for (quint16 f : kStations)
        chip.setStation(f * 10u, station);
    bus.attach(2, 0xC2 >> 1, &chip);
    powerUpSearchAndPlay(3, [&chip]() { return quint16(chip.tunedKHz() / 10); }, false);
    QCOMPARE(chip.downloads(), 1);
    QCOMPARE(chip.checksumErrors(), 0);

    seekDebugGesture([&chip]() { return chip.tunedKHz(); },
                     QStringLiteral("Smeter:40/15\nDetuning:3/27\nMultipath:10/96\nMpxNoise:100/200\nSNR:58/40\n"
                                    "AdjChannel:-2/100\nGoodStation:1\nFrequency:88000\n"));
    host()->getPlugin(APP_ID_RADIO)->getMainWindow()->back();
}

void tst_FMMainWindow_chips::tda7703()
{
    prepareRoot("RadioArea=4\nEnableRadioSeekDebug=1");
    FakeI2cBus bus;
    FakeTda7703Chip chip;
    chip.setImage(FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode));
    chip.setAlignBusyPolls(3);
    FakeTda7703Chip::Station station;
    station.fieldStrength = 220;
    station.multipath = 5;
    station.adjChannel = 10;
    station.detuning = 2;
    station.stereo = true;
    for (quint16 f : kStations)
        chip.setStation(f * 10u, station);
    bus.attach(2, 0xC2 >> 1, &chip);
    powerUpSearchAndPlay(9, [&chip]() { return quint16(chip.tunedKHz() / 10); }, false);
    QCOMPARE(chip.downloads(), 1);
    QCOMPARE(chip.checksumErrors(), 0);
    // The driver's figures, the thresholds left at 0; the frequency in the
    // window's units.
    seekDebugGesture([&chip]() { return chip.tunedKHz(); },
                     QStringLiteral("Smeter:220/0\nDetuning:2/0\nMultipath:5/0\nAdjChannel:10/0\nGoodStation:1\n"
                                    "Frequency:8800\n"));
    host()->getPlugin(APP_ID_RADIO)->getMainWindow()->back();
}

void tst_FMMainWindow_chips::seekDebugGesture(const std::function<quint32()> &tunedKHz, const QString &text)
{
    // The seek-debug gesture: 88.00 MHz held for 5 s, a step down, and the
    // seek up stops there with the driver's figures.
    ZovMainWindow *window = host()->getPlugin(APP_ID_RADIO)->getMainWindow();
    auto *frequency = window->findChild<QLabel *>(QStringLiteral("txtFrequency"));
    QTest::mousePress(frequency, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(visibleTips(), QStringList("Start Seek Debug Freq:8800"), 10000);
    QTest::mouseRelease(frequency, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(visibleTips().isEmpty(), 10000);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnPreStep")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(tunedKHz(), quint32(87900), 5000);
    // Held for a seek up. The window tunes the frequency the seek stopped
    // at before it asks for the text (the TDA7708 then shows it in kHz).
    auto *next = window->findChild<QPushButton *>(QStringLiteral("btnNextStation"));
    QTest::mousePress(next, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(visibleTips().contains(text), 10000);
    QTest::mouseRelease(next, Qt::LeftButton);
    QCOMPARE(tunedKHz(), quint32(88000));
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_FMMainWindow_chips tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMMainWindow_chips.moc"
