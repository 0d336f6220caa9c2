/*
 * Configures an ALSA PCM and revives it after an interruption, for either stream direction. A
 * set-up step that fails ends the sequence at once and hands its text back, which alsaLogFailure
 * can print together with the error code. The caller owns both the PCM and the parameter block.
 */
#include "AlsaPcm.h"

#include <QDebug>

#include <cerrno>

const char *alsaSetHardware(snd_pcm_t *pcm, snd_pcm_hw_params_t **params, int bitsPerSample,
                            int channels, unsigned int *rate, unsigned int periods, int *error)
{
    int &err = *error;
    // The block is allocated only while the caller's pointer is null, so repeated set-ups reuse
    // it.
    if (!*params && (err = snd_pcm_hw_params_malloc(params)) < 0) {
        *params = nullptr;
        return "snd_pcm_hw_params_malloc failed!";
    }
    snd_pcm_hw_params_t *hw = *params;
    // Refills the block with everything the device can do, which clears choices left from an
    // earlier set-up before the steps below narrow it again.
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0)
        return "snd_pcm_hw_params_any failed!";
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return "snd_pcm_hw_params_set_access failed!";
    // A sample size other than 16 selects U8.
    const snd_pcm_format_t format = bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0)
        return "snd_pcm_hw_params_set_format failed!";
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(channels))) < 0) {
        qDebug("mParam.channels= %d\r\n", channels);
        return "snd_pcm_hw_params_set_channels failed!";
    }
    if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, rate, nullptr)) < 0)
        return "snd_pcm_hw_params_set_rate_near failed!";
    // Direction 0 asks for exactly this number of periods; with periods at 0 the device's own
    // choice stands.
    if (periods > 0 && (err = snd_pcm_hw_params_set_periods(pcm, hw, periods, 0)) < 0)
        return "snd_pcm_hw_params_set_periods failed!";
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        return "snd_pcm_hw_params failed!";
    return nullptr;
}

void alsaLogFailure(const char *step, int error)
{
    qDebug("%s %s", step, snd_strerror(error));
}

int alsaRecover(snd_pcm_t *pcm, int error)
{
    int result = error;
    // ALSA reports a capture overrun with the same code, and preparing the PCM again clears
    // either.
    if (error == -EPIPE) {
        result = snd_pcm_prepare(pcm);
        if (result < 0)
            qDebug("Can't recovery from underrun, prepare failed: %s", snd_strerror(result));
    } else if (error == -ESTRPIPE) {
        // -EAGAIN means that the suspend is still in force, so each retry first waits up to 1000
        // ms.
        while ((result = snd_pcm_resume(pcm)) == -EAGAIN)
            snd_pcm_wait(pcm, 1000);
        // Not every driver can resume; preparing the PCM afresh is the fallback.
        if (result < 0) {
            result = snd_pcm_prepare(pcm);
            if (result < 0)
                qDebug("Can't recovery from suspend, prepare failed: %s", snd_strerror(result));
        }
    }
    return result;
}
