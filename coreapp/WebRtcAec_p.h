#pragma once

// The echo canceller's C interface of webrtc-audio-processing 0.3: the
// library exports these functions but installs no header for them.

#include <stddef.h>
#include <stdint.h>

extern "C" {

struct AecCore;

enum { kAecNlpConservative = 0, kAecNlpModerate, kAecNlpAggressive };
enum { kAecFalse = 0, kAecTrue };

typedef struct {
    int16_t nlpMode;       // kAecNlpConservative .. kAecNlpAggressive
    int16_t skewMode;      // kAecFalse, kAecTrue
    int16_t metricsMode;   // kAecFalse, kAecTrue
    int delay_logging;     // kAecFalse, kAecTrue
} AecConfig;

void *WebRtcAec_Create();
void WebRtcAec_Free(void *aecInst);
int32_t WebRtcAec_Init(void *aecInst, int32_t sampFreq, int32_t scSampFreq);
int32_t WebRtcAec_BufferFarend(void *aecInst, const float *farend, size_t nrOfSamples);
int32_t WebRtcAec_Process(void *aecInst, const float *const *nearend, size_t num_bands,
                          float *const *out, size_t nrOfSamples, int16_t msInSndCardBuf,
                          int32_t skew);
int WebRtcAec_set_config(void *handle, AecConfig config);
AecCore *WebRtcAec_aec_core(void *handle);
void WebRtcAec_enable_delay_agnostic(AecCore *self, int enable);
void WebRtcAec_enable_extended_filter(AecCore *self, int enable);

} // extern "C"
