/*
 * Lays out a sound page as a toggle column beside a tab widget with two fixed-size tabs, one for
 * presets and one for the sound position. setupUi builds everything, calls retranslateUi for the
 * texts and connects slots by name at the end. Buttons of the same kind are made in loops that
 * write back into the pointer fields through tables of addresses. The fields stay null until
 * setupUi has run, and the widgets belong to Qt's parent tree, not to this struct.
 */
#pragma once

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// The sound page's form, drawn for an 800x480 screen with the page at
// 729x480: the tab toggle on the left, the equaliser and sound-field tabs
// on the right. The band columns are added to layoutEq at run time.
struct Ui_SetSoundPanel {
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *layoutMain = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *chkTabSel = nullptr;
    QTabWidget *tabWidget = nullptr;

    QWidget *tabEq = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *layoutEqTab = nullptr;
    // Left empty by setupUi. It is the first item of layoutEqTab, so whatever is added to it
    // appears above the preset buttons.
    QHBoxLayout *layoutEq = nullptr;
    QWidget *widgetEQFuncs = nullptr;
    QGridLayout *layoutEqMode = nullptr;
    QPushButton *btnOriginal = nullptr;
    QPushButton *btnClassical = nullptr;
    QPushButton *btnJazz = nullptr;
    QPushButton *btnPop = nullptr;
    QPushButton *btnVocal = nullptr;
    QPushButton *btnRock = nullptr;
    QPushButton *btnScene = nullptr;
    QPushButton *btnUser = nullptr;

    QWidget *tabField = nullptr;
    QWidget *verticalLayoutWidget_2 = nullptr;
    QVBoxLayout *layoutFieldTab = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QWidget *imgCarField = nullptr;
    // Marker drawn on top of imgCarField. It is that widget's child and sits in no layout, so its
    // position can be changed with a plain move.
    QWidget *imgFieldPos = nullptr;
    QGridLayout *gridLayoutField = nullptr;
    QPushButton *btnDriver = nullptr;
    QPushButton *btnFront = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnReset = nullptr;

    void setupUi(QWidget *page)
    {
        // Keeps a name the caller has already set on the page.
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetSoundPanel"));
        page->resize(729, 480);
        // The rules find their widgets by object name. The last two name widgets that setupUi does
        // not create; a page style sheet also covers children added later, so a widget given one
        // of those names picks the rule up.
        page->setStyleSheet(QStringLiteral(
                "#chkTabSel{border:none;background:transparent;"
                "border-image:url(:/images/qiehuan_eq.png);}"
                "#chkTabSel:checked{border-image:url(:/images/qiehuan_shengchang.png);}"
                "#imgCarField{border-image:url(:/images/quyudi.png);}"
                "#imgFieldPos{border-image:url(:/images/zone.png);}"
                "#btnEQPageSel1{border-left:none; border-right:none;border-radius:0px;}"
                "#labEQSlider{border:none;}"));

        horizontalLayoutWidget_2 = new QWidget(page);
        horizontalLayoutWidget_2->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
        // Not managed by any layout on the page, so a change to the page size has to be repeated
        // here.
        horizontalLayoutWidget_2->setGeometry(0, 0, 729, 480);
        layoutMain = new QHBoxLayout(horizontalLayoutWidget_2);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        layoutMain->setContentsMargins(0, 0, 0, 0);

        verticalLayout_2 = new QVBoxLayout;
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        chkTabSel = new QPushButton(horizontalLayoutWidget_2);
        chkTabSel->setObjectName(QStringLiteral("chkTabSel"));
        chkTabSel->setMinimumSize(65, 180);
        chkTabSel->setMaximumSize(65, 180);
        chkTabSel->setCheckable(true);
        // Starts checked while tab 0 is shown, the opposite of the display page's toggle, so code
        // that turns the checked state into a tab index cannot be copied between the two pages
        // unchanged.
        chkTabSel->setChecked(true);
        verticalLayout_2->addWidget(chkTabSel);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Indexes 0 and 2 are the spacers around the button. Of 480, the button takes 180, leaving
        // about 100 above and 200 below.
        verticalLayout_2->setStretch(0, 1);
        verticalLayout_2->setStretch(2, 2);
        layoutMain->addLayout(verticalLayout_2);

        tabWidget = new QTabWidget(horizontalLayoutWidget_2);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        tabWidget->setFocusPolicy(Qt::NoFocus);
        // Gives the tabs no width or height, so a finger cannot reach them and the page has to be
        // changed through setCurrentIndex.
        tabWidget->setStyleSheet(QStringLiteral(
                "QTabBar::tab{width:0px;height:0px;}"
                "QTabWidget::pane{border:none;background:transparent;}"));

        // The equaliser tab.
        tabEq = new QWidget;
        tabEq->setObjectName(QStringLiteral("tabEq"));
        verticalLayoutWidget = new QWidget(tabEq);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Content area of the tab at a fixed size; the 15 margins leave 604x450 for the bands and
        // the presets.
        verticalLayoutWidget->setGeometry(0, 0, 634, 480);
        layoutEqTab = new QVBoxLayout(verticalLayoutWidget);
        layoutEqTab->setObjectName(QStringLiteral("layoutEqTab"));
        layoutEqTab->setSpacing(15);
        layoutEqTab->setContentsMargins(15, 15, 15, 15);
        layoutEq = new QHBoxLayout;
        layoutEq->setObjectName(QStringLiteral("layoutEq"));
        layoutEqTab->addLayout(layoutEq);
        widgetEQFuncs = new QWidget(verticalLayoutWidget);
        widgetEQFuncs->setObjectName(QStringLiteral("widgetEQFuncs"));
        layoutEqMode = new QGridLayout(widgetEQFuncs);
        layoutEqMode->setObjectName(QStringLiteral("layoutEqMode"));
        layoutEqMode->setSpacing(10);
        layoutEqMode->setContentsMargins(0, 0, 0, 0);
        // Field addresses and object names in the same order. A new preset needs an entry in both
        // tables, a higher loop limit and a text in retranslateUi.
        QPushButton **modes[] = { &btnOriginal, &btnClassical, &btnJazz, &btnPop,
                                  &btnVocal, &btnRock, &btnScene, &btnUser };
        const char *names[] = { "btnOriginal", "btnClassical", "btnJazz", "btnPop",
                                "btnVocal", "btnRock", "btnScene", "btnUser" };
        for (int i = 0; i < 8; ++i) {
            QPushButton *button = new QPushButton(widgetEQFuncs);
            button->setObjectName(QLatin1String(names[i]));
            button->setMaximumWidth(180);
            // A push button's height is fixed by default; Preferred lets it grow with the grid
            // row.
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            // The buttons are checkable, but the form puts them in no exclusive group, so checking
            // one does not by itself uncheck another.
            button->setCheckable(true);
            // Four to a row: i = 5, btnRock, gives row 1, column 1, and i = 3, btnPop, gives row
            // 0, column 3.
            layoutEqMode->addWidget(button, i / 4, i % 4);
            *modes[i] = button;
        }
        layoutEqTab->addWidget(widgetEQFuncs);
        // Gives the parentless tab page its parent. The title is empty here and is set in
        // retranslateUi.
        tabWidget->addTab(tabEq, QString());

        // The sound-field tab.
        tabField = new QWidget;
        tabField->setObjectName(QStringLiteral("tabField"));
        verticalLayoutWidget_2 = new QWidget(tabField);
        verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
        verticalLayoutWidget_2->setGeometry(0, 0, 634, 480);
        layoutFieldTab = new QVBoxLayout(verticalLayoutWidget_2);
        layoutFieldTab->setObjectName(QStringLiteral("layoutFieldTab"));
        layoutFieldTab->setSpacing(15);
        layoutFieldTab->setContentsMargins(15, 20, 15, 20);
        layoutFieldTab->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        imgCarField = new QWidget(verticalLayoutWidget_2);
        imgCarField->setObjectName(QStringLiteral("imgCarField"));
        // Lets the style sheet paint this plain widget's background, which is where the car
        // picture comes from.
        imgCarField->setAttribute(Qt::WA_StyledBackground, true);
        // Pinned to one size, so that marker positions measured on the picture stay valid.
        imgCarField->setMinimumSize(236, 277);
        imgCarField->setMaximumSize(236, 277);
        horizontalLayout->addWidget(imgCarField);
        layoutFieldTab->addLayout(horizontalLayout);
        imgFieldPos = new QWidget(imgCarField);
        imgFieldPos->setObjectName(QStringLiteral("imgFieldPos"));
        imgFieldPos->setAttribute(Qt::WA_StyledBackground, true);
        // Coordinates are relative to imgCarField. The 30x30 marker starts with its centre at
        // 115,75 on the 236x277 picture; it stays fully inside while x is 0 to 206 and y is 0 to
        // 247.
        imgFieldPos->setGeometry(100, 60, 30, 30);
        imgFieldPos->setMinimumSize(30, 30);
        // The only expanding item in this column: it takes the spare height and pushes the buttons
        // to the bottom, while the two 10 high spacers stay fixed.
        layoutFieldTab->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        gridLayoutField = new QGridLayout;
        gridLayoutField->setObjectName(QStringLiteral("gridLayoutField"));
        gridLayoutField->setSpacing(10);
        // A margin of -1 means the default, which is 0 for a layout nested in another one.
        gridLayoutField->setContentsMargins(-1, -1, -1, 0);
        QPushButton **fields[] = { &btnDriver, &btnFront, &btnBack, &btnReset };
        const char *fieldNames[] = { "btnDriver", "btnFront", "btnBack", "btnReset" };
        // Same scheme as the preset loop, but in one row and not checkable: these buttons report
        // clicks and keep no state.
        for (int i = 0; i < 4; ++i) {
            QPushButton *button = new QPushButton(verticalLayoutWidget_2);
            button->setObjectName(QLatin1String(fieldNames[i]));
            button->setMaximumWidth(180);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            gridLayoutField->addWidget(button, 0, i);
            *fields[i] = button;
        }
        layoutFieldTab->addLayout(gridLayoutField);
        layoutFieldTab->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
        tabWidget->addTab(tabField, QString());

        layoutMain->addWidget(tabWidget);
        // Gives the tab widget all the width beside the 65 wide toggle column, 664 of 729.
        layoutMain->setStretch(1, 1);
        tabWidget->setCurrentIndex(0);

        retranslateUi(page);
        // Has to follow the naming and parenting of all the widgets. Being last, it also keeps
        // setChecked and setCurrentIndex above from reaching the page's slots.
        QMetaObject::connectSlotsByName(page);
    }

    void retranslateUi(QWidget *)
    {
        // The index is looked up rather than assumed. If a tab has been removed, indexOf returns
        // -1 and setTabText does nothing.
        tabWidget->setTabText(tabWidget->indexOf(tabEq), tr("Tab 1"));
        tabWidget->setTabText(tabWidget->indexOf(tabField), tr("Tab 2"));
        // The preset buttons may have been taken out of the form (frequency
        // setting): they are still owned here until the page goes.
        btnOriginal->setText(tr("Original"));
        btnClassical->setText(tr("Classical"));
        btnJazz->setText(tr("Jazz"));
        btnPop->setText(tr("Pop"));
        btnVocal->setText(tr("Vocal"));
        btnRock->setText(tr("Rock"));
        btnScene->setText(tr("Scene"));
        btnUser->setText(tr("User"));
        btnDriver->setText(tr("Driver"));
        btnFront->setText(tr("Front"));
        btnBack->setText(tr("Back"));
        btnReset->setText(tr("Reset"));
    }

    // Looks texts up under the fixed context SetSoundPanel; a text with no translation comes back
    // as written in the code.
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("SetSoundPanel", text);
    }
};
