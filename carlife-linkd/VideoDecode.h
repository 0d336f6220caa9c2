#pragma once

#include "VyrMfc.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Hands the phone's H.264 packets to the SoC's hardware decoder through a
// physically contiguous input buffer and points the car-link display layer
// at the decoded frames.
class VideoDecode
{
public:
    typedef void (*FrameCallback)(int type, void *owner);

    enum { HeadCapacity = 100, InputSize = 0x100000 };

    VideoDecode();
    virtual ~VideoDecode();

    void initVideo(int x, int y, int width, int height, int screenWidth, int screenHeight);
    int openLayer(int x, int y, int width, int height, int screenWidth, int screenHeight);
    void closeLayer();
    bool ShowPlayer(bool show);
    void uninit();

    void setPaused(bool paused) { m_paused = paused; }
    void setWaitForKeyFrame(bool wait) { m_waitForKeyFrame = wait; }
    void setFrameCallback(FrameCallback callback, void *owner);

    // Decodes one packet; returns the number of frames the decoder produced.
    int decodePacket(const uint8_t *data, int length);

    // State, for the owner and tests.
    bool layerOpen() const;
    int headLength() const { return m_headLength; }
    int decodedCount() const { return m_decoded; }
    bool paused() const { return m_paused; }

private:
    void findHead(const uint8_t *data, int length);
    int allocInputBuffer();
    int freeInputBuffer();
    bool inputUsable() const;
    int decodeInput(int first);
    void showFrames(int frames);

    mutable std::recursive_mutex m_lock;   // layer and input buffer
    int m_layer = -1;
    std::array<int, 6> m_layerPlace = {};   // x, y, size and screen the layer was opened with
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    int m_x = 0;
    int m_y = 0;
    std::atomic<int> m_decoded{0};
    std::atomic<int> m_headLength{0};
    uint8_t m_head[HeadCapacity] = {};
    void *m_inputAddress = nullptr;
    std::atomic<FrameCallback> m_frameCallback{nullptr};
    std::atomic<void *> m_owner{nullptr};
    std::atomic<bool> m_readyShown{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_waitForKeyFrame{false};
    std::atomic<bool> m_shown{false};
    bool m_inputAllocated = false;
    std::atomic<bool> m_repaint{false};
    std::atomic<bool> m_headFound{false};
    int m_inputSize = 0;

    MFCInputDesc m_input = {};
    MFCOutput m_output = {};

    VideoDecode(const VideoDecode &) = delete;
    VideoDecode &operator=(const VideoDecode &) = delete;
};
