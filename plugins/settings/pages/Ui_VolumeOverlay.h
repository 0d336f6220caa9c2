/*
 * Assembles a one-row volume dialog from icon buttons, a slider and a number label. setupUi
 * creates them from left to right, sets their starting states and connects the dialog's slots by
 * name at the end. The form does not link slider, label and buttons to one another, so whoever
 * changes the volume has to update each of them. The pointers are null before setupUi, and the
 * dialog owns the widgets.
 */
#pragma once

#include "QZovSlider.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

// The main volume pop-up's form, drawn at 500x86 for an 800x480 screen:
// mute icon, volume down, slider, value, volume up.
struct Ui_VolumeOverlay {
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *iconVolume = nullptr;
    QPushButton *btnVolDown = nullptr;
    QZovSlider *volumeSlider = nullptr;
    QLabel *labVolume = nullptr;
    QPushButton *btnVolUp = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("VolumeOverlay"));
        dialog->resize(500, 86);
        // Checked means sound on.
        dialog->setStyleSheet(QStringLiteral(
                "QPushButton,QPushButton:pressed{border-image:none;}"
                "#iconVolume{border-image:url(:/images/top_mute_h.png);}"
                "#iconVolume:checked{border-image:url(:/images/top_sound_n.png);}"
                "#btnVolDown{border-image:url(:/images/voldown.png);}"
                "#btnVolDown:pressed{border-image:url(:/images/voldown_h.png);}"
                "#btnVolUp{border-image:url(:/images/volup.png);}"
                "#btnVolUp:pressed{border-image:url(:/images/volup_h.png);}"));

        horizontalLayoutWidget = new QWidget(dialog);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        // Fixed to the dialog's starting size, since the dialog itself has no layout.
        horizontalLayoutWidget->setGeometry(0, 0, 500, 86);
        horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(8);
        horizontalLayout->setContentsMargins(15, 10, 15, 10);

        iconVolume = new QPushButton(horizontalLayoutWidget);
        iconVolume->setObjectName(QStringLiteral("iconVolume"));
        iconVolume->setMinimumSize(36, 42);
        iconVolume->setMaximumSize(36, 42);
        iconVolume->setFocusPolicy(Qt::NoFocus);
        // Being checkable, the icon flips its state on each click before clicked is sent, so a
        // handler already sees the new state.
        iconVolume->setCheckable(true);
        iconVolume->setChecked(true);
        horizontalLayout->addWidget(iconVolume);

        btnVolDown = new QPushButton(horizontalLayoutWidget);
        btnVolDown->setObjectName(QStringLiteral("btnVolDown"));
        btnVolDown->setMinimumSize(36, 36);
        btnVolDown->setMaximumSize(36, 36);
        btnVolDown->setFocusPolicy(Qt::NoFocus);
        // Holding the button repeats the click, first after 750 ms and then every 250 ms. Held for
        // 1.3 s, it clicks at 750, 1000 and 1250 ms and once more on release.
        btnVolDown->setAutoRepeat(true);
        btnVolDown->setAutoRepeatDelay(750);
        btnVolDown->setAutoRepeatInterval(250);
        horizontalLayout->addWidget(btnVolDown);

        volumeSlider = new QZovSlider(horizontalLayoutWidget);
        volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
        volumeSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        volumeSlider->setFocusPolicy(Qt::NoFocus);
        volumeSlider->setOrientation(Qt::Horizontal);
        // The only item with stretch. Of 500, margins take 30, the three buttons 108 and the four
        // gaps 32; the slider gets the remaining 330 less the label's width.
        horizontalLayout->addWidget(volumeSlider, 1);

        labVolume = new QLabel(horizontalLayoutWidget);
        labVolume->setObjectName(QStringLiteral("labVolume"));
        labVolume->setFocusPolicy(Qt::NoFocus);
        labVolume->setAlignment(Qt::AlignCenter);
        // Starting text only; the slider is given neither a range nor a value here. The label's
        // width follows its text, so going from one digit to two makes the slider slightly
        // shorter.
        labVolume->setText(QStringLiteral("28"));
        horizontalLayout->addWidget(labVolume);

        btnVolUp = new QPushButton(horizontalLayoutWidget);
        btnVolUp->setObjectName(QStringLiteral("btnVolUp"));
        btnVolUp->setMinimumSize(36, 36);
        btnVolUp->setMaximumSize(36, 36);
        btnVolUp->setFocusPolicy(Qt::NoFocus);
        // Same timing as btnVolDown, so both directions change at the same pace.
        btnVolUp->setAutoRepeat(true);
        btnVolUp->setAutoRepeatDelay(750);
        btnVolUp->setAutoRepeatInterval(250);
        horizontalLayout->addWidget(btnVolUp);

        // Called after setChecked above, so the icon's starting state does not reach a slot of the
        // dialog.
        QMetaObject::connectSlotsByName(dialog);
    }
};
