#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <QObject>

#include <atomic>

namespace CommonUtilH { struct VideoEncoderInitDone; }

// The thread that receives the phone's command messages and passes the
// resulting events to the link wrapper. Handles the encoder-ready report,
// foreground, background, desktop and the phone leaving the session.
class CmdChannel : public QObject, public Thread
{
    Q_OBJECT

public:
    static CmdChannel *instance();   // created on first use
    static CmdChannel *current();    // null when none exists
    ~CmdChannel() override;

    void setMusicStateCallback(MusicStateCallback callback, void *owner);
    void setEventCallback(EventCallback callback, void *owner);
    void setDialNumberCallback(DialNumberCallback callback, void *owner);
    void setMediaInfoCallback(MediaInfoCallback callback, void *owner);

    void raiseEvent(int code);

protected:
    void run() override;

private:
    CmdChannel();

    static void onEncoderInitDone(CommonUtilH::VideoEncoderInitDone *done);
    static void onForeground();
    static void onBackground();
    static void onGoToDeskTop();
    static void onMdExit();

    std::atomic<MusicStateCallback> m_musicState{nullptr};
    std::atomic<EventCallback> m_event{nullptr};
    std::atomic<DialNumberCallback> m_dialNumber{nullptr};
    std::atomic<MediaInfoCallback> m_mediaInfo{nullptr};
    std::atomic<void *> m_owner{nullptr};
};
