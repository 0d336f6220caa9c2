/*
 * Declares an in-memory mixer that a test fills with elements, lets the code under test drive
 * through the overridden calls, and then inspects. Set-up and inspection share the same Element
 * objects, so a reference from addElement shows later volume writes directly.
 */
#pragma once

#include "AlsaMixerApi.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <map>

// Simple-mixer elements without a sound card: installs itself as the mixer
// calls of SoftVolCtrl while it lives and records every volume written and
// when (by its clock).
class FakeMixer : public AlsaMixerApi
{
public:
    struct Write {
        long value;
        quint64 timeMs;
    };
    struct Element {
        long min = 0;
        long max = 100;
        QVector<long> channels;   // current volume per playback channel
        // Makes playbackVolumeRange return -EINVAL and leave the outputs untouched.
        bool rangeFails = false;
        QList<Write> writes;

        QList<long> values() const;
    };
    enum Step { NoFailure, OpenStep, AttachStep, RegisterStep, LoadStep };

    FakeMixer();
    ~FakeMixer() override;

    Element &addElement(const QString &name, long min, long max, long volume, int channels = 2);
    Element *element(const QString &name);

    // The failure lasts until failAt is called again, for example with NoFailure. The error is
    // returned unchanged, so it must already have the sign the caller expects.
    void failAt(Step step, int error) { m_failStep = step; m_failError = error; }
    // Called on each volume write; a test may replace it to control the times, but it must not be
    // left empty.
    std::function<quint64()> clock;

    int opened() const { return m_opened; }
    int closed() const { return m_closed; }
    QString attachedCard() const { return m_card; }

    int open(snd_mixer_t **mixer) override;
    int attach(snd_mixer_t *mixer, const char *card) override;
    int registerSimple(snd_mixer_t *mixer) override;
    int load(snd_mixer_t *mixer) override;
    int close(snd_mixer_t *mixer) override;
    snd_mixer_elem_t *findSimple(snd_mixer_t *mixer, const char *name, unsigned index) override;
    int playbackVolumeRange(snd_mixer_elem_t *elem, long *min, long *max) override;
    bool hasPlaybackChannel(snd_mixer_elem_t *elem, int channel) override;
    int playbackVolume(snd_mixer_elem_t *elem, int channel, long *value) override;
    int setPlaybackVolumeAll(snd_mixer_elem_t *elem, long value) override;

private:
    std::map<QString, Element> m_elements;   // nodes keep their address
    Step m_failStep = NoFailure;
    int m_failError = 0;
    int m_opened = 0;
    int m_closed = 0;
    QString m_card;
};
