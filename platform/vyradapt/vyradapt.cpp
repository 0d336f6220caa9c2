/*
 * Takes the calls meant for the adapter without driving any hardware: each is stored in g_calls,
 * written to the platform call log and answered with 0, except vyr_hicar_init, whose answer
 * setInitResult chooses. In the other direction, registerCallback keeps a function and its context
 * in one of three slots, and the fire functions call that function with arguments laid out for its
 * slot. No callback runs with g_lock held, so a callback may call into the library again.
 */
#include "vyradapt.h"
#include "VyrAdaptStandIn.h"

#include "PlatformCallLog.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

// Stand-in: records every call (in memory and in the platform call log) and
// keeps the three registered callbacks for the driving side.
namespace {

std::mutex g_lock;
std::vector<VyrAdaptStandIn::Call> g_calls;
VyrHicarCallback g_data = nullptr;
VyrHicarCallback g_audio = nullptr;
VyrHicarCallback g_btData = nullptr;
void *g_dataContext = nullptr;
void *g_audioContext = nullptr;
void *g_btDataContext = nullptr;
// Atomic because it is set and read without g_lock.
std::atomic<int> g_initResult { 0 };

// Callers cast signed arguments to unsigned long long, so -1 is stored as 18446744073709551615;
// cast back to int before comparing.
void record(const char *name, std::vector<unsigned long long> args, std::string bytes = std::string())
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.push_back({ name, std::move(args), std::move(bytes) });
}

// Two lowercase digits a byte, high half first: 0x1f gives "1f". Null data or a length of 0 or
// less gives an empty string.
std::string hex(const void *data, int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (int i = 0; bytes && i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// A new registration replaces the slot's pair, and a null callback makes firing that slot return
// -1 again. The inner block ends before record(), which locks the same non-recursive mutex and
// would hang otherwise.
int registerCallback(const char *name, VyrHicarCallback callback, void *context,
                     VyrHicarCallback &slot, void *&contextSlot)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        slot = callback;
        contextSlot = context;
    }
    record(name, { reinterpret_cast<std::uintptr_t>(callback), reinterpret_cast<std::uintptr_t>(context) });
    PlatformCallLog("%s %p %p", name, reinterpret_cast<void *>(callback), context);
    return 0;
}

// Runs the call on this thread or on a thread of the adapter's own.
template<typename F>
int fire(bool ownThread, F call)
{
    if (!ownThread)
        return call();
    int result = -1;
    // Capturing by reference works because join() waits for the thread before this function
    // returns. It also means that a caller holding a lock the callback needs will hang here.
    std::thread thread([&result, &call] { result = call(); });
    thread.join();
    return result;
}

void take(VyrHicarCallback &callback, void *&context, VyrHicarCallback slot, void *contextSlot)
{
    std::lock_guard<std::mutex> guard(g_lock);
    callback = slot;
    context = contextSlot;
}

} // namespace

extern "C" int VyrHicarRegisterAppRcvHicarDataCallback(VyrHicarCallback callback, void *context)
{
    return registerCallback("VyrHicarRegisterAppRcvHicarDataCallback", callback, context, g_data, g_dataContext);
}

extern "C" int VyrHicarRegisterAudioCallback(VyrHicarCallback callback, void *context)
{
    return registerCallback("VyrHicarRegisterAudioCallback", callback, context, g_audio, g_audioContext);
}

extern "C" int VyrHicarRegisterAppRcvBtDataCallback(VyrHicarCallback callback, void *context)
{
    return registerCallback("VyrHicarRegisterAppRcvBtDataCallback", callback, context, g_btData, g_btDataContext);
}

extern "C" int vyr_hicar_init(int mode)
{
    // Read once, so the log and the caller get the same value even if setInitResult runs in
    // between.
    const int result = g_initResult;
    record("vyr_hicar_init", { static_cast<unsigned long long>(mode) });
    PlatformCallLog("vyr_hicar_init %d -> %d", mode, result);
    return result;
}

extern "C" int vyr_hicar_link_state_change(int linkType, int request)
{
    record("vyr_hicar_link_state_change", { static_cast<unsigned long long>(linkType),
                                            static_cast<unsigned long long>(request) });
    PlatformCallLog("vyr_hicar_link_state_change %d %d", linkType, request);
    return 0;
}

extern "C" int vyr_hicar_advertisement(int on)
{
    record("vyr_hicar_advertisement", { static_cast<unsigned long long>(on) });
    PlatformCallLog("vyr_hicar_advertisement %d", on);
    return 0;
}

extern "C" int vyr_hicar_key_value_change(int linkType, int keyState, int key)
{
    record("vyr_hicar_key_value_change", { static_cast<unsigned long long>(linkType),
                                           static_cast<unsigned long long>(keyState),
                                           static_cast<unsigned long long>(key) });
    PlatformCallLog("vyr_hicar_key_value_change %d %d %d", linkType, keyState, key);
    return 0;
}

// The trailing underscore keeps the parameter from hiding record(), which the body calls.
extern "C" int vyr_hicar_touch_state_change(void *record_, int length)
{
    // The recorded argument keeps length as passed, while bytes holds just what was copied: null
    // with length 128 records 128 and an empty string.
    const int copied = record_ && length > 0 ? length : 0;
    const std::string bytes(static_cast<const char *>(record_), std::size_t(copied));
    record("vyr_hicar_touch_state_change", { static_cast<unsigned long long>(length) }, bytes);
    PlatformCallLog("vyr_hicar_touch_state_change %d %s", length, hex(record_, copied).c_str());
    return 0;
}

extern "C" int VyrHicarRcvBtStackAtCmd(const char *command)
{
    const std::string text = command ? command : "";
    record("VyrHicarRcvBtStackAtCmd", { text.size() }, text);
    // Hex keeps a command's line endings from breaking up the log: "AT\r" is written as 41540d.
    PlatformCallLog("VyrHicarRcvBtStackAtCmd %s", hex(text.data(), int(text.size())).c_str());
    return 0;
}

namespace VyrAdaptStandIn {

// Returns a copy, so the caller can walk through it while other threads go on recording.
std::vector<Call> calls()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_calls;
}

// Drops the recorded calls only; the registered callbacks and the init result stay.
void clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.clear();
}

void setInitResult(int result)
{
    g_initResult = result;
}

void *dataCallback()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return reinterpret_cast<void *>(g_data);
}

void *audioCallback()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return reinterpret_cast<void *>(g_audio);
}

void *btDataCallback()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return reinterpret_cast<void *>(g_btData);
}

int fireLinkStatus(int linkType, int status, bool ownThread)
{
    return fire(ownThread, [linkType, status] {
        VyrHicarCallback callback;
        void *context;
        take(callback, context, g_data, g_dataContext);
        if (!callback)
            return -1;
        // Two 32-bit numbers, link type first, passed with a length of 8. They live on the stack,
        // so the callback has to copy what it wants to keep.
        std::int32_t words[2] = { linkType, status };
        return callback(1, words, int(sizeof words), context);
    });
}

int fireConnectCode(const char *code, bool ownThread)
{
    const std::string text = code ? code : "";
    return fire(ownThread, [&text] {
        VyrHicarCallback callback;
        void *context;
        take(callback, context, g_data, g_dataContext);
        if (!callback)
            return -1;
        // Gives the callback a writable buffer. The length leaves out the terminator: "1234" goes
        // out with 4.
        std::string copy = text;
        return callback(4, &copy[0], int(copy.size()), context);
    });
}

int fireAudio(int action, int streamType, int focusType, bool ownThread)
{
    return fire(ownThread, [action, streamType, focusType] {
        VyrHicarCallback callback;
        void *context;
        take(callback, context, g_audio, g_audioContext);
        if (!callback)
            return -1;
        // Only the stream type goes by pointer. The first argument carries the action where the
        // other fire functions pass a type number, and the third carries the focus type, so it
        // must not be taken for a length.
        std::int32_t stream = streamType;
        return callback(action, &stream, focusType, context);
    });
}

int fireBtData(const std::string &bytes, bool ownThread)
{
    return fire(ownThread, [&bytes] {
        VyrHicarCallback callback;
        void *context;
        take(callback, context, g_btData, g_btDataContext);
        if (!callback)
            return -1;
        // The adapter's buffer lives only for the call.
        std::vector<char> buffer(bytes.begin(), bytes.end());
        // The terminator is not counted: "OK" goes out with length 2 in a 3-byte buffer. It also
        // gives an empty message a real byte to point at.
        buffer.push_back('\0');
        return callback(0, buffer.data(), int(bytes.size()), context);
    });
}

} // namespace VyrAdaptStandIn
