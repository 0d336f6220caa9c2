#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QModelIndex>
#include <QString>

class QFile;
class UpdateDialog;

// McuType 4: a box with screens of its own (my car, car settings, DVR or AV
// input, tyre pressure) on the MCU line, 19200 baud 8N1 (or a valid
// MCUBaudSpeed), speaking the A0 frame both ways:
//   A0 L group command 00 d0..dN-1 sum      L = N + 3, sum of bytes 1..4+N
// It reports keys, touches, play/pause, phone keys, the clock, the doors,
// the headlight and its version; it is told which sub-app to show (513 to
// 516), the source the unit plays and the call state. Its one car setting
// (item 2, the rear-view camera) is a page of the settings app only while
// the box has no car-settings screen of its own (EnableMCUCarSet 0).
//
// Its firmware comes from "flashwright4/mcu_update.bin" (target 1) or
// "flashwright4/mcu_update_02.bin" (target 2) on a disk, the highest disk
// slot holding it winning. The user is asked first; on OK the unit offers
// it (02 01 target), the box agrees (02 02 target), the unit starts (02 03
// target) and the line carries YModem (1024-byte blocks, CRC-16) until the
// box acknowledges the closing block; then the unit reboots. The box's
// replies are handed from the reader thread to the GUI thread, where all
// update state lives.
class MCUAdapter_Orvan04 : public MCUAdapter, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan04(QObject *parent = nullptr);
    ~MCUAdapter_Orvan04() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void onReadDeviceDatas(const QByteArray &bytes) override;
    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;

    // A frame to the box; data may be null.
    static QByteArray makeMcuProtocolPackage(uchar group, uchar command, const char *data, uchar length);
    // The 8-bit sum of count bytes from start; 0 for an empty range or one
    // running past the end.
    static quint8 getMcuProtocolCheckSum(const QByteArray &frame, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &frame, int start, int count);
    void sendMcuProtocolData(uchar group, uchar command, const char *data, uchar length);
    void sendReadyPackage();
    // CRC-16/XMODEM of a YModem block's data bytes.
    static quint16 CRC16_YMODEM(const char *data, int length);

    CarSettingList *settingList() { return &m_list; }
    bool boxCarSettings() const { return m_boxCarSettings; }
    // The line carries YModem replies of a running firmware update.
    bool yModemMode() const { return m_yModemMode.loadAcquire() != 0; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // Overrides of the base's slots, reached through them.
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;

private slots:
    void onModeAppChange(uint appId, uint oldAppId);
    void onAcceptUpdate();
    void onRejectUpdate();
    void onDiskStatusChange(int device, int status);
    void onItemListViewClicked(const QModelIndex &index);

private:
    void postLauncherIcon(unsigned appId, const char *icons);
    void sendToCore(quint8 command, const QByteArray &data);
    void clickKey(int key);

    void onVersion(const QByteArray &frame);
    void onTouch(const quint8 *d);
    void onKey(const quint8 *d);
    void onPhoneKey(const quint8 *d);
    void onClock(const quint8 *d);
    void onHeadlight(const quint8 *d);
    void onDoors(const quint8 *d);

    // Box firmware update.
    bool checkFlashwrightFile(char target, bool);
    bool tryOpenUpdateFile(char target);
    void readyToUpdateMCU(char target);
    void statrtUpdateMCUFile(char target);
    void sendUpdateFileInfo();
    void sendUpdateFileData(int size);
    void sendYModemDatas(uchar kind, uchar number, const char *data, int length);
    void onYModemReply(quint8 reply);
    // The update over: YModem mode left, file released, path cleared.
    void endUpdate();
    void failUpdate();
    void closeUpdateFile();

    CarSettingList m_list;
    bool m_boxCarSettings = false;

    QString m_updateFilePath;
    char m_updateTarget = 0;
    QFile *m_updateFile = nullptr;
    qint64 m_announcedSize = 0;   // the file size block 0 gave the box
    UpdateDialog *m_updateDialog = nullptr;
    // Read by the serial reader thread: box bytes are YModem replies.
    QAtomicInt m_yModemMode;
    // The offer went to the box (02 01) and is not over.
    bool m_updateOffered = false;

    // The running transfer: the mask of the end steps sent, the last block
    // (resent on NAK) and the number of the next data block.
    static int gUpdateMasks;
    static QByteArray gLastUpdateByteArray;
    static uchar gUpdateBlockNumber;

    // For the process: the last touch state and the internal code of the
    // held box key (0: none).
    static bool s_touching;
    static quint8 s_heldKey;

    Q_DISABLE_COPY(MCUAdapter_Orvan04)
};
