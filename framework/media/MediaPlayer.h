#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTimer>

enum MediaPlayerState {
    MEDIA_STATE_STOPPED   = 0,
    MEDIA_STATE_PLAYING   = 1,
    MEDIA_STATE_PAUSED    = 2,
    MEDIA_STATE_EOF       = 3,
    MEDIA_STATE_NOT_FOUND = 4,
    MEDIA_STATE_ERROR     = 5,
    MEDIA_STATE_NO_STREAM = 6,
    MEDIA_STATE_QUIT      = 7,
};
Q_DECLARE_METATYPE(MediaPlayerState)

enum VideoAspectRatio {
    VIDEO_ASPECT_DEFAULT = 0,
    VIDEO_ASPECT_1       = 1,
    VIDEO_ASPECT_2       = 2,
    VIDEO_ASPECT_3       = 3,
    VIDEO_ASPECT_4       = 4,
};
Q_DECLARE_METATYPE(VideoAspectRatio)

// Front end of the "mplayer" program in slave mode: starts it with the
// music or video command line, writes its commands, reads its answer lines
// and keeps the play state and times. A burst of play requests collapses to
// the last one; failure states are reported 2 s late so that a burst of
// them is reported once.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    void playMusicFile(QString path, int startSecond);
    void playVideoFile(QString path, int startSecond);
    void play();
    void pause();
    void stop();
    void setPlayedTime(int second);
    void quit();

    void setVideoVisible(bool visible);
    bool isVideoVisible() const;
    void setVideoAspectRatio(VideoAspectRatio ratio);
    VideoAspectRatio getVideoAspectRatio() const;
    static int getMplayerAspectRatioNum(VideoAspectRatio ratio);
    void setDisplayGeometry(QRect rect);
    QRect getDisplayGeometry() const;

    MediaPlayerState getPlayState() const;
    int getTotolTime() const;
    int getPlayedTime() const;
    QString getCurMediaFilePath() const;
    void getMusicMetaInfos();
    static QString convertTimeToString(int seconds);

    // How long a request waits for the next one (500 ms) and how late a
    // failed file is reported (2 s); tests shorten them.
    static void setRequestDelay(int milliseconds);
    static void setFailureReportDelay(int milliseconds);
    // How long a music start is waited for before the slow-start wait (500 ms).
    static void setMusicStartWait(int milliseconds);

signals:
    void playStateChange(MediaPlayerState state);
    void playTimeChange(int playedTime, int totolTime);
    void mediaMetaInfoChange(QString metaName, QString metaValue);

private slots:
    void onError(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();
    void onStarted();
    void onStateChanged(QProcess::ProcessState newState);
    void onElapseStateTimeout();
    void onProgramEnding();

protected:
    void timerEvent(QTimerEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    bool writeCommand(QString command);
    void clear();
    void reset();
    void startPlayer(bool video, int startSecond);
    void requestFile(const QString &path);
    void playMediaFile(QString path, int unused = 0);
    void decodedMediaFile();
    void setPlayState(MediaPlayerState state);
    void connectMplayerSlots();
    void postPlayerError();

    int m_totalTime = 0;
    int m_playedTime = 0;
    int m_requestTimerId = 0;
    int m_startSecond = 0;   // for the first load of a new process
    bool m_seeking = false;
    bool m_clearing = false;
    bool m_videoVisible = true;
    bool m_loadPending = false;
    bool m_droppedLongOutput = false;   // logged once per player process
    QRect m_videoRect { 0, 0, 800, 480 };
    QTimer m_stateTimer;
    QString m_curFilePath;
    QProcess *m_process = nullptr;
    quint64 m_generation = 0;   // counts the processes started
    QList<QString> m_requests;
    MediaPlayerState m_state = MEDIA_STATE_STOPPED;
    VideoAspectRatio m_aspectRatio = VIDEO_ASPECT_DEFAULT;

    Q_DISABLE_COPY(MediaPlayer)
};
