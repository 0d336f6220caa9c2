/*
 * Builds the widget tree of a small dialog in code and hands the caller plain pointers into it.
 * setupUi creates the title, list and button under one holder widget, names them, fills in their
 * texts through retranslateUi and, as its last step, connects the dialog's slots by object name.
 * The names therefore matter twice: the style sheet selects on them and the slot lookup matches
 * them. Qt's parent and layout ownership frees everything built here, so the class itself deletes
 * nothing.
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
#include <QWidget>

// Form of the version dialog, drawn for an 800x480 screen: a title, the
// list of version lines and a close button.
class Ui_VersionDialog
{
public:
    // These pointers are null until setupUi has run and dangle once the dialog is destroyed; none
    // of them may be deleted through this class.
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *versionTitle = nullptr;
    QListView *listView = nullptr;
    QSpacerItem *verticalSpacer = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButton = nullptr;

    // Call once for each dialog: a second call would build another tree over the first and leave
    // the pointers on the new one.
    void setupUi(QDialog *VersionDialog)
    {
        // A name the caller has set beforehand is kept.
        if (VersionDialog->objectName().isEmpty())
            VersionDialog->setObjectName(QStringLiteral("VersionDialog"));
        VersionDialog->resize(480, 320);
        VersionDialog->setWindowTitle(QString());
        // Qt 5 drops a "::checked" selector; the pseudo-state is ":checked".
        VersionDialog->setStyleSheet(QStringLiteral(
                "#versionTitle{border-bottom:1px solid #555;}\n"
                "QPushButton{background:rgba(20, 20, 20, 185);border-radius:5px;"
                "border:1px solid #555;color:#fff;background-position:center;}\n"
                "QPushButton:pressed,QPushButton:checked{background-color:"
                "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
                "stop:0 rgba(255, 114, 2, 255), stop:0.33 rgba(255, 145, 2, 255), "
                "stop:0.6 rgba(255, 197, 1, 255), stop:1 rgba(255, 251, 0, 255));}"));

        // The dialog has no layout of its own. This holder has a fixed 480x320 rectangle, so
        // resizing the dialog later does not stretch the contents; the rectangle has to change
        // with it.
        verticalLayoutWidget = new QWidget(VersionDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 480, 320));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        versionTitle = new QLabel(verticalLayoutWidget);
        versionTitle->setObjectName(QStringLiteral("versionTitle"));
        QSizePolicy titlePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A fresh QSizePolicy starts without height-for-width, so the label's own flag is carried
        // over before the policy is replaced.
        titlePolicy.setHeightForWidth(versionTitle->sizePolicy().hasHeightForWidth());
        versionTitle->setSizePolicy(titlePolicy);
        // Equal minimum and maximum heights pin the title at 48 pixels, while 16777215 is Qt's
        // largest widget size and so leaves the width free.
        versionTitle->setMinimumSize(QSize(0, 48));
        versionTitle->setMaximumSize(QSize(16777215, 48));
        versionTitle->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(versionTitle);

        listView = new QListView(verticalLayoutWidget);
        listView->setObjectName(QStringLiteral("listView"));
        listView->setFocusPolicy(Qt::NoFocus);
        listView->setStyleSheet(QStringLiteral(
                "QListView{alternate-background-color:#333;padding-left:10px;padding:8px;"
                "font-size:24px;}\n"
                "QListView:item{height:42px;}\n"
                "QScrollBar{padding-left:10px;}\n"
                "QScrollBar:vertical{width:16px;border:none;background:transparent;}\n"
                "QScrollBar::handle:vertical{background-color:#fff;min-height:50px;}\n"
                "QScrollBar::sub-line:vertical{height:0px;subcontrol-position:top;}\n"
                "QScrollBar::add-line:vertical{height:0px;subcontrol-position:bottom;}\n"
                "QScrollBar::handle:vertical:pressed{background-color:#f80;}\n"
                "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
                "{background:transparent;}"));
        listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // String list models mark their rows editable, so without this a double click would open
        // an editor on a line.
        listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        listView->setAlternatingRowColors(true);
        listView->setSelectionMode(QAbstractItemView::NoSelection);
        listView->setSelectionBehavior(QAbstractItemView::SelectRows);
        listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        listView->setGridSize(QSize(0, 42));
        verticalLayout->addWidget(listView);

        verticalSpacer = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
        // The layout takes ownership of the spacer here, as it does of the nested row added
        // further down.
        verticalLayout->addItem(verticalSpacer);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        // A margin of -1 counts as not set; 20 and 15 hold the button away from the right and
        // bottom edges.
        horizontalLayout->setContentsMargins(-1, -1, 20, 15);
        // Takes up the spare width, which pushes the button to the right.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        pushButton = new QPushButton(verticalLayoutWidget);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setMinimumSize(QSize(126, 42));
        pushButton->setMaximumSize(QSize(126, 42));
        horizontalLayout->addWidget(pushButton);
        verticalLayout->addLayout(horizontalLayout);

        // Must follow the creation of the label and the button, as it writes to both without a
        // null check.
        retranslateUi(VersionDialog);
        // Has to stay last: it looks through the children that exist now. A slot
        // on_pushButton_clicked is tied to the clicked signal of the child named "pushButton", so
        // renaming either one breaks the link without a compile error.
        QMetaObject::connectSlotsByName(VersionDialog);
    }

    // Can be called again after a translator change, since it touches nothing but texts; setupUi
    // must have run first.
    void retranslateUi(QDialog *)
    {
        versionTitle->setText(QCoreApplication::translate("VersionDialog", "Version"));
        pushButton->setText(QCoreApplication::translate("VersionDialog", "Close"));
    }
};
