#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

class MediaDecode;
namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's navigation-voice stream and plays it
// through its own ALSA sink.
class TTSChannel : public Thread
{
public:
    static TTSChannel *instance();   // created on first use
    static TTSChannel *current();    // null when none exists
    ~TTSChannel() override;

    void setPaused(bool paused);
    bool isPaused() const;
    MediaDecode *sink() const { return m_sink; }

    void setSpeechStateCallback(SpeechStateCallback callback, void *owner)
    {
        m_owner = owner;
        m_speechState = callback;
    }

protected:
    void run() override;

private:
    TTSChannel();

    static void onInit(CommonUtilH::AudioInitParameter *param);
    static void onData(uint8_t *data, uint32_t length);
    static void onStop();
    void speechState(int state);

    MediaDecode *m_sink = nullptr;
    std::atomic<SpeechStateCallback> m_speechState{nullptr};
    std::atomic<void *> m_owner{nullptr};
};
