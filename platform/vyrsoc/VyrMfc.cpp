/*
 * Plays the decoder without decoding: MFCDecode keeps a copy of the input bytes, fills in the
 * scripted number of frames and records the call. g_lock guards the script, the copy and the
 * address counter.
 */
#include "VyrMfc.h"
#include "VyrStandIn.h"

#include <mutex>

namespace {
std::mutex g_lock;
int g_framesPerDecode = 1;
int g_framesFirst = -1;
std::string g_lastInput;
unsigned int g_nextFrame = 0x50000000u;
} // namespace

int MFCLock(void)
{
    VyrStandIn::record("MFCLock");
    return 0;
}

int MFCUnlock(void)
{
    VyrStandIn::record("MFCUnlock");
    return 0;
}

int MFCDecode(MFCInputDesc *input, MFCOutput *output, int first, int mode)
{
    int frames;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // With 0 scripted for first decodes and 1 otherwise, a stream start gives no frame and the
        // next decode gives one.
        frames = (first && g_framesFirst >= 0) ? g_framesFirst : g_framesPerDecode;
        // MFCOutput has room for four entries.
        if (frames > 4)
            frames = 4;
        g_lastInput.assign(static_cast<const char *>(input->virtualAddress), input->length);
        for (int i = 0; i < frames; ++i) {
            output->frames[i].index = i;
            output->frames[i].physAddress = g_nextFrame;
            // Runs on across calls, so successive frames differ: 0x50000000, then 0x50001000.
            g_nextFrame += 0x1000u;
        }
    }
    output->frameCount = frames;
    VyrStandIn::record("MFCDecode len=" + std::to_string(input->length) + " first="
                       + std::to_string(first) + " " + std::to_string(mode));
    return frames;
}

int MFCRelease(int mode)
{
    VyrStandIn::record("MFCRelease " + std::to_string(mode));
    return 0;
}

namespace VyrStandIn {
void setFramesPerDecode(int frames)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_framesPerDecode = frames;
}

void setFramesForFirstDecode(int frames)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_framesFirst = frames;
}

std::string lastDecodeInput()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_lastInput;
}
} // namespace VyrStandIn
