#pragma once

#include "KeyBoxAdapter.h"

#include <QByteArray>

// McuType 17: a touch box on the MCU line, 38400 baud 8N1, AA frames
// (KeyBoxFrame) both ways. Its touches come in the box's own resolution,
// sent with every press and release, and are injected scaled to the
// screen. At start the unit sends three fixed frames.
class MCUAdapter_Orvan17 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan17(QObject *parent = nullptr);
    ~MCUAdapter_Orvan17() override;

    // The 8-bit sum of count bytes from start; 0 when the range does not fit.
    static quint8 makeMcuProtocolCheckSum(const QByteArray &bytes, int start, int count);
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    // An AA frame with the next number of the process's sequence (0 first).
    static QByteArray makeMcuProtocol(uchar command1, uchar command2, const char *data, uchar count);

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    void onInited() override;

private:
    Q_DISABLE_COPY(MCUAdapter_Orvan17)
};
