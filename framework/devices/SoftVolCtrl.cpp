/*
 * Drives one ALSA mixer element as a volume with mute and a timed fade for larger rises, and reads
 * or writes card controls found by id text. The constructor opens the mixer, and levels reach it
 * through setVolume_direct(), either at once or from ramp ticks. m_volume holds the level asked
 * for, in the element's own units, so it differs from the mixer while muted or ramping. The
 * amixer_* functions use none of this state.
 */
#include "SoftVolCtrl.h"

#include <cerrno>

#include "AlsaMixerApi.h"
#include "SystemHelpers.h"

#include <QDebug>

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdio>

namespace {

// With a 250 ms ramp this gives about ten steps.
const int kRampIntervalMs = 25;
const double kRampLengthMs = 250.0;
const int kMinRampStep = 5;   // rises of this much or less are written at once
const int kMaxChannel = 30;
const char *const kCard = "default";

// Checks that a playback stream can be opened, then releases it at once. For a stream defined with
// ALSA's softvol plugin, opening it also creates its volume control, so the probe has to run
// before the mixer loads its elements.
int probePcm(const char *name)
{
    snd_pcm_t *pcm = nullptr;
    const int err = snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0)
        return err;
    snd_pcm_close(pcm);
    return 0;
}

} // namespace

SoftVolCtrl::SoftVolCtrl(const char *streamName, const char *ctrlName)
    : m_ctrlName(QString::fromLocal8Bit(ctrlName))
    , m_rampTimer(this)
{
    // A failed open leaves the object usable: m_mixer stays null and volume writes do nothing.
    if (ALSAMixerOpen(streamName, ctrlName) != 0) {
        qDebug() << "ALSAMixerOpen filed, stream name:" << streamName << " ctrl name:" << ctrlName;
    } else {
        m_volume = VyrALSADuckMixerGetVolume();
    }
    m_rampTimer.setInterval(kRampIntervalMs);
    connect(&m_rampTimer, &QTimer::timeout, this, &SoftVolCtrl::onAutoVolumeTimer);
}

SoftVolCtrl::~SoftVolCtrl()
{
    m_rampTimer.stop();
    ALSAMixerClose();
}

int SoftVolCtrl::getVolume() const
{
    return m_volume;
}

void SoftVolCtrl::setVolume(int volume, bool smooth)
{
    // While muted only the target is stored. setMute(false) later fades up to it.
    if (m_muted) {
        m_volume = volume;
        return;
    }
    // The level is read from the mixer, not from m_volume, so a rise asked for in the middle of a
    // ramp starts at the level reached so far.
    const int current = VyrALSADuckMixerGetVolume();
    // From 20, a request for 25 is written at once and one for 26 ramps. Drops never ramp.
    if (smooth && volume > current && volume - current > kMinRampStep) {
        m_volume = volume;
        startAutoVolume(current);
        return;
    }
    // A ramp still running would overwrite the new level at its next tick.
    m_rampTimer.stop();
    setVolume_direct(volume);
    m_volume = volume;
}

void SoftVolCtrl::setVolume_direct(int volume)
{
    if (m_mixer)
        VyrALSADuckMixerSetVolume(volume);
}

bool SoftVolCtrl::isMute() const
{
    return m_muted;
}

void SoftVolCtrl::setMute(bool mute)
{
    // The flag must change before setVolume() below, which would otherwise take its muted branch
    // and write nothing. Muting leaves m_volume alone, so the old level can come back.
    m_muted = mute;
    if (mute) {
        m_rampTimer.stop();
        setVolume_direct(0);
    } else {
        setVolume(m_volume, true);
    }
}

// The caller sets m_volume first, as the ticks read it as the end point. Starting a timer that
// already runs begins its interval anew.
void SoftVolCtrl::startAutoVolume(int startVolume)
{
    m_rampStartVolume = startVolume;
    m_rampStartTime = tickCount();
    m_rampTimer.start();
}

void SoftVolCtrl::onAutoVolumeTimer()
{
    const double t = double(qint64(tickCount() - m_rampStartTime));
    // The curve rises fast and flattens towards the end. From 20 to 60 at t = 100 ms, progress is
    // 1 - 0.6^1.5, about 0.535, and the level written is int(41.4) = 41.
    const double progress = 1.0 - std::pow(1.0 - t / kRampLengthMs, 1.5);
    if (progress < 1.0) {
        const double value = m_rampStartVolume + (m_volume - m_rampStartVolume) * progress;
        setVolume_direct(int(value));
        return;
    }
    // 250 ms reached (past it the base is negative and the power not a number)
    m_rampTimer.stop();
    // Writes the exact target, which the truncated steps may not have reached.
    setVolume_direct(m_volume);
}

quint64 SoftVolCtrl::tickCount() const
{
    return GetTickCountMs();
}

// Returns 0, a negative ALSA error, or -1 when no element has the name. The members are set only
// after every step has succeeded, so a failure leaves no half-open mixer behind.
int SoftVolCtrl::ALSAMixerOpen(const char *streamName, const char *ctrlName)
{
    int err = probePcm(streamName);
    if (err < 0)
        return err;
    err = probePcm(kCard);
    if (err < 0)
        return err;

    AlsaMixerApi *api = AlsaMixerApi::current();
    snd_mixer_t *mixer = nullptr;
    err = api->open(&mixer);
    if (err < 0)
        return err;
    // The chain stops at the first failure, so err holds that step's code. Loading comes last
    // because it fills the mixer from the attached card using the registered class.
    if ((err = api->attach(mixer, kCard)) < 0 || (err = api->registerSimple(mixer)) < 0
        || (err = api->load(mixer)) < 0) {
        api->close(mixer);
        return err;
    }
    snd_mixer_elem_t *elem = api->findSimple(mixer, ctrlName, 0);
    if (!elem) {
        api->close(mixer);
        return -1;
    }
    m_mixer = mixer;
    m_elem = elem;
    return 0;
}

void SoftVolCtrl::ALSAMixerClose()
{
    if (m_mixer)
        AlsaMixerApi::current()->close(m_mixer);
    // The element belongs to the mixer and dies with it, so both pointers are cleared together.
    m_mixer = nullptr;
    m_elem = nullptr;
}

// Gives 0 without a mixer, -1 when the range or every channel fails to read, and otherwise the raw
// value of the first readable channel. The range serves only as a check.
int SoftVolCtrl::VyrALSADuckMixerGetVolume()
{
    if (!m_elem || !m_mixer)
        return 0;
    AlsaMixerApi *api = AlsaMixerApi::current();
    long min = 0;
    long max = 0;
    if (api->playbackVolumeRange(m_elem, &min, &max) < 0)
        return -1;
    for (int channel = 0; channel <= kMaxChannel; ++channel) {
        long value = 0;
        if (api->hasPlaybackChannel(m_elem, channel)
            && api->playbackVolume(m_elem, channel, &value) >= 0)
            return int(value);
    }
    return -1;
}

void SoftVolCtrl::VyrALSADuckMixerSetVolume(int volume)
{
    if (!m_elem || !m_mixer)
        return;
    AlsaMixerApi *api = AlsaMixerApi::current();
    long min = 0;
    long max = 0;
    if (api->playbackVolumeRange(m_elem, &min, &max) < 0)
        return;
    // With a range of 0 to 255, a request for 300 writes 255. Callers are not told of the
    // clamping, and m_volume keeps 300.
    long value = volume;
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    api->setPlaybackVolumeAll(m_elem, value);
}

namespace {

// Opens the card's control list and hands every element whose id text
// contains idText to action (with its id text and info); returns the action's
// result for the first match, -ENOENT when none matched, or the ALSA error.
template <typename Action>
int forMatchingElement(const char *card, const char *idText, Action action)
{
    snd_hctl_t *hctl = nullptr;
    int err = snd_hctl_open(&hctl, card, 0);
    if (err < 0) {
        printf("Control %s open error: %s", card, snd_strerror(err));
        return err;
    }
    err = snd_hctl_load(hctl);
    if (err < 0) {
        printf("Control %s local error: %s\n", card, snd_strerror(err));
        snd_hctl_close(hctl);
        return err;
    }
    snd_ctl_elem_id_t *id = nullptr;
    snd_ctl_elem_info_t *info = nullptr;
    // Allocated once outside the loop, since stack memory from alloca is released only when the
    // function returns.
    snd_ctl_elem_id_alloca(&id);
    snd_ctl_elem_info_alloca(&info);
    int result = -ENOENT;
    for (snd_hctl_elem_t *elem = snd_hctl_first_elem(hctl); elem; elem = snd_hctl_elem_next(elem)) {
        err = snd_hctl_elem_info(elem, info);
        if (err < 0) {
            printf("Control %s snd_hctl_elem_info error: %s\n", card, snd_strerror(err));
            snd_hctl_close(hctl);
            return err;
        }
        snd_hctl_elem_get_id(elem, id);
        char *text = snd_ctl_ascii_elem_id_get(id);
        // A substring match: the first element in list order wins, so idText should be specific
        // enough to name just one.
        const bool match = text && idText && strstr(text, idText);
        // The action has to run here, while the text is not yet freed and the element's list is
        // still open.
        if (match)
            result = action(text, elem, info);
        free(text);
        if (match)
            break;
    }
    snd_hctl_close(hctl);
    return result;
}

} // namespace

int SoftVolCtrl::amixer_set_value(const char *idText, const char *value)
{
    return forMatchingElement(kCard, idText, [value](const char *text, snd_hctl_elem_t *,
                                                     snd_ctl_elem_info_t *) {
        // The full id text of the match is passed on, not the caller's fragment, because
        // amixer_cset() parses it into an exact id.
        return amixer_cset(text, value);
    });
}

int SoftVolCtrl::amixer_get_value(const char *idText, char *out)
{
    return forMatchingElement(kCard, idText, [out](const char *, snd_hctl_elem_t *elem,
                                                   snd_ctl_elem_info_t *info) {
        return amixer_cget("", elem, info, out);
    });
}

int SoftVolCtrl::amixer_cset(const char *idText, const char *value)
{
    snd_ctl_elem_id_t *id = nullptr;
    snd_ctl_elem_info_t *info = nullptr;
    snd_ctl_elem_value_t *control = nullptr;
    snd_ctl_elem_id_alloca(&id);
    snd_ctl_elem_info_alloca(&info);
    snd_ctl_elem_value_alloca(&control);

    if (!idText || !value || snd_ctl_ascii_elem_id_parse(id, idText) < 0)
        return -1;
    snd_ctl_t *handle = nullptr;
    if (snd_ctl_open(&handle, kCard, 0) < 0)
        return -1;

    snd_ctl_elem_info_set_id(info, id);
    int err = snd_ctl_elem_info(handle, info);
    if (err >= 0) {
        // Copies back the id as completed by the card, so the value below addresses exactly the
        // element that was looked up.
        snd_ctl_elem_info_get_id(info, id);
        snd_ctl_elem_value_set_id(control, id);
        // The current values are read first because the parser changes only those the text
        // supplies. For a two-channel control, "10" sets the first and keeps the second.
        err = snd_ctl_elem_read(handle, control);
        if (err < 0) {
            printf("snd_ctl_elem_read err\n");
        } else {
            err = snd_ctl_ascii_value_parse(handle, control, info, value);
            if (err < 0) {
                printf("snd_ctl_ascii_value_parse err\n");
            } else {
                err = snd_ctl_elem_write(handle, control);
                if (err < 0)
                    printf("snd_ctl_elem_write err\n");
            }
        }
    }
    snd_ctl_close(handle);
    // A successful write may return a positive number when the value changed, which becomes 0
    // here.
    return err < 0 ? err : 0;
}

int SoftVolCtrl::amixer_cget(const char *space, snd_hctl_elem_t *elem, snd_ctl_elem_info_t *info,
                             char *out)
{
    Q_UNUSED(space);
    if (!elem || !info || !out)
        return -1;
    // A control that cannot be read counts as success, with out left untouched.
    if (!snd_ctl_elem_info_is_readable(info))
        return 0;
    snd_ctl_elem_value_t *control = nullptr;
    snd_ctl_elem_value_alloca(&control);
    int err = snd_hctl_elem_read(elem, control);
    if (err < 0) {
        printf("Control %s element read error: %s\n", kCard, snd_strerror(err));
        return err;
    }
    const snd_ctl_elem_type_t type = snd_ctl_elem_info_get_type(info);
    const unsigned int count = snd_ctl_elem_info_get_count(info);
    for (unsigned int i = 0; i < count; ++i) {
        switch (type) {
        case SND_CTL_ELEM_TYPE_BOOLEAN:
            sprintf(out, "%d", snd_ctl_elem_value_get_boolean(control, i));
            break;
        case SND_CTL_ELEM_TYPE_INTEGER:
            sprintf(out, "%ld", snd_ctl_elem_value_get_integer(control, i));
            break;
        case SND_CTL_ELEM_TYPE_INTEGER64:
            sprintf(out, "%lld", snd_ctl_elem_value_get_integer64(control, i));
            break;
        case SND_CTL_ELEM_TYPE_ENUMERATED:
            // This is the item's index, not its name.
            sprintf(out, "%d", snd_ctl_elem_value_get_enumerated(control, i));
            break;
        case SND_CTL_ELEM_TYPE_BYTES:
            sprintf(out, "%d", snd_ctl_elem_value_get_byte(control, i));
            break;
        default:
            break;
        }
    }
    return 0;
}

void SoftVolCtrl::show_control_id(snd_ctl_elem_id_t *id)
{
    if (!id)
        return;
    char *text = snd_ctl_ascii_elem_id_get(id);
    if (text)
        printf("%s", text);
    // The text was allocated by ALSA for the caller to free, and free() accepts null.
    free(text);
}
