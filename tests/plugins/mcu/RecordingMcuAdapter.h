#pragma once

#include "MCUAdapter.h"

// The MCU adapter of test builds (McuType MCU_TEST_ADAPTER_TYPE): writes
// every call the base and the plugin make on it to <root>/stub-events.log
// as "MCUAdapter <call> ...", in one order with the stub plugins' events,
// with " thread=other" when a call comes off the GUI thread. Apart from
// that it behaves as the base does.
class RecordingMcuAdapter : public MCUAdapter
{
    Q_OBJECT

public:
    RecordingMcuAdapter();

    static int constructed;   // objects made in this process

    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;
};
