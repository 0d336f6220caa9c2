/*
 * Wraps two separate audio paths behind C functions: noise suppression with gain control in a
 * Webrtc object, and echo cancelling on a bare handle. For the first, the frame format is set once
 * and FrameProcess then copies samples through the shared m_frame. For the second, the order is
 * WebRtcAecInit, SetWebRtcAecParam, any number of frames, then WebRtcAecRelease.
 */
#include "Webrtc.h"

#include "WebRtcAec_p.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// 160 samples are 10 ms at 16 kHz.
const int kAecFrameSamples = 160;
} // namespace

Webrtc::Webrtc()
    : m_apm(webrtc::AudioProcessing::Create())
{
    m_apm->noise_suppression()->Enable(true);
    m_apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
    m_apm->gain_control()->Enable(true);
    m_apm->gain_control()->set_analog_level_limits(0, 255);
    m_apm->gain_control()->set_mode(webrtc::GainControl::kAdaptiveAnalog);
    m_frame = new webrtc::AudioFrame;
}

Webrtc::~Webrtc()
{
    delete m_frame;
    delete m_apm;
}

void Webrtc::SetFrameParam(int sampleRate, int frameMs, int channels)
{
    m_frame->sample_rate_hz_ = sampleRate;
    // For example, 11025 Hz and 10 ms give 110.25, stored as 110 samples per channel.
    const int samples = int(double(sampleRate) * frameMs / 1000);   // toward zero
    m_frame->samples_per_channel_ = size_t(samples);
    m_frame->num_channels_ = channels;
}

void Webrtc::FrameProcess(short *samples, int length)
{
    // The length counts bytes, not samples: 160 mono samples are 320. The upper bound keeps the
    // copy inside the frame's fixed array.
    if (!samples || length < 0 || length > kMaxFrameBytes)
        return;
    std::memcpy(m_frame->data_, samples, size_t(length));
    m_apm->ProcessStream(m_frame);
    std::memcpy(samples, m_frame->data_, size_t(length));
}

Webrtc *GetInstance()
{
    // Not a singleton: each call makes a new object, which the caller must give back through
    // ReleaseInstance.
    return new Webrtc;
}

void ReleaseInstance(Webrtc *instance)
{
    delete instance;
}

void SetFrameParam(Webrtc *instance, int sampleRate, int frameMs, int channels)
{
    instance->SetFrameParam(sampleRate, frameMs, channels);
}

void FrameProcess(Webrtc *instance, short *samples, int length)
{
    instance->FrameProcess(samples, length);
}

void *WebRtcAecInit()
{
    void *handle = WebRtcAec_Create();
    if (!handle)
        std::printf("WebRtcAec_Create failed.\n");
    return handle;
}

void WebRtcAecRelease(void *handle)
{
    WebRtcAec_Free(handle);
}

void SetWebRtcAecParam(void *handle, int sampleRate, int soundCardRate, int)
{
    if (WebRtcAec_Init(handle, sampleRate, soundCardRate) < 0) {
        std::printf("WebRtcAec_Init failed.\n");
        return;
    }
    // The configuration needs an initialised handle, so nothing below runs after a failed Init.
    AecCore *core = WebRtcAec_aec_core(handle);
    WebRtcAec_enable_delay_agnostic(core, 1);
    WebRtcAec_enable_extended_filter(core, 1);

    AecConfig config;
    config.nlpMode = kAecNlpModerate;
    config.skewMode = kAecFalse;
    config.metricsMode = kAecTrue;
    config.delay_logging = kAecFalse;
    WebRtcAec_set_config(handle, config);
    std::printf("SetWebRtcAecParam nlpMode:%d, skewMode:%d, delay_logging:%d.\n",
                config.nlpMode, config.skewMode, config.delay_logging);
}

void WebRtcAecFrameProcess(void *handle, const short *far, const short *near, short *out,
                           short delay)
{
    if (!handle)
        return;
    float farFloat[kAecFrameSamples];
    float nearFloat[kAecFrameSamples];
    float outFloat[kAecFrameSamples];
    // The floats keep the 16-bit scale and are not brought down to -1..1.
    for (int i = 0; i < kAecFrameSamples; ++i) {
        farFloat[i] = far[i];
        nearFloat[i] = near[i];
    }
    // The far frame goes in ahead of the near frame it is to be cancelled from. Both inputs are
    // already copied, so out may be the same buffer as near.
    WebRtcAec_BufferFarend(handle, farFloat, kAecFrameSamples);
    const float *nearBands[] = { nearFloat };
    float *outBands[] = { outFloat };
    WebRtcAec_Process(handle, nearBands, 1, outBands, kAecFrameSamples, delay, 0);
    // Truncated toward zero; the low 16 bits kept. The canceller can give
    // NaN for some inputs, and C++ defines no int for it nor for a value past
    // int's range: those become 0, as the x86 and ARM conversions give for NaN.
    for (int i = 0; i < kAecFrameSamples; ++i) {
        // The comparison is false for NaN, which selects 0. Otherwise -1.7 becomes -1, and 40000
        // wraps to -25536.
        const float value = outFloat[i];
        out[i] = std::fabs(value) < 2147483648.0f ? short(int(value)) : short(0);
    }
}
