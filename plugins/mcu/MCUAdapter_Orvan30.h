#pragma once

#include "KeyBoxAdapter.h"

#include <QByteArray>
#include <QTimer>

// McuType 30: a steering-wheel key box on the MCU line that only talks,
// 9600 baud 8N1, a bare stream of one-byte key codes: the box repeats the
// byte while the key is held. A new key clicks at once; a gap of 150 ms
// (read from GetTickCountMs by a 10 ms timer) ends the hold. Byte 9 waits:
// Enter when released before its eighth byte, voice dialling at the eighth.
class MCUAdapter_Orvan30 : public KeyBoxAdapter
{
    Q_OBJECT

public:
    explicit MCUAdapter_Orvan30(QObject *parent = nullptr);
    ~MCUAdapter_Orvan30() override;

    // Each chunk read goes on whole, uncut and unchecked (serial reader
    // thread).
    void onReadDeviceDatas(const QByteArray &bytes) override;

    // The Qt key of a byte; NoKey for bytes without one.
    static unsigned qtKey(quint8 byte);

    unsigned currentKey() const { return m_currentKey; }

public slots:
    void onRecvMcuProtocol(const QByteArray &frame) override;
    void onRecvAppProtocol(const QByteArray &frame) override;
    virtual void onKeyEvent(unsigned keyCode, bool isPress, bool isAutoRepeat);
    void onKeyPressTimeout();

private:
    void onByte(quint8 byte);
    void clear();

    unsigned m_currentKey = NoKey;
    unsigned m_longKey = NoKey;
    int m_repeatCount = 0;
    quint64 m_lastByteTime = 0;
    QTimer m_releaseTimer;

    Q_DISABLE_COPY(MCUAdapter_Orvan30)
};
