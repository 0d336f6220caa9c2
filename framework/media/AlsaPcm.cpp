/*
 * Configures an ALSA PCM through a fixed chain of hardware-parameter calls that stops at the first
 * failure, and brings a stream back after an underrun or suspend. A failing step is reported as a
 * text from one shared table, with the ALSA error code beside it; the same table later turns that
 * text back into the name of the call.
 */
#include "AlsaPcm.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

namespace {

// Each step of the set-up: its failure text and the ALSA call it names.
struct AlsaStep {
    const char *failure;
    const char *call;
};

// The order must match AlsaStepIndex, since alsaSetHardware picks its failure text by that index.
const AlsaStep kAlsaSteps[] = {
    { "snd_pcm_hw_params_malloc failed!", "snd_pcm_hw_params_malloc" },
    { "snd_pcm_hw_params_any failed!", "snd_pcm_hw_params_any" },
    { "snd_pcm_hw_params_set_access failed!", "snd_pcm_hw_params_set_access" },
    { "snd_pcm_hw_params_set_format failed!", "snd_pcm_hw_params_set_format" },
    { "snd_pcm_hw_params_set_channels failed!", "snd_pcm_hw_params_set_channels" },
    { "snd_pcm_hw_params_set_rate_near failed!", "snd_pcm_hw_params_set_rate_near" },
    { "snd_pcm_hw_params_set_periods failed!", "snd_pcm_hw_params_set_periods" },
    { "snd_pcm_hw_params_set_period_size_near failed!", "snd_pcm_hw_params_set_period_size_near" },
    { "snd_pcm_hw_params failed!", "snd_pcm_hw_params" },
};

enum AlsaStepIndex {
    AlsaStepMalloc, AlsaStepAny, AlsaStepAccess, AlsaStepFormat, AlsaStepChannels, AlsaStepRate,
    AlsaStepPeriods, AlsaStepPeriodSize, AlsaStepInstall
};

} // namespace

const char *alsaSetHardware(snd_pcm_t *pcm, snd_pcm_hw_params_t **params, int bitsPerSample,
                            int channels, unsigned int *rate, unsigned int periods, int *error,
                            snd_pcm_uframes_t *periodFrames)
{
    int &err = *error;
    // A non-null *params from an earlier call is reused. snd_pcm_hw_params_any then refills it
    // with the full range the PCM offers, so limits from the earlier set-up do not linger.
    if (!*params && (err = snd_pcm_hw_params_malloc(params)) < 0) {
        *params = nullptr;
        return kAlsaSteps[AlsaStepMalloc].failure;
    }
    snd_pcm_hw_params_t *hw = *params;
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0)
        return kAlsaSteps[AlsaStepAny].failure;
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return kAlsaSteps[AlsaStepAccess].failure;
    // Each depth other than 16 selects U8.
    const snd_pcm_format_t format = bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
    if ((err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0)
        return kAlsaSteps[AlsaStepFormat].failure;
    if ((err = snd_pcm_hw_params_set_channels(pcm, hw, unsigned(channels))) < 0) {
        qDebug("mParam.channels= %d\r\n", channels);
        return kAlsaSteps[AlsaStepChannels].failure;
    }
    if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, rate, nullptr)) < 0)
        return kAlsaSteps[AlsaStepRate].failure;
    if (periods > 0 && (err = snd_pcm_hw_params_set_periods(pcm, hw, periods, 0)) < 0)
        return kAlsaSteps[AlsaStepPeriods].failure;
    // A size of 0 sets no wish and leaves the period size to ALSA.
    if (periodFrames && *periodFrames > 0) {
        int dir = 0;
        if ((err = snd_pcm_hw_params_set_period_size_near(pcm, hw, periodFrames, &dir)) < 0)
            return kAlsaSteps[AlsaStepPeriodSize].failure;
    }
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        return kAlsaSteps[AlsaStepInstall].failure;
    // Read back after the install, also when the size came in as 0, so the caller learns the
    // period really in use.
    if (periodFrames)
        snd_pcm_hw_params_get_period_size(hw, periodFrames, nullptr);
    return nullptr;
}

const char *alsaStepName(const char *failure)
{
    for (const AlsaStep &step : kAlsaSteps) {
        // Compares the characters, not the pointers, so a copied text is found too. A null failure
        // matches nothing and is returned as null.
        if (failure && std::strcmp(step.failure, failure) == 0)
            return step.call;
    }
    return failure;
}

void alsaLogFailure(const char *step, int error)
{
    qDebug("%s %s", step, snd_strerror(error));
}

int alsaRecover(snd_pcm_t *pcm, int error)
{
    int result = error;
    // After a successful prepare the stream is ready but not running; it starts again with the
    // next transfer or an explicit start.
    if (error == -EPIPE) {
        result = snd_pcm_prepare(pcm);
        if (result < 0)
            qDebug("Can't recovery from underrun, prepare failed: %s", snd_strerror(result));
    } else if (error == -ESTRPIPE) {
        // -EAGAIN means the device is still suspended. Each round waits up to 1000 ms, and the
        // number of rounds has no limit, so the caller can block here. Any other resume error
        // falls back to a full prepare.
        while ((result = snd_pcm_resume(pcm)) == -EAGAIN)
            snd_pcm_wait(pcm, 1000);
        if (result < 0) {
            result = snd_pcm_prepare(pcm);
            if (result < 0)
                qDebug("Can't recovery from suspend, prepare failed: %s", snd_strerror(result));
        }
    }
    return result;
}
