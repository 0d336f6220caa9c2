/*
 * Copies H.264 packets into a physically contiguous buffer, runs the hardware decoder on it and
 * points the display layer at the resulting frames. initVideo opens the layer and allocates the
 * buffer, decodePacket does the work for each packet, and uninit undoes the setup. The stream's
 * first two NAL units are remembered as its head, so that decoding can restart later at a key
 * frame with the head put in front. One recursive lock guards layer and buffer, since methods
 * holding it call others that take it; linkEvent events tell other threads when setup is done and
 * the decoder is idle.
 */
#include "VideoDecode.h"

#include "CarlifeIdentity.h"
#include "LinkEvent.h"
#include "LinkGlobals.h"
#include "LinkdPause.h"
#include "ZovRoot.h"
#include "NaluReader.h"
#include "VyrDisplay.h"
#include "VyrSys.h"

#include <QDebug>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
const int kDecodeMode = 360;
// The same value as MAP_FAILED; it marks an input buffer that is not mapped.
void *const kNoAddress = reinterpret_cast<void *>(-1);

struct AllocRecord {        // the allocator's request
    unsigned long physAddress;   // out
    unsigned long size;          // in
};
} // namespace

VideoDecode::VideoDecode()
    : m_paused(g_exiting.load())
{
    qDebug("=== carlife VideoDecode constructor\r");
}

VideoDecode::~VideoDecode()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    freeInputBuffer();
    closeLayer();
    qDebug("=== carlife VideoDecode destructor\r");
}

void VideoDecode::setFrameCallback(FrameCallback callback, void *owner)
{
    // Owner before callback, so a reader that loads the new callback also finds its owner.
    m_owner = owner;
    m_frameCallback = callback;
}

bool VideoDecode::layerOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_layer != -1;
}

void VideoDecode::initVideo(int x, int y, int width, int height, int screenWidth, int screenHeight)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_layer != -1) {
        // A layer opened ahead of the phone's size (a show request before
        // the encoder was ready, or while the link was away) still leaves the
        // decoder its size and input buffer, and the layer the phone's place.
        const std::array<int, 6> place = {x, y, width, height, screenWidth, screenHeight};
        m_videoWidth = width;
        m_videoHeight = height;
        m_x = x;
        m_y = y;
        // Reopened only when position, size or screen changed. The new layer does not inherit
        // visibility, so a shown one is shown again.
        if (place != m_layerPlace) {
            const bool shown = m_shown;
            closeLayer();
            openLayer(x, y, width, height, screenWidth, screenHeight);
            if (shown)
                ShowPlayer(true);
        }
        if (!m_inputAllocated)
            allocInputBuffer();
        eventSet(linkEvent(VideoInitDoneEvent));
        return;
    }
    qDebug("=== carlife ++ init video ++");
    m_videoWidth = width;
    m_videoHeight = height;
    m_x = x;
    m_y = y;
    // uninit waits on this event, so it stays reset for as long as the layer is being opened.
    eventReset(linkEvent(VideoInitDoneEvent));
    // When this file exists no layer is opened, but the buffer below is still allocated, so
    // packets are decoded without being displayed.
    if (!ZovFileExists(QStringLiteral("/tmp/video")))
        openLayer(x, y, width, height, screenWidth, screenHeight);
    eventSet(linkEvent(VideoInitDoneEvent));
    m_readyShown = false;
    if (!m_inputAllocated)
        allocInputBuffer();
    qDebug("=== carlife -- init video --");
}

int VideoDecode::openLayer(int x, int y, int width, int height, int screenWidth, int screenHeight)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_layer != -1)
        return 0;
    qDebug("=== carlife ++ open fb ++\r");
    m_layer = vyrapi_open_carlink_fb_timeout(5);
    if (m_layer == -1) {
        qDebug("open carlink fb failure.");
        return -1;
    }
    qDebug("=== carlife -- open fb --\r");
    m_layerPlace = {x, y, width, height, screenWidth, screenHeight};
    if (vyrapi_init_fb_display(m_layer, width, height, x, y, screenWidth, screenHeight,
                               0, 0, 0, 0, 17, 0, 1) < 0) {
        qDebug("vyrapi_init_fb_video_display failure.");
        return -1;
    }
    return 0;
}

void VideoDecode::closeLayer()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_layer == -1)
        return;
    qDebug("++ close fb ++ \r");
    vyrapi_close_carlink_fb(m_layer);
    m_layer = -1;
    qDebug("-- close fb -- \r");
}

bool VideoDecode::ShowPlayer(bool show)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_layer == -1)
        return false;
    qDebug("=== carlife player show  = %d \r\n", show);
    // Remembered even if the driver call below fails; decodePacket hands this value to the frame
    // callback. Without a layer the old value stays.
    m_shown = show;
    qDebug("%s, %d\n", "bool VideoDecode::ShowPlayer(bool)", 235);
    if (vyrapi_show_fb(m_layer, show ? 1 : 0) < 0)
        return false;
    qDebug("%s, %d\n", "bool VideoDecode::ShowPlayer(bool)", 237);
    return true;
}

void VideoDecode::uninit()
{
    // Waits before taking the lock: initVideo needs the lock to finish and signal, so waiting with
    // it held would stall both until the timeout.
    eventWait(linkEvent(VideoInitDoneEvent), LinkdWaitLimit(5000));
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    qDebug("=== carlife ++ uninit mediaplayer ++");
    ShowPlayer(false);
    qDebug("=== ++ carlife unit close fb ++\r");
    closeLayer();
    qDebug("=== -- carlife unit close fb --\r");
    freeInputBuffer();
    m_inputAddress = nullptr;
    m_readyShown = false;
    // With the count at 0 the next packet is treated as the start of a stream. A paused decoder
    // keeps its count.
    if (!m_paused)
        m_decoded = 0;
    qDebug("=== carlife -- uninit mediaplayer --");
}

int VideoDecode::allocInputBuffer()
{
    qDebug("=== carlife ++ alloc input buffer ++ \r");
    // Means that allocation was attempted, not that it worked: after a failure initVideo does not
    // try again until freeInputBuffer clears the flag. inputUsable tells whether there is a
    // mapping.
    m_inputAllocated = true;
    m_input.virtualAddress = kNoAddress;
    m_input.physAddress = 0;
    m_input.length = InputSize;
    m_inputSize = InputSize;
    m_inputAddress = kNoAddress;

    const QString allocPath = QStringLiteral("/tmp/dev/memalloc");
    const QString memPath = QStringLiteral("/dev/mem");
    const int allocFd = ::open(ZovPathNative(allocPath).constData(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (allocFd < 0) {
        qDebug("Failed to open: %s\n", qPrintable(allocPath));
        return -1;
    }
    const int memFd = ::open(ZovPathNative(memPath).constData(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (memFd < 0) {
        qDebug("Failed to open: %s\n", qPrintable(memPath));
        ::close(allocFd);
        return -1;
    }
    AllocRecord record = {0, InputSize};
    vyr_ioctl(allocFd, 0xC0046B01ul, &record);
    int rc = -1;
    // The ioctl's result is not looked at; an address still at 0 is the sign of failure.
    if (record.physAddress == 0) {
        qDebug("Memalloc: get buffer failure");
    } else {
        // The physical address serves as the offset into /dev/mem. The mapping outlives both
        // descriptors, which are closed below.
        void *address = vyr_mmap(nullptr, InputSize, PROT_READ | PROT_WRITE, MAP_SHARED, memFd,
                                 off_t(record.physAddress));
        if (address == MAP_FAILED) {
            qDebug("mmap virtualAddress failed\r");
            vyr_ioctl(allocFd, 0x40046B02ul, &record.physAddress);   // give the buffer back
        } else {
            m_input.virtualAddress = address;
            m_input.physAddress = record.physAddress;
            m_inputAddress = address;
            rc = 0;
        }
    }
    ::close(memFd);
    ::close(allocFd);
    if (rc == 0)
        qDebug("=== carlife -- alloc input buffer -- \r");
    return rc;
}

int VideoDecode::freeInputBuffer()
{
    if (!m_inputAllocated)
        return 0;
    qDebug("=== carlife ++ free input buff ++\r");
    // The decoder is released before the buffer it reads from goes back to the allocator.
    MFCRelease(kDecodeMode);
    MFCUnlock();
    const int fd = ::open(ZovPathNative(QStringLiteral("/tmp/dev/memalloc")).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        qDebug("open memalloc failed!");
        // The flag and the mapping are kept here, so a later call can try to free the buffer
        // again.
        return -1;
    }
    if (inputUsable()) {
        unsigned long phys = m_input.physAddress;
        vyr_ioctl(fd, 0x40046B02ul, &phys);
        vyr_munmap(m_input.virtualAddress, InputSize);
    }
    ::close(fd);
    m_input.virtualAddress = kNoAddress;
    m_input.physAddress = 0;
    m_inputAddress = nullptr;
    m_inputAllocated = false;
    qDebug("=== carlife -- free input buff --\r");
    return 0;
}

bool VideoDecode::inputUsable() const
{
    // Null means never allocated, kNoAddress means failed or already freed.
    return m_input.virtualAddress && m_input.virtualAddress != kNoAddress;
}

void VideoDecode::findHead(const uint8_t *data, int length)
{
    const std::vector<uint8_t> copy(data, data + length);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Also loads the decoder's input, which is why the first-packet branch of decodePacket has
        // no copy of its own. Without a buffer the head is still measured.
        if (inputUsable() && length <= m_inputSize) {
            std::memcpy(m_input.virtualAddress, copy.data(), size_t(length));
            m_input.length = unsigned(length);
        }
    }
    NALU *unit = AllocNALU(InputSize);
    int head = 0;
    // Adds up the bytes of the first two NAL units: reads of 24 and 8 give a head of 32. A failed
    // read ends the sum early.
    for (int i = 0; i < 2 && head < length; ++i) {
        const int read = GetAnnexbNALU(copy.data() + head, length - head, unit);
        if (read <= 0)
            break;
        head += read;
    }
    FreeNALU(unit);
    m_headLength = head;
    // A head of up to 99 bytes is stored. For a longer one m_head is left as it was, but
    // m_headLength holds the real length, by which decodePacket knows not to use it.
    if (head <= HeadCapacity - 1)
        std::memcpy(m_head, copy.data(), size_t(head));
    qDebug("=== carlife s_head_size = %d\r\n", head);
}

int VideoDecode::decodeInput(int first)
{
    m_output.frameCount = 0;
    MFCDecode(&m_input, &m_output, first, kDecodeMode);
    // The count becomes a loop bound over the frame array, so it is held to 0..4: -1 gives 0 and 6
    // gives 4.
    int frames = m_output.frameCount;
    if (frames < 0)
        frames = 0;
    if (frames > 4)
        frames = 4;
    return frames;
}

void VideoDecode::showFrames(int frames)
{
    // Both sides are rounded up to a multiple of 16 to find the second plane, which follows the
    // first. For 1920x1080 the height becomes 1088, so the second address is luma + 2088960.
    const unsigned alignedWidth = (unsigned(m_videoWidth) + 15u) & ~15u;
    const unsigned alignedHeight = (unsigned(m_videoHeight) + 15u) & ~15u;
    for (int i = 0; i < frames && m_layer != -1; ++i) {
        const unsigned luma = m_output.frames[i].physAddress;
        vyrapi_set_fb_addr(m_layer, luma, luma + alignedWidth * alignedHeight, 0, 1);
    }
}

int VideoDecode::decodePacket(const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return 0;
    // Done before the pause test, so a paused decoder still learns the head from the first packet.
    // It happens at most once per object.
    if (g_exiting && m_decoded == 0 && !m_headFound) {
        qDebug("FindNALUHead ++\r");
        findHead(data, length);
        qDebug("FindNALUHead --\r");
        m_headFound = true;
    }
    if (m_paused)
        return 0;
    LinkEvent *idle = linkEvent(DecoderIdleEvent);
    // Every return below must set this event again, or a thread waiting for the decoder to go idle
    // would be held up.
    eventReset(idle);

    int frames = 0;
    const int headLength = m_headLength;
    if (!m_waitForKeyFrame) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!inputUsable() || length > m_inputSize) {
            qWarning("=== carlife video packet skipped, %d bytes\r", length);
            eventSet(idle);
            return 0;
        }
        if (m_decoded == 0) {
            findHead(data, length);
            MFCLock();
            frames = decodeInput(1);
            qDebug("first frame = %d\r\n", frames);
            // No frame from the first call leads to a second with half of what follows the head:
            // 1032 bytes with a head of 32 give 500. The buffer is not refilled, only the length
            // changes, and it never drops below 0.
            if (frames == 0) {
                const int rest = (length - m_headLength) / 2;
                m_input.length = unsigned(rest > 0 ? rest : 0);
                frames = decodeInput(0);
                qDebug("correct first %d\r\n", frames);
            }
        } else {
            std::memcpy(m_input.virtualAddress, data, size_t(length));
            m_input.length = unsigned(length);
            frames = decodeInput(0);
        }
    } else {
        // Other frames refer to earlier pictures that a restarted decoder does not have, so they
        // are dropped until a key frame arrives.
        if (!IsKeyFrame(data, length)) {
            qDebug("not find I frame\r");
            eventSet(idle);
            return 0;
        }
        // A head too long to have been kept is not put in front.
        const int head = headLength <= HeadCapacity - 1 ? headLength : 0;
        qDebug("find idr i frame\r");
        // Waited for without the lock, so other threads can still use layer and buffer meanwhile.
        // After 5 seconds decoding goes on regardless.
        eventWait(linkEvent(RestartGateEvent), 5000);
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!inputUsable() || head + length > m_inputSize) {
            qWarning("=== carlife video packet skipped, %d bytes\r", length);
            eventSet(idle);
            return 0;
        }
        // Head and key frame must lie back to back, as they are decoded as one input: 32 and 5000
        // bytes make 5032. The size check above covers the sum.
        std::memcpy(m_input.virtualAddress, m_head, size_t(head));
        std::memcpy(static_cast<uint8_t *>(m_input.virtualAddress) + head, data, size_t(length));
        m_input.length = unsigned(head + length);
        MFCLock();
        frames = decodeInput(1);
        if (frames == 0) {
            qDebug("first frame not decode\r");
            const int rest = (length - headLength) / 2;
            m_input.length = unsigned(rest > 0 ? rest : 0);
            frames = decodeInput(0);
            qDebug("right first %d\r\n", frames);
        }
        // Asks for one callback below to show the layer again. m_readyShown is set because a
        // restart must not produce a second ready report.
        m_repaint = true;
        m_shown = true;
        m_readyShown = true;
        m_waitForKeyFrame = false;
        if (!ZovFileExists(QStringLiteral("/tmp/video"))) {
            int screenWidth = 0, screenHeight = 0;
            readScreenSize(&screenWidth, &screenHeight, "/dev/fb0");
            // Does nothing when the layer is already open.
            openLayer(carlifeSettings().x, carlifeSettings().y, m_videoWidth, m_videoHeight,
                      screenWidth, screenHeight);
        }
        qDebug("=== carlife second show size = %d\r\n", int(m_input.length));
    }
    eventSet(idle);

    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        showFrames(frames);
    }
    if (m_repaint) {
        ::usleep(20 * 1000);
        // Called without the lock held here; the receiver may call back into ShowPlayer, as
        // VideoChannel::onFrame does.
        if (FrameCallback callback = m_frameCallback.load())
            callback(m_shown ? 1 : 0, m_owner.load());
        m_repaint = false;
    }
    // The ready report needs a key frame and more than 20 packets counted before it, so the 22nd
    // is the earliest. initVideo or uninit allows it again.
    if (m_decoded > 20 && IsKeyFrame(data, length) && !m_readyShown) {
        qDebug("=== carlife ready show\r");
        qDebug("m_nDecodeFrame = %d\r\n", int(m_decoded));
        if (FrameCallback callback = m_frameCallback.load())
            callback(12, m_owner.load());
        m_readyShown = true;
    }
    // Counts packets that reached the decoder, including those that gave no frame.
    ++m_decoded;
    return frames;
}
