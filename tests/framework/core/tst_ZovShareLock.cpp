#include "ZovShareLock.h"
#include "ZovTestSupport.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// A second object of the same name, trying to lock on its own thread; it
// unlocks there too, when let go (a mutex is unlocked by its holder).
struct Contender {
    ZovShareLock lock;
    std::atomic<bool> got { false };
    std::atomic<bool> release { false };
    std::thread thread;

    explicit Contender(const char *name) : lock(name)
    {
        thread = std::thread([this] {
            lock.lock();
            got = true;
            while (!release)
                QThread::msleep(1);
            lock.unlock();
        });
    }
    bool waitGot(int ms)
    {
        for (int i = 0; i < ms && !got; ++i)
            QThread::msleep(1);
        return got;
    }
    ~Contender()
    {
        if (!got) {
            thread.detach();   // still blocked: a failed test, do not hang
            return;
        }
        release = true;
        thread.join();
    }
};
} // namespace

// Two objects with one name stand for the two processes; a forked child
// stands for a peer that dies holding the lock.
class tst_ZovShareLock : public QObject
{
    Q_OBJECT

private slots:
    void nestedLocks();
    void strayUnlockKeepsLocking();
    void destroyWhileLockedReleases();
    void holderDeathDoesNotBlock();
    void restartWhilePeerAttached();
    void unusableNameIsNoOp();
};

void tst_ZovShareLock::nestedLocks()
{
    ZovShareLock lock("tstNestedLock");
    QVERIFY(lock.isValid());
    lock.lock();
    lock.lock();
    lock.unlock();
    Contender other("tstNestedLock");
    QVERIFY(!other.waitGot(100));
    lock.unlock();
    QVERIFY(other.waitGot(2000));
}

void tst_ZovShareLock::strayUnlockKeepsLocking()
{
    ZovShareLock lock("tstStrayUnlock");
    lock.unlock();
    QCOMPARE(lock.lockCount(), 0);
    lock.lock();
    QCOMPARE(lock.lockCount(), 1);
    Contender other("tstStrayUnlock");
    QVERIFY(!other.waitGot(100));
    lock.unlock();
    QVERIFY(other.waitGot(2000));
}

void tst_ZovShareLock::destroyWhileLockedReleases()
{
    ZovShareLock keeper("tstDestroyLocked");   // keeps the segment alive
    {
        ZovShareLock locked("tstDestroyLocked");
        locked.lock();
    }
    keeper.lock();
    QCOMPARE(keeper.lockCount(), 1);
    keeper.unlock();
}

void tst_ZovShareLock::holderDeathDoesNotBlock()
{
    ZOV_SKIP_UNDER_EMULATOR("qemu-user has no robust futex list, a dead holder is never reported");
    ZovShareLock lock("tstHolderDeath");
    const pid_t child = fork();
    if (child == 0) {
        ZovShareLock peer("tstHolderDeath");
        peer.lock();
        _exit(0);   // dies holding the lock
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);

    QTest::ignoreMessage(QtWarningMsg, "ZovShareLock: previous holder died, taking the lock over");
    std::atomic<bool> got { false };
    std::thread t([&] {
        lock.lock();
        got = true;
        lock.unlock();
    });
    for (int i = 0; i < 2000 && !got; ++i)
        QThread::msleep(1);
    QVERIFY(got);
    t.join();
}

// The creator ends normally while the peer stays attached, then starts again
// and attaches: the lock still excludes.
void tst_ZovShareLock::restartWhilePeerAttached()
{
    auto *first = new ZovShareLock("tstRestart");
    first->lock();
    first->unlock();
    ZovShareLock peer("tstRestart");
    delete first;
    ZovShareLock second("tstRestart");
    QVERIFY(second.isValid());
    second.lock();
    Contender other("tstRestart");
    QVERIFY(!other.waitGot(100));
    second.unlock();
    QVERIFY(other.waitGot(2000));
}

void tst_ZovShareLock::unusableNameIsNoOp()
{
    ZovShareLock lock("");
    QVERIFY(!lock.isValid());
    lock.lock();
    lock.unlock();
    QCOMPARE(lock.lockCount(), 0);
}

QTEST_GUILESS_MAIN(tst_ZovShareLock)
#include "tst_ZovShareLock.moc"
