/*
 * Creates the dialog's widgets, nests them in layouts and connects them to the dialog's slots.
 * setupUi works from top to bottom: three slider rows, the radar and track switches, the view-mode
 * buttons, then the two push buttons. Small helpers create the repeated pieces with their sizes
 * and names. The names have to be in place before the closing connectSlotsByName call, which finds
 * the widgets by them.
 */
#pragma once

#include "QZovSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the camera settings dialog, drawn for an 800x480 screen. Object
// names are the style-sheet selectors and bind the dialog's slots.
class Ui_DVRSetDialog
{
public:
    // All pointers are null until setupUi has run. The widgets belong to the dialog, so this class
    // deletes none of them.
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *layoutBrightness = nullptr;
    // Icon beside the brightness slider. It has no text; its picture comes from the style-sheet
    // rule for its name.
    QLabel *labLight = nullptr;
    QZovSlider *sliderBrightness = nullptr;
    QHBoxLayout *layoutContrast = nullptr;
    // Icon beside the contrast slider, also drawn by its style-sheet rule.
    QLabel *labDbd = nullptr;
    QZovSlider *sliderContrast = nullptr;
    QHBoxLayout *layoutSaturation = nullptr;
    // Icon beside the saturation slider, also drawn by its style-sheet rule.
    QLabel *labBhd = nullptr;
    QZovSlider *sliderSaturation = nullptr;
    // Holds both switches in one widget, so the dialog can hide the whole row with one call; a
    // layout alone cannot be hidden.
    QWidget *widgetSettings = nullptr;
    QHBoxLayout *layoutSettings = nullptr;
    QHBoxLayout *layoutRadar = nullptr;
    QLabel *labRadar = nullptr;
    QCheckBox *chkRadar = nullptr;
    // Takes up the spare width, which keeps the radar switch at the left and the track switch at
    // the right.
    QSpacerItem *horizontalSpacer = nullptr;
    QHBoxLayout *layoutTrack = nullptr;
    QLabel *labTrack = nullptr;
    QCheckBox *chkTrack = nullptr;
    // A widget of its own so that the row can be disabled and hidden as a unit when the view mode
    // does not apply.
    QWidget *widgetViewMode = nullptr;
    QHBoxLayout *layoutViewMode = nullptr;
    // The dialog gives these three buttons the group ids 0, 1 and 2 in this order.
    QPushButton *btnViewMode1 = nullptr;
    QPushButton *btnViewMode2 = nullptr;
    QPushButton *btnViewMode3 = nullptr;
    QHBoxLayout *layoutButtons = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnClose = nullptr;

    // Meant to run once per dialog, before any member is used. The dialog's own constructor scales
    // the sizes set here afterwards.
    void setupUi(QDialog *DVRSetDialog)
    {
        // The "#DVRSetDialog" rule below matches by this name; a name set earlier is kept, and
        // then that rule does not apply.
        if (DVRSetDialog->objectName().isEmpty())
            DVRSetDialog->setObjectName(QStringLiteral("DVRSetDialog"));
        DVRSetDialog->resize(450, 330);
        DVRSetDialog->setWindowTitle(QString());
        // Qt 5 drops a "::checked" selector; the pseudo-state is ":checked".
        DVRSetDialog->setStyleSheet(QStringLiteral(
                "#labLight{border-image:url(:/images/ld.png)}\n"
                "#labDbd{border-image:url(:/images/dbd.png)}\n"
                "#labBhd{border-image:url(:/images/bhd.png)}\n"
                "#labRadar{border-image:url(:/images/radar.png);}\n"
                "#labTrack{border-image:url(:/images/track.png);}\n"
                "#DVRSetDialog{background:rgba(0, 0, 0, 50);}\n"
                "#btnViewMode1,#btnViewMode2,#btnViewMode3{background-color:transparent;border:none;}\n"
                "#btnViewMode1{border-image:url(:/images/rearview_mode1_u.png)}\n"
                "#btnViewMode1:checked{border-image:url(:/images/rearview_mode1_d.png)}\n"
                "#btnViewMode2{border-image:url(:/images/rearview_mode2_u.png)}\n"
                "#btnViewMode2:checked{border-image:url(:/images/rearview_mode2_d.png)}\n"
                "#btnViewMode3{border-image:url(:/images/rearview_mode3_u.png)}\n"
                "#btnViewMode3:checked{border-image:url(:/images/rearview_mode3_d.png)}\n"
                "#btnCameraSelect{border-image:none;}"));

        // Passing the dialog installs this as its main layout. It must exist before sliderRow,
        // which adds each row to it.
        verticalLayout = new QVBoxLayout(DVRSetDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(10);
        verticalLayout->setContentsMargins(30, 10, 30, 10);

        // The last argument is only a starting position; loadUserDVRConfig replaces it with the
        // stored or factory value.
        sliderRow(DVRSetDialog, &layoutBrightness, &labLight, &sliderBrightness,
                  "layoutBrightness", "labLight", "sliderBrightness", 128);
        sliderRow(DVRSetDialog, &layoutContrast, &labDbd, &sliderContrast,
                  "layoutContrast", "labDbd", "sliderContrast", 128);
        sliderRow(DVRSetDialog, &layoutSaturation, &labBhd, &sliderSaturation,
                  "layoutSaturation", "labBhd", "sliderSaturation", 64);

        widgetSettings = new QWidget(DVRSetDialog);
        widgetSettings->setObjectName(QStringLiteral("widgetSettings"));
        layoutSettings = new QHBoxLayout(widgetSettings);
        layoutSettings->setObjectName(QStringLiteral("layoutSettings"));
        layoutSettings->setSpacing(0);
        layoutSettings->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; addLayout below hands it to layoutSettings.
        layoutRadar = new QHBoxLayout();
        layoutRadar->setObjectName(QStringLiteral("layoutRadar"));
        layoutRadar->setSpacing(6);
        // A margin of -1 leaves that side at the layout's default, while 0 sets it explicitly.
        layoutRadar->setContentsMargins(-1, -1, 0, -1);
        labRadar = switchLabel(widgetSettings, "labRadar");
        chkRadar = switchBox(widgetSettings, "chkRadar");
        layoutRadar->addWidget(labRadar);
        layoutRadar->addWidget(chkRadar);
        layoutSettings->addLayout(layoutRadar);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        layoutSettings->addItem(horizontalSpacer);
        layoutTrack = new QHBoxLayout();
        layoutTrack->setObjectName(QStringLiteral("layoutTrack"));
        layoutTrack->setContentsMargins(-1, -1, 0, 0);
        labTrack = switchLabel(widgetSettings, "labTrack");
        chkTrack = switchBox(widgetSettings, "chkTrack");
        layoutTrack->addWidget(labTrack);
        layoutTrack->addWidget(chkTrack);
        layoutSettings->addLayout(layoutTrack);
        verticalLayout->addWidget(widgetSettings);

        widgetViewMode = new QWidget(DVRSetDialog);
        widgetViewMode->setObjectName(QStringLiteral("widgetViewMode"));
        layoutViewMode = new QHBoxLayout(widgetViewMode);
        layoutViewMode->setObjectName(QStringLiteral("layoutViewMode"));
        layoutViewMode->setSpacing(0);
        layoutViewMode->setContentsMargins(0, 0, 0, 0);
        btnViewMode1 = viewModeButton(widgetViewMode, "btnViewMode1");
        btnViewMode2 = viewModeButton(widgetViewMode, "btnViewMode2");
        btnViewMode3 = viewModeButton(widgetViewMode, "btnViewMode3");
        // Lights one button before any group exists. Once the buttons are in the dialog's
        // exclusive group, checking another one clears this.
        btnViewMode1->setChecked(true);
        layoutViewMode->addWidget(btnViewMode1);
        layoutViewMode->addWidget(btnViewMode2);
        layoutViewMode->addWidget(btnViewMode3);
        verticalLayout->addWidget(widgetViewMode);

        layoutButtons = new QHBoxLayout();
        layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
        layoutButtons->setSpacing(30);
        layoutButtons->setContentsMargins(-1, 0, -1, -1);
        btnDefault = new QPushButton(DVRSetDialog);
        btnDefault->setObjectName(QStringLiteral("btnDefault"));
        // Only a minimum height is given; the row layout decides the width.
        btnDefault->setMinimumSize(QSize(0, 52));
        btnClose = new QPushButton(DVRSetDialog);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setMinimumSize(QSize(0, 52));
        layoutButtons->addWidget(btnDefault);
        layoutButtons->addWidget(btnClose);
        verticalLayout->addLayout(layoutButtons);

        // Needs both push buttons, since it sets their texts without a null check.
        retranslateUi(DVRSetDialog);
        // Comes last because it pairs slots such as on_sliderBrightness_valueChanged with children
        // already named. It also means that the setValue calls above reach no slot.
        // onBtnViewModeClicked does not fit the name pattern, so the dialog connects it by hand.
        QMetaObject::connectSlotsByName(DVRSetDialog);
    }

    // Can be called again after a language change; the two push buttons are the only widgets here
    // with text.
    void retranslateUi(QDialog *)
    {
        btnDefault->setText(QCoreApplication::translate("DVRSetDialog", "Default"));
        btnClose->setText(QCoreApplication::translate("DVRSetDialog", "Close"));
    }

private:
    // Builds one icon-and-slider row and returns the three new objects through the pointer
    // arguments. The range is set before the value: in a slider's initial range of 0 to 99, a
    // start of 128 would be cut to 99. The same limits, 32 to 219, bound what the user can choose.
    void sliderRow(QDialog *dialog, QHBoxLayout **layout, QLabel **label, QZovSlider **slider,
                   const char *layoutName, const char *labelName, const char *sliderName, int value)
    {
        *layout = new QHBoxLayout();
        (*layout)->setObjectName(QLatin1String(layoutName));
        (*layout)->setSpacing(30);
        (*layout)->setContentsMargins(20, -1, 20, -1);
        *label = new QLabel(dialog);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setMinimumSize(QSize(36, 36));
        (*label)->setMaximumSize(QSize(36, 36));
        *slider = new QZovSlider(Qt::Horizontal, dialog);
        (*slider)->setObjectName(QLatin1String(sliderName));
        (*slider)->setMinimumSize(QSize(0, 36));
        (*slider)->setMaximumSize(QSize(QWIDGETSIZE_MAX, 36));
        (*slider)->setRange(32, 219);
        (*slider)->setValue(value);
        (*layout)->addWidget(*label);
        (*layout)->addWidget(*slider);
        // Rows are appended, so the order of the calls in setupUi is the order on screen.
        verticalLayout->addLayout(*layout);
    }

    // The height is fixed at 50 by equal minimum and maximum, while the width may grow from 80.
    static QLabel *switchLabel(QWidget *parent, const char *name)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        label->setMinimumSize(QSize(80, 50));
        label->setMaximumSize(QSize(QWIDGETSIZE_MAX, 50));
        return label;
    }

    static QCheckBox *switchBox(QWidget *parent, const char *name)
    {
        auto *box = new QCheckBox(parent);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(QSize(80, 50));
        box->setMaximumSize(QSize(QWIDGETSIZE_MAX, 50));
        // Puts the check mark's box at the right end of the widget.
        box->setLayoutDirection(Qt::RightToLeft);
        return box;
    }

    static QPushButton *viewModeButton(QWidget *parent, const char *name)
    {
        auto *button = new QPushButton(parent);
        button->setObjectName(QLatin1String(name));
        // Equal minimum and maximum fix the button at 84 by 56, so the layout cannot stretch its
        // picture.
        button->setMinimumSize(QSize(84, 56));
        button->setMaximumSize(QSize(84, 56));
        // Without this the button could not stay down, and the ":checked" pictures would never
        // appear.
        button->setCheckable(true);
        return button;
    }
};
