#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

class QZovSlider;

// The MCU setup form, built in code by MCUSettingWindow::onLoadUiSkin(): a
// 5 x 9 grid centred on the page, the bit numbers over rows A, B, C of check
// buttons and row D of a slider (bits 0-6) and a check button (bit 7).
struct Ui_MCUSettingWindow {
    QWidget *centralwidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *labLeft = nullptr;
    QLabel *labSlider = nullptr;
    QZovSlider *sliderD0 = nullptr;
    QLabel *txtD6 = nullptr;
    QPushButton *chkD7 = nullptr;
};
