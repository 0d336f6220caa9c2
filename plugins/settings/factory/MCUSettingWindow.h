#pragma once

#include "ZovMainWindow.h"

#include <QList>
#include <QTimer>

class QPushButton;
struct Ui_MCUSettingWindow;

// The MCU setup window (app 311): four setup bytes, kept in "mcusetup.ini"
// and published in tag 0x11029 (A in bits 0-7 up to D in bits 24-31). Rows
// of check buttons set A, B and C bit by bit, a slider and a check button D;
// a second after the last change the bytes go to the tag and to the MCU
// plugin (notify 0x5042). Created once; Home and Back only hide it.
class MCUSettingWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    explicit MCUSettingWindow(QWidget *parent = nullptr);
    ~MCUSettingWindow() override;

    // The window, null until created.
    static MCUSettingWindow *instance();
    // Creates the window on first use and shows it.
    static void showWindow();
    // Reads "mcusetup.ini" and publishes its bytes in the tag; needs no window.
    static void loadMCUSetupDatas();
    // The wait from the last change to the send, 1000 ms unless a test sets
    // another.
    static void setSyncDelay(int milliseconds);

    // Refreshes the window from the tag when the value changed.
    void updateUIValues();
    // The window's copy of the bytes, A in bits 0-7 ... D in bits 24-31.
    quint32 datas() const;
    // Stores the bytes in the tag and sends them to the MCU plugin.
    void syncDatas();

    // ZovMainWindow
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override {}
    void onVisibleChange(bool visible) override;
    QString getResourceName() override;

public slots:
    void on_chkButton_clicked(bool checked);
    void on_sliderD0_valueChanged(int value);
    void onSyncDatasTimeout();

private:
    void buildForm();
    void saveFile();

    Ui_MCUSettingWindow *m_ui = nullptr;
    QTimer m_syncTimer;
    quint8 m_dataA = 0;
    quint8 m_dataB = 0;
    quint8 m_dataC = 0;
    quint8 m_dataD = 0;
    QList<QPushButton *> m_buttonsA;
    QList<QPushButton *> m_buttonsB;
    QList<QPushButton *> m_buttonsC;

    Q_DISABLE_COPY(MCUSettingWindow)
};
