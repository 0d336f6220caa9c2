#include "Kanvio_XBS_Mazda.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The XBS Mazda adapter (CAN type 5) behind a pseudo-terminal standing in
// for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide).
class tst_Kanvio_XBS_Mazda : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void readyUntilVersion();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void keys_data();
    void keys();
    void learnedKeys();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();
    void simulatorNeverAnswers();

private:
    Kanvio_XBS_Mazda *adapter();

    Harness m_box{ KANVIO_XBS_MAZDA };
};

const QByteArray kEnable = raiseHex(0x84, "1401");

void tst_Kanvio_XBS_Mazda::initTestCase()
{
    QVERIFY(m_box.setUp());
}

Kanvio_XBS_Mazda *tst_Kanvio_XBS_Mazda::adapter()
{
    static Kanvio_XBS_Mazda *adapter = m_box.create<Kanvio_XBS_Mazda>();
    return adapter;
}

// Ready once, then every 200 ms until the box's version, which stops it and
// is answered with 0x84 {0x14, 0x01}; nothing after that.
void tst_Kanvio_XBS_Mazda::startUp()
{
    Kanvio_XBS_Mazda *mazda = adapter();
    QVERIFY(mazda);
    QCOMPARE(mazda->metaObject()->className(), "Kanvio_XBS_Mazda");
    QCOMPARE(mazda->getKanvioType(), 5);
    QCOMPARE(mazda->readyInterval(), 200);
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, kReady, kReady }));
    QVERIFY2(clock.elapsed() >= 3 * 180, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(mazda->isReadyTimerActive());

    QVERIFY(m_box.pty().write(raise(0x7F, "XBS-MZD 1.2")));
    QTRY_VERIFY(!mazda->isReadyTimerActive());
    QVERIFY(m_box.nextPeriodicIs(kEnable));
    QVERIFY(ZovTest::passTimers(500));
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("XBS-MZD 1.2\n"));
    QVERIFY(!mazda->airConditionDlg()->isVisible());
}

// With a short period: ready frames keep coming through a frame of the
// common type 0x7D and other types; the version stops them.
void tst_Kanvio_XBS_Mazda::readyUntilVersion()
{
    Kanvio_XBS_Mazda::setReadyInterval(40);
    QVERIFY(adapter());
    QCOMPARE(adapter()->readyInterval(), 40);
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, kReady, kReady }));
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    Harness::feed(adapter(), { raiseHex(0x7D, "8f414243"), raiseHex(0x30, "414243"), raiseHex(0x7E, "00") });
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, kReady, kReady }));
    QVERIFY(adapter()->isReadyTimerActive());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));

    Harness::feed(adapter(), { raise(0x7F, "V") });
    QVERIFY(!adapter()->isReadyTimerActive());
    QVERIFY(m_box.nextPeriodicIs(kEnable));
    QVERIFY(m_box.nothingWritten());
    // The timer's slot sends one ready command; it does not start the timer.
    adapter()->onSendReadyTimer();
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
    QVERIFY(m_box.nothingWritten());
}

// One 0xFF for each valid frame, ignored ones included.
void tst_Kanvio_XBS_Mazda::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(1).size(), 1);
    QByteArray badCheck = raiseHex(0x02, "80");
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, common doors (ignored here), a bad check, a six-byte radar
    // (ignored), doors without data (ignored), doors.
    QVERIFY(m_box.pty().write(raiseHex(0x02, "80") + raiseHex(0x7D, "05c000") + badCheck
                              + raiseHex(0x08, "000102030405") + raiseHex(0x02, "") + raiseHex(0x02, "10")));
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 1", "20506 8" }));
    // Ready frames keep coming between the acknowledgements.
    QVERIFY(QTest::qWaitFor([this] {
        m_box.written(1, 50);
        return m_box.acks() >= 5;
    }, 5000));
    QCOMPARE(m_box.written(2).size(), 2);
    QCOMPARE(m_box.acks(), 5);
}

void tst_Kanvio_XBS_Mazda::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Doors: D0 bits 7 6 5 4 to bits 0..3.
    QTest::newRow("doors 80") << raiseHex(0x02, "80") << QStringList("20506 1");
    QTest::newRow("doors 40") << raiseHex(0x02, "40") << QStringList("20506 2");
    QTest::newRow("doors 20") << raiseHex(0x02, "20") << QStringList("20506 4");
    QTest::newRow("doors 10") << raiseHex(0x02, "10") << QStringList("20506 8");
    QTest::newRow("doors f0") << raiseHex(0x02, "f0") << QStringList("20506 15");
    QTest::newRow("doors 0f") << raiseHex(0x02, "0f") << QStringList("20506 0");
    // Steering: signed little-endian, 4608 is 40 degrees.
    QTest::newRow("steering +40") << raiseHex(0x07, "0012") << QStringList("20508 0  variant=int:40");
    QTest::newRow("steering -40") << raiseHex(0x07, "00ee") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("steering 115 is 0") << raiseHex(0x07, "7300") << QStringList("20508 0");
    QTest::newRow("steering +7fff") << raiseHex(0x07, "ff7f") << QStringList("20508 0  variant=int:284");
    QTest::newRow("steering -8000") << raiseHex(0x07, "0080") << QStringList("20508 0  variant=int:-284");
    // Radar: D1 D2 D2 D3 D4 D5 D5 D6 through the 1-2-4-6 map.
    QTest::newRow("radar 0 1 2 3 4 5 1") << raiseHex(0x08, "00010203040501")
                                         << QStringList("20503 0  bytes=0102020406000001");
    QTest::newRow("radar D0 unused, extra byte unread") << raiseHex(0x08, "04040302010003ff")
                                                        << QStringList("20503 0  bytes=0604040201000004");
    QTest::newRow("radar six bytes ignored") << raiseHex(0x08, "000102030405") << QStringList();
    QTest::newRow("0x7D ignored") << raiseHex(0x7D, "05c000") << QStringList();
    QTest::newRow("0x24 ignored") << raiseHex(0x24, "c0") << QStringList();
}

void tst_Kanvio_XBS_Mazda::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_XBS_Mazda::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x01.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 1, Qt::Key_VolumeUp }, { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaNext },
        { 4, Qt::Key_MediaPrevious }, { 8, Qt::Key_VolumeMute }, { 9, Qt::Key_VoiceDial },
        { 34, Qt::Key_VoiceDial }, { 10, Qt::Key_Call }, { 11, Qt::Key_Hangup }, { 32, Qt::Key_Music },
        { 33, Qt::Key_Home }, { 35, Qt::Key_Mode_switch }, { 36, Qt::Key_Up }, { 37, Qt::Key_Down },
        { 38, Qt::Key_Left }, { 39, Qt::Key_Right }, { 40, Qt::Key_Enter }, { 41, Qt::Key_LaunchH },
        { 42, Qt::Key_Back },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel %d", row.first) << keyClickFrames(0x01, row.first) << click(row.second);

    auto wheel = [](const char *hex) { return raiseHex(0x01, hex); };
    QTest::newRow("42 held back") << QList<QByteArray>{ wheel("2a01"), wheel("2a02"), wheel("2a00") }
                                  << QStringList{ press(Qt::Key_Back), repeat(Qt::Key_Back), release(Qt::Key_Back) };
    QTest::newRow("5 has no key") << QList<QByteArray>{ wheel("0501"), wheel("0500") } << QStringList();
    // Knobs: D1 steps, each a click straight into the window system.
    QTest::newRow("knob 240 up twice") << QList<QByteArray>{ wheel("f002") }
                                       << click(Qt::Key_VolumeUp) + click(Qt::Key_VolumeUp);
    QTest::newRow("knob 241 down twice") << QList<QByteArray>{ wheel("f102") }
                                         << click(Qt::Key_VolumeDown) + click(Qt::Key_VolumeDown);
    QTest::newRow("knob 242 right") << QList<QByteArray>{ wheel("f201") } << click(Qt::Key_Right);
    QTest::newRow("knob 243 left three") << QList<QByteArray>{ wheel("f303") }
                                         << click(Qt::Key_Left) + click(Qt::Key_Left) + click(Qt::Key_Left);
    QTest::newRow("knob 243 no step") << QList<QByteArray>{ wheel("f300") } << QStringList();
}

void tst_Kanvio_XBS_Mazda::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// A learned key for code 5 in group 1 (the defaults give way to learned
// keys); the knobs click still. While learning, keys reach the key manager
// but the knobs still click.
void tst_Kanvio_XBS_Mazda::learnedKeys()
{
    QVERIFY(m_box.writeLearnedKeys({ "1000012=10005" }));
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x01, "0501"), raiseHex(0x01, "0500"), raiseHex(0x01, "0201"),
                               raiseHex(0x01, "0200") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left));
    Harness::feed(adapter(), { raiseHex(0x01, "f201") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Right));

    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    Harness::feed(adapter(), { raiseHex(0x01, "2801"), raiseHex(0x01, "f001") });
    QCOMPARE(learnedReports(), QStringList({ "group 0x1 code 0x28" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_VolumeUp));
}

// Every version frame writes the file and is answered with 0x84 {0x14, 1}.
void tst_Kanvio_XBS_Mazda::versionFile()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
    Harness::feed(adapter(), { raise(0x7F, "MZD-V3") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("MZD-V3\n"));
    QVERIFY(m_box.nextPeriodicIs(kEnable));
    Harness::feed(adapter(), { raise(0x7F, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kEnable }));
    QVERIFY(m_box.nothingWritten());
}

// Frames shorter than their type reads, and frames whose length byte claims
// more than they hold, do nothing.
void tst_Kanvio_XBS_Mazda::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(1).size(), 1);
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x01, "f0"), raiseHex(0x01, ""), raiseHex(0x02, ""), raiseHex(0x07, "00"),
                               raiseHex(0x08, "000102030405"), QByteArray::fromHex("2e020180"),
                               QByteArray::fromHex("2e0102f003"), QByteArray::fromHex("2e7f05414243"),
                               QByteArray::fromHex("2e0807000102030405"), QByteArray::fromHex("2e02") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    QVERIFY(adapter()->isReadyTimerActive());
}

// The CAN-box simulator's Mazda profile as the box, answering the third
// ready command.
void tst_Kanvio_XBS_Mazda::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "mazda", "--answer-after", "3" }));
    KeyLog keys;
    auto *mazda = qobject_cast<Kanvio_XBS_Mazda *>(KanvioAdapter::getAdapterInstance(KANVIO_XBS_MAZDA));
    QVERIFY(mazda);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 84 setting len=2 data=1401 ok" }), qPrintable(printed));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("XBS-MAZDA-SIM V1.0\n"));
    QVERIFY(!mazda->isReadyTimerActive());

    sim.write("key 33\n"
              "knob left 2\n"
              "radar 0 1 2 3 4 0\n"
              "doors 80\n"
              "angle -25\n"
              "angle 12\n");
    QTRY_COMPARE(cameraEvents().size(), 4);
    QCOMPARE(cameraEvents(), QStringList({ "20503 0  bytes=0001010204060600", "20506 2", "20508 0  variant=int:-25",
                                           "20508 0  variant=int:12" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Home) + click(Qt::Key_Left) + click(Qt::Key_Left));
    printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QVERIFY(!mazda->airConditionDlg()->isVisible());
    sim.kill();
    sim.waitForFinished();
}

// A box that never answers: ready commands keep coming.
void tst_Kanvio_XBS_Mazda::simulatorNeverAnswers()
{
    Kanvio_XBS_Mazda::setReadyInterval(50);
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "mazda", "--mute" }));
    QVERIFY(KanvioAdapter::getAdapterInstance(KANVIO_XBS_MAZDA));
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 81 ready len=1 data=01 ok" }, 8), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("recv 84")));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_Kanvio_XBS_Mazda tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_XBS_Mazda.moc"
