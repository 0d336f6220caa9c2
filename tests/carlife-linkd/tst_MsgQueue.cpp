/*
 * Posts commands to the MsgQueue singleton and checks that one handler thread runs them in order,
 * that a full ring drops the newest message and that signals arrive in the GUI thread. A recording
 * handler stores each command in g_recorder and can be held at a gate, which lets a test fill the
 * ring while the handler is stuck. Handler, user data and relay target are set once in
 * initTestCase(), before init() starts the queue. The queue lives as long as the process, so each
 * test that posts commands first calls reset() to empty the record and set the gate.
 */
#include "LogCapture.h"
#include "MsgQueue.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// Stands in for the D-Bus object: records what reaches it and on which thread.
class RelayTarget : public QObject
{
    Q_OBJECT
public:
    // Both lists grow together, so entry i of each belongs to the same call. They need no lock as
    // long as the slots run in the GUI thread, which is also where the tests read them; the thread
    // list is there to prove that.
    QList<QVariantList> received;
    QList<QThread *> threads;

public slots:
    void onSendSignal(int type, int status)
    {
        received.append({QStringLiteral("status"), type, status});
        threads.append(QThread::currentThread());
    }
    void onSendPhoneNumberSignal(int type, QString number)
    {
        received.append({QStringLiteral("dial"), type, number});
        threads.append(QThread::currentThread());
    }
    void onSendMediaInfoSignal(int type, QString song, QString artist, QString album)
    {
        received.append({QStringLiteral("media"), type, song, artist, album});
        threads.append(QThread::currentThread());
    }
};

namespace {
// The mutex guards all other fields, as the handler thread writes them while the test thread
// reads. The gate uses the same condition variable.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    QList<QPair<int, QByteArray>> handled;
    QList<std::thread::id> threads;
    void *userData = nullptr;
    CarlifePlayer *player = nullptr;
    bool gateOpen = true;
};
Recorder g_recorder;

void recordingHandler(int id, void *data, int size, void *userData, CarlifePlayer *player)
{
    std::unique_lock<std::mutex> guard(g_recorder.lock);
    // Waiting releases the mutex, so the test can still call handledCount() and openGate() while
    // the handler is held here. Nothing is recorded before the gate opens, so a held command does
    // not count as handled.
    g_recorder.changed.wait(guard, [] { return g_recorder.gateOpen; });
    // The bytes are copied, so the record does not depend on the queue's buffer after the handler
    // returns. Null data is stored as an empty array.
    g_recorder.handled.append({id, data ? QByteArray(static_cast<const char *>(data), size) : QByteArray()});
    g_recorder.threads.append(std::this_thread::get_id());
    g_recorder.userData = userData;
    g_recorder.player = player;
    g_recorder.changed.notify_all();
}

int handledCount()
{
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    return g_recorder.handled.size();
}

// Call it when no command is pending, or a late one lands in the new record. It wakes nobody: a
// handler already held at the gate is released by openGate().
void reset(bool gateOpen)
{
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    g_recorder.handled.clear();
    g_recorder.threads.clear();
    g_recorder.gateOpen = gateOpen;
}

void openGate()
{
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    g_recorder.gateOpen = true;
    g_recorder.changed.notify_all();
}

// A made-up address that is compared and never dereferenced; it shows that the pointer given to
// start() reaches the handler unchanged.
CarlifePlayer *const kPlayer = reinterpret_cast<CarlifePlayer *>(0x1234);

// Has the signature of pthread_create and, like it, reports failure through the returned error
// number.
int refuseThread(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)
{
    return EAGAIN;
}
} // namespace

class tst_MsgQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void runsCommandsInOrderOnHandlerThread();
    void commandWaitsWhileHandlerBusy();
    void fullRingDropsMessage();
    void idZeroIsSkipped();
    void relaysSignalsIntoGuiThread();
    void startFailed();

private:
    LogCapture m_log;
    RelayTarget m_target;
    int m_userData = 0;
};

void tst_MsgQueue::initTestCase()
{
    m_log.install();
    MsgQueue *queue = MsgQueue::instance();
    QVERIFY(m_log.contains(QStringLiteral("msg instance\r")));
    QCOMPARE(MsgQueue::instance(), queue);
    queue->setHandler(&recordingHandler, &m_userData);
    queue->setRelayTarget(&m_target);
}

// The queue is one per process: startFailed runs in a process of its own,
// every other function on a started queue.
void tst_MsgQueue::init()
{
    // This runs before every test function, so start() must also return 0 on a queue that is
    // already running.
    if (qstrcmp(QTest::currentTestFunction(), "startFailed") != 0)
        QCOMPARE(MsgQueue::instance()->start(kPlayer), 0);
}

void tst_MsgQueue::runsCommandsInOrderOnHandlerThread()
{
    reset(true);
    m_log.clear();
    const char linkType = 3;
    for (int id = 1; id <= 10; ++id)
        QCOMPARE(MsgQueue::instance()->sendmessage(id, &linkType, 1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handledCount(), 10, 10000);
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(g_recorder.handled.at(i).first, i + 1);
        // The payload is one byte of value 3, not the character '3'.
        QCOMPARE(g_recorder.handled.at(i).second, QByteArray(1, 3));
        QVERIFY(g_recorder.threads.at(i) != std::this_thread::get_id());
        // All ten ran on the same thread, and the line above shows that it is not the test's own.
        QCOMPARE(g_recorder.threads.at(i), g_recorder.threads.at(0));
    }
    QCOMPARE(g_recorder.userData, static_cast<void *>(&m_userData));
    QCOMPARE(g_recorder.player, kPlayer);
    QVERIFY(m_log.contains(QStringLiteral("=== carlife msg id = 7\r\n")));
    QVERIFY(m_log.contains(QStringLiteral("++ free msg ++\r")));
}

void tst_MsgQueue::commandWaitsWhileHandlerBusy()
{
    reset(false);   // the handler is held in its first command, a long start
    MsgQueue::instance()->sendmessage(1, nullptr, 0);
    MsgQueue::instance()->sendmessage(2, nullptr, 0);
    // Gives a second handler thread, or one that skipped the gate, time to show itself before the
    // count is checked.
    QTest::qWait(100);
    QCOMPARE(handledCount(), 0);
    openGate();
    QTRY_COMPARE_WITH_TIMEOUT(handledCount(), 2, 10000);
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    QCOMPARE(g_recorder.handled.at(0).first, 1);
    QCOMPARE(g_recorder.handled.at(1).first, 2);
}

void tst_MsgQueue::fullRingDropsMessage()
{
    reset(false);
    m_log.clear();
    MsgQueue *queue = MsgQueue::instance();
    // This message must leave the ring before the others are posted. Otherwise it would take up a
    // place and the ring would be full one message earlier.
    queue->sendmessage(1000, nullptr, 0);
    // The handler has taken the first message and is held in it.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("=== carlife msg id = 1000\r\n")), 10000);
    const QByteArray payload(64, 'x');
    for (int i = 1; i <= 99; ++i)
        queue->sendmessage(i, payload.constData(), payload.size());
    // Message 1000 and the 99 after it make 100 enqueues. One is in the handler's hands, so 99 are
    // waiting and the ring takes no more.
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("-- MsgEnQueue --\r")), 100, 10000);
    QVERIFY(!m_log.contains(QStringLiteral("Full Queue!")));
    queue->sendmessage(100, payload.constData(), payload.size());   // the ring is full
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("Full Queue!")), 10000);
    openGate();
    QTRY_COMPARE_WITH_TIMEOUT(handledCount(), 100, 10000);
    // The count has already reached 100; the pause leaves time for a wrongly kept message 100 to
    // arrive as number 101.
    QTest::qWait(50);
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    QCOMPARE(g_recorder.handled.size(), 100);
    QCOMPARE(g_recorder.handled.first().first, 1000);
    for (int i = 1; i <= 99; ++i)
        QCOMPARE(g_recorder.handled.at(i).first, i);
}

void tst_MsgQueue::idZeroIsSkipped()
{
    reset(true);
    m_log.clear();
    MsgQueue::instance()->sendmessage(0, "x", 1);
    MsgQueue::instance()->sendmessage(5, nullptr, 0);
    QTRY_COMPARE_WITH_TIMEOUT(handledCount(), 1, 10000);
    std::lock_guard<std::mutex> guard(g_recorder.lock);
    QCOMPARE(g_recorder.handled.first().first, 5);
    // Both messages left the ring but just one reached the handler. Since order is kept, id 0 had
    // been dealt with by the time id 5 was handled.
    QCOMPARE(m_log.count(QStringLiteral("dequeue \r")), 2);
}

void tst_MsgQueue::relaysSignalsIntoGuiThread()
{
    std::thread worker([] {
        MsgQueue::instance()->notifyLinkStatus(1, 4);
        MsgQueue::instance()->notifyDialNumber(3, QStringLiteral("10086"));
        MsgQueue::instance()->notifyMediaInfo(3, QStringLiteral("Song"), QStringLiteral("Artist"),
                                              QStringLiteral("Album"));
    });
    // The join only ends the sending side. The calls reach the target through this thread's event
    // loop, which the waiting check below keeps running.
    worker.join();
    // The target is not emptied first, so the exact 3 relies on no earlier test having sent a
    // signal.
    QTRY_COMPARE_WITH_TIMEOUT(m_target.received.size(), 3, 10000);
    QCOMPARE(m_target.received.at(0), (QVariantList{QStringLiteral("status"), 1, 4}));
    QCOMPARE(m_target.received.at(1), (QVariantList{QStringLiteral("dial"), 3, QStringLiteral("10086")}));
    QCOMPARE(m_target.received.at(2), (QVariantList{QStringLiteral("media"), 3, QStringLiteral("Song"),
                                                    QStringLiteral("Artist"), QStringLiteral("Album")}));
    for (QThread *thread : m_target.threads)
        QCOMPARE(thread, QThread::currentThread());
}

// No thread could be created: every command is dropped at once, none is
// waited on, and the signals still relay.
void tst_MsgQueue::startFailed()
{
    reset(true);
    m_log.clear();
    m_target.received.clear();
    MsgQueue *queue = MsgQueue::instance();
    MsgQueue::setThreadCreate(&refuseThread);
    const int started = queue->start(kPlayer);
    // Taken back before the first check, because a failing check leaves the function and would
    // leave the refusing function installed.
    MsgQueue::setThreadCreate(nullptr);
    QCOMPARE(started, -1);
    QVERIFY(m_log.contains(QStringLiteral("create handler thread fail!")));

    // Posted from a thread of its own: a poster stuck for good fails the
    // test instead of hanging it.
    auto results = std::make_shared<std::promise<QList<int>>>();
    // The detached thread may outlive this function if it gets stuck, so it holds its own share of
    // the promise and uses no local by reference.
    std::future<QList<int>> posted = results->get_future();
    std::thread([results] {
        const char linkType = 3;
        QList<int> answers;
        for (int id = 1; id <= 3; ++id)
            answers.append(MsgQueue::instance()->sendmessage(id, &linkType, 1));
        results->set_value(answers);
    }).detach();
    QVERIFY(posted.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    // get() would block without limit, so it is reached only after the wait above has reported a
    // result.
    QCOMPARE(posted.get(), (QList<int>{-1, -1, -1}));
    QCOMPARE(m_log.countStartingWith(QStringLiteral("sendmessage: no queue threads, command")), 3);

    std::thread worker([] { MsgQueue::instance()->notifyLinkStatus(1, 4); });
    worker.join();
    // The relay works without the queue's threads; it needs just the target and its event loop.
    QTRY_COMPARE(m_target.received, (QList<QVariantList>{{QStringLiteral("status"), 1, 4}}));
    QCOMPARE(m_target.threads.last(), QThread::currentThread());
}

QTEST_GUILESS_MAIN(tst_MsgQueue)
#include "tst_MsgQueue.moc"
