/*
 * Checks both directions of the adapter: the frames it sends for start-up, clock and audio source,
 * and the camera reports, key events, climate overlay and version file it makes from received
 * frames. The first adapter() call creates the adapter, so whatever start-up depends on, such as
 * time, period or learned keys, is set before it. Tests that compare sent frames first read away
 * the start-up ones. The receiving tests hand frames straight to the adapter with Harness::feed,
 * except the acknowledgement and simulator scenarios, which go through the terminal.
 */
#include "Kanvio_Raise_GAC.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise GAC adapter (CAN type 12) behind a pseudo-terminal standing in
// for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide); startUp runs
// once more per "CanSubType" (1, 3, 259: the low byte, -1: none).
class tst_Kanvio_Raise_GAC : public QObject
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
    void climate_data();
    void climate();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_GAC *adapter();
    // The start-up frames: ready twice, the clock, the sub-model (if any).
    QList<QByteArray> startUpFrames(const QTime &time) const;

    Harness m_box{ KANVIO_RAISE_GAC };
};

void tst_Kanvio_Raise_GAC::initTestCase()
{
    QVERIFY(m_box.setUp());
    // startUp expects exactly this time, and startUpFrames writes the 24-hour flag as a constant,
    // so the 12-hour tag below must be 0 when the adapter starts.
    setBoxTime(QTime(13, 5, 9));
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 0);
}

Kanvio_Raise_GAC *tst_Kanvio_Raise_GAC::adapter()
{
    // Created on the first call and kept for the rest of the process, so all rows of a data-driven
    // test share one adapter and its state. A failed creation is kept too, which is why callers
    // wrap the call in QVERIFY.
    static Kanvio_Raise_GAC *adapter = m_box.create<Kanvio_Raise_GAC>();
    return adapter;
}

QList<QByteArray> tst_Kanvio_Raise_GAC::startUpFrames(const QTime &time) const
{
    QByteArray clock;
    // Minute first, then hour, 24-hour flag and afternoon flag: 13:05 gives 05 0d 01 01. Seconds
    // are not part of the frame.
    clock.append(char(time.minute())).append(char(time.hour())).append('\x01').append(char(time.hour() > 11));
    QList<QByteArray> frames{ kReady, kReady, raise(0xC8, clock) };
    const int subType = processSubType();
    QByteArray subModel("\x02");
    // Only the low byte fits the frame: 259 is 0x103 and is sent as 3.
    subModel.append(char(subType & 0xFF));
    // The sub-type test sits in the loop condition, so a value below 1 adds no frame and the list
    // stays at three.
    for (int i = 0; subType >= 1 && i < 3; ++i)
        frames << raise(0xEE, subModel);
    return frames;
}

// Ready twice, the clock at once, the sub-model three times only for a
// "CanSubType" of 1 or more; each frame 30 ms after the one before.
void tst_Kanvio_Raise_GAC::startUp()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_GAC *gac = adapter();
    QVERIFY(gac);
    QCOMPARE(gac->metaObject()->className(), "Kanvio_Raise_GAC");
    QCOMPARE(gac->getKanvioType(), 12);
    QCOMPARE(gac->syncInterval(), 30000);
    const QList<QByteArray> expected = startUpFrames(QTime(13, 5, 9));
    QCOMPARE(m_box.written(expected.size()), expected);
    // A lower bound only, so a slow machine cannot fail it: three frames need at least 50 + 2 * 30
    // = 110 ms, six need 200 ms.
    QVERIFY2(clock.elapsed() >= 50 + (expected.size() - 1) * 30, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_box.nothingWritten());
    QVERIFY(!gac->airConditionDlg()->isVisible());
}

// The clock on every period with the time of that moment.
void tst_Kanvio_Raise_GAC::clockPeriod()
{
    // Set through the class before the adapter exists, so that start-up already picks up the short
    // period and the test need not wait 30 seconds.
    Kanvio_Raise_GAC::setSyncInterval(400);
    setBoxTime(QTime(23, 59, 30));
    QVERIFY(adapter());
    QCOMPARE(adapter()->syncInterval(), 400);
    // Three frames are read, which matches startUpFrames only when the process runs without a
    // sub-type.
    QCOMPARE(m_box.written(3), startUpFrames(QTime(23, 59)));
    setBoxTime(QTime(0, 0, 5));
    // Midnight in 24-hour form: minute 0, hour 0, flag 1, morning. The time is changed after
    // start-up, so a value remembered from then would fail here.
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0xC8, "00000100")));
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    setBoxTime(QTime(12, 1, 0));
    // The tag is also read anew for each period: 12:01 in 12-hour form is minute 1, hour (12 mod
    // 12) + 1 = 1, flag 0, afternoon.
    QVERIFY(m_box.nextPeriodicIs(raiseHex(0xC8, "01010001")));
}

void tst_Kanvio_Raise_GAC::clock_data()
{
    QTest::addColumn<int>("hour12");   // tag 0x1100A
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QByteArray>("data");

    // {minute, hour, 24-hour, afternoon}; 12-hour hours are (hour mod 12) + 1.
    QTest::newRow("12h 00:30") << 1 << QTime(0, 30) << QByteArray::fromHex("1e010000");
    // 13 mod 12 is 1, plus 1 gives hour 2; the afternoon flag comes from the real hour, not from
    // the converted one.
    QTest::newRow("12h 13:05") << 1 << QTime(13, 5) << QByteArray::fromHex("05020001");
    QTest::newRow("24h 13:05") << 0 << QTime(13, 5) << QByteArray::fromHex("050d0101");
    QTest::newRow("12h 11:59") << 1 << QTime(11, 59) << QByteArray::fromHex("3b0c0000");
    QTest::newRow("12h 12:00") << 1 << QTime(12, 0) << QByteArray::fromHex("00010001");
    QTest::newRow("24h 11:59") << 0 << QTime(11, 59) << QByteArray::fromHex("3b0b0100");
    QTest::newRow("24h 12:00") << 0 << QTime(12, 0) << QByteArray::fromHex("000c0101");
    QTest::newRow("12h 23:59") << 1 << QTime(23, 59) << QByteArray::fromHex("3b0c0001");
    QTest::newRow("24h 23:59") << 0 << QTime(23, 59) << QByteArray::fromHex("3b170101");
    QTest::newRow("24h 00:00") << 0 << QTime(0, 0) << QByteArray::fromHex("00000100");
    // Only the value 1 selects the 12-hour form, so 2 leaves hour 0 unconverted and sets the
    // 24-hour flag.
    QTest::newRow("tag 2 is 24h") << 2 << QTime(0, 30) << QByteArray::fromHex("1e000100");
}

void tst_Kanvio_Raise_GAC::clock()
{
    QFETCH(int, hour12);
    QFETCH(QTime, time);
    QFETCH(QByteArray, data);
    QVERIFY(adapter());
    // The start-up frames arrive once per process, while this function runs once per row. The
    // static reads them in the first row only; reading again in a later row would wait for frames
    // that do not come.
    static const bool started = m_box.written(3).size() == 3;   // once for all rows
    QVERIFY(started);
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, hour12);
    setBoxTime(time);
    // Calls the timer's slot directly, so each row gets its clock frame at once instead of after
    // the period.
    adapter()->onSendSyncTimer();
    QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0xC8, data) }));
}

void tst_Kanvio_Raise_GAC::audioSource()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // Pairs of application number and expected source byte. 258 is 0x102: cut to its low byte it
    // would be 2 and give 8, so the expected 0 shows that the whole number is compared.
    const QList<QPair<uint, quint8>> rows = {
        { 0, 0 },   { 1, 0 },   { 2, 8 },  { 3, 11 }, { 4, 6 },  { 5, 6 },   { 6, 1 },   { 7, 8 },
        { 8, 0 },   { 9, 7 },   { 10, 0 }, { 11, 0 }, { 12, 0 }, { 13, 6 },  { 14, 0 },  { 15, 7 },
        { 16, 0 },  { 17, 7 },  { 18, 7 }, { 19, 0 }, { 258, 0 }, { 400, 0 },
    };
    // Each change must produce one frame even when the byte stays the same, as from 0 to 1 or from
    // 4 to 5, so the adapter may not suppress repeats.
    for (const auto &row : rows) {
        emit ZovApplication::instance()->modeAppChanged(row.first, 2);
        QCOMPARE(m_box.written(1), QList<QByteArray>({ raise(0xC0, QByteArray(1, char(row.second))) }));
    }
    QVERIFY(m_box.nothingWritten());
}

// One 0xFF for each valid frame, ignored ones included.
void tst_Kanvio_Raise_GAC::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    QByteArray badCheck = raiseHex(0x24, "c0");
    // Flips one bit of the last byte, the check, so that the frame is otherwise well formed and
    // only the check can be the reason to reject it.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, Nissan's doors (not GAC's), a bad check, a four-byte climate
    // (ignored), doors without data (ignored), doors.
    const QByteArray stream = raiseHex(0x24, "c0") + raiseHex(0x28, "c0") + badCheck
            + raiseHex(0x10, "00410311") + raiseHex(0x24, "") + raiseHex(0x24, "20");
    QVERIFY(m_box.pty().write(stream));
    // Six frames go in and five acknowledgements come out; the one with the bad check gets none.
    QCOMPARE(m_box.pty().read(5, 3000), kAck + kAck + kAck + kAck + kAck);
    // Only the first and the last frame reach the camera: 0xC0 has its two top bits swapped down
    // to 3, and 0x20 becomes 8.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    // Waits briefly for a sixth acknowledgement, which would mean that the bad frame had been
    // answered.
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_GAC::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Radar, D0 = 1: 0x19 1, 0x7F 6, 0xFF 0, else ceil(v / 102 * 6).
    QTest::newRow("rear fixed 19 7f ff 51") << raiseHex(0x32, "0100197fff33") << QStringList("20505 0  bytes=01060003");
    // The formula has no upper limit: 200 / 102 * 6 is 11.8 and rounds up to 12 (0x0c), above the
    // 6 that 102 gives.
    QTest::newRow("front fixed 200 0 102 1") << raiseHex(0x33, "0100c8006601") << QStringList("20504 0  bytes=0c000601");
    // Else D1 the range: 0 gives 1, v below it ceil((v + 1) / m * 6), else 0.
    QTest::newRow("front range 10") << raiseHex(0x33, "000a0004090a") << QStringList("20504 0  bytes=01030600");
    // Range 255: 254 gives 255 / 255 * 6 = 6, while 127 gives 128 / 255 * 6 = 3.01 and rounds up
    // to 4.
    QTest::newRow("rear range 255") << raiseHex(0x32, "02fffe7f0102") << QStringList("20505 0  bytes=06040101");
    // With a range of 0 no value lies below it, so all but 0 itself give 0; 0 still gives 1
    // because it is decided before the range.
    QTest::newRow("rear range 0") << raiseHex(0x32, "00000001ff00") << QStringList("20505 0  bytes=01000001");
    // Only D0 = 1 selects the fixed scale. Here 0x19 has no special meaning and, being above the
    // range of 10, gives 0; 5 gives 6 / 10 * 6 = 3.6, rounded up to 4.
    QTest::newRow("D0 3 is a range") << raiseHex(0x32, "030a19000a05") << QStringList("20505 0  bytes=00010004");
    QTest::newRow("radar extra data") << raiseHex(0x32, "0100197fff3344") << QStringList("20505 0  bytes=01060003");
    // Steering around 0x1E00, 4900 steps 40 degrees, not cut to 16 bits.
    QTest::newRow("steering centre") << raiseHex(0x31, "1e00") << QStringList("20508 0");
    // 0x0adc is 2780, which is 4900 below 0x1E00 (7680), hence -40.
    QTest::newRow("steering centre - 4900") << raiseHex(0x31, "0adc") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("steering centre + 2450") << raiseHex(0x31, "2792") << QStringList("20508 0  variant=int:20");
    // One step below the centre is a fraction of a degree and becomes 0, which is expected without
    // a variant, as at the centre.
    QTest::newRow("steering just below") << raiseHex(0x31, "1dff") << QStringList("20508 0");
    // -7680 * 40 / 4900 is -62.7, cut towards zero to -62 rather than rounded to -63.
    QTest::newRow("steering 0") << raiseHex(0x31, "0000") << QStringList("20508 0  variant=int:-62");
    // 65535 - 7680 = 57855 steps, more than a signed 16-bit number holds; 57855 * 40 / 4900 gives
    // 472.
    QTest::newRow("steering ffff") << raiseHex(0x31, "ffff") << QStringList("20508 0  variant=int:472");
    QTest::newRow("doors 0x24") << raiseHex(0x24, "c0") << QStringList("20506 3");
    // The low four bits are set as well but do not show in the result; only bit 5 counts here.
    QTest::newRow("doors rear right") << raiseHex(0x24, "2f") << QStringList("20506 8");
    QTest::newRow("0x28 is not GAC's doors") << raiseHex(0x28, "c0") << QStringList();
    QTest::newRow("common doors") << raiseHex(0x7D, "053000") << QStringList("20506 12");
    QTest::newRow("common angle") << raiseHex(0x7D, "081c02") << QStringList("20508 0  variant=int:40");
    QTest::newRow("nobody's type") << raiseHex(0x29, "7c01") << QStringList();
}

void tst_Kanvio_Raise_GAC::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
}

void tst_Kanvio_Raise_GAC::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x12, panel
    // keys on 0x50.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 0x11, Qt::Key_Mode_switch }, { 0x12, Qt::Key_MediaNext }, { 0x13, Qt::Key_MediaPrevious },
        { 0x14, Qt::Key_VolumeUp },    { 0x15, Qt::Key_VolumeDown }, { 0x16, Qt::Key_VolumeMute },
        { 0x30, Qt::Key_Call },        { 0x31, Qt::Key_Hangup },    { 0x32, Qt::Key_VoiceDial },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel 0x%02x", row.first) << keyClickFrames(0x12, row.first) << click(row.second);
    const QList<QPair<quint8, int>> panelKeys = {
        { 0x01, Qt::Key_PowerOff },      { 0x03, Qt::Key_Home },      { 0x04, Qt::Key_Mode_switch },
        { 0x05, Qt::Key_Launch0 },       { 0x06, Qt::Key_MediaPrevious }, { 0x07, Qt::Key_MediaNext },
        { 0x08, Qt::Key_Launch2 },       { 0x09, Qt::Key_VolumeMute }, { 0x0c, Qt::Key_Back },
        { 0x0d, Qt::Key_Call },          { 0x0e, Qt::Key_VoiceDial }, { 0x10, Qt::Key_VolumeUp },
        { 0x11, Qt::Key_VolumeDown },    { 0x27, Qt::Key_Launch1 },   { 0x29, Qt::Key_Call },
        { 0x2a, Qt::Key_VoiceDial },
    };
    for (const auto &row : panelKeys)
        QTest::addRow("panel 0x%02x", row.first) << keyClickFrames(0x50, row.first) << click(row.second);

    // The second data byte is the key state: 01 pressed, 02 held, 00 released.
    auto wheel = [](const char *hex) { return raiseHex(0x12, hex); };
    auto panel = [](const char *hex) { return raiseHex(0x50, hex); };
    QTest::newRow("wheel 0x16 held mute") << QList<QByteArray>{ wheel("1601"), wheel("1602"), wheel("1600") }
                                          << QStringList{ press(Qt::Key_VolumeMute), repeat(Qt::Key_VolumeMute),
                                                          release(Qt::Key_VolumeMute) };
    QTest::newRow("wheel 0x17 has no key") << QList<QByteArray>{ wheel("1701"), wheel("1700") } << QStringList();
    // A held state without a press before it still gives a repeat; the adapter does not invent the
    // missing press.
    QTest::newRow("panel 0x0c held back") << QList<QByteArray>{ panel("0c02"), panel("0c00") }
                                          << QStringList{ repeat(Qt::Key_Back), release(Qt::Key_Back) };
    QTest::newRow("panel 0x02 has no key") << QList<QByteArray>{ panel("0201"), panel("0200") } << QStringList();
    QTest::newRow("common key 9") << QList<QByteArray>{ raiseHex(0x7D, "800901"), raiseHex(0x7D, "800900") }
                                  << click(Qt::Key_VolumeUp);
    // The same data as a wheel key but under another frame type, so the type decides whether a
    // code is a key at all.
    QTest::newRow("key on 0x20 ignored") << QList<QByteArray>{ raiseHex(0x20, "1201"), raiseHex(0x20, "1200") }
                                         << QStringList();
}

void tst_Kanvio_Raise_GAC::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// Learned keys for codes without a default; with learned keys, the
// defaults give way (the key manager's rule).
void tst_Kanvio_Raise_GAC::learnedKeys()
{
    // Each entry is a Qt key in hex, then the frame type and code that trigger it: 1000012 is
    // Key_Left, and 120017 is type 0x12 with code 0x17. The file is written before the adapter is
    // created.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=120017", "1000013=500002" }));
    QVERIFY(adapter());
    KeyLog keys;
    // 0x17 and 0x02 are the learned codes, 0x14 has a default (volume up) that must now stay
    // silent, and 0x18 has neither.
    Harness::feed(adapter(), { raiseHex(0x12, "1701"), raiseHex(0x12, "1700"), raiseHex(0x50, "0201"),
                               raiseHex(0x50, "0200"), raiseHex(0x12, "1401"), raiseHex(0x12, "1400"),
                               raiseHex(0x12, "1801"), raiseHex(0x12, "1800") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left) + click(Qt::Key_Up));
}

void tst_Kanvio_Raise_GAC::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0 & 7 the fallback; D1: 0x80 outside air, 0x40 0x08 0x10 direction 4
    // 2 1 (none while automatic), 0x04 automatic, 0x01 A/C; D2 & 7 fan (0
    // off); D3 D4 temperatures (3 is 18.5, half degrees every second step).
    // Rows run in order on one overlay.
    QTest::newRow("22.0 and 24.5")
            << raiseHex(0x10, "004103111b") << "on ac mode=dir4.png fan=fengliang3.png circ=nei.png 22.0°C 24.5°C shown";
    // D1 is 0x80 without the 0x01 bit, yet A/C is shown as on. 1 and 0x39 are the LO and HI codes,
    // and no direction bit gives the auto picture.
    QTest::newRow("LO and HI, outside air is A/C")
            << raiseHex(0x10, "0080050139") << "on ac mode=auto.png fan=fengliang5.png circ=wai.png LO HI shown";
    // Codes pair up from 3: 18.5 + ((v - 3) / 2, whole part) * 0.5. So 4 is still 18.5, and 0x37
    // (55) gives 18.5 + 26 * 0.5 = 31.5. Directions add up: 0x10 and 0x08 are 1 + 2 = 3.
    QTest::newRow("4 is 18.5, 0x37 is 31.5")
            << raiseHex(0x10, "0018090437") << "on mode=dir3.png fan=fengliang1.png circ=nei.png 18.5°C 31.5°C shown";
    QTest::newRow("0x38 and 2 empty, D0 0: no fallback")
            << raiseHex(0x10, "0058023802") << "on mode=dir7.png fan=fengliang2.png circ=nei.png   shown";
    // 0x0b & 7 is 3, which stands in for both temperatures because neither code has a text.
    QTest::newRow("both empty: D0 & 7 in both")
            << raiseHex(0x10, "0b00020000") << "on mode=auto.png fan=fengliang2.png circ=nei.png 3 3 shown";
    // 0x0f & 7 would be 7, but the fallback needs both texts to be empty, so the right side stays
    // blank.
    QTest::newRow("one text: no fallback")
            << raiseHex(0x10, "0f00020500") << "on mode=auto.png fan=fengliang2.png circ=nei.png 19.0°C  shown";
    // 0xf8 & 7 is 0, so the fan counts as off although the upper bits are set.
    QTest::newRow("off") << raiseHex(0x10, "0b80f8090a") << "off circ=wai.png 20.0°C 20.0°C shown";
    // A sixth byte is accepted and ignored. The automatic bit replaces the fan step 4 by the auto
    // picture.
    QTest::newRow("automatic")
            << raiseHex(0x10, "000504060600") << "on ac mode=auto.png fan=fengliangauto.png circ=nei.png 19.0°C 19.0°C shown";
    QTest::newRow("automatic hides the direction bits")
            << raiseHex(0x10, "004c04070b") << "on mode=auto.png fan=fengliangauto.png circ=nei.png 19.5°C 20.5°C shown";
}

void tst_Kanvio_Raise_GAC::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    // The overlay is shared by all rows; hiding it first makes "shown" in the expected text prove
    // that this very frame opened it.
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
}

// Version 0x30: the whole data as Latin-1.
void tst_Kanvio_Raise_GAC::versionFile()
{
    QVERIFY(adapter());
    // The Latin-1 byte e9 is written to the file as UTF-8, c3 a9, with a newline after the text.
    Harness::feed(adapter(), { raise(0x30, "GAC-V1.2\xe9") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("GAC-V1.2\xc3\xa9\n"));
    // An empty version still replaces the old content, leaving just the newline.
    Harness::feed(adapter(), { raise(0x30, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // On the common type 0x7D the first byte, 0x8f, is a selector and is left out of the text. The
    // literal is split because A and B would otherwise be read as further digits of the hex
    // escape.
    Harness::feed(adapter(), { raise(0x7D, "\x8f" "AB") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("AB\n"));
}

// Frames shorter than their type reads, and frames whose length byte
// promises more than they hold, are dropped without a read past them.
void tst_Kanvio_Raise_GAC::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    // Known content, so that any write by the 0x30 frame below, even of an empty version, would be
    // noticed.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // The raiseHex frames are complete but one or more bytes short for their type. The fromHex
    // ones are built by hand: 2e 30 05 announces five data bytes and holds three, 2e 10 ends
    // before its length, and the last is empty.
    Harness::feed(adapter(), { raiseHex(0x12, "12"), raiseHex(0x50, ""), raiseHex(0x31, "1e"),
                               raiseHex(0x32, "0100197fff"), raiseHex(0x33, "000a"), raiseHex(0x24, ""),
                               raiseHex(0x10, "00410311"), QByteArray::fromHex("2e1002"),
                               QByteArray::fromHex("2e3005414243"), QByteArray::fromHex("2e2402"),
                               QByteArray::fromHex("2e10"), QByteArray() });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    QVERIFY(m_box.nothingWritten());
}

// The CAN-box simulator's GAC profile as the box.
void tst_Kanvio_Raise_GAC::drivenBySimulator()
{
    // Time and tag come before the adapter is created, since its start-up sends the clock at once.
    setBoxTime(QTime(13, 5, 9));
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "gac" }));
    KeyLog keys;
    auto *gac = qobject_cast<Kanvio_Raise_GAC *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_GAC));
    QVERIFY(gac);
    QString printed;
    // The clock frame carries hour 2 and the afternoon flag, which the simulator prints as 13:05.
    // The ready frames are sent ahead of the clock, so both are already in the output when they
    // are counted.
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: clock 13:05 12-hour" }), qPrintable(printed));
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 2);
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-GAC-SIM V1.0\n"));
    emit ZovApplication::instance()->modeAppChanged(4, 2);
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: audio source 6" }), qPrintable(printed));

    // The radar values repeat those of reportsToCamera_data, so the same bytes are expected, this
    // time through the simulator's own encoding.
    sim.write("key 0x12\n"
              "panel 0x03\n"
              "radar rear 25 127 255 51\n"
              "radar front 0 4 9 10 range 10\n"
              "doors 40\n"
              "angle -20\n"
              "angle 33\n"
              "climate 22 24.5 fan 4\n");
    AirConditionDlg *dialog = gac->airConditionDlg();
    // Climate is the last command, so once its temperatures show, the earlier reports have been
    // handled and can be compared without waiting.
    QTRY_COMPARE(overlayTemperatures(dialog), QString::fromUtf8("22.0°C|24.5°C"));
    QCOMPARE(overlayState(dialog), QString::fromUtf8("on ac mode=dir1.png fan=fengliang4.png circ=nei.png "
                                                     "22.0°C 24.5°C shown"));
    QCOMPARE(cameraEvents(), QStringList({ "20505 0  bytes=01060003", "20504 0  bytes=01030600", "20506 1",
                                           "20508 0  variant=int:-20", "20508 0  variant=int:33" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_MediaNext) + click(Qt::Key_Home));
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("gac-climate-simulator.png"));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application object comes first because the test object and its harness are built on top
    // of it and must be destroyed before it.
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_GAC tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_GAC.moc"
