/*
 * Feeds the adapter the frames of this car's box and compares the resulting camera messages, key
 * events, climate overlay and version file with expected text. The start-up exchange matters more
 * here, because the sub-model it settles decides how steering frames are decoded; adapter()
 * therefore waits for it before handing the adapter out. Rows tied to a sub-model are added
 * through newRow(), so a process gets those for its own "CanSubType". Climate rows run on one
 * shared overlay, and some expect what an earlier row left there.
 */
#include "Kanvio_Raise_Haval.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise Haval adapter (CAN type 11) behind a pseudo-terminal standing in
// for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide); the scenarios
// that depend on the car's sub-model run once more per "CanSubType" (4, 8,
// 12: the other steering form), and their table rows belong to one.
class tst_Kanvio_Raise_Haval : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void radarLevels();
    void keys_data();
    void keys();
    void learnedKeys();
    void keysAtKeyManager();
    void climate_data();
    void climate();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_Haval *adapter();

    // Names the adapter type the harness has to create and keeps the pseudo-terminal for as long
    // as the test object lives.
    Harness m_box{ KANVIO_RAISE_HAVAL };
};

void tst_Kanvio_Raise_Haval::initTestCase()
{
    // When this fails Qt Test skips the scenarios, which would all lack a box to talk to.
    QVERIFY(m_box.setUp());
}

Kanvio_Raise_Haval *tst_Kanvio_Raise_Haval::adapter()
{
    // Once the start-up read the sub-model (until then the 16-bit steering
    // form applies).
    static Kanvio_Raise_Haval *adapter = [this] {
        Kanvio_Raise_Haval *haval = m_box.create<Kanvio_Raise_Haval>();
        // qWaitFor() keeps the event loop running, so the start-up can go on while this waits up
        // to 5 seconds. On a timeout the result is null and stays null for the process, so each
        // scenario fails at its QVERIFY instead of decoding angles in the wrong form. The cast
        // gives both returns the same type, which the lambda needs.
        if (haval && !QTest::qWaitFor([haval] { return haval->subModel() == processSubType(); }, 5000))
            return static_cast<Kanvio_Raise_Haval *>(nullptr);
        return haval;
    }();
    return adapter;
}

// Ready three times, then the sub-model three times (0 too).
void tst_Kanvio_Raise_Haval::startUp()
{
    QElapsedTimer clock;
    // Has to run before adapter() is called, as that call already waits for part of the start-up.
    clock.start();
    Kanvio_Raise_Haval *haval = adapter();
    QVERIFY(haval);
    QCOMPARE(haval->metaObject()->className(), "Kanvio_Raise_Haval");
    QCOMPARE(haval->getKanvioType(), 11);
    // The configured number itself is the code sent, with no list in between: sub-type 12 goes out
    // as 0x0c.
    const QByteArray subModel = raise(0x85, QByteArray(1, char(processSubType())));
    QCOMPARE(m_box.written(6), QList<QByteArray>({ kReady, kReady, kReady, subModel, subModel, subModel }));
    // Six frames have five gaps, so at least 50 + 5 * 30 = 200 ms pass.
    QVERIFY2(clock.elapsed() >= 50 + 5 * 30, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(haval->subModel(), quint8(processSubType()));
    // After the third sub-model frame the adapter falls silent.
    QCOMPARE(m_box.written(1, 300), QList<QByteArray>());
}

void tst_Kanvio_Raise_Haval::acknowledgement()
{
    QVERIFY(adapter());
    // Clears the six start-up frames from the line, so that the acknowledgements are the next
    // thing read.
    QCOMPARE(m_box.written(6).size(), 6);
    QByteArray badCheck = raiseHex(0x28, "c0");
    // Changes the check byte alone and leaves the door data intact, so a door event from this
    // frame would mean the check was not applied.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, a type Haval does not handle (Toyota's doors), a bad check, a
    // one-byte angle (ignored, acknowledged), doors.
    const QByteArray stream = raiseHex(0x28, "c0") + raiseHex(0x24, "c0") + badCheck + raiseHex(0x30, "0a")
            + raiseHex(0x28, "20");
    QVERIFY(m_box.pty().write(stream));
    // Four answers for five frames. The one-byte angle is acknowledged although it has no effect,
    // and the frame with the damaged check stays unanswered.
    QCOMPARE(m_box.pty().read(4, 3000), kAck + kAck + kAck + kAck);
    // Bits 6 and 7 are worth 1 and 2, so 0xc0 gives 3, and bit 5 is worth 8. The 0x24 frame also
    // holds 0xc0 but must not count as doors on this car.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
}

void tst_Kanvio_Raise_Haval::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    for (int sub : { 0, 4, 8, 12 }) {
        // newRow() can return null when the row belongs to another sub-model's process, so each
        // result is tested before data is streamed into it.
        if (QTestData *r = newRow(sub, "front 2 5 6 200"))
            *r << raiseHex(0x27, "020506c8") << QStringList("20504 0  bytes=02050606");
        if (QTestData *r = newRow(sub, "rear 0 1 7 ff"))
            *r << raiseHex(0x26, "000107ff") << QStringList("20505 0  bytes=00010606");
        if (QTestData *r = newRow(sub, "doors front right"))
            *r << raiseHex(0x28, "80") << QStringList("20506 2");
        // The common 0x7D frame carries the doors after the byte 05, with the same bits as 0x28:
        // 0x30 is 4 + 8 = 12.
        if (QTestData *r = newRow(sub, "common doors"))
            *r << raiseHex(0x7D, "05300000") << QStringList("20506 12");
    }
    // Steering, sub-models 4, 8 and 12: unsigned twentieths, D1 bit 0 the side.
    for (int sub : { 4, 8, 12 }) {
        // 255 / 20 is 12, too little for one unit of the reported angle, so the result is 0
        // although the side bit is set.
        if (QTestData *r = newRow(sub, "raw 255 gives 0"))
            *r << raiseHex(0x30, "00ff") << QStringList("20508 0");
        // The high byte comes first: 0x5000 is 20480, and 20480 / 20 = 1024 is reported as 80. Bit
        // 0 is clear, which makes it negative.
        if (QTestData *r = newRow(sub, "raw 20480 gives -80"))
            *r << raiseHex(0x30, "5000") << QStringList("20508 0  variant=int:-80");
        // One more than the row above sets the side bit and changes the sign, while 20481 / 20 is
        // still 1024.
        if (QTestData *r = newRow(sub, "raw 20481 gives 80"))
            *r << raiseHex(0x30, "5001") << QStringList("20508 0  variant=int:80");
        // 65535 / 20 is 3276, reported as 256, so the value is neither taken as signed nor
        // limited.
        if (QTestData *r = newRow(sub, "raw 65535, past 16 bits of degrees"))
            *r << raiseHex(0x30, "ffff") << QStringList("20508 0  variant=int:256");
        if (QTestData *r = newRow(sub, "extra data ignored"))
            *r << raiseHex(0x30, "500100") << QStringList("20508 0  variant=int:80");
    }
    // Other sub-models: signed D0 D1.
    if (QTestData *r = newRow(0, "s 2750 gives 20"))
        *r << raiseHex(0x30, "0abe") << QStringList("20508 0  variant=int:20");
    // 2750 counts give 20, which is 137.5 counts for one unit. The sign is kept here, not turned
    // round.
    if (QTestData *r = newRow(0, "s -2750 gives -20"))
        *r << raiseHex(0x30, "f542") << QStringList("20508 0  variant=int:-20");
    // The same bytes give 80 on sub-models 4, 8 and 12, so this row shows which form is in use:
    // 20481 / 137.5 is 148.9, cut to 148.
    if (QTestData *r = newRow(0, "s 20481 gives 148"))
        *r << raiseHex(0x30, "5001") << QStringList("20508 0  variant=int:148");
    if (QTestData *r = newRow(0, "s -32768"))
        *r << raiseHex(0x30, "8000") << QStringList("20508 0  variant=int:-238");
    if (QTestData *r = newRow(0, "nobody's type"))
        *r << raiseHex(0x29, "7c01") << QStringList();
}

void tst_Kanvio_Raise_Haval::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
}

void tst_Kanvio_Raise_Haval::radarLevels()
{
    QVERIFY(adapter());
    // Runs through all the byte values, so the limit is also checked from 128 up, where a signed
    // byte would be negative.
    for (int raw = 0; raw < 256; ++raw)
        QCOMPARE(int(adapter()->transRadarLevel(uchar(raw))), qMin(raw, 6));
}

void tst_Kanvio_Raise_Haval::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x21 and panel keys on 0x22.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 0x01, Qt::Key_VolumeUp }, { 0x02, Qt::Key_VolumeDown }, { 0x07, Qt::Key_Mode_switch },
        { 0x09, Qt::Key_Call }, { 0x0a, Qt::Key_Hangup }, { 0x0b, Qt::Key_MediaPrevious },
        { 0x0c, Qt::Key_MediaNext }, { 0x0d, Qt::Key_VoiceDial }, { 0x0e, Qt::Key_VolumeMute },
    };
    // Each table entry becomes a row of its own, named after its code, so a failure points to one
    // key.
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel 0x%02x", row.first) << keyClickFrames(0x21, row.first) << click(row.second);
    const QList<QPair<quint8, int>> panelKeys = {
        { 0x01, Qt::Key_PowerOff }, { 0x07, Qt::Key_Launch0 }, { 0x09, Qt::Key_LaunchH },
        { 0x21, Qt::Key_VolumeUp }, { 0x22, Qt::Key_VolumeDown }, { 0x29, Qt::Key_MediaPrevious },
        { 0x30, Qt::Key_MediaNext }, { 0x31, Qt::Key_Mode_switch }, { 0x32, Qt::Key_Home },
        { 0x33, Qt::Key_Call }, { 0x34, Qt::Key_Hangup }, { 0x35, Qt::Key_Launch2 },
        { 0x36, Qt::Key_VoiceDial }, { 0x3a, Qt::Key_Back }, { 0x3c, Qt::Key_Launch3 }, { 0x40, Qt::Key_Up },
        { 0x41, Qt::Key_Down }, { 0x42, Qt::Key_Left }, { 0x43, Qt::Key_Right }, { 0x44, Qt::Key_Enter },
    };
    for (const auto &row : panelKeys)
        QTest::addRow("panel 0x%02x", row.first) << keyClickFrames(0x22, row.first) << click(row.second);

    // As with the panel below, the data is the key code and then its state: 01 pressed, 02 held,
    // 00 released.
    auto wheel = [](const char *hex) { return raiseHex(0x21, hex); };
    auto panel = [](const char *hex) { return raiseHex(0x22, hex); };
    QTest::newRow("wheel 0x0e held mute") << QList<QByteArray>{ wheel("0e01"), wheel("0e02"), wheel("0e00") }
                                          << QStringList{ press(Qt::Key_VolumeMute), repeat(Qt::Key_VolumeMute),
                                                          release(Qt::Key_VolumeMute) };
    QTest::newRow("wheel 0x03 has no key") << QList<QByteArray>{ wheel("0301"), wheel("0300") } << QStringList();
    // The held state comes without a press before it, and the adapter passes it on as a repeat
    // without adding a press.
    QTest::newRow("panel 0x3a held back") << QList<QByteArray>{ panel("3a02"), panel("3a00") }
                                          << QStringList{ repeat(Qt::Key_Back), release(Qt::Key_Back) };
    QTest::newRow("panel 0x02 has no key") << QList<QByteArray>{ panel("0201"), panel("0200") } << QStringList();
    // 0x33: five steps right, whatever the data.
    QTest::newRow("knob step") << QList<QByteArray>{ raiseHex(0x33, "01") }
                               << click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right)
                                          + click(Qt::Key_Right) + click(Qt::Key_Right);
    // A complete frame with no data still counts as a knob step, since this type needs none.
    QTest::newRow("knob step without data") << QList<QByteArray>{ raiseHex(0x33, "") }
                                            << click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right)
                                                       + click(Qt::Key_Right) + click(Qt::Key_Right);
}

void tst_Kanvio_Raise_Haval::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    // A held press then a repeat are two entries here.
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

void tst_Kanvio_Raise_Haval::learnedKeys()
{
    // Both sides are hex: 1000012 is Qt::Key_Left and 210003 is group 0x21, code 3; 1000013 is
    // Qt::Key_Up and 220002 is group 0x22, code 2. It is written before the adapter is created.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=210003", "1000013=220002" }));
    QVERIFY(adapter());
    KeyLog keys;
    // Codes 3 and 2 have no default key and act through the learned table. Wheel 1 would be volume
    // up by default but gives nothing, as defaults are off once keys have been learned.
    Harness::feed(adapter(), { raiseHex(0x21, "0301"), raiseHex(0x21, "0300"), raiseHex(0x22, "0201"),
                               raiseHex(0x22, "0200"), raiseHex(0x21, "0101"), raiseHex(0x21, "0100") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left) + click(Qt::Key_Up));
}

void tst_Kanvio_Raise_Haval::keysAtKeyManager()
{
    QVERIFY(adapter());
    // The bit 0x1000 switches learning on before the keys arrive.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    KeyLog keys;
    // Without learning these would be the call and enter keys. The knob is not a key that can be
    // learned, so it still turns, five steps even with a data byte of 0.
    Harness::feed(adapter(), { raiseHex(0x21, "0901"), raiseHex(0x22, "4401"), raiseHex(0x33, "00") });
    QCOMPARE(learnedReports(), QStringList({ "group 0x21 code 0x9", "group 0x22 code 0x44" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right)
                                                   + click(Qt::Key_Right) + click(Qt::Key_Right));
}

void tst_Kanvio_Raise_Haval::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0: on 0x80, A/C 0x40, recirculation 0x20, automatic 0x08, defrost
    // 0x01. D1 & 0x0F direction, D2 fan, D3 D4 temperatures (0x74 is 18.0).
    // Rows run in order on one overlay.
    QTest::newRow("18.0 and 32.0")
            << raiseHex(0x23, "c00103749000") << "on ac mode=dir2.png fan=fengliang3.png circ=wai.png 18.0°C 32.0°C shown";
    // D2 is limited to 7, the highest level, so 9 shows fengliang7.png. 0x70 is 16.0, the lowest
    // temperature, and 0xff is HI.
    QTest::newRow("16.0 and HI, fan 9 is 7")
            << raiseHex(0x23, "a0020970ff00")
            << "on mode=dir3.png fan=fengliang7.png circ=nei.png 16.0°C HI shown";
    // Temperatures run in half degrees from 0x70 to 0x90: 0x74 is 16 + 4 * 0.5 = 18.0. 0x6f lies
    // just below that range and leaves the text empty, hence the two spaces.
    QTest::newRow("LO, 0x6f nothing")
            << raiseHex(0x23, "800301006f00") << "on mode=dir1.png fan=fengliang1.png circ=wai.png LO  shown";
    QTest::newRow("0x91 nothing, 0x75 18.5")
            << raiseHex(0x23, "800402917500") << "on mode=dir5.png fan=fengliang2.png circ=wai.png  18.5°C shown";
    QTest::newRow("direction 5")
            << raiseHex(0x23, "800502747400") << "on mode=dir4.png fan=fengliang2.png circ=wai.png 18.0°C 18.0°C shown";
    QTest::newRow("direction 6")
            << raiseHex(0x23, "800602747400") << "on mode=dir6.png fan=fengliang2.png circ=wai.png 18.0°C 18.0°C shown";
    QTest::newRow("direction 7")
            << raiseHex(0x23, "800702747400") << "on mode=dir7.png fan=fengliang2.png circ=wai.png 18.0°C 18.0°C shown";
    // Direction 8 and fan 0 leave the pictures alone, so dir7.png and level 2 come from the row
    // before and this row cannot run by itself.
    QTest::newRow("direction 8 keeps it, fan 0 keeps it")
            << raiseHex(0x23, "800800747400") << "on mode=dir7.png fan=fengliang2.png circ=wai.png 18.0°C 18.0°C shown";
    // The automatic bit 0x08 outranks D1 and D2: direction 6 and fan 9 are not shown, and the
    // circulation picture changes to automatic as well.
    QTest::newRow("automatic: no fan level")
            << raiseHex(0x23, "c80609747400") << "on ac mode=auto.png fan=fengliangauto.png circ=autoxunhuan.png 18.0°C 18.0°C shown";
    // Bit 0 of D0 replaces the picture of direction 1 and hides the fan although D2 holds 4.
    QTest::newRow("defrost")
            << raiseHex(0x23, "810104767600") << "on mode=defrosting.png fan=hidden circ=wai.png 19.0°C 19.0°C shown";
    // With bit 0x80 clear the frame still opens the overlay and updates its temperatures.
    QTest::newRow("off") << raiseHex(0x23, "000104787800") << "off circ=wai.png 20.0°C 20.0°C shown";
}

void tst_Kanvio_Raise_Haval::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    // Hidden before each row, because the overlay may still be open from the previous one and
    // "shown" would then prove nothing.
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
}

// Version 0x7F: the data but its last byte; without data an empty text.
void tst_Kanvio_Raise_Haval::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x7F, "HV-1.2X") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("HV-1.2\n"));
    // The single byte is the last one and is dropped, so the file holds just the line end.
    Harness::feed(adapter(), { raise(0x7F, "A") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // Puts a text into the file first; without it the empty result below could be left over from
    // the frame before.
    Harness::feed(adapter(), { raise(0x7F, "HV-2") });
    Harness::feed(adapter(), { raise(0x7F, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // 0x30 is the angle here, not a version.
    Harness::feed(adapter(), { raise(0x30, "AB") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
}

void tst_Kanvio_Raise_Haval::shortFramesIgnored()
{
    QVERIFY(adapter());
    // Lets the start-up finish before the frames are fed.
    QCOMPARE(m_box.written(6).size(), 6);
    // Still finding this text at the end proves that the cut-off version frame was not written.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // Most of these frames are complete but short of data, such as three of the four radar
    // distances or four climate bytes. The last three announce more data than follows. The cut-off
    // 0x33 must give no steps, unlike the complete frame without data, so it is the wrong length
    // that rules it out.
    Harness::feed(adapter(), { raiseHex(0x21, "01"), raiseHex(0x22, ""), raiseHex(0x27, "010203"),
                               raiseHex(0x26, "01"), raiseHex(0x30, "0a"), raiseHex(0x30, ""), raiseHex(0x28, ""),
                               raiseHex(0x23, "c0010374"), QByteArray::fromHex("2e3302"),
                               QByteArray::fromHex("2e7f0541"), QByteArray::fromHex("2e2802") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
}

// The CAN-box simulator's Haval profile as the box; it encodes the angle in
// the form of the sub-model the adapter sent it.
void tst_Kanvio_Raise_Haval::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    // The simulator has to be running before the adapter is fetched below, because the sub-model
    // it learns at start-up sets the form of its angles.
    QVERIFY(m_box.startSimulator(sim, { "--profile", "haval" }));
    KeyLog keys;
    auto *haval = qobject_cast<Kanvio_Raise_Haval *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_HAVAL));
    QVERIFY(haval);
    QString printed;
    // Padded to two hex digits to match the printed line; sub-type 12 is looked for as 0x0c.
    const QString subModel = QStringLiteral("box: sub-model 0x%1").arg(processSubType(), 2, 16, QLatin1Char('0'));
    // Waits for three such lines, one for each time the adapter sends its sub-model.
    QVERIFY2(Harness::waitPrinted(sim, printed, { subModel }, 3), qPrintable(printed));
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-HAVAL-SIM V1.0\n"));

    sim.write("key 0x0c\n"
              "panel 0x32\n"
              "knob\n"
              "radar rear 2 5 6 200\n"
              "doors 40\n"
              "angle -33\n"
              "angle 80\n"
              "climate 19.5 16 fan 6\n");
    AirConditionDlg *dialog = haval->airConditionDlg();
    // Climate was written last, so when its temperatures appear the other commands have gone
    // through.
    QTRY_COMPARE(overlayTemperatures(dialog), QString::fromUtf8("19.5°C|16.0°C"));
    QCOMPARE(overlayState(dialog), QString::fromUtf8("on ac mode=dir1.png fan=fengliang6.png circ=wai.png "
                                                     "19.5°C 16.0°C shown"));
    // Both angles have to come back as they were typed, whichever form the sub-model uses. 0x40 is
    // bit 6, worth 1, and the distance of 200 is limited to 6.
    QCOMPARE(cameraEvents(), QStringList({ "20505 0  bytes=02050606", "20506 1", "20508 0  variant=int:-33",
                                           "20508 0  variant=int:80" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_MediaNext) + click(Qt::Key_Home) + click(Qt::Key_Right)
                     + click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right) + click(Qt::Key_Right));
    // The sub-type is part of the name, since this scenario is run for several and the pictures
    // would otherwise overwrite each other.
    Harness::saveShot(ZovWindowManager::instance(),
                      QStringLiteral("haval-climate-simulator-%1.png").arg(processSubType()));
    sim.kill();
    // Waits for the killed process to end before the QProcess object goes out of scope.
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    // Comes after the application object and is therefore destroyed before it, together with its
    // harness.
    tst_Kanvio_Raise_Haval tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Haval.moc"
