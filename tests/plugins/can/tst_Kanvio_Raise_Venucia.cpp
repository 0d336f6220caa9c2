#include "Kanvio_Raise_Venucia.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"

using namespace RaiseTest;

// The Raise Venucia adapter (CAN type 13) behind a pseudo-terminal standing
// in for the box; apps 8 and 12 are recording stubs. Each function is a
// scenario of its own process (the adapter is process-wide); startUp runs
// once more per "CanSubType" (1, 7, -1: none).
class tst_Kanvio_Raise_Venucia : public QObject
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
    void climate_data();
    void climate();
    void versionFile();
    void shortFramesIgnored();
    void drivenBySimulator();

private:
    Kanvio_Raise_Venucia *adapter();

    Harness m_box{ KANVIO_RAISE_VENUCIA };
};

void tst_Kanvio_Raise_Venucia::initTestCase()
{
    QVERIFY(m_box.setUp());
}

Kanvio_Raise_Venucia *tst_Kanvio_Raise_Venucia::adapter()
{
    static Kanvio_Raise_Venucia *adapter = m_box.create<Kanvio_Raise_Venucia>();
    return adapter;
}

// Ready three times, then the sub-model {0x01, CanSubType - 1} three times
// for a "CanSubType" of 1 or more; each frame 30 ms after the one before.
void tst_Kanvio_Raise_Venucia::startUp()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Venucia *venucia = adapter();
    QVERIFY(venucia);
    QCOMPARE(venucia->metaObject()->className(), "Kanvio_Raise_Venucia");
    QCOMPARE(venucia->getKanvioType(), 13);
    QList<QByteArray> expected{ kReady, kReady, kReady };
    const int subType = processSubType();
    for (int i = 0; subType >= 1 && i < 3; ++i)
        expected << raise(0xEE, QByteArray("\x01", 1) + char(subType - 1));
    QCOMPARE(m_box.written(expected.size()), expected);
    QVERIFY2(clock.elapsed() >= 50 + (expected.size() - 1) * 30, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_box.nothingWritten());
    QVERIFY(!venucia->airConditionDlg()->isVisible());
}

// One 0xFF for each valid frame, ignored ones included.
void tst_Kanvio_Raise_Venucia::acknowledgement()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    QByteArray badCheck = raiseHex(0x7D, "05c000");
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    // Common doors, Nissan's doors (none here), a bad check, a four-byte
    // climate (ignored), radar (none here), common doors.
    const QByteArray stream = raiseHex(0x7D, "05c000") + raiseHex(0x28, "c0") + badCheck
            + raiseHex(0x21, "80030303") + raiseHex(0x22, "01020304") + raiseHex(0x7D, "052000");
    QVERIFY(m_box.pty().write(stream));
    QCOMPARE(m_box.pty().read(5, 3000), kAck + kAck + kAck + kAck + kAck);
    QTRY_COMPARE(cameraEvents(), QStringList({ "20506 3", "20506 8" }));
    QCOMPARE(m_box.pty().read(1, 200), QByteArray());
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Venucia::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // after "51007 400 12 "

    // Doors and the angle only through the common frames; no radar.
    QTest::newRow("common doors") << raiseHex(0x7D, "05c000") << QStringList("20506 3");
    QTest::newRow("common angle") << raiseHex(0x7D, "08e4fd") << QStringList("20508 0  variant=int:-40");
    QTest::newRow("common angle +20") << raiseHex(0x7D, "080e01") << QStringList("20508 0  variant=int:20");
    QTest::newRow("doors 0x24 not decoded") << raiseHex(0x24, "c0") << QStringList();
    QTest::newRow("doors 0x28 not decoded") << raiseHex(0x28, "c0") << QStringList();
    QTest::newRow("rear radar not decoded") << raiseHex(0x22, "01020304") << QStringList();
    QTest::newRow("front radar not decoded") << raiseHex(0x23, "01020304") << QStringList();
    QTest::newRow("angle 0x29 not decoded") << raiseHex(0x29, "9518") << QStringList();
}

void tst_Kanvio_Raise_Venucia::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    Harness::feed(adapter(), { frame });
    QCOMPARE(cameraEvents(), expected);
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
}

void tst_Kanvio_Raise_Venucia::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    // Every default key, pressed and released: wheel keys on 0x20.
    const QList<QPair<quint8, int>> wheelKeys = {
        { 0x01, Qt::Key_VolumeUp }, { 0x02, Qt::Key_VolumeDown }, { 0x03, Qt::Key_MediaNext },
        { 0x04, Qt::Key_MediaPrevious }, { 0x05, Qt::Key_Call }, { 0x06, Qt::Key_Hangup },
        { 0x07, Qt::Key_Mode_switch }, { 0x08, Qt::Key_VoiceDial }, { 0x0b, Qt::Key_Enter },
        { 0x12, Qt::Key_PowerDown }, { 0x22, Qt::Key_Back }, { 0x23, Qt::Key_Home }, { 0x25, Qt::Key_Music },
        { 0x26, Qt::Key_Home }, { 0x27, Qt::Key_VoiceDial },
    };
    for (const auto &row : wheelKeys)
        QTest::addRow("wheel 0x%02x", row.first) << keyClickFrames(0x20, row.first) << click(row.second);

    auto wheel = [](const char *hex) { return raiseHex(0x20, hex); };
    QTest::newRow("0x26 held home") << QList<QByteArray>{ wheel("2601"), wheel("2602"), wheel("2600") }
                                    << QStringList{ press(Qt::Key_Home), repeat(Qt::Key_Home), release(Qt::Key_Home) };
    QTest::newRow("0x09 has no key") << QList<QByteArray>{ wheel("0901"), wheel("0900") } << QStringList();
    // The volume knob: D1 steps, each a click straight into the window system.
    QTest::newRow("knob 0x21 four down") << QList<QByteArray>{ wheel("2104") }
                                         << click(Qt::Key_VolumeDown) + click(Qt::Key_VolumeDown)
                                                    + click(Qt::Key_VolumeDown) + click(Qt::Key_VolumeDown);
    QTest::newRow("knob 0x20 one up") << QList<QByteArray>{ wheel("2001") } << click(Qt::Key_VolumeUp);
    QTest::newRow("knob 0x20 no step") << QList<QByteArray>{ wheel("2000") } << QStringList();
}

void tst_Kanvio_Raise_Venucia::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), frames);
    QCOMPARE(keys.takeUntilSentinel(false), expected);
}

// A learned key for code 9 (the defaults give way to learned keys); the
// knob clicks still. While learning, keys reach the key manager but the knob
// still clicks.
void tst_Kanvio_Raise_Venucia::learnedKeys()
{
    QVERIFY(m_box.writeLearnedKeys({ "1000012=200009" }));
    QVERIFY(adapter());
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x20, "0901"), raiseHex(0x20, "0900"), raiseHex(0x20, "0101"),
                               raiseHex(0x20, "0100") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_Left));
    Harness::feed(adapter(), { raiseHex(0x20, "2101") });
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_VolumeDown));

    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    Harness::feed(adapter(), { raiseHex(0x20, "1201"), raiseHex(0x20, "2002") });
    QCOMPARE(learnedReports(), QStringList({ "group 0x20 code 0x12" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_VolumeUp) + click(Qt::Key_VolumeUp));
}

void tst_Kanvio_Raise_Venucia::climate_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");   // overlayState()

    // D0: 0x80 A/C (0x40 A/C too), bits 5..4 circulation; D1 direction 1..5
    // as 2 3 1 5 4; D2 & 7 fan (0 off); D3 D4 levels 1..15, written without
    // a unit. Automatic mode is off on every frame. Rows run in order on one
    // overlay.
    QTest::newRow("levels 15 and 1, direction 3 is 1")
            << raiseHex(0x21, "8003030f01") << "on ac mode=dir1.png fan=fengliang3.png circ=wai.png 15 1 shown";
    QTest::newRow("0x40 A/C, inside air, 0 and 16 empty")
            << raiseHex(0x21, "50010a0010") << "on ac mode=dir2.png fan=fengliang2.png circ=nei.png   shown";
    QTest::newRow("circulation 3, direction 6 is 0")
            << raiseHex(0x21, "3006010708") << "on mode=auto.png fan=fengliang1.png circ=hidden 7 8 shown";
    QTest::newRow("direction 2 is 3") << raiseHex(0x21, "0002070505")
                                      << "on mode=dir3.png fan=fengliang7.png circ=wai.png 5 5 shown";
    QTest::newRow("direction 4 is 5") << raiseHex(0x21, "0004040909")
                                      << "on mode=dir5.png fan=fengliang4.png circ=wai.png 9 9 shown";
    QTest::newRow("direction 5 is 4, the extra byte unread")
            << raiseHex(0x21, "80050202020505") << "on ac mode=dir4.png fan=fengliang2.png circ=wai.png 2 2 shown";
    QTest::newRow("fan 0 is off") << raiseHex(0x21, "1001080a0b") << "off circ=nei.png 10 11 shown";
}

void tst_Kanvio_Raise_Venucia::climate()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    QVERIFY(adapter());
    AirConditionDlg *dialog = adapter()->airConditionDlg();
    dialog->setVisible(false);
    Harness::feed(adapter(), { frame });
    QCOMPARE(overlayState(dialog), expected);
}

void tst_Kanvio_Raise_Venucia::versionFile()
{
    QVERIFY(adapter());
    Harness::feed(adapter(), { raise(0x30, "VEN-V2.1") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("VEN-V2.1\n"));
    Harness::feed(adapter(), { raise(0x30, "") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("\n"));
    // The common version frame: its text after the sub-command.
    Harness::feed(adapter(), { raise(0x7D, "\x8F" "COMMON") });
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("COMMON\n"));
}

// Frames shorter than their type reads, and frames whose length byte claims
// more than they hold, do nothing.
void tst_Kanvio_Raise_Venucia::shortFramesIgnored()
{
    QVERIFY(adapter());
    QCOMPARE(m_box.written(3).size(), 3);
    ZovTest::writeFile(QStringLiteral("/tmp/can_version"), "before\n");
    KeyLog keys;
    Harness::feed(adapter(), { raiseHex(0x20, "21"), raiseHex(0x20, ""), raiseHex(0x21, "80030303"),
                               raiseHex(0x7D, "05"), QByteArray::fromHex("2e2105800303030f"),
                               QByteArray::fromHex("2e20022104"), QByteArray::fromHex("2e3005414243"),
                               QByteArray::fromHex("2e21") });
    QCOMPARE(cameraEvents(), QStringList());
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("before\n"));
    QVERIFY(!adapter()->airConditionDlg()->isVisible());
    QVERIFY(m_box.nothingWritten());
}

// The CAN-box simulator's Venucia profile as the box.
void tst_Kanvio_Raise_Venucia::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "venucia" }));
    KeyLog keys;
    auto *venucia = qobject_cast<Kanvio_Raise_Venucia *>(KanvioAdapter::getAdapterInstance(KANVIO_RAISE_VENUCIA));
    QVERIFY(venucia);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "recv 81 ready len=1 data=01 ok" }, 3), qPrintable(printed));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-VENUCIA-SIM V1.0\n"));
    // The sub-model as the box decodes it, only for the sub-types it takes.
    const QString subModel = QStringLiteral("box: sub-model 0x%1").arg(processSubType() - 1, 2, 16, QLatin1Char('0'));
    const int subModels = processSubType() >= 1 ? 3 : 0;
    QVERIFY2(Harness::waitPrinted(sim, printed, { subModel }, subModels), qPrintable(printed));

    sim.write("key 0x26\n"
              "knob up 2\n"
              "doors 40\n"
              "angle -25\n"
              "climate 6 12 fan 5\n");
    AirConditionDlg *dialog = venucia->airConditionDlg();
    QTRY_COMPARE(overlayTemperatures(dialog), QStringLiteral("6|12"));
    QCOMPARE(overlayState(dialog), QStringLiteral("on ac mode=dir1.png fan=fengliang5.png circ=nei.png 6 12 shown"));
    QCOMPARE(cameraEvents(), QStringList({ "20506 1", "20508 0  variant=int:-25" }));
    QCOMPARE(keys.takeUntilSentinel(false), click(Qt::Key_Home) + click(Qt::Key_VolumeUp) + click(Qt::Key_VolumeUp));
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("venucia-climate-simulator.png"));
    printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
    QCOMPARE(printed.count(QStringLiteral("box: sub-model")), subModels);
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Venucia tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Venucia.moc"
