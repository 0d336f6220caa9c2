/*
 * Lays out a titled list with a Cancel button below it for a dialog that supplies the title text
 * and the list's model itself. setupUi creates everything under one container widget, sets the
 * translated text and then connects slots by object name, in that order. The list takes the height
 * left over by the title and the button row. All pointers are null before setupUi, and the dialog
 * owns the widgets afterwards.
 */
#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the option list dialog. Object names are also the style-sheet
// selectors and bind the dialog's on_<name>_<signal> slots.
class Ui_OptionListDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *txtTitle = nullptr;
    QListView *listView = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *OptionListDialog)
    {
        if (OptionListDialog->objectName().isEmpty())
            OptionListDialog->setObjectName(QStringLiteral("OptionListDialog"));
        OptionListDialog->resize(500, 320);
        OptionListDialog->setWindowTitle(QString());
        OptionListDialog->setStyleSheet(QString());

        verticalLayoutWidget = new QWidget(OptionListDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Fixed geometry matching the 500 x 320 dialog. The container is not in a layout of the
        // dialog, so this form does not resize it along with the dialog.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 501, 321));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        txtTitle = new QLabel(verticalLayoutWidget);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        // The Fixed vertical policy stops the title from taking spare height. With the title at 52
        // and the button row at 10 + 52 + 10 = 72, the list gets 197 of the 321 pixels.
        txtTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        txtTitle->setMinimumSize(QSize(0, 52));
        txtTitle->setAlignment(Qt::AlignCenter);
        txtTitle->setMargin(5);
        verticalLayout->addWidget(txtTitle);

        listView = new QListView(verticalLayoutWidget);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setFocusPolicy(Qt::StrongFocus);
        // Zero-height sub-line and add-line parts remove the arrow buttons, and the transparent
        // pages leave just the handle visible. Its minimum height of 50 pixels keeps it large
        // enough to grab in a long list.
        listView->setStyleSheet(QStringLiteral(
                "QListView{padding:8px;border-bottom:1px solid #555;border-top:1px solid #555;}\n"
                "QScrollBar::vertical{ \npadding-top:1px;\npadding-bottom:1px;\nmargin-top:1px;\nmargin-bottom:1px;\n}\n"
                "QScrollBar::handle:vertical{ \nmin-height:50px; \n}\n"
                "QScrollBar::sub-line:vertical{ \nheight:0px; \nsubcontrol-position:top; \n} \n"
                "QScrollBar::add-line:vertical{ \nheight:0px; \nsubcontrol-position:bottom; \n} \n"
                "QScrollBar::add-page:vertical{ \nbackground:transparent; \n} \n"
                "QScrollBar::sub-page:vertical{ \nbackground:transparent; \n} "));
        listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Rows wider than the view are not reachable by a horizontal scroll bar.
        listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listView->setAutoScrollMargin(40);
        // Rows can be selected but not edited in place, even when the model would allow it.
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Set by property name; it has the same effect as setDropIndicatorShown(false).
        listView->setProperty("showDropIndicator", QVariant(false));
        listView->setAlternatingRowColors(false);
        // Scrolls by pixels instead of whole rows, so dragging the list moves it smoothly.
        listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        verticalLayout->addWidget(listView);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(0);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        int left = 0;
        // Only the left margin is read, to be written back unchanged; the other three are
        // replaced.
        horizontalLayout->getContentsMargins(&left, nullptr, nullptr, nullptr);
        horizontalLayout->setContentsMargins(left, 10, 30, 10);
        // The expanding spacer pushes Cancel to the right, up to the 30 pixel margin.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(160, 52));
        horizontalLayout->addWidget(btnCancel);
        verticalLayout->addLayout(horizontalLayout);

        // Has to come after btnCancel is created, because retranslateUi uses the pointer without a
        // check.
        retranslateUi(OptionListDialog);
        QMetaObject::connectSlotsByName(OptionListDialog);
    }

    // Can be called again after a language change; it touches nothing but the button text, so the
    // title stays as the dialog set it.
    void retranslateUi(QDialog *)
    {
        btnCancel->setText(QCoreApplication::translate("OptionListDialog", "Cancel"));
    }
};
