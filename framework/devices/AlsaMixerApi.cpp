/*
 * Passes each simple-mixer call on to libasound and holds the one process-wide pointer that
 * decides which implementation callers get from current(). A mixer handle must go back to the
 * implementation that opened it, so setCurrent() belongs before a mixer is opened or after it is
 * closed. The pointer has no lock.
 */
#include "AlsaMixerApi.h"

#include <alsa/asoundlib.h>

namespace {

class LibAsoundMixerApi : public AlsaMixerApi
{
public:
    int open(snd_mixer_t **mixer) override { return snd_mixer_open(mixer, 0); }
    int attach(snd_mixer_t *mixer, const char *card) override
    {
        return snd_mixer_attach(mixer, card);
    }
    int registerSimple(snd_mixer_t *mixer) override
    {
        // The two null arguments ask for the default registration and decline the class handle. It
        // must precede load(), or the loaded mixer has no simple elements to find.
        return snd_mixer_selem_register(mixer, nullptr, nullptr);
    }
    int load(snd_mixer_t *mixer) override { return snd_mixer_load(mixer); }
    int close(snd_mixer_t *mixer) override { return snd_mixer_close(mixer); }
    snd_mixer_elem_t *findSimple(snd_mixer_t *mixer, const char *name, unsigned index) override
    {
        snd_mixer_selem_id_t *sid = nullptr;
        // The id lives on this call's stack and needs no free. Index tells apart elements that
        // share a name.
        snd_mixer_selem_id_alloca(&sid);
        snd_mixer_selem_id_set_index(sid, index);
        snd_mixer_selem_id_set_name(sid, name);
        return snd_mixer_find_selem(mixer, sid);
    }
    int playbackVolumeRange(snd_mixer_elem_t *elem, long *min, long *max) override
    {
        return snd_mixer_selem_get_playback_volume_range(elem, min, max);
    }
    bool hasPlaybackChannel(snd_mixer_elem_t *elem, int channel) override
    {
        return snd_mixer_selem_has_playback_channel(
                   elem, static_cast<snd_mixer_selem_channel_id_t>(channel)) != 0;
    }
    int playbackVolume(snd_mixer_elem_t *elem, int channel, long *value) override
    {
        return snd_mixer_selem_get_playback_volume(
            elem, static_cast<snd_mixer_selem_channel_id_t>(channel), value);
    }
    int setPlaybackVolumeAll(snd_mixer_elem_t *elem, long value) override
    {
        return snd_mixer_selem_set_playback_volume_all(elem, value);
    }
};

LibAsoundMixerApi g_libAsound;
AlsaMixerApi *g_api = &g_libAsound;

} // namespace

AlsaMixerApi::~AlsaMixerApi() = default;

AlsaMixerApi *AlsaMixerApi::current()
{
    return g_api;
}

void AlsaMixerApi::setCurrent(AlsaMixerApi *api)
{
    // The pointer is borrowed: an installed implementation must outlive its use here.
    g_api = api ? api : &g_libAsound;
}
