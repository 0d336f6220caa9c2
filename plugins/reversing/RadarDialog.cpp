/*
 * Decides when the radar and door view is shown and paints it. New levels, door bits or a change
 * of reverse gear are stored, the pictures they need are loaded, and reevaluate then shows or
 * hides the dialog through checkAutoVisible. Painting uses only this stored state and the
 * rectangles laid out once in the constructor. One index from 0 to 3 means the same corner or door
 * in every array.
 */
#include "RadarDialog.h"

#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QPainter>

#include <cmath>

namespace {

// The order fixes which level pair and rectangle belong to a corner; DoorPicture follows it too,
// so reorder them only together.
const char *const RadarName[4] = { "FL", "FR", "RL", "RR" };
const char *const DoorPicture[4] = {
    ":/images/radar/car_door_fl.png", ":/images/radar/car_door_fr.png",
    ":/images/radar/car_door_rl.png", ":/images/radar/car_door_rr.png",
};

} // namespace

RadarDialog::RadarDialog(QWidget *parent)
    : ZovDialog(parent, true)
{
    setObjectName(QStringLiteral("RadarDialog"));
    resize(240, 400);
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral(
            "ZovDialog{background:rgba(0, 0, 0, 80);border:2px solid #999;border-radius:5px;}"));

    const float scale = getUIScaleWith800x480();
    // The layout below reads width() and height(), so the scaled size has to be set first.
    resize(int(std::lround(scale * 240)), int(std::lround(scale * 400)));
    const int W = width();
    const int H = height();

    mCarPixmap = QPixmap(QStringLiteral(":/images/radar/carbk.png"));
    const int bw = int(scale * mCarPixmap.width());
    const int bh = int(scale * mCarPixmap.height());
    const int s32 = int(scale * 32);
    const int s74 = int(scale * 74);
    const int s80 = int(scale * 80);
    const int s115 = int(scale * 115);
    const int carX = (W - bw) >> 1;
    const int carY = (H - bh) >> 1;
    // Centres two radar cells side by side: at scale 1 the left edge is (240 - 148) / 2 = 46, and
    // the second cell starts at 120.
    const int X0 = (W - 2 * s74) >> 1;

    mCarRect = QRect(carX, carY, bw, bh);
    // The front cells end right above the car picture, and the rear ones start on its last pixel
    // row.
    mRadarRects[0] = QRect(X0, carY - s80, s74, s80);
    mRadarRects[1] = QRect(X0 + s74, carY - s80, s74, s80);
    mRadarRects[2] = QRect(X0, carY + bh - 1, s74, s80);
    mRadarRects[3] = QRect(X0 + s74, carY + bh - 1, s74, s80);
    // Each door is a strip along the car's side; the rear doors start where the front ones end,
    // 115 units further down.
    mDoorRects[0] = QRect(carX, carY, s32, s115);
    mDoorRects[1] = QRect(carX + bw - 1 - s32, carY, s32, s115);
    mDoorRects[2] = QRect(carX, carY + s115, s32, s115);
    mDoorRects[3] = QRect(carX + bw - 1 - s32, carY + s115, s32, s115);

    ZovApplication *app = ZovApplication::instance();
    mRadarEnable = app->getFactorySetting(QStringLiteral("DrivingRadar"), 0).toInt() == 1;
    mDoorPrompt = app->getFactorySetting(QStringLiteral("DoorPrompt"), 0).toInt() == 1;
    setHideOnClickOutside(true);
}

// Turning both off hides the dialog at once. Turning one on shows nothing by itself; the next
// changed input or setReversing call does that.
void RadarDialog::setConfig(bool radar, bool door)
{
    mRadarEnable = radar;
    mDoorPrompt = door;
    if (!radar && !door)
        setVisible(false);
}

void RadarDialog::setReversing(bool reversing)
{
    mIsReversing = reversing;
    reevaluate();
}

// Expects eight bytes, two per corner, and copies them. A repeat of the same levels returns early,
// which saves reloading four pictures and raising the dialog again.
void RadarDialog::updateRadarDatas(const quint8 *levels)
{
    if (!mRadarEnable || !levels)
        return;
    bool changed = false;
    for (int i = 0; i < 8; ++i) {
        if (mLevels[i] != levels[i]) {
            mLevels[i] = levels[i];
            changed = true;
        }
    }
    if (!changed)
        return;
    reloadRadarPixmaps();
    reevaluate();
}

void RadarDialog::updateDoorStatus(int bits)
{
    if (!mDoorPrompt || bits == mDoorStatus)
        return;
    mDoorStatus = bits;
    for (int i = 0; i < 4; ++i) {
        // Bit i stands for door i, so 5 means doors 0 and 2. A picture is loaded when its door
        // first opens and is then kept.
        if ((bits & (1 << i)) && mDoorPixmaps[i].isNull())
            mDoorPixmaps[i] = QPixmap(QLatin1String(DoorPicture[i]));
    }
    reevaluate();
}

// Levels 1 to 6 are obstacles; 0 and anything above 6 are not.
bool RadarDialog::checkAutoVisible() const
{
    // Reverse gear comes first: it hides the dialog even with a door open or an obstacle near.
    if (mIsReversing)
        return false;
    if (mDoorPrompt && mDoorStatus != 0)
        return true;
    if (mRadarEnable) {
        for (quint8 level : mLevels) {
            if (level >= 1 && level <= 6)
                return true;
        }
    }
    return false;
}

void RadarDialog::reevaluate()
{
    setVisible(checkAutoVisible());
    if (isVisible()) {
        // setVisible(true) on a dialog already shown repaints nothing, so update() is what brings
        // in new levels or doors.
        update();
        raise();
    }
}

// Guards every way of showing the dialog: with both features off, even a direct show() hides it.
void RadarDialog::setVisible(bool visible)
{
    if (!mRadarEnable && !mDoorPrompt)
        ZovDialog::setVisible(false);
    else
        ZovDialog::setVisible(visible);
}

// A corner with both levels 0, or a level above 6, has no picture and so
// draws nothing.
void RadarDialog::reloadRadarPixmaps()
{
    for (int i = 0; i < 4; ++i) {
        // Corner 1 with levels 3 and 0, taken from bytes 2 and 3, loads "FR_30.png".
        mRadarPixmaps[i] = QPixmap(QStringLiteral(":/images/radar/%1_%2%3.png")
                                           .arg(QLatin1String(RadarName[i]))
                                           .arg(mLevels[2 * i])
                                           .arg(mLevels[2 * i + 1]));
    }
}

void RadarDialog::paintEvent(QPaintEvent *event)
{
    // The base paints first so that its background lies beneath the car, and the doors are drawn
    // last, over the car.
    ZovDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(mCarRect, mCarPixmap);
    if (mRadarEnable) {
        for (int i = 0; i < 4; ++i) {
            if (!mRadarPixmaps[i].isNull())
                painter.drawPixmap(mRadarRects[i], mRadarPixmaps[i]);
        }
    }
    if (mDoorPrompt) {
        for (int i = 0; i < 4; ++i) {
            if ((mDoorStatus & (1 << i)) && !mDoorPixmaps[i].isNull())
                painter.drawPixmap(mDoorRects[i], mDoorPixmaps[i]);
        }
    }
}
