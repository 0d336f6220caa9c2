#pragma once

#include "KeyBoxFrame.h"
#include "MCUAdapter.h"

// Base of the key-box adapters: the box's line, 8N1 at its own baud rate on
// the MCU port, cut with the framing hooks of its kind of frame
// (KeyBoxFrame::Shape), and what the boxes do alike towards the unit.
class KeyBoxAdapter : public MCUAdapter
{
    Q_OBJECT

public:
    enum : unsigned { NoKey = 0x01FFFFFF };

    ~KeyBoxAdapter() override;

    int getPackageMinSize() override;
    int findPackageStartSig(int from) override;
    int getPackageSize(int start) override;
    bool isAvaliablePackage(int start, int end, int size) override;
    void getPortSettings(PortSettings &settings) override;

    const KeyBoxFrame::Shape &frameShape() const { return shape; }

    // A call exists: app-state bit 0x1000000 (Bluetooth) or 0x2000000.
    static bool callActive(quint64 appStates);
    static bool callActive();
    // Headlights on or off: app-state bit 0x8 added (0x5004) or removed
    // (0x5005) by the main program, delivered synchronously from source.
    static void sendHeadlights(bool on, unsigned source);
    // A press and a release of a Qt key.
    static void clickKey(unsigned key);

protected:
    KeyBoxAdapter(QObject *parent, int baudRate, const KeyBoxFrame::Shape &shape);

private:
    const int baudRate;
    const KeyBoxFrame::Shape &shape;

    Q_DISABLE_COPY(KeyBoxAdapter)
};
