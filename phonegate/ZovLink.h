#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LinkPrivate;
class QTimerEvent;

// The one front of the phone-link services. Each link (CarPlay, Android Auto,
// ECLink, CarLife, Android screen mirroring, AirPlay) is a separate service on
// the D-Bus session bus, started on demand by bus activation; HiCar has no bus
// service and reports through two callbacks handed to the HiCar plugin.
//
// Link types, commands and statuses are plain ints, named in LinkDefine.h.
// Statuses other than connected and ended are passed on as the service sent
// them.
class ZovLink : public QObject
{
    Q_OBJECT

public:
    static ZovLink *instance();
    ~ZovLink() override;

    // Makes sure the bus service of the link runs (blocks while the bus
    // activates it); for HiCar hands the callbacks over once.
    void checkServiceRunningState(int linkType);

    // Link commands and set-up calls: sent without waiting for the reply.
    void requestLinkStatus(int linkType, int command);
    void setCarlifeWifiConnectInfo(const QString &ip, const QString &interface);
    void setUSBConnectInfo(int linkType, uint vid, uint pid);
    void setCarplayPhoneBTAddr(const QString &address, int auth);

    // Input from the projection windows: each waits for the service's reply.
    void requestTouchStatus(int linkType, int touchType, const QString &document);
    void requestTouchAction(int linkType, int touchType, uint x, uint y);
    void requestWheelStatus(int linkType, int selectPressed, int wheelStep);
    void requestKeyValue(int linkType, int key);

    // HiCar hand-over and the entries of its callbacks (any thread).
    void initHiCarSDK();
    int onRecvHiCarLinkDatas(int type, void *data, int length);
    int onRecvHiCarAudioDatas(int action, int streamType, int focusType);

signals:
    void onLinkStatusChange(int type, int status);
    void onLinkSoundChange(int type, int soundType);
    void onLinkDialNumber(int type, int callType, QString number);
    void onLinkAppInfo(int type, QString id, QString version, QString);

public slots:
    void onServiceRegistered(QString service);
    void onServiceUnregistered(QString service);
    void onLinkStatusChangeNative(int type, int status);
    void onLinkDateTimeChange(int type, long long datetime);
    void onUsbPhoneStatusChange(int type, int status, int phoneType);
    void onECLinkSoundChange(int type, bool isBT);
    void onCarlifeDialNumber(int type, QString number);
    void onECLinkLinkAppInfo(int type, QString id, QString version, QString);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    explicit ZovLink(QObject *parent = nullptr);

    friend class LinkPrivate;

    int m_connectedLinkType;
    int m_forceExitTimerId;
    bool m_hiCarInited;
    QStringList m_runningServices;
    LinkPrivate *m_private;

    Q_DISABLE_COPY(ZovLink)
};

// The process's client, null until the first ZovLink::instance().
extern ZovLink *gLink;

// HiCar adapter callbacks, handed to the HiCar plugin; both return 0.
extern "C" {
int _RecvHiCarDatasCallBack(int type, void *data, int length, void *user);
int _RecvHiCarAudioDatasCallBack(int action, void *streamType, int focusType, void *user);
// Called after command 24 to an Android Auto link; nothing to do on this unit.
void switchUSB0ToOtgMode();
}
