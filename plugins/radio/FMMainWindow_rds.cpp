// RDS in the radio window: the side panel's switches, the decoded data and
// the RDS-driven seeks. Their bodies come with the RDS display.

#include "FMMainWindow.h"

void FMMainWindow::clearRDSData() {}
void FMMainWindow::clearRDSSearchFlags() {}
void FMMainWindow::updateRDSDisplay() {}
void FMMainWindow::onRDSDataRecvice(uint, uint, uint, uint) {}
void FMMainWindow::onBtnAFEnableClicked(bool) {}
void FMMainWindow::onBtnTAEnableClicked(bool) {}
void FMMainWindow::onBtnPTYClicked(bool) {}
void FMMainWindow::onRDSCheckTimer() {}
void FMMainWindow::onPTYSelected(int) {}
