#pragma once

#include <QWidget>

// The MCU setup window (app 311): four setup bytes, kept in "mcusetup.ini"
// and published in tag 0x11029 (A in bits 0-7 up to D in bits 24-31).
class MCUSettingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MCUSettingWindow(QWidget *parent = nullptr);
    ~MCUSettingWindow() override;

    // The window, null until created.
    static MCUSettingWindow *instance();
    // Reads "mcusetup.ini" and publishes its bytes in the tag; needs no window.
    static void loadMCUSetupDatas();
    // Refreshes the window from the tag when the value changed.
    void updateUIValues();

private:
    Q_DISABLE_COPY(MCUSettingWindow)
};
