#include "AirConditionDlg.h"
#include "AppTagId.h"
#include "KanvioTestSupport.h"
#include "Kanvio_Raise_Common.h"
#include "Kanvio_Raise_Honda.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace KanvioTest;

// The Raise Honda adapter (CAN type 7) behind a pseudo-terminal standing in
// for the box; apps 8, 12, 25 and 28 are recording stubs. The adapter is
// process-wide: each function is a scenario of its own process.
namespace {

QByteArray raise(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

const QByteArray kAck("\xFF", 1);
const QByteArray kReady = QByteArray::fromHex("2e8101017c");

QTime fixedTime()
{
    return QTime(13, 5, 9);
}

// Events that reached a stub app.
QStringList eventsOf(const char *name)
{
    return logLines(QLatin1String(name) + QStringLiteral(" event "));
}

} // namespace

class tst_Kanvio_Raise_Honda : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void handshakeAndClock();
    void clockSubType1();
    void framingAndAcknowledgement();
    void frameWorkedExamples();
    void reportsToCamera();
    void shortFramesIgnored();
    void keys();
    void climate();
    void anglePollingWhileReversing();
    void reverseBeforeInit();
    void audioSourceAndCommands();
    void rightView();
    void rightViewRightHandDrive();
    void versionFile();
    void daoJunVariant();
    void drivenBySimulator();

private:
    bool prepare(const QByteArray &productExtra = QByteArray(), const QByteArray &factory = QByteArray());
    Kanvio_Raise_Honda *create(const QByteArray &productExtra = QByteArray(),
                               const QByteArray &factory = QByteArray());
    void turnAndCameraOpenView(Kanvio_Raise_Honda *adapter, const char *turnOn, const char *camera);
    // Frames the adapter wrote to the box, after the handshake.
    QList<QByteArray> written(int count, int timeoutMs = 3000);

    LogCapture m_log;
    PtyPair m_pty;
    QByteArray m_pending;
};

void tst_Kanvio_Raise_Honda::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    for (const char *name : { "Setting", "Backsight", "Roadglass", "Axlenote" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(name)));
    Kanvio_Raise_Honda::setTimeSource(fixedTime);
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
}

// Product and factory values first (read once per process), then the unit's
// screen, which injected keys and the climate overlay need.
bool tst_Kanvio_Raise_Honda::prepare(const QByteArray &productExtra, const QByteArray &factory)
{
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CanType=7\n" + productExtra)
        || !ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), factory))
        return false;
    ZovWindowManager::instance()->show();
    return QTest::qWaitForWindowExposed(ZovWindowManager::instance());
}

Kanvio_Raise_Honda *tst_Kanvio_Raise_Honda::create(const QByteArray &productExtra, const QByteArray &factory)
{
    if (!m_pty.link(QStringLiteral("/dev/ttyHS0")) || !prepare(productExtra, factory))
        return nullptr;
    return qobject_cast<Kanvio_Raise_Honda *>(KanvioAdapter::getAdapterInstance(7));
}

QList<QByteArray> tst_Kanvio_Raise_Honda::written(int count, int timeoutMs)
{
    QList<QByteArray> frames;
    QElapsedTimer clock;
    clock.start();
    while (frames.size() < count && clock.elapsed() < timeoutMs) {
        m_pending += m_pty.read(1, 50);
        while (m_pending.size() >= 4) {
            const int size = RaiseFrame::packageSize(m_pending, 0);
            if (m_pending.size() < size)
                break;
            frames << m_pending.left(size);
            m_pending.remove(0, size);
        }
        QCoreApplication::processEvents();
    }
    return frames;
}

void tst_Kanvio_Raise_Honda::handshakeAndClock()
{
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    QElapsedTimer clock;
    clock.start();
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(adapter->metaObject()->className(), "Kanvio_Raise_Honda");

    // Three ready commands, then the clock of sub-type 0 (12-hour 13:05:09),
    // each write at least 30 ms after the one before. A late reader can see
    // two frames at once, so only the bound that lateness cannot break is
    // checked: the first no sooner than 50 ms from the start, the last no
    // sooner than 90 ms after those 50.
    QList<QByteArray> frames;
    QList<qint64> arrivals;
    while (frames.size() < 4) {
        const QList<QByteArray> got = written(1);
        if (got.isEmpty())
            break;
        frames += got;
        for (int i = 0; i < got.size(); ++i)
            arrivals << clock.elapsed();
    }
    QCOMPARE(frames, QList<QByteArray>({ kReady, kReady, kReady,
                                         raise(0xC6, QByteArray::fromHex("50820509")) }));
    QStringList times;
    for (qint64 at : arrivals)
        times << QString::number(at);
    const QByteArray seen = times.join(QLatin1Char(' ')).toLatin1();
    QVERIFY2(arrivals.first() >= 50, seen.constData());
    QVERIFY2(arrivals.last() >= 50 + 3 * 30, seen.constData());
    QCOMPARE(adapter->subType(), quint8(0));

    // 24-hour clock at the next tick.
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 0);
    adapter->onSyncTimer();
    QCOMPARE(written(1), QList<QByteArray>({ raise(0xC6, QByteArray::fromHex("500d0509")) }));

    // 12-hour clock half an hour after midnight.
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    Kanvio_Raise_Honda::setTimeSource([] { return QTime(0, 30, 0); });
    adapter->onSyncTimer();
    Kanvio_Raise_Honda::setTimeSource(fixedTime);
    QCOMPARE(written(1), QList<QByteArray>({ raise(0xC6, QByteArray::fromHex("50811e00")) }));
}

void tst_Kanvio_Raise_Honda::clockSubType1()
{
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, 1);
    Kanvio_Raise_Honda *adapter = create("CanSubType=1\n");
    QVERIFY(adapter);
    const QList<QByteArray> frames = written(4);
    QCOMPARE(frames.last(), raise(0xC8, QByteArray::fromHex("00018205")));

    // No turn input and no angle polling on sub-type 1.
    adapter->zovAppStateChange(4, 4);
    QVERIFY(adapter->isReversing());
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

void tst_Kanvio_Raise_Honda::framingAndAcknowledgement()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(written(4).size(), 4);

    const QByteArray doors = raise(0x24, QByteArray::fromHex("c000"));   // doors 3
    const QByteArray ignored = raise(0x55, QByteArray::fromHex("01"));   // no handler
    QByteArray badCheck = raise(0x24, QByteArray::fromHex("4000"));
    badCheck[badCheck.size() - 1] = char(badCheck.at(badCheck.size() - 1) ^ 0x01);
    const QByteArray withStartInData = raise(0x24, QByteArray::fromHex("2e00"));   // doors 8
    // Garbage, a good frame, a frame the adapter ignores, a bad check, a frame
    // holding 0x2E in its data, written in two pieces.
    const QByteArray stream = QByteArray::fromHex("0011") + doors + ignored + badCheck + withStartInData;
    QVERIFY(m_pty.write(stream.left(9)));
    QTest::qWait(30);
    QVERIFY(m_pty.write(stream.mid(9)));

    // One 0xFF per valid frame, ignored frames included; none for the bad one.
    QCOMPARE(m_pty.read(3, 3000), kAck + kAck + kAck);
    QTRY_COMPARE(eventsOf("Backsight").size(), 2);
    QCOMPARE(eventsOf("Backsight"), QStringList({ "Backsight event 51007 400 12 20506 3 ",
                                                  "Backsight event 51007 400 12 20506 8 " }));
    QCOMPARE(m_pty.read(1, 200), QByteArray());
}

void tst_Kanvio_Raise_Honda::frameWorkedExamples()
{
    QCOMPARE(raise(0x06, QByteArray::fromHex("0301")).toHex(), QByteArray("2e06020301f3"));
    QCOMPARE(raise(0x06, QByteArray::fromHex("0300")).toHex(), QByteArray("2e06020300f4"));
    QCOMPARE(raise(0x20, QByteArray()).toHex(), QByteArray("2e2000df"));
    QCOMPARE(Kanvio_Raise_Honda::makeKanvioProtocol(0x81, nullptr, 2).toHex(), QByteArray("2e810200007c"));
    const QByteArray frame = QByteArray::fromHex("2e06020301f3");
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(frame, 1, 4), quint8(0xF3));
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(frame, 4, 3), quint8(0xFF));   // past the end
    QCOMPARE(KanvioRaiseAdapter::getPackageCheckSum(frame, 1, 0), quint8(0xFF));
}

void tst_Kanvio_Raise_Honda::reportsToCamera()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    struct Row { QByteArray frame; QString event; };
    const Row rows[] = {
        // Common decoder.
        { raise(0x7D, QByteArray::fromHex("05c000")), "51007 400 12 20506 3 " },
        { raise(0x7D, QByteArray::fromHex("081c02")), "51007 400 12 20508 0  variant=int:40" },
        { raise(0x7D, QByteArray::fromHex("08e4fd")), "51007 400 12 20508 0  variant=int:-40" },
        // Honda's own.
        { raise(0x22, QByteArray::fromHex("01020304")), "51007 400 12 20505 0  bytes=01020406" },
        { raise(0x23, QByteArray::fromHex("05000403")), "51007 400 12 20504 0  bytes=00000604" },
        { raise(0x24, QByteArray::fromHex("30")), "51007 400 12 20506 12 " },
        { raise(0x29, QByteArray::fromHex("0012")), "51007 400 12 20508 0  variant=int:40" },
        { raise(0x29, QByteArray::fromHex("00ee")), "51007 400 12 20508 0  variant=int:-40" },
    };
    for (const Row &row : rows) {
        ZovTest::clearStubLog();
        adapter->onRecvMcuProtocol(row.frame);
        QCOMPARE(eventsOf("Backsight"), QStringList(QStringLiteral("Backsight event ") + row.event));
    }

    // Vehicle information: the whole frame to app 28.
    ZovTest::clearStubLog();
    const QByteArray info = raise(0x33, QByteArray::fromHex("0102"));
    adapter->onRecvMcuProtocol(info);
    QCOMPARE(eventsOf("Axlenote"), QStringList("Axlenote event 51005 400 28 0 0  bytes=" + info.toHex()));

    // 0x7D with a length below 3 is nobody's.
    ZovTest::clearStubLog();
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray::fromHex("0540")));
    QVERIFY(eventsOf("Backsight").isEmpty());

    // The right view is off unless enabled: turns and the camera button
    // leave the right-view app alone.
    ZovTest::clearStubLog();
    adapter->onRecvMcuProtocol(raise(0x24, QByteArray::fromHex("0040")));
    adapter->onRecvMcuProtocol(raise(0x24, QByteArray::fromHex("0080")));
    adapter->onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex("00c8")));
    QCOMPARE(eventsOf("Roadglass"), QStringList());
}

void tst_Kanvio_Raise_Honda::shortFramesIgnored()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(written(4).size(), 4);
    ZovTest::clearStubLog();
    // Each below the bytes its handler reads; a frame whose length byte
    // promises more than it holds.
    for (const QByteArray &frame : { raise(0x20, QByteArray::fromHex("01")), raise(0x21, QByteArray(8, '\x10')),
                                     raise(0x22, QByteArray::fromHex("010203")), raise(0x23, QByteArray()),
                                     raise(0x24, QByteArray()), raise(0x29, QByteArray::fromHex("01")),
                                     raise(0xD1, QByteArray::fromHex("00c8c8")), raise(0xD1, QByteArray::fromHex("00")),
                                     QByteArray::fromHex("2e2405c0"), QByteArray::fromHex("2e") })
        adapter->onRecvMcuProtocol(frame);
    QVERIFY(eventsOf("Backsight").isEmpty());
    QVERIFY(eventsOf("Roadglass").isEmpty());
    QVERIFY(!adapter->airConditionDlg()->isVisible());
    QCOMPARE(written(1, 300), QList<QByteArray>());
}

void tst_Kanvio_Raise_Honda::keys()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    KeyLog keys;
    // Box codes through the Honda table; the common decoder's numbers.
    adapter->onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("8101")));
    adapter->onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("8100")));
    adapter->onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("0501")));   // no key
    adapter->onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("0500")));
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray::fromHex("800801")));
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray::fromHex("800800")));
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray::fromHex("800e01")));  // 14: no key
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray::fromHex("800e00")));
    QCOMPARE(keys.takeUntilSentinel(), click(Qt::Key_VolumeUp) + click(Qt::Key_MediaNext));

    // Every code of the Honda table, pressed and released.
    const QList<QPair<QList<quint8>, int>> table = {
        { { 1, 32, 129 }, Qt::Key_VolumeUp },     { { 2, 33, 130 }, Qt::Key_VolumeDown },
        { { 3, 20, 38 }, Qt::Key_MediaNext },     { { 4, 19, 39 }, Qt::Key_MediaPrevious },
        { { 7, 24 }, Qt::Key_Mode_switch },       { { 8 }, Qt::Key_VoiceDial },
        { { 9 }, Qt::Key_Call },                  { { 10 }, Qt::Key_Hangup },
        { { 22 }, Qt::Key_Enter },                { { 23, 48, 134 }, Qt::Key_VolumeMute },
        { { 34, 36 }, Qt::Key_AudioRewind },      { { 35, 37 }, Qt::Key_AudioForward },
        { { 5, 6, 11, 21, 40, 131 }, 0 },
    };
    for (const auto &row : table) {
        for (quint8 code : row.first) {
            adapter->onRecvMcuProtocol(raise(0x20, QByteArray(1, char(code)) + '\x01'));
            adapter->onRecvMcuProtocol(raise(0x20, QByteArray(1, char(code)) + '\x00'));
            QCOMPARE(keys.takeUntilSentinel(), row.second ? click(row.second) : QStringList());
        }
    }
}

void tst_Kanvio_Raise_Honda::climate()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    AirConditionDlg *dialog = adapter->airConditionDlg();
    auto text = [dialog](const char *name) { return dialog->findChild<QLabel *>(name)->text(); };

    // On, AC, fan 3, show bit: 22.0 °C left, HI right.
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0132cff0000000000")));
    QCOMPARE(text("txtLeftTemp"), QString::fromUtf8("22.0°C"));
    QCOMPARE(text("txtRightTemp"), QStringLiteral("HI"));
    QVERIFY(dialog->isVisible());
    // Fahrenheit and LO.
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c01348000100000000")));
    QCOMPARE(text("txtLeftTemp"), QString::fromUtf8("72°F"));
    QCOMPARE(text("txtRightTemp"), QStringLiteral("LO"));
    // Length 8 is ignored.
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0132c2c00000000")));
    QCOMPARE(text("txtLeftTemp"), QString::fromUtf8("72°F"));

    // Without the show bit: the first frame carrying D4 bit 6 only arms the
    // rule, later frames follow that bit.
    dialog->setVisible(false);
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0032c2c4000000000")));
    QVERIFY(!dialog->isVisible());
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0032c2c4000000000")));
    QVERIFY(dialog->isVisible());
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0032c2c0000000000")));
    QVERIFY(!dialog->isVisible());

    // Wind direction from D1, automatic mode over it; defrost hides the fan.
    auto image = [dialog](const char *name) {
        QWidget *widget = dialog->findChild<QWidget *>(name);
        const QRegularExpression file(QStringLiteral("([A-Za-z0-9_]+\\.png)"));
        return widget->isHidden() ? QStringLiteral("hidden") : file.match(widget->styleSheet()).captured(1);
    };
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0a32c2c0000000000")));
    QCOMPARE(image("imgMode"), QStringLiteral("dir5.png"));
    QCOMPARE(image("imgAirVolume"), QStringLiteral("fengliang3.png"));
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c8e32c2c0000000000")));
    QCOMPARE(image("imgMode"), QStringLiteral("auto.png"));
    QCOMPARE(image("imgAirVolume"), QStringLiteral("fengliangauto.png"));
    adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0632c2c8000000000")));
    QCOMPARE(image("imgMode"), QStringLiteral("defrosting.png"));
    QCOMPARE(image("imgAirVolume"), QStringLiteral("hidden"));

    const QString shots = qEnvironmentVariable("ZOV_SHOT_DIR");
    if (!shots.isEmpty()) {
        adapter->onRecvMcuProtocol(raise(0x21, QByteArray::fromHex("c0b52c30c000000000")));
        QDir().mkpath(shots);
        dialog->grab().save(shots + QStringLiteral("/honda-climate.png"));
    }
}

void tst_Kanvio_Raise_Honda::anglePollingWhileReversing()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(written(4).size(), 4);
    const QByteArray ask = raise(0x90, QByteArray::fromHex("2900"));

    // Not a reversing change: nothing asked, nor after an angle frame.
    adapter->zovAppStateChange(4 | 8, 4 | 8);
    QCOMPARE(written(1, 300), QList<QByteArray>());
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(1, 300), QList<QByteArray>());
    // Reversing: asked after 100 ms, and again 100 ms after each answer.
    QElapsedTimer clock;
    clock.start();
    adapter->zovAppStateChange(4, 4);
    QCOMPARE(written(1), QList<QByteArray>({ ask }));
    QVERIFY(clock.elapsed() >= 95);
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(1), QList<QByteArray>({ ask }));
    // No answer, no further request.
    QCOMPARE(written(1, 400), QList<QByteArray>());
    // Reversing ends: an answer arriving then asks for nothing.
    adapter->zovAppStateChange(0, 4);
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// The car already in reverse at start-up: the reversing change comes before
// the start work has read the sub-type (ZOV_TEST_CAN_SUBTYPE). Sub-types 0
// and 2 ask for the angle; sub-type 1 never does.
void tst_Kanvio_Raise_Honda::reverseBeforeInit()
{
    const int subType = qEnvironmentVariableIntValue("ZOV_TEST_CAN_SUBTYPE");
    Kanvio_Raise_Honda *adapter = create("CanSubType=" + QByteArray::number(subType) + "\n");
    QVERIFY(adapter);
    QCOMPARE(adapter->subType(), quint8(0));   // the start work is still to come
    adapter->zovAppStateChange(4, 4);
    QTRY_COMPARE(adapter->subType(), quint8(subType));
    const QByteArray ask = raise(0x90, QByteArray::fromHex("2900"));
    const int asks = subType == 1 ? 0 : 1;
    // The handshake's frames, and the ask where the sub-type polls.
    QCOMPARE(written(6, 800).count(ask), asks);
    // An answer asks again where the sub-type polls.
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(2, 400).count(ask), asks);
    adapter->zovAppStateChange(0, 4);
    adapter->onRecvMcuProtocol(raise(0x29, QByteArray::fromHex("0012")));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

void tst_Kanvio_Raise_Honda::audioSourceAndCommands()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    QCOMPARE(written(4).size(), 4);

    const QList<QPair<uint, QByteArray>> sources = {
        { 2, "0813" }, { 7, "0813" }, { 3, "0b10" }, { 13, "0510" }, { 6, "0101" },
        { 18, "0730" }, { 15, "0a21" }, { 10, "0000" },
    };
    for (const auto &row : sources) {
        emit ZovApplication::instance()->modeAppChanged(row.first, 1);
        QCOMPARE(written(1), QList<QByteArray>({ raise(0xC0, QByteArray::fromHex(row.second)) }));
    }

    ZovEvent viewMode(APP_ID_BACKSIGHT, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    viewMode.setParams(APP_NOTIFY_DVR_VIEW_MODE, 0x102);
    adapter->zovAppNotify(&viewMode);
    QCOMPARE(written(1), QList<QByteArray>({ raise(0xC6, QByteArray::fromHex("4002")) }));
    viewMode.setParams(APP_NOTIFY_DVR_VIEW_MODE, 3);
    adapter->zovAppNotify(&viewMode);
    ZovEvent info(APP_ID_MAIN, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    info.setParams(0x5034, 1);
    adapter->zovAppNotify(&info);
    QCOMPARE(written(2), QList<QByteArray>({ raise(0x90, QByteArray::fromHex("3301")),
                                             raise(0x90, QByteArray::fromHex("3302")) }));

    // A car setting from an app: group 20, command 83; a frame shorter than
    // its length byte is dropped.
    const quint8 setting[] = { 0x07, 0x01 };
    adapter->onRecvAppProtocol(makeProtocolPackage(1, 20, 83, setting, 2));
    QCOMPARE(written(1), QList<QByteArray>({ raise(0xC6, QByteArray::fromHex("0701")) }));
    QByteArray cut = makeProtocolPackage(1, 20, 83, setting, 2);
    cut[4] = char(40);
    adapter->onRecvAppProtocol(cut);
    adapter->onRecvAppProtocol(makeProtocolPackage(1, 20, 84, setting, 2));
    QCOMPARE(written(1, 400), QList<QByteArray>());
}

// A turn signal on the view's side opens the DVR view app and its end
// closes it 1 s later; the camera button opens it too.
void tst_Kanvio_Raise_Honda::turnAndCameraOpenView(Kanvio_Raise_Honda *adapter, const char *turnOn,
                                                   const char *camera)
{
    adapter->onRecvMcuProtocol(raise(0x24, QByteArray::fromHex(turnOn)));
    QCOMPARE(eventsOf("Roadglass"), QStringList("Roadglass event 51001 401 25 1 23 "));
    QElapsedTimer clock;
    clock.start();
    adapter->onRecvMcuProtocol(raise(0x24, QByteArray::fromHex("0000")));
    QTRY_COMPARE(eventsOf("Roadglass").size(), 2);
    QVERIFY(clock.elapsed() >= 950);
    QCOMPARE(eventsOf("Roadglass").last(), QStringLiteral("Roadglass event 51003 401 25 0 0 "));

    // The camera button with the DVR app not visible.
    ZovTest::clearStubLog();
    adapter->onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex(camera)));
    QCOMPARE(eventsOf("Roadglass"), QStringList("Roadglass event 51001 401 25 1 23 "));
}

// Left-hand drive: turn value 1 (0x24 D1 bits 7-6) and camera bit 6.
void tst_Kanvio_Raise_Honda::rightView()
{
    Kanvio_Raise_Honda *adapter = create(QByteArray(), "EnableRightView=1\n");
    QVERIFY(adapter);
    turnAndCameraOpenView(adapter, "0040", "0040");
    if (QTest::currentTestFailed())
        return;
    // Length 3 is ignored.
    adapter->onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex("008000")));
    QCOMPARE(eventsOf("Roadglass").size(), 1);

    // The camera button with the DVR app visible sends the view back.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Axlenote"), QStringLiteral("DVR")));
    ZovEvent show(APP_ID_MAIN, APP_ID_DVR, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(ZovApplication::instance(), &show);
    QTRY_VERIFY(ZovWindowManager::isAppVisible(APP_ID_DVR));
    ZovTest::clearStubLog();
    adapter->onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex("0040")));
    QCOMPARE(eventsOf("Roadglass"), QStringList("Roadglass event 51003 401 25 0 0 "));
}

// Right-hand drive: turn value 2 and camera bit 3; turn value 1, the trigger
// of left-hand drive, does not open it.
void tst_Kanvio_Raise_Honda::rightViewRightHandDrive()
{
    Kanvio_Raise_Honda *adapter = create(QByteArray(), "EnableRightView=1\nRightHandCarDriver=1\n");
    QVERIFY(adapter);
    adapter->onRecvMcuProtocol(raise(0x24, QByteArray::fromHex("0040")));
    QCOMPARE(eventsOf("Roadglass"), QStringList());
    turnAndCameraOpenView(adapter, "0080", "0008");
}

void tst_Kanvio_Raise_Honda::versionFile()
{
    Kanvio_Raise_Honda *adapter = create();
    QVERIFY(adapter);
    adapter->onRecvMcuProtocol(raise(0x30, "HD-V1.2"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("HD-V1.2\n"));
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray("\x8F" "AB", 3)));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("AB\n"));
    // Sub-command 0x8F with length 1 is below the common minimum.
    adapter->onRecvMcuProtocol(raise(0x7D, QByteArray("\x8F", 1)));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("AB\n"));
}

void tst_Kanvio_Raise_Honda::daoJunVariant()
{
    QVERIFY(prepare(QByteArray(), "EnableRightView=1\n"));
    Kanvio_DaoJun_Honda adapter;
    PortSettings settings;
    QVERIFY(adapter.getPortSettings(settings));
    QCOMPARE(int(settings.BaudRate), 9600);

    KeyLog keys;
    // Its climate frame is type 0x01 (length 8 is enough); no key frames.
    adapter.onRecvMcuProtocol(raise(0x01, QByteArray::fromHex("c0132cff00000000")));
    QCOMPARE(adapter.airConditionDlg()->findChild<QLabel *>("txtLeftTemp")->text(),
             QString::fromUtf8("22.0°C"));
    adapter.onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("8101")));
    adapter.onRecvMcuProtocol(raise(0x20, QByteArray::fromHex("8100")));
    QCOMPARE(keys.takeUntilSentinel(), QStringList());
    // Doors only from 0x24; the right view from 0xD1 of any length.
    adapter.onRecvMcuProtocol(raise(0x24, QByteArray::fromHex("c040")));
    QCOMPARE(eventsOf("Backsight"), QStringList("Backsight event 51007 400 12 20506 3 "));
    QVERIFY(eventsOf("Roadglass").isEmpty());
    adapter.onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex("008000")));
    QCOMPARE(eventsOf("Roadglass"), QStringList("Roadglass event 51001 401 25 1 23 "));
    // A one-byte 0xD1 is not read past its end.
    adapter.onRecvMcuProtocol(raise(0xD1, QByteArray::fromHex("00")));
    QCOMPARE(eventsOf("Roadglass").size(), 1);
}

// The CAN-box simulator in script mode as the box: it answers the ready
// commands with a version and drives the climate overlay and the angle.
void tst_Kanvio_Raise_Honda::drivenBySimulator()
{
    // The simulator runs beside the test; a loaded machine may be slow.
    constexpr int kSimWait = 30000;
    QVERIFY(prepare());
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")), kSimWait);

    auto *adapter = qobject_cast<Kanvio_Raise_Honda *>(KanvioAdapter::getAdapterInstance(7));
    QVERIFY(adapter);
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/can_version")), QByteArray("RAISE-HONDA-SIM V1.0\n"), kSimWait);
    // The port is open (opening it drops what was sent before): the box talks.
    sim.write("climate 22 24.5 fan 4\n"
              "doors C0\n"
              "angle -20\n"
              "angle 7\n");
    AirConditionDlg *dialog = adapter->airConditionDlg();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->findChild<QLabel *>("txtRightTemp")->text(), QString::fromUtf8("24.5°C"), kSimWait);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(eventsOf("Backsight").contains("Backsight event 51007 400 12 20508 0  variant=int:7"), kSimWait);
    QVERIFY(eventsOf("Backsight").contains("Backsight event 51007 400 12 20508 0  variant=int:-20"));
    QVERIFY(eventsOf("Backsight").contains("Backsight event 51007 400 12 20506 3 "));

    const QString shots = qEnvironmentVariable("ZOV_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        ZovWindowManager::instance()->grab().save(shots + QStringLiteral("/honda-climate-simulator.png"));
    }
    // The simulator saw the three ready commands (the last may still be on
    // its way) and acknowledged frames.
    const QString ready = QStringLiteral("recv 81 ready len=1 data=01 ok");
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += QString::fromLocal8Bit(sim.readAllStandardOutput()),
                              printed.count(ready) >= 3), kSimWait);
    sim.kill();
    sim.waitForFinished();
    printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
    QCOMPARE(printed.count(ready), 3);
    QVERIFY(printed.count(QStringLiteral("] ack")) >= 3);
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_Kanvio_Raise_Honda tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_Kanvio_Raise_Honda.moc"
