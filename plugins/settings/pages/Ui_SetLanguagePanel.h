/*
 * Sets up a page that holds a single scrolling list inside a fixed-size container; the form gives
 * the list no model and has no texts of its own to translate.
 */
#pragma once

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QListView>
#include <QMetaObject>
#include <QWidget>

// The language page's form: one list of languages filling the page.
struct Ui_SetLanguagePanel {
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QListView *listView = nullptr;

    void setupUi(QWidget *page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetLanguagePanel"));
        page->resize(400, 300);
        page->setWindowTitle(QString());

        horizontalLayoutWidget = new QWidget(page);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        // Fixed geometry that does not follow the page. Less the margins, the list gets 371x286.
        horizontalLayoutWidget->setGeometry(0, 0, 401, 306);
        horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(20, 10, 10, 10);

        listView = new QListView(horizontalLayoutWidget);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setStyleSheet(QString());
        listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listView->setDropIndicatorShown(false);
        // Scrolling by pixel lets the list stop partway through a row instead of jumping from item
        // to item.
        listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Top-to-bottom flow without wrapping keeps the entries in one column, however many there
        // are.
        listView->setFlow(QListView::TopToBottom);
        listView->setWrapping(false);
        listView->setSpacing(0);
        listView->setViewMode(QListView::ListMode);
        horizontalLayout->addWidget(listView);

        // Runs after listView has its name, since slots are matched by object name.
        QMetaObject::connectSlotsByName(page);
    }
};
