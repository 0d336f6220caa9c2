#pragma once

#include "KanvioAdapter.h"
#include "ZovProtocol.h"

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

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &bytes) override;
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override;

protected:
    void onInited() override;
};

// The recording adapter's key frame.
inline QByteArray recordingKeyFrame(quint8 type, quint16 group, quint16 code, quint32 defaultKey,
                                    bool pressed, bool held)
{
    const quint8 data[11] = { type, quint8(group >> 8), quint8(group), quint8(code >> 8), quint8(code),
                              quint8(defaultKey >> 24), quint8(defaultKey >> 16), quint8(defaultKey >> 8),
                              quint8(defaultKey), quint8(pressed), quint8(held) };
    return makeProtocolPackage(0, 0x20, 0x01, data, sizeof(data));
}
