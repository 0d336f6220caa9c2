#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <atomic>
#include <cstdint>

class MediaDecode;
namespace CommonUtilH { struct AudioInitParameter; }

// A thread that receives one of the phone's audio streams (music, navigation
// voice, voice recognition) and plays it through its own ALSA sink. One
// implementation; the three channels differ only in their table row (sink,
// library calls, log lines). Each kind has at most one instance at a time.
class AudioChannel : public Thread
{
public:
    enum Kind { Media, Tts, Vr, KindCount };

    ~AudioChannel() override;

    void setPaused(bool paused);
    bool isPaused() const;
    MediaDecode *sink() const { return m_sink; }

    // Speech start (1) and end (0) of the navigation voice; only the TTS
    // channel reports it.
    void setSpeechStateCallback(SpeechStateCallback callback, void *owner)
    {
        m_owner = owner;
        m_speechState = callback;
    }

protected:
    explicit AudioChannel(Kind kind);
    static AudioChannel *instanceOf(Kind kind, AudioChannel *(*make)());
    static AudioChannel *currentOf(Kind kind);
    void run() override;

private:
    template<int K> static void onInit(CommonUtilH::AudioInitParameter *param);
    template<int K> static void onData(uint8_t *data, uint32_t length);
    template<int K> static void onStop();
    template<int K> static void onPause();
    template<int K> static void onResume();
    static void init(Kind kind, CommonUtilH::AudioInitParameter *param);
    void speechState(int state);

    const Kind m_kind;
    MediaDecode *m_sink = nullptr;
    std::atomic<SpeechStateCallback> m_speechState{nullptr};
    std::atomic<void *> m_owner{nullptr};
};

// The channel of one kind: instance() creates it on first use, current() is
// null when none exists.
template<AudioChannel::Kind K>
class AudioChannelOf final : public AudioChannel
{
public:
    static AudioChannelOf *instance() { return static_cast<AudioChannelOf *>(instanceOf(K, &make)); }
    static AudioChannelOf *current() { return static_cast<AudioChannelOf *>(currentOf(K)); }

private:
    AudioChannelOf() : AudioChannel(K) {}
    static AudioChannel *make() { return new AudioChannelOf; }
};

using MediaChannel = AudioChannelOf<AudioChannel::Media>;
using TTSChannel = AudioChannelOf<AudioChannel::Tts>;
using VRChannel = AudioChannelOf<AudioChannel::Vr>;
