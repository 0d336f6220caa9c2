/*
 * Declares the object that holds the state of one phone link and the calls that drive it. Commands
 * enter through the public methods, while news from the channel threads comes back through static
 * relays to plain function pointers, which the setters take together with an owner pointer. The
 * screen size and the shown flag are atomic, so their inline getters can be called from a thread
 * other than the one that writes them.
 */
#pragma once

#include "LinkCallbacks.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <string>

// A forward declaration is enough, because the header uses QTimer only as a pointer parameter.
class QTimer;

// One phone link: brings it up for its kind, sends the head unit's opening
// messages, starts the channel threads, forwards input, call state and
// encoder commands, and tears the link down.
class CarLife : public QObject
{
    Q_OBJECT

public:
    // The link kind is kept as a plain int that starts at 0, which is neither value, so a link
    // whose kind was not set matches no enumerator.
    enum LinkKind { AndroidLink = 1, IphoneLink = 2 };

    CarLife();
    ~CarLife() override;

    // Stores the number unchecked; a value outside LinkKind is kept as it is.
    void setLinkKind(int kind) { m_linkKind = kind; }
    int linkKind() const { return m_linkKind; }
    void setEapMode(bool eap) { m_eap = eap; }

    void setLinkLostCallback(LinkLostCallback callback, void *owner);
    void setMicEndedCallback(MicEndedCallback callback, void *owner);
    void setEventCallback(EventCallback callback, void *owner);
    void setSpeechStateCallback(SpeechStateCallback callback, void *owner);
    void setMusicStateCallback(MusicStateCallback callback, void *owner);
    void setDialNumberCallback(DialNumberCallback callback, void *owner);
    void setMediaInfoCallback(MediaInfoCallback callback, void *owner);
    void setVideoReadyCallback(VideoReadyCallback callback, void *owner);

    int setupConnection(int vendorId, const QString &address);
    bool sendVideoInit(QTimer *videoTimer, const QString &address);
    bool startChannels(const QString &address);
    void DisconnectHandler();
    // Frees the link as DisconnectHandler does first, and nothing more: a
    // library call blocked on the link returns.
    void releaseLink();
    void stopSound(bool stop);

    bool initVideoLayer();
    bool uninitVideo();
    bool openVideoLayer();
    bool closeVideoLayer();
    void setVideoPaused(bool paused);
    void setWaitForKeyFrame(bool wait);
    void showVideo(bool show);

    void pauseEncoder();
    void startEncoder();
    void changeFrameRate(int fps);

    bool sendTouch(unsigned x, unsigned y, int type);
    void sendHardKey(int code);

    void indicateIncomingCall(const QString &number);
    void indicateOutgoingCall();
    void indicateCallActive();
    void indicateCallEnded();

    bool videoShown() const { return m_videoShown; }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

private:
    // Taking a pointer to member lets one template body serve callback fields of different types.
    // It is static, so the object has to be found without `this`.
    template <typename Callback>
    static void postToTeardown(Callback CarLife::*member);
    int eapBringUp();
    int adbBringUp();

    // Relays from the channel threads to the current wrapper's callbacks.
    static void relayLinkLost();
    static void relayMicEnded();
    static void relayEvent(int code, void *);
    static int relaySpeechState(int state, void *);
    static int relayMusicState(int state, void *);
    static void relayDialNumber(const std::string &number, void *);
    static void relayMediaInfo(const std::string &song, const std::string &artist,
                               const std::string &album, void *);
    static void relayVideoReady(int code, void *);

    int m_linkKind = 0;
    // Both sizes read 0 until they are first set, so a caller must not divide by them before that.
    std::atomic<int> m_screenWidth{0};
    std::atomic<int> m_screenHeight{0};
    void *m_owner = nullptr;
    LinkLostCallback m_linkLost = nullptr;
    MicEndedCallback m_micEnded = nullptr;
    EventCallback m_event = nullptr;
    SpeechStateCallback m_speechState = nullptr;
    MusicStateCallback m_musicState = nullptr;
    DialNumberCallback m_dialNumber = nullptr;
    MediaInfoCallback m_mediaInfo = nullptr;
    VideoReadyCallback m_videoReady = nullptr;
    std::atomic<bool> m_videoShown{false};
    bool m_eap = false;
    bool m_aoa = false;
    unsigned long m_generation = 0;

    Q_DISABLE_COPY(CarLife)
};
