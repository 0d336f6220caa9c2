/*
 * Builds the widget tree of a two-tab settings page and exposes the pieces as plain pointer
 * fields. setupUi creates the widgets, nests the layouts, gives the sliders their starting values,
 * then has retranslateUi fill in the texts and connects slots by name last. The pointers are null
 * until setupUi has run. Qt's parent tree owns what they point to, so they must not be used once
 * the page is destroyed.
 */
#pragma once

#include "QZovSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// The display page's form, drawn for an 800x480 screen: the tab toggle on
// the left, the backlight tab (day and night levels, automatic backlight)
// and the picture tab (brightness, contrast, saturation, defaults) on the
// right; the tab bar itself is never seen.
struct Ui_SetDisplayPanel {
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *layoutMain = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *chkTabSel = nullptr;
    QTabWidget *tabWidget = nullptr;

    QWidget *tabBacklight = nullptr;
    QWidget *verticalLayoutWidget_2 = nullptr;
    QVBoxLayout *vLayoutBacklight = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labDayBacklight = nullptr;
    QZovSlider *sliderDayBackLight = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *labelNightBacklight = nullptr;
    QZovSlider *sliderNightBackLight = nullptr;
    QCheckBox *chkAutoBacklight = nullptr;

    QWidget *tabDisplay = nullptr;
    QWidget *verticalLayoutWidget_3 = nullptr;
    QVBoxLayout *vLayoutColor = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_4 = nullptr;
    QZovSlider *sliderBrightness = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *label_5 = nullptr;
    QZovSlider *sliderContrast = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLabel *label_6 = nullptr;
    QZovSlider *sliderSaturation = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QPushButton *btnDisplayDefault = nullptr;

    void setupUi(QWidget *page)
    {
        // A name already given to the page is kept; the default applies only when there is none.
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetDisplayPanel"));
        page->resize(729, 480);
        // The # selectors match object names, so renaming chkTabSel in its setObjectName call
        // alone would leave the button without a picture. The :checked rule swaps the picture when
        // the toggle is on.
        page->setStyleSheet(QStringLiteral(
                "#chkTabSel{border:none;background:transparent;"
                "border-image:url(:/images/qiehuan_beiguang.png);}"
                "#chkTabSel:checked{border-image:url(:/images/qiehuan_xianshi.png);}"));

        horizontalLayoutWidget_2 = new QWidget(page);
        horizontalLayoutWidget_2->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
        // The page has no layout of its own, so this container stays 729x480 even if the page is
        // resized later.
        horizontalLayoutWidget_2->setGeometry(0, 0, 729, 480);
        layoutMain = new QHBoxLayout(horizontalLayoutWidget_2);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        layoutMain->setContentsMargins(0, 0, 0, 0);

        // Created without a parent; addLayout below hands it to layoutMain. The button still needs
        // a parent widget of its own, because a layout does not own the widgets placed in it.
        verticalLayout_2 = new QVBoxLayout;
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        chkTabSel = new QPushButton(horizontalLayoutWidget_2);
        chkTabSel->setObjectName(QStringLiteral("chkTabSel"));
        // Equal minimum and maximum pin the size, so spare height goes only to the two spacers.
        chkTabSel->setMinimumSize(65, 180);
        chkTabSel->setMaximumSize(65, 180);
        // Starts unchecked while tab 0 is shown. No connection between the toggle and the tab
        // index is made in setupUi's own lines.
        chkTabSel->setCheckable(true);
        verticalLayout_2->addWidget(chkTabSel);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Item 1 is the button, so 0 and 2 are the spacers. The button takes 180 of the 480 height
        // and the other 300 splits 1:2, about 100 above and 200 below. The items must be added
        // first, since setStretch ignores an index that does not exist yet.
        verticalLayout_2->setStretch(0, 1);
        verticalLayout_2->setStretch(2, 2);
        layoutMain->addLayout(verticalLayout_2);

        tabWidget = new QTabWidget(horizontalLayoutWidget_2);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        tabWidget->setFocusPolicy(Qt::NoFocus);
        tabWidget->setUsesScrollButtons(false);
        tabWidget->setStyleSheet(QStringLiteral(
                "QTabBar::tab{width:0px;height:0px;}"
                "QTabWidget::pane{border:none;background:transparent;}"));

        // The backlight tab.
        tabBacklight = new QWidget;
        tabBacklight->setObjectName(QStringLiteral("tabBacklight"));
        verticalLayoutWidget_2 = new QWidget(tabBacklight);
        verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
        // The tab page has no layout either, so the content keeps this size. Less the 50 margins
        // on both sides, the rows are 534 wide.
        verticalLayoutWidget_2->setGeometry(0, 0, 634, 480);
        vLayoutBacklight = new QVBoxLayout(verticalLayoutWidget_2);
        vLayoutBacklight->setObjectName(QStringLiteral("vLayoutBacklight"));
        vLayoutBacklight->setSpacing(30);
        vLayoutBacklight->setContentsMargins(50, 30, 50, 30);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        labDayBacklight = new QLabel(verticalLayoutWidget_2);
        labDayBacklight->setObjectName(QStringLiteral("labDayBacklight"));
        horizontalLayout->addWidget(labDayBacklight);
        // The numbers are minimum, maximum and starting value: day starts at the top of its range,
        // night at 50.
        sliderDayBackLight = slider(verticalLayoutWidget_2, "sliderDayBackLight", 0, 100, 100);
        horizontalLayout->addWidget(sliderDayBackLight);
        // Soaks up the width left over in the row, so the slider stays next to its label.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        vLayoutBacklight->addLayout(horizontalLayout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        labelNightBacklight = new QLabel(verticalLayoutWidget_2);
        labelNightBacklight->setObjectName(QStringLiteral("labelNightBacklight"));
        horizontalLayout_2->addWidget(labelNightBacklight);
        sliderNightBackLight = slider(verticalLayoutWidget_2, "sliderNightBackLight", 0, 100, 50);
        horizontalLayout_2->addWidget(sliderNightBackLight);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        vLayoutBacklight->addLayout(horizontalLayout_2);
        chkAutoBacklight = new QCheckBox(verticalLayoutWidget_2);
        chkAutoBacklight->setObjectName(QStringLiteral("chkAutoBacklight"));
        chkAutoBacklight->setChecked(false);
        vLayoutBacklight->addWidget(chkAutoBacklight);
        vLayoutBacklight->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // tabBacklight was created without a parent. addTab gives it one, which brings its
        // children under the page in time for connectSlotsByName.
        tabWidget->addTab(tabBacklight, QString());

        // The picture tab.
        tabDisplay = new QWidget;
        tabDisplay->setObjectName(QStringLiteral("tabDisplay"));
        verticalLayoutWidget_3 = new QWidget(tabDisplay);
        verticalLayoutWidget_3->setObjectName(QStringLiteral("verticalLayoutWidget_3"));
        verticalLayoutWidget_3->setGeometry(0, 0, 634, 480);
        vLayoutColor = new QVBoxLayout(verticalLayoutWidget_3);
        vLayoutColor->setObjectName(QStringLiteral("vLayoutColor"));
        vLayoutColor->setSpacing(30);
        vLayoutColor->setContentsMargins(50, 30, 50, 40);
        // Parallel tables read with the same index. The first three hold the addresses of fields,
        // so the loop can fill them through pointers. Their order must match: i = 1 fills
        // horizontalLayout_5, label_5 and sliderContrast.
        QHBoxLayout **rows[] = { &horizontalLayout_4, &horizontalLayout_5, &horizontalLayout_6 };
        QLabel **labels[] = { &label_4, &label_5, &label_6 };
        QZovSlider **sliders[] = { &sliderBrightness, &sliderContrast, &sliderSaturation };
        const char *sliderNames[] = { "sliderBrightness", "sliderContrast", "sliderSaturation" };
        // Each row is minimum, maximum, start. Brightness and contrast start at 128, the middle of
        // 64 to 192; saturation starts at 64, below the middle of its range, 96.
        const int ranges[3][3] = { { 64, 192, 128 }, { 64, 192, 128 }, { 32, 160, 64 } };
        for (int i = 0; i < 3; ++i) {
            QHBoxLayout *row = new QHBoxLayout;
            // Adding 4 keeps object names equal to field names: i = 0 gives horizontalLayout_4 and
            // label_4.
            row->setObjectName(QStringLiteral("horizontalLayout_%1").arg(i + 4));
            QLabel *label = new QLabel(verticalLayoutWidget_3);
            label->setObjectName(QStringLiteral("label_%1").arg(i + 4));
            row->addWidget(label);
            QZovSlider *s = slider(verticalLayoutWidget_3, sliderNames[i], ranges[i][0], ranges[i][1], ranges[i][2]);
            row->addWidget(s);
            row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
            vLayoutColor->addLayout(row);
            *rows[i] = row;
            *labels[i] = label;
            *sliders[i] = s;
        }
        vLayoutColor->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_7 = new QHBoxLayout;
        horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
        // Added before the button, so the spare width lies to its left and the button ends up at
        // the right.
        horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnDisplayDefault = new QPushButton(verticalLayoutWidget_3);
        btnDisplayDefault->setObjectName(QStringLiteral("btnDisplayDefault"));
        btnDisplayDefault->setMinimumSize(150, 52);
        btnDisplayDefault->setMaximumSize(150, 52);
        horizontalLayout_7->addWidget(btnDisplayDefault);
        vLayoutColor->addLayout(horizontalLayout_7);
        tabWidget->addTab(tabDisplay, QString());

        layoutMain->addWidget(tabWidget);
        // Item 0, the toggle column, keeps stretch 0, so the tab widget gets the remaining 729 -
        // 65 = 664.
        layoutMain->setStretch(1, 1);
        tabWidget->setCurrentIndex(0);

        retranslateUi(page);
        // Looks for page slots named on_objectName_signal and matches them to the children's
        // object names. It comes last so that the children can be found and the starting values
        // set above do not fire those slots.
        QMetaObject::connectSlotsByName(page);
    }

    // Changes texts only, so a language switch keeps the slider values and checked states. It uses
    // the fields without null checks, so setupUi must have created the widgets first.
    void retranslateUi(QWidget *)
    {
        chkTabSel->setText(QString());
        labDayBacklight->setText(tr("Day BackLight"));
        labelNightBacklight->setText(tr("Night BackLight"));
        chkAutoBacklight->setText(tr("Auto Backlight"));
        label_4->setText(tr("Brightness"));
        label_5->setText(tr("Contrast"));
        label_6->setText(tr("Saturation"));
        btnDisplayDefault->setText(tr("Default"));
    }

    // Makes a slider exactly 200 wide and at least 30 high. The parent owns it, but the caller
    // still has to add it to a layout.
    static QZovSlider *slider(QWidget *parent, const char *name, int minimum, int maximum, int value)
    {
        QZovSlider *s = new QZovSlider(Qt::Horizontal, parent);
        s->setObjectName(QLatin1String(name));
        s->setMinimumSize(200, 30);
        s->setMaximumWidth(200);
        // The range goes in before the value: a Qt slider starts with 0 to 99 and clamps what it
        // is given, so 128 set first would be cut to 99.
        s->setRange(minimum, maximum);
        s->setPageStep(5);
        s->setSingleStep(1);
        s->setValue(value);
        return s;
    }

    // The struct is not a QObject and so has no tr of its own. The context string is part of the
    // lookup key; when nothing matches, translate returns the source text.
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("SetDisplayPanel", text);
    }
};
