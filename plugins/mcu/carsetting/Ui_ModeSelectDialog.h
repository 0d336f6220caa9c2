/*
 * Lays out a strip that holds a single horizontal list of large icons. setupUi fixes the dialog's
 * size, nests the list in two layouts for its margins, sets the list to one unwrapped row and
 * finally connects the slots by name. It creates no model or items, so the list stays empty until
 * its user supplies them. Qt's parent tree owns what is created here.
 */
#pragma once

#include "ZovListView.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHBoxLayout>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <QWidget>

// Form of the mode-select strip: one row of 120x120 icons on a fixed
// 740x160 dialog (not scaled). The list's object name binds the dialog's
// on_listView_... slots.
class Ui_ModeSelectDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    ZovListView *listView = nullptr;

    void setupUi(QDialog *ModeSelectDialog)
    {
        if (ModeSelectDialog->objectName().isEmpty())
            ModeSelectDialog->setObjectName(QStringLiteral("ModeSelectDialog"));
        ModeSelectDialog->resize(740, 160);
        ModeSelectDialog->setMinimumSize(740, 160);
        ModeSelectDialog->setMaximumSize(740, 160);
        ModeSelectDialog->setWindowTitle(QString());
        // Set on the dialog, the sheet reaches the list as its descendant. It removes the focus
        // frame and marks the selected item with a white rounded plate instead.
        ModeSelectDialog->setStyleSheet(QStringLiteral(
                "QListView::focus{\nborder:none;\noutline:none;\n}\nQListView::item{\nborder:none;\noutline:none;\n"
                "background:transparent;\n}\n\nQListView::item::selected{\nbackground:#fff;\nborder-radius:5px;\n}"));

        verticalLayoutWidget = new QWidget(ModeSelectDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 740, 161));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(20, 20, 20, 20);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        listView = new ZovListView(verticalLayoutWidget);
        listView->setObjectName(QStringLiteral("listView"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(listView->sizePolicy().hasHeightForWidth());
        listView->setSizePolicy(policy);
        listView->setMinimumSize(QSize(0, 120));
        // 16777215 is Qt's default maximum for a widget, so the width is left open, while the
        // equal minimum and maximum pin the height to 120.
        listView->setMaximumSize(QSize(16777215, 120));
        listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listView->setAutoScroll(true);
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        listView->setProperty("showDropIndicator", QVariant(false));
        listView->setDefaultDropAction(Qt::IgnoreAction);
        listView->setIconSize(QSize(120, 120));
        listView->setMovement(QListView::Static);
        listView->setFlow(QListView::LeftToRight);
        // Without wrapping, further items continue to the right instead of starting a second row,
        // which the fixed height would cut off.
        listView->setProperty("isWrapping", QVariant(false));
        listView->setLayoutMode(QListView::SinglePass);
        // A cell is 20 pixels wider than its icon, which makes the gap between icons. The margins
        // leave 740 - 40 = 700 pixels, exactly five cells of 140.
        listView->setGridSize(QSize(140, 120));
        // Icon mode on its own would wrap the items and let the user move them. Qt changes just
        // the properties not yet set explicitly, so the movement, flow, wrapping and grid chosen
        // above remain.
        listView->setViewMode(QListView::IconMode);
        listView->setSelectionRectVisible(false);

        horizontalLayout->addWidget(listView);
        verticalLayout->addLayout(horizontalLayout);

        QMetaObject::connectSlotsByName(ModeSelectDialog);
    }
};
