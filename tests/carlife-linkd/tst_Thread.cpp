/*
 * Checks the small threading tools: a Thread base class with start, stop and exit callback, events
 * with manual or automatic reset, and a teardown queue that runs jobs on a thread of its own.
 * Three tiny Thread subclasses supply the bodies: one loops until stopped, one returns at once and
 * one stops itself. Results cross threads through atomics or under a mutex. The log is not cleared
 * between the tests.
 */
#include "LinkEvent.h"
#include "LinkTeardown.h"
#include "LogCapture.h"
#include "Thread.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {
std::atomic<int> g_exitCalls{0};

void countExit()
{
    ++g_exitCalls;
}

class LoopThread : public Thread
{
public:
    std::atomic<int> loops{0};
protected:
    void run() override
    {
        // stop() joins the thread, so a body must keep asking isStopped() and return soon, or the
        // caller of stop() hangs.
        while (!isStopped()) {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

class OneShotThread : public Thread
{
protected:
    void run() override {}
};

// Stops itself from its own body, as a channel whose link was lost would.
class SelfStoppingThread : public Thread
{
public:
    std::atomic<bool> returned{false};
protected:
    void run() override
    {
        // A thread cannot join itself, so stop() has to return without joining here. The flag is
        // set after it and so proves that the call came back.
        stop();
        returned = true;
    }
};
} // namespace

class tst_Thread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startAndStop();
    void exitCallbackRunsAfterBody();
    void stopFromItsOwnThread();
    void eventWait_data();
    void eventWait();
    void eventWakesWaiter();
    void teardownRunsInOrderOffTheCaller();

private:
    LogCapture m_log;
};

void tst_Thread::initTestCase()
{
    m_log.install();
}

void tst_Thread::startAndStop()
{
    LoopThread thread;
    QVERIFY(m_log.contains(QStringLiteral("=== carlife thread constructor\r")));
    QVERIFY(thread.start());
    QVERIFY(thread.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(thread.loops > 0, 10000);
    thread.stop();
    QVERIFY(thread.isStopped());
    QVERIFY(!thread.isRunning());
    QVERIFY(m_log.contains(QStringLiteral("++ join thread ++\r")));
    QVERIFY(m_log.contains(QStringLiteral("-- join thread --\r")));
    thread.stop();   // nothing runs: no second join
    // The count covers the whole log so far, so this test has to come before any other one that
    // joins a thread.
    QCOMPARE(m_log.count(QStringLiteral("++ join thread ++\r")), 1);
}

void tst_Thread::exitCallbackRunsAfterBody()
{
    g_exitCalls = 0;
    OneShotThread thread;
    QVERIFY(thread.start(&countExit));
    QTRY_COMPARE_WITH_TIMEOUT(g_exitCalls.load(), 1, 10000);
    thread.stop();
    // Stopping a thread whose body has already ended must not run the callback a second time.
    QCOMPARE(g_exitCalls.load(), 1);
}

void tst_Thread::stopFromItsOwnThread()
{
    SelfStoppingThread thread;
    QVERIFY(thread.start());
    QTRY_VERIFY_WITH_TIMEOUT(thread.returned.load(), 10000);
    QVERIFY(m_log.contains(QStringLiteral("=== carlife thread stopped from itself\r")));
    QVERIFY(!thread.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // let the body return before the object goes
}

void tst_Thread::eventWait_data()
{
    QTest::addColumn<bool>("manualReset");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("manual, set") << true << true << 0 << 0;
    // The first wait uses up an automatic event, so it gives 0 and the second one times out with
    // 1. A manual event stays set and gives 0 twice.
    QTest::newRow("auto, set") << false << true << 0 << 1;
    QTest::newRow("manual, not set") << true << false << 1 << 1;
}

void tst_Thread::eventWait()
{
    QFETCH(bool, manualReset);
    QFETCH(bool, signalled);
    QFETCH(int, first);
    QFETCH(int, second);
    LinkEvent *event = eventCreate(manualReset, signalled);
    // The :: is needed because the test method of the same name hides the global function. The
    // results are 0 for signalled, 1 for a timeout and -1 for no event.
    QCOMPARE(::eventWait(event, 20), first);
    QCOMPARE(::eventWait(event, 20), second);
    eventSet(event);
    eventReset(event);
    QCOMPARE(::eventWait(event, 20), 1);
    eventDestroy(event);
    QCOMPARE(::eventWait(nullptr, 20), -1);
}

void tst_Thread::eventWakesWaiter()
{
    LinkEvent *event = eventCreate(true, false);
    // Starts at -2, which differs from the 0, 1 and -1 that the waits return, so an unwritten
    // result cannot look like a real one.
    std::atomic<int> result{-2};
    std::thread waiter([&] { result = ::eventWait(event, 10000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eventSet(event);
    waiter.join();
    QCOMPARE(result.load(), 0);
    eventDestroy(event);

    createLinkEvents();
    LinkEvent *idle = linkEvent(DecoderIdleEvent);
    QVERIFY(idle);
    // A second call must keep the existing events, or threads that already hold the pointer would
    // wait on an event nobody sets.
    createLinkEvents();
    QCOMPARE(linkEvent(DecoderIdleEvent), idle);
    QCOMPARE(::eventWait(idle, 10), 1);   // manual reset, not signalled
}

void tst_Thread::teardownRunsInOrderOffTheCaller()
{
    std::mutex lock;
    QList<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 5; ++i) {
        // The number is captured by value because the job may run after the loop has moved on. The
        // other locals are captured by reference, so drain() must finish all jobs before this
        // function returns.
        LinkTeardown::instance()->post([&, i] {
            std::lock_guard<std::mutex> guard(lock);
            order.append(i);
            ranOn = std::this_thread::get_id();
        });
    }
    LinkTeardown::instance()->drain();
    std::lock_guard<std::mutex> guard(lock);
    QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
    QVERIFY(ranOn != std::this_thread::get_id());
}

QTEST_GUILESS_MAIN(tst_Thread)
#include "tst_Thread.moc"
