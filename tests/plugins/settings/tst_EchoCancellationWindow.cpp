#include "AlsaTestConfig.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovChooseDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovThread.h"
#include "factory/EchoCancellationWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The echo-delay calibration (app 306): the analysis of level patterns, and
// whole runs through a test ALSA configuration: "plug:softvol" writes the
// played bursts to softvol.wav, "default" reads a made recording (1 kHz
// bursts on the playback schedule, delayed by a number of periods, quiet
// noise elsewhere) from capture.raw.

namespace {

const int kPeriodFrames = 32;
const int kPeriodUs = 2000;         // 32 frames at 16 kHz
const int kRunPeriods = 2501;       // both loops end after the period past 5 s
const int kRecordingPeriods = 2700;
const int kToneAmplitude = 8000;    // 78 dB
const int kToneLevel = 78;

// Whether the playback schedule plays the tone in period p: bursts of 10 k
// periods (k = 1, 2, ...) each followed by 20 of silence.
bool toneAt(int p)
{
    int onset = 0;
    for (int k = 1; onset <= p; ++k) {
        if (p < onset + 10 * k)
            return true;
        onset += 10 * k + 20;
    }
    return false;
}

// The play onsets the schedule gives for a run of kRunPeriods.
QList<int> scheduleOnsets(int periodUs)
{
    QList<int> onsets{ 0 };
    int onset = 0;
    for (int k = 1;; ++k) {
        onset += 10 * k + 20;
        if (onset - 1 > kRunPeriods - 1)
            break;
        onsets << onset * periodUs;
    }
    return onsets;
}

// Levels of a recording with the bursts delayed by `delay` periods.
QList<int> burstLevels(int delay, int tone = 70, int quiet = 20, int periods = kRunPeriods)
{
    QList<int> levels;
    for (int p = 0; p < periods; ++p)
        levels << (p >= delay && toneAt(p - delay) ? tone : quiet);
    return levels;
}

QList<int> periodTimes(int count, int periodUs)
{
    QList<int> times;
    for (int n = 0; n < count; ++n)
        times << n * periodUs;
    return times;
}

// Raw S16_LE mono samples: the 1 kHz square wave at `amplitude` in the burst
// periods (delayed by `delay`), deterministic noise of about +-20 elsewhere.
QByteArray recording(int delay, int amplitude, int periods = kRecordingPeriods)
{
    QByteArray bytes(periods * kPeriodFrames * 2, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    quint32 seed = 12345;
    for (int i = 0; i < periods * kPeriodFrames; ++i) {
        const int p = i / kPeriodFrames;
        qint16 value;
        if (amplitude > 0 && p >= delay && toneAt(p - delay)) {
            value = qint16((i / 8) % 2 ? -amplitude : amplitude);
        } else {
            seed = seed * 1103515245u + 12345u;
            value = qint16(int((seed >> 16) % 41) - 20);
        }
        qToLittleEndian<qint16>(value, out + 2 * i);
    }
    return bytes;
}

} // namespace

class tst_EchoCancellationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void analysis_data();
    void analysis();
    void periodLevel();
    void tone();
    void run_data();
    void run();
    void storedBesideOtherKeys_data();
    void storedBesideOtherKeys();
    void secondRunAndStartDuringRun();
    void playbackWaitsForCapture_data();
    void playbackWaitsForCapture();
    void backDuringBlockedRun();
    void audioAndHome();
    void screenshots();

private:
    struct Answer {
        bool shown = false;
        QString text;
        bool cancelVisible = false;
    };
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    bool writeRecording(const QByteArray &bytes) const;
    // Presses Start, answers the result dialog with OK (or Cancel where it
    // shows) and waits for the run's end.
    Answer runOnce(bool ok, const QString &shotName = QString(), const std::function<void()> &afterStart = {});
    QVariant storedDelay() const;

    SettingPlugin m_plugin;
    QTemporaryDir m_alsaDir;
    QPointer<EchoCancellationWindow> m_window;
};

void tst_EchoCancellationWindow::initTestCase()
{
    QVERIFY(m_alsaDir.isValid());
    QVERIFY(AlsaTestConfig::install(m_alsaDir.path(), { QStringLiteral("softvol") }));
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_EchoCancellationWindow::init()
{
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/FactoryConfig.ini")));
    QFile::remove(AlsaTestConfig::wavPath(m_alsaDir.path(), QStringLiteral("softvol")));
    QFile::remove(AlsaTestConfig::capturePath(m_alsaDir.path()));
    QVERIFY(writeRecording(recording(25, kToneAmplitude)));
    EchoCancellationWindow::showWindow();
    m_window = EchoCancellationWindow::instance();
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible() && button("btnStart"));
}

void tst_EchoCancellationWindow::cleanup()
{
    if (m_window) {
        m_window->back();
        QTRY_VERIFY(!m_window);
    }
    QVERIFY(!EchoCancellationWindow::instance());
}

bool tst_EchoCancellationWindow::writeRecording(const QByteArray &bytes) const
{
    QFile file(AlsaTestConfig::capturePath(m_alsaDir.path()));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QVariant tst_EchoCancellationWindow::storedDelay() const
{
    const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/FactoryConfig.ini"));
    if (!QFile::exists(path))
        return QVariant();
    ZovIniConfig store(path, 0);
    return store.value(QStringLiteral("AECDelay"));
}

tst_EchoCancellationWindow::Answer tst_EchoCancellationWindow::runOnce(bool ok, const QString &shotName,
                                                                      const std::function<void()> &afterStart)
{
    Answer answer;
    // The dialog runs modally inside the window's slot: a timer answers it
    // from within that loop.
    QTimer poll;
    poll.setInterval(20);
    QPointer<EchoCancellationWindow> window = m_window;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = window ? window->findChild<ZovChooseDialog *>() : nullptr;
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        answer.shown = true;
        answer.text = dialog->findChild<QLabel *>(QStringLiteral("labTips"))->text();
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"));
        answer.cancelVisible = cancel->isVisibleTo(dialog);
        if (!shotName.isEmpty())
            DialogTestScreen::shot(ZovWindowManager::instance(), shotName);
        if (!ok && answer.cancelVisible)
            cancel->click();
        else
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    poll.start();
    button("btnStart")->click();
    if (afterStart)
        afterStart();
    if (!QTest::qWaitFor([&] { return answer.shown && window && !window->isRunning(); }, 30000))
        qWarning("the run did not end with the result dialog");
    poll.stop();
    return answer;
}

void tst_EchoCancellationWindow::analysis_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<int>("periodUs");
    QTest::addColumn<QList<int>>("playTimes");
    QTest::addColumn<float>("accuracy");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("firstOnset");

    const QList<int> play = scheduleOnsets(kPeriodUs);
    // Delays in periods of 2 ms; the mean difference rounded up to 50 ms.
    QTest::newRow("1 period, 2 ms: 50") << burstLevels(1) << kPeriodUs << play << 1.0f << 50 << 1 * kPeriodUs;
    QTest::newRow("25 periods, 50 ms: 50") << burstLevels(25) << kPeriodUs << play << 1.0f << 50 << 25 * kPeriodUs;
    QTest::newRow("50 periods, 100 ms: 100") << burstLevels(50) << kPeriodUs << play << 1.0f << 100
                                             << 50 * kPeriodUs;
    QTest::newRow("60 periods, 120 ms: 150") << burstLevels(60) << kPeriodUs << play << 1.0f << 150
                                             << 60 * kPeriodUs;
    // The edges of the rounding, with other period times.
    QTest::newRow("1000 us: 50") << burstLevels(1) << 1000 << scheduleOnsets(1000) << 1.0f << 50 << 1000;
    QTest::newRow("50999 us: 50") << burstLevels(1) << 50999 << scheduleOnsets(50999) << 1.0f << 50 << 50999;
    QTest::newRow("100 periods of 1000 us: 100") << burstLevels(100) << 1000 << scheduleOnsets(1000) << 1.0f
                                                 << 100 << 100000;
    QTest::newRow("100 periods of 1009 us: 100") << burstLevels(100) << 1009 << scheduleOnsets(1009) << 1.0f
                                                 << 100 << 100900;
    QTest::newRow("100 periods of 1010 us: 150") << burstLevels(100) << 1010 << scheduleOnsets(1010) << 1.0f
                                                 << 150 << 101000;
    // A loud first period is taken as the second: onset 1 period, 2 ms.
    QList<int> loudFirst = burstLevels(25);
    loudFirst[0] = 90;
    QTest::newRow("loud period 0") << loudFirst << kPeriodUs << play << -1.0f << 50 << kPeriodUs;

    // No usable recording: accuracy 0, no delay.
    QTest::newRow("nothing recorded") << QList<int>() << kPeriodUs << play << 0.0f << -1 << -1;
    QTest::newRow("silence") << burstLevels(0, 20, 20) << kPeriodUs << play << 0.0f << -1 << -1;
    QTest::newRow("quiet bursts, mean under 30") << burstLevels(25, 30, 20) << kPeriodUs << play << 0.0f << -1 << -1;
    // Bursts found, but no found onset follows its play onset: no delay.
    QList<int> late;
    for (int t : play)
        late << t + 900000;
    QTest::newRow("no pair after its onset") << burstLevels(25) << kPeriodUs << late << 1.0f << -1 << 25 * kPeriodUs;
    // Loud everywhere but in a few places: the pattern is not followed.
    QList<int> noise;
    for (int p = 0; p < kRunPeriods; ++p)
        noise << (p % 7 == 0 ? 20 : 70);
    QTest::newRow("no burst pattern") << noise << kPeriodUs << play << -2.0f << 50 << kPeriodUs;
}

// accuracy -1: below 0.95 (no result offered); -2: below 0.8.
void tst_EchoCancellationWindow::analysis()
{
    QFETCH(QList<int>, levels);
    QFETCH(int, periodUs);
    QFETCH(QList<int>, playTimes);
    QFETCH(float, accuracy);
    QFETCH(int, delayMs);
    QFETCH(int, firstOnset);

    const EchoCancellationWindow::Analysis result =
            EchoCancellationWindow::analyseEchoDelay(levels, periodTimes(levels.size(), periodUs), playTimes);
    if (accuracy == -1.0f)
        QVERIFY2(result.accuracy < 0.95f, qPrintable(QString::number(result.accuracy)));
    else if (accuracy == -2.0f)
        QVERIFY2(result.accuracy < 0.8f, qPrintable(QString::number(result.accuracy)));
    else
        QCOMPARE(result.accuracy, accuracy);
    QCOMPARE(result.delayMs, delayMs);
    QCOMPARE(result.onsets.value(0, -1), firstOnset);
    if (delayMs >= 0)
        QCOMPARE(delayMs % 50, 0);
}

void tst_EchoCancellationWindow::periodLevel()
{
    const qint16 tone[] = { 8000, 8000, -8000, -8000 };
    QCOMPARE(EchoCancellationWindow::periodLevel(tone, 4), kToneLevel);
    const qint16 small[] = { 1, 0, -1, 0 };   // mean 0.5: below 0 dB
    QCOMPARE(EchoCancellationWindow::periodLevel(small, 4), 0);
    const qint16 zero[] = { 0, 0 };
    QCOMPARE(EchoCancellationWindow::periodLevel(zero, 2), 0);
    QCOMPARE(EchoCancellationWindow::periodLevel(zero, 0), 0);
    const qint16 full[] = { -32768, 32767 };
    QCOMPARE(EchoCancellationWindow::periodLevel(full, 2), 90);
}

// The built-in tone: 10 s of a full-scale 1 kHz square wave at 16 kHz.
void tst_EchoCancellationWindow::tone()
{
    QFile file(QStringLiteral(":/1K.pcm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 320000);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < 160000; i += 997) {
        const qint16 s = qFromLittleEndian<qint16>(p + 2 * i);
        QCOMPARE(int(s), (i / 8) % 2 ? -32767 : 32767);
    }
    // getPlayData goes round at the end.
    char buffer[64];
    QCOMPARE(m_window->getPlayData(buffer, 64), 64);
}

void tst_EchoCancellationWindow::run_data()
{
    QTest::addColumn<QByteArray>("recorded");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cancelShown");
    QTest::addColumn<QVariant>("stored");

    const QString good = QStringLiteral("Analyzing the echo delay finished, accuracy:100%!\n\n"
                                        "Do you want to modify the echo delay?");
    const QString failed = QStringLiteral("Analyzing the echo delay finished, accuracy:0%!\n\n"
                                          "Analysis failed, please try again!");
    QTest::newRow("50 ms, OK") << recording(25, kToneAmplitude) << true << good << true << QVariant(50);
    QTest::newRow("120 ms, OK") << recording(60, kToneAmplitude) << true << good << true << QVariant(150);
    QTest::newRow("50 ms, Cancel") << recording(25, kToneAmplitude) << false << good << true << QVariant();
    QTest::newRow("silence") << recording(0, 0) << true << failed << false << QVariant();
    QTest::newRow("too quiet") << recording(25, 25) << true << failed << false << QVariant();
    // The recording ends early: the missing periods read as silence or not
    // at all; either way no delay is stored without the bursts.
    QTest::newRow("empty recording") << QByteArray() << true << QString() << false << QVariant();
}

void tst_EchoCancellationWindow::run()
{
    QFETCH(QByteArray, recorded);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(bool, cancelShown);
    QFETCH(QVariant, stored);

    QVERIFY(writeRecording(recorded));
    const Answer answer = runOnce(ok);
    QVERIFY(answer.shown);
    if (!message.isEmpty())
        QCOMPARE(answer.text, message);
    else
        QVERIFY2(answer.text.endsWith(QLatin1String("Analysis failed, please try again!")), qPrintable(answer.text));
    QCOMPARE(answer.cancelVisible, cancelShown);
    QCOMPARE(storedDelay(), stored);
    QVERIFY(!m_window->isRunning());
    QCOMPARE(m_window->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 0);

    // What was played: 16-bit mono at 16 kHz, the bursts on the schedule.
    const AlsaTestConfig::Wav wav =
            AlsaTestConfig::readWav(AlsaTestConfig::wavPath(m_alsaDir.path(), QStringLiteral("softvol")));
    QVERIFY(wav.ok);
    QCOMPARE(wav.channels, 1);
    QCOMPARE(wav.sampleRate, 16000);
    QCOMPARE(wav.bitsPerSample, 16);
    QCOMPARE(wav.data.size(), kRunPeriods * kPeriodFrames * 2);
    const uchar *p = reinterpret_cast<const uchar *>(wav.data.constData());
    for (int period = 0; period < kRunPeriods; ++period) {
        const qint16 first = qFromLittleEndian<qint16>(p + period * kPeriodFrames * 2);
        const qint16 ninth = qFromLittleEndian<qint16>(p + (period * kPeriodFrames + 8) * 2);
        if (toneAt(period)) {
            QVERIFY2(first == 32767 && ninth == -32767, qPrintable(QString::number(period)));
        } else {
            QVERIFY2(first == 0 && ninth == 0, qPrintable(QString::number(period)));
        }
    }
    QCOMPARE(m_window->playTimes(), scheduleOnsets(kPeriodUs));

    // The microphone levels, one per period.
    if (!recorded.isEmpty()) {
        const QList<int> levels = m_window->recordLevels();
        QCOMPARE(levels.size(), kRunPeriods);
        if (stored.isValid()) {
            const int delay = stored.toInt() == 50 ? 25 : 60;
            for (int period = 0; period < kRunPeriods; ++period) {
                if (period >= delay && toneAt(period - delay))
                    QCOMPARE(levels.at(period), kToneLevel);
                else
                    QVERIFY2(levels.at(period) < 30, qPrintable(QString::number(period)));
            }
        }
    }
}

// The delay joins the factory settings already in force: those of the
// user's file when there is one, else the shipped ones, and is written to
// the user's file.
void tst_EchoCancellationWindow::storedBesideOtherKeys_data()
{
    QTest::addColumn<QByteArray>("shipped");
    QTest::addColumn<QByteArray>("user");   // empty: no file
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("shipped only") << QByteArray("EnableFKLearn=0\nVolume=12\n") << QByteArray()
                                  << QStringList{ "EnableFKLearn=0", "Volume=12" } << QStringList();
    QTest::newRow("user file") << QByteArray("EnableFKLearn=0\n") << QByteArray("EnableFactory=0\n")
                               << QStringList{ "EnableFactory=0" } << QStringList{ "EnableFKLearn" };
}

void tst_EchoCancellationWindow::storedBesideOtherKeys()
{
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, absent);

    const QString shippedPath = QStringLiteral("/zovprofile/FactoryConfig.ini");
    const QByteArray shippedBefore = ZovTest::readFile(shippedPath);
    const bool hadShipped = QFile::exists(ZovTest::rootPath(shippedPath));
    auto restore = qScopeGuard([&] {
        if (hadShipped)
            ZovTest::writeFile(shippedPath, shippedBefore);
        else
            QFile::remove(ZovTest::rootPath(shippedPath));
    });
    QVERIFY(ZovTest::writeFile(shippedPath, shipped));
    if (!user.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), user));

    QVERIFY(runOnce(true).shown);
    QCOMPARE(storedDelay(), QVariant(50));
    ZovIniConfig stored(ZovTest::rootPath(QStringLiteral("/data/zovcfg/FactoryConfig.ini")), 0);
    for (const QString &entry : kept) {
        const QStringList pair = entry.split(QLatin1Char('='));
        QCOMPARE(stored.value(pair.at(0)).toString(), pair.at(1));
    }
    for (const QString &key : absent)
        QVERIFY2(!stored.value(key).isValid(), qPrintable(key));
    // The shipped file stays as it was.
    QCOMPARE(ZovTest::readFile(shippedPath), shipped);
}

// Start during a run does nothing; a second run in the same window gives
// the same result.
void tst_EchoCancellationWindow::secondRunAndStartDuringRun()
{
    QList<ZovThread *> threads;
    QList<ZovThread *> afterSecondPress;
    Answer answer = runOnce(false, QString(), [&] {
        threads = m_window->findChildren<ZovThread *>();
        button("btnStart")->click();
        afterSecondPress = m_window->findChildren<ZovThread *>();
    });
    QVERIFY(answer.shown);
    QCOMPARE(threads.size(), 2);
    QCOMPARE(afterSecondPress, threads);
    QCOMPARE(storedDelay(), QVariant());
    QCOMPARE(m_window->recordLevels().size(), kRunPeriods);

    answer = runOnce(true);
    QVERIFY(answer.shown);
    QCOMPARE(storedDelay(), QVariant(50));
    QCOMPARE(m_window->recordLevels().size(), kRunPeriods);
    QTRY_COMPARE(m_window->findChildren<ZovThread *>().size(), 0);
}

// Playback starts only together with capture: while capture cannot open its
// device (its file a FIFO without a writer), playback gives up without
// playing, in the window's first run as in a later one.
void tst_EchoCancellationWindow::playbackWaitsForCapture_data()
{
    QTest::addColumn<int>("earlierRuns");
    QTest::newRow("first run") << 0;
    QTest::newRow("second run") << 1;
}

void tst_EchoCancellationWindow::playbackWaitsForCapture()
{
    QFETCH(int, earlierRuns);
    for (int i = 0; i < earlierRuns; ++i)
        QVERIFY(runOnce(false).shown);
    QTRY_COMPARE(m_window->findChildren<ZovThread *>().size(), 0);

    const QString fifo = AlsaTestConfig::capturePath(m_alsaDir.path());
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString wavPath = AlsaTestConfig::wavPath(m_alsaDir.path(), QStringLiteral("softvol"));
    QFile::remove(wavPath);

    bool playbackEnded = false;
    QList<int> played;
    QByteArray wavData;
    int writer = -1;
    const Answer answer = runOnce(true, QString(), [&] {
        QList<QPointer<ZovThread>> threads;
        for (ZovThread *thread : m_window->findChildren<ZovThread *>())
            threads << thread;
        // Capture hangs in its open: a thread that ends is playback's.
        playbackEnded = QTest::qWaitFor([&] {
            for (const QPointer<ZovThread> &thread : threads) {
                if (!thread || thread->isFinished())
                    return true;
            }
            return false;
        }, 20000);
        played = m_window->playTimes();
        wavData = AlsaTestConfig::readWav(wavPath).data;
        // A writer lets capture's open return (it refuses while capture is
        // not in it yet); capture then reads an end of file; the
        // open is checked below.
        (void)QTest::qWaitFor([&] {
            writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        }, 10000);
        if (writer >= 0)
            ::close(writer);
    });
    QFile::remove(fifo);
    QVERIFY(writer >= 0);
    QVERIFY(answer.shown);
    QVERIFY(playbackEnded);
    QCOMPARE(played, QList<int>{ 0 });
    QCOMPARE(wavData.size(), 0);
    QCOMPARE(storedDelay(), QVariant());
}

// Back while capture is blocked in the device: returns within its bound,
// shows no result and stores nothing; the window goes once the threads end.
void tst_EchoCancellationWindow::backDuringBlockedRun()
{
    const QString fifo = AlsaTestConfig::capturePath(m_alsaDir.path());
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(writer >= 0);
    // 100 periods of tone, then nothing: the capture thread waits in read().
    const QByteArray start = recording(0, kToneAmplitude, 10).repeated(10);
    QCOMPARE(int(::write(writer, start.constData(), size_t(start.size()))), start.size());

    bool dialogShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (m_window && m_window->findChild<ZovChooseDialog *>()->isVisible())
            dialogShown = true;
    });
    watch.start(10);
    button("btnStart")->click();
    auto *bar = m_window->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QTRY_COMPARE(bar->value(), kToneLevel);

    QElapsedTimer clock;
    clock.start();
    m_window->back();
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!EchoCancellationWindow::instance());
    QVERIFY(m_window);   // still there: its capture thread has not ended
    QVERIFY(m_window->isRunning());

    // The device returns; the thread sees the interrupt and the window goes.
    const QByteArray more = recording(0, 0, 10);
    QCOMPARE(int(::write(writer, more.constData(), size_t(more.size()))), more.size());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window, 10000);
    ::close(writer);
    QVERIFY(!dialogShown);
    QCOMPARE(storedDelay(), QVariant());
    QFile::remove(fifo);
}

// Shown, the window takes the audio; Home acts as Back and a new opening
// starts afresh.
void tst_EchoCancellationWindow::audioAndHome()
{
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    bool audio = false;
    for (const TestHostApp::Received &r : app->received)
        audio |= r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == APP_ID_ECHO_CANCEL && r.p1 == ZOV_AUDIO_UNMUTE;
    QVERIFY(audio);
    QVERIFY(m_window->isModeApp());
    QCOMPARE(m_window->getAppId(), unsigned(APP_ID_ECHO_CANCEL));

    m_window->home();
    QTRY_VERIFY(!m_window);
    QVERIFY(!EchoCancellationWindow::instance());
    EchoCancellationWindow::showWindow();
    m_window = EchoCancellationWindow::instance();
    QTRY_VERIFY(m_window && m_window->isVisible() && button("btnStart"));
    QVERIFY(m_window->playTimes().isEmpty());
}

void tst_EchoCancellationWindow::screenshots()
{
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("echocancel-306"));
    const Answer answer = runOnce(false, QStringLiteral("echocancel-306-result"));
    QVERIFY(answer.shown);
}

ZOV_TEST_MAIN(tst_EchoCancellationWindow)
#include "tst_EchoCancellationWindow.moc"
