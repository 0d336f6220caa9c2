/*
 * Measures how long a played tone takes to come back through the microphone. Start launches a
 * capture and a playback thread, which open their devices, meet through two atomic ready flags and
 * then count time in periods from that common start. Playback notes when each burst begins, and
 * capture notes one level and one time per period. These lists have no lock: the run's analysis
 * waits until both threads have ended and their finished slots have run in the window's thread. A
 * good result is offered to the user and then stored, while closing the window interrupts both
 * threads before it is deleted.
 */
#include "EchoCancellationWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "Ui_EchoCancellationWindow.h"

#include "AlsaPcm.h"
#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "LoadingDlg.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovChooseDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovThread.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The window that showWindow() reuses. It is cleared as soon as Back is handled, so a window still
// waiting for its threads is no longer found here.
EchoCancellationWindow *s_echoWindow = nullptr;

const char kEchoPlayDevice[] = "plug:softvol";
const char kEchoRecordDevice[] = "default";
const unsigned kEchoRate = 16000;
// At 16000 Hz, 32 frames last 2 ms, the unit in which bursts, silences and capture times are
// counted.
const snd_pcm_uframes_t kEchoPeriodFrames = 32;
const qint64 kEchoRunUs = 4999999;          // the loops end after the period past this
const int kEchoPeerPolls = 5999;            // 500 µs apart: about 3 s
const unsigned long kEchoPeerPollUs = 500;
const int kEchoDeviceWaitMs = 10;           // an interrupt is seen within a few periods
const unsigned long kEchoBackWaitMs = 1000;
const int kEchoToneStep = 10;               // the k-th burst lasts 10 k periods
const int kEchoSilencePeriods = 20;
const int kEchoQuietLevel = 29;             // a mean level up to this is silence
// With a mean level of 50, a period inside an expected burst is a miss only below 46.
const int kEchoToneMissDb = 4;
const float kEchoGoodAccuracy = 0.95f;
const int kEchoDelayStepMs = 50;
const char kEchoStoreFile[] = "FactoryConfig.ini";

// One PCM of the calibration, set up for 16-bit mono at about 16 kHz with
// periods of about 32 frames. Opened non-blocking so that the loops can
// wait for the device with a timeout and see an interrupt.
struct EchoPcm {
    snd_pcm_t *pcm = nullptr;
    snd_pcm_hw_params_t *params = nullptr;
    snd_pcm_uframes_t periodFrames = 0;
    int periodUs = 0;

    // Releases whatever open() obtained, so a caller can simply return after a failure at any
    // step.
    ~EchoPcm()
    {
        if (pcm)
            snd_pcm_close(pcm);
        if (params)
            snd_pcm_hw_params_free(params);
    }

    bool open(bool playback)
    {
        int err = snd_pcm_open(&pcm, playback ? kEchoPlayDevice : kEchoRecordDevice,
                               playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        if (err < 0) {
            // Keeps the destructor from closing a handle that was never opened.
            pcm = nullptr;
            std::fprintf(stderr, "unable to open pcm device: %s\n", snd_strerror(err));
            return false;
        }
        unsigned rate = kEchoRate;
        // This is the wish passed in by address; the buffers and loops use the value that stands
        // here after the set-up, so they don't rely on 32.
        periodFrames = kEchoPeriodFrames;
        const char *failed = alsaSetHardware(pcm, &params, 16, 1, &rate, 0, &err, &periodFrames);
        if (failed) {
            const char *step = alsaStepName(failed);
            if (playback && qstrcmp(step, "snd_pcm_hw_params") != 0) {
                std::printf("%s %s\n", step, snd_strerror(err));
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "unable to set hw parameters: %s\n", snd_strerror(err));
            }
            return false;
        }
        unsigned periodTime = 0;
        int dir = 0;
        snd_pcm_hw_params_get_period_time(params, &periodTime, &dir);
        periodUs = int(periodTime);
        // Both values must be positive: with no frames transfer() would return at once, and with a
        // period time of 0 the elapsed time in the loops would never reach kEchoRunUs.
        if (periodFrames == 0 || periodUs <= 0) {
            std::fprintf(stderr, "unable to set hw parameters: %s\n", "no period");
            return false;
        }
        return true;
    }

    // Moves one period, waiting for the device at most kEchoDeviceWaitMs
    // at a time; the frames moved, a negative ALSA error, or -EINTR when
    // the thread is interrupted first.
    snd_pcm_sframes_t transfer(bool playback, char *buffer, ZovThread *thread)
    {
        snd_pcm_uframes_t done = 0;
        while (done < periodFrames) {
            // A partly moved period is reported by its frame count; -EINTR means that nothing was
            // moved. Callers therefore leave on -EINTR and otherwise find the interrupt in their
            // loop condition.
            if (thread->isInterrupted())
                return done ? snd_pcm_sframes_t(done) : -EINTR;
            char *at = buffer + done * 2;
            const snd_pcm_sframes_t result = playback ? snd_pcm_writei(pcm, at, periodFrames - done)
                                                      : snd_pcm_readi(pcm, at, periodFrames - done);
            // The device has no room or no data yet. The wait's own result is not needed, because
            // a device error shows up in the next read or write, and the timeout brings the loop
            // back to the interrupt check.
            if (result == -EAGAIN || result == 0) {
                snd_pcm_wait(pcm, kEchoDeviceWaitMs);
                continue;
            }
            if (result < 0)
                return result;
            done += snd_pcm_uframes_t(result);
        }
        return snd_pcm_sframes_t(done);
    }

    // drop or drain; blocking again, so a drain really waits.
    void stop(bool drop)
    {
        snd_pcm_nonblock(pcm, 0);
        if (drop)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
    }
};

QString echoJoinTimes(const QList<int> &times)
{
    QStringList parts;
    for (int t : times)
        parts << QString::number(t);
    return parts.join(QStringLiteral(", "));
}

// Prefers the user's copy and falls back to the one under /zovprofile/, as before a first save.
// Saving does not use this path: saveDelay() writes to the user data.
QString echoStoreReadPath()
{
    const QString user = FileSystemService::GetUserDataAbsolutePath(QLatin1String(kEchoStoreFile));
    if (QFile::exists(user))
        return user;
    return ZovPath(QStringLiteral("/zovprofile/") + QLatin1String(kEchoStoreFile));
}

} // namespace

// The test tone's bundle; Q_INIT_RESOURCE stays outside any namespace.
static void initEchoToneResource()
{
    // Registers the bundle that holds ":/1K.pcm", so it has to run before the tone file is opened.
    // The macro declares an external function, which inside a namespace would be looked up under
    // the wrong name.
    Q_INIT_RESOURCE(tone);
}

EchoCancellationWindow::EchoCancellationWindow(QWidget *parent)
    : ZovMainWindow(APP_ID_ECHO_CANCEL)
    , m_loadingDlg(new LoadingDlg(this))
    , m_chooseDlg(new ZovChooseDialog(this))
{
    Q_UNUSED(parent)
    s_echoWindow = this;
    m_loadingDlg->setVisible(false);
    m_chooseDlg->setVisible(false);
}

EchoCancellationWindow::~EchoCancellationWindow()
{
    // Waits without a limit, because startPlay() and startRecord() use this object's members until
    // they return.
    for (ZovThread *thread : { m_playThread, m_recordThread }) {
        if (thread) {
            thread->interrupt();
            thread->wait();
        }
    }
    // After Back a newer window may already be registered here; it must stay.
    if (s_echoWindow == this)
        s_echoWindow = nullptr;
    delete m_form;
}

EchoCancellationWindow *EchoCancellationWindow::instance()
{
    return s_echoWindow;
}

void EchoCancellationWindow::showWindow()
{
    qCInfo(lcSetting) << "EchoCancellationWindow::showWindow";
    if (!s_echoWindow)
        s_echoWindow = new EchoCancellationWindow;
    s_echoWindow->setVisible(true);
}

// The settings application's skin.
QString EchoCancellationWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

void EchoCancellationWindow::buildForm()
{
    m_form = new Ui_EchoCancellationWindow;
    Ui_EchoCancellationWindow &ui = *m_form;
    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(QStringLiteral("QLabel{color:#fff}"));
    ui.verticalLayoutWidget = ui.centralwidget;

    // The layout belongs to no widget yet. onLoadUiSkin() scales it first and then sets it on the
    // central widget, which is why the widgets are given their parent explicitly.
    ui.verticalLayout = new QVBoxLayout;
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setSpacing(30);
    ui.verticalLayout->setContentsMargins(30, 30, 30, 30);

    auto addLabel = [&](QLabel *&label, const char *name, const QString &text) {
        label = new QLabel(text, ui.centralwidget);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        ui.verticalLayout->addWidget(label);
    };
    addLabel(ui.label, "label", tr("Echo cancellation delay automatic correction procedure"));
    addLabel(ui.label_3, "label_3", tr("Please keep quiet and make sure there is no external noise in the car"));
    addLabel(ui.label_4, "label_4", tr("Please increase the volume to improve the accuracy"));

    ui.progressBar = new QProgressBar(ui.centralwidget);
    ui.progressBar->setObjectName(QStringLiteral("progressBar"));
    ui.progressBar->setRange(0, 100);
    ui.progressBar->setValue(0);
    ui.progressBar->setTextVisible(false);
    ui.verticalLayout->addWidget(ui.progressBar);

    ui.horizontalLayout = new QHBoxLayout;
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.btnStart = new QPushButton(tr("Start"), ui.centralwidget);
    ui.btnStart->setObjectName(QStringLiteral("btnStart"));
    ui.btnStart->setMinimumSize(200, 52);
    ui.horizontalLayout->addWidget(ui.btnStart);
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.verticalLayout->addLayout(ui.horizontalLayout);
    ui.verticalLayout->addStretch(1);

    setCentralWidget(ui.centralwidget);
    // Connects on_btnStart_clicked() through the object name "btnStart"; renaming either of them
    // breaks the button without a compile error.
    QMetaObject::connectSlotsByName(this);
}

void EchoCancellationWindow::onLoadUiSkin()
{
    // The form is built once; a further skin load must not create a second set of widgets and
    // connections.
    if (m_form)
        return;
    buildForm();
    Ui_EchoCancellationWindow &ui = *m_form;
    resize(ZovApplication::getAppWindowSize());

    const float scale = getUIScaleWith800x480();
    setUILayoutSpaceScale(ui.verticalLayout, scale);
    setUILayoutMarginsAndSpaceScale(ui.verticalLayout, scale);
    QMargins margins = getUIScaleMargins(ui.verticalLayout->contentsMargins(), scale);
    // The window's content starts below the status bar, so its height is added to the scaled top
    // margin.
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.verticalLayout->setContentsMargins(margins);
    ui.centralwidget->setLayout(ui.verticalLayout);
    setUIScaleSize(ui.btnStart, scale);

    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(app->getDefaultButtonStyleSheet());
    // The signal is emitted in the capture thread. The automatic connection queues it, so the bar
    // is changed in the thread it lives in.
    connect(this, &EchoCancellationWindow::micVolumeChange, ui.progressBar, &QProgressBar::setValue);

    initEchoToneResource();
    m_toneFile.setFileName(QStringLiteral(":/1K.pcm"));
    // A missing tone does not stop the window from opening; getPlayData() then reads nothing and
    // the tone buffer keeps its zeros.
    if (!m_toneFile.open(QIODevice::ReadOnly))
        qCWarning(lcSetting) << "EchoCancellationWindow: no test tone" << m_toneFile.errorString();
    m_loadingDlg->setLoadingText(tr("Analyzing the echo delay, please keep quiet..."));
}

void EchoCancellationWindow::onVisibleChange(bool visible)
{
    if (!visible)
        return;
    // Takes the audio, so the tone is heard.
    if (ZovApplication *app = ZovApplication::instance()) {
        // sendEvent() delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        ZovEvent event(APP_ID_ECHO_CANCEL, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
        event.setParams(ZOV_AUDIO_UNMUTE, 0);
        QCoreApplication::sendEvent(app, &event);
    }
}

void EchoCancellationWindow::on_btnStart_clicked()
{
    // The lists and flags below are shared with the threads, so they may be reset only when no run
    // is active.
    if (isRunning() || m_closing)
        return;
    m_playTimes.clear();
    m_playTimes << 0;
    m_recordLevels.clear();
    m_recordTimes.clear();
    m_recordInterrupted = false;
    // Each run meets afresh: flags left set by the last one would let either
    // side start without the other.
    m_playReady = 0;
    m_recordReady = 0;
    m_loadingDlg->setVisible(true);

    // Both pointers are set before either thread starts, because each run method picks up its own
    // thread from the member to check for interrupts.
    m_recordThread = new ZovThread(this);
    m_playThread = new ZovThread(this);
    m_playThread->connectRunMeoth(this, SLOT(startPlay()));
    m_recordThread->connectRunMeoth(this, SLOT(startRecord()));
    // With the window as receiver, the finished slots run in the window's thread and not in the
    // one that ends. They alone clear the thread pointers.
    connect(m_playThread, &QThread::finished, this, &EchoCancellationWindow::onPlayFinished);
    connect(m_recordThread, &QThread::finished, this, &EchoCancellationWindow::onRecordFinished);
    m_recordThread->start();
    m_playThread->start();
}

int EchoCancellationWindow::getPlayData(char *data, int size)
{
    // Rewinds when less than a full request is left, so a read near the end does not come back
    // short. Otherwise reading goes on from where the last call stopped.
    if (m_toneFile.bytesAvailable() < size)
        m_toneFile.seek(0);
    return int(m_toneFile.read(data, size));
}

bool EchoCancellationWindow::waitForPeer(const std::atomic<int> &flag, ZovThread *thread)
{
    // The count bounds the wait, so a side whose device failed to open cannot hold up the other
    // for more than about 3 s. The flag is read once more after the loop, in case it was set
    // during the last sleep.
    for (int i = 0; i < kEchoPeerPolls && !flag.load(); ++i) {
        if (thread->isInterrupted())
            return false;
        QThread::usleep(kEchoPeerPollUs);
    }
    return flag.load() != 0;
}

// Playback thread: bursts of 10 k periods of the tone (k = 1, 2, ...), each
// followed by 20 periods of silence, for about 5 s.
void EchoCancellationWindow::startPlay()
{
    // Set before the thread starts and kept until it has finished. (sender()
    // is not set across threads.)
    ZovThread *thread = m_playThread;
    if (!thread)
        return;
    EchoPcm device;
    if (!device.open(true))
        return;
    const int periodBytes = int(device.periodFrames) * 2;
    std::vector<char> tone(size_t(periodBytes), 0);
    const std::vector<char> silence(size_t(periodBytes), 0);
    // One period is read per run and repeated for the whole of each burst. For a 1 kHz tone at
    // 16000 Hz, 32 frames are two full cycles, so the repeats join without a jump.
    getPlayData(tone.data(), periodBytes);
    m_playTimes.clear();
    m_playTimes << 0;

    m_playStartMs = GetTickCountMs();
    // Capture raises its flag before it waits, and playback raises its own only after seeing that
    // one. Both devices are thus open before either loop starts, and the waiting side follows
    // within about one poll of 500 µs. The delay depends on this, as each loop counts its time
    // from its own start.
    if (!m_recordReady.load() && !waitForPeer(m_recordReady, thread))
        return;
    m_playReady = 1;
    m_playStartMs = GetTickCountMs();

    bool inTone = true;
    int burst = 1;
    int phasePeriods = 0;
    // n counts periods and stands in for a clock. A failed period counts as well, so the schedule
    // moves on and the loop ends even if the device keeps reporting errors.
    for (qint64 n = 0; !thread->isInterrupted(); ++n) {
        // transfer() has one buffer type for both directions; playback only reads from it, so the
        // cast does not lead to a write into the silence.
        const snd_pcm_sframes_t written =
                device.transfer(true, const_cast<char *>(inTone ? tone.data() : silence.data()), thread);
        if (written == -EINTR)
            break;
        if (written == -EPIPE) {
            std::fprintf(stderr, "underrun occurred\n");
            snd_pcm_prepare(device.pcm);
        } else if (written < 0) {
            std::fprintf(stderr, "error from writei: %s\n", snd_strerror(int(written)));
        } else if (snd_pcm_uframes_t(written) != device.periodFrames) {
            std::fprintf(stderr, "short write, write %d frames\n", int(written));
        }
        ++phasePeriods;
        if (inTone && phasePeriods == kEchoToneStep * burst) {
            inTone = false;
            phasePeriods = 0;
        } else if (!inTone && phasePeriods == kEchoSilencePeriods) {
            // The next burst begins with the following period, hence n + 1. With 2000 µs periods,
            // burst 1 fills n = 0 to 9 and its silence 10 to 29, which gives 30 * 2000 = 60000;
            // burst 2 and its silence end at n = 69, which gives 140000.
            m_playTimes << int((n + 1) * device.periodUs);
            inTone = true;
            phasePeriods = 0;
            ++burst;
        }
        // With 2000 µs periods this holds first at n = 2500, so 2501 periods are played. Twenty
        // bursts with their silences take exactly 2500 of them, and the last period opens burst
        // 21.
        if (n * device.periodUs > kEchoRunUs)
            break;
    }
    qDebug("Play times: %llu (%s)", m_playStartMs, qPrintable(echoJoinTimes(m_playTimes)));
    // An interrupted run discards what is still queued so that it ends quickly; a complete one
    // lets it play out.
    device.stop(thread->isInterrupted());
}

// Capture thread: the level of each period, for as long as playback runs.
void EchoCancellationWindow::startRecord()
{
    ZovThread *thread = m_recordThread;
    if (!thread)
        return;
    EchoPcm device;
    if (!device.open(false))
        return;
    std::vector<char> buffer(device.periodFrames * 2, 0);

    m_recordStartMs = GetTickCountMs();
    m_recordReady = 1;
    // Without a playing peer no levels are stored, so the analysis of such a run yields accuracy 0
    // and no delay.
    if (!m_playReady.load() && !waitForPeer(m_playReady, thread)) {
        emit micVolumeChange(0);
        return;
    }
    m_recordStartMs = GetTickCountMs();

    for (qint64 n = 0; !thread->isInterrupted(); ++n) {
        const snd_pcm_sframes_t got = device.transfer(false, buffer.data(), thread);
        if (got == -EINTR)
            break;
        // A failed period is stored with level 0 and not skipped, so levels and times stay the
        // same length and an index still stands for a moment in time.
        int level = 0;
        if (got == -EPIPE) {
            std::fprintf(stderr, "overrun occured\n");
            snd_pcm_prepare(device.pcm);
        } else if (got < 0) {
            std::fprintf(stderr, "error from read: %s\n", snd_strerror(int(got)));
        } else {
            if (snd_pcm_uframes_t(got) != device.periodFrames)
                std::fprintf(stderr, "short read, read %d frames\n", int(got));
            std::vector<qint16> samples(static_cast<size_t>(got));
            // Samples are decoded from bytes as little-endian, whatever the byte order of the
            // processor.
            for (snd_pcm_sframes_t i = 0; i < got; ++i)
                samples[size_t(i)] = qFromLittleEndian<qint16>(buffer.data() + 2 * i);
            level = periodLevel(samples.data(), int(got));
        }
        emit micVolumeChange(level);
        m_recordLevels << level;
        // This is the start of the period counted from the loop's start, whereas playback notes n
        // + 1 because it records the burst that comes next.
        m_recordTimes << int(n * device.periodUs);
        if (n * device.periodUs > kEchoRunUs)
            break;
    }
    emit micVolumeChange(0);
    device.stop(false);
}

int EchoCancellationWindow::periodLevel(const qint16 *samples, int count)
{
    if (count <= 0)
        return 0;
    qint64 sum = 0;
    // Widening to int first matters for -32768, whose magnitude does not fit in 16 bits.
    for (int i = 0; i < count; ++i)
        sum += std::abs(int(samples[i]));
    const double mean = double(sum) / count;
    if (mean <= 0)
        return 0;
    // A mean magnitude of 1000 gives 60, and the largest possible, 32768, gives 90, so the level
    // fits the progress bar's range of 0 to 100. Means below 1 have a negative logarithm and end
    // as 0.
    const int level = int(20 * std::log10(mean));
    return level < 0 ? 0 : level;
}

// Finds the first burst by its level, then lays the known playback schedule over the recording and
// scores how well it fits. Empty or quiet input returns the defaults: accuracy 0, delay -1 and no
// onsets.
EchoCancellationWindow::Analysis EchoCancellationWindow::analyseEchoDelay(const QList<int> &levels,
                                                                          const QList<int> &captureTimes,
                                                                          const QList<int> &playTimes)
{
    Analysis result;
    const int count = levels.size();
    if (count == 0)
        return result;
    qint64 sum = 0;
    for (int level : levels)
        sum += level;
    const int mean = int(sum / count);
    if (mean <= kEchoQuietLevel)
        return result;

    int s = 0;
    // The mean is rounded down and so never exceeds the loudest level; the search always stops at
    // a real entry.
    while (s < count && levels.at(s) < mean)
        ++s;
    // A recording that is loud from its first period is taken to start at the second.
    if (s == 0)
        s = 1;

    // Bursts of 10, 20, 30 ... periods, each followed by 20 of silence: the
    // playback schedule, starting where the first burst was heard.
    QList<float> scores;
    // Each pass handles one burst and its silence. If the first is heard at index 65 with 2000 µs
    // periods, its onset is 130000; the burst covers 65 to 74 and the silence 75 to 94, so a burst
    // of 20 periods is expected at 95, or 190000.
    for (int window = kEchoToneStep; s < count; window += kEchoToneStep) {
        // value() gives 0 when the time list is shorter than the levels; such an onset is not
        // later than a play time and drops out of the delay below.
        result.onsets << captureTimes.value(s);
        int misses = 0;
        for (int i = s; i < s + window && i < count; ++i) {
            if (levels.at(i) < mean - kEchoToneMissDb)
                ++misses;
        }
        // One miss in a window of 10 scores 0.9. Periods beyond the end of the recording are not
        // misses, so a burst cut off by the end is not marked down for its missing part.
        scores << float(window - misses) / window;
        const int t = s + window;
        float silenceScore = 1;
        // If the recording ends with the burst, there is no silence to judge and its score stays
        // 1.
        if (t < count) {
            misses = 0;
            for (int i = t; i < t + kEchoSilencePeriods && i < count; ++i) {
                if (levels.at(i) > mean)
                    ++misses;
            }
            silenceScore = float(kEchoSilencePeriods - misses) / kEchoSilencePeriods;
        }
        scores << silenceScore;
        s = t + kEchoSilencePeriods;
    }
    float total = 0;
    for (float score : scores)
        total += score;
    // Bursts and silences weigh the same whatever their length, so one miss costs more in a short
    // burst than in a long one.
    result.accuracy = scores.isEmpty() ? 0 : total / scores.size();

    // Only pairs whose found onset follows its play onset count; without
    // one there is no delay.
    qint64 delaySum = 0;
    int pairs = 0;
    // The two lists can differ in length, so only bursts present in both are compared, the j-th
    // found with the j-th played.
    const int common = qMin(playTimes.size(), result.onsets.size());
    for (int j = 0; j < common; ++j) {
        if (result.onsets.at(j) > playTimes.at(j)) {
            delaySum += result.onsets.at(j) - playTimes.at(j);
            ++pairs;
        }
    }
    if (pairs == 0)
        return result;
    // The average is cut to whole milliseconds and then raised to the next multiple of 50: 130000
    // µs gives 130, which becomes (130 / 50 + 1) * 50 = 150, while 100 stays 100.
    int delayMs = int(delaySum / pairs / 1000);
    if (delayMs % kEchoDelayStepMs)
        delayMs = (delayMs / kEchoDelayStepMs + 1) * kEchoDelayStepMs;
    result.delayMs = delayMs;
    return result;
}

void EchoCancellationWindow::calcEchoDelay(float &accuracy, int &delayMs)
{
    const Analysis result = analyseEchoDelay(m_recordLevels, m_recordTimes, m_playTimes);
    if (!result.onsets.isEmpty()) {
        // From here on the list holds one time per burst and no longer one per level, so this may
        // be done only once per run. The next start clears it.
        m_recordTimes = result.onsets;
        qDebug("Record times: %llu (%s)", m_recordStartMs, qPrintable(echoJoinTimes(m_recordTimes)));
    }
    accuracy = result.accuracy;
    delayMs = result.delayMs;
}

void EchoCancellationWindow::onPlayFinished()
{
    if (m_playThread) {
        // Deletion is deferred because this slot handles a signal of that very thread object.
        m_playThread->deleteLater();
        m_playThread = nullptr;
    }
    finishRunWhenDone();
}

void EchoCancellationWindow::onRecordFinished()
{
    if (m_recordThread) {
        // Has to be read before the thread is given up; finishRunWhenDone() uses it to tell an
        // aborted run from one with a result to show.
        m_recordInterrupted = m_recordThread->isInterrupted();
        m_recordThread->deleteLater();
        m_recordThread = nullptr;
    }
    finishRunWhenDone();
}

// The play onsets are complete only once playback has ended: the result
// waits for both threads.
void EchoCancellationWindow::finishRunWhenDone()
{
    // Both finished slots come here, in either order; the first finds the other thread still set
    // and leaves the rest to the second.
    if (isRunning())
        return;
    if (m_closing) {
        deleteLater();
        return;
    }
    m_loadingDlg->setVisible(false);
    if (!m_recordInterrupted)
        showResult();
}

void EchoCancellationWindow::showResult()
{
    float accuracy = 0;
    int delayMs = -1;
    calcEchoDelay(accuracy, delayMs);
    // Both conditions are needed: a recording can follow the schedule well and still have no onset
    // later than its play time, which leaves the delay at -1.
    const bool good = accuracy >= kEchoGoodAccuracy && delayMs >= 0;
    qCInfo(lcSetting) << "EchoCancellationWindow: accuracy" << accuracy << "delay" << delayMs << "ms";

    const QString text = tr("Analyzing the echo delay finished, ") + tr("accuracy:")
            + QString::number(double(accuracy) * 100, 'g', 6) + QStringLiteral("%!\n\n")
            + (good ? tr("Do you want to modify the echo delay?") : tr("Analysis failed, please try again!"));
    m_chooseDlg->setButtonVisible(1, true);
    m_chooseDlg->setButtonVisible(2, good);
    m_chooseDlg->setTipsText(text);

    // The window can be closed or deleted while the dialog is open. The guarded pointer tells
    // whether members may still be touched afterwards, and m_inResult tells onBackEvent() to leave
    // the deletion to this method.
    QPointer<EchoCancellationWindow> self(this);
    m_inResult = true;
    const int answer = m_chooseDlg->showModel();
    if (!self)
        return;
    m_inResult = false;
    if (m_closing) {
        deleteLater();
        return;
    }
    // The good flag is tested again, so a failed analysis is never stored, whatever the dialog
    // returns.
    if (answer == 1 && good)
        saveDelay(delayMs);
}

void EchoCancellationWindow::saveDelay(int delayMs)
{
    // Opened from the copy that echoStoreReadPath() picks but saved to the user data below, so a
    // first save does not go to the /zovprofile/ file.
    ZovIniConfig store(echoStoreReadPath(), 0);
    store.setValue(QStringLiteral("AECDelay"), delayMs);
    const QString path = FileSystemService::GetUserDataAbsolutePath(QLatin1String(kEchoStoreFile));
    if (store.saveFile(path, true, true))
        qCInfo(lcSetting) << "EchoCancellationWindow: AECDelay" << delayMs << "saved";
    else
        qCWarning(lcSetting) << "EchoCancellationWindow: cannot save" << path;
}

void EchoCancellationWindow::home()
{
    back();
}

// Ends a run: each thread sees its interrupt within a few periods; one that
// stays blocked is waited for at most 1 s, and the window goes only once
// both have ended.
void EchoCancellationWindow::onBackEvent()
{
    // Set before the interrupts, so that the finished slots delete the window and do not show a
    // result.
    m_closing = true;
    // Cleared at once, so showWindow() creates a new window even while this one still waits for
    // its threads.
    if (s_echoWindow == this)
        s_echoWindow = nullptr;
    for (ZovThread *thread : { m_playThread, m_recordThread }) {
        if (thread) {
            thread->interrupt();
            // The threads are interrupted and awaited in turn, so two blocked ones can hold up the
            // caller for about 2 s.
            if (!thread->wait(kEchoBackWaitMs))
                qCWarning(lcSetting) << "EchoCancellationWindow: a thread is still in the audio device";
        }
    }
    m_loadingDlg->setVisible(false);
    // Ending the dialog lets showResult() continue, and it deletes the window once showModel() has
    // returned.
    if (m_inResult) {
        m_chooseDlg->done(0);
        return;
    }
    // A thread that has ended still counts as running until its queued finished slot clears the
    // pointer. After an interrupted run the deletion therefore comes from finishRunWhenDone(), and
    // this line serves a window with no run.
    if (!isRunning())
        deleteLater();
}
