/*
 * Drives an external mplayer process through its standard input and turns its output lines into
 * play states and times. A play call starts the process if none runs, queues the path and loads it
 * at once or after a short delay; the queue entry stays until the player answers for that file.
 * Answers are parsed in onReadyReadStandardOutput(), which updates the times and passes states to
 * setPlayState() for signalling. Process failures are posted as events carrying a generation
 * number, so they are handled later and dropped if that process has been replaced. Starting,
 * writing and quitting block the calling thread for bounded times.
 */
#include "MediaPlayer.h"

#include "TiedProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QRegExp>
#include <QTimerEvent>

// The default level lets this category's warnings through and suppresses its debug output.
Q_LOGGING_CATEGORY(lcZovMediaPlayer, "zov.media.player", QtInfoMsg)

namespace {

// The non-const delays are shared by all players and can be changed through the static setters.
int s_requestDelayMs = 500;
const int kPostponeMs = 150;
// Together with kPostponeMs this bounds the extra wait to 2 x 150 = 300 ms.
const int kMaxPostpones = 2;
int s_failureReportMs = 2000;
const int kWriteTimeoutMs = 500;
int s_musicStartMs = 500;
const int kVideoStartMs = 30000;
const int kQuitWaitMs = 5000;
const qint64 kMaxLine = 4096;
// Qt leaves the numbers from QEvent::User (1000) up to applications.
const QEvent::Type kPlayerErrorEvent = QEvent::Type(1100);

// Postponements of the request timer, shared by every player.
int s_postponeCount = 0;

// A failure of one player process, named by its generation: handled only
// while that process is still the current one.
class PlayerErrorEvent : public QEvent
{
public:
    explicit PlayerErrorEvent(quint64 generation)
        : QEvent(kPlayerErrorEvent), m_generation(generation)
    {
    }
    quint64 generation() const { return m_generation; }

private:
    const quint64 m_generation;
};

// Answers start their line: a file's name or tag text that holds one
// further on is not an answer.
QRegExp &lengthPattern()
{
    // The digits end at the decimal point: "ANS_LENGTH=245.30" yields 245. The static object also
    // stores its last match, so cap() must be read before the next indexIn(), and the patterns
    // must not be used from two threads at once.
    static QRegExp re(QStringLiteral("^ANS_LENGTH=(\\d+)"));
    return re;
}

QRegExp &percentPattern()
{
    static QRegExp re(QStringLiteral("^ANS_PERCENT_POSITION=(\\d+\\.\\d+)"));
    return re;
}

QRegExp &timePattern()
{
    static QRegExp re(QStringLiteral("^ANS_TIME_POSITION=(\\d+)"));
    return re;
}

QRegExp &pausePattern()
{
    static QRegExp re(QStringLiteral("^ANS_pause=(yes|no)"));
    return re;
}

// The player reads a quoted argument up to the next double quote and a
// command up to the line end: a name with either (or a trailing backslash,
// which would escape the closing quote) cannot be passed whole and could
// smuggle in further commands.
bool isSafeSlaveArgument(const QString &path)
{
    return !path.contains(QLatin1Char('"')) && !path.contains(QLatin1Char('\n'))
           && !path.contains(QLatin1Char('\r')) && !path.contains(QChar(0))
           && !path.endsWith(QLatin1Char('\\'));
}

} // namespace

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
{
    // Registration lets the enum types travel in queued signal connections.
    qRegisterMetaType<MediaPlayerState>("MediaPlayerState");
    qRegisterMetaType<VideoAspectRatio>("VideoAspectRatio");
    // One start gives one report, and starting it again while it runs restarts the wait.
    m_stateTimer.setSingleShot(true);
    connect(&m_stateTimer, &QTimer::timeout, this, &MediaPlayer::onElapseStateTimeout);
    // An idle player ignores the end of its input: it would outlive a
    // program stopped by a signal.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MediaPlayer::onProgramEnding);
}

MediaPlayer::~MediaPlayer()
{
    // The process has no parent and belongs to this object until clear() hands it to
    // deleteLater(). QProcess kills a program still running when it is destroyed.
    delete m_process;
}

// The command must bring its own line end. True means the bytes left within 500 ms, not that the
// player accepted them. Output can arrive while this waits, so onReadyReadStandardOutput() may run
// inside this call.
bool MediaPlayer::writeCommand(QString command)
{
    if (!m_process || m_process->state() != QProcess::Running)
        return false;
    bool written = false;
    try {
        m_process->write(command.toLocal8Bit());
        written = m_process->waitForBytesWritten(kWriteTimeoutMs);
        qDebug().noquote() << QStringLiteral("Write Command:%1 Writed:%2").arg(command.trimmed()).arg(written ? 1 : 0);
    } catch (...) {
        qWarning() << "MediaPlayer Write Command Crashed!";
        return false;
    }
    return written;
}

// Ends the current process and forgets all requests, blocking for up to about 5.5 s: 500 ms for
// the write and 5 s for the exit.
void MediaPlayer::clear()
{
    if (m_clearing)
        return;
    m_clearing = true;
    if (m_process) {
        QProcess *process = m_process;
        // Goes before the quit command: answers arriving during that write would otherwise still
        // change state and emit signals.
        disconnect(process, &QProcess::readyReadStandardOutput, this, &MediaPlayer::onReadyReadStandardOutput);
        writeCommand(QStringLiteral("quit\n"));
        // Cut before the wait, so that the intended end is not taken for a failure. The write
        // above still needed m_clearing for that.
        disconnect(process, nullptr, this, nullptr);
        const bool quitted = process->waitForFinished(kQuitWaitMs);
        qDebug() << "Wait mplayer quit:" << (quitted ? "true" : "false");
        m_process = nullptr;
        // Deferred because the call may come from a slot running on a signal of this very process.
        process->deleteLater();
    }
    // Set without a signal: quit() emits the state itself, and customEvent() replaces it with the
    // error state.
    m_state = MEDIA_STATE_QUIT;
    m_playedTime = 0;
    m_totalTime = 0;
    m_curFilePath.clear();
    m_requests.clear();
    m_startSecond = 0;
    m_clearing = false;
}

void MediaPlayer::reset()
{
    clear();
    m_videoVisible = true;
    m_process = new TiedProcess;
    // Error events of the previous process carry the older number: one posted under 3 is ignored
    // once this is 4.
    ++m_generation;
    m_droppedLongOutput = false;
    // Error output is merged into standard output, so failure messages reach the same line parser
    // as the answers.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connectMplayerSlots();
}

void MediaPlayer::connectMplayerSlots()
{
    connect(m_process, &QProcess::started, this, &MediaPlayer::onStarted, Qt::UniqueConnection);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this, &MediaPlayer::onFinished, Qt::UniqueConnection);
    connect(m_process, &QProcess::errorOccurred, this, &MediaPlayer::onError, Qt::UniqueConnection);
    connect(m_process, &QProcess::stateChanged, this, &MediaPlayer::onStateChanged, Qt::UniqueConnection);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MediaPlayer::onReadyReadStandardOutput,
            Qt::UniqueConnection);
    connect(m_process, &QProcess::readyReadStandardError, this, &MediaPlayer::onReadyReadStandardError,
            Qt::UniqueConnection);
}

void MediaPlayer::startPlayer(bool video, int startSecond)
{
    reset();
    // The demuxer's messages (errors aside) are left out: its "Clip info"
    // prints the file's tags as they are, line breaks included, and a tag
    // line could pass for one of the lines read below.
    QStringList args;
    if (video) {
        // QRect::right() is left + width - 1, so the 1 has to be added back: the default rectangle
        // has right 799 and bottom 479 and gives "800x480+0+0".
        const int width = m_videoRect.right() - m_videoRect.left() + 1;
        const int height = m_videoRect.bottom() - m_videoRect.top() + 1;
        args << QStringLiteral("-slave") << QStringLiteral("-idle") << QStringLiteral("-quiet")
             << QStringLiteral("-msglevel") << QStringLiteral("demux=1")
             << QStringLiteral("-framedrop") << QStringLiteral("-nocache") << QStringLiteral("-geometry")
             << QStringLiteral("%1x%2+%3+%4").arg(width).arg(height).arg(m_videoRect.left()).arg(m_videoRect.top())
             << QStringLiteral("-vo") << QStringLiteral("customfb")
             << QStringLiteral("-aspect_ratio") << QString::number(getMplayerAspectRatioNum(m_aspectRatio))
             << QStringLiteral("-ao") << QStringLiteral("alsa");
        m_videoVisible = true;
    } else {
        args << QStringLiteral("-slave") << QStringLiteral("-idle") << QStringLiteral("-quiet")
             << QStringLiteral("-msglevel") << QStringLiteral("demux=1")
             << QStringLiteral("-ao") << QStringLiteral("alsa") << QStringLiteral("-novideo")
             << QStringLiteral("-vo") << QStringLiteral("null");
    }
    // "-ss" would hold for every file the process loads: the start second
    // goes to the first file only, as a seek after its load.
    m_startSecond = qMax(startSecond, 0);
    qDebug().nospace() << "Start mplayer " << args.join(QLatin1Char(' '));
    m_process->start(QStringLiteral("mplayer"), args, QIODevice::ReadWrite);
    if (!m_process)
        return;
    // A music start can block for up to 500 ms here plus 30 s in the slow-start wait below.
    m_process->waitForStarted(video ? kVideoStartMs : s_musicStartMs);
    // Commands are refused until the player runs: a start slower than the
    // short wait (a busy unit) would lose the file requested with it.
    if (m_process->state() == QProcess::Starting) {
        qCWarning(lcZovMediaPlayer) << "the player is slow to start; waiting for it";
        m_process->waitForStarted(kVideoStartMs);
    }
}

// The start second counts only if a process is started here; a player already running ignores it
// and keeps the command line it was started with, be it for music or video.
void MediaPlayer::playMusicFile(QString path, int startSecond)
{
    if (!m_process || m_process->state() != QProcess::Running)
        startPlayer(false, startSecond);
    requestFile(path);
}

void MediaPlayer::playVideoFile(QString path, int startSecond)
{
    if (!m_process || m_process->state() != QProcess::Running)
        startPlayer(true, startSecond);
    requestFile(path);
}

void MediaPlayer::requestFile(const QString &path)
{
    m_playedTime = 0;
    m_totalTime = 0;
    m_requests.append(path);
    // A single entry means that no earlier request is waiting, so the file loads without delay.
    // With A, B and C requested in quick succession, A loads at once, B and C each restart the
    // timer, and only C loads when it fires.
    if (m_requests.size() == 1) {
        playMediaFile(path);
        return;
    }
    // Qt timers repeat until killed; overwriting the id of a running one would leave it firing
    // with nothing able to stop it.
    if (m_requestTimerId)
        killTimer(m_requestTimerId);
    m_requestTimerId = startTimer(s_requestDelayMs);
}

void MediaPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_requestTimerId || m_requestTimerId == 0)
        return;
    killTimer(m_requestTimerId);
    m_requestTimerId = 0;
    // pause(), stop() and clear() empty the queue but leave the timer running, so it can fire with
    // nothing to load.
    if (m_requests.isEmpty()) {
        s_postponeCount = 0;
        return;
    }
    // The previous load has no answer yet, so it gets up to two more waits. After that the new
    // file is loaded regardless, 500 + 300 = 800 ms after the last request.
    if (m_loadPending && s_postponeCount < kMaxPostpones) {
        ++s_postponeCount;
        m_requestTimerId = startTimer(kPostponeMs);
        return;
    }
    s_postponeCount = 0;
    const QString last = m_requests.last();
    // The file stays queued until decodedMediaFile() removes it, so that a request made meanwhile
    // is delayed and not loaded at once.
    m_requests = { last };
    playMediaFile(last);
}

void MediaPlayer::playMediaFile(QString path, int)
{
    // A failure report still waiting belongs to the previous file and is dropped.
    m_stateTimer.stop();
    m_curFilePath = path;
    const int startSecond = m_startSecond;
    // Taken once: later files loaded by the same process start from the beginning.
    m_startSecond = 0;
    const bool usable = !path.isEmpty() && QFile::exists(path);
    if (usable && !isSafeSlaveArgument(path))
        qCWarning(lcZovMediaPlayer) << "refused a file name the player cannot take whole:" << path;
    if (usable && isSafeSlaveArgument(path)) {
        if (!writeCommand(QStringLiteral("loadfile \"%1\"\n").arg(path)))
            return;
        if (startSecond > 0) {
            // Makes the parser skip the next time answer, which may still give the position before
            // the seek.
            m_seeking = true;
            writeCommand(QStringLiteral("seek %1 2\n").arg(startSecond));
        }
        m_playedTime = 0;
        m_totalTime = 0;
        m_loadPending = true;
        // The state changes as soon as the command is written; if the player cannot open the file,
        // its output line corrects the state later.
        setPlayState(MEDIA_STATE_PLAYING);
        emit playTimeChange(0, 0);
        return;
    }
    // Ends the file playing until now. Listeners get the stopped state at once if the command goes
    // out, while the not-found state follows after the report delay.
    stop();
    m_playedTime = 0;
    m_totalTime = 0;
    setPlayState(MEDIA_STATE_NOT_FOUND);
    m_requests.removeAll(path);
    emit playTimeChange(0, 0);
}

// The first sign that the player has dealt with the file, be it a length, an end or a failure,
// closes the pending load; later calls return early. Just one queue entry is removed, so the same
// path requested twice stays queued once.
void MediaPlayer::decodedMediaFile()
{
    if (!m_loadPending)
        return;
    m_requests.removeOne(m_curFilePath);
    m_loadPending = false;
}

void MediaPlayer::onReadyReadStandardOutput()
{
    // The process is checked on each turn because a slot connected to the signals below may call
    // quit(), which clears the pointer. Incomplete lines stay buffered until their line end
    // arrives.
    while (m_process && m_process->canReadLine()) {
        QByteArray bytes = m_process->readLine();
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        const QString line = QString::fromLocal8Bit(bytes);

        if (lengthPattern().indexIn(line) >= 0) {
            m_totalTime = lengthPattern().cap(1).toInt();
            decodedMediaFile();
            emit playTimeChange(m_playedTime, m_totalTime);
            continue;
        }
        // Percent answers are recognised and dropped; the position comes from the time answers.
        if (percentPattern().indexIn(line) >= 0)
            continue;
        if (timePattern().indexIn(line) >= 0) {
            if (m_seeking) {
                m_seeking = false;
                continue;
            }
            m_playedTime = timePattern().cap(1).toInt();
            emit playTimeChange(m_playedTime, m_totalTime);
            continue;
        }
        if (pausePattern().indexIn(line) >= 0) {
            setPlayState(pausePattern().cap(1).contains(QLatin1String("no")) ? MEDIA_STATE_PLAYING
                                                                              : MEDIA_STATE_PAUSED);
            continue;
        }

        if (line.startsWith(QLatin1String("EOF code: 1"))) {
            qDebug() << line.trimmed();
            setPlayState(MEDIA_STATE_EOF);
            decodedMediaFile();
        } else if (line.startsWith(QLatin1String("File not found"))) {
            qDebug() << line.trimmed();
            setPlayState(MEDIA_STATE_NOT_FOUND);
            decodedMediaFile();
        } else if (line.startsWith(QLatin1String("incorrect streams"))
                   || line.startsWith(QLatin1String("No stream found"))) {
            qDebug() << line.trimmed();
            setPlayState(MEDIA_STATE_NO_STREAM);
            decodedMediaFile();
        } else if (line.startsWith(QLatin1String("Exiting...(Fatal error)"))) {
            qDebug() << line.trimmed();
            decodedMediaFile();
            // Posted, not handled here: clear() would take the process away in the middle of this
            // loop.
            postPlayerError();
        }
    }
    // The answers read here are short lines: output without a line break
    // past kMaxLine is no answer and would otherwise stay buffered (and be
    // searched again on every read) for as long as the player runs.
    if (m_process && !m_process->canReadLine() && m_process->bytesAvailable() > kMaxLine) {
        const qint64 dropped = m_process->readAll().size();
        if (!m_droppedLongOutput) {
            m_droppedLongOutput = true;
            qCWarning(lcZovMediaPlayer) << "player output without a line break, dropped" << dropped << "bytes";
        }
    }
}

void MediaPlayer::setPlayState(MediaPlayerState state)
{
    // The state is stored at once, so getPlayState() can show a failure up to 2 s before the
    // signal does. Each further failure restarts that wait.
    m_state = state;
    qDebug() << "setPlayState:" << int(state);
    if (state == MEDIA_STATE_NOT_FOUND || state == MEDIA_STATE_ERROR || state == MEDIA_STATE_NO_STREAM) {
        m_stateTimer.start(s_failureReportMs);
        return;
    }
    // Emitted even when the state is unchanged; callers use this to confirm the old state after a
    // failed command.
    emit playStateChange(state);
}

void MediaPlayer::setRequestDelay(int milliseconds)
{
    s_requestDelayMs = milliseconds;
}

void MediaPlayer::setFailureReportDelay(int milliseconds)
{
    s_failureReportMs = milliseconds;
}

void MediaPlayer::setMusicStartWait(int milliseconds)
{
    s_musicStartMs = milliseconds;
}

void MediaPlayer::onElapseStateTimeout()
{
    qDebug() << "onElapseStateTimeout:" << int(m_state) << QDateTime::currentMSecsSinceEpoch();
    m_stateTimer.stop();
    // Sends the state held when the timer fires, which need not be the one that started it.
    emit playStateChange(m_state);
}

void MediaPlayer::onProgramEnding()
{
    // Kept because clear() nulls the member. The object is still valid below, since its deferred
    // deletion needs the event loop, which does not run in between.
    QProcess *process = m_process;
    clear();
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kQuitWaitMs);
    }
}

// Every kind of process error is treated alike. If mplayer cannot be started, this runs inside
// startPlayer(), the load is then refused by writeCommand(), and the posted event sets the error
// state once the event loop runs.
void MediaPlayer::onError(QProcess::ProcessError error)
{
    qDebug() << "\n\nMeiaPlay Process onError:" << int(error);
    postPlayerError();
}

void MediaPlayer::postPlayerError()
{
    // The event must come from the heap, because Qt takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(this, new PlayerErrorEvent(m_generation));
}

void MediaPlayer::customEvent(QEvent *event)
{
    if (event->type() != kPlayerErrorEvent)
        return;
    // A crash comes as an error and as an end; a process cleared or
    // replaced since (quit, a new player) is not failed again.
    if (!m_process || static_cast<PlayerErrorEvent *>(event)->generation() != m_generation)
        return;
    // Has to come before the error state, as it sets the quit state. It also nulls the process, so
    // a second event for the same crash stops at the check above.
    clear();
    setPlayState(MEDIA_STATE_ERROR);
}

void MediaPlayer::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug() << "MeiaPlay Process onFinished" << exitCode << int(exitStatus);
    // The player catches crash and termination signals and exits with a
    // code of its own, which Qt reports as an end, not an error. Only
    // clear() ends it on purpose.
    if (sender() == m_process && m_process && !m_clearing)
        postPlayerError();
}

void MediaPlayer::onReadyReadStandardError()
{
    qDebug() << "MeiaPlay Process onReadyReadStandardError";
}

void MediaPlayer::onStarted()
{
}

void MediaPlayer::onStateChanged(QProcess::ProcessState)
{
}

void MediaPlayer::play()
{
    if (m_state != MEDIA_STATE_PAUSED)
        return;
    // If the command fails, the unchanged state is emitted again, so that listeners can undo a
    // display already switched.
    setPlayState(writeCommand(QStringLiteral("u\n")) ? MEDIA_STATE_PLAYING : m_state);
}

void MediaPlayer::pause()
{
    // Emptied even when nothing is playing: a file still waiting for the request timer would
    // otherwise start after the pause.
    m_requests.clear();
    if (m_state != MEDIA_STATE_PLAYING)
        return;
    setPlayState(writeCommand(QStringLiteral("pausing_keep_force pause\n")) ? MEDIA_STATE_PAUSED : m_state);
}

// Stops the file but not the process, which idles and takes the next file without a new start.
void MediaPlayer::stop()
{
    m_requests.clear();
    setPlayState(writeCommand(QStringLiteral("stop\n")) ? MEDIA_STATE_STOPPED : m_state);
}

void MediaPlayer::setPlayedTime(int second)
{
    if (m_state != MEDIA_STATE_PLAYING && m_state != MEDIA_STATE_PAUSED)
        return;
    // Set before the command, since answers can be read while it is being written. m_playedTime
    // itself changes only with a later time answer.
    m_seeking = true;
    // A plain command resumes a paused player: the prefix keeps it paused.
    writeCommand(m_state == MEDIA_STATE_PAUSED ? QStringLiteral("pausing_keep_force seek %1 2\n").arg(second)
                                               : QStringLiteral("seek %1 2\n").arg(second));
}

void MediaPlayer::quit()
{
    // This leaves the quit state unannounced; the next call emits it.
    clear();
    setPlayState(MEDIA_STATE_QUIT);
}

void MediaPlayer::setVideoVisible(bool visible)
{
    // Remembered even without a running player, but reset() sets it back to true for each new
    // process.
    m_videoVisible = visible;
    writeCommand(visible ? QStringLiteral("pausing_keep_force takevideo\n")
                         : QStringLiteral("pausing_keep_force giveupvideo\n"));
}

bool MediaPlayer::isVideoVisible() const
{
    return m_videoVisible;
}

void MediaPlayer::setVideoAspectRatio(VideoAspectRatio ratio)
{
    // The running player is told at once, and the stored value goes on the command line of the
    // next video start.
    m_aspectRatio = ratio;
    writeCommand(QStringLiteral("pausing_keep_force change_aspect_ratio %1\n").arg(getMplayerAspectRatioNum(ratio)));
}

VideoAspectRatio MediaPlayer::getVideoAspectRatio() const
{
    return m_aspectRatio;
}

int MediaPlayer::getMplayerAspectRatioNum(VideoAspectRatio ratio)
{
    // The player's numbers do not follow the enum: VIDEO_ASPECT_1 is sent as 5 and VIDEO_ASPECT_4
    // as 1. The default and unknown values give 0.
    switch (ratio) {
    case VIDEO_ASPECT_1: return 5;
    case VIDEO_ASPECT_2: return 3;
    case VIDEO_ASPECT_3: return 4;
    case VIDEO_ASPECT_4: return 1;
    default: return 0;
    }
}

void MediaPlayer::setDisplayGeometry(QRect rect)
{
    // Used on the command line only, so a running player keeps its old geometry until the next
    // video start.
    m_videoRect = rect;
}

QRect MediaPlayer::getDisplayGeometry() const
{
    return m_videoRect;
}

MediaPlayerState MediaPlayer::getPlayState() const
{
    return m_state;
}

int MediaPlayer::getTotolTime() const
{
    // In whole seconds, and 0 from the request until the player has answered with the length.
    return m_totalTime;
}

int MediaPlayer::getPlayedTime() const
{
    return m_playedTime;
}

QString MediaPlayer::getCurMediaFilePath() const
{
    return m_curFilePath;
}

void MediaPlayer::getMusicMetaInfos()
{
    writeCommand(QStringLiteral("get_meta_title\n"));
    writeCommand(QStringLiteral("get_meta_artist\n"));
    writeCommand(QStringLiteral("get_meta_album\n"));
}

QString MediaPlayer::convertTimeToString(int seconds)
{
    // 3725 s is 1 h, 2 min and 5 s and gives "01:02:05"; below one hour the first part is left
    // out, so 245 s gives "04:05".
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours, 2, 10, QLatin1Char('0'))
            .arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}
