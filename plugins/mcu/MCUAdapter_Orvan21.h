#pragma once

#include "KeyBoxAdapter.h"

#include <QByteArray>

// McuType 21: a key box on the MCU line, 9600 baud 8N1, that only talks:
// five-byte frames without a check (KeyBoxFrame), keys injected as Qt keys
// at press and release, touches injected as press and release. Its light
// codes set or clear the headlight bit. Nothing is sent to the box.
class MCUAdapter_Orvan21 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan21(QObject *parent = nullptr);
    ~MCUAdapter_Orvan21() override;


    // The Qt key of a box key code (code 142 by the call state); NoKey for
    // codes outside the key table.
    static unsigned qtKey(unsigned code, quint64 appStates);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan21)
};
