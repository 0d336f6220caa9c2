/*
 * Receives the phone's music, navigation and voice recognition streams and feeds each to its own
 * MediaDecode sink. A channel's thread registers static handlers with the library and then calls
 * the receive operation of its kind in a loop; the init handler sets the sink's format and the
 * data handler writes the samples. The handlers carry no object pointer, so they find their
 * channel through a table of current instances, which the factory fills and the destructor clears.
 */
#include "AudioChannel.h"

#include "CCarLifeLib.h"
#include "MediaDecode.h"

#include <QDebug>

#include <mutex>

using CCarLifeLibH::CCarLifeLib;

namespace {

// What sets the three channels apart; log lines are the daemon's own.
struct ChannelRow {
    const char *created;         // on first use
    const char *device;          // ALSA sink
    const char *constructed;
    const char *destroyed;
    const char *sinkDeleting;    // around the sink's deletion, or null
    const char *sinkDeleted;
    const char *runStart;
    const char *runReady;
    const char *runEnded;
    const char *initLabel;       // before " init sampleRate ..."
    const char *initDone;        // after the init lines, or null
    // These are pointers to library members, which lets run() use the same calls for different
    // kinds.
    void (CCarLifeLib::*registerInit)(CCarLifeLibH::AudioInitHandler);
    void (CCarLifeLib::*registerData)(CCarLifeLibH::DataHandler);
    void (CCarLifeLib::*registerStop)(CCarLifeLibH::VoidHandler);   // null: pause and resume instead
    int (CCarLifeLib::*receive)();
};

// Indexed by Kind, so the rows must stay in the order Media, Tts, Vr.
const ChannelRow kRows[AudioChannel::KindCount] = {
    { "=== carlife new MediaChannel\r", "plug:softvol2",
      "=== carlife media channel constructor\r", "=== carlife media channel destructor\r",
      "++ delete media decode ++\r", "-- delete media decode --\r",
      "++ media run ++\r", "-- media run --\r", "\trecv media data failed, thread exit!",
      "\tmedia", nullptr,
      &CCarLifeLib::mediaRegisterInit, &CCarLifeLib::mediaRegisterNormalData, nullptr,
      &CCarLifeLib::mediaReceiveOperation },
    { "=== carlife new TTSChannel\r", "plug:softvol1",
      "=== carlife tts channel constructor\r", "=== carlife tts channel destructor\r",
      nullptr, nullptr,
      "++ tts run ++\r", "-- tts run --\r", "\trecv tts data failed, thread exit!",
      "\ttts", nullptr,
      &CCarLifeLib::ttsRegisterInit, &CCarLifeLib::ttsRegisterNormalData, &CCarLifeLib::ttsRegisterStop,
      &CCarLifeLib::ttsReceiveOperation },
    { "=== carlife new VRChannel\r", "plug:softvol4",
      "=== carlife vr channel constructor\r", "=== carlife vr channel destructor\r",
      nullptr, nullptr,
      "++ vr run ++\r", "-- vr run --\r", "recv vr data failed, thread exit!",
      "VR", "++ vr recvInit ++\r",
      &CCarLifeLib::vrRegisterInit, &CCarLifeLib::vrRegisterNormalData, &CCarLifeLib::vrRegisterStop,
      &CCarLifeLib::vrReceiveOperation },
};

// Held while an instance is created, so two threads asking at once get the same one. Lookups read
// the atomic slots without it.
std::mutex audioChannelLock;
std::atomic<AudioChannel *> audioChannelInstances[AudioChannel::KindCount];

void logLine(const char *line)
{
    if (line)
        qDebug("%s", line);
}

} // namespace

// make is called with the lock held, so a channel's constructor must not ask for an instance
// itself, as the mutex is not recursive.
AudioChannel *AudioChannel::instanceOf(Kind kind, AudioChannel *(*make)())
{
    std::lock_guard<std::mutex> guard(audioChannelLock);
    if (!audioChannelInstances[kind].load()) {
        logLine(kRows[kind].created);
        audioChannelInstances[kind] = make();
    }
    return audioChannelInstances[kind].load();
}

AudioChannel *AudioChannel::currentOf(Kind kind)
{
    return audioChannelInstances[kind].load();
}

// The sink is created here and belongs to the channel until the destructor deletes it.
AudioChannel::AudioChannel(Kind kind)
    : m_kind(kind)
{
    logLine(kRows[kind].constructed);
    m_sink = new MediaDecode(kRows[kind].device);
}

AudioChannel::~AudioChannel()
{
    const ChannelRow &row = kRows[m_kind];
    logLine(row.destroyed);
    logLine(row.sinkDeleting);
    delete m_sink;
    logLine(row.sinkDeleted);
    AudioChannel *self = this;
    // Empties the slot only if it still holds this object; a different instance stored there is
    // left alone.
    audioChannelInstances[m_kind].compare_exchange_strong(self, nullptr);
}

void AudioChannel::setPaused(bool paused)
{
    m_sink->setPaused(paused);
}

bool AudioChannel::isPaused() const
{
    return m_sink->isPaused();
}

// Handlers are registered before the first receive, so no stream data arrives without a receiver.
void AudioChannel::run()
{
    const ChannelRow &row = kRows[m_kind];
    logLine(row.runStart);
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    switch (m_kind) {
    case Media:
        (lib->*row.registerInit)(&AudioChannel::onInit<Media>);
        (lib->*row.registerData)(&AudioChannel::onData<Media>);
        // Only music has pause and resume handlers, which is why its registerStop is null and must
        // not be called.
        lib->mediaRegisterPause(&AudioChannel::onPause<Media>);
        lib->mediaRegisterResume(&AudioChannel::onResume<Media>);
        break;
    case Tts:
        (lib->*row.registerInit)(&AudioChannel::onInit<Tts>);
        (lib->*row.registerData)(&AudioChannel::onData<Tts>);
        (lib->*row.registerStop)(&AudioChannel::onStop<Tts>);
        break;
    case Vr:
        (lib->*row.registerInit)(&AudioChannel::onInit<Vr>);
        (lib->*row.registerData)(&AudioChannel::onData<Vr>);
        (lib->*row.registerStop)(&AudioChannel::onStop<Vr>);
        break;
    case KindCount:
        break;
    }
    logLine(row.runReady);
    // The stop flag is checked only after a receive has returned, so a stop request takes effect
    // once the current receive ends. A result of -1 ends the loop without any request.
    while ((lib->*row.receive)() != -1 && !isStopped()) {
    }
    logLine(row.runEnded);
}

void AudioChannel::init(Kind kind, CommonUtilH::AudioInitParameter *param)
{
    const char *label = kRows[kind].initLabel;
    qDebug("%s init sampleRate      :%d", label, param->sampleRate);
    qDebug("%s init channelConfig   :%d", label, param->channelConfig);
    qDebug("%s init sampleFormat    :%d", label, param->sampleFormat);
    logLine(kRows[kind].initDone);
    // With no channel of this kind in the table, the parameters are logged and otherwise ignored.
    if (AudioChannel *channel = currentOf(kind)) {
        // Speech start is reported before the sink is set up; the matching 0 comes from the stop
        // handler.
        if (kind == Tts)
            channel->speechState(1);
        channel->m_sink->setMediaParam(param->sampleRate, param->sampleFormat, param->channelConfig);
    }
}

// The library takes plain function pointers, so the kind is built in as a template argument,
// giving each channel a handler of its own.
template<int K>
void AudioChannel::onInit(CommonUtilH::AudioInitParameter *param)
{
    init(Kind(K), param);
}

template<int K>
void AudioChannel::onData(uint8_t *data, uint32_t length)
{
    if (AudioChannel *channel = currentOf(Kind(K)))
        channel->m_sink->write(data, length);
}

template<int K>
void AudioChannel::onStop()
{
    // Only the navigation voice reports its end to the callback; a voice recognition stop is just
    // logged.
    if (K == Tts) {
        qDebug("\t recv tts stop");
        if (AudioChannel *channel = currentOf(Tts))
            channel->speechState(0);
    } else {
        qDebug("++ vr stop ++\r");
        qDebug("recv vr stop");
    }
}

// Pause and resume notices from the phone leave the sink untouched; setPaused is the way to
// silence it.
template<int K>
void AudioChannel::onPause()
{
    qDebug("\trecv media pause");
}

template<int K>
void AudioChannel::onResume()
{
    qDebug("\trecv media resume");
}

// The callback is loaded before the owner, the reverse of the order in which the setter stores
// them, so a callback set for the first time is never seen without its owner.
void AudioChannel::speechState(int state)
{
    if (SpeechStateCallback callback = m_speechState.load())
        callback(state, m_owner.load());
}
