#pragma once

#include <QtGlobal>

namespace webrtc {
class AudioFrame;
class AudioProcessing;
} // namespace webrtc

// Voice clean-up over webrtc-audio-processing: noise suppression (high) and
// adaptive analog gain control on 16-bit frames processed in place.
class Webrtc
{
public:
    // Largest frame in bytes: the library frame's 3840 samples.
    static const int kMaxFrameBytes = 3840 * 2;

    Webrtc();
    ~Webrtc();

    // samples per channel = rate * ms / 1000, truncated.
    void SetFrameParam(int sampleRate, int frameMs, int channels);
    // Processes length bytes of samples in place; a null buffer or a length
    // outside 0..kMaxFrameBytes leaves the buffer as it is.
    void FrameProcess(short *samples, int length);

    const webrtc::AudioFrame *frame() const { return m_frame; }

private:
    webrtc::AudioProcessing *m_apm;
    webrtc::AudioFrame *m_frame;

    Q_DISABLE_COPY(Webrtc)
};

// The main program's exported C interface; nothing in the program calls it.
extern "C" {
Q_DECL_EXPORT Webrtc *GetInstance();
Q_DECL_EXPORT void ReleaseInstance(Webrtc *instance);
Q_DECL_EXPORT void SetFrameParam(Webrtc *instance, int sampleRate, int frameMs, int channels);
Q_DECL_EXPORT void FrameProcess(Webrtc *instance, short *samples, int length);

Q_DECL_EXPORT void *WebRtcAecInit();
Q_DECL_EXPORT void WebRtcAecRelease(void *handle);
Q_DECL_EXPORT void SetWebRtcAecParam(void *handle, int sampleRate, int soundCardRate, int unused);
// far, near and out hold 160 samples each; delay: sound-card buffer in ms.
Q_DECL_EXPORT void WebRtcAecFrameProcess(void *handle, const short *far, const short *near,
                                         short *out, short delay);
}
