#pragma once

#include "FMAdapter.h"

// The tuner run by the MCU (radio type 1). Every operation becomes a radio
// command frame of group 0x12, wrapped in a pass-through frame (group 0x50,
// command 0x24) for the MCU plugin (app 401), which writes the inner frame
// to the MCU unchanged. The MCU tunes and searches by itself; its answers
// come back as group-0x12 frames through onRecvProtocol.
class FMAdapter_MCU : public FMAdapter
{
    Q_OBJECT

public:
    explicit FMAdapter_MCU(QObject *parent = nullptr);

    // Sends command with length data bytes to the MCU; returns length.
    int writeAction(unsigned char command, const unsigned char *data, unsigned char length);

public slots:
    void initAdpater() override;
    void powerUp(FMAdapter::PowerUpType type) override;
    void powerDown() override;
    void onRecvProtocol(const QByteArray &recvBytes) override;
    void onSetLocation(FMAdapter::RadioArea location) override;
    void onStartSearch(quint16 frequency, int direct) override;
    void onEndSearch() override;
    void onSearchAMStation(quint16 frequency) override;
    void onSearchFMStation(quint16 frequency) override;
    void onSetAMFrequency(quint16 frequency) override;
    void onSetFMFrequency(quint16 frequency) override;
    void onSetStereoMode(bool stereoMode) override;
    void onSetLocMode(bool locMode) override;
    void onSetMute(bool mute) override;
    // Asks the MCU for its status and reports what the previous answer said,
    // when that answer was for the frequency last tuned.
    bool onGetStationStates(bool &validStation, bool &stereo) override;

private:
    void writeFlag(unsigned char command, bool flag);
    void writeBand(unsigned char command, quint16 min, quint16 max, quint16 step);

    quint16 m_lastFrequency = 0;
    quint16 m_reportedFrequency = 0;
    quint8 m_reportedFlags = 0;
    RadioArea m_area = 0;
};
