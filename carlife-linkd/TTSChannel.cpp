/*
 * Receives speech audio on its own thread and hands it to a MediaDecode sink. The run loop
 * registers three static callbacks, then calls the receive operation until it gives -1 or a stop
 * is requested. The callbacks get no object pointer, so they find the channel through s_instance
 * and do nothing while it is null.
 */
#include "TTSChannel.h"

#include "CCarLifeLib.h"
#include "MediaDecode.h"

#include <QDebug>

#include <mutex>

static std::mutex s_lock;
static std::atomic<TTSChannel *> s_instance{nullptr};

TTSChannel *TTSChannel::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance.load()) {
        qDebug("=== carlife new TTSChannel\r");
        s_instance = new TTSChannel;
    }
    return s_instance.load();
}

TTSChannel *TTSChannel::current()
{
    return s_instance.load();
}

TTSChannel::TTSChannel()
{
    qDebug("=== carlife tts channel constructor\r");
    m_sink = new MediaDecode("plug:softvol1");
}

TTSChannel::~TTSChannel()
{
    qDebug("=== carlife tts channel destructor\r");
    delete m_sink;
    TTSChannel *self = this;
    // Clears the pointer only if it still names this object, so another instance would not be
    // lost.
    s_instance.compare_exchange_strong(self, nullptr);
}

void TTSChannel::setPaused(bool paused)
{
    m_sink->setPaused(paused);
}

bool TTSChannel::isPaused() const
{
    return m_sink->isPaused();
}

void TTSChannel::run()
{
    qDebug("++ tts run ++\r");
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    lib->ttsRegisterInit(&TTSChannel::onInit);
    lib->ttsRegisterNormalData(&TTSChannel::onData);
    lib->ttsRegisterStop(&TTSChannel::onStop);
    qDebug("-- tts run --\r");
    // The stop flag is looked at only after a receive call returns, so a joining stop() waits at
    // least that long.
    while (lib->ttsReceiveOperation() != -1 && !isStopped()) {
    }
    qDebug("\trecv tts data failed, thread exit!");
}

void TTSChannel::onInit(CommonUtilH::AudioInitParameter *param)
{
    qDebug("\ttts init sampleRate      :%d", param->sampleRate);
    qDebug("\ttts init channelConfig   :%d", param->channelConfig);
    qDebug("\ttts init sampleFormat    :%d", param->sampleFormat);
    if (TTSChannel *channel = current()) {
        channel->speechState(1);
        channel->m_sink->setMediaParam(param->sampleRate, param->sampleFormat, param->channelConfig);
    }
}

void TTSChannel::onData(uint8_t *data, uint32_t length)
{
    if (TTSChannel *channel = current())
        channel->m_sink->write(data, length);
}

void TTSChannel::onStop()
{
    qDebug("\t recv tts stop");
    if (TTSChannel *channel = current())
        channel->speechState(0);
}

void TTSChannel::speechState(int state)
{
    // One load serves both the null test and the call. The setter stores the owner before the
    // callback, so a callback seen here has its owner in place.
    if (SpeechStateCallback callback = m_speechState.load())
        callback(state, m_owner.load());
}
