/*
 * Runs the life of a phone session: it watches USB, builds the CarLife wrapper, brings the link
 * up, moves it to the background and back, and takes it down. startLink creates the wrapper;
 * HandleFailed, exitSession, onSocketDisconnect and the destructor each take it out of m_pCarLife
 * and delete it. The teardown lock serialises these long operations, and the wrapper lock guards
 * the pointer and the short calls from keys, touches and call events; code needing both takes the
 * teardown lock first. Events reach the owner as status codes through the registered callbacks, on
 * whichever thread raised them.
 */
#include "CarlifePlayer.h"

#include "BlueToothControl.h"
#include "CarLife.h"
#include "CarlifeIdentity.h"
#include "LinkDefine.h"
#include "LinkEvent.h"
#include "LinkGlobals.h"
#include "LinkdPause.h"
#include "SystemHelpers.h"
#include "ZovRoot.h"
#include "UsbManager.h"
#include "VideoChannel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Blocks for up to 5 s to start and 10 s to finish; a program still running then is killed with
// the QProcess.
void runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (process.waitForStarted(5000))
        process.waitForFinished(10000);
}

void removeMarker(const char *path)
{
    QFile::remove(ZovPath(QString::fromLatin1(path)));
}
} // namespace

CarlifePlayer::CarlifePlayer(QObject *parent)
    : QObject(parent)
    , m_nPhoneType(g_phone_type.load())
    , m_bOnline(g_phone_present.load())
    , m_nVid(g_phone_vid.load())
{
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(ZovPath(QStringLiteral("/tmp")));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CarlifePlayer::onDirectoryChanged);
}

CarlifePlayer::~CarlifePlayer()
{
    qDebug("=== carlife ++ carlifeplayer uninitialize ++ \r");
    // The USB monitor goes first, since its callback holds this object as its owner; the lock then
    // lets a running start or teardown finish.
    delete m_pUsbManager;
    m_pUsbManager = nullptr;
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    if (CarLife *wrapper = takeWrapper()) {
        wrapper->DisconnectHandler();
        delete wrapper;
    }
    qDebug("=== carlife ++ carlifeplayer uninitialize -- \r");
}

bool CarlifePlayer::startUsbMonitor()
{
    runProgram(QStringLiteral("ifconfig"), {QStringLiteral("lo"), QStringLiteral("up")});
    if (!m_pUsbManager) {
        m_pUsbManager = new UsbManager;
        m_pUsbManager->setCallback(&CarlifePlayer::onUsbChange, this);
        m_pUsbManager->startMonitor();
    }
    createLinkEvents();
    return true;
}

void CarlifePlayer::notifyInserted(const char *path)
{
    if (m_pUsbManager)
        m_pUsbManager->setDevicePath(path);
}

void CarlifePlayer::setStatusCallback(StatusCallback callback, void *userData)
{
    // User data goes in before the callback, so a thread that sees the new callback finds its data
    // too. All four setters share this one pointer, and the last value set serves every callback.
    m_userData = userData;
    m_statusCallback = callback;
}

void CarlifePlayer::setDialNumberCallback(DialNumberCallback callback, void *userData)
{
    m_userData = userData;
    m_dialCallback = callback;
}

void CarlifePlayer::setMediaInfoCallback(MediaInfoCallback callback, void *userData)
{
    m_userData = userData;
    m_mediaCallback = callback;
}

void CarlifePlayer::setSpeechCallback(SpeechCallback callback, void *userData)
{
    m_userData = userData;
    m_speechCallback = callback;
}

// Maps the requested type to the kind used throughout this class: 1 Android, 2 iPhone, 3 wireless.
// Plain CarLife takes the kind of the phone last reported, and an unknown request leaves the kind
// as it was.
void CarlifePlayer::setLinkType(int requestType)
{
    switch (requestType) {
    case LinkType::CarLife: m_nLinkType = m_nPhoneType.load(); break;
    case LinkType::CarLifeAndroid: m_nLinkType = 1; break;
    case LinkType::CarLifeIPhone: m_nLinkType = 2; break;
    case LinkType::CarLifeWireless: m_nLinkType = 3; break;
    default: break;
    }
}

// With an iPhone requested (2) and an Android phone attached (1) this is false and startLink gives
// up with -1. A kind outside 1 to 3 accepts what is attached.
bool CarlifePlayer::isTypeMatched() const
{
    const int kind = m_nLinkType;
    if (kind == 1 || kind == 2 || kind == 3)
        return m_nPhoneType == kind;
    return true;
}

bool CarlifePlayer::isCarplayRunning() const
{
    return ZovFileExists(QStringLiteral("/tmp/carplay"));
}

bool CarlifePlayer::hasSession() const
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    return m_pCarLife != nullptr;
}

// Runs the callback on the caller's thread, in several places with the teardown lock held, so the
// callback must not wait for another thread that needs that lock.
void CarlifePlayer::reportStatus(int status)
{
    if (StatusCallback callback = m_statusCallback.load())
        callback(status, m_userData.load());
}

QString CarlifePlayer::ipAddress() const
{
    std::lock_guard<std::mutex> guard(m_addressLock);
    return m_pIpAddress;
}

void CarlifePlayer::setIpAddress(const QString &address)
{
    std::lock_guard<std::mutex> guard(m_addressLock);
    m_pIpAddress = address;
}

// Clears the pointer before the slow teardown, so keys and touches find no session from here on.
// The caller becomes the sole owner and must delete the result.
CarLife *CarlifePlayer::takeWrapper()
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    CarLife *wrapper = m_pCarLife;
    m_pCarLife = nullptr;
    return wrapper;
}

void CarlifePlayer::resetEvents()
{
    eventReset(linkEvent(DecoderIdleEvent));
    eventReset(linkEvent(RestartGateEvent));
    eventReset(linkEvent(VideoInitDoneEvent));
}

// Returns 0 once the link is up, -1 for a wrong phone kind, a missing address or failed channels,
// -3 for failed video setup, else the code of setupConnection. A failure leaves the wrapper in
// place for HandleFailed to take down.
int CarlifePlayer::startLink(QTimer *videoTimer, bool keepAddress)
{
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    CarLife *wrapper;
    {
        std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
        // A wrapper left from an earlier start is used again under its old session number; a new
        // one gets the next number, by which late callbacks recognise that theirs is over.
        if (!m_pCarLife) {
            m_pCarLife = new CarLife;
            ++m_session;
        }
        wrapper = m_pCarLife;
    }
    // The flag is left by an ended session (code 30 or a lost microphone link); in accessory mode
    // the port then first returns to OTG.
    if (m_bExitProcess && carlifeSettings().aoa && m_pUsbManager) {
        m_pUsbManager->switchToOtg();
        LinkdPause(3000);
    }
    if (!keepAddress)
        setIpAddress(QString());
    wrapper->setEapMode(m_bLinkEap);
    wrapper->setLinkKind(m_nLinkType);
    wrapper->setLinkLostCallback(&CarlifePlayer::onSocketDisconnect, this);
    wrapper->setMicEndedCallback(&CarlifePlayer::mic_disconnect_callback_func, this);
    wrapper->setEventCallback(&CarlifePlayer::onCommandEvent, this);
    wrapper->setSpeechStateCallback(&CarlifePlayer::onSpeechState, this);
    wrapper->setMusicStateCallback(&CarlifePlayer::onMusicState, this);
    wrapper->setDialNumberCallback(&CarlifePlayer::onDialNumber, this);
    wrapper->setMediaInfoCallback(&CarlifePlayer::onMediaInfo, this);
    wrapper->setVideoReadyCallback(&CarlifePlayer::onVideoReady, this);
    if (!isTypeMatched())
        return -1;

    qDebug("try wait\r");
    // Only an iPhone over USB tethering needs an address first. setReadyAddress supplies it and
    // this loop looks again after each pause; unplugging ends it through m_bOnline.
    if (m_nLinkType == 2 && !m_bLinkEap) {
        while (ipAddress().isEmpty()) {
            // An exit waiting for this start ends the wait too.
            if (!m_bOnline || m_exitsWaiting > 0) {
                qDebug("==== failed\r");
                return -1;
            }
            LinkdPause(300);
        }
    }
    const QString address = ipAddress();
    const int result = wrapper->setupConnection(m_nVid, address);
    if (result != 0)
        return result;
    if (!wrapper->sendVideoInit(videoTimer, address)) {
        m_bHelloOk = false;
        return -3;
    }
    // Drops the permit of an earlier start, so that onSocketDisconnect waits for the release at
    // the end of this one.
    m_semStartDone.tryAcquire();
    if (!wrapper->startChannels(address))
        return -1;

    // Created, never through a link at the name.
    const int marker = ::open(QFile::encodeName(ZovPath(QStringLiteral("/tmp/carlife"))).constData(),
                              O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (marker >= 0)
        ::close(marker);
    m_bLinked = true;
    qDebug("=== carlife linked\r");
    if (m_statusCallback.load()) {
        reportStatus(15);
        m_bExitProcess = false;
    }
    qDebug("successful finished\r");
    m_semStartDone.release();
    return 0;
}

bool CarlifePlayer::SetPlayForeground(bool foreground)
{
    if (!VideoChannel::current())
        return false;
    qDebug("============SetPlayForeground ==============\r");
    // Waited for without the wrapper lock, so keys and touches still pass. The session may end
    // meanwhile, hence the pointer test after it; HandleFailed sets the event to free a waiter
    // early.
    eventWait(linkEvent(VideoInitDoneEvent), LinkdWaitLimit(15000));
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    if (!m_pCarLife)
        return false;
    if (foreground) {
        m_pCarLife->startEncoder();
        m_pCarLife->openVideoLayer();
        m_pCarLife->showVideo(true);
    } else {
        m_pCarLife->showVideo(false);
        m_pCarLife->closeVideoLayer();
        m_pCarLife->pauseEncoder();
    }
    return true;
}

bool CarlifePlayer::stopSound(bool stop)
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    if (!m_pCarLife)
        return false;
    m_pCarLife->stopSound(stop);
    return true;
}

// The teardown lock keeps the wrapper alive through the waits below; the
// wrapper lock is taken per call, so that keys and touches are not held up.
CarLife *CarlifePlayer::currentWrapper() const
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    return m_pCarLife;
}

// Sends the session to the background without ending it: wrapper and marker stay, and only the
// video is stopped.
bool CarlifePlayer::exitLink()
{
    // Raised before the lock, so it is visible even while a running start holds this up;
    // restartLink clears it.
    g_exiting = true;
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    CarLife *wrapper = currentWrapper();
    if (!wrapper) {
        // Nothing went to the background: the next session's video must not
        // start paused.
        g_exiting = false;
        return false;
    }
    qDebug("++ exit link ++\r");
    {
        std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
        wrapper->setVideoPaused(true);
    }
    // The decoder should be idle before its video is taken down, and pausing first lets it get
    // there. The wait is bounded, and the teardown goes on either way.
    eventWait(linkEvent(DecoderIdleEvent), LinkdWaitLimit(5000));
    wrapper->uninitVideo();
    {
        std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
        wrapper->pauseEncoder();
    }
    qDebug("-- exit link --\r");
    return true;
}

bool CarlifePlayer::restartLink()
{
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    CarLife *wrapper = currentWrapper();
    if (!wrapper)
        return false;
    qDebug("++ restart link ++\r");
    g_exiting = false;
    eventWait(linkEvent(DecoderIdleEvent), LinkdWaitLimit(5000));
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    wrapper->setWaitForKeyFrame(true);
    // The gate stays closed while the layer is rebuilt and opens before the pause is lifted.
    eventReset(linkEvent(RestartGateEvent));
    wrapper->initVideoLayer();
    eventSet(linkEvent(RestartGateEvent));
    wrapper->setVideoPaused(false);
    wrapper->startEncoder();
    qDebug("-- restart link --\r");
    return true;
}

int CarlifePlayer::HandleFailed(int result)
{
    qDebug("++ HandleFailed ++\r");
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    if (CarLife *wrapper = takeWrapper()) {
        qDebug("++ handle failed disconnecthander ++\r");
        const int kind = m_nLinkType;
        // An iPhone over tethering (kind 2 without EAP) skips this and keeps its address, which a
        // start with keepAddress can use again.
        if ((m_bLinkEap && kind == 2) || kind == 1) {
            // Frees a SetPlayForeground waiting for the video; the wrapper is already taken, so it
            // returns false.
            eventSet(linkEvent(VideoInitDoneEvent));
            wrapper->DisconnectHandler();
            setIpAddress(QString());
        }
        qDebug("-- handle failed disconnecthander --\r");
        // Has to precede isPhoneGone, which answers true only after a disconnect.
        m_bDisconnected = true;
        qDebug("phone = %d\r\n", kind);
        if (kind == 2) {
            qDebug("cmd removed ++\r");
            reportStatus(14);
            qDebug("cmd removed --\r");
        } else {
            qDebug("=== carlife android\r");
            reportStatus(isPhoneGone() ? 14 : 16);
        }
        // Sent on top of the 14 or 16 above: for an Android phone still attached, result -3 gives
        // 16 and then 25, while -1 gives 16 alone.
        if (result == -2)
            reportStatus(24);
        else if (result == -3)
            reportStatus(25);
        delete wrapper;
        cleanupLinkFiles();
    }
    resetEvents();
    qDebug("-- HandleFailed --\r");
    return 1;
}

// Ends the session on request and reports 16, or does nothing without one. Unlike cleanupLinkFiles
// it leaves the USB role and /tmp/iphone_notify alone.
int CarlifePlayer::exitSession()
{
    // Counted before the lock: startLink may hold it while waiting for an address and leaves that
    // wait when it sees the count.
    ++m_exitsWaiting;
    std::lock_guard<std::recursive_mutex> teardown(m_teardownLock);
    --m_exitsWaiting;
    CarLife *wrapper = takeWrapper();
    if (!wrapper)
        return 1;
    // Makes onSocketDisconnect return at once if closing the link raises the link-lost callback,
    // which would otherwise wait for this teardown.
    m_bTearingDown = true;
    wrapper->DisconnectHandler();
    setIpAddress(QString());
    delete wrapper;
    if (ZovFileExists(QStringLiteral("/tmp/carlife"))) {
        removeMarker("/tmp/carlife");
        qDebug("=== carlife exited\r");
    }
    m_bLinked = false;
    resetEvents();
    reportStatus(16);
    m_bTearingDown = false;
    return 1;
}

// Ends a session whose link broke. It gives a start in progress time to finish, takes the teardown
// lock, and goes on only if the session is still the one it was called for.
void CarlifePlayer::onSocketDisconnect(void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    if (self->m_bTearingDown)
        return;
    qDebug("++ socket disconnect ++\r");
    const unsigned session = self->m_session;
    // Waits at most 10 s for the permit of a successful startLink and goes on even without it, not
    // yet holding the teardown lock.
    self->m_semStartDone.tryAcquire(1, 10000);
    std::lock_guard<std::recursive_mutex> teardown(self->m_teardownLock);
    qDebug("=== carlife wait finished\r");
    // Torn down by another path meanwhile, perhaps with a new session up.
    if (self->m_session != session)
        return;
    // A key or touch blocked in a send to the phone holds the wrapper lock:
    // free the link first so that it returns. The wrapper only changes under
    // the teardown lock, so it is read here without the wrapper lock.
    if (self->m_pCarLife)
        self->m_pCarLife->releaseLink();
    CarLife *wrapper = self->takeWrapper();
    if (!wrapper)
        return;
    self->m_bDisconnected = true;
    self->cleanupLinkFiles();
    const int kind = self->m_nLinkType;
    if (kind != 1)
        self->m_bOnline = false;
    wrapper->DisconnectHandler();
    delete wrapper;
    self->setIpAddress(QString());
    qDebug("=== carlife socket delete carlife \r");
    if (kind == 2) {
        self->reportStatus(14);
    } else {
        qDebug("=== carlife android\r");
        self->reportStatus(self->isPhoneGone() ? 14 : 16);
    }
    self->resetEvents();
    qDebug("-- socket disconnect--\r");
}

// Treats the end of the microphone link as the end of the session. The number is read before
// waiting for the lock, so a session started meanwhile is not ended by mistake.
int CarlifePlayer::mic_disconnect_callback_func(void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    const unsigned session = self->m_session;
    std::lock_guard<std::recursive_mutex> teardown(self->m_teardownLock);
    if (self->m_bLinked && self->m_session == session) {
        qDebug("++ mic_disconnect_callback_func ++\r");
        self->exitSession();
        self->m_bExitProcess = true;
    }
    qDebug("-- mic_disconnect_callback_func --\r");
    return 0;
}

void CarlifePlayer::onCommandEvent(int code, void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    // Code 30 stops here and only marks the ended accessory mode for the next startLink; other
    // codes go out as a status unchanged.
    if (code == 30) {
        if (carlifeSettings().aoa && self->m_nLinkType == 1) {
            qDebug("++ ExitProcess ++\r");
            self->m_bExitProcess = true;
            qDebug("-- ExitProcess --\r");
        }
        qDebug("invoked removed\r");
        return;
    }
    self->reportStatus(code);
}

int CarlifePlayer::onSpeechState(int state, void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    qDebug("status = %d\r\n", state);
    if (SpeechCallback callback = self->m_speechCallback.load())
        callback(state, self->m_userData.load());
    return 0;
}

int CarlifePlayer::onMusicState(int state, void *)
{
    qDebug("music status = %d\r\n", state);
    return 0;
}

void CarlifePlayer::onDialNumber(const std::string &number, void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    if (DialNumberCallback callback = self->m_dialCallback.load())
        callback(std::string(number), self->m_userData.load());
}

void CarlifePlayer::onMediaInfo(const std::string &song, const std::string &artist,
                                const std::string &album, void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    if (MediaInfoCallback callback = self->m_mediaCallback.load())
        callback(std::string(song), std::string(artist), std::string(album), self->m_userData.load());
}

void CarlifePlayer::onVideoReady(int code, void *owner)
{
    static_cast<CarlifePlayer *>(owner)->reportStatus(code);
}

void CarlifePlayer::cleanupLinkFiles()
{
    m_bLinked = false;
    LinkdPause(200);
    if (ZovFileExists(QStringLiteral("/tmp/carlife"))) {
        removeMarker("/tmp/carlife");
        qDebug("=== carlife exited\r");
    }
    // "rm -rf" removes a link at the name itself, never what it names.
    const QFileInfo notify(ZovPath(QStringLiteral("/tmp/iphone_notify")));
    if (notify.exists() || notify.isSymLink()) {
        RunProgram(QStringLiteral("rm"), {QStringLiteral("-rf"), notify.filePath()}, 10000);
        runProgram(QStringLiteral("sync"), {});
        qDebug("=== carlife iphone_notify exited\r");
    }
    // Only an iPhone over EAP gets this round trip through the peripheral role; the port ends in
    // the OTG role.
    if (m_nLinkType == 2 && m_bLinkEap && m_pUsbManager) {
        m_pUsbManager->switchToPeripheral();
        LinkdPause(50);
        m_pUsbManager->switchToOtg();
    }
}

bool CarlifePlayer::isPhoneGone()
{
    int kind = 0, vendor = 0;
    char path[256];
    const bool found = findPhone(&kind, &vendor, path, sizeof(path));
    qDebug("phone = %d\r\n", found ? 1 : 0);
    return !found && m_bDisconnected;
}

// Fields are stored before the report, so the callback sees the new phone. An iPhone (kind 2) sets
// g_type to CarLifeIPhone and reports 18; unplugging reports 19 and leaves g_type.
void CarlifePlayer::onUsbChange(int online, int kind, int vendorId, void *owner)
{
    CarlifePlayer *self = static_cast<CarlifePlayer *>(owner);
    self->m_bOnline = online != 0;
    self->m_nPhoneType = kind;
    self->m_nVid = vendorId;
    g_phone_type = kind;
    if (self->m_statusCallback.load()) {
        if (online) {
            if (kind == 2)
                g_type = LinkType::CarLifeIPhone;
            else if (kind == 1)
                g_type = LinkType::CarLifeAndroid;
            qDebug("g_type = %d\r\n", g_type.load());
            self->reportStatus(18);
        } else {
            self->reportStatus(19);
            if (self->m_bHelloOk)
                self->m_bExitProcess = false;
        }
    }
    qDebug("=== carlife online = %d, type = %d, vid = %04x\r\n", online, kind, vendorId);
}

void CarlifePlayer::onDirectoryChanged(const QString &path)
{
    if (path != ZovPath(QStringLiteral("/tmp")))
        return;
    // Changes to other entries of /tmp land here too, such as the /tmp/carlife marker, so only the
    // step from present to absent marks the phone offline.
    if (isCarplayRunning()) {
        qDebug("=== carlife  carplay connected\r");
        g_carplay_active = true;
    } else if (g_carplay_active) {
        qDebug("=== carlife carplay exited\r");
        g_carplay_active = false;
        m_bOnline = false;
    }
}

#define CARLIFE_FORWARD(call)                                       \
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);     \
    if (m_pCarLife)                                                 \
        m_pCarLife->call;

void CarlifePlayer::sendKey(int code) { CARLIFE_FORWARD(sendHardKey(code)) }
void CarlifePlayer::videoEncoderStart() { CARLIFE_FORWARD(startEncoder()) }
void CarlifePlayer::videoEncoderPause() { CARLIFE_FORWARD(pauseEncoder()) }
void CarlifePlayer::btIncomingCall(const QString &number) { CARLIFE_FORWARD(indicateIncomingCall(number)) }
void CarlifePlayer::btCallActive() { CARLIFE_FORWARD(indicateCallActive()) }
void CarlifePlayer::btCallIdle() { CARLIFE_FORWARD(indicateCallEnded()) }
void CarlifePlayer::btCallOutgoing() { CARLIFE_FORWARD(indicateOutgoingCall()) }
#undef CARLIFE_FORWARD

// Bus coordinates are clamped to the screen before the wrapper scales them.
void CarlifePlayer::sendTouch(int x, int y, int action)
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    if (!m_pCarLife)
        return;
    const int width = m_pCarLife->screenWidth();
    const int height = m_pCarLife->screenHeight();
    // On an 800x480 screen x=900 becomes 799 and y=-5 becomes 0, so the casts below cannot wrap.
    // The inner qMax keeps the range valid for a size of 0.
    x = qBound(0, x, qMax(0, width - 1));
    y = qBound(0, y, qMax(0, height - 1));
    m_pCarLife->sendTouch(unsigned(x), unsigned(y), action);
}

// Switches only the layer; the encoder is left as it is, unlike in SetPlayForeground.
void CarlifePlayer::showVideo(bool show)
{
    std::lock_guard<std::recursive_mutex> guard(m_wrapperLock);
    if (!m_pCarLife)
        return;
    if (show) {
        m_pCarLife->openVideoLayer();
        m_pCarLife->showVideo(true);
    } else {
        m_pCarLife->showVideo(false);
        m_pCarLife->closeVideoLayer();
    }
}

void CarlifePlayer::btInfo(int status)
{
    qDebug("BT current status: %d\n", status);
    if (status == 2) {
        BlueToothControl::instance()->setState(2);
        BlueToothControl::instance()->setName("CAR WL");
        BlueToothControl::instance()->BTBeginIdentify();
    } else if (status == 1) {
        reportStatus(21);
        qDebug("=== carlife disconnet bt\r");
    }
}

void CarlifePlayer::setReadyAddress(const char *address)
{
    // A null leaves the old address in place, while an empty text replaces it and keeps startLink
    // waiting.
    if (!address)
        return;
    setIpAddress(QString::fromLatin1(address));
    qDebug("== carlife ++ %s ++\r\n", address);
}

void CarlifePlayer::clearReadyAddress()
{
    setIpAddress(QString());
}

void CarlifePlayer::setTrustMode(bool trust)
{
    m_bTrustMode = trust;
    // Without a phone the mode is stored and no status goes out.
    if (m_bOnline)
        reportStatus(trust ? 26 : 40);
    qDebug("== carlife ++ m_bTrustMode  =%d\r\n", int(trust));
}

void CarlifePlayer::setOpenCarlife(bool open)
{
    m_bOpenCarlife = open;
    if (m_bOnline && m_statusCallback.load())
        reportStatus(27);
    qDebug("== carlife ++ m_bOpenCarlife  =%d\r\n", int(open));
}
