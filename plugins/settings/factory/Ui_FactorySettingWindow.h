#pragma once

#include "ZovListView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The product-configuration editor's form, built in code by
// FactorySettingWindow::onLoadUiSkin(): the list over the row of buttons.
struct Ui_FactorySettingWindow {
    QWidget *centralwidget = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    ZovListView *listView = nullptr;
    QHBoxLayout *layoutButtons = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *btnSaveToSystem = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnApply = nullptr;
};
