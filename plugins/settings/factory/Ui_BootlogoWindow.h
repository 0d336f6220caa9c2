#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QListView>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

// The boot-logo window's form, drawn for an 800x480 screen: one list view of
// picture tiles flowing left to right and wrapping.
struct Ui_BootlogoWindow {
    QWidget *centralwidget = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QListView *listView = nullptr;

    void setupUi(QWidget *window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("BootLogoWidnow"));
        window->resize(800, 480);

        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setStyleSheet(QStringLiteral(
                "QPushButton{background:rgba(20, 20, 20, 185);border-radius:5;border:1px solid #555;color:#fff;"
                "background-position:center;}\n"
                "QPushButton:pressed, QPushButton::checked{background-color:qlineargradient(x1: 0, y1: 0, x2: 0, "
                "y2: 1, stop: 0 rgba(255, 114, 2, 255), \nstop: 0.33 rgba(255, 145, 2, 255), stop: 0.6 rgba(255, "
                "197, 1, 255), stop: 1.0 rgba(255, 251, 0, 255))}"));
        verticalLayoutWidget = new QWidget(centralwidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(0, 0, 800, 480);
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(20);
        verticalLayout->setContentsMargins(20, 20, 20, 20);

        listView = new QListView(verticalLayoutWidget);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        listView->setProperty("showDropIndicator", QVariant(false));
        listView->setDragDropMode(QAbstractItemView::NoDragDrop);
        listView->setMovement(QListView::Static);
        listView->setFlow(QListView::LeftToRight);
        listView->setProperty("isWrapping", QVariant(true));
        listView->setSpacing(15);
        listView->setViewMode(QListView::IconMode);
        verticalLayout->addWidget(listView);

        retranslateUi(window);
        QMetaObject::connectSlotsByName(window);
    }

    void retranslateUi(QWidget *window)
    {
        window->setWindowTitle(QCoreApplication::translate("BootLogoWidnow", "Boot Logo"));
    }
};
