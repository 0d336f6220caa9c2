#pragma once

#include "ZovDialog.h"

class Ui_AirConditionDlg;

// A strip across the bottom of the screen that shows the climate state for
// a moment after each change. The owner sets the values and shows it; it
// hides itself after 3 s or on a tap outside it. The factory setting
// "EnableAircondition" can switch it off altogether.
class Q_DECL_EXPORT AirConditionDlg : public ZovDialog
{
    Q_OBJECT

public:
    explicit AirConditionDlg(QWidget *parent = nullptr);
    ~AirConditionDlg() override;

    void setVisible(bool visible) override;

    void setAirConditionEnable(bool enable);
    void setACEnable(bool enable);
    void setPTCEnable(bool enable);
    void setACVisible(bool visible);
    void setPTCModeVisible(bool visible);
    // 0 outside air, 1 recirculation, 255 automatic; anything else hides it.
    void setCirculationMode(unsigned char mode);
    void setWindDirectEx(unsigned char direction);
    void setWindDirect(unsigned char direction);
    void setWindDirectEx_right(unsigned char direction);
    void setTemperatureRange(float minimum, float maximum);
    void setTemperature(float left, float right);
    void setTemperature(const QString &left, const QString &right);
    // 1..8 or 255 (automatic); other values change nothing.
    void setAirVolume(unsigned char level);
    void setAutoModeEnable(bool enable);
    void setDefrostingMode();

private:
    QString temperatureText(float value) const;

    Ui_AirConditionDlg *m_ui;
    bool m_autoMode = false;
    float m_minTemperature = 17.0f;
    float m_maxTemperature = 31.0f;
    bool m_enabled = true;

    Q_DISABLE_COPY(AirConditionDlg)
};
