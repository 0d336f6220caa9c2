#include "KanvioAdapter.h"
#include "KanvioTestSupport.h"
#include "PtyPair.h"
#include "RecordingAdapter.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace KanvioTest;

// The adapter base and its factory, driven through the recording adapter of
// test builds (CAN type KANVIO_TEST_ADAPTER_TYPE) with a pseudo-terminal as
// the CAN box. Each function is a scenario of its own process (the adapter
// is process-wide).
class tst_KanvioAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factory();
    void debugFlag();
    void emptyPortName();
    void portOpenFails();
    void capture();

private:
    bool setPortName(const QByteArray &name);
    KanvioAdapter *createWithPty();
    QStringList adapterLines() { return logLines(QStringLiteral("KanvioAdapter ")); }

    PtyPair m_pty;
};

static QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

void tst_KanvioAdapter::initTestCase()
{
    MessageLog::install();
    QVERIFY(m_pty.isValid());
}

bool tst_KanvioAdapter::setPortName(const QByteArray &name)
{
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                              "CanType=" + QByteArray::number(KANVIO_TEST_ADAPTER_TYPE)
                                      + "\nCANPortName=" + name + "\n");
}

KanvioAdapter *tst_KanvioAdapter::createWithPty()
{
    if (!m_pty.link(QStringLiteral("/dev/ttyCAN")) || !setPortName("/dev/ttyCAN"))
        return nullptr;
    return KanvioAdapter::getAdapterInstance(KANVIO_TEST_ADAPTER_TYPE);
}

void tst_KanvioAdapter::factory()
{
    // Types without a class make nothing.
    for (int type : { 0, 16, -1 })
        QVERIFY2(!KanvioAdapter::getAdapterInstance(type), qPrintable(QString::number(type)));
    QCOMPARE(RecordingAdapter::constructed, 0);

    KanvioAdapter *adapter = createWithPty();
    QVERIFY(adapter);
    QCOMPARE(RecordingAdapter::constructed, 1);
    QCOMPARE(adapter->metaObject()->className(), "RecordingAdapter");
    QCOMPARE(adapter->objectName(), QStringLiteral("KanvioAdapter"));
    QCOMPARE(adapter->getKanvioType(), KANVIO_TEST_ADAPTER_TYPE);
    QVERIFY(adapter->isInited());
    QVERIFY(MessageLog::contains(QStringLiteral("KanvioAdapter: RecordingAdapter %1").arg(KANVIO_TEST_ADAPTER_TYPE)));
    QVERIFY(MessageLog::contains(QStringLiteral("Open Kanvio Serial Port  \"/dev/ttyCAN\"  Ret: true")));

    // Once, created once; another type answers null.
    QCOMPARE(KanvioAdapter::getAdapterInstance(KANVIO_TEST_ADAPTER_TYPE), adapter);
    QVERIFY(!KanvioAdapter::getAdapterInstance(7));
    QVERIFY(!KanvioAdapter::getAdapterInstance(0));
    QCOMPARE(KanvioAdapter::getAdapterInstance(KANVIO_TEST_ADAPTER_TYPE), adapter);
    QCOMPARE(RecordingAdapter::constructed, 1);

    // onInited once, on the GUI thread, after the port was opened.
    QTRY_VERIFY(adapterLines().contains(QStringLiteral("KanvioAdapter onInited")));

    // Frames from the box are cut and reach the adapter in order; its writes
    // reach the box. Without the flag file nothing is logged in hex.
    const QByteArray f1 = frame(0x11, 0x22, "\x01\x02");
    const QByteArray f2 = frame(0x33, 0x44, QByteArray());
    QVERIFY(m_pty.write(QByteArray("\x00\x13", 2) + f1 + f2));
    QTRY_COMPARE(adapterLines().mid(2),
                 QStringList({ "KanvioAdapter onRecvMcuProtocol " + f1.toHex(),
                               "KanvioAdapter onRecvMcuProtocol " + f2.toHex() }));
    adapter->writeDatas(QByteArrayLiteral("\x2E\x81\x01\x01\x7C"));
    QCOMPARE(m_pty.read(5).toHex(), QByteArray("2e8101017c"));
    QVERIFY(!MessageLog::contains(QStringLiteral("Recv datas:")));
    QVERIFY(!MessageLog::contains(QStringLiteral("Write:")));

    // Still one onInited.
    QCOMPARE(adapterLines().count(QStringLiteral("KanvioAdapter onInited")), 1);
    QCOMPARE(adapterLines().count(QStringLiteral("KanvioAdapter create")), 1);
}

void tst_KanvioAdapter::debugFlag()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/mcudebug_flag"), QByteArray()));
    KanvioAdapter *adapter = createWithPty();
    QVERIFY(adapter);

    const QByteArray f = frame(0x11, 0x22, "\xAB");
    QVERIFY(m_pty.write(f));
    QTRY_VERIFY(adapterLines().contains("KanvioAdapter onRecvMcuProtocol " + f.toHex()));
    QVERIFY(MessageLog::contains(QStringLiteral("\"RecordingAdapter\" Recv datas: ") + f.toHex().toUpper()));
    adapter->writeDatas(QByteArrayLiteral("\x01\x02"));
    QVERIFY(MessageLog::contains(QStringLiteral("\"RecordingAdapter\" Write: 0102")));
}

void tst_KanvioAdapter::emptyPortName()
{
    QVERIFY(setPortName(QByteArray()));
    KanvioAdapter *adapter = KanvioAdapter::getAdapterInstance(KANVIO_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    QVERIFY(!adapter->isInited());
    QVERIFY(!MessageLog::contains(QStringLiteral("Open Kanvio Serial Port")));

    // No port, no timer: onInited never runs (well past its 50 ms).
    QTest::qWait(300);
    QCOMPARE(adapterLines(), QStringList({ "KanvioAdapter create" }));
    QVERIFY(!adapter->initAdapter());
}

void tst_KanvioAdapter::portOpenFails()
{
    QVERIFY(setPortName("/dev/ttyNoSuchCan"));
    KanvioAdapter *adapter = KanvioAdapter::getAdapterInstance(KANVIO_TEST_ADAPTER_TYPE);
    QVERIFY(adapter);
    // Reported as not inited, but the handshake still runs.
    QVERIFY(!adapter->isInited());
    QVERIFY(MessageLog::contains(QStringLiteral("Open Kanvio Serial Port  \"/dev/ttyNoSuchCan\"  Ret: false \"No such file or directory\"")));
    QTRY_COMPARE(adapterLines(), QStringList({ "KanvioAdapter create", "KanvioAdapter onInited" }));
    QVERIFY(!adapter->initAdapter());
    // Writes go nowhere and are still reported.
    adapter->setCaptureEnable(true);
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QCOMPARE(int(adapter->writeDatas_direct(QByteArrayLiteral("\x01"))), 0);
    QTRY_COMPARE(logLines(QStringLiteral("Setting event 51007")), QStringList({ captureLine(0x503A, "\x01") }));
}

void tst_KanvioAdapter::capture()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    KanvioAdapter *adapter = createWithPty();
    QVERIFY(adapter);
    QTRY_VERIFY(adapterLines().contains(QStringLiteral("KanvioAdapter onInited")));
    QVERIFY(ZovApplication::instance()->loadPlugin(APP_ID_SETTING));
    ZovTest::clearStubLog();
    adapter->setCaptureEnable(true);

    // No acknowledgement bytes: nothing written, nothing reported as sent.
    const QByteArray f1 = frame(0x11, 0x01, "\x01");
    QVERIFY(m_pty.write(f1));
    QTRY_VERIFY(ZovTest::stubLog().contains("KanvioAdapter onRecvMcuProtocol " + f1.toHex()));
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x5039, f1),
                                               "KanvioAdapter onRecvMcuProtocol " + f1.toHex() }));
    QVERIFY(m_pty.drain().isEmpty());

    // Every frame acknowledged from the reader thread; the reports reach the
    // settings app on the GUI thread, in wire order, each received frame
    // before the adapter decodes it.
    ZovTest::clearStubLog();
    const QByteArray ack = QByteArrayLiteral("\x2E\xFF");
    adapter->setProtocolPackageACKDatas(ack);
    const QByteArray f2 = frame(0x11, 0x02, "\x02\x03");
    const QByteArray f3 = frame(0x11, 0x03, QByteArray());
    QVERIFY(m_pty.write(f2 + f3));
    QTRY_VERIFY(ZovTest::stubLog().contains("KanvioAdapter onRecvMcuProtocol " + f3.toHex()));
    const QByteArray written = QByteArrayLiteral("\xFA\x01\x02\x03\x00\xFA\xAF");
    adapter->writeDatas(written);
    QTRY_COMPARE(ZovTest::stubLog().size(), 7);
    QCOMPARE(ZovTest::stubLog(), QStringList({ captureLine(0x503A, ack), captureLine(0x5039, f2),
                                               "KanvioAdapter onRecvMcuProtocol " + f2.toHex(),
                                               captureLine(0x503A, ack), captureLine(0x5039, f3),
                                               "KanvioAdapter onRecvMcuProtocol " + f3.toHex(),
                                               captureLine(0x503A, written) }));
    QByteArray sent;
    QTRY_VERIFY((sent += m_pty.drain()).size() >= 4 + written.size());
    QCOMPARE(sent, ack + ack + written);

    // Capture off: frames are still acknowledged and decoded, not reported.
    ZovTest::clearStubLog();
    adapter->setCaptureEnable(false);
    const QByteArray f4 = frame(0x11, 0x04, "\x04");
    QVERIFY(m_pty.write(f4));
    QTRY_VERIFY(ZovTest::stubLog().contains("KanvioAdapter onRecvMcuProtocol " + f4.toHex()));
    // The write may wait in the queue for the write timer: keep the event
    // loop running while the bytes come.
    adapter->writeDatas(written);
    QByteArray got;
    QTRY_VERIFY((got += m_pty.drain()).size() >= ack.size() + written.size());
    QCOMPARE(got, ack + written);
    QCoreApplication::processEvents();
    QCOMPARE(ZovTest::stubLog(), QStringList({ "KanvioAdapter onRecvMcuProtocol " + f4.toHex() }));
}

ZOV_TEST_MAIN(tst_KanvioAdapter)
#include "tst_KanvioAdapter.moc"
