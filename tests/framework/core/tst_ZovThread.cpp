/*
 * Runs a slot of a small Job object on a ZovThread and checks what the slot saw there. Job::work()
 * notes its thread and the long parameter, then polls until it is released or interrupted. The
 * tests read these plain fields only after the thread has finished.
 */
#include "ZovThread.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
class Job : public QObject
{
    Q_OBJECT
public:
    QThread *ranOn = nullptr;
    long longParam = -1;
    bool sawInterrupt = false;
    std::atomic<bool> release { false };
public slots:
    void work()
    {
        ranOn = QThread::currentThread();
        auto *thread = qobject_cast<ZovThread *>(QThread::currentThread());
        // -1 left in place means the slot never ran, -2 that it ran on a thread that is not a
        // ZovThread.
        longParam = thread ? thread->getLongParam() : -2;
        while (thread && !thread->isInterrupted() && !release)
            QThread::msleep(1);
        sawInterrupt = thread && thread->isInterrupted();
    }
};
} // namespace

class tst_ZovThread : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void slotRunsOnTheWorker();
    void interruptIsSeenAndStays();
    void runWithoutSlotFinishes();
};

void tst_ZovThread::defaults()
{
    ZovThread thread;
    QCOMPARE(thread.getLongParam(), 0L);
    QVERIFY(thread.getStringParam().isEmpty());
    QVERIFY(!thread.isInterrupted());
}

void tst_ZovThread::slotRunsOnTheWorker()
{
    ZovThread thread;
    Job job;
    // Released beforehand, so the loop in work() ends at its first check.
    job.release = true;
    thread.setLongParam(3);
    thread.setStringParam(QStringLiteral("/media/udisk/"));
    QVERIFY(thread.connectRunMeoth(&job, SLOT(work())));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^run thread: ")));
    thread.start();
    QVERIFY(thread.wait(5000));
    // The job belongs to the main thread, where an automatic connection would queue the call. This
    // shows the slot runs directly on the worker.
    QCOMPARE(job.ranOn, static_cast<QThread *>(&thread));
    QCOMPARE(job.longParam, 3L);
    QCOMPARE(thread.getStringParam(), QStringLiteral("/media/udisk/"));
}

void tst_ZovThread::interruptIsSeenAndStays()
{
    ZovThread thread;
    Job job;
    thread.connectRunMeoth(&job, SLOT(work()));
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    QTest::qWait(20);
    QVERIFY(thread.isRunning());
    thread.interrupt();
    QVERIFY(finished.wait(5000));
    QVERIFY(job.sawInterrupt);
    QVERIFY(thread.isInterrupted());
}

void tst_ZovThread::runWithoutSlotFinishes()
{
    ZovThread thread;
    thread.start();
    QVERIFY(thread.wait(5000));
    QVERIFY(thread.isFinished());
}

QTEST_GUILESS_MAIN(tst_ZovThread)
#include "tst_ZovThread.moc"
