#pragma once

#include "Thread.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The microphone thread of a link: records the head unit's microphone
// through ALSA and sends it to the phone for voice recognition.
class MicCapture : public Thread
{
public:
    static MicCapture *instance();   // created on first use
    static MicCapture *current();    // null when none exists
    ~MicCapture() override;

    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }

    // Reads one block into the block buffer: frames read or a negative code.
    int readBlock();
    bool isOpen() const;
    int bytesPerBlock() const { return m_bytesPerBlock; }
    int framesPerBlock() const { return m_framesPerBlock; }

    static const int kFramesPerBlock = 512;
    static const int kSendBytes = 1024;      // what the phone takes per message
    static const int kBufferBytes = 4096;

protected:
    void run() override;

private:
    MicCapture();
    int initDevice();
    int recover(int error);
    void pause(int milliseconds);

    snd_pcm_t *m_handle = nullptr;
    std::string m_deviceName{"default"};
    int m_bytesPerBlock = 0;
    int m_framesPerBlock = 0;
    int m_sampleRate = 16000;
    int m_bitsPerSample = 16;
    int m_channels = 1;
    struct {
        uint8_t audio[kBufferBytes];
        int length;
    } m_block{};
    std::atomic<bool> m_paused{true};

    snd_pcm_hw_params_t *m_hwParams = nullptr;
    mutable std::mutex m_lock;
};
