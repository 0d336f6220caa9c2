/*
 * Checks how the adapter turns box frames into camera messages, key events, the climate overlay
 * and the version file, and which frames it sends back. Most scenarios get the one adapter from
 * adapter(), feed it frames built by raise() or raiseHex(), and compare text recorded by the
 * stubs, KeyLog or the overlay. Table-driven functions take their rows from the matching _data
 * function. The adapter and its overlay keep their state between rows, so the climate rows depend
 * on their order. Settings that must be in place at start-up are written before the adapter is
 * first asked for.
 */
#include "Kanvio_Raise_GM.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise GM adapter (CAN type 10) behind a pseudo-terminal standing in for
// the box; apps 8 and 12 are recording stubs. Each function is a scenario of
// its own process (the adapter is process-wide); startUp runs once more per
// "CanSubType" of interest.
class tst_Kanvio_Raise_GM : public QObject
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
    void learnedKeys();
    void keysAtKeyManager();
    void climate_data();
    void climate();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    // Kept out of the private slots, because Qt Test runs each of those as a test or as data for
    // one.
    Kanvio_Raise_GM *adapter();

    Harness m_box{ KANVIO_RAISE_GM };
};

void tst_Kanvio_Raise_GM::initTestCase()
{
    // A failure here makes Qt Test skip the remaining functions, so no scenario runs without its
    // box.
    QVERIFY(m_box.setUp());
}

Kanvio_Raise_GM *tst_Kanvio_Raise_GM::adapter()
{
    // Built on the first call and reused afterwards, which lets a scenario write its settings
    // first. A null result is kept as well, so callers check it with QVERIFY.
    static Kanvio_Raise_GM *adapter = m_box.create<Kanvio_Raise_GM>();
    return adapter;
}

// Ready three times, 0x84 {0x01}, then the sub-model code at "CanSubType" in
// the list 0x00..0x19, 0x40..0x43; out of range the first.
void tst_Kanvio_Raise_GM::startUp()
{
    // The code is looked up by position, not sent as configured: 25 ends the first run at 0x19 and
    // 26 starts the second at 0x40. 257 must give 0x00; cut to one byte it would be 1 and give
    // 0x01.
    const QMap<int, quint8> codes = { { 0, 0x00 }, { 1, 0x01 }, { 25, 0x19 }, { 26, 0x40 },
                                      { 27, 0x41 }, { 29, 0x43 }, { 30, 0x00 }, { 200, 0x00 },
                                      { 257, 0x00 } };
    // QMap::value() returns 0 for a missing key, which is also a real code here, so an unlisted
    // sub-type has to fail before the lookup.
    QVERIFY(codes.contains(processSubType()));
    QElapsedTimer clock;
    // Started before the adapter exists, so the measured time includes its whole start-up.
    clock.start();
    Kanvio_Raise_GM *gm = adapter();
    QVERIFY(gm);
    QCOMPARE(gm->metaObject()->className(), "Kanvio_Raise_GM");
    QCOMPARE(gm->getKanvioType(), 10);
    const quint8 code = codes.value(processSubType());
    QCOMPARE(m_box.written(5), QList<QByteArray>({ kReady, kReady, kReady, raiseHex(0x84, "01"),
                                                   raise(0xE2, QByteArray(1, char(code))) }));
    // Five frames leave four gaps, so the start-up takes at least 50 + 4 * 30 = 170 ms. There is
    // no upper limit, as a busy machine may be slower.
    QVERIFY2(clock.elapsed() >= 50 + 4 * 30, qPrintable(QString::number(clock.elapsed())));
    // Asks for a sixth frame and expects none: the sequence is sent once and not repeated.
    QCOMPARE(m_box.written(1, 300), QList<QByteArray>());
}

void tst_Kanvio_Raise_GM::acknowledgement()
{
    QVERIFY(adapter());
    // Takes the five start-up frames off the line first; otherwise the read below would meet them
    // instead of the acknowledgements.
    QCOMPARE(m_box.written(5).size(), 5);
    QByteArray badCheck = raiseHex(0x24, "c0");
    // The check is the last byte of the frame, and flipping one bit of it makes a frame that is
    // wrong in nothing else.
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Doors, an unhandled type, a bad check, a climate frame below its
    // minimum (ignored, acknowledged), doors.
    const QByteArray stream = raiseHex(0x24, "c0") + raiseHex(0x7E, "01") + badCheck
            + raiseHex(0x03, "c003020200") + raiseHex(0x24, "80");
    QVERIFY(m_box.pty().write(stream));
    // Five frames go out and four acknowledgements come back, the bad check getting none. A type
    // without a handler and a frame that is too short are still acknowledged, since that depends
    // on the check and not on the content.
    QCOMPARE(m_box.pty().read(4, 3000), kAck + kAck + kAck + kAck);
    // 0xc0 sets bits 6 and 7, worth 1 and 2, which makes 3; 0x80 alone makes 2. The damaged frame
    // also held 0xc0 and must not add a second 3.
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 2" }));
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_GM::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Read low byte first, 1c 02 is 540, which is reported as 40. The 0x26 rows below fit the same
    // scale.
    QTest::newRow("common angle 40") << raiseHex(0x7D, "081c02") << QStringList("20508 0  variant=int:40");
    // Radar: min(d, 6).
    QTest::newRow("rear 0 3 6 9") << raiseHex(0x22, "00030609") << QStringList("20505 0  bytes=00030606");
    // 0xff has to end up as 6, so the distance is compared as an unsigned value; taken as -1 it
    // would pass the limit unchanged.
    QTest::newRow("front 1 5 7 ff") << raiseHex(0x23, "010507ff") << QStringList("20504 0  bytes=01050606");
    // Doors: bits 6, 7, 4, 5.
    QTest::newRow("doors rear left") << raiseHex(0x24, "10") << QStringList("20506 4");
    // The low four bits are all set and none of them counts as a door.
    QTest::newRow("doors none") << raiseHex(0x24, "0f") << QStringList("20506 0");
    // Steering: signed sixteenths, turned the other way.
    QTest::newRow("angle s 8672") << raiseHex(0x26, "e021") << QStringList("20508 0  variant=int:-40");
    // The low byte comes first: 20 de is 0xde20, or -8672. Divided by 16 that is -542, and 542 *
    // 40 / 540 cut to a whole number is 40, with the sign turned.
    QTest::newRow("angle s -8672") << raiseHex(0x26, "20de") << QStringList("20508 0  variant=int:40");
    // 15 / 16 is cut to 0, and a zero angle is expected without a variant part.
    QTest::newRow("angle s 15 is 0") << raiseHex(0x26, "0f00") << QStringList("20508 0");
    // The lowest 16-bit value gives -2048 and so 151, which shows that the result is not limited
    // to 40. Its sign has to be turned in a wider type, as 16 bits cannot hold +32768.
    QTest::newRow("angle s -32768") << raiseHex(0x26, "0080") << QStringList("20508 0  variant=int:151");
    QTest::newRow("angle s 32767") << raiseHex(0x26, "ff7f") << QStringList("20508 0  variant=int:-151");
    // Nobody's.
    QTest::newRow("Toyota's radar type") << raiseHex(0x1E, "01020304") << QStringList();
}

void tst_Kanvio_Raise_GM::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
}

void tst_Kanvio_Raise_GM::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<quint64>("appState");
    QTest::addColumn<QStringList>("expected");

    // The data is a key code followed by its state: 01 pressed, 02 held, 00 released. The frame
    // type tells the wheel from the panel, so the same code can mean different keys on each.
    auto wheel = [](const char *hex) { return raiseHex(0x01, hex); };
    auto panel = [](const char *hex) { return raiseHex(0x02, hex); };
    // The app state that the rows share; the call rows add one bit to it.
    const quint64 idle = 3;
    // Steering-wheel keys; code 6 by the call state.
    QTest::newRow("wheel volume up") << QList<QByteArray>{ wheel("0101"), wheel("0100") } << idle
                                     << click(Qt::Key_VolumeUp);
    QTest::newRow("wheel 6 without a call") << QList<QByteArray>{ wheel("0601"), wheel("0600") } << idle
                                            << click(Qt::Key_VoiceDial);
    // Either of the bits 0x1000000 and 0x2000000 turns code 6 from voice dial into the call key.
    QTest::newRow("wheel 6 in a Bluetooth call") << QList<QByteArray>{ wheel("0601"), wheel("0600") }
                                                 << (idle | 0x1000000) << click(Qt::Key_Call);
    QTest::newRow("wheel 6 in another call") << QList<QByteArray>{ wheel("0601"), wheel("0600") }
                                             << (idle | 0x2000000) << click(Qt::Key_Call);
    // The bit 0x4000000 without one of the two call bits leaves code 6 as voice dial.
    QTest::newRow("wheel 6 while talking only") << QList<QByteArray>{ wheel("0601"), wheel("0600") }
                                                << (idle | 0x4000000) << click(Qt::Key_VoiceDial);
    QTest::newRow("wheel 8 has no key") << QList<QByteArray>{ wheel("0801"), wheel("0800") } << idle
                                        << QStringList();
    // Panel keys.
    QTest::newRow("panel 2 held") << QList<QByteArray>{ panel("0201"), panel("0202"), panel("0200") } << idle
                                  << QStringList{ press(Qt::Key_MediaPrevious), repeat(Qt::Key_MediaPrevious),
                                                  release(Qt::Key_MediaPrevious) };
    QTest::newRow("panel 0x54 music") << QList<QByteArray>{ panel("5401"), panel("5400") } << idle
                                      << click(Qt::Key_Music);
    QTest::newRow("panel 0x1b play") << QList<QByteArray>{ panel("1b01"), panel("1b00") } << idle
                                     << click(Qt::Key_MediaTogglePlayPause);
    QTest::newRow("panel 0x0a has no key") << QList<QByteArray>{ panel("0a01"), panel("0a00") } << idle
                                           << QStringList();
    // Knobs: detent counts, straight into the window system.
    QTest::newRow("knob 0x17 three") << QList<QByteArray>{ panel("1703") } << idle
                                     << click(Qt::Key_VolumeUp) + click(Qt::Key_VolumeUp) + click(Qt::Key_VolumeUp);
    // The second byte of a knob frame is a count and not a key state, so 0 means no step rather
    // than a release.
    QTest::newRow("knob 0x17 zero") << QList<QByteArray>{ panel("1700") } << idle << QStringList();
    QTest::newRow("knob 0x18 one") << QList<QByteArray>{ panel("1801") } << idle << click(Qt::Key_VolumeDown);
    QTest::newRow("knob 0x19 two") << QList<QByteArray>{ panel("1902") } << idle
                                   << click(Qt::Key_Right) + click(Qt::Key_Right);
    QTest::newRow("knob 0x1a one") << QList<QByteArray>{ panel("1a01") } << idle << click(Qt::Key_Left);
    // Knob codes have their meaning in panel frames; from the wheel 0x17 is an ordinary code
    // without a default key.
    QTest::newRow("knob code on the wheel is a key") << QList<QByteArray>{ wheel("1701"), wheel("1700") } << idle
                                                     << QStringList();
    // The common decoder's key numbers 1..25; 0 stands for none.
    const int common[] = {
        Qt::Key_LaunchG, Qt::Key_Home, Qt::Key_Launch0, Qt::Key_Mode_switch, Qt::Key_Phone,
        Qt::Key_LaunchG, Qt::Key_MediaPrevious, Qt::Key_MediaNext, Qt::Key_VolumeUp, Qt::Key_VolumeDown,
        Qt::Key_Enter, Qt::Key_VolumeMute, Qt::Key_ToggleCallHangup, 0, Qt::Key_Call,
        Qt::Key_Hangup, Qt::Key_VoiceDial, Qt::Key_Music, Qt::Key_Back, Qt::Key_Home,
        0, Qt::Key_Phone, 0, 0, Qt::Key_Launch2,
        0,   // 26: past the table
    };
    // Key numbers start at 1 and the table at 0, hence number - 1. The last round, 26, checks that
    // a number beyond the decoder's range gives no key.
    for (int number = 1; number <= 26; ++number) {
        // The common frame holds 0x80, the key number and the state; number 9 pressed is 80 09 01
        // and gives volume up.
        const QByteArray down = raise(0x7D, QByteArray::fromHex("80") + char(number) + char(1));
        const QByteArray up = raise(0x7D, QByteArray::fromHex("80") + char(number) + char(0));
        const int key = common[number - 1];
        QTest::addRow("common key %d", number) << QList<QByteArray>{ down, up } << idle
                                               << (key ? click(key) : QStringList());
    }
}

void tst_Kanvio_Raise_GM::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(quint64, appState);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    // Set before the frames are fed, since the meaning of wheel code 6 is chosen from this state.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, appState);
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(), expected);
}

void tst_Kanvio_Raise_GM::learnedKeys()
{
    // Each entry is a Qt key and what was learned for it, both in hex: 1000012 is Qt::Key_Left,
    // and 10008 is group 1, code 8. The file has to exist before adapter() first creates the
    // adapter.
    QVERIFY(m_box.writeLearnedKeys({ "1000012=10008", "1000014=20002" }));
    QVERIFY(adapter());
    KeyLog keys;
    // Wheel 8 has no default and gains one here, while panel 2 loses its default, previous track,
    // to the learned key.
    Harness::feed(adapter(), { raiseHex(0x01, "0801"), raiseHex(0x01, "0800"), raiseHex(0x02, "0201"),
                               raiseHex(0x02, "0200"), raiseHex(0x01, "0101"), raiseHex(0x01, "0100"),
                               raiseHex(0x02, "1701") });
    // Learned, learned, unlearned (no default while keys are learned), knob.
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left) + click(Qt::Key_Right) + click(Qt::Key_VolumeUp));
}

// Learning on: keys reach the key manager (group 1 wheel, 2 panel), knobs
// never do and still turn.
void tst_Kanvio_Raise_GM::keysAtKeyManager()
{
    QVERIFY(adapter());
    // The bit 0x1000 turns learning on.
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x01, "0601"), raiseHex(0x02, "0902"), raiseHex(0x02, "1902") });
    // The group is the frame type. The panel key arrives as held (02) and is reported just like a
    // pressed one, and neither key reaches the window system.
    QCOMPARE(learnedReports(), QStringList({ "group 0x1 code 0x6", "group 0x2 code 0x9" }));
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Right) + click(Qt::Key_Right));
}

void tst_Kanvio_Raise_GM::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0: on 0x80, A/C 0x40, recirculation 0x20, auto circulation 0x08, fan
    // 2..0. D1 & 0x0F: direction. D6: auto 0x02, auto fan 0x01. Rows run in
    // order on one overlay.
    QTest::newRow("17.0 and 30.5, face")
            << raiseHex(0x03, "c303011c000000") << "on ac mode=dir1.png fan=fengliang3.png circ=wai.png 17.0°C 30.5°C shown";
    // The two sides read the special codes differently: 0x1e is HI on the left and no value on the
    // right, while 0x1f is 16.5 on the left and HI on the right.
    QTest::newRow("0x1e: HI left, -- right")
            << raiseHex(0x03, "a2011e1e000000") << "on mode=auto.png fan=fengliang2.png circ=nei.png HI --°C shown";
    QTest::newRow("0x1f: 16.5 left, HI right")
            << raiseHex(0x03, "82041f1f000000") << "on mode=dir3.png fan=fengliang2.png circ=wai.png 16.5°C HI shown";
    // From 0x01 the codes rise by half a degree from 17.0, so 0x1c is 17 + 27 * 0.5 = 30.5. The
    // codes from 0x1d up do not follow that line and are checked one by one.
    QTest::newRow("0x20 left, 0x1d right")
            << raiseHex(0x03, "8205201d000000") << "on mode=dir2.png fan=fengliang2.png circ=wai.png 15.0°C 16.0°C shown";
    QTest::newRow("0x21 and 0x22")
            << raiseHex(0x03, "82062122000000") << "on mode=dir6.png fan=fengliang2.png circ=wai.png 15.5°C 31.0°C shown";
    QTest::newRow("LO and 0x23")
            << raiseHex(0x03, "82070023000000") << "on mode=dir4.png fan=fengliang2.png circ=wai.png LO --°C shown";
    QTest::newRow("direction 8")
            << raiseHex(0x03, "82080101000000") << "on mode=dir5.png fan=fengliang2.png circ=wai.png 17.0°C 17.0°C shown";
    QTest::newRow("direction 9")
            << raiseHex(0x03, "82090101000000") << "on mode=dir7.png fan=fengliang2.png circ=wai.png 17.0°C 17.0°C shown";
    // The expected dir7.png was set by the row before, so this row fails when it is run alone.
    QTest::newRow("direction 0 keeps it")
            << raiseHex(0x03, "82000101000000") << "on mode=dir7.png fan=fengliang2.png circ=wai.png 17.0°C 17.0°C shown";
    // The fan bits of 0x8a say 2, but D6 bit 0 takes precedence and the automatic picture is
    // shown.
    QTest::newRow("auto fan by D6 bit 0, auto circulation")
            << raiseHex(0x03, "8a0101010000" "01") << "on mode=auto.png fan=fengliangauto.png circ=autoxunhuan.png 17.0°C 17.0°C shown";
    QTest::newRow("automatic by D6 bit 1")
            << raiseHex(0x03, "82010101000002") << "on mode=auto.png fan=fengliangauto.png circ=wai.png 17.0°C 17.0°C shown";
    // Six data bytes are the least that is accepted. With D6 absent the fan stays at level 4, and
    // the 0xfe in D4 changes nothing.
    QTest::newRow("N 6: D6 past the data is 0")
            << raiseHex(0x03, "c4010101fe00") << "on ac mode=auto.png fan=fengliang4.png circ=wai.png 17.0°C 17.0°C shown";
    QTest::newRow("defrost")
            << raiseHex(0x03, "82020202000000") << "on mode=defrosting.png fan=fengliang2.png circ=wai.png 17.5°C 17.5°C shown";
    // Switched off, the overlay still opens and takes the new temperatures, but the mode and fan
    // drop out of the compared text.
    QTest::newRow("off") << raiseHex(0x03, "00010303000000") << "off circ=wai.png 18.0°C 18.0°C shown";
}

void tst_Kanvio_Raise_GM::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    // The overlay outlives the row, so it is hidden first; "shown" then proves that this frame
    // opened it.
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
}

void tst_Kanvio_Raise_GM::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x30, "GM-V3") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("GM-V3\n"));
    // The literal is split because a hex escape takes as many hex digits as follow, and C and D
    // are hex digits. The leading 0x8f is not part of the text, and the new version replaces the
    // old one.
    Harness::feed(adapter(), { raise(0x7D, "\x8f" "CD") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("CD\n"));
}

void tst_Kanvio_Raise_GM::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(5).size(), 5);
    // A known text in the file shows whether a cut-off version frame has overwritten it.
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    // The first seven frames are well formed but have too little data for their type. The last
    // three are cut off: one announces 7 data bytes and ends early, one ends after its length and
    // one after its type. Taken at face value, 17 03 would be three volume steps.
    Harness::feed(adapter(), { raiseHex(0x01, "06"), raiseHex(0x02, "17"), raiseHex(0x23, "010203"),
                               raiseHex(0x22, ""), raiseHex(0x26, "e0"), raiseHex(0x24, ""),
                               raiseHex(0x03, "c003010101"), QByteArray::fromHex("2e0207170300"),
                               QByteArray::fromHex("2e3003"), QByteArray::fromHex("2e24") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
}

// The CAN-box simulator's GM profile as the box.
void tst_Kanvio_Raise_GM::drivenBySimulator()
{
    // Position 27 in the sub-model list is 0x41, the code the simulator is expected to print.
    QVERIFY(m_box.prepare("CanSubType=27\n"));
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "gm" }));
    KeyLog keys;
    // Fetched through the factory instead of adapter(), and after the simulator has started, so
    // that the box is there to hear the start-up frames.
    auto *gm = qobject_cast<Kanvio_Raise_GM *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_GM));
    QVERIFY(gm);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 84 enable len=1 data=01 ok", "box: sub-model 0x41" }),
             qPrintable(printed));
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 3);
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-GM-SIM V1.0\n"));

    sim.write("key 6\n"
              "panel 0x50\n"
              "knob 0x19 2\n"
              "radar front 1 5 7 9\n"
              "doors 30\n"
              "angle 25\n"
              "angle -7\n"
              "climate 16.5 24 fan 5\n");
    AirConditionDlg *dialog = gm->airConditionDlg();
    // Climate is the last command written, so once its temperatures appear the earlier commands
    // have been handled and can be compared without further waiting.
    QTRY_COMPARE(overlayTemperatures(dialog), QString::fromUtf8("16.5°C|24.0°C"));
    QCOMPARE(overlayState(dialog), QString::fromUtf8("on ac mode=dir1.png fan=fengliang5.png circ=wai.png "
                                                     "16.5°C 24.0°C shown"));
    QCOMPARE(cameraEvents(), QStringList({ "20504 0  bytes=01050606", "20506 12", "20508 0  variant=int:25",
                                           "20508 0  variant=int:-7" }));
    // No call is set in the app state, so key 6 is voice dial; knob 0x19 with a count of 2 gives
    // the two steps right.
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_VoiceDial) + click(Qt::Key_Home) + click(Qt::Key_Right)
                     + click(Qt::Key_Right));
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("gm-climate-simulator.png"));
    // The simulator does not end by itself here, and a QProcess should not be destroyed while its
    // program is running.
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    // Declared after the application object, so the harness inside it is destroyed first.
    tst_Kanvio_Raise_GM tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_GM.moc"
