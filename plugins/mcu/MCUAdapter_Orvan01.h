#pragma once

#include "MCUAdapter.h"

// McuType 1: a plain pass-through on the internal frame. Frames from the
// MCU go to the main program unchanged; frames from the apps go to the MCU
// unchanged. No start work.
class MCUAdapter_Orvan01 : public MCUAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan01(QObject *parent = nullptr);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan01)
};
