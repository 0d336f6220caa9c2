/*
 * Receives the phone's media stream and feeds it to an ALSA sink that lives as long as the
 * channel. run() registers static callbacks and then loops on the library's receive call. The
 * callbacks get no owner, so they look the channel up through the atomic instance pointer and
 * leave the sink alone when it is null.
 */
#include "MediaChannel.h"

#include "CCarLifeLib.h"
#include "MediaDecode.h"

#include <QDebug>

#include <mutex>

static std::mutex s_lock;
static std::atomic<MediaChannel *> s_instance{nullptr};

MediaChannel *MediaChannel::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance.load()) {
        qDebug("=== carlife new MediaChannel\r");
        s_instance = new MediaChannel;
    }
    return s_instance.load();
}

MediaChannel *MediaChannel::current()
{
    return s_instance.load();
}

MediaChannel::MediaChannel()
{
    qDebug("=== carlife media channel constructor\r");
    // The sink opens its device at once with its defaults, 16000 Hz, 16 bits and mono, before the
    // phone has announced a format.
    m_sink = new MediaDecode("plug:softvol2");
}

MediaChannel::~MediaChannel()
{
    qDebug("=== carlife media channel destructor\r");
    qDebug("++ delete media decode ++\r");
    delete m_sink;
    qDebug("-- delete media decode --\r");
    MediaChannel *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void MediaChannel::setPaused(bool paused)
{
    // Stops playback only: run() goes on receiving, and the sink's write() refuses the data.
    m_sink->setPaused(paused);
}

bool MediaChannel::isPaused() const
{
    return m_sink->isPaused();
}

void MediaChannel::run()
{
    qDebug("++ media run ++\r");
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    // Registered before the loop, so that the first receive already finds the callbacks in place.
    lib->mediaRegisterInit(&MediaChannel::onInit);
    lib->mediaRegisterNormalData(&MediaChannel::onData);
    lib->mediaRegisterPause(&MediaChannel::onPause);
    lib->mediaRegisterResume(&MediaChannel::onResume);
    qDebug("-- media run --\r");
    while (lib->mediaReceiveOperation() != -1 && !isStopped()) {
    }
    qDebug("\trecv media data failed, thread exit!");
}

void MediaChannel::onInit(CommonUtilH::AudioInitParameter *param)
{
    qDebug("\tmedia init sampleRate      :%d", param->sampleRate);
    qDebug("\tmedia init channelConfig   :%d", param->channelConfig);
    qDebug("\tmedia init sampleFormat    :%d", param->sampleFormat);
    // sampleFormat is passed as bits per sample, so only 8 or 16 is accepted. After a refusal the
    // sink keeps its earlier parameters.
    if (MediaChannel *channel = current())
        channel->m_sink->setMediaParam(param->sampleRate, param->sampleFormat, param->channelConfig);
}

void MediaChannel::onData(uint8_t *data, uint32_t length)
{
    if (MediaChannel *channel = current())
        channel->m_sink->write(data, length);
}

void MediaChannel::onPause()
{
    // Only logged; the sink's paused flag changes through setPaused() alone.
    qDebug("\trecv media pause");
}

void MediaChannel::onResume()
{
    qDebug("\trecv media resume");
}
