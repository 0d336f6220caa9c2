#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The key-learning form, built in code by FKLearnWindow::onLoadUiSkin(): the
// tips and readings over the grid of 24 key buttons, the resistor switch
// and Clear and Apply below.
struct Ui_FKLearnWindow {
    QWidget *centralwidget = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QSpacerItem *topSpacer = nullptr;
    QLabel *labTips1 = nullptr;
    QLabel *labTips2 = nullptr;
    QHBoxLayout *voltageLayout = nullptr;
    QLabel *labKeyVoltage = nullptr;
    QLabel *txtKeyVoltage = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *btnFKHome = nullptr;
    QPushButton *btnFKBack = nullptr;
    QPushButton *btnFKMode = nullptr;
    QPushButton *btnFKVolUp = nullptr;
    QPushButton *btnFKVolDown = nullptr;
    QPushButton *btnFKMute = nullptr;
    QPushButton *btnFKMic = nullptr;
    QPushButton *btnFKPre = nullptr;
    QPushButton *btnFKPlayOrPause = nullptr;
    QPushButton *btnFKNext = nullptr;
    QPushButton *btnFKCall = nullptr;
    QPushButton *btnFKHangUp = nullptr;
    QPushButton *btnFKUp = nullptr;
    QPushButton *btnFKDown = nullptr;
    QPushButton *btnFKLeft = nullptr;
    QPushButton *btnFKRight = nullptr;
    QPushButton *btnFKEnter = nullptr;
    QPushButton *btnFKMutePower = nullptr;
    QPushButton *btnBluetooth = nullptr;
    QPushButton *btnSetting = nullptr;
    QPushButton *btnRadio = nullptr;
    QPushButton *btnFKBLCPower = nullptr;
    QPushButton *btnMedia = nullptr;
    QPushButton *btnPhone = nullptr;
    QSpacerItem *middleSpacer = nullptr;
    QHBoxLayout *bottomLayout = nullptr;
    QLabel *labResistance = nullptr;
    QCheckBox *chkHight = nullptr;
    QCheckBox *chkLow = nullptr;
    QSpacerItem *bottomSpacer = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnApply = nullptr;
};
