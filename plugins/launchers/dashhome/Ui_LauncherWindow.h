/*
 * Creates the widget trees of two alternative launcher pages and the style sheet that gives the
 * buttons their pictures by object name. The window picks one form, calls its setupUi once and
 * then moves layoutMain and layoutList out of their temporary holder widgets into the final ones.
 * Object names tie the parts together: they select the picture and, through connectSlotsByName,
 * the click slot. The forms only keep pointers; Qt's parent tree owns the widgets.
 */
#pragma once

#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The grid launcher's two forms: Ui_LauncherWindow for windows at least 720
// pixels high, Ui_LauncherWindow_1280x480 for lower ones. Image-only buttons;
// the style sheet gives each its normal and pressed picture from the skin.
namespace DashhomeForm {

// The sheet is set on the central widget and reaches the buttons below it through their names. A
// name without an entry here gives a button without a picture.
inline QString styleSheet()
{
    // Object name first, then the middle part of the picture's file name. btnCarInfos is created
    // by neither form: the window gives that name to btnDoziDeve when the vehicle button is
    // wanted.
    static const char *const images[][2] = {
        { "btnCarPlay", "carplay" },  { "btnCarLife", "carlife" }, { "btnAndroidAuto", "auto" },
        { "btnBluetooth", "bt" },     { "btnRadio", "radio" },     { "btnMusic", "music" },
        { "btnSetting", "set" },      { "btnMirroring", "mirror" }, { "btnVideo", "video" },
        { "btnPhoto", "image" },      { "btnAVin", "avin" },       { "btnDVR", "dvr" },
        { "btnCarInfos", "car" },     { "btnDoziDeve", "fklearn" },
    };
    QString sheet = QStringLiteral("QPushButton{color:#fff;font-size:32px;text-align:bottom;}");
    for (const auto &entry : images) {
        const QString name = QString::fromLatin1(entry[0]);
        const QString image = QString::fromLatin1(entry[1]);
        // For btnCarPlay this gives "#btnCarPlay{background-image:
        // url(:/launcher/menu_carplay_u.png);}", and the next line the same with "_d" for the
        // pressed state.
        sheet += QStringLiteral("#%1{background-image: url(:/launcher/menu_%2_u.png);}").arg(name, image);
        sheet += QStringLiteral("#%1:pressed{background-image: url(:/launcher/menu_%2_d.png);}").arg(name, image);
    }
    return sheet;
}

// The name is more than a label: it must match an entry in styleSheet() for the picture and the
// slot name on_<name>_clicked for an automatic connection.
inline QPushButton *button(QWidget *parent, const char *name, int width, int height)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // A fixed size keeps the layouts from stretching the picture area; resizing a tile means
    // setting a new fixed size.
    b->setFixedSize(width, height);
    return b;
}

inline QVBoxLayout *column(const char *name, int spacing)
{
    // Created without a parent; the addLayout call in setupUi hands it to the page's layout, which
    // owns it from then on.
    auto *layout = new QVBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    return layout;
}

} // namespace DashhomeForm

// Designed for 1280x720: a large CarPlay tile over a CarLife tile, then three
// columns of three tiles.
class Ui_LauncherWindow
{
public:
    // These pointers have no values until setupUi has run, as the class has no constructor.
    // Deleting the form object does not delete the widgets.
    QWidget *centralWidget;
    // A temporary holder: the window later moves layoutMain from it to centralWidget, and the
    // widgets managed by the layout move along.
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    QScrollArea *scrollArea;
    // Valid only until the window gives the scroll area its final content, because
    // QScrollArea::setWidget deletes the widget it replaces. horizontalLayoutWidget is its child
    // and goes with it, so layoutList has to be moved out first.
    QWidget *scrollAreaWidgetContents;
    QWidget *horizontalLayoutWidget;
    QHBoxLayout *layoutList;
    QWidget *layoutPageWidget1;
    QHBoxLayout *horizontalLayout;
    QVBoxLayout *verticalLayout;
    QPushButton *btnCarPlay;
    QPushButton *btnCarLife;
    QVBoxLayout *verticalLayout_2;
    QPushButton *btnMusic;
    QPushButton *btnBluetooth;
    QPushButton *btnPhoto;
    QVBoxLayout *verticalLayout_3;
    QPushButton *btnSetting;
    QPushButton *btnAVin;
    // The button with two uses: key learning under this name, vehicle information once the window
    // has renamed it.
    QPushButton *btnDoziDeve;
    QVBoxLayout *verticalLayout_4;
    QPushButton *btnRadio;
    QPushButton *btnMirroring;
    QPushButton *btnVideo;
    QSpacerItem *verticalSpacer;

    // Meant to run once on a window. The order matters in two places: the scroll area gets its
    // content before the tiles are made, and the slots are connected after all named widgets
    // exist.
    void setupUi(QMainWindow *LauncherWindow)
    {
        using namespace DashhomeForm;
        if (LauncherWindow->objectName().isEmpty())
            LauncherWindow->setObjectName(QStringLiteral("LauncherWindow"));
        LauncherWindow->resize(1280, 720);
        LauncherWindow->setWindowTitle(QStringLiteral("Launcher"));
        centralWidget = new QWidget(LauncherWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        // Setting the sheet does not depend on the buttons being there; they are matched by name
        // when polished. After renaming a button the window sets the sheet again so that the new
        // name takes effect.
        centralWidget->setStyleSheet(styleSheet());
        verticalLayoutWidget = new QWidget(centralWidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 1282, 721));
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        // The side margins leave 1280 - 160 = 1120 pixels for the page. The top margin of 0 is
        // replaced by the window with the status bar height plus 40.
        layoutMain->setContentsMargins(80, 0, 80, 0);
        scrollArea = new QScrollArea(verticalLayoutWidget);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setMinimumSize(QSize(0, 570));
        // Minimum and maximum height are equal, which fixes the area at 570; the width of 16777215
        // is Qt's value for no limit.
        scrollArea->setMaximumSize(QSize(16777215, 570));
        scrollArea->setFocusPolicy(Qt::NoFocus);
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With both bars off a page wider than the area would show no bar, so the columns have to
        // fit the width.
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Lets the content follow the area's size instead of keeping its own.
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setGeometry(QRect(0, 0, 1122, 570));
        // Set before the tiles exist: setWidget() shows the content, which
        // polishes all it holds, so the tiles (and their pictures) are
        // polished once, when the window installs its layouts.
        scrollArea->setWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget = new QWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 1152, 568));
        layoutList = new QHBoxLayout(horizontalLayoutWidget);
        layoutList->setObjectName(QStringLiteral("layoutList"));
        layoutList->setSpacing(0);
        layoutList->setContentsMargins(0, 0, 0, 0);
        layoutPageWidget1 = new QWidget(horizontalLayoutWidget);
        layoutPageWidget1->setObjectName(QStringLiteral("layoutPageWidget1"));
        horizontalLayout = new QHBoxLayout(layoutPageWidget1);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // One large and three small columns with three gaps take 456 + 3 * 180 + 3 * 34 = 1098
        // pixels, within the 1120 available.
        horizontalLayout->setSpacing(34);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        verticalLayout = column("verticalLayout", 40);
        // The two tiles and the gap are 364 + 40 + 160 = 564 high. The other columns need 3 * 160
        // + 2 * 40 = 560, so each fits the area's 570.
        btnCarPlay = button(layoutPageWidget1, "btnCarPlay", 456, 364);
        btnCarLife = button(layoutPageWidget1, "btnCarLife", 456, 160);
        verticalLayout->addWidget(btnCarPlay);
        verticalLayout->addWidget(btnCarLife);
        horizontalLayout->addLayout(verticalLayout);

        verticalLayout_2 = column("verticalLayout_2", 40);
        btnMusic = button(layoutPageWidget1, "btnMusic", 180, 160);
        btnBluetooth = button(layoutPageWidget1, "btnBluetooth", 180, 160);
        btnPhoto = button(layoutPageWidget1, "btnPhoto", 180, 160);
        verticalLayout_2->addWidget(btnMusic);
        verticalLayout_2->addWidget(btnBluetooth);
        verticalLayout_2->addWidget(btnPhoto);
        horizontalLayout->addLayout(verticalLayout_2);

        verticalLayout_3 = column("verticalLayout_3", 40);
        btnSetting = button(layoutPageWidget1, "btnSetting", 180, 160);
        btnAVin = button(layoutPageWidget1, "btnAVin", 180, 160);
        btnDoziDeve = button(layoutPageWidget1, "btnDoziDeve", 180, 160);
        verticalLayout_3->addWidget(btnSetting);
        verticalLayout_3->addWidget(btnAVin);
        verticalLayout_3->addWidget(btnDoziDeve);
        horizontalLayout->addLayout(verticalLayout_3);

        verticalLayout_4 = column("verticalLayout_4", 40);
        btnRadio = button(layoutPageWidget1, "btnRadio", 180, 160);
        btnMirroring = button(layoutPageWidget1, "btnMirroring", 180, 160);
        btnVideo = button(layoutPageWidget1, "btnVideo", 180, 160);
        verticalLayout_4->addWidget(btnRadio);
        verticalLayout_4->addWidget(btnMirroring);
        verticalLayout_4->addWidget(btnVideo);
        horizontalLayout->addLayout(verticalLayout_4);

        layoutList->addWidget(layoutPageWidget1);
        layoutMain->addWidget(scrollArea);
        // Expands to take the height left under the fixed scroll area, which keeps the tiles at
        // the top.
        verticalSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutMain->addItem(verticalSpacer);

        LauncherWindow->setCentralWidget(centralWidget);
        // Runs while the button is still named btnDoziDeve, so on_btnDoziDeve_clicked is connected
        // here. The later renaming does not undo the connection, and the slot reads the current
        // name to choose its action.
        QMetaObject::connectSlotsByName(LauncherWindow);
    }
};

// Designed for 1280x480: six columns, CarPlay the one large tile.
class Ui_LauncherWindow_1280x480
{
public:
    // The same scheme and lifetimes as in the taller form. The window's scaleForm lists the tiles
    // and layouts of this form one by one, so a tile or column added here has to be added there to
    // shrink with the rest.
    QWidget *centralWidget;
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QWidget *horizontalLayoutWidget;
    QHBoxLayout *layoutList;
    QWidget *layoutPageWidget1;
    QHBoxLayout *horizontalLayout;
    // The numbers in the column names do not follow the screen order, which from the left is 7,
    // none, 5, 8, 2, 3; the order of the addLayout calls decides.
    QVBoxLayout *verticalLayout_7;
    QPushButton *btnCarLife;
    QPushButton *btnBluetooth;
    QVBoxLayout *verticalLayout;
    QPushButton *btnCarPlay;
    QVBoxLayout *verticalLayout_5;
    QPushButton *btnSetting;
    QPushButton *btnMusic;
    QVBoxLayout *verticalLayout_8;
    QPushButton *btnRadio;
    QPushButton *btnDoziDeve;
    QVBoxLayout *verticalLayout_2;
    QPushButton *btnPhoto;
    QPushButton *btnMirroring;
    QVBoxLayout *verticalLayout_3;
    QPushButton *btnVideo;
    QPushButton *btnAVin;
    QSpacerItem *verticalSpacer;

    void setupUi(QMainWindow *LauncherWindow)
    {
        using namespace DashhomeForm;
        if (LauncherWindow->objectName().isEmpty())
            LauncherWindow->setObjectName(QStringLiteral("LauncherWindow_1280x480"));
        LauncherWindow->resize(1280, 480);
        LauncherWindow->setWindowTitle(QStringLiteral("Launcher"));
        centralWidget = new QWidget(LauncherWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        centralWidget->setStyleSheet(styleSheet());
        verticalLayoutWidget = new QWidget(centralWidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 1291, 572));
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        // Leaves 1280 - 40 = 1240 pixels for the page. The window replaces the top margin with the
        // status bar height plus 50, the latter scaled on the smallest screens.
        layoutMain->setContentsMargins(20, 0, 20, 0);
        scrollArea = new QScrollArea(verticalLayoutWidget);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        // Only a minimum here, no maximum: the window scales this height on the smallest screens
        // and then adds the height of the horizontal scroll bar.
        scrollArea->setMinimumSize(QSize(0, 320));
        scrollArea->setFocusPolicy(Qt::NoFocus);
        scrollArea->setFrameShape(QFrame::NoFrame);
        // Only the vertical bar is switched off. The horizontal one keeps Qt's default of
        // appearing when needed, so narrower screens can reach the last columns.
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setWidgetResizable(true);
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setGeometry(QRect(0, 0, 1251, 320));
        // Set before the tiles exist: setWidget() shows the content, which
        // polishes all it holds, so the tiles (and their pictures) are
        // polished once, when the window installs its layouts.
        scrollArea->setWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget = new QWidget(scrollAreaWidgetContents);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 1241, 322));
        layoutList = new QHBoxLayout(horizontalLayoutWidget);
        layoutList->setObjectName(QStringLiteral("layoutList"));
        layoutList->setSpacing(0);
        layoutList->setContentsMargins(0, 0, 0, 0);
        layoutPageWidget1 = new QWidget(horizontalLayoutWidget);
        layoutPageWidget1->setObjectName(QStringLiteral("layoutPageWidget1"));
        horizontalLayout = new QHBoxLayout(layoutPageWidget1);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // Five columns of 157, one of 293 and five gaps of 24 make 785 + 293 + 120 = 1198 pixels,
        // within the 1240 available.
        horizontalLayout->setSpacing(24);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        QWidget *page = layoutPageWidget1;
        // Two tiles and the gap are 142 + 30 + 142 = 314 high, a little less than the 318 of the
        // CarPlay tile; both fit the area's 320.
        verticalLayout_7 = column("verticalLayout_7", 30);
        btnCarLife = button(page, "btnCarLife", 157, 142);
        btnBluetooth = button(page, "btnBluetooth", 157, 142);
        verticalLayout_7->addWidget(btnCarLife);
        verticalLayout_7->addWidget(btnBluetooth);
        horizontalLayout->addLayout(verticalLayout_7);

        // The spacing has no effect while this column holds a single tile.
        verticalLayout = column("verticalLayout", 40);
        btnCarPlay = button(page, "btnCarPlay", 293, 318);
        verticalLayout->addWidget(btnCarPlay);
        horizontalLayout->addLayout(verticalLayout);

        verticalLayout_5 = column("verticalLayout_5", 30);
        btnSetting = button(page, "btnSetting", 157, 142);
        btnMusic = button(page, "btnMusic", 157, 142);
        verticalLayout_5->addWidget(btnSetting);
        verticalLayout_5->addWidget(btnMusic);
        horizontalLayout->addLayout(verticalLayout_5);

        verticalLayout_8 = column("verticalLayout_8", 30);
        btnRadio = button(page, "btnRadio", 157, 142);
        // Needs the same name as in the taller form, since the window renames either one and a
        // single slot serves both.
        btnDoziDeve = button(page, "btnDoziDeve", 157, 142);
        verticalLayout_8->addWidget(btnRadio);
        verticalLayout_8->addWidget(btnDoziDeve);
        horizontalLayout->addLayout(verticalLayout_8);

        verticalLayout_2 = column("verticalLayout_2", 30);
        btnPhoto = button(page, "btnPhoto", 157, 142);
        btnMirroring = button(page, "btnMirroring", 157, 142);
        verticalLayout_2->addWidget(btnPhoto);
        verticalLayout_2->addWidget(btnMirroring);
        horizontalLayout->addLayout(verticalLayout_2);

        verticalLayout_3 = column("verticalLayout_3", 30);
        btnVideo = button(page, "btnVideo", 157, 142);
        btnAVin = button(page, "btnAVin", 157, 142);
        verticalLayout_3->addWidget(btnVideo);
        verticalLayout_3->addWidget(btnAVin);
        horizontalLayout->addLayout(verticalLayout_3);

        layoutList->addWidget(layoutPageWidget1);
        layoutMain->addWidget(scrollArea);
        // Takes up the height left below the scroll area, as in the taller form.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutMain->addItem(verticalSpacer);

        LauncherWindow->setCentralWidget(centralWidget);
        // Has to stay after the buttons are created and placed under the window, since only its
        // named descendants are searched.
        QMetaObject::connectSlotsByName(LauncherWindow);
    }
};
