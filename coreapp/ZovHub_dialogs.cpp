/*
 * Builds the version dialog afresh on each call and destroys it on return, while one calibration
 * dialog is made on the first show and from then on only shown and hidden.
 */
#include "ZovHub.h"

#include "CalibrateDialog.h"
#include "VersionDialog.h"
#include "ZovHubLogging.h"
#include "ZovWindowManager.h"

#include <QDebug>

void ZovHub::showVersionDlg()
{
    qCInfo(lcZovHub) << "ZovHub::showVersionDlg";
    VersionDialog dialog;
    dialog.showModel();
}

CalibrateDialog *gCalibrationDialog = nullptr;

void ZovHub::showCalibrationDialog()
{
    // Created and set up once; later calls find the pointer set and reuse the dialog.
    if (!gCalibrationDialog) {
        gCalibrationDialog = new CalibrateDialog(ZovWindowManager::instance());
        gCalibrationDialog->setEnableBackEvent(false);
    }
    gCalibrationDialog->setVisible(true);
}

void ZovHub::hideCalibrationDialog()
{
    if (gCalibrationDialog && gCalibrationDialog->isVisible())
        gCalibrationDialog->setVisible(false);
}
