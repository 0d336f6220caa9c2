#pragma once

#include "MCUAdapter.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

class QFile;
class UpdateDialog;

// McuType 25: a box between the unit and the car's own screen, 57600 baud
// 8N1, on the 02 frame both ways:
//
//   02, type, command, N, N data bytes, check (XOR of type .. last data byte)
//
// The adapter says hello every second until the box answers, asks once for
// its version ("/tmp/mcu_version"), offers the launcher icon "Exit" (513),
// which switches the display back to the car, and updates the box's
// firmware over the line from a file on a disk: after the user agrees the
// box is told the update is ready (at most five times, a second apart) and
// then asks for the 128-byte packets by index. No keys, no frames for the
// main program.
class MCUAdapter_Orvan25 : public MCUAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan25(QObject *parent = nullptr);
    ~MCUAdapter_Orvan25() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    static QByteArray makeMcuProtocol(unsigned char type, unsigned char command, const char *data,
                                      unsigned char length);
    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);

    UpdateDialog *updateDialog() const { return m_updateDialog; }
    bool isBoxPresent() const { return m_boxPresent; }
    int packetCount() const { return m_packetCount; }

    // The send timer's period on GetTickCountMs(), and how often it looks.
    enum { SendIntervalMs = 1000, SendTickMs = 50, PacketSize = 128, ReadyRepeats = 5 };

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    void onSendTimeout();
    void onDiskStatusChange(int device, int status);
    void onStartUpdateMCU();
    void onSendUpdateReadyTimer();
    bool onSendUpdateDatasToMCU(int packageIndex);

protected:
    void onInited() override;

private:
    void send(quint8 type, quint8 command, const QByteArray &data = QByteArray());
    void startSendTimer();
    void onSendTick();
    void ensureDialog();
    void closeUpdateFile();
    void finishUpdate();
    bool isUpdateRunning() const;
    void showUpdateFailed(int code);

    bool m_boxPresent = false;
    QTimer m_sendTimer;
    quint64 m_sendDue = 0;
    QString m_updateFileName;
    QString m_updatePath;
    QFile *m_updateFile = nullptr;
    int m_packetCount = 0;
    quint8 m_retryCount = 0;
    quint16 m_lastIndex = 0;
    bool m_failureShown = false;   // a failure shown since the last packet sent
    UpdateDialog *m_updateDialog = nullptr;

    Q_DISABLE_COPY(MCUAdapter_Orvan25)
};
