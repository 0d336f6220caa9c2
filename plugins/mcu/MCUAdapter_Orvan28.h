#pragma once

#include "FF55BoxAdapter.h"

// McuType 28: a box that reports touches in FF 55 frames (scaled to the main
// program, x's high bits in the high nibble) and its keys in 2E frames,
// each acknowledged with 0xFF. Keys are injected as Qt keys, one held at a
// time; the knob's steps are clicks of Right and Left, five at most.
class MCUAdapter_Orvan28 : public FF55BoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan28(QObject *parent = nullptr);
    ~MCUAdapter_Orvan28() override;

    // The Qt key of a 2E key code; NoKey for codes without one.
    static unsigned qtKey(unsigned code);
    unsigned heldKey() const { return m_heldKey; }

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;
    void onRecvData2(const QByteArray &frame) override;

private:
    // Pressed by the last press frame and not yet released.
    unsigned m_heldKey = NoKey;

    Q_DISABLE_COPY(MCUAdapter_Orvan28)
};
