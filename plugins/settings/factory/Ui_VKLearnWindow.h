#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The virtual/IR key-learning form, built in code by
// VKLearnWindow::onLoadUiSkin(): the touch position over the grid of 22 key
// buttons, Clear and Apply below.
struct Ui_VKLearnWindow {
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayoutMain = nullptr;
    QSpacerItem *topSpacer = nullptr;
    QLabel *txtPosition = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *btnVKMutePower = nullptr;
    QPushButton *btnFKHome = nullptr;
    QPushButton *btnFKBack = nullptr;
    QPushButton *btnFKEnter = nullptr;
    QPushButton *btnFKMode = nullptr;
    QPushButton *btnFKUp = nullptr;
    QPushButton *btnFKMute = nullptr;
    QPushButton *btnFKVolUp = nullptr;
    QPushButton *btnFKVolDown = nullptr;
    QPushButton *btnFKCall = nullptr;
    QPushButton *btnFKHangUp = nullptr;
    QPushButton *btnFKDown = nullptr;
    QPushButton *btnFKPre = nullptr;
    QPushButton *btnFKPlayOrPause = nullptr;
    QPushButton *btnFKNext = nullptr;
    QPushButton *btnFKLeft = nullptr;
    QPushButton *btnFKRight = nullptr;
    QPushButton *btnVKBLCPower = nullptr;
    QPushButton *btnFKMic = nullptr;
    QPushButton *btnBAND = nullptr;
    QPushButton *btnMAP = nullptr;
    QPushButton *btnDayNight = nullptr;
    QSpacerItem *middleSpacer = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QSpacerItem *bottomSpacer = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnApply = nullptr;
};
