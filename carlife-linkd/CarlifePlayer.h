#pragma once

#include <QObject>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

class CarLife;
class QFileSystemWatcher;
class QTimer;
class UsbManager;

// Owns one CarLife session at a time: creates and deletes the link wrapper,
// puts the projection in the foreground or background, tears the session
// down after failures and losses, keeps the marker files in "/tmp" and
// follows the USB monitor and the CarPlay marker.
class CarlifePlayer : public QObject
{
    Q_OBJECT

public:
    typedef void (*StatusCallback)(int status, void *userData);
    typedef void (*DialNumberCallback)(const std::string &number, void *userData);
    typedef void (*MediaInfoCallback)(const std::string &song, const std::string &artist,
                                      const std::string &album, void *userData);
    typedef void (*SpeechCallback)(int state, void *userData);

    explicit CarlifePlayer(QObject *parent = nullptr);
    ~CarlifePlayer() override;

    bool startUsbMonitor();
    void notifyInserted(const char *path);
    UsbManager *usbManager() const { return m_pUsbManager; }

    void setStatusCallback(StatusCallback callback, void *userData);
    void setDialNumberCallback(DialNumberCallback callback, void *userData);
    void setMediaInfoCallback(MediaInfoCallback callback, void *userData);
    void setSpeechCallback(SpeechCallback callback, void *userData);
    void setLinkEap(bool eap) { m_bLinkEap = eap; }

    void setLinkType(int requestType);
    int linkType() const { return m_nLinkType; }
    bool isTypeMatched() const;
    bool isOnline() const { return m_bOnline; }
    int phoneType() const { return m_nPhoneType; }
    bool isCarplayRunning() const;
    bool hasSession() const;

    // keepAddress: the address was cleared before this start's tethering run
    // began, and what that run has reported since must stay.
    int startLink(QTimer *videoTimer, bool keepAddress = false);
    void clearReadyAddress();   // before a tethering run starts
    bool SetPlayForeground(bool foreground);
    bool stopSound(bool stop);
    bool exitLink();      // false: no session to act on
    bool restartLink();   // false: no session to act on
    int HandleFailed(int result);
    int exitSession();

    void sendKey(int code);
    void sendTouch(int x, int y, int action);
    void videoEncoderStart();
    void videoEncoderPause();
    void btIncomingCall(const QString &number);
    void btCallActive();
    void btCallIdle();
    void btCallOutgoing();
    void showVideo(bool show);
    void btInfo(int status);

    // Notices of the iPhone tethering thread.
    void setReadyAddress(const char *address);
    void setTrustMode(bool trust);
    void setOpenCarlife(bool open);

    // USB monitor report (monitor thread).
    static void onUsbChange(int online, int kind, int vendorId, void *owner);

private slots:
    void onDirectoryChanged(const QString &path);

private:
    void reportStatus(int status);
    void cleanupLinkFiles();
    bool isPhoneGone();
    QString ipAddress() const;
    void setIpAddress(const QString &address);
    CarLife *takeWrapper();
    CarLife *currentWrapper() const;
    void resetEvents();

    static void onSocketDisconnect(void *owner);
    static int mic_disconnect_callback_func(void *owner);
    static void onCommandEvent(int code, void *owner);
    static int onSpeechState(int state, void *owner);
    static int onMusicState(int state, void *owner);
    static void onDialNumber(const std::string &number, void *owner);
    static void onMediaInfo(const std::string &song, const std::string &artist,
                            const std::string &album, void *owner);
    static void onVideoReady(int code, void *owner);

    std::atomic<bool> m_bTearingDown{false};
    UsbManager *m_pUsbManager = nullptr;
    CarLife *m_pCarLife = nullptr;           // set under both locks below, read under either
    std::atomic<unsigned> m_session{0};      // counts the wrappers created
    std::atomic<int> m_exitsWaiting{0};      // exitSession calls waiting for the teardown lock
    std::atomic<int> m_nPhoneType;
    std::atomic<int> m_nLinkType{0};
    std::atomic<bool> m_bOnline;
    std::atomic<bool> m_bLinked{false};
    std::atomic<int> m_nVid;
    std::atomic<bool> m_bDisconnected{false};
    std::atomic<void *> m_userData{nullptr};
    std::atomic<StatusCallback> m_statusCallback{nullptr};
    std::atomic<DialNumberCallback> m_dialCallback{nullptr};
    std::atomic<MediaInfoCallback> m_mediaCallback{nullptr};
    std::atomic<SpeechCallback> m_speechCallback{nullptr};
    QSemaphore m_semStartDone{0};
    // Every path that creates, tears down or deletes the wrapper holds it.
    std::recursive_mutex m_teardownLock;
    mutable std::recursive_mutex m_wrapperLock;
    mutable std::mutex m_addressLock;
    QString m_pIpAddress;                    // a copy of the tethering thread's text
    std::atomic<bool> m_bTrustMode{false};
    std::atomic<bool> m_bOpenCarlife{false};
    std::atomic<bool> m_bLinkEap{false};
    std::atomic<bool> m_bExitProcess{false};
    std::atomic<bool> m_bHelloOk{true};
    QFileSystemWatcher *m_watcher = nullptr;

    Q_DISABLE_COPY(CarlifePlayer)
};
