#pragma once

#include "MCUAdapter.h"

#include <QString>
#include <QTimer>

class QFile;
class UpdateDialog;

// McuType 3: the head unit's own MCU, on the internal frame both ways. Every
// frame but the firmware-update group goes straight to the main program's
// onRecvMessage. After the line opens the adapter announces the unit with
// the ready frame (three times, 300 ms apart), then watches mounted disks
// for the MCU update file and, once the user agrees, feeds it to the MCU in
// 128-byte packets as the MCU asks for them.
class MCUAdapter_Orvan03 : public MCUAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan03(QObject *parent = nullptr);
    ~MCUAdapter_Orvan03() override;

    bool initAdapter() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    void sendReadyData();

    // Overrides of the base's slots, reached through them.
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

private slots:
    void onSendReadyTimer();
    void onDiskStatusChange_super(int disk, int status);
    void onStartUpdateMCU();

protected:
    void onInited() override;

    // Shown while a firmware update of the MCU runs; null before the first.
    UpdateDialog *updateDialog = nullptr;

private:
    void onRecvUpdateProtocol(const QByteArray &frame);
    void sendUpdateFrame(quint8 command, const QByteArray &data = QByteArray());
    void sendPacket(const QByteArray &indexBytes, quint32 index);
    void showUpdateFailed();
    void closeUpdateFile();
    bool isUpdateFileOpen() const;
    void postKeyMaps();

    QTimer readyTimer;
    QFile *updateFile = nullptr;
    int packetIndex = 0;
    int packetCount = 0;
    qint64 m_countedSize = 0;   // the file size packetCount was sent for
    bool m_failureShown = false;   // a failure shown since the last packet sent
    QString updatePath;
    QString updateFileName;

    Q_DISABLE_COPY(MCUAdapter_Orvan03)
};
