#pragma once

#include <alsa/asoundlib.h>

// The one ALSA PCM set-up of the system: the CarLife daemon's playback
// (MediaDecode) and capture (MicCapture) and the echo-delay calibration.
// Callers link ALSA themselves for the transfer calls.

// Interleaved access, S16_LE (16 bits) or U8, the channel count, the rate
// nearest to *rate (written back), when periods > 0 that many periods and,
// when periodFrames points to a size > 0, the period size nearest to it
// (written back); then the parameters are installed. *params is allocated
// on first use and kept by the caller. Returns null, or the failed step's
// log text ("<ALSA call> failed!") with *error set.
const char *alsaSetHardware(snd_pcm_t *pcm, snd_pcm_hw_params_t **params, int bitsPerSample,
                            int channels, unsigned int *rate, unsigned int periods, int *error,
                            snd_pcm_uframes_t *periodFrames = nullptr);

// The ALSA call named by a failure text of alsaSetHardware
// ("snd_pcm_hw_params_set_access" for "snd_pcm_hw_params_set_access failed!");
// the text itself when it is not one of them.
const char *alsaStepName(const char *failure);

// Logs a failed step with ALSA's text for the error.
void alsaLogFailure(const char *step, int error);

// Brings the PCM back after an underrun (-EPIPE) or a suspend (-ESTRPIPE);
// returns 0 or a negative error, other errors unchanged.
int alsaRecover(snd_pcm_t *pcm, int error);
