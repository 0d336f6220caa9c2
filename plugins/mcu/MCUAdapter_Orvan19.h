#pragma once

#include "FF55BoxAdapter.h"

// McuType 19: a box that only talks, in FF 55 frames: touches of the car's
// screen injected as they come (raw points), keys clicked as Qt keys, the
// knob's steps as Right and Left, codes 30 and 31 the headlights off.
class MCUAdapter_Orvan19 : public FF55BoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan19(QObject *parent = nullptr);
    ~MCUAdapter_Orvan19() override;

    // The Qt key of a key code 3 to 21; NoKey for any other.
    static unsigned qtKey(unsigned code);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;

private:
    void handleKey(const QByteArray &frame);

    Q_DISABLE_COPY(MCUAdapter_Orvan19)
};
