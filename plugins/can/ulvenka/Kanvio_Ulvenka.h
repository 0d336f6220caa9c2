#pragma once

#include "KanvioAdapter.h"
#include "RaiseFrame.h"
#include "ZovIniConfig.h"

#include <QTimer>
#include <QVariant>

#include <functional>

class QFile;
class UpdateDialog;

// The latest vehicle status the box reported.
struct CarStatusDatas {
    quint16 speed = 0;            // km/h
    quint32 mileage = 0;          // km, total distance
    float avgConsumption = 0;     // kWh per 100 km
    float soc = 0;                // % state of charge, at most 100
    float remainRange = 0;        // km, whole numbers
};

// What the vehicle windows do with the box's frames. Until they are
// installed the fault report, the driving score and sub-app shows go
// nowhere.
struct UlvenkaWindowHooks {
    std::function<void(unsigned appId)> showApp;                          // sub-apps 769..773
    std::function<void(const quint8 *data, int length)> reportDatas;      // fault codes, 10 bytes
    std::function<void(const quint8 *data, int length)> showDrivingScore; // 8 bytes or more
    std::function<void()> hideDrivingScore;                               // at power on
};

// The Ulvenka electric vehicle's CAN box (CAN type 6): the 2E frame at
// 38400 baud, every valid frame acknowledged with 0xFF, commands paced
// 30 ms apart. Turns the box's frames into vehicle status, the clock,
// power on and off and the video-prohibit tag, and keeps the vehicle's
// user settings in "CanSetting.ini", pushed to the box.
class Kanvio_Ulvenka : public RaiseFramed<KanvioAdapter>
{
    Q_OBJECT

public:
    Kanvio_Ulvenka();
    ~Kanvio_Ulvenka() override;

    bool getPortSettings(PortSettings &settings) override;

    void showApp(unsigned appId) override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    // The frame of a type (its low byte is sent) and len data bytes (zero
    // when data is null); the writer queues it.
    static QByteArray makeKanvioProtocol(quint16 type, const quint8 *data, quint8 len);
    void writeKanvioData(quint8 type, const quint8 *data, quint8 len);

    CarStatusDatas *getCarStatusDatas() { return &m_carStatus; }

    // "CanSetting.ini": each set is saved at once.
    QVariant getSettingValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setSettingValue(const QString &key, const QVariant &value);
    void syncSettingData();      // 0x83 from the settings
    void syncCarSettingData();   // 0x86: the car-function byte
    void setDashBoardType(int type);
    void setDashBoardBackLight(int step);

    bool isReadyTimerActive() const { return m_readyTimer.isActive(); }

    static void setWindowHooks(const UlvenkaWindowHooks &hooks);

    // Box firmware update from "KVT_ARMG2.bin" on a removable disk: a
    // 16-byte header, then 64-byte blocks, each after the box acknowledged
    // the one before. Larger files are refused (block numbers are 16 bits).
    enum { UpdateHeaderSize = 16, UpdateBlockSize = 64 };
    static const qint64 MaxUpdateFileSize = UpdateHeaderSize + qint64(0x10000) * UpdateBlockSize;
    QString updatePath() const { return m_updatePath; }
    UpdateDialog *updateDialog() const { return m_updateDialog; }

signals:
    void recvCarStatusDatas();

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;
    // One ready frame; the timer repeats it until the box's version.
    void onSendReadyTimer();
    // A disk slot mounted (1) or removed (0).
    void onDiskStatusChange(int diskSlot, int status);
    // The user's OK in the update dialog.
    void onStartUpdateMCU();

protected:
    void onInited() override;

private:
    void onVersion(const QByteArray &frame);
    void onVehicleStatus(const QByteArray &frame);
    void onFaultReport(const QByteArray &frame);
    void onDateTime(const QByteArray &frame);
    void onPower(const QByteArray &frame);
    void onDrivingScore(const QByteArray &frame);
    void applySpeed(quint16 speed);
    void onUpdateReady(const QByteArray &frame);
    void onUpdateHeader(const QByteArray &frame);
    void onUpdateBlock(const QByteArray &frame);
    bool updateRunning() const { return m_updateDialog && m_updateFile; }
    void sendUpdateBlock(quint16 number);
    void updateFailed();
    void closeUpdateFile();

    struct Handler {
        quint8 type;
        int minLength;   // data bytes, inclusive
        int maxLength;
        void (Kanvio_Ulvenka::*handle)(const QByteArray &frame);
    };
    static const Handler s_handlers[];

    ZovIniConfig m_settings;
    CarStatusDatas m_carStatus;
    QTimer m_readyTimer;
    bool m_timeSyncEnabled = false;
    bool m_speedVolumeEnabled = false;
    int m_lastRtcHour = -1;
    QString m_updatePath;
    QFile *m_updateFile = nullptr;
    qint64 m_countedSize = 0;   // the file size when the update was started
    UpdateDialog *m_updateDialog = nullptr;

    Q_DISABLE_COPY(Kanvio_Ulvenka)
};
