/*
 * Runs the Jeep adapter against a scripted box and compares what comes out of it: frames on the
 * wire, camera events, key events and the version file. A test either writes bytes to the
 * pseudo-terminal, which also exercises framing and acknowledgement, or passes frames straight to
 * the adapter through Harness::feed. The adapter lives in a function static, so the start-up
 * frames come once per process and the rows of a data-driven test share one adapter. Tests that
 * look at later output first drain the four start-up frames. The last test replaces the
 * hand-written frames with the simulator process.
 */
#include "Kanvio_Raise_Jeep.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise Jeep adapter (CAN type 15) behind a pseudo-terminal standing in
// for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide).
class tst_Kanvio_Raise_Jeep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void keys_data();
    void keys();
    void voiceKeyAcrossCall();
    void learnedKeys();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_Jeep *adapter();

    Harness m_box{ KANVIO_RAISE_JEEP };
};

namespace {

// The three states share the base value 3 and differ in one call bit, so a changed result for key
// 23 can come from the call bit alone.
const quint64 kIdle = 3;
const quint64 kInCall = 3 | 0x2000000;
const quint64 kRinging = 3 | 0x1000000;

} // namespace

void tst_Kanvio_Raise_Jeep::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they can rely on a harness that is
    // set up.
    QVERIFY(m_box.setUp());
}

Kanvio_Raise_Jeep *tst_Kanvio_Raise_Jeep::adapter()
{
    // The static is initialised on the first call only. That call opens the conversation with the
    // box, so anything the adapter must find at creation has to be in place before it.
    static Kanvio_Raise_Jeep *adapter = m_box.create<Kanvio_Raise_Jeep>();
    return adapter;
}

// Ready three times, then 0x84 {0x01}, 30 ms apart; no clock, no source.
void tst_Kanvio_Raise_Jeep::startUp()
{
    // The clock starts before adapter() so that the measured time includes the creation and the
    // delay ahead of the first frame.
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Jeep *jeep = adapter();
    QVERIFY(jeep);
    QCOMPARE(jeep->metaObject()->className(), "Kanvio_Raise_Jeep");
    QCOMPARE(jeep->getKanvioType(), 15);
    QCOMPARE(m_box.written(4), QList<QByteArray>({ kReady, kReady, kReady, raiseHex(0x84, "01") }));
    // Four frames have three gaps, so the lower bound is 50 + 3 * 30 = 140 ms. There is no upper
    // bound, which keeps a slow machine from failing the test.
    QVERIFY2(clock.elapsed() >= 50 + 3 * 30, qPrintable(QString::number(clock.elapsed())));
    // A change of the mode app must put nothing on the wire for this type.
    emit ZovApplication::instance()->modeAppChanged(4, 2);
    QVERIFY(m_box.nothingWritten());
    // Calling the timer slot by hand sends one more ready frame, and one only, without the frame
    // 0x84 behind it.
    jeep->onSendReadyTimer();
    QCOMPARE(m_box.written(1), QList<QByteArray>({ kReady }));
}

void tst_Kanvio_Raise_Jeep::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(4).size(), 4);
    QByteArray badCheck = raiseHex(0x7D, "05c000");
    // Flipping the lowest bit of the last byte spoils the check alone. Type, length and data stay
    // those of a good doors frame, so a wrongly accepted copy would add another "20506 3".
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Common doors, Honda's doors (not Jeep's), a bad check, a one-byte key
    // (ignored), common doors.
    const QByteArray stream = raiseHex(0x7D, "05c000") + raiseHex(0x24, "c0") + badCheck + raiseHex(0x01, "11")
            + raiseHex(0x7D, "052000");
    // Five frames go in as one block, so the adapter has to find the frame borders itself. The
    // last doors frame shows that it is back in step after the bad check.
    QVERIFY(m_box.pty().write(stream));
    QCOMPARE(m_box.pty().read(4, 3000), kAck + kAck + kAck + kAck);
    // The door bits are rearranged for the camera: 0x40 gives 1, 0x80 gives 2, 0x10 gives 4 and
    // 0x20 gives 8. So 0xc0 becomes 3 and 0x20 becomes 8.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    // Four acknowledgements were read above; an empty further read shows that the bad frame did
    // not get a fifth.
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
}

// Doors and the angle only through the common decoder; the climate overlay
// never shows.
void tst_Kanvio_Raise_Jeep::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    QTest::newRow("common doors") << raiseHex(0x7D, "05c000") << QStringList("20506 3");
    // The angle is a signed 16-bit value, low byte first: 1c 02 is 0x021c = 540 and gives 40, so
    // 13.5 steps make a degree. In the next row e4 fd is 0xfde4 = -540 and gives -40.
    QTest::newRow("common angle 40") << raiseHex(0x7D, "081c02") << QStringList("20508 0  variant=int:40");
    QTest::newRow("common angle -40") << raiseHex(0x7D, "08e4fd") << QStringList("20508 0  variant=int:-40");
    // One data byte short of the doors frame above, so no report is expected although the door
    // byte itself is there.
    QTest::newRow("0x7d length 2") << raiseHex(0x7D, "0540") << QStringList();
    QTest::newRow("0x24 doors not Jeep's") << raiseHex(0x24, "c0") << QStringList();
    QTest::newRow("0x28 doors not Jeep's") << raiseHex(0x28, "c0") << QStringList();
    QTest::newRow("0x29 angle not Jeep's") << raiseHex(0x29, "9518") << QStringList();
    QTest::newRow("radar not Jeep's") << raiseHex(0x22, "01020304") << QStringList();
    QTest::newRow("climate not Jeep's") << raiseHex(0x21, "c0112c2c000000000000") << QStringList();
}

void tst_Kanvio_Raise_Jeep::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Jeep::keys_data()
{
    QTest::addColumn<quint64>("appState");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x01 (23
    // below) and panel keys on 0x04.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 17, Qt::Key_VolumeUp }, { 18, Qt::Key_VolumeDown }, { 21, Qt::Key_Mode_switch },
        { 26, Qt::Key_Mode_switch }, { 24, Qt::Key_Call }, { 25, Qt::Key_Hangup }, { 28, Qt::Key_MediaNext },
        { 29, Qt::Key_MediaPrevious },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel %d", row.first) << kIdle << keyClickFrames(0x01, row.first) << click(row.second);
    const QList<QPair<quint8, int>> panelKeys = {
        { 1, Qt::Key_LaunchG }, { 2, Qt::Key_VolumeMute }, { 3, Qt::Key_VolumeMute }, { 5, Qt::Key_VolumeDown },
        { 6, Qt::Key_VolumeUp }, { 7, Qt::Key_MediaPrevious }, { 8, Qt::Key_MediaNext },
        { 9, Qt::Key_PowerOff }, { 10, Qt::Key_PowerOff },
    };
    for (const auto &row : panelKeys)
        QTest::addRow("panel %d", row.first) << kIdle << keyClickFrames(0x04, row.first) << click(row.second);

    // The helpers take the data in hex, code first and state second, while the row names give the
    // code in decimal. "1701" is code 23 (0x17) pressed, "1700" the same key released, and a state
    // of 02 means held.
    auto wheel = [](const char *hex) { return raiseHex(0x01, hex); };
    auto panel = [](const char *hex) { return raiseHex(0x04, hex); };
    // There is no press before the held state here, and the repeat is still expected to come
    // through by itself.
    QTest::newRow("25 held hang up") << kIdle << QList<QByteArray>{ wheel("1902"), wheel("1900") }
                                     << QStringList{ repeat(Qt::Key_Hangup), release(Qt::Key_Hangup) };
    QTest::newRow("23 idle: voice") << kIdle << QList<QByteArray>{ wheel("1701"), wheel("1700") }
                                    << click(Qt::Key_VoiceDial);
    QTest::newRow("23 in a call: call") << kInCall << QList<QByteArray>{ wheel("1701"), wheel("1700") }
                                        << click(Qt::Key_Call);
    QTest::newRow("23 ringing: call") << kRinging << QList<QByteArray>{ wheel("1701"), wheel("1700") }
                                      << click(Qt::Key_Call);
    QTest::newRow("22 has no key") << kIdle << QList<QByteArray>{ wheel("1601"), wheel("1600") } << QStringList();
    QTest::newRow("panel 4 has no key") << kIdle << QList<QByteArray>{ panel("0401"), panel("0400") } << QStringList();
    QTest::newRow("key on 0x20 ignored") << kIdle << QList<QByteArray>{ raiseHex(0x20, "1101"), raiseHex(0x20, "1100") }
                                         << QStringList();
    // Written out by hand to show the frame: 2e, type 01, length 01, data 11, check. The check is
    // the inverted sum of type, length and data: 01 + 01 + 11 = 13, inverted ec. The frame is
    // valid, so it is the length that gets it ignored.
    QTest::newRow("key of length 1 ignored") << kIdle << QList<QByteArray>{ QByteArray::fromHex("2e010111ec") }
                                             << QStringList();
    QTest::newRow("common key 8") << kIdle << QList<QByteArray>{ raiseHex(0x7D, "800801"), raiseHex(0x7D, "800800") }
                                  << click(Qt::Key_MediaNext);
}

void tst_Kanvio_Raise_Jeep::keys()
{
    QFETCH(quint64, appState);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    // The tag must be set before the frames are fed, because key 23 chooses between voice and call
    // by it. Rows share the process, so each one sets its own state.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, appState);
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// The call state is read at each key event: pressed during a call, released
// after it.
void tst_Kanvio_Raise_Jeep::voiceKeyAcrossCall()
{
    QVERIFY(adapter());
    KeyLog keys;
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, kInCall);
    Harness::feed(adapter(), { raiseHex(0x01, "1701") });
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, kIdle);
    Harness::feed(adapter(), { raiseHex(0x01, "1700") });
    // The press and the release name different keys, so whoever receives them sees a Call key go
    // down and a VoiceDial key come up.
    QCOMPARE(keys.takeUntilSentinel(false), QStringList({ press(Qt::Key_Call), release(Qt::Key_VoiceDial) }));
}

void tst_Kanvio_Raise_Jeep::learnedKeys()
{
    // Each line is a Qt key in hex, then the group in the upper 16 bits and the code in the lower.
    // 40004 is code 4 of group 0x04 for Key_Left (0x1000012); 10016 is code 0x16 of group 0x01 for
    // Key_Up (0x1000013). The file is written before adapter() creates the adapter.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=40004", "1000013=10016" }));
    QVERIFY(adapter());
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, kIdle);
    KeyLog keys;
    // Codes 4 and 22 have no default key, so the clicks must come from the file. The last pair is
    // code 4 in group 0x01, which was not learned and must not match the entry of group 0x04.
    Harness::feed(adapter(), { raiseHex(0x04, "0401"), raiseHex(0x04, "0400"), raiseHex(0x01, "1601"),
                               raiseHex(0x01, "1600"), raiseHex(0x01, "0401"), raiseHex(0x01, "0400") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left) + click(Qt::Key_Up));
}

void tst_Kanvio_Raise_Jeep::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x30, "JEEP-V1") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("JEEP-V1\n"));
    // In the common frame the first byte 0x8f selects the version and is not part of the text.
    Harness::feed(adapter(), { raise(0x7D, "\x8f" "J2") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("J2\n"));
    // Empty data still rewrites the file, leaving just the line end.
    Harness::feed(adapter(), { raise(0x30, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
}

void tst_Kanvio_Raise_Jeep::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(4).size(), 4);
    // The known text lets the test notice a write by the broken 0x30 frame below.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // The first three are well formed but too short for their type. The others are cut off: one
    // claims two bytes and holds none, one claims five and holds three, one claims three and holds
    // one, and the last ends before its length byte.
    Harness::feed(adapter(), { raiseHex(0x01, "17"), raiseHex(0x04, ""), raiseHex(0x7D, "08"),
                               QByteArray::fromHex("2e0102"), QByteArray::fromHex("2e3005414243"),
                               QByteArray::fromHex("2e7d0305"), QByteArray::fromHex("2e01") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    // feed goes round the pseudo-terminal, so the well-formed short frames bring no
    // acknowledgement here, unlike in acknowledgement().
    QVERIFY(m_box.nothingWritten());
}

// The CAN-box simulator's Jeep profile as the box.
void tst_Kanvio_Raise_Jeep::drivenBySimulator()
{
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, kIdle);
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "jeep" }));
    KeyLog keys;
    // The adapter is fetched through the factory instead of adapter(), and only once the simulator
    // runs, so that its start-up frames find a reader.
    auto *jeep = qobject_cast<Kanvio_Raise_Jeep *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_JEEP));
    QVERIFY(jeep);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 84 enable len=1 data=01 ok" }), qPrintable(printed));
    // The ready frames go out before 0x84, so the text collected up to the enable line already
    // holds all three.
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-JEEP-SIM V1.0\n"));

    sim.write("key 28\n"
              "panel 6\n"
              "doors 30\n"
              "angle -15\n"
              "angle 38\n");
    // The key commands come ahead of the camera commands in the stream, so once three camera
    // events are in, the keys have been handled too.
    QTRY_COMPARE(cameraEvents().size(), 3);
    QCOMPARE(cameraEvents(), QStringList({ "20506 12", "20508 0  variant=int:-15", "20508 0  variant=int:38" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_MediaNext) + click(Qt::Key_VolumeUp));
    QVERIFY(!jeep->airConditionDlg()->isVisible());
    sim.kill();
    // The process is stopped and waited for, because a QProcess destroyed while running prints a
    // warning and blocks.
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application object comes first, so that it exists before the test object and its harness
    // are built and is destroyed after them.
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Jeep tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Jeep.moc"
