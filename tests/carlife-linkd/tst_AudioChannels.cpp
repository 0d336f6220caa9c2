/*
 * Plays streams from the fake phone through the media, navigation voice and voice recognition
 * channels and compares the WAV file that an ALSA device leaves behind. AnyChannel lets one test
 * body serve three rows, one per channel thread. Frames go out through CarLifeFakePhone::send, the
 * channel thread handles them, and LogCapture tells the test how far it has come. A WAV file is
 * read only after finish(), since the sink closes it when the channel ends.
 */
#include "AlsaTestConfig.h"
#include "AudioChannel.h"
#include "CCarLifeLib.h"
#include "CarLifeFakePhone.h"
#include "LogCapture.h"
#include "MediaDecode.h"

#include <QTemporaryDir>
#include <QTest>

#include <mutex>

using CarLifeFakePhone::Channel;

namespace {
enum Kind { Media, Tts, Vr };

// One of the three channel threads, whichever the row names.
struct AnyChannel {
    Kind kind;
    Thread *thread = nullptr;

    // There is no destructor that frees the thread: a test hands the channel to finish(), which
    // destroys it.
    explicit AnyChannel(Kind k) : kind(k)
    {
        switch (kind) {
        case Media: thread = MediaChannel::instance(); break;
        case Tts: thread = TTSChannel::instance(); break;
        case Vr: thread = VRChannel::instance(); break;
        }
    }
    void setPaused(bool paused)
    {
        switch (kind) {
        case Media: MediaChannel::current()->setPaused(paused); break;
        case Tts: TTSChannel::current()->setPaused(paused); break;
        case Vr: VRChannel::current()->setPaused(paused); break;
        }
    }
    Channel channel() const
    {
        return kind == Media ? CarLifeFakePhone::Media : kind == Tts ? CarLifeFakePhone::Tts : CarLifeFakePhone::Vr;
    }
    // The log is searched for whole lines, so the leading tab, which the voice recognition line
    // lacks, is part of the match.
    QString exitLine() const
    {
        return kind == Media ? QStringLiteral("\trecv media data failed, thread exit!")
             : kind == Tts ? QStringLiteral("\trecv tts data failed, thread exit!")
                           : QStringLiteral("recv vr data failed, thread exit!");
    }
    // A message the channel logs, to know the frames before it were handled.
    std::string markerMessage() const { return kind == Media ? "pause" : "stop"; }
    QString markerLine() const
    {
        return kind == Media ? QStringLiteral("\trecv media pause")
             : kind == Tts ? QStringLiteral("\t recv tts stop") : QStringLiteral("recv vr stop");
    }
    // The thread is stopped before its object is deleted; afterwards the channel's current() must
    // be null, which cleanup() checks.
    void destroy()
    {
        thread->stop();
        delete thread;
        thread = nullptr;
    }
};

// initPayload(44100, 2, 16) gives the lines sampleRate=44100, channelConfig=2 and sampleFormat=16,
// each with its line end.
std::string initPayload(int rate, int channels, int bits)
{
    return "sampleRate=" + std::to_string(rate) + "\nchannelConfig=" + std::to_string(channels)
           + "\nsampleFormat=" + std::to_string(bits) + "\n";
}

// Byte i is the low byte of i * 13 + seed: seed 1 starts 1, 14, 27 and seed 2 starts 2, 15, 28.
// Blocks made with the small seeds used here differ at each position, so lost, swapped or repeated
// audio shows in the comparison.
std::string pattern(int bytes, int seed)
{
    std::string out(size_t(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        out[size_t(i)] = char((i * 13 + seed) & 0xff);
    return out;
}

// Guards g_speech, which the callback fills while the test thread polls it through speech().
std::mutex g_speechLock;
QList<int> g_speech;

int onSpeechState(int state, void *)
{
    std::lock_guard<std::mutex> guard(g_speechLock);
    g_speech.append(state);
    return 0;
}

QList<int> speech()
{
    std::lock_guard<std::mutex> guard(g_speechLock);
    return g_speech;
}
} // namespace

// Lets Kind serve as a column type in the test tables.
Q_DECLARE_METATYPE(Kind)

class tst_AudioChannels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void streamReachesItsDevice_data();
    void streamReachesItsDevice();
    void pauseAndResume_data();
    void pauseAndResume();
    void badInitRefused_data();
    void badInitRefused();
    void speechState();

private:
    void addRows();
    void finish(AnyChannel &channel);
    QString wav(const QString &pcm) const { return AlsaTestConfig::wavPath(m_dir.path(), pcm); }

    QTemporaryDir m_dir;
    LogCapture m_log;
};

void tst_AudioChannels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(AlsaTestConfig::install(m_dir.path()));
    m_log.install();
}

void tst_AudioChannels::init()
{
    // Files left by the previous row could pass for this row's output, or for sound on a wrong
    // device.
    for (const char *pcm : {"softvol1", "softvol2", "softvol4"})
        QFile::remove(wav(QLatin1String(pcm)));
    CarLifeFakePhone::reset();
    // The phone has to be present before connectionSetup(), which fails without one.
    CarLifeFakePhone::setPresent(true);
    QCOMPARE(CCarLifeLibH::CCarLifeLib::getInstance()->connectionSetup(), 0);
    // Cleared last, because an exit line or marker from the previous row would end a wait too
    // early.
    m_log.clear();
}

void tst_AudioChannels::cleanup()
{
    QCOMPARE(MediaChannel::current(), nullptr);
    QCOMPARE(TTSChannel::current(), nullptr);
    QCOMPARE(VRChannel::current(), nullptr);
}

void tst_AudioChannels::addRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("pcm");
    QTest::newRow("media") << Media << "softvol2";
    QTest::newRow("navigation voice") << Tts << "softvol1";
    QTest::newRow("voice recognition") << Vr << "softvol4";
}

// The phone goes away: the channel handles what it was sent, ends, and its
// sink closes the file.
void tst_AudioChannels::finish(AnyChannel &channel)
{
    CarLifeFakePhone::hangUp();
    // Waiting for the exit line keeps destroy() from stopping the thread while frames are still
    // queued.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(channel.exitLine()), 10000);
    channel.destroy();
}

void tst_AudioChannels::streamReachesItsDevice_data()
{
    addRows();
}

void tst_AudioChannels::streamReachesItsDevice()
{
    QFETCH(Kind, kind);
    QFETCH(QString, pcm);

    AnyChannel channel(kind);
    QVERIFY(channel.thread->start(nullptr));
    // 4410 frames of 4 bytes (two 16-bit channels) are 17640 bytes, a tenth of a second at 44100
    // Hz. Two different blocks also check that the order is kept.
    const std::string first = pattern(4410 * 4, 1);
    const std::string second = pattern(4410 * 4, 2);
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "init", initPayload(44100, 2, 16)));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", first));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", second));
    finish(channel);

    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav(pcm));
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 44100);
    QCOMPARE(w.channels, 2);
    QCOMPARE(w.bitsPerSample, 16);
    QCOMPARE(w.data, QByteArray::fromStdString(first + second));
    // No other device played anything.
    for (const char *other : {"softvol1", "softvol2", "softvol4"}) {
        if (pcm != QLatin1String(other))
            QVERIFY(!QFile::exists(wav(QLatin1String(other))));
    }
}

void tst_AudioChannels::pauseAndResume_data()
{
    addRows();
}

void tst_AudioChannels::pauseAndResume()
{
    QFETCH(Kind, kind);
    QFETCH(QString, pcm);

    AnyChannel channel(kind);
    QVERIFY(channel.thread->start(nullptr));
    // At 16000 Hz, mono and 16-bit, 3200 bytes last 0.1 s and 4800 bytes 0.15 s.
    const std::string beforePause = pattern(3200, 1);
    const std::string whilePaused = pattern(3200, 2);
    const std::string afterResume = pattern(4800, 3);
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "init", initPayload(16000, 1, 16)));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", beforePause));
    // The marker follows the audio on the same channel, so its log line shows that the audio was
    // taken before this thread sets the pause.
    QVERIFY(CarLifeFakePhone::send(channel.channel(), channel.markerMessage()));
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(channel.markerLine()), 1, 10000);

    channel.setPaused(true);   // the controller stops the sound
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "init", initPayload(48000, 2, 16)));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", whilePaused));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), channel.markerMessage()));
    // The marker line now counts 2: the new init and the audio were both handled while still
    // paused, so resuming cannot let them through.
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(channel.markerLine()), 2, 10000);

    channel.setPaused(false);   // and resumes it
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", afterResume));
    finish(channel);

    // The parameters received while paused were only stored; the device
    // kept playing the stream it had open, counted in its own frames.
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav(pcm));
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 16000);
    QCOMPARE(w.channels, 1);
    // 3200 + 4800 = 8000 bytes: the 3200 sent during the pause must be missing.
    QCOMPARE(w.data.size(), int(beforePause.size() + afterResume.size()));
    QCOMPARE(w.data, QByteArray::fromStdString(beforePause + afterResume));
}

void tst_AudioChannels::badInitRefused_data()
{
    addRows();
}

void tst_AudioChannels::badInitRefused()
{
    QFETCH(Kind, kind);
    QFETCH(QString, pcm);

    AnyChannel channel(kind);
    QVERIFY(channel.thread->start(nullptr));
    const std::string audio = pattern(2000, 4);
    // ignoreMessage() also fails the test if the warning does not come. LogCapture passes warnings
    // on to Qt Test's handler, so they still get there; the text must match down to the carriage
    // return at its end.
    QTest::ignoreMessage(QtWarningMsg, "=== carlife refused audio parameters rate=44100 bits=0 channels=2\r");
    QTest::ignoreMessage(QtWarningMsg, "=== carlife refused audio parameters rate=0 bits=16 channels=0\r");
    // The first init has no sample size, the second no rate and no channels; audio sent after them
    // must still play.
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "init", initPayload(44100, 2, 0)));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "init", initPayload(0, 0, 16)));
    QVERIFY(CarLifeFakePhone::send(channel.channel(), "data", audio));
    finish(channel);

    // Played with the parameters the sink opened with.
    const AlsaTestConfig::Wav w = AlsaTestConfig::readWav(wav(pcm));
    QVERIFY(w.ok);
    QCOMPARE(w.sampleRate, 16000);
    QCOMPARE(w.channels, 1);
    QCOMPARE(w.data, QByteArray::fromStdString(audio));
}

void tst_AudioChannels::speechState()
{
    {
        std::lock_guard<std::mutex> guard(g_speechLock);
        g_speech.clear();
    }
    AnyChannel channel(Tts);
    // Set before the thread starts, so that the first state change is not missed.
    TTSChannel::current()->setSpeechStateCallback(&onSpeechState, nullptr);
    QVERIFY(channel.thread->start(nullptr));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Tts, "init", initPayload(16000, 1, 16)));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Tts, "data", pattern(640, 1)));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Tts, "stop"));
    // The list must be exactly 1, then 0; a state reported twice, as in 1, 1, 0, does not match.
    QTRY_COMPARE_WITH_TIMEOUT(speech(), (QList<int>{1, 0}), 10000);
    finish(channel);
}

QTEST_GUILESS_MAIN(tst_AudioChannels)
#include "tst_AudioChannels.moc"
