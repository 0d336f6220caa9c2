#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's navigation-voice stream. Playback is not here
// yet: the data is received and dropped; the pause flag is kept for it.
class TTSChannel : public Thread
{
public:
    static TTSChannel *instance();   // created on first use
    static TTSChannel *current();    // null when none exists
    ~TTSChannel() override;

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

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

    std::atomic<bool> m_paused{false};
    std::atomic<SpeechStateCallback> m_speechState{nullptr};
    std::atomic<void *> m_owner{nullptr};
};
