/*
 * Creates the launcher's widgets at their 800x480 sizes and names them, since the style sheets and
 * the automatic slots both go by object name. setupUi builds from the top down: the clock beside a
 * column of player and link buttons, then the icon row. The form is not complete after it:
 * LauncherWindow::buildForm scales the sizes, installs the clock's layout, moves the main layout
 * to centralWidget and fills the last two pointers. The other pointers have no value until setupUi
 * runs.
 */
#pragma once

#include "ZovListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The clock and mini-player launcher's form, designed for 800x480 and
// scaled at load: the clock, the music mini-player, the phone-link buttons
// and the icon row. It also keeps the window's own pointers to the row and
// the play/pause button.
class Ui_LauncherWindow
{
public:
    QWidget *centralWidget;
    // Holds the main layout only while the form is built; after buildForm has moved the layout,
    // the visible widgets are children of centralWidget.
    QWidget *verticalLayoutWidget_2;
    QVBoxLayout *layoutMain;
    QHBoxLayout *layoutWidgets;
    QWidget *widgetTime;
    QVBoxLayout *layoutDateTime;
    QLabel *txtTime;
    QLabel *txtDate;
    QVBoxLayout *verticalLayout;
    QWidget *widgetMusic;
    QHBoxLayout *layoutWidgetMusic;
    QVBoxLayout *layoutMusic;
    QHBoxLayout *layoutMusicTitle;
    QWidget *widgetMusicIcon;
    QLabel *txtMusicName;
    QWidget *widgetControl;
    QHBoxLayout *layoutWidgetControl;
    QPushButton *btnPre;
    QPushButton *btnPlayOrPause;
    QPushButton *btnNext;
    QPushButton *btnMusicCover;
    QWidget *widgetLinks;
    QHBoxLayout *layoutWidgetLinks;
    QPushButton *btnCarPlay;
    // One button for either of two apps. Its object name changes at load, so reach it through this
    // pointer and not by name.
    QPushButton *btnAndroidLink;
    QPushButton *btnMirroring;
    QWidget *widgetList;
    QVBoxLayout *layoutWidgetList;
    ZovListView *listviewMain;

    // The window's own members: the row and the play/pause button found by
    // name at load.
    ZovListView *listView = nullptr;
    QPushButton *playOrPause = nullptr;

    void setupUi(QMainWindow *LauncherWindow)
    {
        if (LauncherWindow->objectName().isEmpty())
            LauncherWindow->setObjectName(QStringLiteral("LauncherWindow"));
        LauncherWindow->resize(800, 480);
        LauncherWindow->setWindowTitle(QStringLiteral("Launcher"));
        centralWidget = new QWidget(LauncherWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        verticalLayoutWidget_2 = new QWidget(centralWidget);
        verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
        verticalLayoutWidget_2->setGeometry(QRect(0, 0, 800, 480));
        layoutMain = new QVBoxLayout(verticalLayoutWidget_2);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        layoutMain->setContentsMargins(28, 56, 28, 16);
        QWidget *parent = verticalLayoutWidget_2;

        layoutWidgets = new QHBoxLayout;
        layoutWidgets->setObjectName(QStringLiteral("layoutWidgets"));
        // Of the 744 pixels between the side margins, the right column takes 320 and this gap 36,
        // so the clock gets the other 388.
        layoutWidgets->setSpacing(36);
        layoutWidgets->setContentsMargins(0, 20, 0, 20);

        widgetTime = new QWidget(parent);
        widgetTime->setObjectName(QStringLiteral("widgetTime"));
        widgetTime->setMinimumWidth(200);
        // Has no parent yet: the labels are already children of widgetTime, but they are placed
        // only once buildForm installs this layout there.
        layoutDateTime = new QVBoxLayout;
        layoutDateTime->setObjectName(QStringLiteral("layoutDateTime"));
        layoutDateTime->setSpacing(4);
        txtTime = new QLabel(widgetTime);
        txtTime->setObjectName(QStringLiteral("txtTime"));
        // Declarations without a selector apply to the label itself. The underline fades from
        // clear at both ends to its brightest in the middle; size and colour of the text come from
        // the window's sheet and still apply.
        txtTime->setStyleSheet(QStringLiteral(
            "border-bottom:2px solid qlineargradient(x1:0, y1:0, x2:1, y2:0, "
            "stop:0 rgba(255, 255, 255, 0), stop:0.5 rgba(255, 255, 255, 200), "
            "stop:1 rgba(255, 255, 255, 0));"));
        txtTime->setAlignment(Qt::AlignCenter);
        txtDate = new QLabel(widgetTime);
        txtDate->setObjectName(QStringLiteral("txtDate"));
        txtDate->setAlignment(Qt::AlignCenter);
        layoutDateTime->addWidget(txtTime);
        layoutDateTime->addWidget(txtDate);
        layoutWidgets->addWidget(widgetTime);

        verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(20);

        widgetMusic = new QWidget(parent);
        widgetMusic->setObjectName(QStringLiteral("widgetMusic"));
        // Equal minimum and maximum fix the size, so buildForm has to scale both for other
        // screens.
        widgetMusic->setMinimumSize(320, 121);
        widgetMusic->setMaximumSize(320, 121);
        layoutWidgetMusic = new QHBoxLayout(widgetMusic);
        layoutWidgetMusic->setObjectName(QStringLiteral("layoutWidgetMusic"));
        layoutWidgetMusic->setContentsMargins(10, 10, 10, 10);
        layoutMusic = new QVBoxLayout;
        layoutMusic->setObjectName(QStringLiteral("layoutMusic"));
        layoutMusic->setSpacing(10);
        layoutMusicTitle = new QHBoxLayout;
        layoutMusicTitle->setObjectName(QStringLiteral("layoutMusicTitle"));
        layoutMusicTitle->setSpacing(4);
        widgetMusicIcon = new QWidget(widgetMusic);
        widgetMusicIcon->setObjectName(QStringLiteral("widgetMusicIcon"));
        widgetMusicIcon->setMinimumSize(30, 30);
        txtMusicName = new QLabel(widgetMusic);
        txtMusicName->setObjectName(QStringLiteral("txtMusicName"));
        txtMusicName->setTextFormat(Qt::PlainText);   // titles come from the files
        // The same text that onModeAppChange puts back when the music app is left.
        txtMusicName->setText(QStringLiteral("Music"));
        txtMusicName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // onUpdatePlayMediaName subtracts these 10 pixels when it shortens a title, so the two
        // must change together.
        txtMusicName->setStyleSheet(QStringLiteral("padding-left:10px"));
        layoutMusicTitle->addWidget(widgetMusicIcon);
        // The stretch of 1 gives the title the width left beside the icon, and that width decides
        // where a long name is cut.
        layoutMusicTitle->addWidget(txtMusicName, 1);
        layoutMusic->addLayout(layoutMusicTitle);

        widgetControl = new QWidget(widgetMusic);
        widgetControl->setObjectName(QStringLiteral("widgetControl"));
        // Only the height is fixed; the width follows the column.
        widgetControl->setMinimumHeight(48);
        widgetControl->setMaximumHeight(48);
        layoutWidgetControl = new QHBoxLayout(widgetControl);
        layoutWidgetControl->setObjectName(QStringLiteral("layoutWidgetControl"));
        layoutWidgetControl->setContentsMargins(10, 0, 10, 0);
        btnPre = new QPushButton(widgetControl);
        btnPre->setObjectName(QStringLiteral("btnPre"));
        btnPlayOrPause = new QPushButton(widgetControl);
        btnPlayOrPause->setObjectName(QStringLiteral("btnPlayOrPause"));
        // Needed for the :checked pictures: setChecked does nothing on a button that is not
        // checkable.
        btnPlayOrPause->setCheckable(true);
        btnNext = new QPushButton(widgetControl);
        btnNext->setObjectName(QStringLiteral("btnNext"));
        layoutWidgetControl->addWidget(btnPre);
        // This spacer and the next take equal shares of the free width, which keeps play/pause
        // between the outer buttons.
        layoutWidgetControl->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutWidgetControl->addWidget(btnPlayOrPause);
        layoutWidgetControl->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutWidgetControl->addWidget(btnNext);
        layoutMusic->addWidget(widgetControl);
        layoutWidgetMusic->addLayout(layoutMusic);
        btnMusicCover = new QPushButton(widgetMusic);
        btnMusicCover->setObjectName(QStringLiteral("btnMusicCover"));
        btnMusicCover->setMinimumSize(112, 104);
        btnMusicCover->setCheckable(true);
        // The cover only shows the play state, through its checked pictures. Being disabled it
        // takes no click itself, and Qt passes the mouse event on to widgetMusic, so a tap here
        // counts as one on the music area.
        btnMusicCover->setEnabled(false);
        layoutWidgetMusic->addWidget(btnMusicCover);
        verticalLayout->addWidget(widgetMusic);

        widgetLinks = new QWidget(parent);
        widgetLinks->setObjectName(QStringLiteral("widgetLinks"));
        widgetLinks->setMinimumSize(320, 112);
        widgetLinks->setMaximumSize(320, 112);
        layoutWidgetLinks = new QHBoxLayout(widgetLinks);
        layoutWidgetLinks->setObjectName(QStringLiteral("layoutWidgetLinks"));
        layoutWidgetLinks->setSpacing(10);
        layoutWidgetLinks->setContentsMargins(10, 15, 10, 15);
        btnCarPlay = new QPushButton(widgetLinks);
        btnCarPlay->setObjectName(QStringLiteral("btnCarPlay"));
        btnAndroidLink = new QPushButton(widgetLinks);
        btnAndroidLink->setObjectName(QStringLiteral("btnAndroidLink"));
        btnMirroring = new QPushButton(widgetLinks);
        btnMirroring->setObjectName(QStringLiteral("btnMirroring"));
        // Without these policies a push button keeps its own height, and the picture at the top
        // would run into the title at the bottom. The three share 280 pixels, which is 320 less
        // two margins and two gaps of 10.
        for (QPushButton *b : { btnCarPlay, btnAndroidLink, btnMirroring }) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layoutWidgetLinks->addWidget(b);
        }
        verticalLayout->addWidget(widgetLinks);
        layoutWidgets->addLayout(verticalLayout);
        layoutMain->addLayout(layoutWidgets);

        widgetList = new QWidget(parent);
        widgetList->setObjectName(QStringLiteral("widgetList"));
        // Fixed at 120 pixels, of which the margins of 15 and 5 leave 100 for the icons.
        widgetList->setMinimumHeight(120);
        widgetList->setMaximumHeight(120);
        layoutWidgetList = new QVBoxLayout(widgetList);
        layoutWidgetList->setObjectName(QStringLiteral("layoutWidgetList"));
        layoutWidgetList->setContentsMargins(0, 15, 0, 5);
        listviewMain = new ZovListView(widgetList);
        listviewMain->setObjectName(QStringLiteral("listviewMain"));
        listviewMain->setFrameShape(QFrame::NoFrame);
        // Both bars are hidden but still work: the horizontal one keeps the row's position, and
        // buildForm listens to its changes.
        listviewMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listviewMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Off only while the form is built; buildForm turns it on with a margin of one item.
        listviewMain->setAutoScroll(false);
        listviewMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
        listviewMain->setDropIndicatorShown(false);
        listviewMain->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The bar then counts pixels, as does the scroll step in buildForm; counted in items, the
        // row would jump from icon to icon.
        listviewMain->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        listviewMain->setMovement(QListView::Static);
        // A list-mode view does not wrap by default, so the icons form a single row that runs past
        // the screen's edge.
        listviewMain->setFlow(QListView::LeftToRight);
        listviewMain->setResizeMode(QListView::Fixed);
        // Lays out all items in one go, so the bar's maximum covers the whole row, on which the 85
        // % test in onListViewValueChange depends.
        listviewMain->setLayoutMode(QListView::SinglePass);
        listviewMain->setSpacing(0);
        listviewMain->setViewMode(QListView::ListMode);
        listviewMain->setSelectionRectVisible(false);
        layoutWidgetList->addWidget(listviewMain);
        layoutMain->addWidget(widgetList);

        // The main window takes ownership of centralWidget and keeps it at the size of its central
        // area.
        LauncherWindow->setCentralWidget(centralWidget);
        // Comes last, as it looks for named children: it connects on_btnPre_clicked,
        // on_btnPlayOrPause_clicked and on_btnNext_clicked. Renaming one of these buttons or slots
        // breaks its connection without a compile error.
        QMetaObject::connectSlotsByName(LauncherWindow);
    }
};
