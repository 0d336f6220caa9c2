#pragma once

#include "KeyBoxAdapter.h"

#include <QByteArray>

// McuType 12: a key box on the MCU line, 115200 baud 8N1, 93 frames
// (KeyBoxFrame): keys injected as Qt keys, held while the box repeats them
// and released by the next frame of another key or of a code without one;
// touches in screen pixels injected, FF FF FF FF the release. At start the
// unit sends the one frame 92 04 01 22 01 24.
class MCUAdapter_Orvan12 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    MCUAdapter_Orvan12();
    ~MCUAdapter_Orvan12() override;

    // The 8-bit sum of count bytes from start; 0 when count is not positive
    // or the range does not fit.
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    // The Qt key of a box key code; NoKey for codes without one.
    static unsigned qtKey(unsigned code);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(unsigned key, bool pressed, bool autoRepeat);

protected:
    void onInited() override;

private:
    void onKey(unsigned code);
    void onTouch(int x, int y);

    unsigned heldKey = NoKey;
    bool touching = false;
    int lastX = 0xFFFF;
    int lastY = 0xFFFF;

    Q_DISABLE_COPY(MCUAdapter_Orvan12)
};
