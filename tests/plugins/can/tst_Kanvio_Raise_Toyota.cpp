/*
 * Checks what the adapter sends to the box and what it makes of the frames it gets, comparing both
 * with expected byte strings and event texts. Start-up frames, acknowledgements and source frames
 * are read back from the box side through m_box, while most decoding scenarios hand frames to the
 * adapter with Harness::feed. Results are then picked up from the recorded camera and 360 view
 * events, the key log, the climate overlay and the version file. The last scenario runs the whole
 * path against a simulator process. A scenario that checks outgoing frames first reads the three
 * ready frames, or they would be taken for the answer it waits for.
 */
#include "Kanvio_Raise_Toyota.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

#include "AppIdDefine.h"

using namespace RaiseTest;

// The Raise Toyota adapter (CAN type 9) behind a pseudo-terminal standing in
// for the box; apps 8, 12 and 25 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide).
class tst_Kanvio_Raise_Toyota : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before any scenario and skips them all if it fails, so the scenarios can
    // count on the harness being set up.
    void initTestCase();

    void startUp();
    void startUpWithOEMSound();
    void acknowledgement();
    void reportsToCamera_data();
    void reportsToCamera();
    void keys_data();
    void keys();
    void learnedKeys();
    void keysAtKeyManager();
    void climate_data();
    void climate();
    void climateShownOnChange();
    void view360_data();
    void view360();
    void audioSource();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    // The extra text has an effect only on the first call in a process; see the static in the
    // definition.
    Kanvio_Raise_Toyota *adapter(const QByteArray &productExtra = QByteArray());

    Harness m_box{ KANVIO_RAISE_TOYOTA };
};

void tst_Kanvio_Raise_Toyota::initTestCase()
{
    QVERIFY(m_box.setUp());
}

// The process's adapter, made on first use.
Kanvio_Raise_Toyota *tst_Kanvio_Raise_Toyota::adapter(const QByteArray &productExtra)
{
    // Initialised once, so a later call returns the same adapter and drops its productExtra. A
    // scenario that needs a setting must pass it in its very first call.
    static Kanvio_Raise_Toyota *adapter = m_box.create<Kanvio_Raise_Toyota>(productExtra);
    return adapter;
}

void tst_Kanvio_Raise_Toyota::startUp()
{
    // Started before the adapter is made, so that the wait ahead of the first frame is part of the
    // measured time.
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Toyota *toyota = adapter();
    QVERIFY(toyota);
    QCOMPARE(toyota->metaObject()->className(), "Kanvio_Raise_Toyota");
    QCOMPARE(toyota->getKanvioType(), 9);
    QVERIFY(!toyota->isOEMSoundEnabled());

    // Ready three times, 30 ms apart, and no car-sound command.
    QCOMPARE(m_box.written(3), QList<QByteArray>({ kReady, kReady, kReady }));
    // 50 ms before the first frame and two gaps of 30 ms make at least 110 ms. It is a lower bound
    // only, so a slow machine does not fail it.
    QVERIFY2(clock.elapsed() >= 50 + 2 * 30, qPrintable(QString::number(clock.elapsed())));
    // Listens 400 ms more, far longer than one gap, to catch a fourth ready or a car-sound frame
    // that should not come.
    QCOMPARE(m_box.written(1, 400), QList<QByteArray>());
    QCOMPARE(AppTitleFromAppId(513), QStringLiteral("360"));
}

void tst_Kanvio_Raise_Toyota::startUpWithOEMSound()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Toyota *toyota = adapter("EnableOEMSound=1\n");
    QVERIFY(toyota);
    QVERIFY(toyota->isOEMSoundEnabled());
    // With the setting on, three car-sound frames follow the ready frames, in this order and at
    // the same pace: six frames have five gaps, hence at least 50 + 150 = 200 ms.
    QCOMPARE(m_box.written(6), QList<QByteArray>({ kReady, kReady, kReady, raiseHex(0x84, "0801"),
                                                   raiseHex(0x84, "0901"), raiseHex(0x84, "072a") }));
    QVERIFY2(clock.elapsed() >= 50 + 5 * 30, qPrintable(QString::number(clock.elapsed())));

    // Switching off at run time sends sub-command 08 again, with 00 in place of the 01 sent at
    // start-up.
    toyota->enableOEMSound(false);
    QCOMPARE(m_box.written(1), QList<QByteArray>({ raiseHex(0x84, "0800") }));
}

void tst_Kanvio_Raise_Toyota::acknowledgement()
{
    QVERIFY(adapter());
    // Takes the start-up frames off the line, so that the reads below see acknowledgements only.
    QCOMPARE(m_box.written(3).size(), 3);
    QByteArray badCheck = raiseHex(0x24, "c0");
    // Flips one bit of the check byte and leaves type, length and data alone, so the check is the
    // sole reason to refuse this frame.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, a type nobody handles, a bad check, a short key frame (ignored,
    // acknowledged), doors again.
    const QByteArray stream = raiseHex(0x24, "c0") + raiseHex(0x55, "01") + badCheck + raiseHex(0x20, "01")
            + raiseHex(0x24, "40");
    QVERIFY(m_box.pty().write(stream));
    // Five frames go in and four acknowledgements come out: the one with the bad check gets none.
    // The unhandled type and the short key frame do, since acknowledging depends on a valid frame
    // and not on its use.
    QCOMPARE(m_box.pty().read(4, 3000), kAck + kAck + kAck + kAck);
    // 0xc0 has both front door bits and gives 3, then 0x40 gives 1. The wait is needed because the
    // frames arrive through the pseudo-terminal.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 1" }));
    // Makes sure that no fifth acknowledgement arrives late.
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
}

void tst_Kanvio_Raise_Toyota::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // The common decoder first.
    QTest::newRow("common doors") << raiseHex(0x7D, "05c000") << QStringList("20506 3");
    // The angle is a signed 16-bit value, low byte first: e4 fd is 0xfde4 = -540, reported as -40.
    // The sign is kept here, unlike on 0x29 below.
    QTest::newRow("common angle -40") << raiseHex(0x7D, "08e4fd") << QStringList("20508 0  variant=int:-40");
    // Radar levels 1..5 to 1, 2, 4, 5, 6; front radar only its outer sensors.
    QTest::newRow("front 1 2 3 5") << raiseHex(0x1D, "01020305") << QStringList("20504 0  bytes=01000006");
    // The same bytes as in the front row, but all four sensors count: 1, 2, 3, 5 become 1, 2, 4,
    // 6.
    QTest::newRow("rear 1 2 3 5") << raiseHex(0x1E, "01020305") << QStringList("20505 0  bytes=01020406");
    // Levels outside 1 to 5 become 0, so 6, 0 and ff vanish and only the 4 is left, as 5.
    QTest::newRow("rear 4 6 0 ff") << raiseHex(0x1E, "040600ff") << QStringList("20505 0  bytes=05000000");
    // Four bytes are the minimum, not the exact length; a fifth is left unread.
    QTest::newRow("rear, longer frame") << raiseHex(0x1E, "0101010101") << QStringList("20505 0  bytes=01010101");
    // Doors: bits 6, 7, 4, 5.
    QTest::newRow("doors front left") << raiseHex(0x24, "40") << QStringList("20506 1");
    QTest::newRow("doors all") << raiseHex(0x24, "f0") << QStringList("20506 15");
    // 0x2f sets bit 5 and the low four bits. Only bit 5 is a door, worth 8; the low bits must not
    // leak into the mask.
    QTest::newRow("doors rear right, other bits") << raiseHex(0x24, "2f") << QStringList("20506 8");
    // Steering: 11 bits; bit 3 of D1 turns the other way.
    QTest::newRow("angle 380") << raiseHex(0x29, "7c01") << QStringList("20508 0  variant=int:-40");
    // D1 = 0x0f holds bit 3 and the top three bits of the value, 0x77c = 1916. With bit 3 set the
    // distance counts back from the far end: 2048 - 1916 = 132, and 132 / 9.5 cut to a whole
    // number is 13.
    QTest::newRow("angle 0x77c other side") << raiseHex(0x29, "7c0f") << QStringList("20508 0  variant=int:13");
    QTest::newRow("angle 0") << raiseHex(0x29, "0000") << QStringList("20508 0");
    // The largest value, 2047: dividing by 9.5 gives 215.4, cut to 215. The 380 above fits the
    // same scale with exactly 40, and both come out negative because bit 3 is clear.
    QTest::newRow("angle 0x7ff") << raiseHex(0x29, "ff07") << QStringList("20508 0  variant=int:-215");
    // One step from the centre on the other side, which is cut to 0. A zero angle shows up as an
    // event without the variant part.
    QTest::newRow("angle 0x7ff other side") << raiseHex(0x29, "ff0f") << QStringList("20508 0");
    // D1 = 0xf1 differs from 0x01 only in bits 4 to 7, so the result must equal that of "angle
    // 380".
    QTest::newRow("angle high bits ignored") << raiseHex(0x29, "7cf1") << QStringList("20508 0  variant=int:-40");
    // Nobody's.
    QTest::newRow("0x7d length 2") << raiseHex(0x7D, "0540") << QStringList();
    QTest::newRow("other type") << raiseHex(0x22, "01020304") << QStringList();
}

void tst_Kanvio_Raise_Toyota::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
}

void tst_Kanvio_Raise_Toyota::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // D0 is the key code and D1 its state: 01 pressed, 02 held, 00 released.
    auto key = [](const char *hex) { return raiseHex(0x20, hex); };
    QTest::newRow("volume up") << QList<QByteArray>{ key("0101"), key("0100") } << click(Qt::Key_VolumeUp);
    QTest::newRow("0x03 next") << QList<QByteArray>{ key("0301"), key("0300") } << click(Qt::Key_MediaNext);
    QTest::newRow("0x04 previous") << QList<QByteArray>{ key("0401"), key("0400") } << click(Qt::Key_MediaPrevious);
    // The high codes are not the low ones with a bit added: 0x03 is next and 0x04 previous, while
    // 0x83 is previous and 0x84 next.
    QTest::newRow("0x83 previous") << QList<QByteArray>{ key("8301"), key("8300") } << click(Qt::Key_MediaPrevious);
    QTest::newRow("0x84 next") << QList<QByteArray>{ key("8401"), key("8400") } << click(Qt::Key_MediaNext);
    QTest::newRow("0x85 forward") << QList<QByteArray>{ key("8501"), key("8500") } << click(Qt::Key_AudioForward);
    QTest::newRow("0x88 mode") << QList<QByteArray>{ key("8801"), key("8800") } << click(Qt::Key_Mode_switch);
    QTest::newRow("held hang-up") << QList<QByteArray>{ key("0a01"), key("0a02"), key("0a00") }
                                  << QStringList{ press(Qt::Key_Hangup), repeat(Qt::Key_Hangup), release(Qt::Key_Hangup) };
    QTest::newRow("0x05 has no key") << QList<QByteArray>{ key("0501"), key("0500") } << QStringList();
    QTest::newRow("length 1 ignored") << QList<QByteArray>{ key("01") } << QStringList();
    // The common frame carries its sub-command 80 first, then the code and the state.
    QTest::newRow("common key 8 next") << QList<QByteArray>{ raiseHex(0x7D, "800801"), raiseHex(0x7D, "800800") }
                                       << click(Qt::Key_MediaNext);
}

void tst_Kanvio_Raise_Toyota::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(), expected);
}

// A learned key replaces every default; unlearned codes give nothing.
void tst_Kanvio_Raise_Toyota::learnedKeys()
{
    // Each entry is a Qt key in hex, then the frame type and code: 1000012 is Qt::Key_Left, 200005
    // is code 0x05 of type 0x20. The entries are written before the adapter is first made.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=200005", "1000014=200001" }));
    QVERIFY(adapter());
    KeyLog keys;
    // 0x05 has no default key but gives Left once learned, 0x01 gives Right instead of volume up,
    // and 0x03, next by default, falls silent because it was not learned.
    Harness::feed(adapter(), { raiseHex(0x20, "0501"), raiseHex(0x20, "0500"), raiseHex(0x20, "0101"),
                               raiseHex(0x20, "0100"), raiseHex(0x20, "0301"), raiseHex(0x20, "0300") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left) + click(Qt::Key_Right));
}

// While key learning is on every key goes to the key manager's learning
// window (group 0x20), none is injected.
void tst_Kanvio_Raise_Toyota::keysAtKeyManager()
{
    QVERIFY(adapter());
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x20, "0301"), raiseHex(0x20, "0501"), raiseHex(0x7D, "800801") });
    // 0x05 is reported although no default key belongs to it. The common key comes under a group
    // of its own, 0x7e80, so its code 8 cannot be mixed up with a code 8 of type 0x20.
    QCOMPARE(learnedReports(), QStringList({ "group 0x20 code 0x3", "group 0x20 code 0x5", "group 0x7e80 code 0x8" }));
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
}

void tst_Kanvio_Raise_Toyota::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0: on 0x80, A/C 0x40, recirculation 0x20, auto 0x10 / 0x08.
    // D1: direction bits 7..5, show 0x10, fan 2..0. D4: defrost 0x80, °F 0x01.
    // Rows run in order on one overlay.
    QTest::newRow("celsius 18.0 and 16.5, D4 past the data")
            << raiseHex(0x28, "c0330121") << "on ac mode=dir1.png fan=fengliang3.png circ=wai.png 18.0°C 16.5°C shown";
    // The show bit is clear from this row on; the overlay still appears because D0 to D3 differ
    // from the row before. A new row has to keep that up or set the bit. In Celsius 0x00 is LO and
    // 0x1f is HI.
    QTest::newRow("LO HI, recirculation")
            << raiseHex(0x28, "a041001f00") << "on mode=dir2.png fan=fengliang1.png circ=nei.png LO HI shown";
    // Codes 0x01 to 0x1d run from 18.0 in half degrees: 18.0 + 28 * 0.5 = 32.0. 0x1e lies between
    // that range and HI and leaves the text empty.
    QTest::newRow("0x1d is 32.0, 0x1e nothing")
            << raiseHex(0x28, "80051d1e00") << "on mode=auto.png fan=fengliang5.png circ=wai.png 32.0°C  shown";
    // A second range lies above HI: 0x21 is 16.5 and 0x23 is 17.5. 0x24 is past its end.
    QTest::newRow("0x23 is 17.5, 0x24 nothing")
            << raiseHex(0x28, "8005232400") << "on mode=auto.png fan=fengliang5.png circ=wai.png 17.5°C  shown";
    // In Fahrenheit the byte is the temperature itself: 0x48 = 72, 0x55 = 85.
    QTest::newRow("fahrenheit 72 and 85")
            << raiseHex(0x28, "8002485501") << "on mode=auto.png fan=fengliang2.png circ=wai.png 72°F 85°F shown";
    QTest::newRow("fahrenheit LO HI")
            << raiseHex(0x28, "800200ff01") << "on mode=auto.png fan=fengliang2.png circ=wai.png LO HI shown";
    // 0x1f means HI only in Celsius. Here it is plain 31, which shows that the unit has to be
    // looked at before the special codes.
    QTest::newRow("fahrenheit 0x1f")
            << raiseHex(0x28, "8002001f01") << "on mode=auto.png fan=fengliang2.png circ=wai.png LO 31°F shown";
    QTest::newRow("automatic by bit 4")
            << raiseHex(0x28, "9002020200") << "on mode=auto.png fan=fengliangauto.png circ=wai.png 18.5°C 18.5°C shown";
    QTest::newRow("automatic by bit 3")
            << raiseHex(0x28, "8803020200") << "on mode=auto.png fan=fengliangauto.png circ=wai.png 18.5°C 18.5°C shown";
    // D1 = 0xe2 still asks for fan 2, but the defrost bit in D4 overrides the direction picture
    // and hides the fan.
    QTest::newRow("defrost")
            << raiseHex(0x28, "80e2020280") << "on mode=defrosting.png fan=hidden circ=wai.png 18.5°C 18.5°C shown";
    QTest::newRow("off") << raiseHex(0x28, "0002030300") << "off circ=wai.png 19.0°C 19.0°C shown";
}

void tst_Kanvio_Raise_Toyota::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    // The overlay is shared by all rows; hiding it first means that "shown" can only come from
    // this row's frame.
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
    Harness::saveShot(dialog, QStringLiteral("toyota-climate-%1.png").arg(QTest::currentDataTag()));
}

// Shown when the box asks (D1 bit 4) or when D0..D3 changed, for the whole
// process; otherwise updated only.
void tst_Kanvio_Raise_Toyota::climateShownOnChange()
{
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    struct Row { const char *hex; bool shown; };
    // The order matters, as each row is compared with the bytes before it. The show bit is part of
    // D1, so clearing it in the eighth row is itself a change and shows the overlay once more; the
    // ninth repeats those bytes and does not.
    const Row rows[] = {
        { "c0030a0a00", true },    // first frame
        { "c0030a0a00", false },   // same
        { "c0030a0a01", false },   // only D4 differs: °F, not shown
        { "c0030a0b00", true },    // right temperature changed
        { "c0130a0b00", true },    // show bit
        { "c0130a0b00", true },    // show bit again
        { "c0130a0b00", true },
        { "c0030a0b00", true },    // D1 differs from the last shown bytes
        { "c0030a0b00", false },
    };
    for (const Row &row : rows) {
        dialog->setVisible(false);
        Harness::feed(adapter(), { raiseHex(0x28, row.hex) });
        QVERIFY2(dialog->isVisible() == row.shown, row.hex);
    }
    // The last frame did not show the overlay but was still applied: 0x0a is 22.5 and 0x0b is
    // 23.0, in Celsius again after the one °F row.
    QCOMPARE(overlayTemperatures(dialog), QString::fromUtf8("22.5°C|23.0°C"));
}

void tst_Kanvio_Raise_Toyota::view360_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // events at app 25
    // Bit 2 must be set for anything to happen, and bit 3 then chooses between show and close:
    // 0x04 closes, 0x0c shows, 0x08 alone does nothing. The upper bits do not matter, as 0xfc
    // shows.
    QTest::newRow("0x04 closes") << raiseHex(0x32, "04") << QStringList("51003 401 25 0 0");
    QTest::newRow("0x0c shows") << raiseHex(0x32, "0c") << QStringList("51001 401 25 0 513");
    QTest::newRow("0xfc shows") << raiseHex(0x32, "fc") << QStringList("51001 401 25 0 513");
    QTest::newRow("0x08 nothing") << raiseHex(0x32, "08") << QStringList();
    QTest::newRow("0x00 nothing") << raiseHex(0x32, "00") << QStringList();
    QTest::newRow("no data") << raiseHex(0x32, "") << QStringList();
}

void tst_Kanvio_Raise_Toyota::view360()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    // The recorded texts can end in a space, so they are trimmed to compare with the plain rows.
    QStringList events;
    for (const QString &event : eventsOf("Roadglass"))
        events << event.trimmed();
    QCOMPARE(events, expected);
}

// The source byte and 20 zero bytes on every mode-app change.
void tst_Kanvio_Raise_Toyota::audioSource()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // Pairs of mode app and expected source byte. Neighbours with the same byte, such as 10, 11
    // and 12, each need a frame of their own, so an unchanged source is sent again.
    const QList<QPair<uint, quint8>> rows = {
        { 2, 4 },  { 3, 5 },  { 4, 4 },  { 5, 4 },  { 6, 1 },  { 7, 4 },  { 8, 0 },  { 9, 7 },  { 10, 0 },
        { 11, 0 }, { 12, 0 }, { 13, 4 }, { 14, 0 }, { 15, 7 }, { 16, 0 }, { 17, 7 }, { 18, 7 }, { 1, 0 },
        { 19, 0 }, { 400, 0 },
    };
    for (const auto &row : rows) {
        emit ZovApplication::instance()->modeAppChanged(row.first, 2);
        QByteArray data(21, '\0');
        data[0] = char(row.second);
        QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0x99, data) }));
    }
}

void tst_Kanvio_Raise_Toyota::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x30, "TOY-V2.1") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("TOY-V2.1\n"));
    // An empty version still rewrites the file and leaves just the line end, not the earlier text.
    Harness::feed(adapter(), { raise(0x30, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // The literal is split because A and B are hex digits and would otherwise be read as part of
    // the \x8f escape. The 8f is the sub-command and stays out of the file.
    Harness::feed(adapter(), { raise(0x7D, "\x8f" "AB") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("AB\n"));
}

// Each below the bytes its handler reads, and frames whose length byte
// promises more than they hold: nothing happens, nothing is read past them.
void tst_Kanvio_Raise_Toyota::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // Known content, so that a version frame wrongly accepted would show up as a changed file.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // Several would have a visible effect if decoded: c0 13 01 has the show bit set but is one
    // byte short of the four climate needs, and 2e 24 05 c0 claims five data bytes and holds one,
    // which would read as two open doors.
    Harness::feed(adapter(), { raiseHex(0x20, "01"), raiseHex(0x29, "7c"), raiseHex(0x1D, "010203"),
                               raiseHex(0x1E, ""), raiseHex(0x24, ""), raiseHex(0x28, "c01301"),
                               raiseHex(0x32, ""), QByteArray::fromHex("2e2405c0"), QByteArray::fromHex("2e30"),
                               QByteArray::fromHex("2e"), QByteArray() });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(eventsOf("Roadglass"), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    QCOMPARE(m_box.written(1, 300), QList<QByteArray>());
}

// The CAN-box simulator's Toyota profile as the box: it answers the ready
// commands with a version and drives keys, radar, doors, the angle, the
// climate overlay and the 360 view; it prints the source frames it gets.
void tst_Kanvio_Raise_Toyota::drivenBySimulator()
{
    QVERIFY(m_box.prepare("EnableOEMSound=1\n"));
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "toyota" }));
    KeyLog keys;
    // Made through the factory instead of adapter(), so the lookup by type is covered too; the
    // cast fails if another class comes back.
    auto *toyota = qobject_cast<Kanvio_Raise_Toyota *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_TOYOTA));
    QVERIFY(toyota);
    // Its start-up seen by the box, which answered it: then the box talks.
    QString printed;
    // 07 2A is the last start-up frame, so once it is printed the ready and car-sound lines
    // checked below are in the text as well.
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 84 oem-sound len=2 data=072A ok" }), qPrintable(printed));
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QVERIFY(printed.contains(QStringLiteral("box: car sound 08 on")));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-TOYOTA-SIM V1.0\n"));

    // The climate command comes last on purpose: when its temperatures appear, the frames before
    // it have been handled, and the events and keys below can be compared without further waiting.
    sim.write("key 3\n"
              "radar rear 1 2 3 5\n"
              "doors C0\n"
              "angle -20\n"
              "angle 13\n"
              "view360 on\n"
              "climate 22 24.5 fan 4\n");
    AirConditionDlg *dialog = toyota->airConditionDlg();
    QTRY_COMPARE(overlayTemperatures(dialog), QString::fromUtf8("22.0°C|24.5°C"));
    QCOMPARE(overlayState(dialog), QString::fromUtf8("on ac mode=dir1.png fan=fengliang4.png circ=wai.png "
                                                     "22.0°C 24.5°C shown"));
    QCOMPARE(cameraEvents(), QStringList({ "20505 0  bytes=01020406", "20506 3", "20508 0  variant=int:-20",
                                           "20508 0  variant=int:13" }));
    QCOMPARE(eventsOf("Roadglass"), QStringList("51001 401 25 0 513 "));
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_MediaNext));
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("toyota-climate-simulator.png"));

    // The source on a change of the mode app (6, the radio).
    emit ZovApplication::instance()->modeAppChanged(6, 2);
    // 01 and 40 zero digits are 42 hex digits, the 21 bytes of the source frame.
    const QString source = QStringLiteral("recv 99 source len=21 data=01") + QString(40, QLatin1Char('0'));
    QVERIFY2(Harness::waitPrinted(sim, printed, { source, "box: audio source 1" }), qPrintable(printed));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application object has to exist before the test object and its harness. The arguments go
    // on to qExec, so a single function can be named on the command line and run in its own
    // process.
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Toyota tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Toyota.moc"
