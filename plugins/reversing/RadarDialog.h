#pragma once

#include "ZovDialog.h"

#include <QPixmap>
#include <QRect>

// Top view of the car with the parking-radar sprites at its corners and the
// open doors, over whatever screen is current while the car is not in
// reverse. It shows itself when an obstacle is reported or a door is open
// and hides when neither is the case, and while in camera view.
class RadarDialog : public ZovDialog
{
    Q_OBJECT

public:
    explicit RadarDialog(QWidget *parent);

    void setConfig(bool radar, bool door);
    void setReversing(bool reversing);
    void updateRadarDatas(const quint8 *levels);
    void updateDoorStatus(int bits);
    bool checkAutoVisible() const;
    void setVisible(bool visible) override;
    void reloadRadarPixmaps();

    QRect carRect() const { return mCarRect; }
    QRect radarRect(int corner) const { return mRadarRects[corner]; }
    QRect doorRect(int door) const { return mDoorRects[door]; }
    const QPixmap &radarPixmap(int corner) const { return mRadarPixmaps[corner]; }
    const QPixmap &doorPixmap(int door) const { return mDoorPixmaps[door]; }
    bool isRadarEnable() const { return mRadarEnable; }
    bool isDoorPrompt() const { return mDoorPrompt; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reevaluate();

    quint8 mLevels[8] = {};
    QRect mCarRect;
    QRect mRadarRects[4];
    QPixmap mCarPixmap;
    QPixmap mRadarPixmaps[4];
    int mDoorStatus = 0;
    QRect mDoorRects[4];
    QPixmap mDoorPixmaps[4];
    bool mIsReversing = false;
    bool mRadarEnable = false;
    bool mDoorPrompt = false;

    Q_DISABLE_COPY(RadarDialog)
};
