/*
 * Builds the launcher window's widget tree and gives it one generated style sheet. setupUi creates
 * the central widget, puts the sheet on it, then stacks three rows in a vertical layout with an
 * expanding gap after the first and second; tile and row make the repeated pieces. Object names
 * tie the parts together: the sheet picks pictures by #name, and the closing connectSlotsByName
 * call pairs slots with widgets by the same names. Names must therefore be set before that last
 * call, and renaming a button here means renaming it in the picture table too.
 */
#pragma once

#include "ZovPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The clock and EQ launcher's form, laid out for 1280x720: the clock tile
// and three phone-link tiles, a row of five app tiles and a row of four
// small buttons. The style sheet gives each its normal and pressed picture.
namespace TunehomeForm {

// The sheet is put together once from the table, where each row pairs an object name with the
// middle part of a picture's file name. A rule whose name no widget bears has no effect.
inline QString styleSheet()
{
    // "btnPhoto" comes twice; the later rule wins.
    static const char *const images[][2] = {
        { "btnCarPlay", "carplay" }, { "btnCarLife", "carlife" }, { "btnAndroidAuto", "auto" },
        { "btnHiCar", "hicar" },     { "btnBluetooth", "bt" },    { "btnPhoto", "image" },
        { "btnRadio", "radio" },     { "btnMusic", "music" },     { "btnSetting", "set" },
        { "btnMirroring", "mirror" }, { "btnVideo", "video" },    { "btnAVin", "av" },
        { "btnEQ", "eq" },           { "btnCarInfos", "car" },    { "btnPhoto", "pic" },
    };
    QString sheet = QStringLiteral("QPushButton{color:#fff;font-size:32px;text-align:bottom;}"
                                   "#widgetTime{background-image: url(:/launcher/main_time_u.png);}");
    // The row { "btnRadio", "radio" } gives #btnRadio the picture main_radio_u.png, and
    // main_radio_d.png while it is pressed. Rows are written in table order, which decides between
    // rules of equal weight.
    for (const auto &entry : images) {
        const QString name = QString::fromLatin1(entry[0]);
        const QString image = QString::fromLatin1(entry[1]);
        sheet += QStringLiteral("#%1{background-image: url(:/launcher/main_%2_u.png);}").arg(name, image);
        sheet += QStringLiteral("#%1:pressed{background-image: url(:/launcher/main_%2_d.png);}").arg(name, image);
    }
    return sheet;
}

// Button can be any widget class with a constructor that takes the parent. The size is a minimum
// only, so a layout may still make the tile larger. The parent owns the result, and the caller
// still has to add it to a row.
template <typename Button>
Button *tile(QWidget *parent, const char *name, int width, int height)
{
    auto *b = new Button(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(width, height);
    return b;
}

// The layout starts without a parent; it gets an owner when the caller passes it to addLayout.
inline QHBoxLayout *row(const char *name, int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    return layout;
}

} // namespace TunehomeForm

// Holds plain pointers that are unset until setupUi has run. Qt's parent tree owns the widgets, so
// nothing here deletes them, and the pointers must not be used after the window is gone.
class Ui_LauncherWindow
{
public:
    QWidget *centralWidget;
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    QHBoxLayout *layoutPage;
    QWidget *widgetTime;
    QVBoxLayout *verticalLayout;
    QLabel *txtTime;
    QLabel *txtDate;
    ZovPushButton *btnCarPlay;
    ZovPushButton *btnAndroidLink;
    ZovPushButton *btnMirroring;
    // Spacers are layout items, not widgets: layoutMain owns them once they are added.
    QSpacerItem *verticalSpacer;
    QHBoxLayout *horizontalLayout_2;
    ZovPushButton *btnRadio;
    ZovPushButton *btnMusic;
    ZovPushButton *btnVideo;
    ZovPushButton *btnPhoto;
    ZovPushButton *btnBluetooth;
    QSpacerItem *verticalSpacer_2;
    QHBoxLayout *horizontalLayout;
    QPushButton *btnSetting;
    QPushButton *btnCarInfos;
    QPushButton *btnAVin;
    QPushButton *btnEQ;

    void setupUi(QMainWindow *LauncherWindow)
    {
        using namespace TunehomeForm;
        // A name the caller has already given the window is kept.
        if (LauncherWindow->objectName().isEmpty())
            LauncherWindow->setObjectName(QStringLiteral("LauncherWindow"));
        LauncherWindow->resize(1280, 720);
        LauncherWindow->setWindowTitle(QStringLiteral("Launcher"));
        centralWidget = new QWidget(LauncherWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        // Set on the central widget, the sheet reaches all its descendants, including those
        // created further down.
        centralWidget->setStyleSheet(styleSheet());
        verticalLayoutWidget = new QWidget(centralWidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // This widget sits in no layout, so its size stays as set here when the window is resized.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 1281, 721));
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        // The side margins leave 1281 - 40 = 1241 pixels. The top row needs at least 479 + 3 * 226
        // + 3 * 24 = 1229 and the app row 5 * 226 + 4 * 24 = 1226, so a wider tile or gap soon
        // overruns the form.
        layoutMain->setContentsMargins(20, 70, 20, 20);
        QWidget *parent = verticalLayoutWidget;

        layoutPage = row("layoutPage", 24);
        layoutPage->setContentsMargins(0, 0, 0, 0);
        widgetTime = new QWidget(parent);
        widgetTime->setObjectName(QStringLiteral("widgetTime"));
        widgetTime->setMinimumSize(479, 226);
        verticalLayout = new QVBoxLayout(widgetTime);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(20);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        txtTime = new QLabel(widgetTime);
        txtTime->setObjectName(QStringLiteral("txtTime"));
        txtTime->setMinimumSize(480, 134);
        // The label's own sheet adds to the one inherited from the central widget and affects the
        // time alone.
        txtTime->setStyleSheet(QStringLiteral("QLabel{font-size:100px ;}"));
        // Bottom alignment here and top alignment on the date draw the two lines together across
        // the gap of 20.
        txtTime->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        txtDate = new QLabel(widgetTime);
        txtDate->setObjectName(QStringLiteral("txtDate"));
        txtDate->setMinimumSize(480, 74);
        txtDate->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        verticalLayout->addWidget(txtTime);
        verticalLayout->addWidget(txtDate);
        layoutPage->addWidget(widgetTime);
        btnCarPlay = tile<ZovPushButton>(parent, "btnCarPlay", 226, 226);
        btnAndroidLink = tile<ZovPushButton>(parent, "btnAndroidLink", 226, 226);
        btnMirroring = tile<ZovPushButton>(parent, "btnMirroring", 226, 226);
        layoutPage->addWidget(btnCarPlay);
        layoutPage->addWidget(btnAndroidLink);
        layoutPage->addWidget(btnMirroring);
        layoutMain->addLayout(layoutPage);

        // With spacing 0 in layoutMain, the gaps between rows come from the two spacers. At
        // minimum row heights they share 721 - 70 - 20 - 226 - 226 - 92 = 87 pixels.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutMain->addItem(verticalSpacer);
        horizontalLayout_2 = row("horizontalLayout_2", 24);
        btnRadio = tile<ZovPushButton>(parent, "btnRadio", 226, 226);
        btnMusic = tile<ZovPushButton>(parent, "btnMusic", 226, 226);
        btnVideo = tile<ZovPushButton>(parent, "btnVideo", 226, 226);
        btnPhoto = tile<ZovPushButton>(parent, "btnPhoto", 226, 226);
        btnBluetooth = tile<ZovPushButton>(parent, "btnBluetooth", 226, 226);
        for (QWidget *w : { static_cast<QWidget *>(btnRadio), static_cast<QWidget *>(btnMusic),
                            static_cast<QWidget *>(btnVideo), static_cast<QWidget *>(btnPhoto),
                            static_cast<QWidget *>(btnBluetooth) })
            horizontalLayout_2->addWidget(w);
        layoutMain->addLayout(horizontalLayout_2);

        verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutMain->addItem(verticalSpacer_2);
        horizontalLayout = row("horizontalLayout", 6);
        btnSetting = tile<QPushButton>(parent, "btnSetting", 94, 92);
        btnCarInfos = tile<QPushButton>(parent, "btnCarInfos", 94, 92);
        btnAVin = tile<QPushButton>(parent, "btnAVin", 94, 92);
        btnEQ = tile<QPushButton>(parent, "btnEQ", 94, 92);
        for (QPushButton *b : { btnSetting, btnCarInfos, btnAVin, btnEQ }) {
            // Fixed in both directions keeps the layout from stretching the small buttons.
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            horizontalLayout->addWidget(b);
        }
        // The stretch takes the rest of the width, which holds the four buttons at the left.
        horizontalLayout->addStretch();
        layoutMain->addLayout(horizontalLayout);

        LauncherWindow->setCentralWidget(centralWidget);
        // Looks up children by object name, so it has to come after every widget is created and
        // named.
        QMetaObject::connectSlotsByName(LauncherWindow);
    }
};
