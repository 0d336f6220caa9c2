/*
 * Builds a two-page settings form and sets a starting state in which buttons, page, picture and
 * slider agree. Both pages are made without a parent and pass to the tab widget when they are
 * added. Signal binding comes last, once every named widget hangs below the window and has its
 * initial value. Turning pages and keeping one choice checked are left to the form's user, as
 * nothing here connects the buttons to the tab widget.
 */
#pragma once

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// Form of the dashboard window: two page buttons over a tab widget without
// a visible tab bar; the style page's two pictures to choose from and the
// backlight page's slider. Object names bind the window's slots.
class Ui_DashboardSetWindow
{
public:
    // Null before setupUi, and afterwards owned by the window through Qt's parent tree. The names
    // given to these objects serve both the style sheet and the slot binding, so they must change
    // together with those.
    QWidget *centralwidget = nullptr;
    QVBoxLayout *layoutMain = nullptr;
    QPushButton *btnStyle = nullptr;
    QPushButton *btnLight = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tabYiBiao = nullptr;
    QCheckBox *chkYiBiao2 = nullptr;
    QCheckBox *chkYiBiao1 = nullptr;
    QLabel *labYiBiao2 = nullptr;
    QLabel *labYiBiao1 = nullptr;
    QWidget *tabBackLight = nullptr;
    QLabel *labLight = nullptr;
    QSlider *sliderBackLight = nullptr;
    QLabel *txtLightValue = nullptr;

    void setupUi(QMainWindow *window)
    {
        window->setObjectName(QStringLiteral("DashboardSetWindow"));
        // The check boxes have no text, and their indicator is replaced by a large picture.
        // Checking a box therefore swaps its _n picture for its _h picture, with no painting code.
        window->setStyleSheet(QStringLiteral(
                "QLabel{color:white;font-size:24px;}\n"
                "#chkYiBiao1::indicator,#chkYiBiao2::indicator{width:413px;height:226px;}\n"
                "#chkYiBiao1::indicator:unchecked{image:url(:/launcher/yibiao1_n.png);}\n"
                "#chkYiBiao1::indicator:checked{image:url(:/launcher/yibiao1_h.png);}\n"
                "#chkYiBiao2::indicator:unchecked{image:url(:/launcher/yibiao2_n.png);}\n"
                "#chkYiBiao2::indicator:checked{image:url(:/launcher/yibiao2_h.png);}\n"));
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        layoutMain = new QVBoxLayout(centralwidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(30);
        layoutMain->setContentsMargins(0, 0, 0, 100);

        auto *pages = new QHBoxLayout;
        pages->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnStyle = new QPushButton(QStringLiteral("仪表风格"), centralwidget);
        btnStyle->setObjectName(QStringLiteral("btnStyle"));
        btnLight = new QPushButton(QStringLiteral("仪表亮度"), centralwidget);
        btnLight->setObjectName(QStringLiteral("btnLight"));
        // Checkable buttons stay down to mark the open page. They are in no exclusive group, so
        // checking one does not release the other.
        for (QPushButton *button : { btnStyle, btnLight }) {
            button->setCheckable(true);
            button->setMinimumSize(200, 64);
            pages->addWidget(button);
        }
        // Matches the page shown at the start: the style page is added first, and a tab widget
        // opens on its first tab.
        btnStyle->setChecked(true);
        pages->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutMain->addLayout(pages);

        tabWidget = new QTabWidget(centralwidget);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        // Its bar is hidden: only the page buttons turn pages.
        tabWidget->setFocusPolicy(Qt::NoFocus);
        // Shrinks the tabs to nothing instead of removing them, so pages can still be selected by
        // index. The pane loses its frame and lets the window background through.
        tabWidget->setStyleSheet(QStringLiteral(
                "QTabBar::tab{border:none;width:0px;height:0px;padding:0px;}\n"
                "QTabWidget::pane{border:none;background:transparent;}"));

        tabYiBiao = new QWidget;
        tabYiBiao->setObjectName(QStringLiteral("tabYiBiao"));
        auto *styleRow = new QHBoxLayout(tabYiBiao);
        styleRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Takes the two member pointers by reference and fills them in, returning only the layout.
        // It parents to tabYiBiao, so that page must exist before the first call.
        auto column = [this](QCheckBox *&check, QLabel *&caption, const char *name, const char *labName,
                             const QString &text) {
            auto *layout = new QVBoxLayout;
            check = new QCheckBox(tabYiBiao);
            check->setObjectName(QLatin1String(name));
            check->setFixedSize(413, 224);
            caption = new QLabel(text, tabYiBiao);
            caption->setObjectName(QLatin1String(labName));
            caption->setAlignment(Qt::AlignCenter);
            layout->addWidget(check);
            layout->addWidget(caption);
            return layout;
        };
        // The second style stands on the left and is the one checked at the start. Position on
        // screen does not follow the number in the name.
        styleRow->addLayout(column(chkYiBiao2, labYiBiao2, "chkYiBiao2", "labYiBiao2", QStringLiteral("时尚")));
        styleRow->addSpacing(40);
        styleRow->addLayout(column(chkYiBiao1, labYiBiao1, "chkYiBiao1", "labYiBiao1", QStringLiteral("经典")));
        styleRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        chkYiBiao2->setChecked(true);
        // addTab gives the page its parent. Before this call the page and its children are not
        // below the window, and binding by name could not find them.
        tabWidget->addTab(tabYiBiao, QString());

        tabBackLight = new QWidget;
        tabBackLight->setObjectName(QStringLiteral("tabBackLight"));
        auto *lightPage = new QVBoxLayout(tabBackLight);
        lightPage->setContentsMargins(150, 80, 150, 0);
        auto *lightRow = new QHBoxLayout;
        labLight = new QLabel(QStringLiteral("亮度调节"), tabBackLight);
        labLight->setObjectName(QStringLiteral("labLight"));
        labLight->setFixedWidth(100);
        sliderBackLight = new QSlider(Qt::Horizontal, tabBackLight);
        sliderBackLight->setObjectName(QStringLiteral("sliderBackLight"));
        sliderBackLight->setFixedSize(320, 46);
        // Eleven positions, each worth ten percent going by the initial pair: value 6 beside the
        // text 60%.
        sliderBackLight->setRange(0, 10);
        // Qt's default page step of 10 would cross the entire range in one jump.
        sliderBackLight->setPageStep(1);
        sliderBackLight->setValue(6);
        // Must agree with the initial slider value, because no slot is bound yet that could
        // refresh the text.
        txtLightValue = new QLabel(QStringLiteral("60%"), tabBackLight);
        txtLightValue->setObjectName(QStringLiteral("txtLightValue"));
        txtLightValue->setFixedWidth(100);
        lightRow->addWidget(labLight);
        lightRow->addWidget(sliderBackLight);
        lightRow->addWidget(txtLightValue);
        lightPage->addLayout(lightRow);
        lightPage->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        tabWidget->addTab(tabBackLight, QString());
        layoutMain->addWidget(tabWidget);

        window->setCentralWidget(centralwidget);
        // Connects slots named on_object_signal to the children found at this moment. Being last,
        // it keeps the setChecked and setValue calls above from firing those slots during
        // construction.
        QMetaObject::connectSlotsByName(window);
    }
};
