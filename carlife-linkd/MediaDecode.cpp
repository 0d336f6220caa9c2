/*
 * Plays PCM chunks through one ALSA device. New parameters are checked, stored and then applied by
 * closing and reopening the device, and write() turns bytes into whole frames and recovers the PCM
 * after an error. One mutex guards the handle and the parameters; openDevice(), closeDevice() and
 * recover() expect the caller to hold it. The paused flag is atomic, so it can change without the
 * lock.
 */
#include "MediaDecode.h"

#include "AlsaPcm.h"

#include <QDebug>

#include <cerrno>

namespace {
// Bounds of the audio parameters a phone may announce. Outside them the
// frame size would be zero or nonsense.
const int kMinRate = 4000;
const int kMaxRate = 192000;
const int kMaxChannels = 8;

} // namespace

MediaDecode::MediaDecode(const std::string &deviceName)
    : m_deviceName(deviceName)
{
    qDebug("=== carlife media decode constructor\r");
    qDebug("=== carlife ++ play initDevice ++ \r");
    std::lock_guard<std::mutex> guard(m_lock);
    // A failure is not reported here: the handle stays null, write() returns -1, and the next
    // setMediaParam() accepted while not paused tries again.
    openDevice();
}

MediaDecode::~MediaDecode()
{
    qDebug("=== carlife media decode destructor\r");
    std::lock_guard<std::mutex> guard(m_lock);
    closeDevice();
    // The parameter objects survive closeDevice() and are used again by the next open, so they are
    // freed only here.
    if (m_hwParams)
        snd_pcm_hw_params_free(m_hwParams);
    if (m_swParams)
        snd_pcm_sw_params_free(m_swParams);
}

bool MediaDecode::validParameters(int sampleRate, int bitsPerSample, int channels)
{
    // These limits keep a frame between 1 byte (8 bits, 1 channel) and 16 bytes (16 bits, 8
    // channels).
    return sampleRate >= kMinRate && sampleRate <= kMaxRate
        && (bitsPerSample == 8 || bitsPerSample == 16)
        && channels >= 1 && channels <= kMaxChannels;
}

bool MediaDecode::setMediaParam(int sampleRate, int bitsPerSample, int channels)
{
    // Checked before anything is stored, so a refused set leaves both the parameters and the open
    // device as they were.
    if (!validParameters(sampleRate, bitsPerSample, channels)) {
        qWarning("=== carlife refused audio parameters rate=%d bits=%d channels=%d\r",
                 sampleRate, bitsPerSample, channels);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_sampleRate = sampleRate;
    m_bitsPerSample = bitsPerSample;
    m_channels = channels;
    // The open PCM keeps its old format here, which is why write() counts with m_openFrameBytes
    // and not with the stored values. These are used at the next open.
    if (m_paused)
        return true;
    qDebug("==== carlife ++ setMediaParam ++ \r");
    // The close must come first, since openDevice() returns at once while a handle is set. A
    // failed reopen still ends in true here; isOpen() tells the difference.
    closeDevice();
    openDevice();
    qDebug("==== carlife -- setMediaParam -- \r");
    return true;
}

bool MediaDecode::isOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_handle != nullptr;
}

int MediaDecode::sampleRate() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sampleRate;
}

int MediaDecode::bitsPerSample() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bitsPerSample;
}

int MediaDecode::channels() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channels;
}

void MediaDecode::closeDevice()
{
    if (!m_handle)
        return;
    qDebug("=== carlife  ++ decode snd_pcm_close 0x%x ++\r\n", unsigned(quintptr(m_handle)));
    snd_pcm_close(m_handle);
    qDebug("=== carlife  -- decode snd_pcm_close 0x%x--\r\n", unsigned(quintptr(m_handle)));
    m_handle = nullptr;
}

// Opens the device with the stored parameters: 0, or 1 with the handle unchanged.
int MediaDecode::openDevice()
{
    qDebug("=== carlife create playback\r");
    if (m_handle) {
        qDebug("=== carlife have playback\r");
        return 0;
    }
    snd_pcm_t *handle = nullptr;
    int err = snd_pcm_open(&handle, m_deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    // The first handle is closed unused. The one that gets configured comes from the second open,
    // whose result replaces the first in err.
    if (err >= 0) {
        snd_pcm_close(handle);
        handle = nullptr;
        err = snd_pcm_open(&handle, m_deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    }
    if (err < 0) {
        alsaLogFailure("snd_pcm_open failed!", err);
        return 1;
    }

    const char *step = nullptr;
    // The body runs once. A failing step stores its name and breaks out to the common clean-up
    // below, which logs it and closes the handle.
    do {
        unsigned int rate = unsigned(m_sampleRate);
        step = alsaSetHardware(handle, &m_hwParams, m_bitsPerSample, m_channels, &rate, 0, &err);
        if (step)
            break;
        // The rate was passed by address, so the value left there by alsaSetHardware() becomes the
        // stored one and sampleRate() may differ from what was asked.
        m_sampleRate = int(rate);

        if (!m_swParams && (err = snd_pcm_sw_params_malloc(&m_swParams)) < 0) {
            m_swParams = nullptr;
            step = "snd_pcm_sw_params_malloc failed! ";
            break;
        }
        if ((err = snd_pcm_sw_params_current(handle, m_swParams)) < 0) {
            step = "snd_pcm_sw_params_current failed! ";
            break;
        }
        snd_pcm_uframes_t bufferSize = 0;
        snd_pcm_uframes_t periodSize = 0;
        if ((err = snd_pcm_hw_params_get_buffer_size(m_hwParams, &bufferSize)) < 0) {
            step = "snd_pcm_hw_params_get_buffer_size failed! ";
            break;
        }
        if ((err = snd_pcm_hw_params_get_period_size(m_hwParams, &periodSize, nullptr)) < 0) {
            step = "snd_pcm_hw_params_get_period_size failed! ";
            break;
        }
        // Rounded down to whole periods: a buffer of 4096 frames with periods of 1000 gives 4096 /
        // 1000 * 1000 = 4000. Playback starts once that many frames are queued. A period of zero
        // would divide by zero, so the buffer size is used then.
        const snd_pcm_uframes_t threshold = periodSize ? bufferSize / periodSize * periodSize : bufferSize;
        if ((err = snd_pcm_sw_params_set_start_threshold(handle, m_swParams, threshold)) < 0) {
            step = "snd_pcm_sw_params_set_start_threshold failed! ";
            break;
        }
        if ((err = snd_pcm_sw_params_set_stop_threshold(handle, m_swParams, threshold)) < 0) {
            step = "snd_pcm_sw_params_set_stop_threshold failed! ";
            break;
        }
        if ((err = snd_pcm_sw_params_set_silence_threshold(handle, m_swParams, 0)) < 0) {
            step = "snd_pcm_sw_params_set_silence_threshold failed! ";
            break;
        }
        if ((err = snd_pcm_sw_params_set_silence_size(handle, m_swParams, threshold)) < 0) {
            step = "snd_pcm_sw_params_set_silence_size failed! ";
            break;
        }
        // The settings above exist only in m_swParams until this call hands them to the device.
        if ((err = snd_pcm_sw_params(handle, m_swParams)) < 0) {
            step = "snd_pcm_sw_params failed!";
            break;
        }
    } while (false);

    if (step) {
        alsaLogFailure(step, err);
        snd_pcm_close(handle);
        return 1;
    }
    // Set only after every step has worked, so a non-null m_handle means a configured PCM.
    m_handle = handle;
    m_openFrameBytes = m_bitsPerSample * m_channels / 8;
    return 0;
}

int MediaDecode::write(const uint8_t *data, uint32_t length)
{
    // Tested before the lock is taken, so a paused sink returns at once even while the device is
    // being reopened.
    if (m_paused)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle) {
        qDebug("++ mPlaybackHandle NULL ++ \r");
        return -1;
    }
    const uint32_t frameBytes = uint32_t(m_openFrameBytes);
    // Only whole frames are played: 1023 bytes at 4 bytes per frame give 255 frames, and the last
    // 3 bytes are dropped.
    const snd_pcm_uframes_t frames = frameBytes ? length / frameBytes : 0;
    if (frames == 0)
        return 0;
    // The PCM was opened in blocking mode, so this can wait for room in the buffer. The lock is
    // held meanwhile, and setMediaParam() and the getters wait with it.
    const snd_pcm_sframes_t written = snd_pcm_writei(m_handle, data, frames);
    if (written >= 0)
        return int(written);
    qDebug() << "snd_pcm_writei return: " << written << " len: " << length << " frames: " << frames;
    return recover(int(written));
}

// Recovers the PCM after an underrun or a suspend; the chunk is not written again.
int MediaDecode::recover(int error)
{
    const int result = alsaRecover(m_handle, error);
    if (result < 0)
        qDebug("xrun recover failed, error: %d, %s", result, snd_strerror(result));
    return result;
}
