/*
 * Carries the phone's voice-recognition audio to an ALSA sink. The thread registers its static
 * callbacks with the CarLife library before its first receive, then keeps receiving until an error
 * or a stop. The callbacks get no owner argument, so they find the object through current() and
 * drop the call when there is none.
 */
#include "VRChannel.h"

#include "CCarLifeLib.h"
#include "MediaDecode.h"

#include <QDebug>

#include <mutex>

static std::mutex s_lock;
static std::atomic<VRChannel *> s_instance{nullptr};

VRChannel *VRChannel::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    // Tested under the lock, so two threads asking first at the same time cannot build two
    // channels.
    if (!s_instance.load()) {
        qDebug("=== carlife new VRChannel\r");
        s_instance = new VRChannel;
    }
    return s_instance.load();
}

VRChannel *VRChannel::current()
{
    return s_instance.load();
}

VRChannel::VRChannel()
{
    qDebug("=== carlife vr channel constructor\r");
    m_sink = new MediaDecode("plug:softvol4");
}

VRChannel::~VRChannel()
{
    qDebug("=== carlife vr channel destructor\r");
    delete m_sink;
    VRChannel *self = this;
    // Clears the pointer only while it still names this object.
    s_instance.compare_exchange_strong(self, nullptr);
}

void VRChannel::setPaused(bool paused)
{
    m_sink->setPaused(paused);
}

bool VRChannel::isPaused() const
{
    return m_sink->isPaused();
}

void VRChannel::run()
{
    qDebug("++ vr run ++\r");
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    lib->vrRegisterInit(&VRChannel::onInit);
    lib->vrRegisterNormalData(&VRChannel::onData);
    lib->vrRegisterStop(&VRChannel::onStop);
    qDebug("-- vr run --\r");
    // The stop flag is read only after a receive returns, so a stop takes effect no sooner than
    // that.
    while (lib->vrReceiveOperation() != -1 && !isStopped()) {
    }
    qDebug("recv vr data failed, thread exit!");
}

void VRChannel::onInit(CommonUtilH::AudioInitParameter *param)
{
    qDebug("VR init sampleRate      :%d", param->sampleRate);
    qDebug("VR init channelConfig   :%d", param->channelConfig);
    qDebug("VR init sampleFormat    :%d", param->sampleFormat);
    qDebug("++ vr recvInit ++\r");
    if (VRChannel *channel = current())
        channel->m_sink->setMediaParam(param->sampleRate, param->sampleFormat, param->channelConfig);
}

void VRChannel::onData(uint8_t *data, uint32_t length)
{
    if (VRChannel *channel = current())
        channel->m_sink->write(data, length);
}

void VRChannel::onStop()
{
    qDebug("++ vr stop ++\r");
    qDebug("recv vr stop");
}
