/*
 * Calls the two HiCar receive callbacks directly, mostly from a short-lived second thread, and
 * checks what comes out on the other side. Results are read from three places: the event lines of
 * the stub plugin, the text printed on standard output, and the client's onLinkStatusChange
 * signal. The tests that look for plugin events first call checkServiceRunningState(), which hands
 * the callbacks over. gLink is deleted after each test or data row, so the next
 * ZovLink::instance() begins with a fresh client and the hand-over can be observed again.
 */
#include "LinkBusTest.h"
#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdint>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// The HiCar hand-over: the callbacks reach the HiCar plugin (a stub for app
// 29 that logs every event) and the link client, from the adapter's thread.
class tst_ZovLinkHiCar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void handOverOnce_data();
    void handOverOnce();
    void statusFromAdapterThread();
    void audioFocusFromAdapterThread_data();
    void audioFocusFromAdapterThread();
    void pinCodeReachesHiCarApp();
    void dataRecordsPrinted_data();
    void dataRecordsPrinted();
    void callbacksWithoutClientDoNothing();

private:
    QStringList hicarEvents(int type) const;
    LogCapture *m_log = nullptr;
};

namespace {

// Record passed behind the callback's void pointer: two 32-bit words, then a pointer to the value.
// No type check crosses that pointer, so order and widths have to stay as the callback reads them.
// The tests vary data and leave both words 0.
struct HiCarInfo {
    int32_t word0;
    int32_t word1;
    void *data;
};

// Collects what is written on standard output between construction and take().
class StdoutCapture
{
public:
    // The file descriptor is redirected, not the stream, so printing from another thread is caught
    // too.
    StdoutCapture()
        : m_path(ZovTest::rootPath(QStringLiteral("/stdout-capture.txt")))
    {
        // Text buffered earlier would otherwise be flushed into the capture file later.
        fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        // The path is the same for each capture and O_TRUNC empties it, so two captures must not
        // overlap.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    // A failed check returns from the test early; the destructor then still gives standard output
    // back.
    ~StdoutCapture() { take(); }

    // The first call restores standard output and returns the captured bytes. A later call finds
    // m_saved at -1, skips the restore and reads the file again; a file that can't be opened gives
    // an empty array.
    QByteArray take()
    {
        if (m_saved >= 0) {
            // Must come before the restore, or buffered text would go to the real output and be
            // missing from the capture.
            fflush(stdout);
            dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    int m_saved = -1;
};

// join() returns after f has finished, so f may capture locals by reference and the caller can
// read its results without a lock.
template<typename F>
void runOnOtherThread(F f)
{
    std::thread thread(f);
    thread.join();
}

} // namespace

void tst_ZovLinkHiCar::initTestCase()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Duovane")));
    m_log = new LogCapture;
    m_log->install(LogCapture::ForwardAll);
}

void tst_ZovLinkHiCar::init()
{
    // The tests compare whole lists and exact counts, so lines left by an earlier row would fail
    // the next one.
    ZovTest::clearStubLog();
    LogCapture::clear();
}

void tst_ZovLinkHiCar::cleanup()
{
    // Runs after failed tests as well. A test may already have deleted the client, since deleting
    // a null pointer does nothing.
    delete gLink;
}

void tst_ZovLinkHiCar::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
    QCOMPARE(LinkBus::runningProcesses(), 0);
    delete m_log;
    m_log = nullptr;
}

QStringList tst_ZovLinkHiCar::hicarEvents(int type) const
{
    QStringList events;
    // The space after the number keeps type 1 from also matching the lines of type 12.
    const QString prefix = QStringLiteral("Duovane event %1 ").arg(type);
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            events.append(line);
    }
    return events;
}

void tst_ZovLinkHiCar::handOverOnce_data()
{
    QTest::addColumn<QList<int>>("calls");
    // The rows cover one call, repeated calls and both orders of the two HiCar types; the expected
    // result is the same single event.
    QTest::newRow("9") << QList<int>{ 9 };
    QTest::newRow("9 twice, then 16") << QList<int>{ 9, 9, 16 };
    QTest::newRow("16 then 9") << QList<int>{ 16, 9 };
}

void tst_ZovLinkHiCar::handOverOnce()
{
    QFETCH(QList<int>, calls);

    ZovLink *link = ZovLink::instance();
    for (int type : calls)
        link->checkServiceRunningState(type);

    // Handed over synchronously, before the call returned.
    const QString expected = QStringLiteral("Duovane event %1 1 29 %2 %3 ")
            .arg(int(ZOV_EVENT_HICAR_CALLBACK))
            .arg(quint64(reinterpret_cast<quintptr>(&_RecvHiCarDatasCallBack)))
            .arg(quint64(reinterpret_cast<quintptr>(&_RecvHiCarAudioDatasCallBack)));
    // Comparing the full list catches a second event as well as a wrong one: the three calls 9, 9,
    // 16 must leave one line. The line ends in a space because its last field, which carries the
    // digits in the pin code test, is empty here.
    QCOMPARE(hicarEvents(ZOV_EVENT_HICAR_CALLBACK), QStringList { expected });
    // HiCar has no bus service.
    QCOMPARE(LogCapture::countStartingWith(QStringLiteral("ZovLink StartService")), 0);
}

void tst_ZovLinkHiCar::statusFromAdapterThread()
{
    ZovLink *link = ZovLink::instance();
    link->checkServiceRunningState(9);
    QThread *gui = QThread::currentThread();
    QList<QThread *> threads;
    // A direct connection runs the lambda in the emitting thread, so threads records where the
    // signal was emitted. A queued one would show the GUI thread in either case.
    connect(link, &ZovLink::onLinkStatusChange, this,
            [&threads](int, int) { threads.append(QThread::currentThread()); }, Qt::DirectConnection);
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);

    QTest::ignoreMessage(QtDebugMsg, "ZovLink status success: 9 4");
    // Starts at -1 so that the 0 checked below can only come from the callback.
    int rc = -1;
    StdoutCapture out;
    runOnOtherThread([&rc] {
        int32_t status[2] = { 9, 4 };
        rc = _RecvHiCarDatasCallBack(1, status, sizeof status, nullptr);
    });
    QCOMPARE(out.take(), QByteArray("###+++ hicar-qt VyrHicarRcvDataCallbackProcess type:1\n"
                                    "###+++ hicar-qt sendLinkStatus:4\n"));
    QCOMPARE(rc, 0);
    // The GUI thread was blocked in join() until now. Polling here runs its event loop, which lets
    // the status sent from the other thread arrive.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
    QCOMPARE(spy.at(0), QList<QVariant>({ 9, 4 }));
    QCOMPARE(threads, QList<QThread *>{ gui });

    // 9 is the connected link: its end clears the record.
    runOnOtherThread([] {
        int32_t status[2] = { 9, 5 };
        _RecvHiCarDatasCallBack(1, status, sizeof status, nullptr);
    });
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(LogCapture::count(QStringLiteral("ZovLink status exit: 9 5")), 1);
    QCOMPARE(threads, QList<QThread *>({ gui, gui }));
}

void tst_ZovLinkHiCar::audioFocusFromAdapterThread_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("hasStream");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("status");   // 0: nothing reported
    QTest::addColumn<QByteArray>("printed");

    // With action 96 and focus 16 the stream picks the status: 1 gives 33, 3 gives 34.
    QTest::newRow("96 stream 1")      << 96 << true  << 1 << 16 << 33
        << QByteArray("###+++ onRecvHiCarAudioDatas action:96 streamType:1, focusType:16\n");
    QTest::newRow("96 stream 3")      << 96 << true  << 3 << 16 << 34
        << QByteArray("###+++ onRecvHiCarAudioDatas action:96 streamType:3, focusType:16\n");
    // A null stream pointer is printed as 0 and reports 34, like stream 3.
    QTest::newRow("96 no stream")     << 96 << false << 0 << 16 << 34
        << QByteArray("###+++ onRecvHiCarAudioDatas action:96 streamType:0, focusType:16\n");
    QTest::newRow("96 focus 15")      << 96 << true  << 1 << 15 << 0
        << QByteArray("###+++ onRecvHiCarAudioDatas action:96 streamType:1, focusType:15\n");
    QTest::newRow("release")          << 1  << true  << 1 << 16 << 0
        << QByteArray("###+++ onRecvHiCarAudioDatas action:1 streamType:1, focusType:16\n"
                      "###+++ release audio focus\n");
    QTest::newRow("other action")     << 2  << true  << 1 << 16 << 0
        << QByteArray("###+++ onRecvHiCarAudioDatas action:2 streamType:1, focusType:16\n");
}

void tst_ZovLinkHiCar::audioFocusFromAdapterThread()
{
    QFETCH(int, action);
    QFETCH(bool, hasStream);
    QFETCH(int, stream);
    QFETCH(int, focus);
    QFETCH(int, status);
    QFETCH(QByteArray, printed);

    ZovLink *link = ZovLink::instance();
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);
    QThread *gui = QThread::currentThread();
    QList<QThread *> threads;
    connect(link, &ZovLink::onLinkStatusChange, this,
            [&threads](int, int) { threads.append(QThread::currentThread()); }, Qt::DirectConnection);

    int rc = -1;
    StdoutCapture out;
    runOnOtherThread([&] {
        int32_t streamType = stream;
        rc = _RecvHiCarAudioDatasCallBack(action, hasStream ? &streamType : nullptr, focus, nullptr);
    });
    // Taken before the checks, so that a failure report goes to the real output.
    const QByteArray text = out.take();
    QCOMPARE(rc, 0);
    QCOMPARE(text, printed);

    if (status) {
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        // The callback gets no link type; the client reports the status under type 9.
        QCOMPARE(spy.at(0), QList<QVariant>({ 9, status }));
        QCOMPARE(threads, QList<QThread *>{ gui });
    } else {
        // Gives a queued signal time to arrive; without the wait a count of 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }
}

void tst_ZovLinkHiCar::pinCodeReachesHiCarApp()
{
    ZovLink::instance()->checkServiceRunningState(9);

    StdoutCapture out;
    runOnOtherThread([] {
        // The array size is 7, since it includes the terminating zero.
        char pin[] = "482913";
        _RecvHiCarDatasCallBack(4, pin, sizeof pin, nullptr);
    });
    const QString expected = QStringLiteral("Duovane event %1 1 29 %2 0 482913")
            .arg(int(ZOV_EVENT_NOTIFY)).arg(int(APP_NOTIFY_HICAR_PINCODE));
    // The capture stays open during this wait, so text printed while the event is delivered is
    // searched for the code too.
    QTRY_COMPARE_WITH_TIMEOUT(hicarEvents(ZOV_EVENT_NOTIFY), QStringList { expected }, 10000);

    // The code itself stays out of every log.
    const QByteArray text = out.take();
    QVERIFY(text.contains("###+++ hicar-qt VyrHicarRcvDataCallbackProcess type:4\n"));
    QVERIFY2(!text.contains("482913"), text.constData());
    for (const QString &line : LogCapture::lines())
        QVERIFY2(!line.contains(QLatin1String("482913")), qPrintable(line));
}

void tst_ZovLinkHiCar::dataRecordsPrinted_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("payload");   // what data points to
    QTest::addColumn<QByteArray>("printed");

    // Type 0 reads the integer directly, while types 2, 3 and 5 reach their value through the
    // record's data pointer.
    QTest::newRow("0 USB state") << 0 << "int" << QByteArray("###+++ hicar-qt SendUsbConnectStateChange:7\n");
    QTest::newRow("0 null")      << 0 << "null" << QByteArray("Invalid data\n");
    QTest::newRow("1 null")      << 1 << "null" << QByteArray("Invalid info(NULL)\n");
    QTest::newRow("2 phone type") << 2 << "record int" << QByteArray("###+++ hicar-qt sendPhoneType:7\n");
    QTest::newRow("2 null")      << 2 << "null" << QByteArray("Invalid info(NULL)\n");
    QTest::newRow("2 empty record") << 2 << "record null" << QByteArray("Invalid info(NULL)\n");
    QTest::newRow("3 version")   << 3 << "record text" << QByteArray("###+++ hicar-qt hicar version:1.2.3\n");
    QTest::newRow("3 empty record") << 3 << "record null" << QByteArray("Invalid info(NULL)\n");
    QTest::newRow("4 null")      << 4 << "null" << QByteArray("Invalid type:4\n");
    QTest::newRow("5 car data")  << 5 << "record int" << QByteArray("###+++ hicar-qt SendCarDataChange\n");
    QTest::newRow("5 empty record") << 5 << "record null" << QByteArray("Invalid info\n");
    QTest::newRow("5 null")      << 5 << "null" << QByteArray("Invalid info\n");
    // Prints the NULL text although data points to an integer: an unknown type is rejected
    // whatever its payload.
    QTest::newRow("7 unknown")   << 7 << "int" << QByteArray("Invalid info(NULL)\n");
    QTest::newRow("-1 unknown")  << -1 << "null" << QByteArray("Invalid info(NULL)\n");
}

void tst_ZovLinkHiCar::dataRecordsPrinted()
{
    QFETCH(int, type);
    QFETCH(QString, payload);
    QFETCH(QByteArray, printed);

    ZovLink *link = ZovLink::instance();
    QSignalSpy spy(link, &ZovLink::onLinkStatusChange);

    int32_t value = 7;
    char version[] = "1.2.3";
    // The payload "record null" keeps this null data pointer, and plain "null" leaves data itself
    // null.
    HiCarInfo info = { 0, 0, nullptr };
    void *data = nullptr;
    if (payload == QLatin1String("int")) {
        data = &value;
    } else if (payload.startsWith(QLatin1String("record"))) {
        if (payload.endsWith(QLatin1String("int")))
            info.data = &value;
        else if (payload.endsWith(QLatin1String("text")))
            info.data = version;
        data = &info;
    }

    StdoutCapture out;
    // The size is 0 even for rows with a payload, so the expected texts also show that the value
    // is read regardless of it.
    const int rc = _RecvHiCarDatasCallBack(type, data, 0, nullptr);
    const QByteArray text = out.take();
    QCOMPARE(rc, 0);
    QCOMPARE(text, QByteArray("###+++ hicar-qt VyrHicarRcvDataCallbackProcess type:")
                           + QByteArray::number(type) + '\n' + printed);

    // Delivers anything queued by the callback first, so the two empty results below mean
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(hicarEvents(ZOV_EVENT_NOTIFY), QStringList());
}

void tst_ZovLinkHiCar::callbacksWithoutClientDoNothing()
{
    delete gLink;
    QVERIFY(!gLink);
    int32_t status[2] = { 9, 4 };
    int32_t stream = 1;
    QCOMPARE(_RecvHiCarDatasCallBack(1, status, sizeof status, nullptr), 0);
    QCOMPARE(_RecvHiCarAudioDatasCallBack(96, &stream, 16, nullptr), 0);
    // The callbacks must return 0 without creating a client through the back door.
    QVERIFY(!gLink);
}

ZOV_TEST_MAIN(tst_ZovLinkHiCar)

#include "tst_ZovLinkHiCar.moc"
