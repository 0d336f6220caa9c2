/*
 * Runs MicCapture against an ALSA capture device fed from a file and looks at what its thread
 * sends to a fake phone. A test prepares the capture file, gets the single MicCapture object,
 * starts its thread and then lifts the pause, since the object starts out paused. The file has to
 * be in place before instance(), because the device is opened there. The fake phone's call list
 * and the log are emptied by init(), and every test must stop and delete the object so that the
 * next one gets a fresh one.
 */
#include "AlsaTestConfig.h"
#include "CCarLifeLib.h"
#include "CarLifeFakePhone.h"
#include "LogCapture.h"
#include "MicCapture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {
// Atomic because the exit callback may run on the capture thread while the test thread polls the
// value.
std::atomic<int> g_exits{0};

void onExit()
{
    ++g_exits;
}

// The index shifts the whole block by 41, so blocks 0 to 3 start with 1, 42, 83 and 124. A block
// out of order, or silence, therefore cannot pass for another.
QByteArray block(int index)
{
    QByteArray out(MicCapture::kSendBytes, Qt::Uninitialized);
    for (int i = 0; i < out.size(); ++i)
        out[i] = char((i * 3 + index * 41 + 1) & 0xff);
    return out;
}

std::vector<CarLifeFakePhone::Call> sent()
{
    return CarLifeFakePhone::calls("sendVRRecordData");
}
} // namespace

class tst_MicCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pausedSendsNothing();
    void capturedBlocksReachThePhone();
    void failedReadsArePaced();
    void closedDeviceIsRetried();
    void linkGoneEndsTheThread();

private:
    void writeCapture(int blocks);
    void finish();

    QTemporaryDir m_dir;
    LogCapture m_log;
};

void tst_MicCapture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(AlsaTestConfig::install(m_dir.path()));
    m_log.install();
}

void tst_MicCapture::init()
{
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    // The link must be up before a test sends blocks; linkGoneEndsTheThread() closes it again on
    // purpose.
    QCOMPARE(CCarLifeLibH::CCarLifeLib::getInstance()->connectionSetup(), 0);
    g_exits = 0;
    m_log.clear();
}

void tst_MicCapture::cleanup()
{
    // Does work only when a failed check left its test function early and the object is still
    // there. It stops the thread first, so that the object is not deleted under it.
    if (MicCapture *mic = MicCapture::current()) {
        mic->stop();
        delete mic;
    }
}

// Truncating drops what an earlier test left. A failed check in here returns from this helper
// only, so the calling test still runs on.
void tst_MicCapture::writeCapture(int blocks)
{
    QFile file(AlsaTestConfig::capturePath(m_dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int i = 0; i < blocks; ++i)
        QCOMPARE(file.write(block(i)), qint64(MicCapture::kSendBytes));
}

void tst_MicCapture::finish()
{
    MicCapture *mic = MicCapture::current();
    QVERIFY(mic);
    // The order matters: stop() ends the thread and its exit line is in the log by the time it
    // returns, and only then may the object be deleted. Afterwards current() must be null, or the
    // next instance() would hand out a dead object.
    mic->stop();
    QVERIFY(m_log.contains(QStringLiteral("=== carlife mic exited\r")));
    delete mic;
    QVERIFY(m_log.contains(QStringLiteral("=== carlife mic channel destructor\r")));
    QCOMPARE(MicCapture::current(), nullptr);
}

void tst_MicCapture::pausedSendsNothing()
{
    writeCapture(4);
    MicCapture *mic = MicCapture::instance();
    QVERIFY(m_log.contains(QStringLiteral("=== carlife new MicCapture\r")));
    QVERIFY(m_log.contains(QStringLiteral("=== carlife ++ mic initDevice ++ \r")));
    QVERIFY(mic->isOpen());
    QVERIFY(mic->isPaused());   // until the phone's encoder is ready
    QCOMPARE(mic->framesPerBlock(), 512);
    QCOMPARE(mic->bytesPerBlock(), 1024);
    QVERIFY(mic->start(nullptr));
    // 512 frames at 16 kHz last 32 ms, so about nine blocks would have gone out in this time
    // without the pause.
    QTest::qWait(300);
    QVERIFY(sent().empty());
    finish();
}

void tst_MicCapture::capturedBlocksReachThePhone()
{
    writeCapture(4);
    MicCapture *mic = MicCapture::instance();
    QVERIFY(mic->start(nullptr));
    mic->setPaused(false);
    // Six blocks are the four from the file plus at least two of silence, so both loops below have
    // something to check.
    QTRY_VERIFY_WITH_TIMEOUT(sent().size() >= 6, 10000);
    mic->setPaused(true);
    const auto calls = sent();
    // The microphone's blocks in order, each exactly 1024 bytes with time stamp 0,
    // then silence once the capture file is used up.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(QString::fromStdString(calls[size_t(i)].fields), QStringLiteral("length=1024\ntimeStamp=0\n"));
        QCOMPARE(QByteArray::fromStdString(calls[size_t(i)].data), block(i));
    }
    for (size_t i = 4; i < calls.size(); ++i) {
        QCOMPARE(int(calls[i].data.size()), MicCapture::kSendBytes);
        QCOMPARE(QByteArray::fromStdString(calls[i].data), QByteArray(MicCapture::kSendBytes, '\0'));
    }
    finish();
}

void tst_MicCapture::failedReadsArePaced()
{
    // Without its capture file the device cannot open: every read fails.
    QFile::remove(AlsaTestConfig::capturePath(m_dir.path()));
    MicCapture *mic = MicCapture::instance();
    QVERIFY(!mic->isOpen());
    QVERIFY(mic->start(nullptr));
    QElapsedTimer timer;
    timer.start();
    mic->setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(!sent().empty(), 10000);
    QTest::qWait(1000);
    mic->setPaused(true);
    const qint64 elapsed = timer.elapsed();
    const size_t count = sent().size();
    // Silence keeps going out, at about the pace of real blocks (32 ms at
    // 16 kHz), not a block every millisecond.
    QVERIFY2(count >= 2, qPrintable(QString::number(count)));
    // The limit is twice the real pace plus two. For 1100 ms it allows 1100 / 16 + 2 = 70 blocks;
    // the real pace gives about 34, and a block every millisecond would give about 1100.
    QVERIFY2(count <= size_t(elapsed / 16 + 2), qPrintable(QStringLiteral("%1 blocks in %2 ms").arg(count).arg(elapsed)));
    for (const auto &call : sent())
        QCOMPARE(QByteArray::fromStdString(call.data), QByteArray(MicCapture::kSendBytes, '\0'));
    // The device is tried again now and then, not for every block.
    QVERIFY(m_log.count(QStringLiteral("=== carlife create capture\r")) <= 3);
    finish();
}

void tst_MicCapture::closedDeviceIsRetried()
{
    QFile::remove(AlsaTestConfig::capturePath(m_dir.path()));   // the device cannot open
    MicCapture *mic = MicCapture::instance();
    QVERIFY(!mic->isOpen());
    QVERIFY(m_log.anyContains(QStringLiteral("snd_pcm_open failed!")));
    QVERIFY(mic->start(nullptr));
    mic->setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(!sent().empty(), 10000);
    // Written while the capture thread is running, so the device must be opened again by that
    // thread without a new start().
    writeCapture(2);   // the device comes back
    QTRY_VERIFY_WITH_TIMEOUT(mic->isOpen(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            // Silent blocks sent before the device came back are passed over. Finding block 1, the
            // last one in the file, shows that reading went on beyond the first block.
            for (const auto &call : sent()) {
                if (QByteArray::fromStdString(call.data) == block(1))
                    return true;
            }
            return false;
        }(),
        10000);
    finish();
}

void tst_MicCapture::linkGoneEndsTheThread()
{
    writeCapture(2);
    CCarLifeLibH::CCarLifeLib::getInstance()->CloseSocket();   // the link is gone
    MicCapture *mic = MicCapture::instance();
    QVERIFY(mic->start(&onExit));
    mic->setPaused(false);
    QTRY_COMPARE_WITH_TIMEOUT(g_exits.load(), 1, 10000);
    QVERIFY(m_log.contains(QStringLiteral("=== carlife sendVRRecordData failed and exited\r")));
    // A single failed send ends the thread; it neither retries nor goes on with the second block.
    QCOMPARE(sent().size(), size_t(1));
    mic->stop();
    delete mic;
}

QTEST_GUILESS_MAIN(tst_MicCapture)
#include "tst_MicCapture.moc"
