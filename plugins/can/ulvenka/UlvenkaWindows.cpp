/*
 * Connects the Ulvenka adapter to its windows through a set of callbacks, none of which captures
 * anything. Each callback forwards to a window class when the adapter invokes it, and an
 * application id without a window is ignored.
 */
#include "UlvenkaWindows.h"

#include "CarReportWindow_Ulvenka.h"
#include "CarStatusWindow.h"
#include "DashboardSetWindow.h"
#include "DrivingScoreWindow.h"
#include "EnergyRecoveryWindow_ulvenka.h"
#include "Kanvio_Ulvenka.h"

void installUlvenkaWindows()
{
    UlvenkaWindowHooks hooks;
    hooks.showApp = [](unsigned appId) {
        switch (appId) {
        case CarStatusWindow::AppId:
            CarStatusWindow::showWindow();
            break;
        case DashboardSetWindow::AppId:
            DashboardSetWindow::showWindow();
            break;
        case CarReportWindow_Ulvenka::AppId:
            CarReportWindow_Ulvenka::showWindow();
            break;
        case EnergyRecoveryWindow_ulvenka::AppId:
            EnergyRecoveryWindow_ulvenka::showWindow();
            break;
        case DrivingScoreWindow::AppId:
            DrivingScoreWindow::showWindow();   // the values last received
            break;
        default:
            break;
        }
    };
    // Passes the bytes on without calling showWindow, so whether a window appears is decided by
    // the receiver.
    hooks.reportDatas = [](const quint8 *data, int length) {
        CarReportWindow_Ulvenka::getInstance()->onRecvReportDatas(reinterpret_cast<const char *>(data), length);
    };
    hooks.showDrivingScore = [](const quint8 *data, int length) {
        DrivingScoreWindow::showWindow(reinterpret_cast<const char *>(data), length);
    };
    hooks.hideDrivingScore = [] { DrivingScoreWindow::hideWindow(); };
    // Comes last, so the adapter is given the hooks with all four callbacks filled in.
    Kanvio_Ulvenka::setWindowHooks(hooks);
}
