#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

class MediaDecode;
namespace CommonUtilH { struct AudioInitParameter; }

// The thread that receives the phone's voice-recognition stream and plays it
// through its own ALSA sink.
class VRChannel : public Thread
{
public:
    static VRChannel *instance();   // created on first use
    static VRChannel *current();    // null when none exists
    ~VRChannel() override;

    void setPaused(bool paused);
    bool isPaused() const;
    MediaDecode *sink() const { return m_sink; }

protected:
    void run() override;

private:
    VRChannel();

    static void onInit(CommonUtilH::AudioInitParameter *param);
    static void onData(uint8_t *data, uint32_t length);
    static void onStop();

    MediaDecode *m_sink = nullptr;
};
