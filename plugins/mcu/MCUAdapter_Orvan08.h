#pragma once

#include "FF55BoxAdapter.h"

#include <QBitArray>
#include <QString>

class QFile;
class UpdateDialog;

// McuType 8: the box of McuType 2 (scaled touches, 2E keys as the main
// program's key frames), acknowledging each 2E frame with 0xFF. It also asks
// for media or a phone link (command 1; answered with a state report), is
// told when the launcher shows, and updates its own firmware from the first
// USB disk (command 8): the unit finds "upgrade_000001.bin" or
// "upgrade_000002.bin", asks the user and, once the user agreed, serves the
// file in 128-byte packets as the box asks for them.
class MCUAdapter_Orvan08 : public FF55BoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan08(QObject *parent = nullptr);
    ~MCUAdapter_Orvan08() override;

    // Finds the update file and shows the dialog; true when a file was found
    // and the dialog asks to update.
    bool showUpdateDialog();
    UpdateDialog *updateDialog() const { return m_dialog; }

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onLauncherVisibleChange(bool visible);
    void onCancelReject();

protected:
    void onInited() override;
    void onRecvData2(const QByteArray &frame) override;

private slots:
    void onAcceptUpdate();

private:
    void handleModeRequest(const QByteArray &frame);
    void handleUpdate(const QByteArray &frame);
    void sendStateReport(quint8 code, quint8 subCode);
    void updateFailed();
    void closeUpdateFile();

    quint8 m_updateType = 0;
    UpdateDialog *m_dialog = nullptr;
    QString m_updatePath;
    QFile *m_updateFile = nullptr;
    quint32 m_packetCount = 0;
    qint64 m_countedSize = 0;   // the file size m_packetCount was sent for
    quint32 m_packetsSent = 0;
    // Set by the user's OK; until then the box's requests get no answer.
    bool m_accepted = false;
    QBitArray m_served;

    Q_DISABLE_COPY(MCUAdapter_Orvan08)
};
