#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QModelIndex>

// McuType 18: a car-setting box on the MCU line, 38400 baud 8N1, speaking
// the 2E frame both ways, frames to it 35 ms apart. It reports its keys
// (buttons and a rotary knob), touches in screen pixels and its version
// text; it takes one start frame, a DVR frame when the DVR entry of the
// launcher (sub-app 514, titled like the DVR app) is opened, and nine car
// settings (frame 0xA0: id, value). The adapter takes the AV-in entry (app
// 9) off the launcher and puts its DVR entry there instead.
class MCUAdapter_Orvan18 : public RaiseFramed<MCUAdapter>, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan18(QObject *parent = nullptr);
    ~MCUAdapter_Orvan18() override;

    void getPortSettings(PortSettings &settings) override;
    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

    static QByteArray makeMCUProtocol(unsigned char type, const char *data, unsigned char length);

    CarSettingList *settingList() { return &m_list; }
    void syncSettingDataToMcu(int id) { m_list.syncSettingDataToMcu(id); }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

protected:
    void onInited() override;

private slots:
    void onItemListViewClicked(const QModelIndex &index);

private:
    void sendFrame(quint8 type, const QByteArray &data);
    void onKey(const quint8 *d, int n);
    void onTouch(const quint8 *d, int n);
    void onVersion(const quint8 *d, int n);

    CarSettingList m_list;

    Q_DISABLE_COPY(MCUAdapter_Orvan18)
};
