#pragma once

#include <alsa/asoundlib.h>

// The ALSA set-up shared by playback (MediaDecode) and capture (MicCapture).

// Interleaved access, S16_LE (16 bits) or U8, the channel count, the rate
// nearest to *rate (written back) and, when periods > 0, that many periods;
// then the parameters are installed. *params is allocated on first use and
// kept by the caller. Returns null, or the failed step's log text with
// *error set.
const char *alsaSetHardware(snd_pcm_t *pcm, snd_pcm_hw_params_t **params, int bitsPerSample,
                            int channels, unsigned int *rate, unsigned int periods, int *error);

// Logs a failed step with ALSA's text for the error.
void alsaLogFailure(const char *step, int error);

// Brings the PCM back after an underrun (-EPIPE) or a suspend (-ESTRPIPE);
// returns 0 or a negative error, other errors unchanged.
int alsaRecover(snd_pcm_t *pcm, int error);
