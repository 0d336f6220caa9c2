/*
 * Builds the general settings page as one column: two slider rows followed by switches created in
 * a loop from parallel arrays. setupUi sets starting values, then the texts, and connects the
 * page's slots last, so none of the starting values is reported as a user's change. The page's
 * code must afterwards write the stored settings into the widgets, including the two volume
 * numbers, which get no text here.
 */
#pragma once

#include "QZovSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The general page's form, drawn at 555x384 for an 800x480 screen: the
// volume row, the navigation volume row (box products) and five switches.
struct Ui_SetCommonPanel {
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QZovSlider *sliderVolume = nullptr;
    QLabel *txtVolume = nullptr;
    // A layout cannot be hidden as a whole; to remove this row, its label, slider and number must
    // each be hidden.
    QHBoxLayout *layoutVolumeNavi = nullptr;
    QLabel *label_2 = nullptr;
    QZovSlider *sliderVolumeNavi = nullptr;
    QLabel *txtVolumeNavi = nullptr;
    QCheckBox *chkMute = nullptr;
    QCheckBox *chkBeep = nullptr;
    QCheckBox *chkVolumeAdjust = nullptr;
    QCheckBox *chkHandBreakVideo = nullptr;
    QCheckBox *chkAutoLinkApp = nullptr;

    void setupUi(QWidget *page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetCommonPanel"));
        page->resize(555, 384);

        verticalLayoutWidget = new QWidget(page);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Slightly larger than the page, by 6 pixels across and 48 down, and not resized with it
        // unless code does so.
        verticalLayoutWidget->setGeometry(0, 0, 561, 432);
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(30);
        verticalLayout->setContentsMargins(20, 20, 20, 20);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(20);
        label = new QLabel(verticalLayoutWidget);
        label->setObjectName(QStringLiteral("label"));
        label->setFrameShape(QFrame::NoFrame);
        label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        horizontalLayout->addWidget(label);
        sliderVolume = new QZovSlider(verticalLayoutWidget);
        sliderVolume->setObjectName(QStringLiteral("sliderVolume"));
        // Minimum and maximum width are equal, so the slider stays 220 wide while its height may
        // vary from 24 to 42.
        sliderVolume->setMinimumSize(220, 24);
        sliderVolume->setMaximumSize(220, 42);
        // With the default minimum of 0 the range is 0 to 32, and larger values are clamped to 32.
        // The navigation slider uses the same range.
        sliderVolume->setMaximum(32);
        sliderVolume->setValue(10);
        sliderVolume->setOrientation(Qt::Horizontal);
        horizontalLayout->addWidget(sliderVolume);
        txtVolume = new QLabel(verticalLayoutWidget);
        txtVolume->setObjectName(QStringLiteral("txtVolume"));
        horizontalLayout->addWidget(txtVolume);
        verticalLayout->addLayout(horizontalLayout);

        layoutVolumeNavi = new QHBoxLayout;
        layoutVolumeNavi->setObjectName(QStringLiteral("layoutVolumeNavi"));
        layoutVolumeNavi->setSpacing(20);
        label_2 = new QLabel(verticalLayoutWidget);
        label_2->setObjectName(QStringLiteral("label_2"));
        layoutVolumeNavi->addWidget(label_2);
        sliderVolumeNavi = new QZovSlider(verticalLayoutWidget);
        sliderVolumeNavi->setObjectName(QStringLiteral("sliderVolumeNavi"));
        sliderVolumeNavi->setMinimumSize(220, 24);
        sliderVolumeNavi->setMaximumWidth(220);
        sliderVolumeNavi->setMaximum(32);
        sliderVolumeNavi->setValue(10);
        sliderVolumeNavi->setOrientation(Qt::Horizontal);
        layoutVolumeNavi->addWidget(sliderVolumeNavi);
        txtVolumeNavi = new QLabel(verticalLayoutWidget);
        txtVolumeNavi->setObjectName(QStringLiteral("txtVolumeNavi"));
        layoutVolumeNavi->addWidget(txtVolumeNavi);
        verticalLayout->addLayout(layoutVolumeNavi);

        // Addresses of the fields, so the loop can fill them. Both arrays must keep the same
        // order, which is also the order on screen; a further switch needs an entry in each, a
        // higher loop count and a text in retranslateUi.
        QCheckBox **boxes[] = { &chkMute, &chkBeep, &chkVolumeAdjust, &chkHandBreakVideo, &chkAutoLinkApp };
        const char *names[] = { "chkMute", "chkBeep", "chkVolumeAdjust", "chkHandBreakVideo", "chkAutoLinkApp" };
        for (int i = 0; i < 5; ++i) {
            QCheckBox *box = new QCheckBox(verticalLayoutWidget);
            // For i = 2 the box is named "chkVolumeAdjust" and stored in chkVolumeAdjust. A
            // mismatch would connect a slot to the wrong switch.
            box->setObjectName(QLatin1String(names[i]));
            box->setTristate(false);
            verticalLayout->addWidget(box);
            *boxes[i] = box;
        }
        // Possible only after the loop, since the pointers are null before it. The other three
        // boxes start unchecked.
        chkBeep->setChecked(true);
        chkHandBreakVideo->setChecked(true);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        retranslateUi(page);
        QMetaObject::connectSlotsByName(page);
    }

    // Writes captions only, so it can run again on a language change without disturbing slider
    // positions, switches or volume numbers.
    void retranslateUi(QWidget *)
    {
        label->setText(tr("Volume"));
        label_2->setText(tr("Navigation Volume"));
        chkMute->setText(tr("Mute"));
        chkBeep->setText(tr("Beep"));
        chkVolumeAdjust->setText(tr("Adjust the volume at speed"));
        chkHandBreakVideo->setText(tr("Prohibit video when driving"));
        chkAutoLinkApp->setText(tr("Auto start phone link app"));
    }

    // Looks texts up under a fixed context, which has to match the translation files; an unknown
    // text comes back unchanged.
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("SetCommonPanel", text);
    }
};
