/*
 * Keeps named volume elements in memory and answers the mixer calls from them. A caller opens,
 * attaches, registers and loads, then looks up an element by name and passes the handle it gets to
 * the volume calls. Each of the four set-up steps can be made to return a chosen error, while
 * volume writes change the element and are logged with a time.
 */
#include "FakeMixer.h"

#include "SystemHelpers.h"

#include <cerrno>

QList<long> FakeMixer::Element::values() const
{
    QList<long> list;
    for (const Write &w : writes)
        list << w.value;
    return list;
}

FakeMixer::FakeMixer()
    : clock(GetTickCountMs)
{
    AlsaMixerApi::setCurrent(this);
}

FakeMixer::~FakeMixer()
{
    // Installs null, not the object that was current before, so nested fakes do not restore each
    // other.
    AlsaMixerApi::setCurrent(nullptr);
}

FakeMixer::Element &FakeMixer::addElement(const QString &name, long min, long max, long volume,
                                          int channels)
{
    // An existing name is reused: its range and channels are replaced, but its recorded writes and
    // rangeFails stay.
    Element &e = m_elements[name];
    e.min = min;
    e.max = max;
    e.channels = QVector<long>(channels, volume);
    return e;
}

FakeMixer::Element *FakeMixer::element(const QString &name)
{
    auto it = m_elements.find(name);
    return it == m_elements.end() ? nullptr : &it->second;
}

int FakeMixer::open(snd_mixer_t **mixer)
{
    if (m_failStep == OpenStep)
        return m_failError;
    // The handle is a made-up non-null number, 0x1001 for the first open, and must not be
    // dereferenced.
    ++m_opened;
    *mixer = reinterpret_cast<snd_mixer_t *>(quintptr(0x1000 + m_opened));
    return 0;
}

int FakeMixer::attach(snd_mixer_t *, const char *card)
{
    if (m_failStep == AttachStep)
        return m_failError;
    m_card = QString::fromLatin1(card);
    return 0;
}

int FakeMixer::registerSimple(snd_mixer_t *)
{
    return m_failStep == RegisterStep ? m_failError : 0;
}

int FakeMixer::load(snd_mixer_t *)
{
    return m_failStep == LoadStep ? m_failError : 0;
}

int FakeMixer::close(snd_mixer_t *)
{
    ++m_closed;
    return 0;
}

snd_mixer_elem_t *FakeMixer::findSimple(snd_mixer_t *, const char *name, unsigned index)
{
    if (index != 0)
        return nullptr;
    Element *e = element(QString::fromLatin1(name));
    // The element's own address serves as the handle, which the volume calls cast back; an unknown
    // name gives null.
    return reinterpret_cast<snd_mixer_elem_t *>(e);
}

int FakeMixer::playbackVolumeRange(snd_mixer_elem_t *elem, long *min, long *max)
{
    auto *e = reinterpret_cast<Element *>(elem);
    if (e->rangeFails)
        return -EINVAL;
    *min = e->min;
    *max = e->max;
    return 0;
}

bool FakeMixer::hasPlaybackChannel(snd_mixer_elem_t *elem, int channel)
{
    auto *e = reinterpret_cast<Element *>(elem);
    return channel >= 0 && channel < e->channels.size();
}

int FakeMixer::playbackVolume(snd_mixer_elem_t *elem, int channel, long *value)
{
    auto *e = reinterpret_cast<Element *>(elem);
    if (channel < 0 || channel >= e->channels.size())
        return -EINVAL;
    *value = e->channels.at(channel);
    return 0;
}

int FakeMixer::setPlaybackVolumeAll(snd_mixer_elem_t *elem, long value)
{
    auto *e = reinterpret_cast<Element *>(elem);
    e->channels.fill(value);
    e->writes << Write{value, clock()};
    return 0;
}
