#pragma once

#include "FF55BoxAdapter.h"

// McuType 2: a box that reports touches of the car's screen in FF 55 frames
// and its keys in 2E frames, unacknowledged. Touches go to the main program
// scaled (group 19, command 32), keys as its key frames (command 33). No
// meta-object of its own: the logs name it "MCUAdapter".
class MCUAdapter_Orvan02 : public FF55BoxAdapter
{
public:
    explicit MCUAdapter_Orvan02(QObject *parent = nullptr);
    ~MCUAdapter_Orvan02() override;

    void onRecvMcuProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;
    void onRecvData2(const QByteArray &frame) override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan02)
};
