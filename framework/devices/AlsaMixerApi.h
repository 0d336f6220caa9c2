#pragma once

// The simple-mixer calls of libasound that SoftVolCtrl makes. libasound's
// own calls are used unless another implementation is installed (a machine
// without a sound card has no mixer elements to drive).

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

class AlsaMixerApi
{
public:
    virtual ~AlsaMixerApi();

    virtual int open(snd_mixer_t **mixer) = 0;
    virtual int attach(snd_mixer_t *mixer, const char *card) = 0;
    virtual int registerSimple(snd_mixer_t *mixer) = 0;
    virtual int load(snd_mixer_t *mixer) = 0;
    virtual int close(snd_mixer_t *mixer) = 0;
    virtual snd_mixer_elem_t *findSimple(snd_mixer_t *mixer, const char *name, unsigned index) = 0;

    virtual int playbackVolumeRange(snd_mixer_elem_t *elem, long *min, long *max) = 0;
    virtual bool hasPlaybackChannel(snd_mixer_elem_t *elem, int channel) = 0;
    virtual int playbackVolume(snd_mixer_elem_t *elem, int channel, long *value) = 0;
    virtual int setPlaybackVolumeAll(snd_mixer_elem_t *elem, long value) = 0;

    static AlsaMixerApi *current();
    static void setCurrent(AlsaMixerApi *api);   // nullptr: back to libasound
};
