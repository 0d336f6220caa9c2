#include "ZovHub.h"

#include "VersionDialog.h"
#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::showVersionDlg()
{
    qCInfo(lcZovHub) << "ZovHub::showVersionDlg";
    VersionDialog dialog;
    dialog.showModel();
}

void ZovHub::showCalibrationDialog()
{
    qCInfo(lcZovHub) << "ZovHub::showCalibrationDialog";
}

void ZovHub::hideCalibrationDialog()
{
    qCInfo(lcZovHub) << "ZovHub::hideCalibrationDialog";
}
