#pragma once

#include "KeyBoxAdapter.h"

#include <QByteArray>

// McuType 27: a steering-wheel key box on the MCU line that only talks,
// 38400 baud 8N1, 0D 0A frames (KeyBoxFrame). Each key frame is one click of
// a Qt key (previous and next become hang-up and call during a call); the
// status frame's bit 3 is the headlight signal, passed on when it changes.
class MCUAdapter_Orvan27 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan27(QObject *parent = nullptr);
    ~MCUAdapter_Orvan27() override;

    // 0xFF minus the 8-bit sum of count bytes from start; 0xFF when the
    // range does not lie inside the array.
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    // The Qt key of a box key code, by the call state; NoKey for codes
    // without one.
    static unsigned qtKey(unsigned code, bool inCall);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan27)
};
