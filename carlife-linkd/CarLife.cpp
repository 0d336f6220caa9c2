/*
 * Runs a CarLife session with one phone: it opens the transport, introduces the head unit, starts
 * the channel threads and takes it all down again. The pair m_linkKind and m_aoa or m_eap selects
 * between a socket over adb, AOA, a socket to an iPhone and EAP, and set-up and teardown must
 * branch on it alike. sendVideoInit stores the screen size that the video layer and touch methods
 * use later. Notices from the channels come in through static relays, which look up the current
 * wrapper under a lock and call its callback after releasing it.
 */
#include "CarLife.h"

#include "AdbCommand.h"
#include "AudioChannel.h"
#include "BlueToothControl.h"
#include "CCarLifeLib.h"
#include "CarlifeIdentity.h"
#include "CmdChannel.h"
#include "EapChannel.h"
#include "LinkGlobals.h"
#include "LinkTeardown.h"
#include "LinkdPause.h"
#include "ZovRoot.h"
#include "MicCapture.h"
#include "VideoChannel.h"
#include "VideoDecode.h"
#include "VyrSys.h"
#include "iap2.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

using CCarLifeLibH::CCarLifeLib;
using namespace CommonUtilH;

namespace {
// The most recently constructed wrapper; the relays look their callbacks up
// through it. The generation tells a notice of an older link from the current.
std::mutex g_currentLock;
CarLife *g_current = nullptr;
// Incremented for each new wrapper, so the first one gets 1 and a number is not handed out again.
unsigned long g_generation = 0;

// adbBringUp looks for the first name to learn whether CarLife is already running, and for the
// second after launching it.
const char *const kRemoteProcess = "com.baidu.carlife:remote";
const char *const kAppProcess = "com.baidu.carlife";
} // namespace

// The library is initialised before the wrapper is published, so a relay cannot find a wrapper
// whose library is not ready.
CarLife::CarLife()
{
    CCarLifeLib::getInstance()->carLifeLibInit();
    qDebug("=== carlife carLifeLibInit\r");
    m_aoa = carlifeSettings().aoa;
    std::lock_guard<std::mutex> guard(g_currentLock);
    m_generation = ++g_generation;
    g_current = this;
}

// The wrapper is withdrawn before the library is shut down, so relays arriving from then on find
// no callbacks. If a newer wrapper has taken its place, that one stays current.
CarLife::~CarLife()
{
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current == this)
            g_current = nullptr;
    }
    qDebug("=== carlife ++ carLifeLibDestory ++\r");
    if (CCarLifeLib *lib = CCarLifeLib::getInstance())
        lib->carLifeLibDestory();
    qDebug("=== carlife -- carLifeLibDestory -- \r");
}

// All setters write the same m_owner, so every callback gets the owner passed to the latest
// setter, whichever that was. Use one owner for the whole set. The lock keeps a relay from reading
// a callback while it is being changed.
#define CARLIFE_SETTER(Name, Type, member)                      \
    void CarLife::Name(Type callback, void *owner)              \
    {                                                           \
        std::lock_guard<std::mutex> guard(g_currentLock);       \
        m_owner = owner;                                        \
        member = callback;                                      \
    }

CARLIFE_SETTER(setLinkLostCallback, LinkLostCallback, m_linkLost)
CARLIFE_SETTER(setMicEndedCallback, MicEndedCallback, m_micEnded)
CARLIFE_SETTER(setEventCallback, EventCallback, m_event)
CARLIFE_SETTER(setSpeechStateCallback, SpeechStateCallback, m_speechState)
CARLIFE_SETTER(setMusicStateCallback, MusicStateCallback, m_musicState)
CARLIFE_SETTER(setDialNumberCallback, DialNumberCallback, m_dialNumber)
CARLIFE_SETTER(setMediaInfoCallback, MediaInfoCallback, m_mediaInfo)
CARLIFE_SETTER(setVideoReadyCallback, VideoReadyCallback, m_videoReady)
#undef CARLIFE_SETTER

int CarLife::setupConnection(int vendorId, const QString &address)
{
    // Returns 0 once the link is up. The failure value depends on the transport: -2 when the EAP
    // bring-up fails, -1 when no adb device appears or the link kind is unknown, and otherwise
    // what the library call gave.
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    int result = -1;
    if (m_linkKind == IphoneLink && !m_eap) {
        result = lib->connectionSetup(address.toStdString());
        qDebug("ios connect %s, ret = %d\r\n", qPrintable(address), result);
        return result;
    }
    // Only the EAP case gets here, since the iPhone socket case has returned above.
    if (m_linkKind == IphoneLink) {
        qDebug("=== ++ carlife eap initialize ++\r");
        const int up = eapBringUp();
        qDebug("=== -- carlife eap initialize --\r");
        if (up != 0)
            return -2;
        lib->connectionSetupEap();
        qDebug("=== carlife setup successful \r");
        return 0;
    }
    if (m_linkKind == AndroidLink && m_aoa) {
        qDebug("=== ++ carlife aoa initialize ++\r");
        result = lib->connectionSetupAOA(vendorId);
        qDebug("=== -- carlife aoa initialize --\r");
        // The second AOA step runs only if the first gave 0, and its failure becomes 1.
        if (result == 0)
            result = lib->InitializeAOA() ? 0 : 1;
        // The three seconds pass on failure too, so a caller that retries is slowed down by them.
        LinkdPause(3000);
        return result;
    }
    if (m_linkKind == AndroidLink) {
        // The library's socket is opened only after adb has found the device and the app has been
        // dealt with.
        result = adbBringUp();
        if (result == 0)
            result = lib->connectionSetup();
        return result;
    }
    return -1;
}

// Starts the iAP2 side and waits for a session to appear on the device node. On success iap2 keeps
// running until DisconnectHandler stops it; on failure it is stopped here.
int CarLife::eapBringUp()
{
    loadIdentity();
    iap2_start();
    const int fd = ::open(ZovPathNative(QStringLiteral("/dev/eap")).constData(), O_RDWR | O_CLOEXEC);
    qDebug("=== carlife fd = %d\r\n", fd);
    bool up = false;
    // Up to 100 polls with 100 ms between them, about ten seconds in all. If the node could not be
    // opened, the loop still runs its full length and then reports failure.
    for (int poll = 0; poll < 100 && !up; ++poll) {
        int session = 0;
        if (fd >= 0 && vyr_ioctl(fd, 0x4004B700ul, &session) == 0 && session != 0) {
            up = true;
            break;
        }
        LinkdPause(100);
    }
    if (!up) {
        qDebug("=== carlife iap2_stop\r");
        iap2_stop();
    }
    // The descriptor serves only the polling above, so it is closed whether or not a session came
    // up.
    if (fd >= 0)
        ::close(fd);
    LinkdPause(3000);
    return up ? 0 : -1;
}

// Only a missing device counts as failure. Once a device is there the result is 0, even if the app
// has not shown up within the checks below.
int CarLife::adbBringUp()
{
    bool device = false;
    // Thirty checks with 100 ms between them take at least three seconds, plus the time each adb
    // run needs.
    for (int check = 0; check < 30; ++check) {
        if (AdbCommand::isDeviceConnected()) {
            device = true;
            break;
        }
        // The wait is given up early once g_phone_type is 0. This is looked at only after a failed
        // check, so a connected device still counts.
        if (g_phone_type == 0) {
            qDebug("go finished\r");
            break;
        }
        LinkdPause(100);
    }
    if (!device)
        return -1;
    // With the remote process already running there is nothing to launch and no start-up time to
    // wait for.
    if (AdbCommand::isAppLaunch(kRemoteProcess)) {
        qDebug("start carlife\r");
        return 0;
    }
    AdbCommand::activateCarlifeApp();
    for (int check = 0; check < 5; ++check) {
        if (AdbCommand::isAppLaunch(kAppProcess)) {
            // The process appears in the listing before the app is ready to use, hence a further
            // pause before the caller connects.
            LinkdPause(3000);
            qDebug("fisrt start carlife\r");
            break;
        }
        LinkdPause(100);
    }
    return 0;
}

// Sends protocol version, head unit information and encoder settings in that order, pausing 200 ms
// before the second and third. The first negative result ends the sequence, and the later messages
// are not sent.
bool CarLife::sendVideoInit(QTimer *videoTimer, const QString &address)
{
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    qDebug("=== carlife send hu protocol ver!");
    HUProtocolVersion version;
    version.majorVersion = 1;
    version.minorVersion = 0;
    int ret = lib->cmdHUProtoclVersion(&version);
    if (ret < 0) {
        qDebug("=== carlife send hu protocolver failed ret = %d\r\n", ret);
        return false;
    }
    LinkdPause(200);
    qDebug("=== carlife send hu information!");
    StatisticInfo info;
    info.cuid = "VYR_CARKIT";
    info.versionName = "1.0.0";
    info.versionCode = 1;
    info.channel = "20022100";
    info.connectCount = 1;
    info.connectSuccessCount = 1;
    info.connectTime = 5;
    if (lib->cmdStatisticInfo(&info) < 0) {
        qDebug("=== carlife send hu info failed\r");
        return false;
    }
    qDebug("=== carlife ++ sendVideoInit ++\r");
    LinkdPause(200);
    qDebug("=== carlife send video init!");
    int width = 0, height = 0;
    // The phone is asked for video in the size of the local screen, so the size is read before the
    // request is filled in.
    readScreenSize(&width, &height, "/dev/fb0");
    qDebug("=== carlife  SendVideoInit screen_width = %d, screen_height = %d\r\n", width, height);
    // Stored before the encoder request goes out, so the size remains known even if that request
    // fails.
    m_screenWidth = width;
    m_screenHeight = height;
    VideoEncoderInit init;
    init.width = width;
    init.height = height;
    init.frameRate = 30;
    if (lib->cmdVideoEncoderInit(&init) < 0) {
        qDebug("=== carlife send video init failed\r");
        return false;
    }
    if (m_linkKind == IphoneLink && m_eap && address.isEmpty() && videoTimer) {
        qDebug("++ eap link++ \r");
        // A QTimer may be started only from the thread it lives in, so the start is queued to that
        // thread with an interval of 2000 ms. An EAP link without an address is the only case that
        // uses the timer.
        QMetaObject::invokeMethod(videoTimer, "start", Qt::QueuedConnection, Q_ARG(int, 2000));
        qDebug("-- eap link-- \r");
    }
    qDebug("=== carlife -- sendVideoInit --\r");
    return true;
}

bool CarLife::startChannels(const QString &address)
{
    qDebug("pAddress = %x\r\n", address.isEmpty() ? 0u : 1u);
    // For an iPhone or Android link exactly one of these three flags is true; it decides which
    // thread reports a lost link.
    const bool socketLink = (m_linkKind == IphoneLink && !m_eap) || (m_linkKind == AndroidLink && !m_aoa);
    const bool aoaLink = m_linkKind == AndroidLink && m_aoa;
    const bool eapLink = m_linkKind == IphoneLink && m_eap;

    // Callbacks are set before the channel starts, so its thread cannot deliver a notice that
    // would have nowhere to go.
    CmdChannel *cmd = CmdChannel::instance();
    cmd->setEventCallback(&CarLife::relayEvent, this);
    cmd->setMusicStateCallback(&CarLife::relayMusicState, this);
    cmd->setDialNumberCallback(&CarLife::relayDialNumber, this);
    cmd->setMediaInfoCallback(&CarLife::relayMediaInfo, this);
    bool result = cmd->start(nullptr);
    // This creates the TTS channel early, just to set its callback; it is started further down
    // with the other audio channels.
    TTSChannel::instance()->setSpeechStateCallback(&CarLife::relaySpeechState, this);

    VideoChannel *video = VideoChannel::instance();
    video->setVideoReadyCallback(&CarLife::relayVideoReady, this);
    // On a socket link the video channel is the one that reports the loss. On EAP and AOA links
    // the EapChannel does so instead, which keeps one loss from being posted by both.
    result = video->start(socketLink ? &CarLife::relayLinkLost : nullptr);

    result = MediaChannel::instance()->start(nullptr);
    result = TTSChannel::instance()->start(nullptr);
    result = VRChannel::instance()->start(nullptr);
    // The end of the microphone thread is reported on an AOA link only.
    result = MicCapture::instance()->start(aoaLink ? &CarLife::relayMicEnded : nullptr);

    if (eapLink) {
        qDebug("eap channel\r");
        // The same EapChannel class serves both USB transports, so the mode has to be set before
        // its thread starts.
        EapChannel *head = EapChannel::instance();
        head->setMode(EapChannel::EapMode);
        result = head->start(&CarLife::relayLinkLost);
        CCarLifeLib::getInstance()->EapHeartbeat();
    } else if (aoaLink) {
        EapChannel *head = EapChannel::instance();
        head->setMode(EapChannel::AoaMode);
        result = head->start(&CarLife::relayLinkLost);
    }
    qDebug("=== carlife threads initialize finished!\r");
    return result;
}

// Works in three rounds: release the transport, stop the channels, delete them. It must not run on
// a channel thread, which would then delete its own object; the relays hand such notices to the
// teardown thread for this reason.
void CarLife::DisconnectHandler()
{
    qDebug("=== carlife DisconnectHandler disconnect\r");
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    const bool headChannel = (m_linkKind == IphoneLink && m_eap) || (m_linkKind == AndroidLink && m_aoa);
    if (m_linkKind == IphoneLink && m_eap) {
        // The transport goes first because a channel loop such as the audio one looks at its stop
        // flag only after a receive has returned.
        lib->FreeEap();
        // Balances the iap2_start made in eapBringUp.
        iap2_stop();
        if (EapChannel *head = EapChannel::current())
            head->stop();
    } else if (m_linkKind == AndroidLink && m_aoa) {
        lib->FreeAOA();
        if (EapChannel *head = EapChannel::current())
            head->stop();
    } else {
        // An iPhone socket link also reaches this branch, but adb was started only for Android.
        if (m_linkKind == AndroidLink)
            AdbCommand::killServer();
        qDebug("close socket ++\r");
        lib->CloseSocket();
        qDebug("close socket --\r");
    }

    // current() is used instead of instance(), so a channel that was never started is not created
    // just to be stopped.
    if (CmdChannel *c = CmdChannel::current())
        c->stop();
    if (VideoChannel *c = VideoChannel::current())
        c->stop();
    if (MediaChannel *c = MediaChannel::current())
        c->stop();
    if (TTSChannel *c = TTSChannel::current())
        c->stop();
    if (VRChannel *c = VRChannel::current())
        c->stop();
    if (MicCapture *c = MicCapture::current())
        c->stop();
    qDebug("mic thread exit\r");
    LinkdPause(10);

    // Deleting comes after every channel has been told to stop. Where current() gives null, the
    // delete does nothing.
    if (headChannel) {
        delete EapChannel::current();
        qDebug("=== carlife delete EapChannel\r");
    }
    delete CmdChannel::current();
    qDebug("=== carlife delete CmdChannel\r");
    delete VideoChannel::current();
    qDebug("=== carlife delete VideoChannel\r");
    delete MediaChannel::current();
    qDebug("=== carlife delete MediaChannel\r");
    delete TTSChannel::current();
    qDebug("=== carlife delete TTSChannel\r");
    delete VRChannel::current();
    qDebug("=== carlife delete VRChannel\r");
    delete MicCapture::current();
    qDebug("=== carlife delete MicCapture\r");
}

// Releases the transport alone. The channels, iap2 and the adb server are left as they are;
// DisconnectHandler deals with those.
void CarLife::releaseLink()
{
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    if (m_linkKind == IphoneLink && m_eap)
        lib->FreeEap();
    else if (m_linkKind == AndroidLink && m_aoa)
        lib->FreeAOA();
    else
        lib->CloseSocket();
}

// Covers the microphone as well as the three playback channels. Channels that do not exist are
// skipped, and ones created later do not inherit the setting.
void CarLife::stopSound(bool stop)
{
    qDebug(stop ? "++ stop sound ++\r\n " : "++ resume sound ++\r\n ");
    if (MediaChannel *c = MediaChannel::current())
        c->setPaused(stop);
    if (TTSChannel *c = TTSChannel::current())
        c->setPaused(stop);
    if (VRChannel *c = VRChannel::current())
        c->setPaused(stop);
    if (MicCapture *c = MicCapture::current())
        c->setPaused(stop);
    qDebug(stop ? "-- stop sound --\r\n " : "-- resume sound --\r");
}

// Null both when there is no video channel and when the channel has no decoder, so callers need a
// single check.
static VideoDecode *currentDecoder()
{
    VideoChannel *video = VideoChannel::current();
    return video ? video->decoder() : nullptr;
}

bool CarLife::initVideoLayer()
{
    VideoDecode *decoder = currentDecoder();
    if (!decoder)
        return false;
    VideoChannel *video = VideoChannel::current();
    // The position comes from the settings, the video size from the channel and the screen size
    // from sendVideoInit, which therefore has to run before this.
    decoder->initVideo(carlifeSettings().x, carlifeSettings().y, video->videoWidth(),
                       video->videoHeight(), m_screenWidth, m_screenHeight);
    return true;
}

bool CarLife::uninitVideo()
{
    VideoDecode *decoder = currentDecoder();
    if (!decoder)
        return false;
    decoder->uninit();
    return true;
}

// Passes the same geometry as initVideoLayer, but only to open the layer; false means that there
// was no decoder to ask.
bool CarLife::openVideoLayer()
{
    VideoDecode *decoder = currentDecoder();
    if (!decoder)
        return false;
    VideoChannel *video = VideoChannel::current();
    decoder->openLayer(carlifeSettings().x, carlifeSettings().y, video->videoWidth(),
                       video->videoHeight(), m_screenWidth, m_screenHeight);
    qDebug("====================open show layer=======================\r");
    return true;
}

bool CarLife::closeVideoLayer()
{
    VideoDecode *decoder = currentDecoder();
    if (!decoder)
        return false;
    decoder->closeLayer();
    return true;
}

void CarLife::setVideoPaused(bool paused)
{
    if (VideoDecode *decoder = currentDecoder())
        decoder->setPaused(paused);
}

void CarLife::setWaitForKeyFrame(bool wait)
{
    if (VideoDecode *decoder = currentDecoder())
        decoder->setWaitForKeyFrame(wait);
}

// Goes to the channel, not to the decoder, so it also works while no decoder exists.
void CarLife::showVideo(bool show)
{
    if (VideoChannel *video = VideoChannel::current())
        video->show(show);
}

void CarLife::pauseEncoder()
{
    const int ret = CCarLifeLib::getInstance()->cmdVideoEncoderPause();
    qDebug("pause ret = %d\r\n", ret);
}

void CarLife::startEncoder()
{
    const int ret = CCarLifeLib::getInstance()->cmdVideoEncoderStart();
    qDebug("start ret = %d\r\n", ret);
}

// Asks the phone for a new rate during the session; sendVideoInit starts it with 30.
void CarLife::changeFrameRate(int fps)
{
    qDebug("fps = %d\r\n", fps);
    VideoFrameRate rate;
    rate.frameRate = fps;
    CCarLifeLib::getInstance()->cmdVideoEncoderFrameRateChange(&rate);
}

// Types 0 to 5 are down, up, move, single click, double click and long press. True means that the
// library accepted the message with 0; other types are refused before anything is sent.
bool CarLife::sendTouch(unsigned x, unsigned y, int type)
{
    if (type < 0 || type > 5)
        return false;
    // The sizes are read once into locals, so the zero check and the division below use the same
    // values even if another thread stores new ones.
    const unsigned screenWidth = unsigned(m_screenWidth.load());
    const unsigned screenHeight = unsigned(m_screenHeight.load());
    if (screenWidth == 0 || screenHeight == 0)   // no video init yet
        return false;
    VideoChannel *video = VideoChannel::current();
    const unsigned videoWidth = video ? unsigned(video->videoWidth()) : 0;
    const unsigned videoHeight = video ? unsigned(video->videoHeight()) : 0;
    TouchAction touch;
    // Scales from screen to video pixels. The multiplication comes first because the integer
    // division would otherwise lose the fraction: x 512 on a 1024 wide screen with 800 wide video
    // gives 800 * 512 / 1024 = 400, while 512 / 1024 alone would be 0.
    touch.x = int(videoWidth * x / screenWidth);
    touch.y = int(videoHeight * y / screenHeight);
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    int ret = -1;
    switch (type) {
    case 0: ret = lib->ctrlTouchActionDown(&touch); break;
    case 1: ret = lib->ctrlTouchActionUp(&touch); break;
    case 2: ret = lib->ctrlTouchActionMove(&touch); break;
    case 3: ret = lib->ctrlTouchSigleClick(&touch); break;
    case 4: ret = lib->ctrlTouchDoubleClick(&touch); break;
    case 5: ret = lib->ctrlTouchLongPress(&touch); break;
    }
    return ret == 0;
}

void CarLife::sendHardKey(int code)
{
    qDebug("=== touch key ===\r");
    CarHardKeyCode key;
    key.keycode = code;
    CCarLifeLib::getInstance()->ctrlTouchCarHardKeyCode(&key);
}

// The four call methods send state 1 for incoming, 2 for outgoing, 3 for active and 4 for ended.
// Only this one passes a number. While g_bluetooth_unmanaged is set they send nothing.
void CarLife::indicateIncomingCall(const QString &number)
{
    if (g_bluetooth_unmanaged)
        return;
    BlueToothControl::instance()->sendHfpIndication(1, number.toStdString());
}

void CarLife::indicateOutgoingCall()
{
    if (g_bluetooth_unmanaged)
        return;
    qDebug("out going ++\r");
    BlueToothControl::instance()->sendHfpIndication(2, std::string());
    qDebug("out going --\r");
}

void CarLife::indicateCallActive()
{
    if (g_bluetooth_unmanaged)
        return;
    BlueToothControl::instance()->sendHfpIndication(3, std::string());
}

void CarLife::indicateCallEnded()
{
    if (g_bluetooth_unmanaged)
        return;
    BlueToothControl::instance()->sendHfpIndication(4, std::string());
}

// A channel thread that ends must not tear its own link down: the link-lost
// and microphone-ended notices run on the teardown thread, and only while
// the wrapper that started the channel is still the current one.
// Posts the current wrapper's callback (picked by member) to the teardown
// thread; it runs only if that wrapper is still the current one by then.
template <typename Callback>
void CarLife::postToTeardown(Callback CarLife::*member)
{
    unsigned long generation;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (!g_current)
            return;
        generation = g_current->m_generation;
    }
    // Captures the generation instead of a pointer, since the wrapper may be gone when the task
    // runs. If it was posted under generation 3 and the current wrapper is 4, the notice is
    // dropped.
    LinkTeardown::instance()->post([generation, member] {
        Callback callback = nullptr;
        void *owner = nullptr;
        {
            // Callback and owner are read together under the lock, so they belong to the same
            // wrapper. The call itself comes after the lock is released, because it may use a
            // setter or delete the wrapper, and both take this mutex.
            std::lock_guard<std::mutex> guard(g_currentLock);
            if (!g_current || g_current->m_generation != generation)
                return;
            callback = g_current->*member;
            owner = g_current->m_owner;
        }
        if (callback)
            callback(owner);
    });
}

void CarLife::relayLinkLost()
{
    postToTeardown(&CarLife::m_linkLost);
}

void CarLife::relayMicEnded()
{
    postToTeardown(&CarLife::m_micEnded);
}

// Unlike the two relays above, this and the following ones call back directly on the thread that
// brought the notice, so a slow callback holds that thread up. The pointer argument is ignored in
// favour of the current wrapper's owner.
void CarLife::relayEvent(int code, void *)
{
    EventCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            callback = g_current->m_event;
            owner = g_current->m_owner;
        }
    }
    if (callback)
        callback(code, owner);
}

int CarLife::relaySpeechState(int state, void *)
{
    SpeechStateCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            callback = g_current->m_speechState;
            owner = g_current->m_owner;
        }
    }
    // Without a wrapper or a callback the channel gets 0, as it does from relayMusicState.
    return callback ? callback(state, owner) : 0;
}

int CarLife::relayMusicState(int state, void *)
{
    MusicStateCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            callback = g_current->m_musicState;
            owner = g_current->m_owner;
        }
    }
    return callback ? callback(state, owner) : 0;
}

void CarLife::relayDialNumber(const std::string &number, void *)
{
    DialNumberCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            callback = g_current->m_dialNumber;
            owner = g_current->m_owner;
        }
    }
    if (callback)
        callback(number, owner);
}

void CarLife::relayMediaInfo(const std::string &song, const std::string &artist,
                             const std::string &album, void *)
{
    MediaInfoCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            callback = g_current->m_mediaInfo;
            owner = g_current->m_owner;
        }
    }
    if (callback)
        callback(song, artist, album, owner);
}

void CarLife::relayVideoReady(int code, void *)
{
    VideoReadyCallback callback = nullptr;
    void *owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_currentLock);
        if (g_current) {
            // Recorded under the lock even if no callback is set; any code other than 0 counts as
            // shown.
            g_current->m_videoShown = code != 0;
            callback = g_current->m_videoReady;
            owner = g_current->m_owner;
        }
    }
    if (callback)
        callback(code, owner);
}
