#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KanvioTestSupport.h"
#include "LiHangFrame.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "lihang/Kanvio_LiHang_JMCE200N.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <termios.h>

using namespace KanvioTest;
using Lines = QStringList;

// The LiHang climate box (CAN type 1) behind a pseudo-terminal at
// "/dev/ttyHS0"; the settings app a recording stub, the main program the
// test host. The adapter is process-wide: each function is a scenario of
// its own process.
namespace {

QByteArray lh(quint16 cmd, const char *hex = "")
{
    const QByteArray data = QByteArray::fromHex(hex);
    return LiHangFrame::make(cmd, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

// A report from the box: the command with bit 7 of its high byte set.
QByteArray box(quint16 cmd, int value)
{
    const quint8 v = quint8(value);
    return LiHangFrame::make(quint16(cmd | 0x8000), &v, 1);
}

// A command frame as the key table's rows name it.
QString w(quint16 cmd, const char *hex)
{
    return QString::fromLatin1(lh(cmd, hex).toHex());
}

TestHostApp *app()
{
    return static_cast<TestHostApp *>(ZovApplication::instance());
}

} // namespace

class tst_Kanvio_LiHang_JMCE200N : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void frameWorkedExamples();
    void framing();
    void offStateFilter();
    void setterClamps_data();
    void setterClamps();
    void pacing();
    void pollCycle();
    void reports_data();
    void reports();
    void keys_data();
    void keys();
    void automaticOffShowsChoices();
    void drivenBySimulator();

private:
    Kanvio_LiHang_JMCE200N *create();
    // Created, the start-up query read.
    Kanvio_LiHang_JMCE200N *started();
    // Whole frames the adapter wrote, waiting up to timeoutMs for count.
    QList<QByteArray> written(int count, int timeoutMs = 3000);
    // Everything written until the pace queue is empty and every timer of
    // up to 100 ms had its turn.
    QList<QByteArray> writtenUntilQuiet(Kanvio_LiHang_JMCE200N *adapter);
    // The climate on: the box's report, its poll stopped again.
    void switchOnByBox(Kanvio_LiHang_JMCE200N *adapter);

    LogCapture m_log;
    PtyPair m_pty;
    QByteArray m_pending;
    Kanvio_LiHang_JMCE200N *m_adapter = nullptr;
};

void tst_Kanvio_LiHang_JMCE200N::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
    QVERIFY(m_pty.isValid());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
}

Kanvio_LiHang_JMCE200N *tst_Kanvio_LiHang_JMCE200N::create()
{
    if (!m_pty.link(QStringLiteral("/dev/ttyHS0"))
        || !ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CanType=1\n"))
        return nullptr;
    ZovWindowManager::instance()->show();
    if (!QTest::qWaitForWindowExposed(ZovWindowManager::instance()))
        return nullptr;
    return qobject_cast<Kanvio_LiHang_JMCE200N *>(KanvioAdapter::getAdapterInstance(KANVIO_LIHANG_JMCE200N));
}

Kanvio_LiHang_JMCE200N *tst_Kanvio_LiHang_JMCE200N::started()
{
    if (m_adapter)
        return m_adapter;
    Kanvio_LiHang_JMCE200N *adapter = create();
    if (!adapter || written(1) != QList<QByteArray>({ lh(0x0E10) }))
        return nullptr;
    m_adapter = adapter;
    return adapter;
}

QList<QByteArray> tst_Kanvio_LiHang_JMCE200N::written(int count, int timeoutMs)
{
    QList<QByteArray> frames;
    QElapsedTimer clock;
    clock.start();
    do {
        QTest::qWait(5);
        m_pending += m_pty.drain();
        for (;;) {
            const int start = LiHangFrame::findStart(m_pending, 0);
            if (start < 0 || m_pending.size() - start < LiHangFrame::MinSize)
                break;
            const int size = LiHangFrame::packageSize(m_pending, start);
            if (m_pending.size() - start < size)
                break;
            frames << m_pending.mid(start, size);
            m_pending.remove(0, start + size);
        }
    } while (frames.size() < count && clock.elapsed() < timeoutMs);
    return frames;
}

QList<QByteArray> tst_Kanvio_LiHang_JMCE200N::writtenUntilQuiet(Kanvio_LiHang_JMCE200N *adapter)
{
    QList<QByteArray> frames;
    for (int round = 0; round < 100; ++round) {
        const bool idle = adapter->pendingCommands() == 0;
        if (!ZovTest::passTimers(200))
            break;
        const QList<QByteArray> more = written(100, 0);
        frames += more;
        if (idle && more.isEmpty() && adapter->pendingCommands() == 0)
            break;
    }
    return frames;
}

void tst_Kanvio_LiHang_JMCE200N::switchOnByBox(Kanvio_LiHang_JMCE200N *adapter)
{
    adapter->onRecvMcuProtocol(box(0x0E10, 1));
    adapter->syncTimer()->stop();
}

// Type 1 makes the LiHang adapter: 38400 8N1, the key lists at the main
// program, the first query.
void tst_Kanvio_LiHang_JMCE200N::startUp()
{
    Kanvio_LiHang_JMCE200N *adapter = create();
    QVERIFY(adapter);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("KanvioAdapter: Kanvio_LiHang_JMCE200N 1")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    QCOMPARE(written(1), QList<QByteArray>({ QByteArray::fromHex("55aa000e10e2") }));
    QTRY_COMPARE(app()->received.size(), 2);
    QStringList posts;
    for (const TestHostApp::Received &r : app()->received) {
        posts << QStringLiteral("%1 %2 %3 0x%4 %5").arg(r.type).arg(r.source).arg(r.target).arg(r.p1, 0, 16).arg(r.p2);
        QCOMPARE(r.variant.userType(), int(QMetaType::VoidStar));
    }
    QCOMPARE(posts, QStringList({ "51007 400 1 0x5010 16", "51007 400 1 0x5013 22" }));
    QCOMPARE(app()->received.at(0).variant.value<void *>(),
             static_cast<void *>(const_cast<QList<CtrlKeyPair> *>(&Kanvio_LiHang_JMCE200N::panelKeyMap())));
    QCOMPARE(app()->received.at(1).variant.value<void *>(),
             static_cast<void *>(const_cast<QList<unsigned> *>(&Kanvio_LiHang_JMCE200N::knobKeyList())));
    QStringList panel;
    for (const CtrlKeyPair &pair : Kanvio_LiHang_JMCE200N::panelKeyMap())
        panel << QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
    QCOMPARE(panel, QStringList({ "2f00001=ff0000", "2000002=ff012c", "2f00003=ff0258", "2f00004=ff032e",
                                  "2f00005=0", "2000006=12c", "2000007=258", "2000008=32e", "2000009=49c" }));
    QCOMPARE(Kanvio_LiHang_JMCE200N::knobKeyList(), QList<unsigned>({ 0x2000010, 0x2000011 }));
    // The overlay stays down, the poll does not run.
    QVERIFY(!adapter->airConditionDlg()->isVisible());
    QVERIFY(!adapter->syncTimer()->isActive());
}

void tst_Kanvio_LiHang_JMCE200N::frameWorkedExamples()
{
    const quint8 t22 = 22;
    QCOMPARE(Kanvio_LiHang_JMCE200N::makeKanvioProtocol(0x0E07, &t22, 1).toHex(' '), QByteArray("55 aa 01 0e 07 16 d4"));
    QCOMPARE(Kanvio_LiHang_JMCE200N::makeKanvioProtocol(0x0E10, nullptr, 0).toHex(' '), QByteArray("55 aa 00 0e 10 e2"));
    QCOMPARE(Kanvio_LiHang_JMCE200N::makeKanvioProtocol(0x0E01, nullptr, 1).toHex(' '), QByteArray("55 aa 01 0e 01 00 f0"));
    QCOMPARE(box(0x0E10, 1).toHex(' '), QByteArray("55 aa 01 8e 10 01 60"));
    const QByteArray frame = QByteArray::fromHex("55aa010e0716d4");
    QCOMPARE(Kanvio_LiHang_JMCE200N::getPackageCheckSum(frame, 2, 4), quint8(0xD4));
    QCOMPARE(Kanvio_LiHang_JMCE200N::getPackageCheckSum(frame, 4, 4), quint8(0));   // past the end
    QCOMPARE(Kanvio_LiHang_JMCE200N::getPackageCheckSum(frame, 2, 0), quint8(0));
    // A sum of 0: its check is 0.
    QCOMPARE(Kanvio_LiHang_JMCE200N::getPackageCheckSum(QByteArray::fromHex("0100ff"), 0, 3), quint8(0));
}

// Frames among garbage, false starts, bad checks and a false start whose
// length claims 255 bytes (held until they are there); every frame cut is
// seen at the capture.
void tst_Kanvio_LiHang_JMCE200N::framing()
{
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    adapter->setCaptureEnable(true);
    ZovTest::clearStubLog();
    const QByteArray t18 = box(0x0E07, 18);
    QByteArray bad = box(0x0E07, 19);
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
    const QByteArray withStartInData = lh(0x8E07, "55");   // 85: shown HI
    const QByteArray t20 = box(0x0E07, 20);
    // Garbage, a false start of length 1 running into the next frame, a good
    // frame, a bad check, a lone 0x55, a frame with 0x55 in its data, one more.
    const QByteArray stream = QByteArray::fromHex("005500" "55aa018e") + t18 + bad + QByteArray::fromHex("55")
            + withStartInData + t20;
    QVERIFY(m_pty.write(stream.left(9)));
    QTest::qWait(30);
    QVERIFY(m_pty.write(stream.mid(9)));
    const QString recv = QStringLiteral("Setting event 51007 400 8 %1 0  bytes=").arg(APP_NOTIFY_CAPTURED_RECV);
    QTRY_COMPARE(logLines(recv), Lines({ captureLine(APP_NOTIFY_CAPTURED_RECV, t18),
                                         captureLine(APP_NOTIFY_CAPTURED_RECV, withStartInData),
                                         captureLine(APP_NOTIFY_CAPTURED_RECV, t20) }));
    QCOMPARE(adapter->temperature(), quint8(20));
    // No acknowledgement, so no empty capture of a write.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(logLines(QStringLiteral("Setting event 51007 400 8 %1").arg(APP_NOTIFY_CAPTURED_SENT)), Lines());
    QCOMPARE(m_pty.drain(), QByteArray());

    // A false start claiming 255 data bytes holds the frame behind it until
    // 261 bytes are in; then the search resumes after the false start.
    ZovTest::clearStubLog();
    const QByteArray t21 = box(0x0E07, 21);
    QVERIFY(m_pty.write(QByteArray::fromHex("55aaff8e07") + t21));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(logLines(recv), Lines());
    QCOMPARE(adapter->temperature(), quint8(20));
    QVERIFY(m_pty.write(QByteArray(261 - 5 - t21.size(), '\x11')));
    QTRY_COMPARE(logLines(recv), Lines({ captureLine(APP_NOTIFY_CAPTURED_RECV, t21) }));
    QCOMPARE(adapter->temperature(), quint8(21));

    // A real frame of 255 data bytes arrives whole, in pieces.
    ZovTest::clearStubLog();
    QByteArray longData(255, '\0');
    longData[0] = 23;
    QByteArray longFrame = LiHangFrame::make(0x8E07, reinterpret_cast<const quint8 *>(longData.constData()), 255);
    QCOMPARE(longFrame.size(), 261);
    QVERIFY(m_pty.write(longFrame.left(100)));
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(logLines(recv), Lines());
    QVERIFY(m_pty.write(longFrame.mid(100)));
    QTRY_COMPARE(logLines(recv), Lines({ captureLine(APP_NOTIFY_CAPTURED_RECV, longFrame) }));
    QCOMPARE(adapter->temperature(), quint8(23));

    // Noise ending in the first start byte, the frame's rest in the next
    // read: handed over as the reader would, two reads for sure (the line
    // is quiet, so the reader thread is not in it).
    ZovTest::clearStubLog();
    const QByteArray t24 = box(0x0E07, 24);
    adapter->onReadDeviceDatas(QByteArray::fromHex("1122334455") + t24.left(1));
    adapter->onReadDeviceDatas(t24.mid(1));
    QTRY_COMPARE(logLines(recv), Lines({ captureLine(APP_NOTIFY_CAPTURED_RECV, t24) }));
    QCOMPARE(adapter->temperature(), quint8(24));
}

// With the air conditioner off only 0x0E01, 0x0E09 and 0x0E10 go out; the
// stored values change all the same.
void tst_Kanvio_LiHang_JMCE200N::offStateFilter()
{
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    QVERIFY(!adapter->airConditionerOn());
    adapter->setTemperature(25);
    adapter->setAirVolume(6);
    adapter->setWindDirect(2);
    adapter->setCirculationMode(1);
    adapter->setDefrostingMode();
    adapter->dashboardSwitch(3);
    adapter->onSyncTimer();   // 0x0E10
    adapter->onSyncTimer();   // 0x0E11: dropped
    QCOMPARE(writtenUntilQuiet(adapter), QList<QByteArray>({ lh(0x0E09, "03"), lh(0x0E10) }));
    QCOMPARE(adapter->temperature(), quint8(25));
    QCOMPARE(adapter->airVolume(), quint8(6));
    QCOMPARE(adapter->windDirect(), quint8(2));
    QCOMPARE(adapter->circulationMode(), quint8(1));

    // The A/C key with the climate off: on first, then the A/C; its release
    // changes nothing.
    adapter->onKeyEvent(Kanvio_LiHang_JMCE200N::KeyAC, true, false);
    adapter->onKeyEvent(Kanvio_LiHang_JMCE200N::KeyAC, false, false);
    adapter->syncTimer()->stop();
    QCOMPARE(writtenUntilQuiet(adapter), QList<QByteArray>({ lh(0x0E01, "01"), lh(0x0E02, "01") }));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("setAirConditionerEnable true")));
    QVERIFY(adapter->airConditionerOn());
}

void tst_Kanvio_LiHang_JMCE200N::setterClamps_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("sent");   // empty: nothing
    QTest::newRow("temperature 22") << "temperature" << 22 << lh(0x0E07, "16");
    QTest::newRow("temperature 40 -> 31") << "temperature" << 40 << lh(0x0E07, "1f");
    QTest::newRow("temperature 16 -> 17") << "temperature" << 16 << lh(0x0E07, "11");
    QTest::newRow("fan 0 -> 1") << "fan" << 0 << lh(0x0E08, "01");
    QTest::newRow("fan 9 -> 7") << "fan" << 9 << lh(0x0E08, "07");
    QTest::newRow("wind 5") << "wind" << 5 << lh(0x0E05, "05");
    QTest::newRow("wind 6 ignored") << "wind" << 6 << QByteArray();
    QTest::newRow("circulation 2 ignored") << "circulation" << 2 << QByteArray();
    QTest::newRow("circulation 0") << "circulation" << 0 << lh(0x0E04, "00");
    QTest::newRow("dashboard 4") << "dashboard" << 4 << lh(0x0E09, "04");
    QTest::newRow("dashboard 0 ignored") << "dashboard" << 0 << QByteArray();
    QTest::newRow("dashboard 5 ignored") << "dashboard" << 5 << QByteArray();
}

void tst_Kanvio_LiHang_JMCE200N::setterClamps()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(QByteArray, sent);
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    if (!adapter->airConditionerOn())
        switchOnByBox(adapter);
    const quint8 v = quint8(value);
    if (setter == QLatin1String("temperature"))
        adapter->setTemperature(v);
    else if (setter == QLatin1String("fan"))
        adapter->setAirVolume(v);
    else if (setter == QLatin1String("wind"))
        adapter->setWindDirect(v);
    else if (setter == QLatin1String("circulation"))
        adapter->setCirculationMode(v);
    else
        adapter->dashboardSwitch(v);
    QCOMPARE(writtenUntilQuiet(adapter), sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>({ sent }));
}

// Back-to-back commands leave 50 ms apart, in order, while the GUI thread
// keeps turning: the calls return at once and a 5 ms timer keeps ticking.
void tst_Kanvio_LiHang_JMCE200N::pacing()
{
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    switchOnByBox(adapter);
    QVERIFY(ZovTest::passTimers(200));   // the last call is long past

    // A call 60 ms or more after the one before leaves at once.
    QElapsedTimer clock;
    clock.start();
    adapter->setTemperature(24);
    QCOMPARE(adapter->pendingCommands(), 0);
    QCOMPARE(written(1), QList<QByteArray>({ lh(0x0E07, "18") }));

    qint64 worstGap = 0;
    QElapsedTimer loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, [&] {
        worstGap = qMax(worstGap, loop.restart());
    });
    ticker.start(5);
    loop.start();

    clock.restart();
    for (int level = 1; level <= 5; ++level)
        adapter->setAirVolume(quint8(level));
    const qint64 callTime = clock.elapsed();
    QVERIFY2(callTime < 20, qPrintable(QString::number(callTime)));
    QCOMPARE(adapter->pendingCommands(), 5);

    QList<qint64> arrivals;
    QList<QByteArray> frames;
    while (frames.size() < 5 && clock.elapsed() < 5000) {
        const QList<QByteArray> more = written(1, 100);
        for (const QByteArray &frame : more) {
            frames << frame;
            arrivals << clock.elapsed();
        }
    }
    ticker.stop();
    QCOMPARE(frames, QList<QByteArray>({ lh(0x0E08, "01"), lh(0x0E08, "02"), lh(0x0E08, "03"), lh(0x0E08, "04"),
                                         lh(0x0E08, "05") }));
    // 50 ms each: the fifth at 250 ms at the earliest (a timer may fire a
    // millisecond early).
    QVERIFY2(arrivals.first() >= 48, qPrintable(QString::number(arrivals.first())));
    QVERIFY2(arrivals.last() >= 245, qPrintable(QString::number(arrivals.last())));
    // The event loop never stood still for the pacing (blocking calls
    // would have held it for 250 ms).
    QVERIFY2(worstGap < 150, qPrintable(QString::number(worstGap)));
}

// Reports of the air conditioner start and stop the poll: ten queries in
// turn, 200 ms apart with the overlay hidden and 80 ms with it shown.
void tst_Kanvio_LiHang_JMCE200N::pollCycle()
{
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    QVERIFY(!adapter->syncTimer()->isActive());
    QVERIFY(m_pty.write(box(0x0E10, 1)));
    QTRY_VERIFY(adapter->syncTimer()->isActive());
    QVERIFY(!adapter->airConditionDlg()->isVisible());   // an answer: no overlay
    QVERIFY(LogCapture::lines().contains(QStringLiteral("Recv AirConditioner states: true")));

    QElapsedTimer clock;
    clock.start();
    const QList<QByteArray> cycle = written(10, 5000);
    const qint64 hiddenTime = clock.elapsed();
    QList<QByteArray> expected;
    for (quint16 cmd : { 0x0E10, 0x0E11, 0x0E12, 0x0E13, 0x0E14, 0x0E15, 0x0E16, 0x0E17, 0x0E18, 0x0E1C })
        expected << lh(cmd);
    QCOMPARE(cycle, expected);
    QCOMPARE(adapter->syncTimer()->interval(), 200);
    QVERIFY2(hiddenTime >= 1700, qPrintable(QString::number(hiddenTime)));

    // Shown: 80 ms (from the tick after it came up).
    adapter->airConditionDlg()->setVisible(true);
    QVERIFY(written(1, 1000).size() == 1);
    clock.restart();
    const QList<QByteArray> shown = written(10, 5000);
    const qint64 shownTime = clock.elapsed();
    QCOMPARE(shown.size(), 10);
    QCOMPARE(adapter->syncTimer()->interval(), 80);
    QVERIFY2(shownTime >= 700 && shownTime < 1700, qPrintable(QString::number(shownTime)));

    // The box reports it off: the poll stops.
    QVERIFY(m_pty.write(box(0x0E01, 0)));
    QTRY_VERIFY(!adapter->syncTimer()->isActive());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("Recv AirConditioner states: false")));
    written(100, 300);
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(m_pty.drain(), QByteArray());
}

void tst_Kanvio_LiHang_JMCE200N::reports_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QString>("overlay");   // empty: only that it stays down
    // Rows build on the ones before; the overlay is hidden before each.
    QTest::newRow("answer: on, silent") << box(0x0E10, 1) << "";
    QTest::newRow("report temperature 22") << box(0x0E07, 22) << "on mode= fan= circ= 22.0°C 22.0°C shown";
    QTest::newRow("report 16: LO") << box(0x0E07, 16) << "on mode= fan= circ= LO LO shown";
    QTest::newRow("answer 32: HI, silent") << box(0x0E16, 32) << "on mode= fan= circ= HI HI";
    QTest::newRow("answer circulation inner, silent") << box(0x0E13, 1) << "on mode= fan= circ=nei.png HI HI";
    QTest::newRow("report circulation inner") << box(0x0E04, 1) << "on mode= fan= circ=nei.png HI HI shown";
    QTest::newRow("report fan 5") << box(0x0E08, 5) << "on mode= fan=fengliang5.png circ=nei.png HI HI shown";
    QTest::newRow("report wind 0") << box(0x0E05, 0) << "on mode=dir2.png fan=fengliang5.png circ=nei.png HI HI shown";
    QTest::newRow("report A/C on") << box(0x0E02, 1) << "on ac mode=dir2.png fan=fengliang5.png circ=nei.png HI HI shown";
    QTest::newRow("report defrost on")
            << box(0x0E0C, 1) << "on ac mode=defrosting.png fan=hidden circ=nei.png HI HI shown";
    QTest::newRow("wind 3 while defrosting: kept")
            << box(0x0E05, 3) << "on ac mode=defrosting.png fan=hidden circ=nei.png HI HI shown";
    QTest::newRow("fan 2 while defrosting: kept")
            << box(0x0E18, 2) << "on ac mode=defrosting.png fan=hidden circ=nei.png HI HI";
    // Wind code 3 is the dialog's automatic image.
    QTest::newRow("answer defrost off, then wind 3")
            << box(0x0E1C, 0) + box(0x0E14, 3) << "on ac mode=auto.png fan=hidden circ=nei.png HI HI";
    QTest::newRow("report 0x0E09: shown only")
            << box(0x0E09, 1) << "on ac mode=auto.png fan=hidden circ=nei.png HI HI shown";
    QTest::newRow("outside the range, low 0x05: shown only")
            << box(0x0F05, 1) << "on ac mode=auto.png fan=hidden circ=nei.png HI HI shown";
    QTest::newRow("answer 0x0E17 dropped") << box(0x0E17, 9) << "on ac mode=auto.png fan=hidden circ=nei.png HI HI";
    QTest::newRow("no reply bit: ignored") << lh(0x0E07, "14") << "on ac mode=auto.png fan=hidden circ=nei.png HI HI";
    QTest::newRow("report automatic")
            << box(0x0E06, 1) << "on ac mode=auto.png fan=fengliangauto.png circ=nei.png HI HI shown";
    QTest::newRow("report off") << box(0x0E01, 0) << "off circ=nei.png HI HI shown";
}

// What the driver sees of each report, and whether it brought the overlay
// up.
void tst_Kanvio_LiHang_JMCE200N::reports()
{
    QFETCH(QByteArray, frames);
    QFETCH(QString, overlay);
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    AirConditionDlg *dialog = adapter->airConditionDlg();
    dialog->setVisible(false);
    for (int at = 0; at < frames.size();) {
        const int size = LiHangFrame::packageSize(frames, at);
        adapter->onRecvMcuProtocol(frames.mid(at, size));
        at += size;
    }
    adapter->syncTimer()->stop();
    const QString seen = RaiseTest::overlayState(dialog);
    qInfo("%s: %s", QTest::currentDataTag(), qPrintable(seen));
    if (QByteArray(QTest::currentDataTag()) == "report defrost on")
        RaiseTest::Harness::saveShot(dialog, QStringLiteral("lihang-overlay-defrost.png"));
    if (overlay.isEmpty())
        QVERIFY(!dialog->isVisible());
    else
        QCOMPARE(seen, overlay);
}

void tst_Kanvio_LiHang_JMCE200N::keys_data()
{
    // "box on|off", "b <command> <value>" (a report), "unit off", "p|a|r <key>", "t <ms>"
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    const QString power = QStringLiteral("key press 0x10000b7");
    QTest::newRow("knob up and down") << QStringList{ "box on", "p 2000011", "r 2000011", "p 2000010", "r 2000010" }
                                      << QStringList{ w(0x0E08, "05"), w(0x0E08, "04") };
    QTest::newRow("temperature up held") << QStringList{ "p 2f00003", "a 2f00003", "a 2f00003", "r 2f00003" }
                                         << QStringList{ w(0x0E07, "15"), w(0x0E07, "16"), w(0x0E07, "17") };
    QTest::newRow("wind steps skip 3, 5 wraps to 0")
            << QStringList{ "p 2000002", "r 2000002", "p 2000002", "r 2000002", "p 2000002", "r 2000002",
                            "p 2000002", "r 2000002" }
            << QStringList{ w(0x0E05, "02"), w(0x0E05, "04"), w(0x0E05, "05"), w(0x0E05, "00") };
    QTest::newRow("A/C short press toggles") << QStringList{ "p 2f00005", "t 300", "r 2f00005" }
                                             << QStringList{ w(0x0E02, "01") };
    QTest::newRow("A/C held: off after 1 s")
            << QStringList{ "p 2f00005", "t 600", "a 2f00005", "t 401", "a 2f00005", "a 2f00005", "r 2f00005",
                            "p 2000006", "r 2000006" }
            << QStringList{ w(0x0E01, "00") };
    QTest::newRow("automatic short press") << QStringList{ "box on", "p 2f00001", "t 100", "r 2f00001" }
                                           << QStringList{ w(0x0E06, "01") };
    QTest::newRow("power: held 1 s") << QStringList{ "p 2f00001", "a 2f00001", "t 1001", "a 2f00001", "a 2f00001",
                                                     "r 2f00001" }
                                     << QStringList{ power };
    QTest::newRow("power: unit off, at once") << QStringList{ "unit off", "p 2f00001", "r 2f00001" }
                                              << QStringList{ power };
    QTest::newRow("dashboard 1.5 s") << QStringList{ "p 2000009", "t 1500", "r 2000009" }
                                     << QStringList{ w(0x0E09, "01") };
    QTest::newRow("dashboard 2.0 s") << QStringList{ "p 2000009", "t 2000", "r 2000009" }
                                     << QStringList{ w(0x0E09, "02") };
    QTest::newRow("dashboard 4.9 s") << QStringList{ "p 2000009", "t 4999", "r 2000009" }
                                     << QStringList{ w(0x0E09, "02") };
    QTest::newRow("dashboard 5.0 s") << QStringList{ "p 2000009", "t 5000", "r 2000009" }
                                     << QStringList{ w(0x0E09, "03") };
    QTest::newRow("dashboard 9.9 s") << QStringList{ "p 2000009", "t 9900", "r 2000009" }
                                     << QStringList{ w(0x0E09, "03") };
    QTest::newRow("dashboard 10 s, climate off") << QStringList{ "box off", "p 2000009", "t 10000", "r 2000009" }
                                                 << QStringList{ w(0x0E09, "04") };
    QTest::newRow("PTC and defrost, climate off: nothing") << QStringList{ "p 2000008", "r 2000008" }
                                                           << QStringList();
    QTest::newRow("PTC toggles, the climate on first")
            << QStringList{ "p 2000007", "r 2000007", "p 2000007", "r 2000007" }
            << QStringList{ w(0x0E01, "01"), w(0x0E03, "01"), w(0x0E03, "00") };
    QTest::newRow("PTC reported on: the key turns it off") << QStringList{ "b 0e03 1", "p 2000007", "r 2000007" }
                                                           << QStringList{ w(0x0E03, "00") };
    QTest::newRow("temperature down held") << QStringList{ "p 2f00004", "a 2f00004", "r 2f00004" }
                                           << QStringList{ w(0x0E07, "16"), w(0x0E07, "15") };
    QTest::newRow("automatic, climate off: switched on first")
            << QStringList{ "box off", "b 0e15 0", "p 2f00001", "t 100", "r 2f00001" }
            << QStringList{ w(0x0E01, "01"), w(0x0E06, "01") };
}

// Keys on a test clock; the frames that reach the box (polls left out) and
// the keys injected.
void tst_Kanvio_LiHang_JMCE200N::keys()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    ZovTest::useTickClock(true);
    KeyLog keys;
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(3));
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step == QLatin1String("box on"))
            switchOnByBox(adapter);
        else if (step == QLatin1String("box off"))
            adapter->onRecvMcuProtocol(box(0x0E10, 0));
        else if (what == QLatin1String("b"))
            adapter->onRecvMcuProtocol(box(quint16(arg.section(QLatin1Char(' '), 0, 0).toUInt(nullptr, 16)),
                                           arg.section(QLatin1Char(' '), 1).toInt()));
        else if (step == QLatin1String("unit off"))
            ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(0));
        else if (what == QLatin1String("t"))
            ZovTest::tickClockMs() += arg.toULongLong();
        else
            adapter->onKeyEvent(arg.toUInt(nullptr, 16), what != QLatin1String("r"), what == QLatin1String("a"));
    }
    adapter->syncTimer()->stop();
    QStringList seen;
    for (const QByteArray &frame : writtenUntilQuiet(adapter)) {
        if (quint8(frame.at(4)) < 0x10)
            seen << QString::fromLatin1(frame.toHex());
    }
    for (const QString &key : keys.takeUntilSentinel(false))
        seen << QStringLiteral("key ") + key;
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(3));
    ZovTest::useTickClock(false);
    QCOMPARE(seen, expected);
}

// Automatic mode switched off from the panel: the overlay shows at once the
// wind direction and circulation last chosen, which the box has not yet
// reported.
void tst_Kanvio_LiHang_JMCE200N::automaticOffShowsChoices()
{
    Kanvio_LiHang_JMCE200N *adapter = started();
    QVERIFY(adapter);
    AirConditionDlg *dialog = adapter->airConditionDlg();
    ZovApplication::instance()->setTag(APP_TAG_APP_STATE, quint64(3));
    switchOnByBox(adapter);
    adapter->onRecvMcuProtocol(box(0x0E06, 1));
    const QString automatic = RaiseTest::overlayState(dialog);
    QVERIFY2(automatic.startsWith(QLatin1String("on mode= fan=fengliangauto.png circ= ")), qPrintable(automatic));
    for (uint key : { 0x2000002u, 0x2000006u }) {
        adapter->onKeyEvent(key, true, false);
        adapter->onKeyEvent(key, false, false);
    }
    QCOMPARE(RaiseTest::overlayState(dialog), automatic);
    adapter->onKeyEvent(0x2F00001, true, false);
    adapter->onKeyEvent(0x2F00001, false, false);
    QCOMPARE(RaiseTest::overlayState(dialog),
             QString(automatic).replace(QLatin1String("mode= "), QLatin1String("mode=dir1.png "))
                     .replace(QLatin1String("circ= "), QLatin1String("circ=nei.png ")));
    adapter->syncTimer()->stop();
    QStringList sent;
    for (const QByteArray &frame : writtenUntilQuiet(adapter))
        sent << QString::fromLatin1(frame.toHex());
    QCOMPARE(sent, QStringList({ w(0x0E05, "02"), w(0x0E04, "01"), w(0x0E06, "00") }));
}

// can-sim's lihang profile as the box: it answers the first query, its
// reports bring the overlay up, the unit's commands change its state.
void tst_Kanvio_LiHang_JMCE200N::drivenBySimulator()
{
    // The simulator runs beside the test; a loaded machine may be slow.
    constexpr int kSimWait = 30000;
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CanType=1\n"));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/dev/ttyHS0")));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0", "--profile", "lihang" });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")), kSimWait);
    QString printed;
    auto waitPrinted = [&](const QString &line) {
        return QTest::qWaitFor([&] {
            printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
            return printed.contains(line);
        }, kSimWait);
    };

    auto *adapter = qobject_cast<Kanvio_LiHang_JMCE200N *>(KanvioAdapter::getAdapterInstance(KANVIO_LIHANG_JMCE200N));
    QVERIFY(adapter);
    AirConditionDlg *dialog = adapter->airConditionDlg();
    auto temperatures = [dialog] { return RaiseTest::overlayTemperatures(dialog); };
    // The first query is answered "off": nothing shows.
    QVERIFY(waitPrinted(QStringLiteral("recv 0E10 query len=0 data= ok")));
    QTRY_VERIFY_WITH_TIMEOUT(LogCapture::lines().contains(QStringLiteral("Recv AirConditioner states: false")), kSimWait);
    QVERIFY(!dialog->isVisible());

    // Switched on at the box: the overlay comes up and the poll runs.
    sim.write("power on\ntemp 22\n");
    QTRY_COMPARE_WITH_TIMEOUT(temperatures(), QString::fromUtf8("22.0°C|22.0°C"), kSimWait);
    QVERIFY(dialog->isVisible());
    QVERIFY(adapter->syncTimer()->isActive());
    QVERIFY(waitPrinted(QStringLiteral("recv 0E1C query len=0 data= ok")));

    // The unit's command reaches the box, whose report shows.
    adapter->setTemperature(24);
    QVERIFY(waitPrinted(QStringLiteral("box: temperature = 24")));
    QTRY_COMPARE_WITH_TIMEOUT(temperatures(), QString::fromUtf8("24.0°C|24.0°C"), kSimWait);
    sim.write("fan 6\ncirc inner\n");
    QTRY_COMPARE_WITH_TIMEOUT(RaiseTest::overlayState(dialog),
                              QStringLiteral("on mode=dir3.png fan=fengliang6.png circ=nei.png 24.0°C 24.0°C shown"),
                              kSimWait);
    RaiseTest::Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("lihang-overlay-simulator.png"));

    // Off from the unit: the box's report stops the poll.
    adapter->setAirConditionerEnable(false);
    QVERIFY(waitPrinted(QStringLiteral("box: power = 0")));
    QTRY_VERIFY_WITH_TIMEOUT(!adapter->syncTimer()->isActive(), kSimWait);
    sim.kill();
    sim.waitForFinished();
}

ZOV_TEST_MAIN(tst_Kanvio_LiHang_JMCE200N)
#include "tst_Kanvio_LiHang_JMCE200N.moc"
