#pragma once

#include <QAbstractItemView>
#include <QListView>
#include <QMetaObject>
#include <QWidget>

// The wallpaper page's form, drawn for an 800x480 screen: one list view of
// picture tiles flowing left to right and wrapping.
struct Ui_SetWallpaper {
    QListView *listView = nullptr;

    void setupUi(QWidget *page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("setwallpaper"));
        page->resize(800, 480);
        page->setWindowTitle(QString());
        page->setStyleSheet(QString());

        listView = new QListView(page);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setGeometry(0, 0, 801, 481);
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setFlow(QListView::LeftToRight);
        listView->setProperty("isWrapping", QVariant(true));
        listView->setSpacing(25);
        listView->setViewMode(QListView::ListMode);

        QMetaObject::connectSlotsByName(page);
    }
};
