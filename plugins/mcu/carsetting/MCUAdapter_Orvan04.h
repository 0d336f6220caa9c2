#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"

#include <QByteArray>
#include <QModelIndex>

// McuType 4: a box with screens of its own (my car, car settings, DVR or AV
// input, tyre pressure) on the MCU line, 19200 baud 8N1 (or a valid
// MCUBaudSpeed), speaking the A0 frame both ways:
//   A0 L group command 00 d0..dN-1 sum      L = N + 3, sum of bytes 1..4+N
// It reports keys, touches, play/pause, phone keys, the clock, the doors,
// the headlight and its version; it is told which sub-app to show (513 to
// 516), the source the unit plays and the call state. Its one car setting
// (item 2, the rear-view camera) is a page of the settings app only while
// the box has no car-settings screen of its own (EnableMCUCarSet 0).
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

    CarSettingList *settingList() { return &m_list; }
    bool boxCarSettings() const { return m_boxCarSettings; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

public slots:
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

    CarSettingList m_list;
    bool m_boxCarSettings = false;

    // For the process: the last touch state and the internal code of the
    // held box key (0: none).
    static bool s_touching;
    static quint8 s_heldKey;

    Q_DISABLE_COPY(MCUAdapter_Orvan04)
};
