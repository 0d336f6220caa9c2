#pragma once

#include "CarSettingList.h"
#include "MCUAdapter_Orvan03.h"

#include <QByteArray>
#include <QModelIndex>

class AirConditionDlg;

// McuType 16: a decoder box on the MCU line, speaking the internal frame
// (FA seq group cmd len data xor AF) both ways, 115200 baud (4800 on
// product "Orvan-L0"). Everything of the own-MCU adapter stays: ready
// frames, write interval, disk watch and the firmware update over group 22,
// commands 1 to 3. On top: the camera and view settings of the box as a
// car-setting list (items from SettingItemTypes, none by default), the
// box's group-22 reports (radar, steering, ranges, DVR views, climate,
// outside temperature, doors, volume overlay, data-set switch), the clock,
// version and headlight of group 19, and the mode app, call, link and
// audio-channel states told to the box. Sub-apps 513 (the car's screen),
// 514 "Front View" and 515 "Right View".
class MCUAdapter_ZovDecoder : public MCUAdapter_Orvan03, public CarSettingItems
{
    Q_OBJECT

public:
    MCUAdapter_ZovDecoder();
    ~MCUAdapter_ZovDecoder() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    CarSettingList *settingList() { return &m_list; }
    AirConditionDlg *airConditionDlg() const { return m_airDialog; }

    // Command 160 (right-hand drive), then every item of the list in order.
    void syncAllSettingDatasToMcu();

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

    // The radar level 0..4 of a raw value for a box whose values span range
    // (not 0); a value beyond the range is nothing in reach: 0.
    static quint8 radarLevel(quint8 raw, quint8 range);
    // The track angle of a steering frame (d0 side, d1 d2 raw), or false
    // while the steering maximum is not known.
    static bool steeringAngle(const quint8 *d, quint16 steeringMax, quint8 maxAngle, int *angle);
    // A climate temperature text: "LO", "HI", "22.5°C" or "72℉".
    static QString temperatureText(quint8 value, bool fahrenheit);

public:
    // Overrides of the base's slots, reached through them.
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;

private slots:
    void onDiskStatusChange(int device, int status);
    void onModeAppChange(uint modeAppId, uint oldModeAppId);
    void onItemListViewClicked(const QModelIndex &index);

private:
    void forward(const QByteArray &frame);
    void sendCommand(quint8 command, const QByteArray &data = QByteArray());
    void sendNotice(unsigned source, quint64 code, quint64 value);
    void postLauncherIcon(unsigned appId, const char *icons);

    // Group 22 and group 19 of the box; d the data, n their count.
    void onBoxFrame(quint8 command, const quint8 *d, int n, const QByteArray &frame);
    void onSystemFrame(quint8 command, const quint8 *d, int n, const QByteArray &frame);
    void onClimate(const quint8 *d);
    void onDvrView(quint8 view);

    CarSettingList m_list;
    AirConditionDlg *m_airDialog;
    quint8 m_radarRange = 0;
    quint16 m_steeringMax = 0;
    quint8 m_trackMaxAngle = 40;

    Q_DISABLE_COPY(MCUAdapter_ZovDecoder)
};
