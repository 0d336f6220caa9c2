#include "CmdChannel.h"

#include "CCarLifeLib.h"
#include "MicCapture.h"
#include "VideoChannel.h"

#include <QDebug>

#include <mutex>

static std::mutex s_lock;
static std::atomic<CmdChannel *> s_instance{nullptr};

CmdChannel *CmdChannel::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance.load()) {
        qDebug("=== carlife new CmdChannel\r");
        s_instance = new CmdChannel;
    }
    return s_instance.load();
}

CmdChannel *CmdChannel::current()
{
    return s_instance.load();
}

CmdChannel::CmdChannel()
{
    qDebug("=== carlife cmd channel constructor\r");
}

CmdChannel::~CmdChannel()
{
    qDebug("=== carlife cmd channel destructor\r");
    CmdChannel *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void CmdChannel::setMusicStateCallback(MusicStateCallback callback, void *owner)
{
    m_owner = owner;
    m_musicState = callback;
}

void CmdChannel::setEventCallback(EventCallback callback, void *owner)
{
    m_owner = owner;
    m_event = callback;
}

void CmdChannel::setDialNumberCallback(DialNumberCallback callback, void *owner)
{
    m_owner = owner;
    m_dialNumber = callback;
}

void CmdChannel::setMediaInfoCallback(MediaInfoCallback callback, void *owner)
{
    m_owner = owner;
    m_mediaInfo = callback;
}

void CmdChannel::raiseEvent(int code)
{
    if (EventCallback callback = m_event.load())
        callback(code, m_owner.load());
}

void CmdChannel::run()
{
    qDebug("++ cmd run ++\r");
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    lib->cmdRegisterVideoEncoderInitDone(&CmdChannel::onEncoderInitDone);
    lib->cmdRegisterForeground(&CmdChannel::onForeground);
    lib->cmdRegisterBackground(&CmdChannel::onBackground);
    lib->cmdRegisterGoToDeskTop(&CmdChannel::onGoToDeskTop);
    lib->cmdRegisterMdExit(&CmdChannel::onMdExit);
    qDebug("-- cmd run --\r");
    while (lib->cmdReceiveOperation() != -1 && !isStopped()) {
    }
    qDebug("\trecv cmd data failed, thread exit!");
}

void CmdChannel::onEncoderInitDone(CommonUtilH::VideoEncoderInitDone *done)
{
    qDebug("\tvideo width:      %d", done->width);
    qDebug("\tvideo height:     %d", done->height);
    qDebug("\tvideo frameRate:  %d", done->frameRate);
    if (CmdChannel *channel = current())
        channel->raiseEvent(20);
    if (done->width && done->height && done->frameRate) {
        if (VideoChannel *video = VideoChannel::current())
            video->setVideoParam(done->width, done->height, done->frameRate);
        qDebug("\tsend video encode start");
        CCarLifeLibH::CCarLifeLib::getInstance()->cmdVideoEncoderStart();
        if (MicCapture *mic = MicCapture::current())
            mic->setPaused(false);
        qDebug("==serial== mic capture thread start!!!\r");
    }
}

void CmdChannel::onForeground()
{
    qDebug("\tcarlife foreground");
    if (CmdChannel *channel = current())
        channel->raiseEvent(11);
}

void CmdChannel::onBackground()
{
    qDebug("\tcarlife background");
    if (CmdChannel *channel = current())
        channel->raiseEvent(17);
}

void CmdChannel::onGoToDeskTop()
{
    qDebug("\tgo to desktop");
    if (CmdChannel *channel = current())
        channel->raiseEvent(10);
}

void CmdChannel::onMdExit()
{
    qDebug("cmdMdExit is invoked");
    if (CmdChannel *channel = current())
        channel->raiseEvent(30);
}
