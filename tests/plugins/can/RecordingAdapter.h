#pragma once

#include "KanvioAdapter.h"

// The CAN-box adapter of test builds (CAN type KANVIO_TEST_ADAPTER_TYPE):
// writes every call the base and the plugin make on it to
// <root>/stub-events.log as "KanvioAdapter <call> ...", in one order with
// the stub plugins' events. It decodes one frame of its own, an internal
// MCU frame of group 0x20 command 0x01 with 11 data bytes
//   type, group (2, MSB first), code (2), default key (4), pressed, held
// into KanvioKeyManager::simulateKey, as a box adapter decodes its keys.
class RecordingAdapter : public KanvioAdapter
{
    Q_OBJECT

public:
    RecordingAdapter();

    static int constructed;   // objects made in this process

    void showApp(unsigned appId) override;
    void translateApp() override;
    void zovAppStateChange(quint64 states, quint64 changed) override;
    void zovAppNotify(ZovEvent *event) override;

    static QByteArray keyFrame(quint8 type, quint16 group, quint16 code, quint32 defaultKey,
                               bool pressed, bool held);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;

protected:
    void onInited() override;
};
