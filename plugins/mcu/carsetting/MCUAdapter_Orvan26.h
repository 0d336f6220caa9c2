#pragma once

#include "CarSettingList.h"
#include "MCUAdapter.h"

#include <QByteArray>

// McuType 26: a car-setting box on the MCU line, 38400 baud 8N1, speaking
// the 2E frame both ways, frames to it 35 ms apart. It takes the car
// settings (frame 0xA0: id, value index) and reports its version text
// (0x7F), which goes to "/tmp/mcu_version". Items come from the factory
// setting SettingItemTypes.
class MCUAdapter_Orvan26 : public MCUAdapter, public CarSettingItems
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan26(QObject *parent = nullptr);
    ~MCUAdapter_Orvan26() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;
    void translateApp() override;

    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    static QByteArray makeMCUProtocol(unsigned char type, const char *data, unsigned char length);

    CarSettingList *settingList() { return &m_list; }

    // CarSettingItems
    QString setItemName(int id) const override;
    QStringList setItemValueTexts(int id) const override;
    void sendSettingToMcu(int id, int valueIndex) override;

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;

private:
    void sendNotice(quint64 code, quint64 value);

    CarSettingList m_list;

    Q_DISABLE_COPY(MCUAdapter_Orvan26)
};
