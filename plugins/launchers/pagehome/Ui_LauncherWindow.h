/*
 * Builds the widget tree in code and leaves bare pointers to its parts for the window to adjust.
 * Small helpers make the tiles, columns and pages, and setupUi() joins them from the outside in.
 * Object names tie the parts together: the style sheet picks pictures by them and Qt connects
 * slots by them. The main and the strip layout are built on holder widgets, from which the window
 * later moves them to their final places.
 */
#pragma once

#include "ZovPushButton.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The paged launcher's form, designed for 1024x600: twelve titled tiles on
// two pages side by side in one scrolling strip, the page dots below. The
// style sheet gives each tile its normal and pressed picture.
namespace PagehomeForm {

// Makes two rules per object name: btnBluetooth gets menu_bt_u.png, and menu_bt_d.png while
// pressed. The table has thirteen names for twelve tiles because the phone-link tile becomes
// either btnCarLife or btnAndroidAuto. Its first name, btnAndroidLink, has no rule, so it has no
// picture until renamed.
inline QString styleSheet()
{
    static const char *const images[][2] = {
        { "btnCarPlay", "carplay" },  { "btnCarLife", "carlife" }, { "btnAndroidAuto", "auto" },
        { "btnBluetooth", "bt" },     { "btnRadio", "radio" },     { "btnMusic", "music" },
        { "btnSetting", "set" },      { "btnMirroring", "mirror" }, { "btnVideo", "video" },
        { "btnPhoto", "image" },      { "btnAVin", "avin" },       { "btnDVR", "dvr" },
        { "btnCarInfos", "car" },
    };
    // The window searches for the exact text of the font size when it shrinks the form, so a
    // change here has to be made there too.
    QString sheet = QStringLiteral("QPushButton{color:#fff;font-size:32px;text-align:bottom;}");
    for (const auto &entry : images) {
        const QString name = QString::fromLatin1(entry[0]);
        const QString image = QString::fromLatin1(entry[1]);
        sheet += QStringLiteral("#%1{background-image: url(:/launcher/menu_%2_u.png);}").arg(name, image);
        sheet += QStringLiteral("#%1:pressed{background-image: url(:/launcher/menu_%2_d.png);}").arg(name, image);
    }
    return sheet;
}

// The parent owns the tile. The name must match an entry of the style sheet's table for a picture
// to appear.
inline ZovPushButton *tile(QWidget *parent, const char *name, int width, int height)
{
    auto *b = new ZovPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(width, height);
    return b;
}

// Stacks two small tiles: 181 + 8 + 181 = 370, just within the 372 of a tall tile beside them.
// Both out pointers are written unconditionally and must not be null. The returned layout has no
// parent until the caller adds it to another one.
inline QVBoxLayout *column(const char *name, QWidget *parent, const char *top, const char *bottom,
                           ZovPushButton **topButton, ZovPushButton **bottomButton)
{
    auto *layout = new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(8);
    *topButton = tile(parent, top, 238, 181);
    *bottomButton = tile(parent, bottom, 238, 181);
    layout->addWidget(*topButton);
    layout->addWidget(*bottomButton);
    return layout;
}

// Four tiles of 238, three gaps of 10 and two margins of 20 make 1022, so a page fits the designed
// width of 1024. The caller must add the result to a parent layout, which then owns it.
inline QHBoxLayout *page(const char *name)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(10);
    layout->setContentsMargins(20, 0, 20, 0);
    return layout;
}

} // namespace PagehomeForm

// The pointers hold nothing valid before setupUi() has run. The widgets belong to the window's
// object tree, so this class deletes none of them.
class Ui_LauncherWindow
{
public:
    QWidget *centralWidget;
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    QSpacerItem *verticalSpacer;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QWidget *horizontalLayoutWidget;
    QHBoxLayout *layoutList;
    QHBoxLayout *layoutPage1;
    ZovPushButton *btnCarPlay;
    // The field keeps this name, while the window changes the object name to that of the app the
    // tile starts.
    ZovPushButton *btnAndroidLink;
    QVBoxLayout *verticalLayout_2;
    ZovPushButton *btnRadio;
    ZovPushButton *btnBluetooth;
    QVBoxLayout *verticalLayout_3;
    ZovPushButton *btnMusic;
    ZovPushButton *btnSetting;
    QHBoxLayout *layoutPage2;
    ZovPushButton *btnMirroring;
    ZovPushButton *btnVideo;
    QVBoxLayout *verticalLayout_8;
    ZovPushButton *btnPhoto;
    ZovPushButton *btnAVin;
    QVBoxLayout *verticalLayout_9;
    ZovPushButton *btnDVR;
    ZovPushButton *btnCarInfos;
    QHBoxLayout *layoutPage;
    QSpacerItem *horizontalSpacer;
    QHBoxLayout *layoutPageIndicate;
    QSpacerItem *horizontalSpacer_2;
    QSpacerItem *verticalSpacer_2;

    void setupUi(QMainWindow *LauncherWindow)
    {
        using namespace PagehomeForm;
        // A name the window already carries is kept.
        if (LauncherWindow->objectName().isEmpty())
            LauncherWindow->setObjectName(QStringLiteral("LauncherWindow"));
        LauncherWindow->resize(1024, 600);
        LauncherWindow->setWindowTitle(QStringLiteral("Launcher"));
        centralWidget = new QWidget(LauncherWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        // Set on the common ancestor, the sheet also reaches tiles created later below it.
        centralWidget->setStyleSheet(styleSheet());
        verticalLayoutWidget = new QWidget(centralWidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 1031, 601));
        // A temporary home: the window moves this layout to centralWidget once setupUi() is done.
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(6);
        layoutMain->setContentsMargins(0, 0, 0, 0);
        // The expanding spacer can take up spare height above the strip.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutMain->addItem(verticalSpacer);

        scrollArea = new QScrollArea(verticalLayoutWidget);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setMinimumSize(QSize(1024, 378));
        // The knob walks the tiles; the strip follows the focused one.
        scrollArea->setFocusPolicy(Qt::NoFocus);
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content follows the viewport but does not go below its layout's minimum width. Two
        // pages side by side need more than one screen, and that is what leaves something to
        // scroll.
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setMinimumWidth(1024);
        // Set before the tiles exist: setWidget() shows the content, which
        // polishes all it holds, so the tiles (and their pictures) are
        // polished once, when the window has renamed them and installed its
        // own content.
        scrollArea->setWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget = new QWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 2054, 376));
        layoutList = new QHBoxLayout(horizontalLayoutWidget);
        layoutList->setObjectName(QStringLiteral("layoutList"));
        // No spacing between the pages; the gap at the boundary comes from their own side margins,
        // 20 + 20.
        layoutList->setSpacing(0);
        layoutList->setContentsMargins(0, 0, 0, 0);
        // Tiles get this parent at once, so they are owned even while their page layout still
        // stands alone.
        QWidget *parent = horizontalLayoutWidget;

        layoutPage1 = page("layoutPage1");
        btnCarPlay = tile(parent, "btnCarPlay", 238, 372);
        btnAndroidLink = tile(parent, "btnAndroidLink", 238, 372);
        layoutPage1->addWidget(btnCarPlay);
        layoutPage1->addWidget(btnAndroidLink);
        verticalLayout_2 = column("verticalLayout_2", parent, "btnRadio", "btnBluetooth", &btnRadio, &btnBluetooth);
        verticalLayout_3 = column("verticalLayout_3", parent, "btnMusic", "btnSetting", &btnMusic, &btnSetting);
        layoutPage1->addLayout(verticalLayout_2);
        layoutPage1->addLayout(verticalLayout_3);
        // The order of adding is the order from left to right, and so the page index used by the
        // dots.
        layoutList->addLayout(layoutPage1);

        layoutPage2 = page("layoutPage2");
        btnMirroring = tile(parent, "btnMirroring", 238, 372);
        btnVideo = tile(parent, "btnVideo", 238, 372);
        layoutPage2->addWidget(btnMirroring);
        layoutPage2->addWidget(btnVideo);
        verticalLayout_8 = column("verticalLayout_8", parent, "btnPhoto", "btnAVin", &btnPhoto, &btnAVin);
        verticalLayout_9 = column("verticalLayout_9", parent, "btnDVR", "btnCarInfos", &btnDVR, &btnCarInfos);
        layoutPage2->addLayout(verticalLayout_8);
        layoutPage2->addLayout(verticalLayout_9);
        layoutList->addLayout(layoutPage2);
        layoutMain->addWidget(scrollArea);

        layoutPage = new QHBoxLayout;
        layoutPage->setObjectName(QStringLiteral("layoutPage"));
        layoutPage->setSpacing(0);
        layoutPage->setContentsMargins(-1, 0, 0, 0);
        // Equal expanding spacers on both sides keep the dots centred.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        layoutPage->addItem(horizontalSpacer);
        // Stays empty here; the window's updatePageIndicate() adds the dots.
        layoutPageIndicate = new QHBoxLayout;
        layoutPageIndicate->setObjectName(QStringLiteral("layoutPageIndicate"));
        layoutPageIndicate->setSpacing(30);
        layoutPageIndicate->setSizeConstraint(QLayout::SetFixedSize);
        layoutPage->addLayout(layoutPageIndicate);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        layoutPage->addItem(horizontalSpacer_2);
        layoutMain->addLayout(layoutPage);
        // A fixed spacer, so the dots keep 40 pixels below them whatever the screen height.
        verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layoutMain->addItem(verticalSpacer_2);

        LauncherWindow->setCentralWidget(centralWidget);
        // Must come last, since it finds just the children that exist by now. It matches slots
        // such as on_btnCarInfos_clicked by the names given above, so a slot for the phone-link
        // tile has to use btnAndroidLink; renaming the tile later does not undo the connection.
        QMetaObject::connectSlotsByName(LauncherWindow);
    }
};
