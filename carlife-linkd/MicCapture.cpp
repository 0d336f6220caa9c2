/*
 * Records fixed blocks from an ALSA device and sends them to the phone until a stop is asked for
 * or a send fails. When no audio can be read it sends silence at the same pace, and it retries a
 * closed device with growing gaps. The mutex guards the handle and its setup; initDevice() and
 * recover() expect the caller to hold it. Capture starts out paused, so nothing is sent before
 * setPaused(false).
 */
#include "MicCapture.h"

#include "AlsaPcm.h"
#include "CCarLifeLib.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <time.h>
#include <unistd.h>

namespace {
std::mutex micCaptureLock;
std::atomic<MicCapture *> micCaptureInstance{nullptr};

// A closed device is opened again at most this often, backing off to the
// longest gap while it keeps failing.
const int kFirstRetryMs = 1000;
const int kLongestRetryMs = 16000;

// Monotonic time, so setting the system clock neither delays nor hastens the next open.
qint64 nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

MicCapture *MicCapture::instance()
{
    std::lock_guard<std::mutex> guard(micCaptureLock);
    if (!micCaptureInstance.load()) {
        qDebug("=== carlife new MicCapture\r");
        micCaptureInstance = new MicCapture;
    }
    return micCaptureInstance.load();
}

MicCapture *MicCapture::current()
{
    return micCaptureInstance.load();
}

MicCapture::MicCapture()
{
    qDebug("=== carlife mic channel constructor\r");
    qDebug("=== carlife ++ mic initDevice ++ \r");
    std::lock_guard<std::mutex> guard(m_lock);
    // A failure here is not final: run() tries again while the handle is null.
    initDevice();
}

MicCapture::~MicCapture()
{
    qDebug("=== carlife mic channel destructor\r");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_handle) {
            snd_pcm_close(m_handle);
            m_handle = nullptr;
        }
        if (m_hwParams)
            snd_pcm_hw_params_free(m_hwParams);
        m_hwParams = nullptr;
    }
    MicCapture *self = this;
    micCaptureInstance.compare_exchange_strong(self, nullptr);
}

bool MicCapture::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_handle != nullptr;
}

int MicCapture::initDevice()
{
    qDebug("=== carlife create capture\r");
    if (m_handle) {
        qDebug("=== carlife have capture\r");
        return 0;
    }
    snd_pcm_t *handle = nullptr;
    int err = snd_pcm_open(&handle, m_deviceName.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (err < 0) {
        alsaLogFailure("snd_pcm_open failed!", err);
        return -1;
    }
    unsigned int rate = unsigned(m_sampleRate);
    const char *step = alsaSetHardware(handle, &m_hwParams, m_bitsPerSample, m_channels, &rate, 8, &err);
    if (step) {
        alsaLogFailure(step, err);
        snd_pcm_close(handle);
        return -1;
    }
    snd_pcm_prepare(handle);
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    // Both sizes are only logged; the block stays at kFramesPerBlock whatever period the device
    // chose.
    snd_pcm_hw_params_get_buffer_size(m_hwParams, &bufferSize);
    snd_pcm_hw_params_get_period_size(m_hwParams, &periodSize, nullptr);
    qDebug("bufferSize=%d periodSize=%d\n", int(bufferSize), int(periodSize));
    qDebug("frames=%d\n", int(periodSize));
    m_framesPerBlock = kFramesPerBlock;
    // 16 / 8 * 512 * 1 = 1024 bytes, which equals kSendBytes and fits the 4096-byte buffer.
    m_bytesPerBlock = m_bitsPerSample / 8 * kFramesPerBlock * m_channels;
    m_handle = handle;
    return 0;
}

int MicCapture::readBlock()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared before each read, so a failed read leaves silence and a short one is padded with it.
    // run() relies on this, as it sends the buffer either way.
    std::memset(&m_block, 0, sizeof(m_block));
    if (!m_handle)
        return -1;
    // Waits for audio with the lock held, so isOpen() on another thread may wait too; 512 frames
    // at 16000 Hz last 32 ms.
    const snd_pcm_sframes_t frames = snd_pcm_readi(m_handle, m_block.audio, snd_pcm_uframes_t(m_framesPerBlock));
    if (frames > 0) {
        m_block.length = m_bytesPerBlock;
        return int(frames);
    }
    if (frames < 0)
        return recover(int(frames));
    return -1;   // nothing to read: treated as a failed read
}

int MicCapture::recover(int error)
{
    // Even after a successful recovery the original negative code is returned, as this block holds
    // no audio. The next readBlock() uses the recovered device.
    alsaRecover(m_handle, error);
    return error;
}

// Sleeps in short steps so that a stop request is seen soon.
void MicCapture::pause(int milliseconds)
{
    while (milliseconds > 0 && !isStopped()) {
        // 32 ms is slept as 10 + 10 + 10 + 2, with the stop flag checked before each step.
        const int step = std::min(milliseconds, 10);
        ::usleep(useconds_t(step) * 1000);
        milliseconds -= step;
    }
}

void MicCapture::run()
{
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    int retryMs = kFirstRetryMs;
    qint64 nextOpen = 0;
    while (!isStopped()) {
        // The device stays open during a pause; only reading and sending stop.
        if (m_paused) {
            ::usleep(10 * 1000);
            continue;
        }
        // isOpen() takes and releases the lock itself, so it must be called before the guard
        // below: the mutex is not recursive.
        if (!isOpen() && nowMs() >= nextOpen) {
            // A device that failed to open is tried again now and then, not
            // on every block.
            std::lock_guard<std::mutex> guard(m_lock);
            if (initDevice() != 0) {
                nextOpen = nowMs() + retryMs;
                // Repeated failures give gaps of 1000, 2000, 4000, 8000 and then 16000 ms; a
                // successful open goes back to 1000.
                retryMs = std::min(retryMs * 2, kLongestRetryMs);
            } else {
                retryMs = kFirstRetryMs;
            }
        }
        const int frames = readBlock();
        // A full kSendBytes goes out whatever was read. A result of -1 ends the thread.
        if (lib->sendVRRecordData(m_block.audio, kSendBytes, 0) == -1) {
            qDebug("=== carlife sendVRRecordData failed and exited\r");
            return;
        }
        // 512 * 1000 / 16000 gives 32 ms. m_framesPerBlock is still 0 if the device has never
        // opened, and the constant is used then.
        if (frames < 0) {
            // Silence went out in place of the block: keep the pace of a real
            // block instead of flooding the phone.
            pause(m_framesPerBlock > 0 ? m_framesPerBlock * 1000 / m_sampleRate
                                       : kFramesPerBlock * 1000 / m_sampleRate);
        }
    }
    qDebug("=== carlife mic exited\r");
}
