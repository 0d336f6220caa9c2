/*
 * Moves the phone's video from the CarLife library to the decoder and passes the decoder's reports
 * on to the owner. setVideoParam prepares the decoder for a picture size; run then feeds it
 * packets through onData until a receive fails or the thread is stopped. The decoder answers
 * through onFrame, which forwards the ready report and applies the show flag to the layer again.
 * The library callbacks have no owner argument and go through current(), while onFrame gets the
 * channel as its owner.
 */
#include "VideoChannel.h"

#include "CCarLifeLib.h"
#include "CarlifeIdentity.h"
#include "LinkEvent.h"
#include "LinkGlobals.h"
#include "VideoDecode.h"

#include <QDebug>

#include <mutex>

static std::mutex videoChannelLock;
static std::atomic<VideoChannel *> videoChannelInstance{nullptr};

VideoChannel *VideoChannel::instance()
{
    std::lock_guard<std::mutex> guard(videoChannelLock);
    if (!videoChannelInstance.load()) {
        qDebug("=== carlife new VideoChannel\r");
        videoChannelInstance = new VideoChannel;
    }
    return videoChannelInstance.load();
}

VideoChannel *VideoChannel::current()
{
    return videoChannelInstance.load();
}

VideoChannel::VideoChannel()
    : m_decoder(new VideoDecode)
{
    qDebug("=== carlife video channel constructor\r");
}

VideoChannel::~VideoChannel()
{
    qDebug("=== carlife video channel destructor\r");
    if (m_decoder) {
        qDebug("++ VideoChannel release decode ++\r");
        // uninit waits for a layer setup in progress and hides the layer before closing it; the
        // decoder's own destructor does neither.
        m_decoder->uninit();
        qDebug("++ delete decode ++\r");
        delete m_decoder;
        m_decoder = nullptr;
        qDebug("-- delete decode --\r");
        qDebug("-- VideoChannel release decode --\r");
    }
    VideoChannel *self = this;
    videoChannelInstance.compare_exchange_strong(self, nullptr);
}

void VideoChannel::setVideoReadyCallback(VideoReadyCallback callback, void *owner)
{
    // The owner is stored first, so a thread that picks up the new callback does not pair it with
    // the previous owner.
    m_owner = owner;
    m_videoReady = callback;
}

void VideoChannel::setVideoParam(int width, int height, int frameRate)
{
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    if (!m_decoder)
        return;
    int screenWidth = 0, screenHeight = 0;
    readScreenSize(&screenWidth, &screenHeight, "/dev/fb0");
    qDebug("=== carlife setVideoParam screen_width = %d, screen_height = %d\r\n", screenWidth, screenHeight);
    m_decoder->setFrameCallback(&VideoChannel::onFrame, this);
    // While g_exiting is set no layer or input buffer is prepared, yet the frame callback is in
    // place and the idle event is still signalled.
    if (!g_exiting) {
        qDebug("first decode ++\r");
        m_decoder->initVideo(carlifeSettings().x, carlifeSettings().y, width, height,
                             screenWidth, screenHeight);
        qDebug("first decode --\r");
    }
    eventSet(linkEvent(DecoderIdleEvent));
}

void VideoChannel::show(bool show)
{
    // ShowPlayer fails when no layer is open; m_show then keeps its previous value.
    if (m_decoder && m_decoder->ShowPlayer(show)) {
        qDebug("============VideoChannel::ShowPlayer ==============\r");
        m_show = show;
    }
}

void VideoChannel::run()
{
    qDebug("++ video run ++\r");
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    lib->videoRegisterDataReceive(&VideoChannel::onData);
    lib->videoRegisterHeartBeat(&VideoChannel::onHeartBeat);
    qDebug("-- video run --\r");
    while (lib->videoReceiveOperation() != -1) {
        if (isStopped()) {
            qDebug("video stop\r");
            break;
        }
    }
    qDebug("\trecv video data failed, thread exit!");
}

void VideoChannel::onData(uint8_t *data, uint32_t length)
{
    VideoChannel *channel = current();
    if (channel && channel->m_decoder)
        channel->m_decoder->decodePacket(data, int(length));
}

void VideoChannel::onHeartBeat()
{
}

void VideoChannel::onFrame(int type, void *owner)
{
    VideoChannel *channel = static_cast<VideoChannel *>(owner);
    if (VideoReadyCallback callback = channel->m_videoReady.load()) {
        // Type 12 goes to the owner and leaves the flag alone; type 1 turns the flag on; type 0
        // changes nothing, so the layer keeps the last state set through show().
        if (type == 12)
            callback(12, channel->m_owner.load());
        else if (type == 1)
            channel->m_show = true;
    }
    qDebug("============VideoChannel::video_callback_func %d==============\r\n", int(channel->m_show));
    if (channel->m_decoder)
        channel->m_decoder->ShowPlayer(channel->m_show);
}
