#pragma once

#include "ZovPlugin.h"

// The HiCar app, app 29. The link client hands it the HiCar callbacks
// (event 51016); it registers them and its own Bluetooth-data callback with
// the HiCar adapter and starts the adapter.
class DuovanePlugin : public ZovPlugin
{
    Q_OBJECT

public:
    DuovanePlugin() = default;
    ~DuovanePlugin() override;

    void customEvent(QEvent *event) override;
    ZovMainWindow *createMainWindow() override;

private:
    Q_DISABLE_COPY(DuovanePlugin)
};

// Registers the data and audio callbacks and the plugin's Bluetooth-data
// callback, then starts the adapter; the adapter's result.
int initHiCarSDK(void *dataCallback, void *audioCallback);

// The adapter's Bluetooth-data callback: the bytes go to the Bluetooth app
// (app 3) as notify 0x503F, on the GUI thread and in the order they came.
extern "C" int _VyrHicarSdkCommunicateCallBack(int type, void *data, int length, void *context);
