/*
 * Simulates the phone link library in-process: the unit's calls on CCarLifeLib go one way, and
 * frames from a fake phone come back the other way, one stream socket per channel. One shared
 * State, guarded by its lock, holds the link, the scripted results, the recorded calls and the
 * registered handlers. A connection setup must succeed before sending or receiving works. After
 * that, each receive call blocks for one frame and runs the matching handler on the calling
 * thread. The CarLifeFakePhone functions at the end play the phone, unless an environment variable
 * names a local socket where a separate program does.
 */
#include "CCarLifeLib.h"
#include "CarLifeFakePhone.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

using namespace CommonUtilH;
using namespace CCarLifeLibH;
using CarLifeFakePhone::Channel;

namespace {

// Upper bound for the length a frame header may announce. readFrame checks it before allocating,
// so a garbled header cannot ask for up to 4 GiB of memory.
const uint32_t kMaxFrame = 16u * 1024u * 1024u;

// All state shared by the unit's side and the phone's side. The lock guards every member except
// the write mutexes, which keep whole frames together on a stream. Senders let go of the lock
// before they take a write mutex, and sent() releases the write mutex before it locks the state
// again, so the two are not held together.
struct State {
    std::mutex lock;
    bool present = false;
    // Starts true, so InitializeAOA depends on the link alone until setAoaReady says otherwise.
    bool aoaReady = true;
    // Becomes true only after every channel is open. It goes false at shutdown already, while the
    // descriptors are still open, so false does not mean that the descriptor arrays are empty.
    bool connected = false;
    bool socketMode = false;   // the phone is a program on a local socket
    std::mutex unitWrite;
    // The unit's end of each channel, indexed by Channel, with -1 for none.
    int unitFd[CarLifeFakePhone::ChannelCount];
    // The fake phone's ends. They are filled only in socketpair mode; with a phone program they
    // stay -1, which makes send and sendRaw return false and hangUp do nothing.
    int phoneFd[CarLifeFakePhone::ChannelCount];
    std::mutex phoneWrite[CarLifeFakePhone::ChannelCount];
    // Scripted answers by operation name. An operation with no entry answers 0; entries stay in
    // force until they are overwritten or reset() clears them.
    std::map<std::string, int> results;
    std::vector<CarLifeFakePhone::Call> calls;

    // Handlers for the messages that have a member of their own. Null means that nobody listens,
    // and the frame is then read and dropped.
    EncoderInitDoneHandler encoderInitDone = nullptr;
    // The other command messages by name: each turns the fields into its record.
    std::map<std::string, std::function<void(const std::map<std::string, std::string> &)>> cmdHandlers;
    VoidHandler foreground = nullptr, background = nullptr, desktop = nullptr, mdExit = nullptr;
    DataHandler videoData = nullptr;
    VoidHandler videoHeartBeat = nullptr;
    AudioInitHandler mediaInit = nullptr, ttsInit = nullptr, vrInit = nullptr;
    DataHandler mediaData = nullptr, ttsData = nullptr, vrData = nullptr;
    VoidHandler mediaPause = nullptr, mediaResume = nullptr, ttsStop = nullptr, vrStop = nullptr;

    State()
    {
        // Descriptor 0 is a valid number, so unused slots must hold -1; otherwise the first
        // closeLinkLocked would close the process's standard input.
        for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i)
            unitFd[i] = phoneFd[i] = -1;
    }
};

State &state()
{
    // Built on first use, which the language makes thread safe, so callers do not depend on the
    // order in which static objects are initialised.
    static State s;
    return s;
}

// A phone that stops reading must not hold a sender for good: a send that
// cannot go on within this time fails.
void limitSendTime(int fd)
{
    // The limit applies to each send call, not to a whole frame. When it expires, send returns -1
    // or a short count, and writeFull reports false once a call makes no progress.
    timeval limit;
    limit.tv_sec = 1;
    limit.tv_usec = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

// Repeats send until every byte is taken, because a stream socket may accept only part of the
// buffer. False can mean that some bytes have already gone out, so the stream may be cut inside a
// frame and must not carry further frames.
bool writeFull(int fd, const void *buffer, size_t length)
{
    const char *p = static_cast<const char *>(buffer);
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the whole process.
        const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

// Every receive operation then returns -1, as when the phone hangs up.
void shutdownLinkLocked(State &s)
{
    // Shuts the sockets down but keeps the descriptors open. A thread blocked in readFrame works
    // on a copied number: shutdown wakes it, and the number cannot be given to another file before
    // closeLinkLocked releases it.
    for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i) {
        if (s.unitFd[i] >= 0)
            ::shutdown(s.unitFd[i], SHUT_RDWR);
    }
    s.connected = false;
}

// A phone program on a socket sees the calls itself; nothing is kept here
// then, or a long link (the microphone's stream) would grow the list for good.
void recordLocked(State &s, const std::string &op, const std::string &fields = std::string(),
                  const std::string &data = std::string())
{
    if (!s.socketMode)
        s.calls.push_back({op, fields, data});
}

void record(const std::string &op, const std::string &fields = std::string())
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    recordLocked(s, op, fields);
}

// Builds one frame: four length bytes, the name, a zero byte, the payload. The length counts
// everything after itself. For name "Foreground" and no payload it is 10 + 1 + 0 = 11, and the
// frame takes 15 bytes. The name must not contain a zero byte, since readFrame ends it at the
// first one.
std::string frame(const std::string &name, const std::string &payload)
{
    const uint32_t length = uint32_t(name.size() + 1 + payload.size());
    std::string out;
    out.reserve(4 + length);
    // Most significant byte first, matching the shifts in readFrame. A length of 300 goes out as
    // 0, 0, 1, 44.
    out.push_back(char(length >> 24));
    out.push_back(char(length >> 16));
    out.push_back(char(length >> 8));
    out.push_back(char(length));
    out += name;
    out.push_back('\0');
    out += payload;
    return out;
}

// Records a sending operation; answers -1 without a link or when the phone
// program does not take the frame, else the scripted result.
int sent(const std::string &op, const std::string &fields, const std::string &data = std::string())
{
    State &s = state();
    int mirrorFd = -1;
    int result;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // Recorded before the link check, so a test also sees operations that were attempted
        // without a link.
        recordLocked(s, op, fields, data);
        if (!s.connected)
            return -1;
        auto it = s.results.find(op);
        result = it == s.results.end() ? 0 : it->second;
        // Only a phone program gets the frame. In socketpair mode nothing is written to the
        // channel, and the recorded call is the only trace of the operation.
        if (s.socketMode)
            mirrorFd = s.unitFd[CarLifeFakePhone::Command];
    }
    if (mirrorFd >= 0) {   // a phone program sees what the head unit sent
        const std::string out = frame(op, fields);
        bool written;
        {
            // The write happens without the state lock, because it can block until the send limit;
            // receivers and handlers can use the state meanwhile. The separate mutex keeps frames
            // from different threads from mixing on the command channel.
            std::lock_guard<std::mutex> guard(s.unitWrite);
            written = writeFull(mirrorFd, out.data(), out.size());
        }
        if (!written) {
            // Failed or timed out, perhaps within a frame: the link is lost.
            std::lock_guard<std::mutex> guard(s.lock);
            // The state lock was free during the write, so another thread may have replaced the
            // link. Only a link that still uses the descriptor that failed is shut down.
            if (s.unitFd[CarLifeFakePhone::Command] == mirrorFd)
                shutdownLinkLocked(s);
            return -1;
        }
    }
    // A scripted error is returned even though the frame was written: the script changes the
    // answer, not what a phone program receives.
    return result;
}

// Releases both ends of every channel and forgets the link. The caller holds the state lock.
// Resetting the slots to -1 makes a second call harmless, which lets connectLink and the failure
// paths call it whatever has been opened so far.
void closeLinkLocked(State &s)
{
    for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i) {
        if (s.unitFd[i] >= 0)
            ::close(s.unitFd[i]);
        if (s.phoneFd[i] >= 0)
            ::close(s.phoneFd[i]);
        s.unitFd[i] = s.phoneFd[i] = -1;
    }
    s.connected = false;
    s.socketMode = false;
}

// Local-socket mode: one connection per channel to the phone's socket,
// opened with the channel's number as its first byte.
int connectToPhoneSocket(State &s, const char *path)
{
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte, so a path exactly as long as sun_path is
    // refused too. This check is what keeps the strcpy below within bounds.
    if (std::strlen(path) >= sizeof(address.sun_path))
        return -1;
    std::strcpy(address.sun_path, path);
    for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const unsigned char hello = static_cast<unsigned char>(i);
        bool opened = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        if (opened) {
            limitSendTime(fd);
            opened = writeFull(fd, &hello, 1);
        }
        if (!opened) {
            if (fd >= 0)
                ::close(fd);
            // Closes the channels opened in earlier rounds as well, so a link has all its channels
            // or none. The current descriptor is not in the array yet and is closed separately
            // just above.
            closeLinkLocked(s);
            return -1;
        }
        s.unitFd[i] = fd;
    }
    s.connected = true;
    s.socketMode = true;
    return 0;
}

// Common path of all connection setups. Order of decision: a scripted non-zero result, then the
// phone socket from the environment, then whether a fake phone is present. The state lock is held
// throughout, so other calls wait until the link is complete or has failed.
int connectLink(const std::string &op, const std::string &fields)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // The socket flag still describes the previous link here, so a setup that follows a link to a
    // phone program is not recorded until something has closed that link.
    recordLocked(s, op, fields);
    auto it = s.results.find(op);
    // Answered before the old link is touched: after setResult("connectionSetupEap", -3) the call
    // returns -3 and an existing link stays as it was. A scripted 0 is the same as no script.
    if (it != s.results.end() && it->second != 0)
        return it->second;
    // From here on the old link is gone, even if the new one cannot be made.
    closeLinkLocked(s);
    // Read at each setup, not once at start. A non-empty value takes precedence over setPresent.
    const char *socketPath = std::getenv("CARLIFE_PHONE_SOCKET");
    if (socketPath && *socketPath)
        return connectToPhoneSocket(s, socketPath);
    if (!s.present)
        return -1;
    for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            closeLinkLocked(s);
            return -1;
        }
        limitSendTime(pair[0]);
        s.unitFd[i] = pair[0];
        s.phoneFd[i] = pair[1];
    }
    s.connected = true;
    return 0;
}

// Used by the calls that end a link. The descriptors remain until the next setup that gets past
// its scripted result, carLifeLibDestory or reset() closes them.
void shutdownLink(const char *op)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    recordLocked(s, op);
    shutdownLinkLocked(s);
}

// Counterpart of writeFull: reads until the buffer is full, since one read may return any smaller
// part. End of stream and errors both give false, and a partly filled buffer is then of no use.
bool readFull(int fd, void *buffer, size_t length)
{
    char *p = static_cast<char *>(buffer);
    while (length > 0) {
        const ssize_t n = ::read(fd, p, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

// Reads one frame of a channel: false when the channel is closed.
bool readFrame(Channel channel, std::string &name, std::vector<uint8_t> &payload)
{
    // The descriptor is copied under the lock and the lock is released before the blocking read.
    // If it were held, every other call would wait for the phone's next frame, including
    // CloseSocket, which is meant to wake this read.
    int fd;
    {
        State &s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        fd = s.unitFd[channel];
    }
    if (fd < 0)
        return false;
    unsigned char head[4];
    if (!readFull(fd, head, 4))
        return false;
    const uint32_t length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16)
                            | (uint32_t(head[2]) << 8) | uint32_t(head[3]);
    // A frame has at least the zero byte after its name, so length 0 cannot come from frame().
    // Both refusals look like a closed channel to the caller, because the position of the next
    // frame is no longer known.
    if (length == 0 || length > kMaxFrame)
        return false;
    std::vector<uint8_t> body(length);
    if (!readFull(fd, body.data(), length))
        return false;
    // Only the first zero byte separates, so a binary payload may contain more of them. If there
    // is none, the whole body is the name and the payload is empty.
    const auto end = std::find(body.begin(), body.end(), uint8_t(0));
    name.assign(body.begin(), end);
    payload.assign(end == body.end() ? end : end + 1, body.end());
    return true;
}

// Splits a payload of key=value lines. Only the first equals sign counts, so "a=b=c" gives key "a"
// with value "b=c". Lines without one are skipped, a repeated key keeps its last value, and a
// value ends at the newline.
std::map<std::string, std::string> parseFields(const std::vector<uint8_t> &payload)
{
    std::map<std::string, std::string> fields;
    std::istringstream in(std::string(payload.begin(), payload.end()));
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// A missing key gives 0, as does text that does not start with a number, so handlers cannot tell
// those cases from a real 0.
int intField(const std::map<std::string, std::string> &fields, const char *key)
{
    auto it = fields.find(key);
    return it == fields.end() ? 0 : std::atoi(it->second.c_str());
}

// Reads one handler through a pointer to member under the lock and returns a copy. The callers run
// the copy after the lock is released, so a handler may itself send or register; the mutex is not
// recursive, and calling it under the lock would deadlock.
template <typename T>
T handler(T State::*member)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.*member;
}

void callVoid(VoidHandler State::*member)
{
    if (VoidHandler h = handler(member))
        h();
}

// The handler gets a pointer into the caller's frame buffer. It is valid only during the call, so
// data needed later must be copied. An empty payload is still delivered, with length 0.
void callData(DataHandler State::*member, std::vector<uint8_t> &payload)
{
    if (DataHandler h = handler(member))
        h(payload.data(), uint32_t(payload.size()));
}

// The parameter record lives on this stack frame, so the handler must not keep the pointer. Fields
// the phone left out arrive as 0.
void callAudioInit(AudioInitHandler State::*member, const std::vector<uint8_t> &payload)
{
    if (AudioInitHandler h = handler(member)) {
        const auto f = parseFields(payload);
        AudioInitParameter param;
        param.sampleRate = intField(f, "sampleRate");
        param.channelConfig = intField(f, "channelConfig");
        param.sampleFormat = intField(f, "sampleFormat");
        h(&param);
    }
}

// Counterpart of handler(). Passing null unregisters. A handler that a receiving thread has
// already copied can still run once after this returns.
template <typename T>
void setHandler(T State::*member, T value)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.*member = value;
}

std::string touchFields(const TouchAction *t)
{
    return "x=" + std::to_string(t->x) + "\ny=" + std::to_string(t->y) + "\n";
}

// One step of the three audio channels. Messages named "stop" and "pause" go to the same handler;
// a null member pointer means that the channel has no such event. Unknown names count as handled
// and return 0, so -1 means only that no frame could be read.
int audioReceive(Channel channel, AudioInitHandler State::*init, DataHandler State::*data,
                 VoidHandler State::*stop, VoidHandler State::*resume)
{
    std::string name;
    std::vector<uint8_t> payload;
    if (!readFrame(channel, name, payload))
        return -1;
    if (name == "init")
        callAudioInit(init, payload);
    else if (name == "data")
        callData(data, payload);
    else if ((name == "stop" || name == "pause") && stop)
        callVoid(stop);
    else if (name == "resume" && resume)
        callVoid(resume);
    return 0;
}

} // namespace

namespace CCarLifeLibH {

CCarLifeLib *CCarLifeLib::getInstance()
{
    static CCarLifeLib instance;
    return &instance;
}

int CCarLifeLib::carLifeLibInit()
{
    record("carLifeLibInit");
    return 0;
}

// Closes the descriptors, while the Free and CloseSocket calls only shut them down. Receiving
// threads should have returned first, because readFrame uses its copied number without the lock.
void CCarLifeLib::carLifeLibDestory()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    recordLocked(s, "carLifeLibDestory");
    closeLinkLocked(s);
}

int CCarLifeLib::connectionSetup(std::string address)
{
    return connectLink("connectionSetup", "address=" + address + "\n");
}

int CCarLifeLib::connectionSetupEap()
{
    return connectLink("connectionSetupEap", std::string());
}

int CCarLifeLib::connectionSetupAOA(int vendorId)
{
    return connectLink("connectionSetupAOA", "vendorId=" + std::to_string(vendorId) + "\n");
}

// Needs an established link as well as the scripted readiness, so calling it before a connection
// setup gives false.
bool CCarLifeLib::InitializeAOA()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    recordLocked(s, "InitializeAOA");
    return s.connected && s.aoaReady;
}

// Records the same operation name as the overload with an address. One scripted result therefore
// governs both, and only the fields tell the recorded calls apart.
int CCarLifeLib::connectionSetup()
{
    return connectLink("connectionSetup", std::string());
}

// Like the other senders that take a record, it reads the record at once and keeps no pointer to
// it; null is not accepted. Versions 1 and 0 become the lines majorVersion=1 and minorVersion=0.
int CCarLifeLib::cmdHUProtoclVersion(HUProtocolVersion *v)
{
    return sent("cmdHUProtoclVersion", "majorVersion=" + std::to_string(v->majorVersion)
                + "\nminorVersion=" + std::to_string(v->minorVersion) + "\n");
}

int CCarLifeLib::cmdStatisticInfo(StatisticInfo *i)
{
    return sent("cmdStatisticInfo", "cuid=" + i->cuid + "\nversionName=" + i->versionName
                + "\nversionCode=" + std::to_string(i->versionCode) + "\nchannel=" + i->channel
                + "\nconnectCount=" + std::to_string(i->connectCount)
                + "\nconnectSuccessCount=" + std::to_string(i->connectSuccessCount)
                + "\nconnectTime=" + std::to_string(i->connectTime) + "\ncrashLog=" + i->crashLog + "\n");
}

int CCarLifeLib::cmdVideoEncoderInit(VideoEncoderInit *e)
{
    return sent("cmdVideoEncoderInit", "width=" + std::to_string(e->width) + "\nheight="
                + std::to_string(e->height) + "\nframeRate=" + std::to_string(e->frameRate) + "\n");
}

int CCarLifeLib::cmdVideoEncoderStart()
{
    return sent("cmdVideoEncoderStart", std::string());
}

int CCarLifeLib::cmdVideoEncoderPause()
{
    return sent("cmdVideoEncoderPause", std::string());
}

int CCarLifeLib::cmdVideoEncoderFrameRateChange(VideoFrameRate *r)
{
    return sent("cmdVideoEncoderFrameRateChange", "frameRate=" + std::to_string(r->frameRate) + "\n");
}

int CCarLifeLib::cmdFeatureConfigResponse(FeatureConfigList *list)
{
    std::string fields = "count=" + std::to_string(list->count) + "\n";
    // Walks the linked list to its null end and uses each item's key as the field name. The count
    // line comes from the list's own count and is not compared with the number of items walked.
    for (const FeatureConfigItem *item = list->first; item; item = item->next)
        fields += item->key + "=" + std::to_string(item->value) + "\n";
    return sent("cmdFeatureConfigResponse", fields);
}

int CCarLifeLib::cmdHuAuthenResult(HuAuthenResult *r)
{
    return sent("cmdHuAuthenResult", "result=" + std::to_string(r->result) + "\n");
}

int CCarLifeLib::cmdBTHfpResponse(BTHfpResponse *r)
{
    return sent("cmdBTHfpResponse", "status=" + std::to_string(r->status) + "\ncommand="
                + std::to_string(r->command) + "\ndtmfCode=" + std::to_string(r->dtmfCode) + "\n");
}

int CCarLifeLib::cmdHUBTPairInfro(HUBTPairInfo *i)
{
    return sent("cmdHUBTPairInfro", "address=" + i->address + "\npassKey=" + i->passKey + "\nhash="
                + i->hash + "\nrandomizer=" + i->randomizer + "\nuuid=" + i->uuid + "\nname=" + i->name
                + "\nstatus=" + std::to_string(i->status) + "\nsecondStatus="
                + std::to_string(i->secondStatus) + "\n");
}

int CCarLifeLib::cmdBtHfpIndication(BtHfpIndication *i)
{
    return sent("cmdBtHfpIndication", "state=" + std::to_string(i->state) + "\nphoneNumber="
                + i->phoneNumber + "\nphoneName=" + i->phoneName + "\naddress=" + i->address + "\n");
}

int CCarLifeLib::cmdBTStartIdentifyReq(BTStartIdentifyReq *r)
{
    return sent("cmdBTStartIdentifyReq", "address=" + r->address + "\n");
}

int CCarLifeLib::ctrlTouchActionDown(TouchAction *t) { return sent("ctrlTouchActionDown", touchFields(t)); }
int CCarLifeLib::ctrlTouchActionUp(TouchAction *t) { return sent("ctrlTouchActionUp", touchFields(t)); }
int CCarLifeLib::ctrlTouchActionMove(TouchAction *t) { return sent("ctrlTouchActionMove", touchFields(t)); }
int CCarLifeLib::ctrlTouchSigleClick(TouchAction *t) { return sent("ctrlTouchSigleClick", touchFields(t)); }
int CCarLifeLib::ctrlTouchDoubleClick(TouchAction *t) { return sent("ctrlTouchDoubleClick", touchFields(t)); }
int CCarLifeLib::ctrlTouchLongPress(TouchAction *t) { return sent("ctrlTouchLongPress", touchFields(t)); }

int CCarLifeLib::ctrlTouchCarHardKeyCode(CarHardKeyCode *k)
{
    return sent("ctrlTouchCarHardKeyCode", "keycode=" + std::to_string(k->keycode) + "\n");
}

// The audio bytes go into the recorded call's data, while the fields hold only length and time
// stamp. Null data or a length of 0 or less records no bytes, but the length field still shows the
// number that was passed.
int CCarLifeLib::sendVRRecordData(uint8_t *data, int length, int timeStamp)
{
    return sent("sendVRRecordData", "length=" + std::to_string(length) + "\ntimeStamp="
                + std::to_string(timeStamp) + "\n",
                data && length > 0 ? std::string(reinterpret_cast<const char *>(data), size_t(length))
                                   : std::string());
}

// Handles one command frame per call, so the unit calls it in a loop until it returns -1. Five
// messages have handlers of their own in State; all other names are looked up in cmdHandlers. A
// message without a handler is consumed and still returns 0.
int CCarLifeLib::cmdReceiveOperation()
{
    std::string name;
    std::vector<uint8_t> payload;
    if (!readFrame(CarLifeFakePhone::Command, name, payload))
        return -1;
    if (name == "VideoEncoderInitDone") {
        if (EncoderInitDoneHandler h = handler(&State::encoderInitDone)) {
            const auto f = parseFields(payload);
            VideoEncoderInitDone done;
            done.width = intField(f, "width");
            done.height = intField(f, "height");
            done.frameRate = intField(f, "frameRate");
            h(&done);
        }
    } else if (name == "Foreground") {
        callVoid(&State::foreground);
    } else if (name == "Background") {
        callVoid(&State::background);
    } else if (name == "GoToDeskTop") {
        callVoid(&State::desktop);
    } else if (name == "MdExit") {
        callVoid(&State::mdExit);
    } else {
        // The function is copied under the lock and called after it is released, so the handler
        // may re-register or remove itself without deadlock or destroying the function that is
        // running.
        std::function<void(const std::map<std::string, std::string> &)> h;
        {
            State &s = state();
            std::lock_guard<std::mutex> guard(s.lock);
            auto it = s.cmdHandlers.find(name);
            if (it != s.cmdHandlers.end())
                h = it->second;
        }
        if (h)
            h(parseFields(payload));
    }
    return 0;
}

int CCarLifeLib::videoReceiveOperation()
{
    std::string name;
    std::vector<uint8_t> payload;
    if (!readFrame(CarLifeFakePhone::Video, name, payload))
        return -1;
    if (name == "data")
        callData(&State::videoData, payload);
    else if (name == "heartbeat")
        callVoid(&State::videoHeartBeat);
    return 0;
}

int CCarLifeLib::mediaReceiveOperation()
{
    return audioReceive(CarLifeFakePhone::Media, &State::mediaInit, &State::mediaData,
                        &State::mediaPause, &State::mediaResume);
}

int CCarLifeLib::ttsReceiveOperation()
{
    return audioReceive(CarLifeFakePhone::Tts, &State::ttsInit, &State::ttsData, &State::ttsStop, nullptr);
}

int CCarLifeLib::vrReceiveOperation()
{
    return audioReceive(CarLifeFakePhone::Vr, &State::vrInit, &State::vrData, &State::vrStop, nullptr);
}

// Takes one frame off the head channel and discards its content; only whether the channel still
// delivers frames is reported. The AOA variant reads the same channel, so two loops running at
// once would share the frames between them.
int CCarLifeLib::EapHeadReceiveOperation()
{
    std::string name;
    std::vector<uint8_t> payload;
    return readFrame(CarLifeFakePhone::Head, name, payload) ? 0 : -1;
}

int CCarLifeLib::AoaHeadReceiveOperation()
{
    return EapHeadReceiveOperation();
}

// Only leaves a record; nothing is sent and the link state is not consulted.
void CCarLifeLib::EapHeartbeat() { record("EapHeartbeat"); }
// This and the next two differ only in the recorded name. Each makes the blocked receive calls on
// all channels return -1.
void CCarLifeLib::FreeEap() { shutdownLink("FreeEap"); }
void CCarLifeLib::FreeAOA() { shutdownLink("FreeAOA"); }
void CCarLifeLib::CloseSocket() { shutdownLink("CloseSocket"); }

void CCarLifeLib::cmdRegisterVideoEncoderInitDone(EncoderInitDoneHandler h) { setHandler(&State::encoderInitDone, h); }
void CCarLifeLib::cmdRegisterForeground(VoidHandler h) { setHandler(&State::foreground, h); }
void CCarLifeLib::cmdRegisterBackground(VoidHandler h) { setHandler(&State::background, h); }
void CCarLifeLib::cmdRegisterGoToDeskTop(VoidHandler h) { setHandler(&State::desktop, h); }
void CCarLifeLib::cmdRegisterMdExit(VoidHandler h) { setHandler(&State::mdExit, h); }
void CCarLifeLib::videoRegisterDataReceive(DataHandler h) { setHandler(&State::videoData, h); }
void CCarLifeLib::videoRegisterHeartBeat(VoidHandler h) { setHandler(&State::videoHeartBeat, h); }
void CCarLifeLib::mediaRegisterInit(AudioInitHandler h) { setHandler(&State::mediaInit, h); }
void CCarLifeLib::mediaRegisterNormalData(DataHandler h) { setHandler(&State::mediaData, h); }
void CCarLifeLib::mediaRegisterPause(VoidHandler h) { setHandler(&State::mediaPause, h); }
void CCarLifeLib::mediaRegisterResume(VoidHandler h) { setHandler(&State::mediaResume, h); }
void CCarLifeLib::ttsRegisterInit(AudioInitHandler h) { setHandler(&State::ttsInit, h); }
void CCarLifeLib::ttsRegisterNormalData(DataHandler h) { setHandler(&State::ttsData, h); }
void CCarLifeLib::ttsRegisterStop(VoidHandler h) { setHandler(&State::ttsStop, h); }
void CCarLifeLib::vrRegisterInit(AudioInitHandler h) { setHandler(&State::vrInit, h); }
void CCarLifeLib::vrRegisterNormalData(DataHandler h) { setHandler(&State::vrData, h); }
void CCarLifeLib::vrRegisterStop(VoidHandler h) { setHandler(&State::vrStop, h); }

} // namespace CCarLifeLibH

namespace {
// Stores the handler under the exact message name, replacing an earlier one. An empty function
// removes the entry, so a name found in the map has something to call.
void setCmdHandler(const std::string &name, std::function<void(const std::map<std::string, std::string> &)> h)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (h)
        s.cmdHandlers[name] = std::move(h);
    else
        s.cmdHandlers.erase(name);
}
} // namespace

namespace CCarLifeLibH {
#define FIELD_ACCESS                                                                   \
    auto S = [&f](const char *k) { auto it = f.find(k); return it == f.end() ? std::string() : it->second; }; \
    auto I = [&f](const char *k) { return intField(f, k); };                            \
    (void)S; (void)I;
// Pattern for all messages that carry a record: the lambda fills a local record from the fields
// and passes its address, valid only during the call.
void CCarLifeLib::cmdRegisterProtocolVersionMatchStatus(void (*h)(CommonUtilH::ProtocolVersionMatchStatus *))
{
    // Null must be caught before wrapping. A lambda around a null pointer would still make a
    // non-empty function, which would be stored and then crash when the message arrives.
    if (!h) { setCmdHandler("ProtocolVersionMatchStatus", nullptr); return; }
    setCmdHandler("ProtocolVersionMatchStatus", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        ProtocolVersionMatchStatus r;
        r.matchStatus=I("matchStatus"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterMDInfro(void (*h)(CommonUtilH::MDInfro *))
{
    if (!h) { setCmdHandler("MDInfro", nullptr); return; }
    setCmdHandler("MDInfro", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MDInfro r;
        r.os=S("os");r.board=S("board");r.bootloader=S("bootloader");r.brand=S("brand");r.cpu_abi=S("cpu_abi");r.cpu_abi2=S("cpu_abi2");r.device=S("device");r.display=S("display");r.fingerprint=S("fingerprint");r.hardware=S("hardware");r.host=S("host");r.cid=S("cid");r.manufacturer=S("manufacturer");r.model=S("model");r.product=S("product");r.serial=S("serial");r.codename=S("codename");r.incremental=S("incremental");r.release=S("release");r.sdk=S("sdk");r.sdk_int=I("sdk_int"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterMdAuthenResponse(void (*h)(CommonUtilH::MdAuthenResponse *))
{
    if (!h) { setCmdHandler("MdAuthenResponse", nullptr); return; }
    setCmdHandler("MdAuthenResponse", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MdAuthenResponse r;
        r.encryptValue=S("encryptValue"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterMdAuthenResult(void (*h)(CommonUtilH::MdAuthenResult *))
{
    if (!h) { setCmdHandler("MdAuthenResult", nullptr); return; }
    setCmdHandler("MdAuthenResult", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MdAuthenResult r;
        // Any non-zero number counts as true; a missing field gives false.
        r.authenResult=I("authenResult")!=0; h(&r);
    });
}
void CCarLifeLib::cmdRegisterFeatureConfigRequest(VoidHandler h)
{
    // Pattern for messages without data: the lambda ignores the fields. Null becomes an empty
    // function, which removes the entry. The explicit std::function type is needed because a
    // lambda and nullptr have no common type for the conditional operator.
    setCmdHandler("FeatureConfigRequest", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterModuleStatus(void (*h)(CommonUtilH::ModuleStatusList *))
{
    if (!h) { setCmdHandler("ModuleStatus", nullptr); return; }
    setCmdHandler("ModuleStatus", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        ModuleStatusList r;
        // The list arrives as one field of id:status pairs separated by commas. "1:2,3:0" gives
        // the items {1, 2} and {3, 0} and a count of 2.
        std::vector<ModuleStatusItem> items; std::istringstream in(S("modules")); std::string one;
        // An entry that does not yield both numbers is dropped without ending the loop, so
        // "1:2,x,3:0" also gives two items.
        while (std::getline(in, one, ',')) { ModuleStatusItem it; if (std::sscanf(one.c_str(), "%d:%d", &it.moduleID, &it.statusID) == 2) items.push_back(it); }
        // The record points into the local vector, so the array lasts only for the handler call.
        // With no valid entry the count is 0 and the pointer must not be read.
        r.cnt=int(items.size()); r.items=items.data(); h(&r); return;
    });
}
void CCarLifeLib::cmdRegisterCarDataSubscribe(void (*h)(CommonUtilH::CarDataSubscribe *))
{
    if (!h) { setCmdHandler("CarDataSubscribe", nullptr); return; }
    setCmdHandler("CarDataSubscribe", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        CarDataSubscribe r;
        r.cnt=I("cnt"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterCarDataSubscribeStart(void (*h)(CommonUtilH::CarDataSubscribe *))
{
    if (!h) { setCmdHandler("CarDataSubscribeStart", nullptr); return; }
    setCmdHandler("CarDataSubscribeStart", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        CarDataSubscribe r;
        r.cnt=I("cnt"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterCarDataSubscribeStop(void (*h)(CommonUtilH::CarDataSubscribe *))
{
    if (!h) { setCmdHandler("CarDataSubscribeStop", nullptr); return; }
    setCmdHandler("CarDataSubscribeStop", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        CarDataSubscribe r;
        r.cnt=I("cnt"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterCarLifeDataSubscribeDone(void (*h)(CommonUtilH::CarDataSubscribe *))
{
    if (!h) { setCmdHandler("CarLifeDataSubscribeDone", nullptr); return; }
    setCmdHandler("CarLifeDataSubscribeDone", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        CarDataSubscribe r;
        r.cnt=I("cnt"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterNaviNextTurnInfo(void (*h)(CommonUtilH::NaviNextTurnInfo *))
{
    if (!h) { setCmdHandler("NaviNextTurnInfo", nullptr); return; }
    setCmdHandler("NaviNextTurnInfo", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        NaviNextTurnInfo r;
        r.action=I("action");r.nextTurn=I("nextTurn");r.roadName=S("roadName");r.totalDistance=I("totalDistance");r.time=I("time"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterNaviAssistantGuideInfo(void (*h)(CommonUtilH::NaviAssistantGuideInfo *))
{
    if (!h) { setCmdHandler("NaviAssistantGuideInfo", nullptr); return; }
    setCmdHandler("NaviAssistantGuideInfo", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        NaviAssistantGuideInfo r;
        r.action=I("action");r.assistantType=I("assistantType");r.trafficSignType=I("trafficSignType");r.totalDistance=I("totalDistance");r.remainDistance=I("remainDistance");r.cameraSpeed=I("cameraSpeed"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterMDBTPairInfro(void (*h)(CommonUtilH::MDBTPairInfo *))
{
    if (!h) { setCmdHandler("MDBTPairInfro", nullptr); return; }
    setCmdHandler("MDBTPairInfro", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MDBTPairInfo r;
        r.address=S("address");r.passKey=S("passKey");r.hash=S("hash");r.randomizer=S("randomizer");r.uuid=S("uuid");r.name=S("name");r.status=I("status"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterStartBtAutoPairRequest(void (*h)(CommonUtilH::StartBtAutoPairRequest *))
{
    if (!h) { setCmdHandler("StartBtAutoPairRequest", nullptr); return; }
    setCmdHandler("StartBtAutoPairRequest", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        StartBtAutoPairRequest r;
        r.osType=I("osType");r.address=S("address"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterBTIdentifyResultInd(void (*h)(CommonUtilH::BTIdentifyResultInd *))
{
    if (!h) { setCmdHandler("BTIdentifyResultInd", nullptr); return; }
    setCmdHandler("BTIdentifyResultInd", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        BTIdentifyResultInd r;
        r.status=I("status");r.address=S("address"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterBTHfpStatusRequest(void (*h)(CommonUtilH::BTHfpStatusRequest *))
{
    if (!h) { setCmdHandler("BTHfpStatusRequest", nullptr); return; }
    setCmdHandler("BTHfpStatusRequest", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        BTHfpStatusRequest r;
        r.type=I("type"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterBtHfpRequest(void (*h)(CommonUtilH::BtHfpRequest *))
{
    if (!h) { setCmdHandler("BtHfpRequest", nullptr); return; }
    setCmdHandler("BtHfpRequest", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        BtHfpRequest r;
        // The number stays text, so leading zeros and a plus sign survive; read as an integer,
        // "0123" would become 123.
        r.command=I("command");r.phoneNum=S("phoneNum");r.dtmfCode=I("dtmfCode"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterVideoEncoderFrameRateChangeDone(void (*h)(CommonUtilH::VideoFrameRate *))
{
    if (!h) { setCmdHandler("VideoEncoderFrameRateChangeDone", nullptr); return; }
    setCmdHandler("VideoEncoderFrameRateChangeDone", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        VideoFrameRate r;
        r.frameRate=I("frameRate"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterTelStateChangeIdle(VoidHandler h)
{
    setCmdHandler("TelStateChangeIdle", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterTelStateChangeIncoming(VoidHandler h)
{
    setCmdHandler("TelStateChangeIncoming", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterTelStateChangeOutGoing(VoidHandler h)
{
    setCmdHandler("TelStateChangeOutGoing", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterTelStateChangeInCalling(VoidHandler h)
{
    setCmdHandler("TelStateChangeInCalling", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterScreenOn(VoidHandler h)
{
    setCmdHandler("ScreenOn", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterScreenOff(VoidHandler h)
{
    setCmdHandler("ScreenOff", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterScreenUserPresent(VoidHandler h)
{
    setCmdHandler("ScreenUserPresent", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterRequestGoToForeground(VoidHandler h)
{
    setCmdHandler("RequestGoToForeground", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterGotoForgroundResponse(VoidHandler h)
{
    // The message name is compared byte for byte with what the phone sends, so its spelling is
    // part of the protocol here and must change on both sides together.
    setCmdHandler("GotoForgroundResponse", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterMicRecordWakeupStart(VoidHandler h)
{
    setCmdHandler("MicRecordWakeupStart", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterMicRecordEnd(VoidHandler h)
{
    setCmdHandler("MicRecordEnd", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterMicRecordRecogStart(VoidHandler h)
{
    setCmdHandler("MicRecordRecogStart", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterMediaInfo(void (*h)(CommonUtilH::MediaInfo *))
{
    if (!h) { setCmdHandler("MediaInfo", nullptr); return; }
    setCmdHandler("MediaInfo", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MediaInfo r;
        r.source=S("source");r.song=S("song");r.artist=S("artist");r.album=S("album");r.albumArtSize=I("albumArtSize");r.duration=I("duration");r.songId=I("songId");r.mode=I("mode"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterMediaProgressBar(void (*h)(CommonUtilH::MediaProgressBar *))
{
    if (!h) { setCmdHandler("MediaProgressBar", nullptr); return; }
    setCmdHandler("MediaProgressBar", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        MediaProgressBar r;
        r.progressBar=I("progressBar"); h(&r);
    });
}
void CCarLifeLib::cmdRegisterUIActionSound(VoidHandler h)
{
    setCmdHandler("UIActionSound", h ? std::function<void(const std::map<std::string, std::string> &)>([h](const std::map<std::string, std::string> &) { h(); }) : nullptr);
}
void CCarLifeLib::cmdRegisterConnectException(void (*h)(CommonUtilH::ConnectException *))
{
    if (!h) { setCmdHandler("ConnectException", nullptr); return; }
    setCmdHandler("ConnectException", [h](const std::map<std::string, std::string> &f) {
        FIELD_ACCESS
        ConnectException r;
        r.exceptionType=I("exceptionType"); h(&r);
    });
}
#undef FIELD_ACCESS
} // namespace CCarLifeLibH

namespace CarLifeFakePhone {

// Consulted only while a link is being set up. Setting false does not end an existing link; hangUp
// does that from the phone's side.
void setPresent(bool present)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.present = present;
}

// Takes effect for connection setups and for the sending operations. The name must be the one the
// operation records, such as "cmdHuAuthenResult".
void setResult(const std::string &op, int result)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.results[op] = result;
}

void setAoaReady(bool ready)
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.aoaReady = ready;
}

// Sends one well-formed frame as the phone. The descriptor is read under the state lock, but the
// write happens under the channel's own mutex, so a write waiting for the unit to read does not
// block the rest of the state. False means no socketpair link or a failed write.
bool send(Channel channel, const std::string &name, const std::string &payload)
{
    State &s = state();
    int fd;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        fd = s.phoneFd[channel];
    }
    if (fd < 0)
        return false;
    const std::string out = frame(name, payload);
    std::lock_guard<std::mutex> guard(s.phoneWrite[channel]);
    return writeFull(fd, out.data(), out.size());
}

// Writes the bytes without header or name, so a test can send a partial or broken frame. Four zero
// bytes, for example, announce length 0, and readFrame refuses them.
bool sendRaw(Channel channel, const std::string &bytes)
{
    State &s = state();
    int fd;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        fd = s.phoneFd[channel];
    }
    if (fd < 0)
        return false;
    std::lock_guard<std::mutex> guard(s.phoneWrite[channel]);
    return writeFull(fd, bytes.data(), bytes.size());
}

// Ends the link from the phone's side. The unit notices through its receive calls; the connected
// flag is left alone, so linked() stays true until the unit's side ends or replaces the link.
void hangUp()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    for (int i = 0; i < ChannelCount; ++i) {
        if (s.phoneFd[i] >= 0)
            ::shutdown(s.phoneFd[i], SHUT_RDWR);
    }
}

bool linked()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.connected;
}

std::vector<Call> calls()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.calls;
}

// Filters a copy of the list. calls() takes the state lock itself, so this overload must not hold
// it.
std::vector<Call> calls(const std::string &op)
{
    std::vector<Call> out;
    for (const Call &c : calls()) {
        if (c.op == op)
            out.push_back(c);
    }
    return out;
}

void clearCalls()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.clear();
}

// Returns link and script to their starting values, for use between tests. Registered handlers are
// kept, so a test that must not receive old callbacks has to unregister them. As the descriptors
// are closed here, receiving threads should have finished before.
void reset()
{
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    closeLinkLocked(s);
    s.present = false;
    s.aoaReady = true;
    s.results.clear();
    s.calls.clear();
}

} // namespace CarLifeFakePhone
