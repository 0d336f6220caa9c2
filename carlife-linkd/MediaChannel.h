#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

class MediaDecode;
namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's media (music) stream and plays it
// through its own ALSA sink.
class MediaChannel : public Thread
{
public:
    static MediaChannel *instance();   // created on first use
    static MediaChannel *current();    // null when none exists
    ~MediaChannel() override;

    void setPaused(bool paused);
    bool isPaused() const;
    MediaDecode *sink() const { return m_sink; }

protected:
    void run() override;

private:
    MediaChannel();

    static void onInit(CommonUtilH::AudioInitParameter *param);
    static void onData(uint8_t *data, uint32_t length);
    static void onPause();
    static void onResume();

    MediaDecode *m_sink = nullptr;
};
