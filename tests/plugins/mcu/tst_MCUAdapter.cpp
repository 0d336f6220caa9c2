#include "MCUAdapter.h"
#include "LogCapture.h"
#include "McuTestLog.h"
#include "PtyPair.h"
#include "RecordingMcuAdapter.h"
#include "TestHostApp.h"
#include "ZovBitArray.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <termios.h>

// The adapter base and its factory, driven through the pass-through adapter
// of McuType 1 and the recording adapter of test builds (McuType
// MCU_TEST_ADAPTER_TYPE), with a pseudo-terminal as the MCU. Each function
// is a scenario of its own process (the adapter is process-wide).
class tst_MCUAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factory();
    void bitArray_data();
    void bitArray();
    void debugFlag();
    void startHook();
    void emptyPortName();
    void portOpenFails();
    void capture();
    void reopen();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    static bool setPortName(const QByteArray &line);
    MCUAdapter *createWithPty(MCUAdapter::McuType type);

    LogCapture m_log;
    PtyPair m_pty;
};

static QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

static QString recvLine(const QByteArray &f)
{
    return QStringLiteral("MCUAdapter onRecvMcuProtocol ") + QString::fromLatin1(f.toHex());
}

void tst_MCUAdapter::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
}

// line: the product information's "MCUPortName=..." line, or nothing.
bool tst_MCUAdapter::setPortName(const QByteArray &line)
{
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "McuType=1\n" + line);
}

// The MCU at its default place, "/dev/ttyS2".
MCUAdapter *tst_MCUAdapter::createWithPty(MCUAdapter::McuType type)
{
    if (!m_pty.link(QStringLiteral("/dev/ttyS2")) || !setPortName(QByteArray()))
        return nullptr;
    return MCUAdapter::getAdapterInstance(type);
}

void tst_MCUAdapter::factory()
{
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(setPortName(QByteArray()));

    // Every type but those in `built` (and the test type) has no adapter in
    // this build: nothing is made, stored, opened or logged.
    const QList<MCUAdapter::McuType> built = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                               21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
    QList<MCUAdapter::McuType> none;
    for (MCUAdapter::McuType type = 0; type <= 40; ++type) {
        if (!built.contains(type))
            none << type;
    }
    none << 1000 << 0xFFFFFFFFu;
    for (MCUAdapter::McuType type : none)
        QVERIFY2(!MCUAdapter::getAdapterInstance(type), qPrintable(QString::number(type)));
    QCOMPARE(RecordingMcuAdapter::constructed, 0);
    QVERIFY(!LogCapture::anyContains(QStringLiteral("McuAdapter:")));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Open MCU Serial Port")));

    MCUAdapter *adapter = MCUAdapter::getAdapterInstance(1);
    QVERIFY(adapter);
    QCOMPARE(adapter->metaObject()->className(), "MCUAdapter_Orvan01");
    QCOMPARE(adapter->objectName(), QStringLiteral("MCUAdapter"));
    QCOMPARE(adapter->getMcuType(), MCUAdapter::McuType(1));
    QVERIFY(adapter->isInited());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan01 1")));
    QVERIFY(LogCapture::anyContains(QStringLiteral("Open MCU Serial Port  \"/dev/ttyS2\"  Ret: true")));

    // One adapter: it answers its own type only.
    QCOMPARE(MCUAdapter::getAdapterInstance(1), adapter);
    for (MCUAdapter::McuType type : { 0u, 5u, 32u, MCUAdapter::McuType(MCU_TEST_ADAPTER_TYPE) })
        QVERIFY(!MCUAdapter::getAdapterInstance(type));
    QCOMPARE(MCUAdapter::getAdapterInstance(1), adapter);
    QCOMPARE(RecordingMcuAdapter::constructed, 0);
    QCOMPARE(LogCapture::lines().count(QStringLiteral("McuAdapter: MCUAdapter_Orvan01 1")), 1);

    // The line runs raw at 115200 8N1.
    struct termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetispeed(&tio), speed_t(B115200));
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));

    // The pass-through adapter: frames from the MCU reach the main program
    // in order, around noise and split across reads; app frames go out as
    // they are.
    const QByteArray f1 = frame(0x13, 0x21, QByteArray("\x01\x0C", 2));
    const QByteArray f2 = frame(0x11, 0x57, QByteArray());
    const QByteArray f3 = frame(0x12, 0x02, QByteArray("\x00\x01\x02", 3));
    QVERIFY(m_pty.write(QByteArray("\x00\x13", 2) + f1 + f2 + f3.left(4)));
    QTRY_COMPARE(app()->calls.size(), 2);
    QVERIFY(m_pty.write(f3.mid(4)));
    QTRY_COMPARE(app()->calls.size(), 3);
    QCOMPARE(app()->calls, QStringList({ "onRecvMessage " + f1.toHex(), "onRecvMessage " + f2.toHex(),
                                         "onRecvMessage " + f3.toHex() }));
    adapter->onRecvAppProtocol(f2);
    QCOMPARE(m_pty.readPumping(f2.size()), f2);
    // Without the flag file nothing is logged in hex.
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Recv datas:")));
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Write:")));
}

void tst_MCUAdapter::bitArray_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0x00") << 0x00;
    QTest::newRow("0x01: lowest bit first") << 0x01;
    QTest::newRow("0x80: highest bit last") << 0x80;
    QTest::newRow("0x81") << 0x81;
    QTest::newRow("0x5A") << 0x5A;
    QTest::newRow("0xFF") << 0xFF;
}

void tst_MCUAdapter::bitArray()
{
    QFETCH(int, value);
    const ZovBitArray<unsigned char> bits((unsigned char)value);
    QCOMPARE(bits.size(), 8);
    QString got;
    for (int i = 0; i < bits.size(); ++i)
        got += bits.testBit(i) ? QLatin1Char('1') : QLatin1Char('0');
    QString expected;
    for (int i = 0; i < 8; ++i)
        expected += (value >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, expected);
    if (value == 0x81)
        QCOMPARE(got, QStringLiteral("10000001"));
}

void tst_MCUAdapter::debugFlag()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/mcudebug_flag"), QByteArray()));
    MCUAdapter *adapter = createWithPty(1);
    QVERIFY(adapter);

    // Read once at creation: removing the flag changes nothing.
    QVERIFY(QFile::remove(ZovTest::rootPath(QStringLiteral("/data/mcudebug_flag"))));
    const QByteArray f = frame(0x11, 0x22, QByteArray("\xAB", 1));
    QVERIFY(m_pty.write(f));
    QTRY_COMPARE(app()->calls, QStringList({ "onRecvMessage " + f.toHex() }));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCUAdapter_Orvan01\" Recv datas: ") + f.toHex().toUpper()));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCUAdapter_Orvan01\" Process protocol: ") + f.toHex().toUpper()));
    adapter->writeDatas(QByteArrayLiteral("\x01\x02"));
    QVERIFY(LogCapture::anyContains(QStringLiteral("\"MCUAdapter_Orvan01\" Write: 0102")));
}

void tst_MCUAdapter::startHook()
{
    QElapsedTimer clock;
    clock.start();
    MCUAdapter *adapter = createWithPty(MCU_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QCOMPARE(adapter->metaObject()->className(), "RecordingMcuAdapter");
    QVERIFY(adapter->isInited());
    QCOMPARE(adapterCalls(), QStringList({ "create" }));

    // Once, on the GUI thread, about 50 ms after the line opened.
    QTRY_COMPARE(adapterCalls(), QStringList({ "create", "onInited" }));
    QVERIFY2(clock.elapsed() >= 45, qPrintable(QString::number(clock.elapsed())));

    // Frames reach the adapter on the GUI thread, in order, however the
    // reads cut them.
    QList<QByteArray> frames;
    QByteArray stream;
    for (int i = 0; i < 20; ++i) {
        frames << frame(0x13, quint8(i), QByteArray(i % 5, char(i)));
        stream += frames.last();
    }
    QVERIFY(m_pty.write(stream.left(37)));
    QVERIFY(m_pty.write(stream.mid(37)));
    QStringList expected = { "create", "onInited" };
    for (const QByteArray &f : frames)
        expected << "onRecvMcuProtocol " + f.toHex();
    QTRY_COMPARE(adapterCalls().size(), expected.size());
    QCOMPARE(adapterCalls(), expected);

    QTest::qWait(200);
    QCOMPARE(adapterCalls().count(QStringLiteral("onInited")), 1);
}

void tst_MCUAdapter::emptyPortName()
{
    QVERIFY(setPortName("MCUPortName=\n"));
    MCUAdapter *adapter = MCUAdapter::getAdapterInstance(MCU_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QVERIFY(!adapter->isInited());
    QVERIFY(!LogCapture::anyContains(QStringLiteral("Open MCU Serial Port")));

    // No line, no start hook (well past its 50 ms).
    QTest::qWait(300);
    QCOMPARE(adapterCalls(), QStringList({ "create" }));
    QVERIFY(!adapter->initAdapter());
    QCOMPARE(MCUAdapter::getAdapterInstance(MCU_TEST_ADAPTER_TYPE), adapter);
}

void tst_MCUAdapter::portOpenFails()
{
    QVERIFY(setPortName("MCUPortName=/dev/ttyNoSuchMcu\n"));
    MCUAdapter *adapter = MCUAdapter::getAdapterInstance(MCU_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QVERIFY(LogCapture::anyContains(
            QStringLiteral("Open MCU Serial Port  \"/dev/ttyNoSuchMcu\"  Ret: false \"No such file or directory\"")));
    // A dead line is not a working adapter, and nothing starts on it.
    QVERIFY(!adapter->isInited());
    QTest::qWait(300);
    QCOMPARE(adapterCalls(), QStringList({ "create" }));
    QVERIFY(!adapter->initAdapter());
    QCOMPARE(int(adapter->writeDatas_direct(QByteArrayLiteral("\x01"))), 0);
    // Still the adapter of the process.
    QCOMPARE(MCUAdapter::getAdapterInstance(MCU_TEST_ADAPTER_TYPE), adapter);
}

void tst_MCUAdapter::capture()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(app()->loadPlugin(APP_ID_SETTING));
    MCUAdapter *adapter = createWithPty(MCU_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QTRY_VERIFY(adapterCalls().contains(QStringLiteral("onInited")));
    ZovTest::clearStubLog();
    adapter->setCaptureEnable(true);

    // Received, without acknowledgement bytes: reported before the adapter
    // sees it; nothing written, nothing reported as sent.
    const QByteArray f1 = frame(0x11, 0x01, QByteArray("\x01", 1));
    QVERIFY(m_pty.write(f1));
    QTRY_VERIFY(ZovTest::stubLog().contains(recvLine(f1)));
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x5039, f1), recvLine(f1) }));
    QVERIFY(m_pty.drain().isEmpty());

    // Acknowledged from the reader thread: each acknowledgement reported on
    // the GUI thread ahead of the frame it answers.
    ZovTest::clearStubLog();
    const QByteArray ack = QByteArrayLiteral("\xFA\x00\x01\x00\x00\xFB\xAF");
    adapter->setProtocolPackageACKDatas(ack);
    const QByteArray f2 = frame(0x11, 0x02, QByteArray("\x02\x03", 2));
    const QByteArray f3 = frame(0x11, 0x03, QByteArray());
    QVERIFY(m_pty.write(f2 + f3));
    QTRY_VERIFY(ZovTest::stubLog().contains(recvLine(f3)));
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x503A, ack), captureLine(0x5039, f2), recvLine(f2),
                                               captureLine(0x503A, ack), captureLine(0x5039, f3), recvLine(f3) }));
    QCOMPARE(m_pty.readPumping(2 * ack.size()), ack + ack);
    adapter->setProtocolPackageACKDatas(QByteArray());

    // Queued writes are reported when they go out, not when queued.
    ZovTest::clearStubLog();
    QTest::qWait(20);
    const QByteArray w1 = frame(0x12, 0x01, QByteArray("\x01", 1));
    const QByteArray w2 = frame(0x12, 0x02, QByteArray("\x02", 1));
    adapter->writeDatas(w1);
    adapter->writeDatas(w2);   // within the write interval: queued
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x503A, w1) }));
    QCOMPARE(m_pty.readPumping(w1.size() + w2.size()), w1 + w2);
    QTRY_COMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x503A, w1), captureLine(0x503A, w2) }));
    // An empty write puts nothing on the line and reports nothing.
    adapter->writeDatas_direct(QByteArray());

    // Capture off: frames still reach the adapter, nothing is reported.
    ZovTest::clearStubLog();
    adapter->setCaptureEnable(false);
    const QByteArray f4 = frame(0x11, 0x04, QByteArray("\x04", 1));
    QVERIFY(m_pty.write(f4));
    QTRY_VERIFY(ZovTest::stubLog().contains(recvLine(f4)));
    adapter->writeDatas(w1);
    QCOMPARE(m_pty.readPumping(w1.size()), w1);
    QCoreApplication::processEvents();
    QCOMPARE(ZovTest::stubLog(), QStringList({ recvLine(f4) }));
}

// Opening again closes the old line: reads and writes move to the new one
// and the start hook runs again.
void tst_MCUAdapter::reopen()
{
    MCUAdapter *adapter = createWithPty(MCU_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QTRY_COMPARE(adapterCalls(), QStringList({ "create", "onInited" }));

    PtyPair second;
    QVERIFY(second.isValid());
    QVERIFY(second.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(adapter->initAdapter());
    QVERIFY(adapter->isInited());
    QTRY_COMPARE(adapterCalls(), QStringList({ "create", "onInited", "onInited" }));

    const QByteArray old = frame(0x13, 0x01, QByteArray());
    const QByteArray now = frame(0x13, 0x02, QByteArray());
    m_pty.write(old);   // the first line's slave is closed: nobody reads it
    QVERIFY(second.write(now));
    QTRY_COMPARE(adapterCalls().size(), 4);
    QCOMPARE(adapterCalls().last(), "onRecvMcuProtocol " + now.toHex());
    adapter->writeDatas(old);
    QCOMPARE(second.readPumping(old.size()), old);
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(adapterCalls().size(), 4);

    // The second line hangs up before the run ends, and the reader has seen it
    // go: its log line may not race the test log's teardown.
    second.closeMaster();
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("processIOEvents read fd:")));
}

ZOV_TEST_MAIN(tst_MCUAdapter)
#include "tst_MCUAdapter.moc"
