// Guide track and driver overlay: what the camera driver draws over the
// camera picture on its track layer.
#include "BacksightWindow.h"

#include "ZovApplication.h"
#include "carback.h"

#include <QDebug>
#include <QtEndian>

namespace {

// The angle reversal, fixed for the process at the first steering notice.
bool angleReversed()
{
    static const bool reversed =
            ZovApplication::instance()->getFactorySetting(QStringLiteral("TrackAngleReverse"), 0).toInt() == 1;
    return reversed;
}

} // namespace

void BacksightWindow::setSteeringAngle(const QVariant &value)
{
    int angle = value.toInt();
    if (angleReversed())
        angle = -angle;
    const int max = mTrackMaxAngle;
    mTrackAngle = qBound(-max, angle, max);
    updateRadarView();
}

// Track record, little-endian as the driver reads it:
//   0  int32   track image index, 0 .. 2 x max (max is the straight track)
//   4  int32   reserved, 0
//   8  uint32  radar word: level i in bits 28-4i .. 31-4i (low nibble each)
void BacksightWindow::updateTrackView()
{
    if (!mReversing || mCarbackFd < 0)
        return;
    const int max = mTrackMaxAngle;
    int index = mTrackType == 1 ? max + mTrackAngle : max;
    // A maximum lowered after the angle was stored must not push the index
    // past the driver's last track image.
    index = qBound(0, index, 2 * max);
    quint32 radar = 0;
    for (int i = 0; i < 8; ++i)
        radar |= quint32(mRadarLevels[i] & 0x0F) << (28 - 4 * i);

    uchar record[12];
    qToLittleEndian<qint32>(index, record);
    qToLittleEndian<qint32>(0, record + 4);
    qToLittleEndian<quint32>(radar, record + 8);
    if (carback_ioctl(mCarbackFd, CARBACK_IOCTL_STRACK_UPDATE, record) != 0)
        qDebug() << "updateRadarView ioctl failed!";
}

// Visibility word: bit 0 track, bit 1 radar; 0 while the master switch is off.
int BacksightWindow::resetReverseTrackRadarVisible()
{
    qint32 word = 0;
    if (mOverlayEnable)
        word = (mRadarVisible ? 2 : 0) | (mTrackVisible ? 1 : 0);
    if (mCarbackFd < 0)
        return -1;
    uchar bytes[4];
    qToLittleEndian<qint32>(word, bytes);
    const int result = carback_ioctl(mCarbackFd, CARBACK_IOCTL_STRACK_SETTING, bytes);
    if (result != 0)
        qDebug() << "CARBACK_IOCTL_STRACK_SETTING ioctl failed!" << word;
    return result;
}

void BacksightWindow::setReverseRadarVisible(bool visible)
{
    mRadarVisible = visible;
    resetReverseTrackRadarVisible();
}

void BacksightWindow::setReverseTrackVisible(bool visible)
{
    mTrackVisible = visible;
    resetReverseTrackRadarVisible();
}

int BacksightWindow::setTrackOSDVisible(bool visible)
{
    qDebug() << "setTrackOSDVisible" << (visible ? "true" : "false");
    if (mCarbackFd < 0)
        return -1;
    const int result = carback_ioctl(mCarbackFd,
                                     visible ? CARBACK_IOCTL_STRACK_OSD_SHOW : CARBACK_IOCTL_STRACK_OSD_HIDE,
                                     nullptr);
    if (result != 0)
        qDebug() << "CARBACK_IOCTL_STRACK_OSD ioctl failed!" << (visible ? "true" : "false");
    return result;
}
