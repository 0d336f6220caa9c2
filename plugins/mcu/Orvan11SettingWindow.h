#pragma once

#include "ZovMainWindow.h"

#include <QTimer>

class Ui_Orvan11SettingWindow;
class ZovIniConfig;

// The Orvan11 box's settings (app 8): camera type and reversing aids, FM
// transmitter on/off and frequency. The window itself is never shown: its
// two page layouts are handed to the settings app (event 51015), which
// shows them among its own pages. Each change is written to the store at
// once; 500 ms after the last one the changed groups go out as
// settingChange (bit 0 camera, bit 1 FM transmitter).
class Orvan11SettingWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum Group { CameraGroup = 1, FmGroup = 2 };

    Orvan11SettingWindow();
    ~Orvan11SettingWindow() override;

    // The store the controls show and write; not owned. Without one the
    // window builds no form.
    void setConfig(ZovIniConfig *config) { m_config = config; }
    ZovIniConfig *config() const { return m_config; }
    bool hasForm() const { return ui != nullptr; }

    void retranslateUi() override;
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override {}
    void onVisibleChange(bool visible) override { Q_UNUSED(visible); }

signals:
    void settingChange(int groups);

private slots:
    void on_sliderFrequency_valueChanged(int value);
    void on_sliderFrequency_sliderReleased() {}
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void on_radioOriginal_clicked();
    void on_radioAdd_clicked();
    void on_radio360_clicked();
    void on_chkFront_clicked(bool checked);
    void on_chkRight_clicked(bool checked);
    void on_chkTrack_clicked(bool checked);
    void on_chkRader_clicked(bool checked);
    void on_chkTransmiter_clicked(bool checked);
    void onSendChangeTimer();

private:
    void loadControls();
    void changed(const char *key, const QVariant &value, Group group);
    void sendPageEvent(quint64 operation);
    void showFrequency(int value);

    Ui_Orvan11SettingWindow *ui = nullptr;
    ZovIniConfig *m_config = nullptr;
    int m_pendingGroups = 0;
    QTimer m_changeTimer;

    Q_DISABLE_COPY(Orvan11SettingWindow)
};
