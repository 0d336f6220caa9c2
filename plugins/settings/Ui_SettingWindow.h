#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QWidget>

// The settings window's form, built in code by SettingWindow::onLoadUiSkin():
// the page list on the left, the page area on the right.
struct Ui_SettingWindow {
    QWidget *centralwidget = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QListView *setItemListView = nullptr;
    QFrame *rightPanel = nullptr;
};
