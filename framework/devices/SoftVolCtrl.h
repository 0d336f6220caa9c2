#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;
typedef struct _snd_hctl_elem snd_hctl_elem_t;
typedef struct _snd_ctl_elem_info snd_ctl_elem_info_t;
typedef struct _snd_ctl_elem_id snd_ctl_elem_id_t;

// One ALSA soft-volume control (a simple-mixer element of "default"): set at
// once or with a 250 ms rising ramp, muted and unmuted keeping the volume.
// Volumes are the control's raw values, clamped to its playback range.
class SoftVolCtrl : public QObject
{
    Q_OBJECT

public:
    SoftVolCtrl(const char *streamName, const char *ctrlName);
    ~SoftVolCtrl() override;

    int getVolume() const;                    // the target, also while ramping or muted
    void setVolume(int volume, bool smooth);
    void setVolume_direct(int volume);
    bool isMute() const;
    void setMute(bool mute);
    void startAutoVolume(int startVolume);

    int ALSAMixerOpen(const char *streamName, const char *ctrlName);
    void ALSAMixerClose();
    int VyrALSADuckMixerGetVolume();
    void VyrALSADuckMixerSetVolume(int volume);

    // Any control of the ALSA control device "default" by part of its id.
    static int amixer_set_value(const char *idText, const char *value);
    static int amixer_get_value(const char *idText, char *out);
    static int amixer_cset(const char *id, const char *value);
    static int amixer_cget(const char *space, snd_hctl_elem_t *elem, snd_ctl_elem_info_t *info,
                           char *out);
    static void show_control_id(snd_ctl_elem_id_t *id);

public slots:
    void onAutoVolumeTimer();

protected:
    virtual quint64 tickCount() const;   // ramp clock, milliseconds

private:
    bool m_muted = false;
    int m_volume = 0;
    snd_mixer_t *m_mixer = nullptr;
    snd_mixer_elem_t *m_elem = nullptr;
    QString m_ctrlName;
    int m_rampStartVolume = 0;
    quint64 m_rampStartTime = 0;
    QTimer m_rampTimer;   // child, so it follows the object to its thread

    Q_DISABLE_COPY(SoftVolCtrl)
};
