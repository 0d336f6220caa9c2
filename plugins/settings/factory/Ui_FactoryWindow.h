#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// The factory menu's form, built in code by FactoryWindow::onLoadUiSkin():
// the hidden-tab pages (password, functions, advanced) over the MCU version.
// The fifteen function buttons start in gridLayoutButtons and are moved onto
// the two function pages at load time.
struct Ui_FactoryWindow {
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayoutMain = nullptr;
    QTabWidget *tabFactory = nullptr;
    QWidget *tabPassword = nullptr;
    QGridLayout *gridLayoutPassword = nullptr;
    QLabel *txtPassword = nullptr;
    QPushButton *btnBackspace = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnNum[10] = {};
    QWidget *tabFunction = nullptr;
    QGridLayout *gridLayoutButtons = nullptr;
    QWidget *tabAdminFunction = nullptr;
    QLabel *labMCUVersion = nullptr;
    QPushButton *btnVirKeyLearn = nullptr;
    QPushButton *btnIRKeyLearn = nullptr;
    QPushButton *btnPanelKeyLearn = nullptr;
    QPushButton *btnBootLogo = nullptr;
    QPushButton *btnFuncSetting = nullptr;
    QPushButton *btnLCDTest = nullptr;
    QPushButton *btnCalibration = nullptr;
    QPushButton *btnAEC = nullptr;
    QPushButton *btnScreenShot = nullptr;
    QPushButton *btnAdminSetting = nullptr;
    QPushButton *btnPhoneLinkSetting = nullptr;
    QPushButton *btnReboot = nullptr;
    QPushButton *btnProtocolCapture = nullptr;
    QPushButton *btnCameraType = nullptr;
    QPushButton *btnMCUSetup = nullptr;
};
