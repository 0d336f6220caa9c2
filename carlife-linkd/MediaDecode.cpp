#include "MediaDecode.h"

#include <QDebug>

#include <cerrno>

namespace {
// Bounds of the audio parameters a phone may announce. Outside them the
// frame size would be zero or nonsense.
const int kMinRate = 4000;
const int kMaxRate = 192000;
const int kMaxChannels = 8;

void logFailure(const char *step, int error)
{
    qDebug("%s %s", step, snd_strerror(error));
}
} // namespace

MediaDecode::MediaDecode(const std::string &deviceName)
    : m_deviceName(deviceName)
{
    qDebug("=== carlife media decode constructor\r");
    qDebug("=== carlife ++ play initDevice ++ \r");
    std::lock_guard<std::mutex> guard(m_lock);
    openDevice();
}

MediaDecode::~MediaDecode()
{
    qDebug("=== carlife media decode destructor\r");
    std::lock_guard<std::mutex> guard(m_lock);
    closeDevice();
    if (m_hwParams)
        snd_pcm_hw_params_free(m_hwParams);
    if (m_swParams)
        snd_pcm_sw_params_free(m_swParams);
}

bool MediaDecode::validParameters(int sampleRate, int bitsPerSample, int channels)
{
    return sampleRate >= kMinRate && sampleRate <= kMaxRate
        && (bitsPerSample == 8 || bitsPerSample == 16)
        && channels >= 1 && channels <= kMaxChannels;
}

bool MediaDecode::setMediaParam(int sampleRate, int bitsPerSample, int channels)
{
    if (!validParameters(sampleRate, bitsPerSample, channels)) {
        qWarning("=== carlife refused audio parameters rate=%d bits=%d channels=%d\r",
                 sampleRate, bitsPerSample, channels);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_sampleRate = sampleRate;
    m_bitsPerSample = bitsPerSample;
    m_channels = channels;
    if (m_paused)
        return true;
    qDebug("==== carlife ++ setMediaParam ++ \r");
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
    if (err >= 0) {
        snd_pcm_close(handle);
        handle = nullptr;
        err = snd_pcm_open(&handle, m_deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    }
    if (err < 0) {
        logFailure("snd_pcm_open failed!", err);
        return 1;
    }

    const char *step = nullptr;
    do {
        if (!m_hwParams && (err = snd_pcm_hw_params_malloc(&m_hwParams)) < 0) {
            m_hwParams = nullptr;
            step = "snd_pcm_hw_params_malloc failed!";
            break;
        }
        if ((err = snd_pcm_hw_params_any(handle, m_hwParams)) < 0) {
            step = "snd_pcm_hw_params_any failed!";
            break;
        }
        if ((err = snd_pcm_hw_params_set_access(handle, m_hwParams, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) {
            step = "snd_pcm_hw_params_set_access failed!";
            break;
        }
        const snd_pcm_format_t format = m_bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
        if ((err = snd_pcm_hw_params_set_format(handle, m_hwParams, format)) < 0) {
            step = "snd_pcm_hw_params_set_format failed!";
            break;
        }
        unsigned int rate = unsigned(m_sampleRate);
        if ((err = snd_pcm_hw_params_set_rate_near(handle, m_hwParams, &rate, nullptr)) < 0) {
            step = "snd_pcm_hw_params_set_rate_near failed!";
            break;
        }
        m_sampleRate = int(rate);
        if ((err = snd_pcm_hw_params_set_channels(handle, m_hwParams, unsigned(m_channels))) < 0) {
            qDebug("mParam.channels= %d\r\n", m_channels);
            step = "snd_pcm_hw_params_set_channels failed!";
            break;
        }
        if ((err = snd_pcm_hw_params(handle, m_hwParams)) < 0) {
            step = "snd_pcm_hw_params failed!";
            break;
        }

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
        if ((err = snd_pcm_sw_params(handle, m_swParams)) < 0) {
            step = "snd_pcm_sw_params failed!";
            break;
        }
    } while (false);

    if (step) {
        logFailure(step, err);
        snd_pcm_close(handle);
        return 1;
    }
    m_handle = handle;
    m_openFrameBytes = m_bitsPerSample * m_channels / 8;
    return 0;
}

int MediaDecode::write(const uint8_t *data, uint32_t length)
{
    if (m_paused)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handle) {
        qDebug("++ mPlaybackHandle NULL ++ \r");
        return -1;
    }
    const uint32_t frameBytes = uint32_t(m_openFrameBytes);
    const snd_pcm_uframes_t frames = frameBytes ? length / frameBytes : 0;
    if (frames == 0)
        return 0;
    const snd_pcm_sframes_t written = snd_pcm_writei(m_handle, data, frames);
    if (written >= 0)
        return int(written);
    qDebug() << "snd_pcm_writei return: " << written << " len: " << length << " frames: " << frames;
    return recover(int(written));
}

// Recovers the PCM after an underrun or a suspend; the chunk is not written again.
int MediaDecode::recover(int error)
{
    int result = error;
    if (error == -EPIPE) {
        result = snd_pcm_prepare(m_handle);
        if (result < 0)
            qDebug("Can't recovery from underrun, prepare failed: %s", snd_strerror(result));
    } else if (error == -ESTRPIPE) {
        while ((result = snd_pcm_resume(m_handle)) == -EAGAIN)
            snd_pcm_wait(m_handle, 1000);
        if (result < 0) {
            result = snd_pcm_prepare(m_handle);
            if (result < 0)
                qDebug("Can't recovery from suspend, prepare failed: %s", snd_strerror(result));
        }
    }
    if (result < 0)
        qDebug("xrun recover failed, error: %d, %s", result, snd_strerror(result));
    return result;
}
