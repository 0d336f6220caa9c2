/*
 * Qt Test scenarios that feed the adapter frames and check what comes out: frames written back,
 * the settings file, application tags and events, recorded system commands and window hook calls.
 * Frames go in through the pseudo-terminal, through Harness::feed, or from a simulator process in
 * the last scenario. Start-up writes three frames and then repeats the ready frame until a version
 * frame arrives, so most scenarios that compare written frames read those three first. Call
 * records, hook records and the adapter's last status are shared state, so a scenario clears or
 * sets them before the step it measures.
 */
#include "ulvenka/Kanvio_Ulvenka.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"
#include "ZovEvent.h"

#include <QSignalSpy>

using namespace RaiseTest;

// The Ulvenka electric-vehicle adapter (CAN type 6) behind a pseudo-terminal
// standing in for the box; apps 8, 12 and 25 are recording stubs. Each
// function is a scenario of its own process (the adapter is process-wide).
class tst_Kanvio_Ulvenka : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first scenario, so the box and the hooks are in place before
    // any scenario asks for the adapter.
    void initTestCase();

    void startUp();
    void readyUntilVersion();
    void acknowledgement();
    // Qt Test pairs a slot ending in _data with the scenario of the same name and runs that
    // scenario once for each row.
    void vehicleStatus_data();
    void vehicleStatus();
    void videoProhibit();
    void speedVolume();
    void dateTime();
    void power_data();
    void power();
    void windowFrames();
    void settingSetters();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Ulvenka *adapter();
    QStringList hostCalls();
    void clearHostCalls() { static_cast<TestHostApp *>(ZovApplication::instance())->calls.clear(); }

    Harness m_box{ KANVIO_ULVENKA };
};

namespace {

const QString kSettingsFile = QStringLiteral("/data/zovcfg/CanSetting.ini");
const AppTagId kTagTimeSync = AppTagId(0x1100F);
const AppTagId kTagSpeedVolume = AppTagId(0x11010);

// A vehicle-status frame from its raw fields (bytes 0-1 zero).
QByteArray status(quint16 speed, quint32 mileage, quint16 consumption, quint16 soc, quint16 range)
{
    // The data is 14 bytes long: 2 zero bytes, speed in 2, mileage in 4, then three 2-byte words.
    // The adapter accepts exactly this length, which the rows with 13 and 15 bytes depend on.
    QByteArray data(2, '\0');
    // Fields go high byte first, and the cast to char keeps the low 8 bits of the shifted value:
    // speed 1250 is 0x04E2 and becomes 04 e2.
    for (int shift : { 8, 0 })
        data.append(char(speed >> shift));
    for (int shift : { 24, 16, 8, 0 })
        data.append(char(mileage >> shift));
    for (quint16 word : { consumption, soc, range }) {
        data.append(char(word >> 8));
        data.append(char(word));
    }
    return raise(0x41, data);
}

// A speed only; the other fields not available.
QByteArray speedFrame(int kmh)
{
    // Speed travels in tenths with an offset of 50, so 20 km/h is (20 + 50) * 10 = 700. A field
    // with all bits set means not available and leaves the adapter's earlier value in place.
    return status(quint16((kmh + 50) * 10), 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
}

// Joins the five values into one string, so a failed comparison shows the whole status and not
// just the first field that differs.
QString statusText(const CarStatusDatas *s)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(s->speed).arg(s->mileage).arg(s->avgConsumption).arg(s->soc).arg(s->remainRange);
}

// Reads through a new config object on each call, so the result comes from the stored file and not
// from the adapter's own copy. A missing key gives -1, which none of the expected settings use.
int storedSetting(const QString &key)
{
    ZovIniConfig config(ZovTest::rootPath(kSettingsFile), 0);
    return config.value(key, -1).toInt();
}

// The event carries the tag's id but not its value, so the value has to be set before the adapter
// is notified.
void notifyTag(Kanvio_Ulvenka *adapter, AppTagId tag, const QVariant &value)
{
    ZovApplication::instance()->setTag(tag, value);
    ZovEvent event(APP_ID_MAIN, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_TAG_CHANGED, quint64(tag));
    adapter->zovAppNotify(&event);
}

// Keeps the recorded order and drops other commands. Order matters because hwclock -w copies the
// system clock to the hardware clock, so date has to come first.
QList<QStringList> clockCalls()
{
    QList<QStringList> calls;
    for (const QStringList &call : ZovTest::fakeCalls()) {
        if (call.value(0) == QLatin1String("date") || call.value(0) == QLatin1String("hwclock"))
            calls << call;
    }
    return calls;
}

// The -u makes date take the text as UTC, so the fields of the box's frame appear unshifted
// whatever the time zone.
QStringList dateCall(const char *text)
{
    return { "date", "-s", text, "-u" };
}

const QStringList kHwclock{ "hwclock", "-w" };

// Log lines that hold text.
int loggedLines(const QString &text)
{
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    int count = 0;
    for (const QString &line : LogCapture::lines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

// What the window hooks saw.
QStringList s_windowCalls;

void installRecordingHooks()
{
    // The hooks turn the n bytes into hex text during the call, so the records don't depend on the
    // pointer after the hook returns. Calls of the four hooks share one list, which also lets a
    // scenario check their order.
    UlvenkaWindowHooks hooks;
    hooks.showApp = [](unsigned id) { s_windowCalls << QStringLiteral("show %1").arg(id); };
    hooks.reportDatas = [](const quint8 *d, int n) {
        s_windowCalls << QStringLiteral("report ") + QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(d), n).toHex());
    };
    hooks.showDrivingScore = [](const quint8 *d, int n) {
        s_windowCalls << QStringLiteral("score ") + QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(d), n).toHex());
    };
    hooks.hideDrivingScore = [] { s_windowCalls << QStringLiteral("hide score"); };
    Kanvio_Ulvenka::setWindowHooks(hooks);
}

} // namespace

void tst_Kanvio_Ulvenka::initTestCase()
{
    QVERIFY(m_box.setUp());
    installRecordingHooks();
}

Kanvio_Ulvenka *tst_Kanvio_Ulvenka::adapter()
{
    // The static is initialised on the first call, so that call is what starts the adapter.
    // Anything it should find at start-up, such as a settings file, must be written before it;
    // later calls return the same object.
    static Kanvio_Ulvenka *adapter = m_box.create<Kanvio_Ulvenka>();
    return adapter;
}

QStringList tst_Kanvio_Ulvenka::hostCalls()
{
    return static_cast<TestHostApp *>(ZovApplication::instance())->calls;
}

// Stored settings from an earlier run: the recovery level goes back to 2
// and bit 7 of the car-function byte is cleared, in the file and on the
// wire; ready, settings, car functions, then ready every 200 ms.
void tst_Kanvio_Ulvenka::startUp()
{
    // Must come before the first adapter() call, because the stored values are picked up at
    // start-up. Recovery level 0 and Item86 200 are the two values that start-up is expected to
    // change.
    QVERIFY(ZovTest::writeFile(kSettingsFile, "DashBoardBackLight=3\nDashBoardType=1\nEnergyRecoveryLevel=0\n"
                                              "EnableDrivingScore=0\nItem86=200\n"));
    Kanvio_Ulvenka *box = adapter();
    QVERIFY(box);
    QCOMPARE(box->metaObject()->className(), "Kanvio_Ulvenka");
    QCOMPARE(box->getKanvioType(), 6);
    PortSettings port;
    QVERIFY(box->getPortSettings(port));
    QCOMPARE(int(port.BaudRate), 38400);
    // Counting from 0, byte 3 of the settings holds the back light in its high half (3 gives
    // 0x31), byte 4 the dashboard type (1), byte 5 the recovery level shifted left by six (2 gives
    // 0x80) and byte 6 the driving-score switch (0). Item86 is 200, or 0xC8, and without bit 7 it
    // is 0x48.
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, raiseHex(0x83, "149a0a31018000"),
                                                   raiseHex(0x86, "48") }));
    // Reading one ready frame first lines the clock up with a timer tick, so the next two frames
    // span two full periods.
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_box.written(2), QList<QByteArray>({ kReady, kReady }));
    // Two periods of 200 ms are nominally 400 ms. The bound of 300 ms leaves room for timer jitter
    // and still catches frames sent back to back; there is no upper bound, so a slow machine
    // doesn't fail.
    QVERIFY2(clock.elapsed() >= 2 * 150, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(box->isReadyTimerActive());
    QCOMPARE(storedSetting(QStringLiteral("EnergyRecoveryLevel")), 2);
    QCOMPARE(storedSetting(QStringLiteral("Item86")), 0x48);
    // A value that start-up has no reason to correct must survive the rewrite of the file.
    QCOMPARE(storedSetting(QStringLiteral("DashBoardBackLight")), 3);
}

// Without a settings file: the defaults. The ready frame repeats through
// other frames until the version, which is answered with the settings;
// nothing after that, and the slot itself only sends one frame.
void tst_Kanvio_Ulvenka::readyUntilVersion()
{
    QVERIFY(adapter());
    // The defaults read from the bytes: back light 6 (0x61), dashboard type 0, recovery level 2
    // (0x80), driving score on. The car-function byte is 0x28, stored as decimal 40.
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, raiseHex(0x83, "149a0a61008001"),
                                                   raiseHex(0x86, "28") }));
    QCOMPARE(storedSetting(QStringLiteral("EnergyRecoveryLevel")), 2);
    QCOMPARE(storedSetting(QStringLiteral("Item86")), 40);
    Harness::feed(adapter(), { speedFrame(20), raiseHex(0x44, "00"), raiseHex(0x30, "41") });
    QCOMPARE(m_box.written(2), QList<QByteArray>({ kReady, kReady }));
    // This frame travels through the pseudo-terminal and is handled in the event loop, so the
    // timer's state has to be polled instead of checked at once.
    QVERIFY(m_box.pty().write(raise(0x40, "ULV-CAN 2.1")));
    QTRY_VERIFY(!adapter()->isReadyTimerActive());
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x83, "149a0a61008001")));
    // 500 ms is more than two ready periods, so a timer that was still running would have written
    // something by then.
    QVERIFY(ZovTest::passTimers(500));
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("ULV-CAN 2.1\n"));
    // Calling the slot by hand must not start the timer again; otherwise the adapter would go back
    // to announcing itself after the version is known.
    adapter()->onSendReadyTimer();
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
    QVERIFY(m_box.nothingWritten());
    QVERIFY(!adapter()->isReadyTimerActive());
}

// One 0xFF for each valid frame, ignored ones included; none for a bad check.
void tst_Kanvio_Ulvenka::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    QSignalSpy spy(adapter(), &Kanvio_Ulvenka::recvCarStatusDatas);
    QByteArray badCheck = speedFrame(30);
    // Flips one bit of the last byte, the check byte, so type, length and data stay valid and only
    // the check can reject the frame.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Status, a bad check, an unknown type, a status of the wrong length, status.
    QVERIFY(m_box.pty().write(speedFrame(20) + badCheck + raiseHex(0x50, "01") + raiseHex(0x41, "00")
                              + speedFrame(40)));
    // The spy counts the two good status frames. The wrong-length status is acknowledged but emits
    // nothing, and the one with the bad check does neither.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(adapter()->getCarStatusDatas()->speed, quint16(40));
    // Five frames are written and four have a valid check, so four acknowledgements are due.
    // Reading goes on until they are in.
    QVERIFY(QTest::qWaitFor([this] {
        m_box.written(1, 50);
        return m_box.acks() >= 4;
    }, 5000));
    // The extra wait and read give a wrong fifth acknowledgement time to show up before the exact
    // count is compared.
    QVERIFY(ZovTest::passTimers(200));
    m_box.written(1, 100);
    QCOMPARE(m_box.acks(), 4);
}

void tst_Kanvio_Ulvenka::vehicleStatus_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // speed mileage consumption soc range
    // Counts the signals of both frames: 2 when the row's frame is accepted as well as the one
    // before it, 1 when it is ignored. A frame with nothing available still emits.
    QTest::addColumn<int>("emitted");

    // Each row follows a status of 50 km/h, 12345 km, 12.5, 80 %, 200 km.
    QTest::newRow("all fields") << status(1250, 1000000, 160, 500, 125) << "75 100000 16 50 13" << 2;
    // 499 stands for 49.9 - 50, which is below zero and is clamped to 0. Fractions of speed and
    // mileage are cut off: speed 655 is 15.5 and gives 15, mileage 19 is 1.9 and gives 1. Range is
    // rounded instead: 125 gives 13, 124 gives 12 and 4 gives 0.
    QTest::newRow("speed 499 is 0") << status(499, 0, 0, 0, 0) << "0 0 0 0 0" << 2;
    QTest::newRow("speed 509 truncates to 0") << status(509, 9, 1, 1, 4) << "0 0 0.1 0.1 0" << 2;
    QTest::newRow("speed 655 is 15") << status(655, 19, 99, 999, 5) << "15 1 9.9 99.9 1" << 2;
    QTest::newRow("soc 1000 is 100") << status(600, 10, 0, 1000, 124) << "10 1 0 100 12" << 2;
    QTest::newRow("soc 1005 capped") << status(600, 10, 0, 1005, 65534) << "10 1 0 100 6553" << 2;
    // 0xFFFFFFFE tenths are 429496729.4, and the nearest single-precision value is 429496736, so
    // the expected number holds only while the division is done in float. It is also the largest
    // mileage that doesn't mean not available.
    QTest::newRow("large mileage in single precision") << status(2050, 0xFFFFFFFE, 0xFFFE, 0, 0)
                                                       << "155 429496736 6553.4 0 0" << 2;
    QTest::newRow("speed not available") << status(0xFFFF, 20, 30, 40, 50) << "50 2 3 4 5" << 2;
    QTest::newRow("mileage not available") << status(600, 0xFFFFFFFF, 30, 40, 50) << "10 12345 3 4 5" << 2;
    QTest::newRow("nothing available") << status(0xFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFFFF)
                                       << "50 12345 12.5 80 200" << 2;
    // mid(3, 13) skips the start, type and length bytes and takes 13 of the 14 data bytes. raise
    // then builds a well-formed frame around them, so the length alone makes the adapter ignore
    // it.
    QTest::newRow("Len 13 ignored") << raise(0x41, status(600, 10, 0, 0, 0).mid(3, 13))
                                    << "50 12345 12.5 80 200" << 1;
    QTest::newRow("Len 15 ignored") << raise(0x41, status(600, 10, 0, 0, 0).mid(3, 14) + '\0')
                                    << "50 12345 12.5 80 200" << 1;
}

void tst_Kanvio_Ulvenka::vehicleStatus()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QFETCH(int, emitted);
    QVERIFY(adapter());
    QSignalSpy spy(adapter(), &Kanvio_Ulvenka::recvCarStatusDatas);
    // The known status goes first, so fields that are not available have a definite value to keep,
    // even when several rows share one adapter. Its raw 123456 is 12345.6 km and shows as 12345.
    Harness::feed(adapter(), { status(1000, 123456, 125, 800, 2000), frame });
    QCOMPARE(statusText(adapter()->getCarStatusDatas()), expected);
    QCOMPARE(spy.count(), emitted);
}

// The video-prohibit tag follows the 15 km/h threshold; each change is
// posted to every loaded plugin as 0x5032 (20530). A missing tag reads as
// set.
void tst_Kanvio_Ulvenka::videoProhibit()
{
    QVERIFY(adapter());
    // The notice goes to the plugins that are loaded.
    QVERIFY(ZovApplication::instance()->loadPlugin(APP_ID_BACKSIGHT));
    QVERIFY(ZovApplication::instance()->loadPlugin(APP_ID_SETTING));
    auto prohibitEvents = [] {
        // Lets the posted events be delivered before they are read.
        ZovTest::passTimers(50);
        QStringList events;
        for (const QString &event : eventsOf("Backsight") + eventsOf("Setting")) {
            if (event.contains(QStringLiteral(" 20530 ")))
                events << event.trimmed();
        }
        return events;
    };
    // The event list has two equal entries for each change, one for each of the two loaded
    // plugins; the last number in an entry is the new tag value.
    struct Step {
        int kmh;
        QVariant tagAfter;
        QStringList events;
    };
    // 14 clears the tag and 15 sets it, so the threshold itself counts as prohibited. At 20 km/h
    // an absent tag already reads as set, so nothing is written and the tag stays absent.
    const QList<Step> steps = {
        { 20, QVariant(), {} },   // absent: read as set
        { 14, false, { "51007 400 0 20530 0", "51007 400 0 20530 0" } },
        { 3, false, {} },
        { 15, true, { "51007 400 0 20530 1", "51007 400 0 20530 1" } },
        { 60, true, {} },
        { 14, false, { "51007 400 0 20530 0", "51007 400 0 20530 0" } },
    };
    for (const Step &step : steps) {
        LogCapture::clear();
        Harness::feed(adapter(), { speedFrame(step.kmh) });
        QCOMPARE(ZovApplication::instance()->getTag(APP_TAG_VIDEO_PROHIBIT_STATE), step.tagAfter);
        QCOMPARE(prohibitEvents(), step.events);
        const QString logged = step.events.isEmpty() ? QString()
                : QStringLiteral("Set APP_TAG_VIDEO_PROHIBIT_STATE %1").arg(step.tagAfter.toBool() ? 1 : 0);
        // The log was cleared before the feed, so this counts one line for a change and none when
        // the tag stays as it was. The check below it then confirms the logged value.
        QCOMPARE(loggedLines(QStringLiteral("Set APP_TAG_VIDEO_PROHIBIT_STATE")), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QCOMPARE(loggedLines(logged), 1);
    }
    // Speed not available: the tag stays.
    Harness::feed(adapter(), { status(0xFFFF, 1, 1, 1, 1) });
    // The last known speed was 14 km/h, so the tag must still be false and no notice may go out.
    QCOMPARE(prohibitEvents(), QStringList());
    QCOMPARE(ZovApplication::instance()->getTag(APP_TAG_VIDEO_PROHIBIT_STATE), QVariant(false));
}

// While the speed-volume tag is on, a speed more than 9 km/h away from the
// last one sent reaches the settings app as 0x5031 (20529).
void tst_Kanvio_Ulvenka::speedVolume()
{
    QVERIFY(adapter());
    auto speedEvents = [] {
        QStringList events;
        for (const QString &event : eventsOf("Setting")) {
            // The prefix is 18 characters long, so mid(18) leaves just the speed, such as "10".
            // Repeated calls are expected to return only events that arrived since the previous
            // call.
            if (event.startsWith(QStringLiteral("51007 400 8 20529 ")))
                events << event.mid(18).trimmed();
        }
        return events;
    };
    // This speed is not sent while the tag is off, and it must not become the reference either:
    // measured from 40, the 5 km/h below would be 35 away and would be sent.
    Harness::feed(adapter(), { speedFrame(40) });
    QCOMPARE(speedEvents(), QStringList());
    notifyTag(adapter(), kTagSpeedVolume, true);
    // The reference starts at 0 and moves only when a speed is sent. 10 is sent; 19 is 9 away and
    // is not; 20 is 10 away and is; 11 is 9 below 20 and is not; 10 is sent again.
    const QList<QPair<int, QString>> steps = {
        { 5, "" }, { 10, "10" }, { 19, "" }, { 20, "20" }, { 11, "" }, { 10, "10" }, { 1, "" }, { 120, "120" },
    };
    for (const auto &step : steps) {
        Harness::feed(adapter(), { speedFrame(step.first) });
        QCOMPARE(speedEvents(), step.second.isEmpty() ? QStringList() : QStringList(step.second));
    }
    notifyTag(adapter(), kTagSpeedVolume, false);
    // 40 is 80 away from the 120 sent last, so only the switched-off tag can hold it back.
    Harness::feed(adapter(), { speedFrame(40) });
    QCOMPARE(speedEvents(), QStringList());
}

// The box's clock while automatic time is on (the default): the hardware
// clock on the first valid frame, then when the hour moved by more than 4,
// and again after automatic time is switched on (which sends 0x84).
void tst_Kanvio_Ulvenka::dateTime()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // The version stops the repeating ready frame and is answered with the settings. Both must be
    // over before the later check that nothing is written.
    Harness::feed(adapter(), { raise(0x40, "V") });
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x83, "149a0a61008001")));
    auto date = [](const char *hex) { return raiseHex(0x43, hex); };
    struct Step {
        const char *name;
        QByteArray frame;
        QList<QStringList> calls;
    };
    // The bytes are year, month, day, hour, minute, second and a valid flag. The year counts from
    // 1985: 0x27 is 39 and gives 2024; 0a 14 1e is 10:20:30. The hour is compared with the one
    // last written to the hardware clock, not with the previous frame: 14 is 4 away from 10 and is
    // skipped, and 15 is 5 away from 10 although only 1 from 14.
    const QList<Step> steps = {
        { "first", date("2703050a141e01"), { dateCall("2024-03-05 10:20:30"), kHwclock } },
        { "hour +4", date("2703050e000001"), { dateCall("2024-03-05 14:00:00") } },
        { "hour +5", date("2703050f000001"), { dateCall("2024-03-05 15:00:00"), kHwclock } },
        { "hour -5", date("2703050a3b3b01"), { dateCall("2024-03-05 10:59:59"), kHwclock } },
        { "not valid", date("2703050a141e00"), {} },
        { "field 0xff", date("27ff050a141e01"), {} },
        { "second 0xff", date("2703050a14ff01"), {} },
        { "Len 6", date("2703050a141e"), {} },
        { "Len 8", date("2703050a141e0100"), {} },
    };
    for (const Step &step : steps) {
        ZovTest::clearFakeCalls();
        LogCapture::clear();
        Harness::feed(adapter(), { step.frame });
        QVERIFY2(clockCalls() == step.calls, step.name);
        QCOMPARE(loggedLines(QStringLiteral("Sync time to RTC")), step.calls.contains(kHwclock) ? 1 : 0);
    }
    notifyTag(adapter(), kTagTimeSync, false);
    ZovTest::clearFakeCalls();
    Harness::feed(adapter(), { date("2703050a141e01") });
    QCOMPARE(clockCalls(), QList<QStringList>());
    // Switching automatic time off sends no frame to the box; switching it on does.
    QVERIFY(m_box.nothingWritten());

    notifyTag(adapter(), kTagTimeSync, true);
    QCOMPARE(m_box.written(1), QList<QByteArray>({ raiseHex(0x84, "01") }));
    // Hour 11 is only 1 away from the last written hour, 10, so the hardware clock is written here
    // because switching the setting on makes the next valid frame count as a first one.
    Harness::feed(adapter(), { date("2703050b000001") });
    QCOMPARE(clockCalls(), QList<QStringList>({ dateCall("2024-03-05 11:00:00"), kHwclock }));
}

void tst_Kanvio_Ulvenka::power_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("windows");

    // Only a first byte of 1 means on, and later bytes don't matter. Power on also hides the
    // driving score, while power off leaves the windows alone.
    QTest::newRow("on") << raiseHex(0x44, "01") << QStringList("powerOn") << QStringList("hide score");
    QTest::newRow("on, longer") << raiseHex(0x44, "0100") << QStringList("powerOn") << QStringList("hide score");
    QTest::newRow("off") << raiseHex(0x44, "00") << QStringList("powerOff") << QStringList();
    QTest::newRow("2 is off") << raiseHex(0x44, "02") << QStringList("powerOff") << QStringList();
    QTest::newRow("no data ignored") << raiseHex(0x44, "") << QStringList() << QStringList();
}

void tst_Kanvio_Ulvenka::power()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, windows);
    QVERIFY(adapter());
    clearHostCalls();
    s_windowCalls.clear();
    Harness::feed(adapter(), { frame });
    QCOMPARE(hostCalls(), calls);
    QCOMPARE(s_windowCalls, windows);
}

// Fault codes, the driving score (while enabled) and the sub-apps reach the
// windows' hooks.
void tst_Kanvio_Ulvenka::windowFrames()
{
    QVERIFY(adapter());
    s_windowCalls.clear();
    // Fault data needs 10 bytes, so the 9-byte frame reaches no hook. A score needs at least 8: 7
    // bytes are dropped, and longer data is passed on at its full length.
    Harness::feed(adapter(), { raiseHex(0x42, "00010203040506070809"), raiseHex(0x42, "000102030405060708"),
                               raiseHex(0x45, "5a01020010002a"), raiseHex(0x45, "5a01020010002a30"),
                               raiseHex(0x45, "5a01020010002a303132") });
    QCOMPARE(s_windowCalls, QStringList({ "report 00010203040506070809", "score 5a01020010002a30",
                                          "score 5a01020010002a303132" }));
    s_windowCalls.clear();
    adapter()->setSettingValue(QStringLiteral("EnableDrivingScore"), 0);
    Harness::feed(adapter(), { raiseHex(0x45, "5a01020010002a30") });
    // 769 and 773 are passed on, while their outer neighbours 768 and 774 are not. The score frame
    // before them leaves no record because the setting was just switched off.
    for (unsigned id : { 768u, 769u, 773u, 774u })
        adapter()->showApp(id);
    QCOMPARE(s_windowCalls, QStringList({ "show 769", "show 773" }));
}

// Each setter stores its value at once and sends its frame.
void tst_Kanvio_Ulvenka::settingSetters()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    adapter()->setDashBoardType(1);
    QCOMPARE(storedSetting(QStringLiteral("DashBoardType")), 1);
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x83, "149a0a61018001")));
    // The back light fills the high half of byte 3, so 10 turns 0x61 into 0xa1, and dashboard type
    // 1 from the step before stays in the frame.
    adapter()->setDashBoardBackLight(10);
    QCOMPARE(storedSetting(QStringLiteral("DashBoardBackLight")), 10);
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x83, "149a0aa1018001")));
    adapter()->setSettingValue(QStringLiteral("EnergyRecoveryLevel"), 3);
    adapter()->setSettingValue(QStringLiteral("EnableDrivingScore"), 0);
    QCOMPARE(storedSetting(QStringLiteral("EnergyRecoveryLevel")), 3);
    // One sync carries both values stored above: recovery level 3 shifted left by six is 0xc0, and
    // the last byte drops to 0 for the driving score.
    adapter()->syncSettingData();
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x83, "149a0aa101c000")));
    // Bit 7 is cleared at start-up only: a value set later goes out as it is, here 0x85 with the
    // bit still set.
    adapter()->setSettingValue(QStringLiteral("Item86"), 0x85);
    adapter()->syncCarSettingData();
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0x86, "85")));
    QCOMPARE(adapter()->getSettingValue(QStringLiteral("Missing"), 7).toInt(), 7);
}

// The version text lands in the file as it came: no shell, nothing run.
void tst_Kanvio_Ulvenka::versionFile()
{
    QVERIFY(adapter());
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1 '; touch /tmp/owned; echo \"$(id)\" `reboot` > /tmp/x \\ & | ;";
    Harness::feed(adapter(), { raise(0x40, text) });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), text + "\n");
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/tmp/x"))));
    // Must be checked before anything else could run a command: storing the version may not start
    // a process at all.
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    // The line end is added whatever the text, so an empty version replaces the earlier one with a
    // single newline.
    Harness::feed(adapter(), { raise(0x40, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
}

// Frames whose length byte claims more than they hold, and frames shorter
// than their type reads, do nothing.
void tst_Kanvio_Ulvenka::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // A known content shows that the cut-off version frame doesn't touch the file, not even to
    // empty it.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    QSignalSpy spy(adapter(), &Kanvio_Ulvenka::recvCarStatusDatas);
    clearHostCalls();
    s_windowCalls.clear();
    ZovTest::clearFakeCalls();
    // Bytes are start, type, length and data: 2e 41 0e 00 00 claims 14 data bytes but has two
    // bytes left. Others stop before the length byte or are empty. The last three are well formed,
    // but hold 3 bytes of a date and 1 byte each of a fault and a score.
    Harness::feed(adapter(), { QByteArray::fromHex("2e410e0000"), QByteArray::fromHex("2e4401"),
                               QByteArray::fromHex("2e4307270305"), QByteArray::fromHex("2e420a00"),
                               QByteArray::fromHex("2e450800"), QByteArray::fromHex("2e400541"),
                               QByteArray::fromHex("2e41"), QByteArray::fromHex("2e"), QByteArray(),
                               raiseHex(0x43, "270305"), raiseHex(0x42, "00"), raiseHex(0x45, "00") });
    QCOMPARE(spy.count(), 0);
    QCOMPARE(hostCalls(), QStringList());
    QCOMPARE(s_windowCalls, QStringList());
    QCOMPARE(clockCalls(), QList<QStringList>());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    // The cut-off version frame must not count as a version, so the adapter keeps sending its
    // ready frame.
    QVERIFY(adapter()->isReadyTimerActive());
}

// The CAN-box simulator's Ulvenka profile as the box.
void tst_Kanvio_Ulvenka::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "ulvenka", "--version", "ULV-SIM 'x' $(id)" }));
    // Here the adapter is fetched through the base class's factory and not through adapter(), so
    // the scenario also covers the choice of class by type; the cast fails if another class comes
    // back.
    auto *box = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
    QVERIFY(box);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 83 settings len=7 data=149A0A61008001 ok",
                                                  "box: settings backlight 6 dashboard 0 recovery 2 score 1",
                                                  "box: car functions 0x28 economy 8 hill-start" }),
             qPrintable(printed));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("ULV-SIM 'x' $(id)\n"));
    QVERIFY(!box->isReadyTimerActive());

    QSignalSpy spy(box, &Kanvio_Ulvenka::recvCarStatusDatas);
    clearHostCalls();
    ZovTest::clearFakeCalls();
    // The second status leaves out speed, mileage and charge, so 62, 12345 and 81 stay while
    // consumption and range change. Power off comes last: once it is recorded, both statuses have
    // been handled and can be compared without waiting.
    sim.write("status 62 12345 12.5 81 230\n"
              "status na na 9.9 na 231\n"
              "date 2024-03-05 10:20:30\n"
              "power off\n");
    QTRY_COMPARE(hostCalls(), QStringList("powerOff"));
    clearHostCalls();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(statusText(box->getCarStatusDatas()), QStringLiteral("62 12345 9.9 81 231"));
    QTRY_COMPARE(clockCalls(), QList<QStringList>({ dateCall("2024-03-05 10:20:30"), kHwclock }));
    s_windowCalls.clear();
    // The score's 16 and 42 are sent as two bytes each, high byte first, so the data is 5a 01 02
    // 0010 002a 30 31. Power on is last again and marks the point where the fault and the score
    // have arrived.
    sim.write("fault 1 2 0 0 0 0 0 0 0 9\n"
              "score 90 1 2 16 42 48 49\n"
              "power on\n");
    QTRY_COMPARE(hostCalls(), QStringList("powerOn"));
    QCOMPARE(s_windowCalls, QStringList({ "report 01020000000000000009", "score 5a01020010002a3031",
                                          "hide score" }));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object and its event loop, since the
    // scenarios reach it through ZovApplication::instance(). Being declared first, it is also
    // destroyed last.
    TestHostApp app(argc, argv);
    tst_Kanvio_Ulvenka tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Ulvenka.moc"
