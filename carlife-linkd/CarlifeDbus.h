#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class CarlifePlayer;
class VyrUsbTetheringCallbacks;
class QTimer;

// The daemon's D-Bus object: takes the host's link requests, keys, knob and
// touch, keeps the link state that decides how a request is answered, runs
// the link commands on the message queue's handler thread and sends the
// link-status, dial-number and media-information signals.
//
// Only the interface of CarlifeDbusAdaptor is exported on the bus; the relay
// and timer slots here stay internal.
class CarlifeDbus : public QObject
{
    Q_OBJECT

public:
    static CarlifeDbus *instance();

    // Registers the service and the object; false (with the bus error
    // logged) when either is refused.
    bool initService(CarlifePlayer *player);

    void emitLinkStatus(int type, int status);
    void emitDialNumber(int type, const QString &number);
    void emitMediaInfo(int type, const QString &song, const QString &artist, const QString &album);

    // The message queue's handler.
    static void onLinkMessage(int id, void *data, int size, void *userData, CarlifePlayer *player);
    // Callbacks of the session controller (any thread).
    static void relayPlayerStatus(int status, void *userData);
    static void relayDialNumber(const std::string &number, void *userData);
    static void relayMediaInfo(const std::string &song, const std::string &artist,
                               const std::string &album, void *userData);
    static void relayTtsState(int state, void *userData);

    int startCount() const { return m_nStartCount; }
    CarlifePlayer *player() const { return m_pCarlifePlayer; }

public slots:
    void requestLinkStatus(int type, int status);
    void requestWheelStatus(int type, int pressed, int step);
    void requestTouchStatus(int type, int touchType, const QString &touchPointXml);
    void requestKeyValue(int keyValue);
    void reqeustBTInfo(int status);

    void onSendSignal(int type, int status);
    void onSendPhoneNumberSignal(int type, const QString &number);
    void onSendMediaInfoSignal(int type, const QString &song, const QString &artist, const QString &album);
    void OnVideoTimer();
    void OnLinkTimer();

signals:
    void onLinkStatusChange(int type, int status);
    void onLinkDialNumber(int type, const QString &number);
    void onLinkMediaInfo(int type, const QString &song, const QString &artist, const QString &album);

private:
    CarlifeDbus();
    void postLinkCommand(int id, int type);
    void handleLinkRequest(int type, int status);
    void restartWithoutVideo();
    void runWhole(std::function<void()> work);
    void handleLinkMessage(int id, int type, CarlifePlayer *player);
    void handlePlayerStatus(int status);
    void resetLinkState();
    void endLink(int status);
    bool iphoneTethering() const;

    std::atomic<int> m_nStartCount{0};
    int m_nDownX[2] = {0, 0};
    int m_nDownY[2] = {0, 0};
    int m_nPressX[2] = {0, 0};
    int m_nPressY[2] = {0, 0};
    bool m_bMoved = false;
    QTimer *m_pVideoTimer = nullptr;
    QTimer *m_pLinkTimer = nullptr;
    CarlifePlayer *m_pCarlifePlayer = nullptr;
    std::atomic<bool> m_bNoData{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bIdle{true};
    std::atomic<bool> m_bStarted{false};
    bool m_bRestartWanted = false;          // a second start not yet carried out (GUI thread)
    bool m_bHandlingRequest = false;        // a request or the watchdog in hand (GUI thread)
    QList<std::function<void()>> m_pendingWork;   // what came in meanwhile, in order
    bool m_bLinkEap = true;
    QString m_strPhoneNumber;
    QElapsedTimer m_exitRequested;
    VyrUsbTetheringCallbacks *m_pTetheringCallbacks = nullptr;   // lives as long as this object

    Q_DISABLE_COPY(CarlifeDbus)
};
