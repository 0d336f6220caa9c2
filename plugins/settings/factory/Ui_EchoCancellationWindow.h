#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The echo-delay calibration form, built in code by
// EchoCancellationWindow::onLoadUiSkin(): three lines of instructions, the
// microphone level and Start centred below; laid out for 800x480.
struct Ui_EchoCancellationWindow {
    QWidget *centralwidget = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QProgressBar *progressBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnStart = nullptr;
};
