#pragma once

#include "Thread.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The ALSA playback sink of one audio channel. It is a Thread only by
// descent: its thread is never started.
class MediaDecode : public Thread
{
public:
    explicit MediaDecode(const std::string &deviceName);
    ~MediaDecode() override;

    // Stores the stream's parameters and reopens the device with them,
    // unless paused. Returns false when the parameters are refused.
    bool setMediaParam(int sampleRate, int bitsPerSample, int channels);
    // Frames written, or a negative code (-1 while paused or closed).
    int write(const uint8_t *data, uint32_t length);

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

    bool isOpen() const;
    int sampleRate() const;
    int bitsPerSample() const;
    int channels() const;

    // Parameters the sink plays; anything else is refused.
    static bool validParameters(int sampleRate, int bitsPerSample, int channels);

protected:
    void run() override {}

private:
    int openDevice();
    void closeDevice();
    int recover(int error);

    std::atomic<bool> m_paused{false};
    std::string m_deviceName;
    snd_pcm_t *m_handle = nullptr;
    int m_sampleRate = 16000;
    int m_bitsPerSample = 16;
    int m_channels = 1;
    // Frame size of the PCM as it was opened: parameters stored while paused
    // must not change how the open PCM's data is counted.
    int m_openFrameBytes = 2;

    // Each sink has its own parameter objects, so that sinks opening at the
    // same time on their threads never share them.
    snd_pcm_hw_params_t *m_hwParams = nullptr;
    snd_pcm_sw_params_t *m_swParams = nullptr;
    mutable std::mutex m_lock;
};
