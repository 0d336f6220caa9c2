/*
 * Tests the Renault adapter, the one of the three here with a climate overlay and a sub-model
 * frame. Frames from the box must end up as camera events, keys, version text or overlay pictures,
 * and app changes and settings must end up as frames to the box. The number of start-up frames
 * depends on the process's sub-type: six for 1 to 3, otherwise three. Tests that drain exactly
 * three therefore need a process without such a sub-type. One adapter and one overlay serve all
 * rows of a test, so overlay state carries over from row to row.
 */
#include "Kanvio_Raise_Renault.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise Renault adapter (CAN type 14) behind a pseudo-terminal standing
// in for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide); startUp runs
// once more per "CanSubType" (1, 2, 3, 4, -1: only 1 to 3 are sent).
class tst_Kanvio_Raise_Renault : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void audioSource();
    void settingWrite();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void keys_data();
    void keys();
    void learnedKeys();
    void climate_data();
    void climate();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_Renault *adapter();

    Harness m_box{ KANVIO_RAISE_RENAULT };
};

void tst_Kanvio_Raise_Renault::initTestCase()
{
    QVERIFY(m_box.setUp());
}

Kanvio_Raise_Renault *tst_Kanvio_Raise_Renault::adapter()
{
    // One instance for the whole process, made on the first call. learnedKeys() depends on this,
    // as it writes its file before that call.
    static Kanvio_Raise_Renault *adapter = m_box.create<Kanvio_Raise_Renault>();
    return adapter;
}

// Ready three times, then the sub-model {0x10, CanSubType - 1} three times
// for a "CanSubType" of 1 to 3; each frame 30 ms after the one before.
void tst_Kanvio_Raise_Renault::startUp()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Renault *renault = adapter();
    QVERIFY(renault);
    QCOMPARE(renault->metaObject()->className(), "Kanvio_Raise_Renault");
    QCOMPARE(renault->getKanvioType(), 14);
    QList<QByteArray> expected{ kReady, kReady, kReady };
    const int subType = processSubType();
    // The sub-type test sits in the loop condition, so 4 and -1 add nothing and three ready frames
    // remain.
    for (int i = 0; subType >= 1 && subType <= 3 && i < 3; ++i)
        expected << raise(0xEE, QByteArray("\x10", 1) + char(subType - 1));
    // For a sub-type of 3 this is three ready frames and then 10 02 three times, six frames in
    // all.
    QCOMPARE(m_box.written(expected.size()), expected);
    // Six frames have five gaps, at least 50 + 5 * 30 = 200 ms; three frames have two gaps, at
    // least 110 ms.
    QVERIFY2(clock.elapsed() >= 50 + (expected.size() - 1) * 30, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_box.nothingWritten());
    QVERIFY(!renault->airConditionDlg()->isVisible());
}

// 0xC0 {source} on every change of the mode app, by the new app.
void tst_Kanvio_Raise_Renault::audioSource()
{
    QVERIFY(adapter());
    // Three frames are drained, which fits a process that sends no sub-model. With one, the
    // sub-model frames would still be waiting and the first row below would read one of them.
    QCOMPARE(m_box.written(3).size(), 3);
    // Several apps share a source, for example 4, 5, 11, 13 and 19 all give 5. Going from app 4 to
    // app 5 must still send a frame, although the source stays the same.
    const QList<QPair<uint, quint8>> rows = {
        { 0, 0 },   { 1, 0 },   { 2, 8 },  { 3, 11 }, { 4, 5 },  { 5, 5 },   { 6, 1 },  { 7, 8 },
        { 8, 0 },   { 9, 7 },   { 10, 0 }, { 11, 5 }, { 12, 0 }, { 13, 5 },  { 14, 0 }, { 15, 7 },
        { 16, 0 },  { 17, 7 },  { 18, 7 }, { 19, 5 }, { 20, 0 }, { 258, 0 }, { 400, 0 },
    };
    for (const auto &row : rows) {
        emit ZovApplication::instance()->modeAppChanged(row.first, 2);
        // The payload is the single source byte, so app 3 gives a data field of 0b and nothing
        // more.
        QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0xC0, QByteArray(1, char(row.second))) }));
    }
    QVERIFY(m_box.nothingWritten());
}

// 0xC6 {item, data...}: no caller in the system, called here.
void tst_Kanvio_Raise_Renault::settingWrite()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    adapter()->writeSettingData(0x05, "\x01\x02\xff", 3);
    // The length is passed on its own, so a zero byte counts as data and is sent: item 0x11
    // arrives as 11 00.
    adapter()->writeSettingData(0x11, "\x00", 1);
    // A null pointer goes with a length of 0, and the frame then holds the item alone.
    adapter()->writeSettingData(0x22, nullptr, 0);
    QCOMPARE(m_box.written(3), QList<QByteArray>({ raiseHex(0xC6, "050102ff"), raiseHex(0xC6, "1100"),
                                                   raiseHex(0xC6, "22") }));
    QVERIFY(m_box.nothingWritten());
}

// One 0xFF for each valid frame, ignored ones included.
void tst_Kanvio_Raise_Renault::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    QByteArray badCheck = raiseHex(0x28, "c0");
    // The check byte is the last one; changing a single bit of it leaves a frame that is wrong in
    // nothing else.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, GAC's doors (not Renault's), a bad check, a four-byte climate
    // (ignored), doors without data (ignored), doors.
    const QByteArray stream = raiseHex(0x28, "c0") + raiseHex(0x24, "c0") + badCheck
            + raiseHex(0x21, "40040303") + raiseHex(0x28, "") + raiseHex(0x28, "20");
    QVERIFY(m_box.pty().write(stream));
    QCOMPARE(m_box.pty().read(5, 3000), kAck + kAck + kAck + kAck + kAck);
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    // An empty read after the five expected bytes rules out an answer to the bad frame.
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Renault::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Radar through the 1-2-4-6 map.
    QTest::newRow("rear 1 2 3 4") << raiseHex(0x22, "01020304") << QStringList("20505 0  bytes=01020406");
    // None of the four values is in the range 1 to 4, so all become 0, and the report is still
    // sent so that old distances are cleared.
    QTest::newRow("front 5 0 6 ff") << raiseHex(0x23, "050006ff") << QStringList("20504 0  bytes=00000000");
    QTest::newRow("front 4 3 2 1") << raiseHex(0x23, "04030201") << QStringList("20504 0  bytes=06040201");
    // Steering: 15 bits, D0 bit 7 the positive side, 5400 is 40 degrees.
    QTest::newRow("steering +40") << raiseHex(0x30, "9518") << QStringList("20508 0  variant=int:40");
    QTest::newRow("steering -40") << raiseHex(0x30, "1518") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("steering +20") << raiseHex(0x30, "8a8c") << QStringList("20508 0  variant=int:20");
    // 0x79 = 121 steps is under one degree and is cut to 0, which is printed without a variant.
    QTest::newRow("steering -0.9 is 0") << raiseHex(0x30, "0079") << QStringList("20508 0");
    QTest::newRow("steering -7fff") << raiseHex(0x30, "7fff") << QStringList("20508 0  variant=int:-242");
    QTest::newRow("steering +7fff") << raiseHex(0x30, "ffff") << QStringList("20508 0  variant=int:242");
    QTest::newRow("doors 0x28") << raiseHex(0x28, "c0") << QStringList("20506 3");
    // Of 0x1f only the bit 0x10 counts, and it gives 4.
    QTest::newRow("doors rear left") << raiseHex(0x28, "1f") << QStringList("20506 4");
    QTest::newRow("0x24 is not Renault's doors") << raiseHex(0x24, "c0") << QStringList();
    QTest::newRow("0x29 is not Renault's angle") << raiseHex(0x29, "9518") << QStringList();
    QTest::newRow("common doors") << raiseHex(0x7D, "053000") << QStringList("20506 12");
    QTest::newRow("common angle") << raiseHex(0x7D, "08e4fd") << QStringList("20508 0  variant=int:-40");
}

void tst_Kanvio_Raise_Renault::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Renault::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x20.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 0x01, Qt::Key_VolumeUp }, { 0x02, Qt::Key_VolumeDown }, { 0x03, Qt::Key_MediaPrevious },
        { 0x04, Qt::Key_MediaNext }, { 0x06, Qt::Key_VolumeMute }, { 0x07, Qt::Key_Mode_switch },
        { 0x09, Qt::Key_Call }, { 0x0a, Qt::Key_Hangup }, { 0x12, Qt::Key_VoiceDial }, { 0x15, Qt::Key_Back },
        { 0x16, Qt::Key_Enter },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel 0x%02x", row.first) << keyClickFrames(0x20, row.first) << click(row.second);

    auto wheel = [](const char *hex) { return raiseHex(0x20, hex); };
    // The three states in order: 01 pressed, 02 held, 00 released. The held frame gives a repeat
    // and not a second press.
    QTest::newRow("0x16 held enter") << QList<QByteArray>{ wheel("1601"), wheel("1602"), wheel("1600") }
                                     << QStringList{ press(Qt::Key_Enter), repeat(Qt::Key_Enter),
                                                     release(Qt::Key_Enter) };
    QTest::newRow("0x05 has no key") << QList<QByteArray>{ wheel("0501"), wheel("0500") } << QStringList();
    // Code 0x20 with a second byte of 04 gives no clicks, so the byte is not taken as a number of
    // steps.
    QTest::newRow("0x20 is no knob here") << QList<QByteArray>{ wheel("2004") } << QStringList();
}

void tst_Kanvio_Raise_Renault::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// A learned key for code 5 (the defaults give way to learned keys); while
// learning, keys reach the key manager.
void tst_Kanvio_Raise_Renault::learnedKeys()
{
    // Group 0x20 and code 5 for Key_Left (0x1000012). The default table has no entry for code 5.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=200005" }));
    QVERIFY(adapter());
    KeyLog keys;
    // The second pair is code 2, volume down by default. It must stay silent, because a learned
    // file replaces the defaults as a whole.
    Harness::feed(adapter(), { raiseHex(0x20, "0501"), raiseHex(0x20, "0500"), raiseHex(0x20, "0201"),
                               raiseHex(0x20, "0200") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left));

    // Bit 0x1000 turns learning on for the frames that follow.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    Harness::feed(adapter(), { raiseHex(0x20, "1501") });
    // Code 0x15 is Back in the default table. While learning it is only reported, and the check
    // below confirms that no key event goes out with it.
    QCOMPARE(learnedReports(), QStringList({ "group 0x20 code 0x15" }));
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
}

void tst_Kanvio_Raise_Renault::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0: 0x80 outside air (else 0x10 inside), 0x40 A/C, 0x08 automatic,
    // 0x01 defrosting; D1 bits 0 1 2 direction 4 2 1; D2 the fan (0 off);
    // D3 D4 half degrees, 0xFE LO, 0xFF HI, 0 empty. Rows run in order on
    // one overlay.
    QTest::newRow("22.5 and 16.0")
            << raiseHex(0x21, "5004032d20") << "on ac mode=dir1.png fan=fengliang3.png circ=nei.png 22.5°C 16.0°C shown";
    // placeholder
    QTest::newRow("LO and HI, outside air, direction 7")
            << raiseHex(0x21, "000705feff") << "on mode=dir7.png fan=fengliang5.png circ=wai.png LO HI shown";
    // 0xc0 is 0x80 and 0x40 together: A/C is on and the circulation picture is autoxunhuan, not
    // wai. Bit 0 of the second byte gives direction 4. The left temperature is 00 and so empty,
    // which leaves two spaces in the text; 2d is 45 half degrees, 22.5.
    QTest::newRow("0x80 is the automatic circulation")
            << raiseHex(0x21, "c00101002d") << "on ac mode=dir4.png fan=fengliang1.png circ=autoxunhuan.png  22.5°C shown";
    // This row also prepares the next one by putting fan picture 8 on the overlay. 33 is 51 half
    // degrees, 25.5.
    QTest::newRow("direction 2") << raiseHex(0x21, "1002083334")
                                 << "on mode=dir2.png fan=fengliang8.png circ=nei.png 25.5°C 26.0°C shown";
    // Depends on the row before: 9 has no picture, so the 8 set there must still be showing. Run
    // alone or in another order, this row would not find it.
    QTest::newRow("fan 9 has no picture: the last stays")
            << raiseHex(0x21, "1002093334") << "on mode=dir2.png fan=fengliang8.png circ=nei.png 25.5°C 26.0°C shown";
    // Defrosting wins over the other fields: direction byte 04 and fan 04 are both present, yet
    // the mode is defrosting and the fan is hidden.
    QTest::newRow("defrosting") << raiseHex(0x21, "0104040101")
                                << "on mode=defrosting.png fan=hidden circ=wai.png 0.5°C 0.5°C shown";
    // In automatic mode the direction byte 07 and the fan value 02 are not shown; both pictures
    // are the automatic ones.
    QTest::newRow("automatic: no direction")
            << raiseHex(0x21, "0807022c2c") << "on mode=auto.png fan=fengliangauto.png circ=wai.png 22.0°C 22.0°C shown";
    // With the fan at 0 the state is off, without mode and fan pictures, but the overlay is still
    // brought up to show it.
    QTest::newRow("fan 0 is off") << raiseHex(0x21, "0000000000") << "off circ=wai.png   shown";
}

void tst_Kanvio_Raise_Renault::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    // Hiding the overlay first means that "shown" in the result was caused by this frame. The
    // pictures are kept, which the row for fan 9 needs.
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
}

// 0x7F: the data but its last byte.
void tst_Kanvio_Raise_Renault::versionFile()
{
    QVERIFY(adapter());
    // The length 9 is given so that the closing zero byte is part of the data; it is the byte that
    // gets dropped.
    Harness::feed(adapter(), { raise(0x7F, QByteArray("REN-V1.4\0", 9)) });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("REN-V1.4\n"));
    // The last byte is dropped whatever it is, so a single character leaves an empty line.
    Harness::feed(adapter(), { raise(0x7F, "X") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // This puts text back into the file, so that the rewrite by the empty frame below can be seen.
    Harness::feed(adapter(), { raise(0x7F, "AB") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("A\n"));
    Harness::feed(adapter(), { raise(0x7F, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // 0x30 is the steering angle here, not a version.
    Harness::feed(adapter(), { raise(0x30, "VX") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
}

// Frames shorter than their type reads, and frames whose length byte claims
// more than they hold, do nothing.
void tst_Kanvio_Raise_Renault::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // Six well-formed frames come first, each too short for its type. Of the cut-off ones,
    // 2e20020101 and 2e2105400403032d hold all their data and lack just the check byte; accepted,
    // they would give a volume key and open the overlay.
    Harness::feed(adapter(), { raiseHex(0x20, "01"), raiseHex(0x21, "40040303"), raiseHex(0x22, "010203"),
                               raiseHex(0x23, ""), raiseHex(0x28, ""), raiseHex(0x30, "95"),
                               QByteArray::fromHex("2e2802"), QByteArray::fromHex("2e20020101"),
                               QByteArray::fromHex("2e7f05414243"), QByteArray::fromHex("2e2105400403032d"),
                               QByteArray::fromHex("2e28") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    // feed does not use the serial path, so even the well-formed frames draw no acknowledgement
    // here.
    QVERIFY(m_box.nothingWritten());
}

// The CAN-box simulator's Renault profile as the box.
void tst_Kanvio_Raise_Renault::drivenBySimulator()
{
    // The harness is prepared and the simulator started before the factory creates the adapter, so
    // the box is listening when the first ready frame goes out.
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "renault" }));
    KeyLog keys;
    auto *renault = qobject_cast<Kanvio_Raise_Renault *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_RENAULT));
    QVERIFY(renault);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 81 ready len=1 data=01 ok" }, 3), qPrintable(printed));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-RENAULT-SIM V1.0\n"));
    // The sub-model as the box decodes it, only for the sub-types it takes.
    const QString subModel = QStringLiteral("box: sub-model 0x%1").arg(processSubType() - 1, 2, 16, QLatin1Char('0'));
    // Outside 1 to 3 the expected number is 0, so the wait below asks for nothing and the count at
    // the end of the test does the real check.
    const int subModels = processSubType() >= 1 && processSubType() <= 3 ? 3 : 0;
    QVERIFY2(Harness::waitPrinted(sim, printed, { subModel }, subModels), qPrintable(printed));
    // App 19 maps to source 5, as in audioSource().
    emit ZovApplication::instance()->modeAppChanged(19, 2);
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: audio source 5" }), qPrintable(printed));

    sim.write("key 0x16\n"
              "radar rear 1 2 3 4\n"
              "radar front 4 0 0 1\n"
              "doors 80\n"
              "angle -25\n"
              "angle 12\n"
              "climate 22.5 24 fan 4\n");
    AirConditionDlg *dialog = renault->airConditionDlg();
    // Climate is the last command sent, so once its temperatures are on the overlay the earlier
    // commands have been handled, and the checks below need no waiting of their own.
    QTRY_COMPARE(overlayTemperatures(dialog), QString::fromUtf8("22.5°C|24.0°C"));
    QCOMPARE(overlayState(dialog), QString::fromUtf8("on ac mode=dir1.png fan=fengliang4.png circ=nei.png "
                                                     "22.5°C 24.0°C shown"));
    // The events keep the order of the commands. The front distances 4 0 0 1 become 06 00 00 01,
    // and doors 80 becomes 2.
    QCOMPARE(cameraEvents(), QStringList({ "20505 0  bytes=01020406", "20504 0  bytes=06000001", "20506 2",
                                           "20508 0  variant=int:-25", "20508 0  variant=int:12" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Enter));
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("renault-climate-simulator.png"));
    // Output that arrived since the last wait is added first, so that a late sub-model line is
    // counted too: exactly three for sub-types 1 to 3, and none otherwise.
    printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
    QCOMPARE(printed.count(QStringLiteral("box: sub-model")), subModels);
    sim.kill();
    // Waits for the killed process to end before the QProcess object is destroyed.
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application must outlive the test object, so it is declared first and destroyed last.
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Renault tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Renault.moc"
