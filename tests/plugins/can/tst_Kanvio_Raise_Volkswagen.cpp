#include "AirConditionDlg.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RaiseAdapterHarness.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "volkswagen/Kanvio_Raise_Volkswagen.h"
#include "volkswagen/VolkswagenWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace KanvioTest;

// The Raise Volkswagen adapter (CAN type 3) behind a pseudo-terminal standing
// in for the box; apps 8, 10 and 12 are recording stubs. The adapter and its
// sub-type are process-wide: each function is a scenario of its own process,
// run once per sub-type (ZOV_TEST_CAN_SUBTYPE, default 0); table rows belong
// to one sub-type and only that sub-type's rows run.
namespace {

QByteArray raise(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray raiseHex(quint8 type, const char *hex)
{
    return raise(type, QByteArray::fromHex(hex));
}

const QByteArray kRound0 = QByteArray::fromHex("2e8101007d");
const QByteArray kRound1 = QByteArray::fromHex("2e8101017c");
const QByteArray kVersionPath("/tmp/can_version");

quint8 processSubType()
{
    return quint8(qEnvironmentVariableIntValue("ZOV_TEST_CAN_SUBTYPE"));
}

QStringList eventsOf(const char *name)
{
    return logLines(QLatin1String(name) + QStringLiteral(" event "));
}

// Events to the reversing camera without the common prefix.
QStringList cameraEvents()
{
    QStringList events;
    for (const QString &line : eventsOf("Backsight"))
        events << line.mid(QStringLiteral("Backsight event 51007 400 12 ").size());
    return events;
}

using RaiseTest::overlayState;

} // namespace

class tst_Kanvio_Raise_Volkswagen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readyRounds();
    void readyRoundsGiveUp();
    void writers();
    void titleAndLauncherIcon();
    void keys_data();
    void keys();
    void learnedKeys_data();
    void learnedKeys();
    void reportsToCamera_data();
    void reportsToCamera();
    void radarLevels();
    void climate_data();
    void climate();
    void trackPoll();
    void reverseBeforeInit();
    void otherFramesToReceivers();
    void shortFramesIgnored();
    void drivenBySimulator();
    void simulatorNeverAnswers();

private:
    bool prepare(const QByteArray &productExtra = QByteArray());
    Kanvio_Raise_Volkswagen *create();
    // Created, its first ready round taken and the rounds ended by a version.
    Kanvio_Raise_Volkswagen *createSettled();
    // Frames the adapter wrote to the box; acknowledgement bytes are counted
    // in m_acks.
    QList<QByteArray> written(int count, int timeoutMs = 3000);
    // Adds a row when it belongs to the process's sub-type.
    static QTestData *newRow(quint8 subType, const char *name);

    LogCapture m_log;
    PtyPair m_pty;
    QByteArray m_pending;
    int m_acks = 0;
};

QTestData *tst_Kanvio_Raise_Volkswagen::newRow(quint8 subType, const char *name)
{
    if (subType != processSubType())
        return nullptr;
    return &QTest::newRow(name);
}

void tst_Kanvio_Raise_Volkswagen::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    for (const char *name : { "Setting", "Backsight", "Launcher" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(name)));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
}

// Product values first (read once per process), then the unit's screen,
// which injected keys and the climate overlay need.
bool tst_Kanvio_Raise_Volkswagen::prepare(const QByteArray &productExtra)
{
    const QByteArray product = "CanType=3\nCanSubType=" + QByteArray::number(processSubType()) + "\n";
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product + productExtra)
        || !ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), QByteArray()))
        return false;
    ZovApplication::instance()->setTag(APP_TAG_CAN_TYPE, 3);
    ZovWindowManager::instance()->show();
    return QTest::qWaitForWindowExposed(ZovWindowManager::instance());
}

Kanvio_Raise_Volkswagen *tst_Kanvio_Raise_Volkswagen::create()
{
    if (!m_pty.link(QStringLiteral("/dev/ttyHS0")) || !prepare())
        return nullptr;
    auto *adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    // onInited has run once the ready rounds have started.
    if (adapter && !QTest::qWaitFor([adapter] { return adapter->isReadyTimerActive(); }, 2000))
        return nullptr;
    return adapter;
}

Kanvio_Raise_Volkswagen *tst_Kanvio_Raise_Volkswagen::createSettled()
{
    Kanvio_Raise_Volkswagen *adapter = create();
    if (!adapter || written(2) != QList<QByteArray>({ kRound0, kRound1 }))
        return nullptr;
    adapter->onRecvMcuProtocol(raise(0x30, "VW"));
    return adapter->isReadyTimerActive() ? nullptr : adapter;
}

QList<QByteArray> tst_Kanvio_Raise_Volkswagen::written(int count, int timeoutMs)
{
    QList<QByteArray> frames;
    QElapsedTimer clock;
    clock.start();
    do {
        m_pending += m_pty.read(1, 20);
        for (;;) {
            if (m_pending.startsWith(char(RaiseFrame::Ack))) {
                ++m_acks;
                m_pending.remove(0, 1);
                continue;
            }
            if (frames.size() >= count || m_pending.size() < 4)
                break;
            const int size = RaiseFrame::packageSize(m_pending, 0);
            if (m_pending.size() < size)
                break;
            frames << m_pending.left(size);
            m_pending.remove(0, size);
        }
        QCoreApplication::processEvents();
    } while (frames.size() < count && clock.elapsed() < timeoutMs);
    return frames;
}

// Two frames a round, a second apart, until the box's version; a later
// version only rewrites the file, the box's text taken literally.
void tst_Kanvio_Raise_Volkswagen::readyRounds()
{
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(adapter->metaObject()->className(), "Kanvio_Raise_Volkswagen");
    QCOMPARE(adapter->subType(), processSubType());
    PortSettings settings;
    QVERIFY(adapter->getPortSettings(settings));
    QCOMPARE(int(settings.BaudRate), 38400);

    QCOMPARE(written(2), QList<QByteArray>({ kRound0, kRound1 }));
    QCOMPARE(written(2), QList<QByteArray>({ kRound0, kRound1 }));
    // The first round was written after the clock started (its reading may
    // come late on a busy machine), the second a second after it.
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!QFile::exists(ZovTest::rootPath(kVersionPath)));

    // Garbage, a version with a bad check, a frame nobody decodes and the
    // version, the stream cut in two: one 0xFF per valid frame.
    QByteArray badCheck = raise(0x30, "BAD");
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    const QByteArray stream = QByteArray::fromHex("0011") + badCheck + raiseHex(0x50, "01") + raise(0x30, "VW-BOX 1.0");
    m_acks = 0;
    QVERIFY(m_pty.write(stream.left(7)));
    QTest::qWait(30);
    QVERIFY(m_pty.write(stream.mid(7)));
    QTRY_COMPARE(ZovTest::readFile(kVersionPath), QByteArray("VW-BOX 1.0\n"));
    QCOMPARE(written(1, 1500), QList<QByteArray>());   // no further round
    QCOMPARE(m_acks, 2);
    QVERIFY(!adapter->isReadyTimerActive());

    // Quotes and shell characters land in the file as they are.
    const QByteArray shelly("it's \"$(touch /tmp/zov-vw-version-ran)\"; `id` \xE9");
    QVERIFY(m_pty.write(raise(0x30, shelly)));
    QTRY_COMPARE(ZovTest::readFile(kVersionPath), QString::fromLatin1(shelly).toUtf8() + '\n');
    QCOMPARE(written(1, 300), QList<QByteArray>());
    QCOMPARE(m_acks, 3);
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/zov-vw-version-ran"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/zov-vw-version-ran")));
}

// A box that never answers: 60 rounds, then the timer stops; a version after
// that only writes the file.
void tst_Kanvio_Raise_Volkswagen::readyRoundsGiveUp()
{
    Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(written(2), QList<QByteArray>({ kRound0, kRound1 }));
    // Rounds 1 to 59 at once instead of a minute of ticks.
    for (int round = 1; round < 60; ++round)
        adapter->onSendReadyTimer();
    QVERIFY(adapter->isReadyTimerActive());
    QElapsedTimer clock;
    clock.start();
    const QList<QByteArray> frames = written(118, 15000);
    QCOMPARE(frames.size(), 118);
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i), i % 2 ? kRound1 : kRound0);
    QVERIFY2(clock.elapsed() >= 117 * 25, qPrintable(QString::number(clock.elapsed())));   // paced 30 ms
    // The next tick stops the timer and writes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!adapter->isReadyTimerActive(), 2500);
    QCOMPARE(written(1, 1300), QList<QByteArray>());

    adapter->onRecvMcuProtocol(raise(0x30, "LATE"));
    QCOMPARE(ZovTest::readFile(kVersionPath), QByteArray("LATE\n"));
    QCOMPARE(written(1, 300), QList<QByteArray>());
}

void tst_Kanvio_Raise_Volkswagen::writers()
{
    QCOMPARE(KanvioRaiseAdapter::makeKanvioProtocol(0x81, nullptr, 1), kRound0);
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(kRound1, 1, 3), quint8(0x7C));
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(kRound1, 3, 3), quint8(0xFF));   // past the end
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(kRound1, 1, 0), quint8(0xFF));

    Kanvio_Raise_Volkswagen *adapter = createSettled();
    QVERIFY(adapter);
    adapter->syncData(0x33, 0x01);
    adapter->syncSettingData(0x05);
    adapter->writeSettingData(0x12, 0x01);
    const quint8 data[] = { 0x41, 0x02, 0x03 };
    adapter->writeKanvioData(0x90, data, 3);
    QCOMPARE(written(4), QList<QByteArray>({ QByteArray::fromHex("2e9002330139"), raiseHex(0x90, "4005"),
                                             raiseHex(0xC6, "1201"), raiseHex(0x90, "410203") }));
}

// Sub-type 1 names app 769 and asks the launcher for its icon; 769 opens
// the vehicle-information window (tst_VolkswagenWindow), other ids nothing.
void tst_Kanvio_Raise_Volkswagen::titleAndLauncherIcon()
{
    Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    const QStringList launcher = eventsOf("Launcher");
    if (processSubType() == 1) {
        QCOMPARE(AppTitleFromAppId(769), QStringLiteral("Car infos"));
        QCOMPARE(launcher, QStringList("Launcher event 51013 400 10 769 0 "
                                       ":/launcher/carinfo_di_n.png,:/launcher/carinfo_di_h.png"));
    } else {
        QCOMPARE(AppTitleFromAppId(769), QString());
        QCOMPARE(launcher, QStringList());
    }
    ZovTest::clearStubLog();
    adapter->showApp(770);
    QCOMPARE(ZovTest::stubLog(), QStringList());
    QVERIFY(ZovWindowManager::instance()->findChildren<VolkswagenWindow *>().isEmpty());
    adapter->showApp(769);
    QCOMPARE(ZovWindowManager::instance()->findChildren<VolkswagenWindow *>().size(), 1);
    QVERIFY(ZovWindowManager::instance()->findChild<VolkswagenWindow *>()->isVisible());
}

void tst_Kanvio_Raise_Volkswagen::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");

    const int media3 = 0x01000102;
    const int media4 = 0x010000C5;
    auto key20 = [](const char *hex) { return raiseHex(0x20, hex); };
    auto key2F = [](const char *hex) { return raiseHex(0x2F, hex); };
    const QList<QByteArray> volumeUp = { key20("0101"), key20("0100") };
    for (quint8 sub : { 0, 1 }) {
        if (QTestData *r = newRow(sub, "volume up"))
            *r << volumeUp << click(Qt::Key_VolumeUp);
        if (QTestData *r = newRow(sub, "held mute"))
            *r << QList<QByteArray>{ key20("0601"), key20("0602"), key20("0600") }
               << QStringList{ press(Qt::Key_VolumeMute), repeat(Qt::Key_VolumeMute), release(Qt::Key_VolumeMute) };
        if (QTestData *r = newRow(sub, "key 5"))
            *r << QList<QByteArray>{ key20("0501"), key20("0500") } << click(0x010000FF);
        if (QTestData *r = newRow(sub, "key 11 voice dial"))
            *r << QList<QByteArray>{ key20("0b01"), key20("0b00") } << click(Qt::Key_VoiceDial);
        if (QTestData *r = newRow(sub, "keys 2, 7, 8, 9, 10"))
            *r << QList<QByteArray>{ key20("0201"), key20("0200"), key20("0701"), key20("0700"), key20("0801"),
                                     key20("0800"), key20("0901"), key20("0900"), key20("0a01"), key20("0a00") }
               << click(Qt::Key_VolumeDown) + click(Qt::Key_Mode_switch) + click(Qt::Key_VoiceDial)
                          + click(Qt::Key_Call) + click(Qt::Key_Hangup);
        if (QTestData *r = newRow(sub, "key 0 is no key"))
            *r << QList<QByteArray>{ key20("0001"), key20("0000") } << QStringList();
        if (QTestData *r = newRow(sub, "key 12 has no default"))
            *r << QList<QByteArray>{ key20("0c01"), key20("0c00") } << QStringList();
    }
    // Sub-type 0: 3 previous, 4 next; no media keys.
    if (QTestData *r = newRow(0, "key 3 previous"))
        *r << QList<QByteArray>{ key20("0301"), key20("0300") } << click(Qt::Key_MediaPrevious);
    if (QTestData *r = newRow(0, "key 4 next"))
        *r << QList<QByteArray>{ key20("0401"), key20("0400") } << click(Qt::Key_MediaNext);
    if (QTestData *r = newRow(0, "0x2F ignored"))
        *r << QList<QByteArray>{ key2F("01"), key2F("03") } << QStringList();
    // Sub-type 1: swapped; media keys pressed and released here, two of them
    // pressed only.
    if (QTestData *r = newRow(1, "key 3 next"))
        *r << QList<QByteArray>{ key20("0301"), key20("0300") } << click(Qt::Key_MediaNext);
    if (QTestData *r = newRow(1, "key 4 previous"))
        *r << QList<QByteArray>{ key20("0401"), key20("0400") } << click(Qt::Key_MediaPrevious);
    if (QTestData *r = newRow(1, "0x2F previous, next, call, hang up"))
        *r << QList<QByteArray>{ key2F("01"), key2F("02"), key2F("11"), key2F("12") }
           << click(Qt::Key_MediaPrevious) + click(Qt::Key_MediaNext) + click(Qt::Key_Call) + click(Qt::Key_Hangup);
    if (QTestData *r = newRow(1, "0x2F 3 and 4 press only"))
        *r << QList<QByteArray>{ key2F("0300"), key2F("04") } << QStringList{ press(media3), press(media4) };
    if (QTestData *r = newRow(1, "0x2F 9 has no default"))
        *r << QList<QByteArray>{ key2F("09") } << QStringList();
}

void tst_Kanvio_Raise_Volkswagen::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    static Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    KeyLog keys;
    for (const QByteArray &frame : frames)
        adapter->onRecvMcuProtocol(frame);
    QCOMPARE(keys.takeUntilSentinel(), expected);
}

// Learned keys for CAN type 3 replace the defaults; the media keys keep
// their press-only rule. Key learning on (app state 0x1000): the keys go to
// the learning window instead. Key number 0 is no key either way.
void tst_Kanvio_Raise_Volkswagen::learnedKeys_data()
{
    QTest::addColumn<quint64>("appState");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("learning");   // reports to the learning window
    const quint64 learningOn = 0x1000;
    for (quint8 sub : { 0, 1 }) {
        if (QTestData *r = newRow(sub, "learned 0x20 key 12"))
            *r << quint64(0) << QList<QByteArray>{ raiseHex(0x20, "0c01"), raiseHex(0x20, "0c00") }
               << click(Qt::Key_Left) << QStringList();
        if (QTestData *r = newRow(sub, "unlearned 0x20 key 1"))
            *r << quint64(0) << QList<QByteArray>{ raiseHex(0x20, "0101"), raiseHex(0x20, "0100") }
               << QStringList() << QStringList();
        if (QTestData *r = newRow(sub, "learned 0x20 key 0"))
            *r << quint64(0) << QList<QByteArray>{ raiseHex(0x20, "0001"), raiseHex(0x20, "0000") }
               << QStringList() << QStringList();
        if (QTestData *r = newRow(sub, "learning 0x20 key 1"))
            *r << learningOn << QList<QByteArray>{ raiseHex(0x20, "0101") } << QStringList()
               << QStringList("group 0x20 code 0x1");
        if (QTestData *r = newRow(sub, "learning 0x20 key 0"))
            *r << learningOn << QList<QByteArray>{ raiseHex(0x20, "0001"), raiseHex(0x20, "0000") }
               << QStringList() << QStringList();
    }
    if (QTestData *r = newRow(1, "learned 0x2F key 3 press only"))
        *r << quint64(0) << QList<QByteArray>{ raiseHex(0x2F, "03") } << QStringList{ press(Qt::Key_Right) }
           << QStringList();
    if (QTestData *r = newRow(1, "learned 0x2F key 9 clicked"))
        *r << quint64(0) << QList<QByteArray>{ raiseHex(0x2F, "09") } << click(Qt::Key_Up) << QStringList();
}

void tst_Kanvio_Raise_Volkswagen::learnedKeys()
{
    QFETCH(quint64, appState);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, learning);
    static Kanvio_Raise_Volkswagen *adapter = [this]() -> Kanvio_Raise_Volkswagen * {
        const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/KanvioKey.config"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ZovIniConfig config(path, 0);
        config.setValue(QStringLiteral("KanvioKeyMaps-3"),
                        QStringList{ "1000012=20000c", "1000014=2f0003", "1000013=2f0009", "1000015=200000" });
        return config.saveFile(path) ? create() : nullptr;
    }();
    QVERIFY(adapter);
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, appState);
    ZovTest::clearStubLog();
    KeyLog keys;
    for (const QByteArray &frame : frames)
        adapter->onRecvMcuProtocol(frame);
    QCOMPARE(keys.takeUntilSentinel(), expected);
    QCOMPARE(RaiseTest::learnedReports(), learning);
}

void tst_Kanvio_Raise_Volkswagen::reportsToCamera_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("expected");   // events to app 12 after "51007 400 12 "

    for (quint8 sub : { 0, 1 }) {
        // The common decoder's doors and angle (an int).
        if (QTestData *r = newRow(sub, "common doors"))
            *r << raiseHex(0x7D, "05c000") << QStringList("20506 3 ");
        if (QTestData *r = newRow(sub, "common angle"))
            *r << raiseHex(0x7D, "081c02") << QStringList("20508 0  variant=int:40");
    }
    // Sub-type 0: radar factor 0.6 in single precision, rounded up.
    if (QTestData *r = newRow(0, "rear radar FF"))
        *r << raiseHex(0x22, "ffffffff") << QStringList("20505 0  bytes=99999999");
    if (QTestData *r = newRow(0, "rear radar 100 5 50 0"))
        *r << raiseHex(0x22, "64053200") << QStringList("20505 0  bytes=3d031f00");
    if (QTestData *r = newRow(0, "front radar 1 2 10 20"))
        *r << raiseHex(0x23, "01020a14") << QStringList("20504 0  bytes=0102060c");
    if (QTestData *r = newRow(0, "radar with longer data"))
        *r << raiseHex(0x23, "0505050599") << QStringList("20504 0  bytes=03030303");
    if (QTestData *r = newRow(0, "doors 0x41"))
        *r << raiseHex(0x41, "01f5") << QStringList("20506 5 ");
    if (QTestData *r = newRow(0, "doors 0x41 other first byte"))
        *r << raiseHex(0x41, "0205") << QStringList();
    if (QTestData *r = newRow(0, "doors 0x24 not served"))
        *r << raiseHex(0x24, "40") << QStringList();
    if (QTestData *r = newRow(0, "angle 540"))
        *r << raiseHex(0x26, "1c02") << QStringList("20508 0  variant=float:-40");
    if (QTestData *r = newRow(0, "angle -270"))
        *r << raiseHex(0x26, "f2fe") << QStringList("20508 0  variant=float:20");
    if (QTestData *r = newRow(0, "angle 0x29 not served"))
        *r << raiseHex(0x29, "ce4d") << QStringList();
    // Sub-type 1: per-sensor factors.
    if (QTestData *r = newRow(1, "rear radar FF"))
        *r << raiseHex(0x22, "ffffffff") << QStringList("20505 0  bytes=1a0a0a1a");
    if (QTestData *r = newRow(1, "rear radar 100 100 28 10"))
        *r << raiseHex(0x22, "64641c0a") << QStringList("20505 0  bytes=0a040201");
    if (QTestData *r = newRow(1, "front radar FF"))
        *r << raiseHex(0x23, "ffffffff") << QStringList("20504 0  bytes=1a0d0d1a");
    if (QTestData *r = newRow(1, "doors 0x24 front left"))
        *r << raiseHex(0x24, "40") << QStringList("20506 1 ");
    if (QTestData *r = newRow(1, "doors 0x24 all"))
        *r << raiseHex(0x24, "f0") << QStringList("20506 15 ");
    if (QTestData *r = newRow(1, "doors 0x41 not served"))
        *r << raiseHex(0x41, "0105") << QStringList();
    if (QTestData *r = newRow(1, "angle 19918"))
        *r << raiseHex(0x29, "ce4d") << QStringList("20508 0  variant=float:40");
    if (QTestData *r = newRow(1, "angle -9959"))
        *r << raiseHex(0x29, "19d9") << QStringList("20508 0  variant=float:-20");
    if (QTestData *r = newRow(1, "angle 0x26 not served"))
        *r << raiseHex(0x26, "1c02") << QStringList();
}

void tst_Kanvio_Raise_Volkswagen::reportsToCamera()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, expected);
    static Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    ZovTest::clearStubLog();
    adapter->onRecvMcuProtocol(frame);
    QCOMPARE(cameraEvents(), expected);
}

// 0x32 and 0x33 fill the eight levels in their own order; 0x22 and 0x23
// share the same store.
void tst_Kanvio_Raise_Volkswagen::radarLevels()
{
    Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    struct Step { QByteArray frame; const char *levels; };
    const bool sub1 = processSubType() == 1;
    const QList<Step> steps = sub1
            ? QList<Step>{ { raiseHex(0x32, "01020304"), "0203000005040000" },
                           { raiseHex(0x33, "0a0b0cff"), "02030c0b05040d00" },
                           { raiseHex(0x22, "0a0a0a0a"), "" },
                           { raiseHex(0x32, "ffffffff"), "00000c0b00000101" } }   // + 1 wraps
            : QList<Step>{ { raiseHex(0x32, "01020304"), "0102000003020000" },
                           { raiseHex(0x33, "0a646432"), "01023d0603023d1f" },
                           { raiseHex(0x23, "ffffffff"), "" },
                           { raiseHex(0x32, "00000000"), "000099990000" "3d1f" } };
    for (const Step &step : steps) {
        ZovTest::clearStubLog();
        adapter->onRecvMcuProtocol(step.frame);
        if (*step.levels)
            QCOMPARE(cameraEvents(), QStringList(QStringLiteral("20503 0  bytes=") + QLatin1String(step.levels)));
    }
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(adapter->radarLevels()), 8).toHex(),
             QByteArray(steps.last().levels));
}

void tst_Kanvio_Raise_Volkswagen::climate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");   // empty: the overlay as it was

    // D0: 80 on, 40 A/C, 20 inner, 18 auto, 02 defrost; D1: E0 direction,
    // 10 show, 07 fan; D2, D3 temperatures; D4: 20 auto circulation, 01 °F.
    if (QTestData *r = newRow(0, "on, A/C, fan 3, 18.0 and 32.5"))
        *r << QByteArray::fromHex("c013011e00")
           << QString::fromUtf8("on ac mode=auto.png fan=fengliang3.png circ=wai.png 18.0°C 32.5°C shown");
    if (QTestData *r = newRow(0, "direction 5, fan 7"))
        *r << QByteArray::fromHex("80b7020300")
           << QString::fromUtf8("on mode=dir5.png fan=fengliang7.png circ=wai.png 18.5°C 19.0°C shown");
    if (QTestData *r = newRow(0, "direction 7, inner, auto, LO and HI"))
        *r << QByteArray::fromHex("a8e2001f00")
           << QString::fromUtf8("on mode=auto.png fan=fengliangauto.png circ=nei.png LO HI");
    if (QTestData *r = newRow(0, "fan 0 is the off panel"))
        *r << QByteArray::fromHex("c010050520") << QString::fromUtf8("off circ=autoxunhuan.png 20.0°C 20.0°C shown");
    if (QTestData *r = newRow(0, "defrost"))
        *r << QByteArray::fromHex("8214020300")
           << QString::fromUtf8("on mode=defrosting.png fan=hidden circ=wai.png 18.5°C 19.0°C shown");
    if (QTestData *r = newRow(0, "length 4 ignored"))
        *r << QByteArray::fromHex("c0130101") << QString();
    if (QTestData *r = newRow(1, "Fahrenheit 60 and 89"))
        *r << QByteArray::fromHex("c013011e0100000000")
           << QString::fromUtf8("on ac mode=auto.png fan=fengliang3.png circ=wai.png 60°F 89°F shown");
    if (QTestData *r = newRow(1, "Celsius 16.0 and 30.5"))
        *r << QByteArray::fromHex("c013011e0000000000")
           << QString::fromUtf8("on ac mode=auto.png fan=fengliang3.png circ=wai.png 16.0°C 30.5°C shown");
    if (QTestData *r = newRow(1, "auto circulation, LO and HI, not shown"))
        *r << QByteArray::fromHex("8001001f2000000000")
           << QString::fromUtf8("on mode=auto.png fan=fengliang1.png circ=autoxunhuan.png LO HI");
    if (QTestData *r = newRow(1, "fan 0 is the off panel"))
        *r << QByteArray::fromHex("c0100a0a0000000000") << QString::fromUtf8("off circ=wai.png 20.5°C 20.5°C shown");
    if (QTestData *r = newRow(1, "length 8 ignored"))
        *r << QByteArray::fromHex("c013011e01000000") << QString();
    if (QTestData *r = newRow(1, "sub-type 0 length ignored"))
        *r << QByteArray::fromHex("c013011e00") << QString();
}

void tst_Kanvio_Raise_Volkswagen::climate()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    static Kanvio_Raise_Volkswagen *adapter = create();
    QVERIFY(adapter);
    AirConditionDlg *dialog = adapter->airConditionDlg();
    dialog->setVisible(false);
    const QString before = overlayState(dialog);
    adapter->onRecvMcuProtocol(raise(0x21, data));
    QCOMPARE(overlayState(dialog), expected.isEmpty() ? before : expected);
}

// Sub-type 1 asks for the angle every 100 ms while reversing, started and
// stopped only by a change of exactly the reversing bit.
void tst_Kanvio_Raise_Volkswagen::trackPoll()
{
    Kanvio_Raise_Volkswagen *adapter = createSettled();
    QVERIFY(adapter);
    const QByteArray ask = raiseHex(0x90, "2900");

    adapter->zovAppStateChange(4 | 2, 4 | 2);
    QCOMPARE(written(1, 300), QList<QByteArray>());
    adapter->zovAppStateChange(4, 4);
    if (processSubType() != 1) {
        QCOMPARE(written(1, 400), QList<QByteArray>());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(written(3), QList<QByteArray>({ ask, ask, ask }));
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
    // Another bit changing with it leaves the poll running.
    adapter->zovAppStateChange(2, 4 | 2);
    QCOMPARE(written(1), QList<QByteArray>({ ask }));
    adapter->zovAppStateChange(0, 4);
    QVERIFY(!adapter->isTrackTimerActive());
    written(1, 150);   // one that may have been queued already
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// The car already in reverse at start-up: the reversing bit changes before
// the adapter's start work, which then starts the poll in sub-type 1; it runs
// until reverse ends.
void tst_Kanvio_Raise_Volkswagen::reverseBeforeInit()
{
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyHS0")));
    QVERIFY(prepare());
    auto *adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    QVERIFY(adapter);
    QVERIFY(!adapter->isReadyTimerActive());   // the start work is still to come
    adapter->zovAppStateChange(4, 4);
    QVERIFY(!adapter->isTrackTimerActive());
    QTRY_VERIFY(adapter->isReadyTimerActive());
    QCOMPARE(written(2), QList<QByteArray>({ kRound0, kRound1 }));
    adapter->onRecvMcuProtocol(raise(0x30, "VW"));   // no further ready rounds
    if (processSubType() != 1) {
        QVERIFY(!adapter->isTrackTimerActive());
        QCOMPARE(written(1, 400), QList<QByteArray>());
        return;
    }
    const QByteArray ask = raiseHex(0x90, "2900");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(written(5), QList<QByteArray>({ ask, ask, ask, ask, ask }));
    QVERIFY2(clock.elapsed() >= 350, qPrintable(QString::number(clock.elapsed())));
    adapter->zovAppStateChange(0, 4);
    QVERIFY(!adapter->isTrackTimerActive());
    written(1, 150);   // one that may have been queued already
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// Frames the adapter leaves to the windows reach a directly connected
// receiver with type, data and length, during the call.
void tst_Kanvio_Raise_Volkswagen::otherFramesToReceivers()
{
    Kanvio_Raise_Volkswagen *adapter = createSettled();
    QVERIFY(adapter);
    QStringList received;
    connect(adapter, &Kanvio_Raise_Volkswagen::recvCanDatas, this,
            [&received](quint8 cmd, const quint8 *datas, quint8 dataLen) {
                received << QStringLiteral("%1 %2 %3")
                                    .arg(cmd, 2, 16, QLatin1Char('0'))
                                    .arg(QString::fromLatin1(
                                            QByteArray(reinterpret_cast<const char *>(datas), dataLen).toHex()))
                                    .arg(dataLen);
            });

    // Through the port.
    QVERIFY(m_pty.write(raiseHex(0x50, "0102") + raiseHex(0x41, "0105") + raiseHex(0x35, "")));
    QTRY_COMPARE(received, QStringList({ "50 0102 2", "35  0" }));

    // Table types, also when not decoded in this sub-type, and the common
    // decoder's own types never reach the windows; a short 0x7D does.
    received.clear();
    for (const QByteArray &frame :
         { raiseHex(0x24, "40"), raiseHex(0x26, "1c02"), raiseHex(0x29, "1c02"), raiseHex(0x2F, "01"),
           raiseHex(0x7E, "01"), raiseHex(0x7D, "01aabb"), raiseHex(0x7D, "0540"), raiseHex(0x60, "ff") })
        adapter->onRecvMcuProtocol(frame);
    QCOMPARE(received, QStringList({ "7d 0540 2", "60 ff 1" }));
}

// Frames with fewer data bytes than their handler reads are ignored without
// reading past them (also run under AddressSanitizer).
void tst_Kanvio_Raise_Volkswagen::shortFramesIgnored()
{
    Kanvio_Raise_Volkswagen *adapter = createSettled();
    QVERIFY(adapter);
    int emitted = 0;
    connect(adapter, &Kanvio_Raise_Volkswagen::recvCanDatas, this, [&emitted] { ++emitted; });
    AirConditionDlg *dialog = adapter->airConditionDlg();
    const QString overlay = overlayState(dialog);
    ZovTest::clearStubLog();
    KeyLog keys;
    const QList<QByteArray> frames = {
        raiseHex(0x20, "01"), raiseHex(0x20, ""), raiseHex(0x24, ""), raiseHex(0x2F, ""),
        raiseHex(0x21, processSubType() == 1 ? "c013011e01000000" : "c013011e"), raiseHex(0x22, "010203"),
        raiseHex(0x23, ""), raiseHex(0x26, "1c"), raiseHex(0x29, "ce"), raiseHex(0x32, "010203"),
        raiseHex(0x33, ""), raiseHex(0x41, "01"), raiseHex(0x41, ""),
        // Length bytes promising more than the frame holds; a lone start.
        QByteArray::fromHex("2e2405c0"), QByteArray::fromHex("2e3005"), QByteArray::fromHex("2e5004aa"),
        QByteArray::fromHex("2e"), QByteArray(),
    };
    for (const QByteArray &frame : frames)
        adapter->onRecvMcuProtocol(QByteArray(frame.constData(), frame.size()));   // exact allocation
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    QCOMPARE(ZovTest::stubLog(), QStringList());
    QCOMPARE(emitted, 0);
    QCOMPARE(overlayState(dialog), overlay);
    QCOMPARE(ZovTest::readFile(kVersionPath), QByteArray("VW\n"));
    QCOMPARE(written(1, 300), QList<QByteArray>());
}

// The CAN-box simulator as a Volkswagen box of the process's sub-type: it
// answers the ready round with its version and drives the adapter.
void tst_Kanvio_Raise_Volkswagen::drivenBySimulator()
{
    QVERIFY(prepare());
    const bool sub1 = processSubType() == 1;
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0", "--profile",
                          sub1 ? "vw1" : "vw0" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")));

    KeyLog keys;
    auto *adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    QVERIFY(adapter);
    QTRY_COMPARE(ZovTest::readFile(kVersionPath), QByteArray("RAISE-VW-SIM V1.0\n"));
    QTRY_VERIFY(!adapter->isReadyTimerActive());
    // The port is open (opening it drops what was sent before): the box talks.
    sim.write("climate 22 24.5 fan 4\n"
              "doors C0\n"
              "angle -20\n"
              "radar rear 10 20 30 40\n"
              "key 1\n");
    AirConditionDlg *dialog = adapter->airConditionDlg();
    QTRY_COMPARE(dialog->findChild<QLabel *>("txtRightTemp")->text(), QString::fromUtf8("24.5°C"));
    QCOMPARE(dialog->findChild<QLabel *>("txtLeftTemp")->text(), QString::fromUtf8("22.0°C"));
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(cameraEvents().contains("20505 0  bytes=" + QString(sub1 ? "01010204" : "060c1218")));
    QVERIFY(cameraEvents().contains("20508 0  variant=float:-20"));
    QVERIFY(cameraEvents().contains("20506 3 "));
    // The key's release is the script's last frame: the sentinel follows it.
    QTRY_VERIFY(keys.entries.contains(release(Qt::Key_VolumeUp)));
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_VolumeUp));

    if (sub1) {
        // Reversing: the box answers each angle request.
        ZovTest::clearStubLog();
        adapter->zovAppStateChange(4, 4);
        QTRY_VERIFY(cameraEvents().count("20508 0  variant=float:-20") >= 2);
        adapter->zovAppStateChange(0, 4);
    }

    sim.kill();
    sim.waitForFinished();
    const QString printed = QString::fromLocal8Bit(sim.readAllStandardOutput());
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=00 ok")), 1);
    QCOMPARE(printed.count(QStringLiteral("recv 81 ready len=1 data=01 ok")), 1);
    QVERIFY(printed.count(QStringLiteral("] ack")) >= 6);
}

// A muted simulator never gives its version: the rounds go on a second
// apart and the version file is not made.
void tst_Kanvio_Raise_Volkswagen::simulatorNeverAnswers()
{
    QVERIFY(prepare());
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--stay", "--profile",
                          processSubType() == 1 ? "vw1" : "vw0", "--mute" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")));
    auto *adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    QVERIFY(adapter);
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += QString::fromLocal8Bit(sim.readAllStandardOutput()))
                                     .count(QStringLiteral("recv 81 ready len=1 data=01 ok")) >= 3,
                             5000);
    QVERIFY(adapter->isReadyTimerActive());
    QVERIFY(!QFile::exists(ZovTest::rootPath(kVersionPath)));
    QVERIFY(!printed.contains(QStringLiteral("sent ")));
    sim.kill();
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Volkswagen tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Volkswagen.moc"
