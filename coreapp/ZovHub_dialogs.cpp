#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::showVersionDlg()
{
    qCInfo(lcZovHub) << "ZovHub::showVersionDlg";
}

void ZovHub::showCalibrationDialog()
{
    qCInfo(lcZovHub) << "ZovHub::showCalibrationDialog";
}

void ZovHub::hideCalibrationDialog()
{
    qCInfo(lcZovHub) << "ZovHub::hideCalibrationDialog";
}
