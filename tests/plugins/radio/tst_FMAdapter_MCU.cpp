#include "FMAdapter_MCU.h"

#include "LogCapture.h"
#include "McuTunerSim.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// The MCU-hosted tuner: the frames it hands the MCU plugin (the recording
// stub of app 401), the replies it takes, and one run through the real MCU
// plugin on a pseudo-terminal with the MCU simulator's tuner mode.
namespace {

RadioHost *host()
{
    return static_cast<RadioHost *>(QCoreApplication::instance());
}

// The frames the MCU stub received from the radio (app 6), as hex.
QStringList framesToMcu()
{
    QStringList frames;
    for (const QString &line : ZovTest::stubLog()) {
        const QString head = QStringLiteral("Pelmora event 51005 6 401 0 0  bytes=");
        if (line.startsWith(head))
            frames << line.mid(head.size());
        else if (line.startsWith(QLatin1String("Pelmora event")))
            frames << QStringLiteral("unexpected: ") + line;
    }
    return frames;
}

// What the tuner emitted, one line per signal.
class SignalLog : public QObject
{
public:
    QStringList lines;

    explicit SignalLog(FMAdapter *adapter)
    {
        connect(adapter, &FMAdapter::searchedAMStation, this, [this](quint16 f, bool found, int q) {
            lines << QStringLiteral("AM %1 %2 %3").arg(f).arg(found).arg(q);
        });
        connect(adapter, &FMAdapter::searchedFMStation, this, [this](quint16 f, bool found, int q) {
            lines << QStringLiteral("FM %1 %2 %3").arg(f).arg(found).arg(q);
        });
        connect(adapter, &FMAdapter::powerupInited, this,
                [this](int type) { lines << QStringLiteral("powerup %1").arg(type); });
        connect(adapter, &FMAdapter::powerupFailed, this, [this] { lines << QStringLiteral("failed"); });
    }
};

// The status replies (group 0x12, command 0x14) the main program got from
// the MCU: their length and data bytes.
QStringList statusReplies()
{
    QStringList replies;
    for (const QString &call : qAsConst(host()->calls)) {
        const QByteArray frame = QByteArray::fromHex(call.section(QLatin1Char(' '), 1).toLatin1());
        if (frame.size() > 6 && quint8(frame.at(2)) == 0x12 && quint8(frame.at(3)) == 0x14)
            replies << QString::fromLatin1(frame.mid(4, frame.size() - 6).toHex());
    }
    return replies;
}

using Operation = std::function<void(FMAdapter_MCU &)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_FMAdapter_MCU : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void locationInOrder_data();
    void locationInOrder();
    void replies_data();
    void replies();
    void stationStates();
    void withSimulator();

private:
    void installStub();
};

void tst_FMAdapter_MCU::installStub()
{
    if (!QFile::exists(ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"))))
        QVERIFY(ZovTest::installPlugin(QStringLiteral("Pelmora")));
    ZovTest::clearStubLog();
}

void tst_FMAdapter_MCU::commands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("frames");   // outer frames: FA 00 50 24 N, the radio frame, check, AF

    // Searching.
    QTest::newRow("search up from 87.50 MHz")
            << Operation([](FMAdapter_MCU &a) { a.onStartSearch(8750, 1); })
            << QStringList("fa0050240afa00125003222e02b5af2baf");
    QTest::newRow("search down from 107.90 MHz")
            << Operation([](FMAdapter_MCU &a) { a.onStartSearch(10790, -1); })
            << QStringList("fa0050240afa001250032a2601b6af2baf");
    QTest::newRow("direction 2 searches up")
            << Operation([](FMAdapter_MCU &a) { a.onStartSearch(530, 2); })
            << QStringList("fa0050240afa00125003021202a9af2baf");
    QTest::newRow("end search")
            << Operation([](FMAdapter_MCU &a) { a.onEndSearch(); })
            << QStringList("fa00502407fa00125100b9af26af");
    // Tuning.
    QTest::newRow("AM 999 kHz") << Operation([](FMAdapter_MCU &a) { a.onSetAMFrequency(999); })
                                << QStringList("fa00502409fa0012520203e75caf28af");
    QTest::newRow("FM 90.10 MHz") << Operation([](FMAdapter_MCU &a) { a.onSetFMFrequency(9010); })
                                  << QStringList("fa00502409fa001253022332a8af28af");
    // Modes and mute.
    QTest::newRow("stereo") << Operation([](FMAdapter_MCU &a) { a.onSetStereoMode(true); })
                            << QStringList("fa00502408fa0012540101bcaf29af");
    QTest::newRow("mono") << Operation([](FMAdapter_MCU &a) { a.onSetStereoMode(false); })
                          << QStringList("fa00502408fa0012540100bdaf29af");
    QTest::newRow("mute") << Operation([](FMAdapter_MCU &a) { a.onSetMute(true); })
                          << QStringList("fa00502408fa0012550101bdaf29af");
    QTest::newRow("unmute") << Operation([](FMAdapter_MCU &a) { a.onSetMute(false); })
                            << QStringList("fa00502408fa0012550100bcaf29af");
    QTest::newRow("local") << Operation([](FMAdapter_MCU &a) { a.onSetLocMode(true); })
                           << QStringList("fa00502408fa0012570101bfaf29af");
    QTest::newRow("distant") << Operation([](FMAdapter_MCU &a) { a.onSetLocMode(false); })
                             << QStringList("fa00502408fa0012570100beaf29af");
    // Power and status.
    QTest::newRow("power up FM") << Operation([](FMAdapter_MCU &a) { a.powerUp(FMAdapter::POWERUP_FM); })
                                 << QStringList("fa00502408fa0012580101b0af29af");
    QTest::newRow("power up AM") << Operation([](FMAdapter_MCU &a) { a.powerUp(FMAdapter::POWERUP_AM); })
                                 << QStringList("fa00502408fa0012580102b3af29af");
    QTest::newRow("status query") << Operation([](FMAdapter_MCU &a) {
        bool valid = false, stereo = false;
        a.onGetStationStates(valid, stereo);
    }) << QStringList("fa00502407fa0012610089af26af");
    // The MCU steps by itself: these send nothing.
    QTest::newRow("nothing sent") << Operation([](FMAdapter_MCU &a) {
        a.initAdpater();
        a.powerDown();
        a.onSearchFMStation(8770);
        a.onSearchAMStation(540);
    }) << QStringList();
}

void tst_FMAdapter_MCU::commands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, frames);
    installStub();
    FMAdapter_MCU adapter;
    operation(adapter);
    QCOMPARE(framesToMcu(), frames);
}

void tst_FMAdapter_MCU::locationInOrder_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("area");
    QTest::addColumn<QStringList>("frames");   // area, AM band, FM band

    QTest::newRow("area 5") << QByteArray() << 5
                            << QStringList{ "fa00502408fa0012560105baaf29af",
                                            "fa0050240dfa00125906021206ae000a05af2caf",
                                            "fa0050240dfa00126006222e2a2600149aaf2caf" };
    // The factory's FM limits for area 4 reach the MCU.
    QTest::newRow("area 4 with factory FM band")
            << QByteArray("FMFreqRange4=\"8800,10800,10\"") << 4
            << QStringList{ "fa00502408fa0012560104bbaf29af",
                            "fa0050240dfa00125906021206ae000a05af2caf",
                            "fa0050240dfa0012600622602a30000adcaf2caf" };
    // Outside the table: the AM lookup's zeros go out for both bands.
    QTest::newRow("area 0") << QByteArray() << 0
                            << QStringList{ "fa00502408fa0012560100bfaf29af",
                                            "fa0050240dfa00125906000000000000b7af2caf",
                                            "fa0050240dfa001260060000000000008eaf2caf" };
}

void tst_FMAdapter_MCU::locationInOrder()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, area);
    QFETCH(QStringList, frames);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "[Radio]\n" + factory + "\n"));
    ZovApplication::instance()->getFactorySetting(QStringLiteral("RadioArea"), 2, QStringLiteral("Radio"), true);
    installStub();
    FMAdapter_MCU adapter;
    adapter.onSetLocation(area);
    QCOMPARE(framesToMcu(), frames);
}

void tst_FMAdapter_MCU::replies_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("emitted");

    // Search results: quality 0 is a step without a station.
    QTest::newRow("FM station") << QByteArray::fromHex("fa001212032d2332c5af") << QStringList("FM 9010 1 450");
    QTest::newRow("AM step, no station") << QByteArray::fromHex("fa001211030003e71eaf") << QStringList("AM 999 0 0");
    QTest::newRow("FM quality 255") << QByteArray::fromHex("fa00121203ff2a260aaf") << QStringList("FM 10790 1 2550");
    QTest::newRow("FM with a data byte more") << QByteArray::fromHex("fa001212042d233201c5af")
                                              << QStringList("FM 9010 1 450");
    // Power-up finished, with the band.
    QTest::newRow("powered FM") << QByteArray::fromHex("fa0012130101fbaf") << QStringList("powerup 1");
    QTest::newRow("powered AM") << QByteArray::fromHex("fa0012130102f8af") << QStringList("powerup 2");
    // Ignored: too little data for the command, frames cut short (named in
    // a warning), foreign groups and commands.
    QTest::newRow("FM, 2 data bytes") << QByteArray::fromHex("fa001212022d23f6af") << QStringList();
    QTest::newRow("power-up, no data") << QByteArray::fromHex("fa00121300fbaf") << QStringList();
    QTest::newRow("6 bytes") << QByteArray::fromHex("fa001212032d") << QStringList();
    QTest::newRow("cut: 2 of 3 data bytes") << QByteArray::fromHex("fa001212032d23") << QStringList();
    QTest::newRow("cut: no check and end byte") << QByteArray::fromHex("fa001212032d2332") << QStringList();
    QTest::newRow("cut: length 255, 3 data bytes") << QByteArray::fromHex("fa001212ff2d2332c5af") << QStringList();
    QTest::newRow("group 0x13") << QByteArray::fromHex("fa001312032d2332c4af") << QStringList();
    QTest::newRow("command 0x10") << QByteArray::fromHex("fa001210032d2332c7af") << QStringList();
    QTest::newRow("command 0x15") << QByteArray::fromHex("fa001215032d2332c2af") << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void tst_FMAdapter_MCU::replies()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, emitted);
    installStub();
    if (QByteArray(QTest::currentDataTag()).startsWith("cut"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^radio reply cut short: ")));
    FMAdapter_MCU adapter;
    SignalLog log(&adapter);
    adapter.onRecvProtocol(frame);
    QCOMPARE(log.lines, emitted);
    // Nothing goes back to the MCU.
    QCOMPARE(framesToMcu(), QStringList());
}

// The status reply counts for the frequency last tuned only, and each query
// reports what the previous one brought.
void tst_FMAdapter_MCU::stationStates()
{
    installStub();
    FMAdapter_MCU adapter;
    const QByteArray stereoAt9000 = QByteArray::fromHex("fa00121403232803f7af");
    const QByteArray stereoAt8990 = QByteArray::fromHex("fa00121403231e03c1af");
    const QByteArray monoAt9000 = QByteArray::fromHex("fa00121403232801f5af");
    const QByteArray cutShort = QByteArray::fromHex("fa001214022328f5af");   // 2 data bytes
    auto ask = [&adapter](bool valid, bool stereo) {
        const bool answered = adapter.onGetStationStates(valid, stereo);
        return QStringList{ QString::number(answered), QString::number(valid), QString::number(stereo) };
    };
    using L = QStringList;

    adapter.onSetFMFrequency(9000);
    adapter.onRecvProtocol(stereoAt8990);
    QCOMPARE(ask(false, false), L({ "1", "0", "0" }));   // another frequency: left as the caller set them
    QCOMPARE(ask(true, true), L({ "1", "1", "1" }));
    adapter.onRecvProtocol(stereoAt9000);
    QCOMPARE(ask(false, false), L({ "1", "1", "1" }));
    adapter.onRecvProtocol(monoAt9000);
    QCOMPARE(ask(false, true), L({ "1", "1", "0" }));
    adapter.onRecvProtocol(cutShort);   // ignored: the mono answer stands
    QCOMPARE(ask(false, true), L({ "1", "1", "0" }));
    // A new tune makes the old answer stale; AM counts the same way.
    adapter.onSetAMFrequency(999);
    QCOMPARE(ask(true, true), L({ "1", "1", "1" }));
    adapter.onSetFMFrequency(9000);
    QCOMPARE(ask(false, true), L({ "1", "1", "0" }));

    const QString query = QStringLiteral("fa00502407fa0012610089af26af");
    QCOMPARE(framesToMcu().filter(query).size(), 7);
}

// The real MCU plugin (McuType 3) on a pseudo-terminal with the simulator
// in tuner mode: power-up, a full search up the band and a tune, each answer
// arriving as the tuner's signals.
void tst_FMAdapter_MCU::withSimulator()
{
    LogCapture log;
    log.install(LogCapture::ForwardAll);
    McuTunerSim sim;
    QByteArray &out = sim.out;
    sim.start(QStringLiteral("8750:30,9010:45,10550:12,999:20"));
    if (QTest::currentTestFailed())
        return;

    FMAdapter *tuner = FMAdapter::getInstance(FMAdapter::FM_ADAPTER_MCU);
    QVERIFY(tuner);
    host()->tuner = tuner;
    SignalLog signalLog(tuner);

    tuner->powerUp(FMAdapter::POWERUP_FM);
    QTRY_COMPARE_WITH_TIMEOUT(signalLog.lines, QStringList("powerup 1"), 10000);
    tuner->onSetLocation(5);   // 87.50 to 107.90 MHz in 200 kHz steps
    tuner->onSetStereoMode(true);

    // The search reports every step up to the band's end; the stations of
    // the list are found, with their quality.
    signalLog.lines.clear();
    tuner->onStartSearch(8750, 1);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog.lines.contains(QStringLiteral("FM 10790 0 0")), 20000);
    QCOMPARE(signalLog.lines.size(), (10790 - 8750) / 20 + 1);
    QCOMPARE(signalLog.lines.first(), QStringLiteral("FM 8750 1 300"));
    QCOMPARE(signalLog.lines.filter(QStringLiteral(" 1 ")),
             QStringList({ "FM 8750 1 300", "FM 9010 1 450", "FM 10550 1 120" }));
    tuner->onEndSearch();

    // A seek down, ended as the window ends it at the first station: the
    // simulator steps no further.
    signalLog.lines.clear();
    const QMetaObject::Connection seek = connect(tuner, &FMAdapter::searchedFMStation, this,
                                                 [tuner](quint16, bool found, int) {
                                                     if (found)
                                                         tuner->onEndSearch();
                                                 });
    tuner->onStartSearch(9090, -1);
    QTRY_VERIFY_WITH_TIMEOUT(signalLog.lines.contains(QStringLiteral("FM 9010 1 450")), 10000);
    disconnect(seek);
    QCOMPARE(signalLog.lines.mid(0, 5), QStringList({ "FM 9090 0 0", "FM 9070 0 0", "FM 9050 0 0", "FM 9030 0 0",
                                                      "FM 9010 1 450" }));
    QTRY_VERIFY_WITH_TIMEOUT(out.contains("search down from FM 9090"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(out.mid(out.lastIndexOf("search down from FM 9090")).contains("radio: end search"), 10000);

    // A tune, then the status: the second query reports the first's answer.
    tuner->onSetFMFrequency(9010);
    bool valid = false, stereo = false;
    tuner->onGetStationStates(valid, stereo);
    QVERIFY(!valid && !stereo);   // nothing answered yet for 90.10 MHz
    QTRY_COMPARE_WITH_TIMEOUT(statusReplies(), QStringList("03233203"), 10000);
    tuner->onGetStationStates(valid, stereo);
    QVERIFY(valid);
    QVERIFY(stereo);

    // The simulator's side: every radio command decoded.
    const QString printed = QString::fromUtf8(out);
    for (const char *line : { "radio: power up FM", "radio: area 5", "radio: AM band 530-1710 step 10",
                              "radio: FM band 8750-10790 step 20", "radio: stereo on",
                              "radio: search up from FM 8750", "radio: end search", "radio: tune FM 9010",
                              "radio: status query" })
        QVERIFY2(printed.contains(QLatin1String(line)), line);
    QVERIFY2(printed.contains(QLatin1String("recv seq=00 group=12 cmd=50 len=3 data=222E02 check=B5 ok")),
             qPrintable(printed));

    // From the seek's end to the tune, the simulator sent nothing.
    const QByteArray afterSeek = out.mid(out.lastIndexOf("radio: end search"));
    QVERIFY2(!afterSeek.left(afterSeek.indexOf("radio: tune")).contains(" sent "), afterSeek.constData());

    sim.stop();
}

int main(int argc, char **argv)
{
    RadioHost app(argc, argv);
    tst_FMAdapter_MCU tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMAdapter_MCU.moc"
