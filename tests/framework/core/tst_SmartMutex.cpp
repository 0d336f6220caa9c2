/*
 * Checks that SmartMutex holds its mutex from setMutex() to the end of the scope and bears extra
 * unlocks or no mutex, and that GetTickCountMs() counts milliseconds. The cases probe with
 * tryLock() from the same thread, which works because a plain QMutex is not recursive.
 */
#include "SmartMutex.h"
#include "SystemHelpers.h"

#include <QMutex>
#include <QTest>

class tst_SmartMutex : public QObject
{
    Q_OBJECT

private slots:
    void locksForTheScope();
    void unlockTwiceUnlocksOnce();
    void withoutMutexDoesNothing();
    void tickCountIsMonotonicMilliseconds();
};

void tst_SmartMutex::locksForTheScope()
{
    QMutex mutex;
    {
        SmartMutex guard;
        guard.setMutex(&mutex);
        QVERIFY(!mutex.tryLock());
    }
    QVERIFY(mutex.tryLock());
    mutex.unlock();
}

void tst_SmartMutex::unlockTwiceUnlocksOnce()
{
    QMutex mutex;
    {
        SmartMutex guard;
        guard.setMutex(&mutex);
        guard.unLock();
        QVERIFY(mutex.tryLock());   // released early; held by this test now
        guard.unLock();             // count below 0: leaves the mutex alone
        QVERIFY(!mutex.tryLock());
    }                               // destructor: still leaves it alone
    mutex.unlock();
    QVERIFY(mutex.tryLock());
    mutex.unlock();
}

void tst_SmartMutex::withoutMutexDoesNothing()
{
    SmartMutex guard;
    guard.lock();
    guard.unLock();
}

void tst_SmartMutex::tickCountIsMonotonicMilliseconds()
{
    const quint64 a = GetTickCountMs();
    QTest::qSleep(50);
    const quint64 b = GetTickCountMs();
    // The difference is unsigned, so a clock running backwards would wrap to a huge number and
    // fail the upper bound.
    QVERIFY2(b - a >= 45 && b - a < 1000, qPrintable(QString::number(b - a)));
}

QTEST_GUILESS_MAIN(tst_SmartMutex)
#include "tst_SmartMutex.moc"
