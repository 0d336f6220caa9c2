/*
 * Declares a video receiver that owns its decoder and is reached through a shared instance
 * pointer, because the library's data callbacks carry no context. Size, rate and show flag are
 * atomics, so they can be read while another thread sets them.
 */
#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <QObject>

#include <atomic>
#include <cstdint>

class VideoDecode;

// The thread that receives the phone's H.264 video and hands every packet to
// the decoder.
class VideoChannel : public QObject, public Thread
{
    Q_OBJECT

public:
    static VideoChannel *instance();   // created on first use
    static VideoChannel *current();    // null when none exists
    ~VideoChannel() override;

    void setVideoParam(int width, int height, int frameRate);
    void show(bool show);
    void setVideoReadyCallback(VideoReadyCallback callback, void *owner);

    // The decoder stays the channel's property and is deleted with it.
    VideoDecode *decoder() const { return m_decoder; }
    int videoWidth() const { return m_width; }
    int videoHeight() const { return m_height; }
    int frameRate() const { return m_frameRate; }
    bool showFlag() const { return m_show; }

protected:
    void run() override;

private:
    VideoChannel();

    static void onData(uint8_t *data, uint32_t length);
    static void onHeartBeat();
    static void onFrame(int type, void *channel);

    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_frameRate{0};
    VideoDecode *m_decoder = nullptr;
    // Starts true, so the first frame report shows the layer unless show(false) succeeded earlier.
    std::atomic<bool> m_show{true};
    std::atomic<VideoReadyCallback> m_videoReady{nullptr};
    std::atomic<void *> m_owner{nullptr};
};
