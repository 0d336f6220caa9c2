/*
 * Checks the Nissan adapter from both sides: the clock and audio source frames it sends to the
 * box, and the camera events, keys and version text it makes from the box's frames. Time and the
 * 12-hour tag are set by the test, so clock frames can be compared byte for byte. The adapter is
 * created once per process, and tests that check later output first read away its three ready
 * frames and the first clock frame. Most input goes in through Harness::feed; acknowledgement()
 * and the simulator test use the serial path.
 */
#include "Kanvio_Raise_Nissan.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise Nissan adapter (CAN type 8) behind a pseudo-terminal standing in
// for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide).
class tst_Kanvio_Raise_Nissan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void clockPeriod();
    void clock_data();
    void clock();
    void audioSource();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void keys_data();
    void keys();
    void learnedKeys();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_Nissan *adapter();

    Harness m_box{ KANVIO_RAISE_NISSAN };
};

void tst_Kanvio_Raise_Nissan::initTestCase()
{
    QVERIFY(m_box.setUp());
    // The first clock frame goes out during start-up, so time and tag are fixed before any adapter
    // exists. 13:05 in 24-hour display gives the 05 0d 01 that startUp() expects; the seconds are
    // not sent.
    setBoxTime(QTime(13, 5, 9));
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 0);
}

Kanvio_Raise_Nissan *tst_Kanvio_Raise_Nissan::adapter()
{
    // Created on the first call and kept for the process. Tests that change the sync interval or
    // the learned keys do so before they get here.
    static Kanvio_Raise_Nissan *adapter = m_box.create<Kanvio_Raise_Nissan>();
    return adapter;
}

// Ready three times, then the clock at once, 30 ms apart; the climate
// overlay never shows.
void tst_Kanvio_Raise_Nissan::startUp()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Nissan *nissan = adapter();
    QVERIFY(nissan);
    QCOMPARE(nissan->metaObject()->className(), "Kanvio_Raise_Nissan");
    QCOMPARE(nissan->getKanvioType(), 8);
    // The interval is 10 seconds, so the check for silence at the end of this test falls well
    // before the next clock frame.
    QCOMPARE(nissan->syncInterval(), 10000);
    QCOMPARE(m_box.written(4), QList<QByteArray>({ kReady, kReady, kReady, raiseHex(0xC8, "050d01") }));
    // Three gaps of 30 ms after the initial 50 ms make at least 140 ms.
    QVERIFY2(clock.elapsed() >= 50 + 3 * 30, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_box.nothingWritten());
}

void tst_Kanvio_Raise_Nissan::clockPeriod()
{
    // Set before the adapter is created, which then reports 400 ms as its interval. The short
    // period lets the test see real timer frames without waiting ten seconds for each.
    Kanvio_Raise_Nissan::setSyncInterval(400);
    setBoxTime(QTime(23, 59, 30));
    QVERIFY(adapter());
    QCOMPARE(adapter()->syncInterval(), 400);
    QCOMPARE(m_box.written(4), QList<QByteArray>({ kReady, kReady, kReady, raiseHex(0xC8, "3b1701") }));
    setBoxTime(QTime(0, 0, 5));
    // Only the time was changed and no slot is called, so this frame has to come from the running
    // timer. Midnight is sent as hour 0.
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0xC8, "000001")));
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    setBoxTime(QTime(12, 1, 0));
    // With the tag at 1 the last byte drops to 0 while the hour keeps its 24-hour value, 0c for
    // 12.
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0xC8, "010c00")));
}

void tst_Kanvio_Raise_Nissan::clock_data()
{
    QTest::addColumn<int>("hour12");   // tag 0x1100A
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("data");

    // {minute, hour 0..23, 1 for the 24-hour display}.
    QTest::newRow("12h 00:30") << 1 << QTime(0, 30) << QByteArray::fromHex("1e0000");
    QTest::newRow("12h 13:05") << 1 << QTime(13, 5) << QByteArray::fromHex("050d00");
    QTest::newRow("24h 13:05") << 0 << QTime(13, 5) << QByteArray::fromHex("050d01");
    QTest::newRow("24h 11:59") << 0 << QTime(11, 59) << QByteArray::fromHex("3b0b01");
    QTest::newRow("24h 12:00") << 0 << QTime(12, 0) << QByteArray::fromHex("000c01");
    QTest::newRow("24h 23:59") << 0 << QTime(23, 59) << QByteArray::fromHex("3b1701");
    QTest::newRow("24h 00:00") << 0 << QTime(0, 0) << QByteArray::fromHex("000001");
    // The tag is compared with 1 and not treated as true or false, so 2 still gives the 24-hour
    // display.
    QTest::newRow("tag 2 is 24h") << 2 << QTime(0, 30) << QByteArray::fromHex("1e0001");
}

void tst_Kanvio_Raise_Nissan::clock()
{
    QFETCH(int, hour12);
    QFETCH(QTime, time);
    QFETCH(QByteArray, data);
    QVERIFY(adapter());
    // The start-up frames come once per process while this function runs for each row. The static
    // makes the first row drain them; a second read in a later row would wait for frames that do
    // not come again.
    static const bool started = m_box.written(4).size() == 4;   // once for all rows
    QVERIFY(started);
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, hour12);
    setBoxTime(time);
    // Calling the slot directly sends the frame at once with the time just set, so the rows do not
    // depend on the 10-second timer.
    adapter()->onSyncTimer();
    QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0xC8, data) }));
}

void tst_Kanvio_Raise_Nissan::audioSource()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(4).size(), 4);
    // Pairs of new app and expected source. Neighbours such as 10, 11 and 12 all map to 0, and
    // each change must still send its own frame, so the adapter may not leave out a repeated
    // source.
    const QList<QPair<uint, quint8>> rows = {
        { 0, 0 },   { 1, 0 },   { 2, 8 },  { 3, 11 }, { 4, 6 },  { 5, 6 },   { 6, 1 },   { 7, 8 },
        { 8, 0 },   { 9, 7 },   { 10, 0 }, { 11, 0 }, { 12, 0 }, { 13, 6 },  { 14, 0 },  { 15, 3 },
        { 16, 0 },  { 17, 7 },  { 18, 7 }, { 19, 0 }, { 258, 0 }, { 400, 0 },
    };
    for (const auto &row : rows) {
        // The source frame has eight data bytes with the source in the first and the rest zero:
        // app 3 gives 0b followed by seven 00.
        QByteArray data(8, '\0');
        data[0] = char(row.second);
        emit ZovApplication::instance()->modeAppChanged(row.first, 2);
        // Reading one frame per change keeps the rows in step; a surplus frame would turn up in
        // the next row, or in the final check after the last one.
        QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0xC0, data) }));
    }
    QVERIFY(m_box.nothingWritten());
}

// One 0xFF for each valid frame, ignored ones included.
void tst_Kanvio_Raise_Nissan::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(4).size(), 4);
    QByteArray badCheck = raiseHex(0x28, "c0");
    // One flipped bit in the check byte leaves the rest of the frame intact, so the check is the
    // sole reason to refuse it.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, GAC's doors (not Nissan's), a bad check, a one-byte angle
    // (ignored), doors without data (ignored), a climate frame (none
    // here), doors.
    const QByteArray stream = raiseHex(0x28, "c0") + raiseHex(0x24, "c0") + badCheck + raiseHex(0x29, "95")
            + raiseHex(0x28, "") + raiseHex(0x21, "c0112c2c000000000000") + raiseHex(0x28, "20");
    // Seven frames go in and one has a bad check, so six acknowledgements are due. An
    // acknowledgement says that the frame arrived whole, not that the adapter had a use for it.
    QVERIFY(m_box.pty().write(stream));
    QCOMPARE(m_box.pty().read(6, 3000), kAck + kAck + kAck + kAck + kAck + kAck);
    // Only the first and the last frame carry doors this adapter takes: 0xc0 gives 3 and 0x20
    // gives 8. The last one also proves that reading goes on after the bad check.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Nissan::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Radar through the 1-2-4-6 map.
    QTest::newRow("rear 1 2 3 4") << raiseHex(0x22, "01020304") << QStringList("20505 0  bytes=01020406");
    // Values outside 1 to 4 become 0, so 5 and ff look the same as no obstacle, while 4 still
    // gives 6.
    QTest::newRow("front 0 5 4 ff") << raiseHex(0x23, "000504ff") << QStringList("20504 0  bytes=00000600");
    // Steering: 15 bits, D0 bit 7 the positive side, 5400 is 40 degrees.
    QTest::newRow("steering +40") << raiseHex(0x29, "9518") << QStringList("20508 0  variant=int:40");
    QTest::newRow("steering -40") << raiseHex(0x29, "1518") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("steering +20.0") << raiseHex(0x29, "8a8c") << QStringList("20508 0  variant=int:20");
    // 0x79 is 121 steps, less than the 135 of one degree, so it is cut to 0. An angle of zero
    // shows up without the variant part.
    QTest::newRow("steering -0.9") << raiseHex(0x29, "0079") << QStringList("20508 0");
    QTest::newRow("steering +0") << raiseHex(0x29, "8000") << QStringList("20508 0");
    // The largest value is 32767 steps: 32767 / 135 = 242.7, cut to 242 on either side.
    QTest::newRow("steering -7fff, past 16 bits of steps") << raiseHex(0x29, "7fff")
                                                           << QStringList("20508 0  variant=int:-242");
    QTest::newRow("steering +7fff") << raiseHex(0x29, "ffff") << QStringList("20508 0  variant=int:242");
    QTest::newRow("doors 0x28") << raiseHex(0x28, "c0") << QStringList("20506 3");
    // The low four bits of 0x1f play no part; 0x10 alone gives 4.
    QTest::newRow("doors rear left") << raiseHex(0x28, "1f") << QStringList("20506 4");
    QTest::newRow("0x24 is not Nissan's doors") << raiseHex(0x24, "c0") << QStringList();
    // The common decoder works beside the Nissan types, with the door byte second: 0x30 is 0x10
    // and 0x20 together, 4 + 8 = 12.
    QTest::newRow("common doors") << raiseHex(0x7D, "053000") << QStringList("20506 12");
    QTest::newRow("common angle") << raiseHex(0x7D, "08e4fd") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("climate type ignored") << raiseHex(0x21, "c0112c2c000000000000") << QStringList();
}

void tst_Kanvio_Raise_Nissan::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Nissan::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x20.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 1, Qt::Key_VolumeUp }, { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaPrevious },
        { 4, Qt::Key_MediaNext }, { 7, Qt::Key_Mode_switch }, { 9, Qt::Key_VoiceDial },
        { 114, Qt::Key_VoiceDial }, { 10, Qt::Key_ToggleCallHangup }, { 21, Qt::Key_Back },
        { 113, Qt::Key_Back }, { 22, Qt::Key_Enter }, { 112, Qt::Key_Enter }, { 96, Qt::Key_Up },
        { 97, Qt::Key_Up }, { 98, Qt::Key_Right }, { 99, Qt::Key_Right }, { 100, Qt::Key_Down },
        { 101, Qt::Key_Down }, { 102, Qt::Key_Left }, { 103, Qt::Key_Left }, { 115, Qt::Key_Home },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel %d", row.first) << keyClickFrames(0x20, row.first) << click(row.second);

    auto wheel = [](const char *hex) { return raiseHex(0x20, hex); };
    // 0x73 is code 115. State 01 is the press, 02 a repeat while held and 00 the release.
    QTest::newRow("115 held home") << QList<QByteArray>{ wheel("7301"), wheel("7302"), wheel("7300") }
                                   << QStringList{ press(Qt::Key_Home), repeat(Qt::Key_Home), release(Qt::Key_Home) };
    QTest::newRow("5 has no key") << QList<QByteArray>{ wheel("0501"), wheel("0500") } << QStringList();
    // Knobs: D1 steps, each a click straight into the window system.
    QTest::newRow("knob 116 three right") << QList<QByteArray>{ wheel("7403") }
                                          << click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right);
    // The same 01 that would be a press on a normal key is one complete left click on 0x75, code
    // 117, so no release frame has to follow.
    QTest::newRow("knob 117 one left") << QList<QByteArray>{ wheel("7501") } << click(Qt::Key_Left);
    QTest::newRow("knob 117 no step") << QList<QByteArray>{ wheel("7500") } << QStringList();
}

void tst_Kanvio_Raise_Nissan::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    // The log is set up before the frames are fed so that it sees their key events.
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// A learned key for code 5 (the defaults give way to learned keys); the
// knobs click still. While learning, keys reach the key manager but the
// knobs still click.
void tst_Kanvio_Raise_Nissan::learnedKeys()
{
    // Group 0x20 in the upper 16 bits and code 5 in the lower, assigned to Key_Left (0x1000012).
    // Code 5 has no default key, so a Left click can come from the file alone.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=200005" }));
    QVERIFY(adapter());
    KeyLog keys;
    // Code 2 is volume down by default, yet it must give nothing here: one learned entry puts the
    // whole default table out of use.
    Harness::feed(adapter(), { raiseHex(0x20, "0501"), raiseHex(0x20, "0500"), raiseHex(0x20, "0201"),
                               raiseHex(0x20, "0200") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left));
    // Knob 117 also produces Left, so the log is emptied before this frame to tell its click from
    // the learned one.
    Harness::feed(adapter(), { raiseHex(0x20, "7501") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left));

    // Bit 0x1000 in the state tag switches learning on. It is set last, since it changes what
    // later frames do.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    Harness::feed(adapter(), { raiseHex(0x20, "0501"), raiseHex(0x20, "7402") });
    // The learned key 5 is now reported with its group and code instead of being sent as a key,
    // while the two steps of knob 116 still arrive as clicks.
    QCOMPARE(learnedReports(), QStringList({ "group 0x20 code 0x5" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Right) + click(Qt::Key_Right));
}

void tst_Kanvio_Raise_Nissan::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x30, "NIS-V3.0") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("NIS-V3.0\n"));
    // A version frame without data replaces the earlier text by an empty line; it does not leave
    // the old version in place.
    Harness::feed(adapter(), { raise(0x30, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
}

void tst_Kanvio_Raise_Nissan::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(4).size(), 4);
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // The first group has a good check but too few data bytes, such as three radar values where
    // four are needed. Among the cut-off ones, 2e20027403 holds both data bytes and lacks just the
    // check; if it were accepted, knob 116 would click three times.
    Harness::feed(adapter(), { raiseHex(0x20, "74"), raiseHex(0x20, ""), raiseHex(0x22, "010203"),
                               raiseHex(0x23, ""), raiseHex(0x28, ""), raiseHex(0x29, "95"),
                               QByteArray::fromHex("2e2802"), QByteArray::fromHex("2e20027403"),
                               QByteArray::fromHex("2e3005414243"), QByteArray::fromHex("2e28") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    // Valid short frames are acknowledged on the serial path, but feed does not pass through it,
    // so the wire stays quiet.
    QVERIFY(m_box.nothingWritten());
}

// The CAN-box simulator's Nissan profile as the box.
void tst_Kanvio_Raise_Nissan::drivenBySimulator()
{
    // The time is set before the adapter starts, because the simulator prints the very first clock
    // frame.
    setBoxTime(QTime(9, 41, 0));
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "nissan" }));
    KeyLog keys;
    auto *nissan = qobject_cast<Kanvio_Raise_Nissan *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_NISSAN));
    QVERIFY(nissan);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: clock 09:41 24-hour" }), qPrintable(printed));
    // The clock follows the three ready frames, so the text gathered while waiting for it must
    // contain all of them.
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-NISSAN-SIM V1.0\n"));
    emit ZovApplication::instance()->modeAppChanged(15, 2);
    // App 15 maps to source 3, the same pair as in audioSource(), this time decoded by the other
    // end.
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: audio source 3" }), qPrintable(printed));

    sim.write("key 115\n"
              "knob right 2\n"
              "knob left 1\n"
              "radar rear 1 2 3 4\n"
              "doors 80\n"
              "angle -25\n"
              "angle 12\n");
    // Keys and knobs are sent ahead of the camera commands, so with four camera events received
    // their clicks are in the log as well.
    QTRY_COMPARE(cameraEvents().size(), 4);
    QCOMPARE(cameraEvents(), QStringList({ "20505 0  bytes=01020406", "20506 2", "20508 0  variant=int:-25",
                                           "20508 0  variant=int:12" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Home) + click(Qt::Key_Right) + click(Qt::Key_Right)
                                                    + click(Qt::Key_Left));
    sim.kill();
    // Waiting after the kill lets the process end before its QProcess goes out of scope.
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // Declared before the test object, whose harness is then built and torn down while the
    // application exists.
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Nissan tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Nissan.moc"
