/*
 * Plays known byte patterns through MediaDecode into an ALSA setup that writes a WAV file, then
 * reads that file back to check format and samples. Each playing test keeps the sink in an inner
 * scope, so it is destroyed before the WAV is read. The write results are frame counts, and the
 * captured log shows which steps the sink took. The temporary directory and log capture are shared
 * by all tests, so init() clears both the WAV and the log before each one.
 */
#include "AlsaTestConfig.h"
#include "LogCapture.h"
#include "MediaDecode.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The step of 7 is odd, so 256 neighbouring bytes are all different and a lost or shifted byte
// shows up in a comparison. The seed sets the first byte: seed 44100 gives 44100 & 0xff = 68, then
// 75, 82 and so on.
QByteArray pattern(int bytes, int seed)
{
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        out[i] = char((i * 7 + seed) & 0xff);
    return out;
}
} // namespace

class tst_MediaDecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensWithDefaults();
    void plays_data();
    void plays();
    void refusesBadParameters_data();
    void refusesBadParameters();
    void pausedWritesAreDropped();
    void deviceMissing();

private:
    QString wav() const { return AlsaTestConfig::wavPath(m_dir.path(), QStringLiteral("softvol2")); }

    QTemporaryDir m_dir;
    LogCapture m_log;
};

void tst_MediaDecode::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(AlsaTestConfig::install(m_dir.path()));
    m_log.install();
}

void tst_MediaDecode::init()
{
    // The result is ignored because the file may not exist yet. Without the removal, a test whose
    // sink wrote nothing could pass on the WAV of the test before it.
    QFile::remove(wav());
    m_log.clear();
}

void tst_MediaDecode::opensWithDefaults()
{
    {
        MediaDecode sink("plug:softvol2");
        QVERIFY(sink.isOpen());
        QVERIFY(m_log.contains(QStringLiteral("=== carlife ++ play initDevice ++ \r")));
        QVERIFY(m_log.contains(QStringLiteral("=== carlife create playback\r")));
        // No parameters were set, so this counts in the default format: 640 bytes of 16 bit mono
        // make 320 frames.
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(pattern(640, 1).constData()), 640), 320);
    }
    QVERIFY(m_log.contains(QStringLiteral("=== carlife media decode destructor\r")));
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav());
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 16000);
    QCOMPARE(w.channels, 1);
    QCOMPARE(w.bitsPerSample, 16);
    QCOMPARE(w.data, pattern(640, 1));
}

void tst_MediaDecode::plays_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("frames");

    QTest::newRow("music 44.1 kHz stereo") << 44100 << 16 << 2 << 4096 << 1024;
    QTest::newRow("prompt 8 kHz mono 8 bit") << 8000 << 8 << 1 << 800 << 800;
    QTest::newRow("48 kHz mono") << 48000 << 16 << 1 << 960 << 480;
    // A stereo 16 bit frame takes 4 bytes, so 1030 bytes hold 257 whole frames (1028 bytes) and
    // the last 2 bytes are not played.
    QTest::newRow("partial frame ignored") << 22050 << 16 << 2 << 1030 << 257;
}

void tst_MediaDecode::plays()
{
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(int, bytes);
    QFETCH(int, frames);

    const QByteArray audio = pattern(bytes, rate);
    {
        MediaDecode sink("plug:softvol2");
        // The parameters come before the first write, so the whole file is in the new format and
        // nothing is left from the default one.
        QVERIFY(sink.setMediaParam(rate, bits, channels));
        QVERIFY(m_log.contains(QStringLiteral("==== carlife ++ setMediaParam ++ \r")));
        QVERIFY(m_log.contains(QStringLiteral("==== carlife -- setMediaParam -- \r")));
        QVERIFY(sink.isOpen());
        QCOMPARE(sink.sampleRate(), rate);
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(audio.constData()), uint32_t(audio.size())), frames);
    }
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav());
    QVERIFY(w.ok);
    QCOMPARE(w.format, 1);
    QCOMPARE(w.sampleRate, rate);
    QCOMPARE(w.channels, channels);
    QCOMPARE(w.bitsPerSample, bits);
    // Only whole frames are expected back: for 257 stereo frames this keeps 257 * 16 / 8 * 2 =
    // 1028 of the 1030 bytes.
    QCOMPARE(w.data, audio.left(frames * bits / 8 * channels));
}

void tst_MediaDecode::refusesBadParameters_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");

    // Each row spoils one value and leaves the other two usable, so a refusal can be traced to
    // that value.
    QTest::newRow("zero rate") << 0 << 16 << 2;
    QTest::newRow("zero bits") << 44100 << 0 << 2;
    QTest::newRow("zero channels") << 44100 << 16 << 0;
    QTest::newRow("negative rate") << -44100 << 16 << 2;
    QTest::newRow("absurd rate") << 100000000 << 16 << 2;
    QTest::newRow("absurd channels") << 44100 << 16 << 4096;
    QTest::newRow("24 bits") << 44100 << 24 << 2;
    QTest::newRow("one bit") << 44100 << 1 << 2;
}

void tst_MediaDecode::refusesBadParameters()
{
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);

    const QByteArray audio = pattern(1000, 3);
    {
        MediaDecode sink("plug:softvol2");
        // The expected warning has to be announced before the call that logs it, and a test fails
        // if an announced message does not come.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
            "=== carlife refused audio parameters rate=%1 bits=%2 channels=%3\r").arg(rate).arg(bits).arg(channels)));
        QVERIFY(!sink.setMediaParam(rate, bits, channels));
        // The sink goes on with what it had.
        QVERIFY(sink.isOpen());
        QCOMPARE(sink.sampleRate(), 16000);
        QCOMPARE(sink.bitsPerSample(), 16);
        QCOMPARE(sink.channels(), 1);
        // 500 frames from 1000 bytes shows that the 16 bit mono format is really still in use, not
        // just reported by the getters.
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(audio.constData()), 1000), 500);
    }
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav());
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 16000);
    QCOMPARE(w.channels, 1);
    QCOMPARE(w.data, audio);
}

void tst_MediaDecode::pausedWritesAreDropped()
{
    const QByteArray first = pattern(400, 5);
    const QByteArray second = pattern(800, 9);
    {
        MediaDecode sink("plug:softvol2");
        // The pause acts on write() without closing the PCM: the data is dropped and the result is
        // -1, the same value as for a missing device.
        sink.setPaused(true);
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(first.constData()), 400), -1);
        QVERIFY(sink.isOpen());   // the PCM stays open
        // Parameters while paused are only stored.
        QVERIFY(sink.setMediaParam(32000, 16, 2));
        // The call above returned true, yet the log line of a real parameter change must be
        // absent.
        QVERIFY(!m_log.contains(QStringLiteral("==== carlife ++ setMediaParam ++ \r")));
        sink.setPaused(false);
        // Until then the open PCM's data is counted in its own (mono) frames.
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(first.constData()), 400), 200);
        // Applied by the next parameters after the pause.
        QVERIFY(sink.setMediaParam(32000, 16, 2));
        QVERIFY(m_log.contains(QStringLiteral("==== carlife ++ setMediaParam ++ \r")));
        // Now a frame is stereo, so 800 bytes make 200 frames, where 400 bytes gave the same count
        // in mono.
        QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(second.constData()), 800), 200);
    }
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav());
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 32000);
    QCOMPARE(w.channels, 2);
    // The 400 bytes played in mono before the change are not in the file: it holds just what was
    // written after the new parameters took effect.
    QCOMPARE(w.data, second);
}

void tst_MediaDecode::deviceMissing()
{
    MediaDecode sink("plug:nosuchdevice");
    QVERIFY(!sink.isOpen());
    QVERIFY(m_log.anyContains(QStringLiteral("snd_pcm_open failed!")));
    const QByteArray audio = pattern(100, 1);
    QCOMPARE(sink.write(reinterpret_cast<const uint8_t *>(audio.constData()), 100), -1);
    QVERIFY(m_log.contains(QStringLiteral("++ mPlaybackHandle NULL ++ \r")));
    // A valid init tries again and still fails without harm.
    QVERIFY(sink.setMediaParam(44100, 16, 2));
    // setMediaParam() returning true means the values were accepted, not that a device is open, so
    // callers need isOpen() for that.
    QVERIFY(!sink.isOpen());
}

QTEST_GUILESS_MAIN(tst_MediaDecode)
#include "tst_MediaDecode.moc"
