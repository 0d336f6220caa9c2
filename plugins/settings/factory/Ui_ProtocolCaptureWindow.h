#pragma once

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

// The protocol capture form, built in code by
// ProtocolCaptureWindow::onLoadUiSkin(): the device choice and the two
// buttons in a row over the list of captured lines; laid out for 800x480.
struct Ui_ProtocolCaptureWindow {
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QRadioButton *radioMCUBtn = nullptr;
    QRadioButton *radioKanvioBtn = nullptr;
    QPushButton *btnStartCapture = nullptr;
    QPushButton *btnStartRecord = nullptr;
    QListView *listView = nullptr;
};
