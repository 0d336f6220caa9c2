#pragma once

#include "ZovMainWindow.h"

#include <QPixmap>
#include <QString>
#include <QVector>

class QPainter;
class QPaintEvent;

// What the instrument window shows, as decoded from the box's frames.
struct HUDInstrumentValues
{
    unsigned vehicleSpeed = 0;      // km/h
    unsigned engineSpeed = 0;       // rpm
    quint8 fuel = 255;              // percent; above 100 nothing to show
    quint8 coolantLevel = 255;      // 0..6 level picture, above that no row
    quint8 oilLevel = 255;
    QString coolantText = QStringLiteral("--");
    QString oilText = QStringLiteral("--");
    QString rangeText = QStringLiteral("--");
};

// Applies one 2E box frame (2E type N data[N] sum, checked by the caller) to
// values: type 0x22 drive values (N >= 3), type 0x21 body values (N >= 19).
// False, and values untouched, for other types and short frames.
bool applyHUDInstrumentFrame(const QByteArray &frame, HUDInstrumentValues &values);

// min(value, maximum) / maximum.
float get_speed_ratio(unsigned value, unsigned maximum);

// The head-up instrument window of the MCU type 6 box (app 515, "Auto
// Meter"): an engine-speed gauge on the left, a vehicle-speed gauge on the
// right, coolant and oil temperatures beside them, fuel and range in the
// middle. The box adapter creates it once, shows and hides it and hands it
// every frame of types 0x21 and 0x22; it only decodes and paints. Its
// pictures come from the launcher skin (":/launcher/").
class HUDInstrumentWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum : unsigned { AppId = 515 };

    HUDInstrumentWindow();
    ~HUDInstrumentWindow() override;

    const HUDInstrumentValues &values() const { return m_values; }

    void onRecvProtocol(const QByteArray &frame) override;
    bool isModeApp() override { return false; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override {}

protected:
    void paintEvent(QPaintEvent *event) override;
    // The pictures from folder (":/launcher/" for the skin), once: nothing
    // when the vehicle-speed dial is already there.
    void loadImages(const QString &folder);

private:
    void paintGauge(QPainter &painter, const QRect &rect, float ratio, const QColor &color) const;
    void paintNumber(QPainter &painter, const QRect &rect, const QString &number, const QString &unit) const;

    QPixmap m_topBackground;
    QPixmap m_bottomBackground;
    QPixmap m_speedDial;
    QPixmap m_engineDial;
    QVector<QPixmap> m_fuelLevels;      // 0..10
    QPixmap m_fuelIcon;
    QPixmap m_coolantIcon;
    QPixmap m_oilIcon;
    QVector<QPixmap> m_coolantLevels;   // 0..6
    QVector<QPixmap> m_oilLevels;       // 0..6
    HUDInstrumentValues m_values;

    Q_DISABLE_COPY(HUDInstrumentWindow)
};
