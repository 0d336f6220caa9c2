#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's media (music) stream. Playback is not here
// yet: the data is received and dropped; the pause flag is kept for it.
class MediaChannel : public Thread
{
public:
    static MediaChannel *instance();   // created on first use
    static MediaChannel *current();    // null when none exists
    ~MediaChannel() override;

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

protected:
    void run() override;

private:
    MediaChannel();

    static void onInit(CommonUtilH::AudioInitParameter *param);
    static void onData(uint8_t *data, uint32_t length);
    static void onPause();
    static void onResume();

    std::atomic<bool> m_paused{false};
};
