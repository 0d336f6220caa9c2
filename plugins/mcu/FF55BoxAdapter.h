#pragma once

#include "MCUAdapter.h"

#include <QByteArray>

// Base of the key boxes that speak FF 55 frames (KeyBoxFrame::FrameFF55) on
// the MCU line at 115200 8N1. The boxes of McuType 2, 8 and 28 also send
// their keys as 2E frames (RaiseFrame) in the same stream: their reader cuts
// both kinds in stream order. FF 55 frames go the base's way (queued to the
// GUI thread, copied to the capture); each 2E frame goes to the GUI thread
// on a path of its own, in the same order, and is decoded there by
// onRecvData2.
//
// No Q_OBJECT here: McuType 2 keeps the name "MCUAdapter" in the logs.
class FF55BoxAdapter : public MCUAdapter
{
public:
    enum : unsigned { NoKey = 0x01FFFFFF };
    // What the box does with the 2E channel.
    enum Channel2 { No2E, With2E, With2EAcknowledged };

    ~FF55BoxAdapter() override;

    // FF 55 framing hooks (the base parser's, for the box without 2E).
    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;

    // 2E framing hooks, on the same receive buffer.
    int getPackageMinSize2();
    int findPackageStartSig2(int from);
    int getPackageSize2(int start);
    static quint8 getPackageCheckSum2(const QByteArray &bytes, int start, int count);
    bool isAvaliablePackage2(int start, int end, int size);

    // The mixed reader for boxes with the 2E channel, the base parser else.
    void onReadDeviceDatas(const QByteArray &bytes) override;

    // The 8-bit sum of count bytes from start; 0 when the range leaves the
    // array or count is not positive.
    static quint8 getPackageCheckSum(const QByteArray &bytes, int start, int count);
    // A 12-byte frame: command, four data bytes D, three extra bytes E (zeros
    // when null); queued.
    void sendData(quint8 command, const char *data, const char *extra);
    // A frame of command and n data bytes (zeros when null); queued.
    void sendData2(quint8 command, const char *data, quint8 n);
    // FF 55 09 01 03 00 00 F0 01 00 00 FE
    void sendReadyPackage();

    struct Touch {
        int action = 0;   // 1 press, 2 move, 3 release
        unsigned x = 0;
        unsigned y = 0;
        unsigned rangeX = 0;
        unsigned rangeY = 0;
    };
    // A touch frame (command 5): x's high bits in the low nibble of byte 6
    // (McuType 2, 8) or in its high nibble (19, 28). False, with a log line,
    // for a frame that ends before byte 10.
    static bool readTouch(const QByteArray &frame, bool xInHighNibble, Touch &touch);
    // The internal touch frame (group 19, command 32) with the point scaled
    // to 0..65535; empty, with a log line, for a zero range.
    static QByteArray scaledTouchFrame(const Touch &touch);

    // Whether byte index of a cut frame lies before its check byte, by both
    // the frame's size and its length byte.
    static bool holdsByte(const QByteArray &frame, int index);

    // The MCU key code (ProtocolKeyMaps) of a 2E key of McuType 2 and 8; -1
    // for a code without one.
    static int mcuKeyCode(unsigned boxCode);
    // A 2E key frame (type 6, two data bytes): the box code and its state
    // (1 press, 0 release, a knob's step count). False for any other frame.
    static bool readKey2(const QByteArray &frame, unsigned &code, unsigned &state);

    void onRecvAppProtocol(const QByteArray &frame) override;

protected:
    FF55BoxAdapter(QObject *parent, Channel2 channel);

    // One valid 2E frame, on the GUI thread, after its acknowledgement.
    virtual void onRecvData2(const QByteArray &frame);

    // A 2E key as the main program's key frame (group 19, command 33).
    void sendMcuKey2(const QByteArray &frame);

private:
    void deliverFrame2(const QByteArray &frame);

    const Channel2 m_channel;

    Q_DISABLE_COPY(FF55BoxAdapter)
};
