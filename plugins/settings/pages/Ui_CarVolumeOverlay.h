/*
 * Builds the volume pop-up as a single row and leaves pointers to its three parts for the dialog's
 * code. The style sheet ties the channel picture to the icon's object name, so the look changes
 * through names and the checked state, not through icons set in code. There are no translated
 * texts and no slots connected by name here.
 */
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

// The car volume pop-up's form, drawn at 500x60 for an 800x480 screen:
// channel icon, bar, value. The icon's object name picks its picture.
struct Ui_CarVolumeOverlay {
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    // Its object name differs from the field name and is meant to vary; after a rename at run time
    // the style must be polished again for the new picture to appear.
    QPushButton *iconVolume = nullptr;
    QProgressBar *progressVolume = nullptr;
    QLabel *labVolume = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("CarVolumeOverlay"));
        dialog->resize(500, 60);
        // The id rules win over the general QPushButton rule because an id is more specific,
        // whatever their order. Only the default channel has a separate picture for the checked
        // state, which stands for mute.
        dialog->setStyleSheet(QStringLiteral(
                "QPushButton,QPushButton:pressed{border-image:none;}"
                "#iconVolumeDefault{border-image:url(:/commonimgs/normalvol.png);}"
                "#iconVolumeDefault:checked{border-image:url(:/commonimgs/normalvolmute.png);}"
                "#iconVolumeNavi{border-image:url(:/commonimgs/navivol.png);}"
                "#iconVolumeMic{border-image:url(:/commonimgs/micvol.png);}"
                "#iconVolumeCall{border-image:url(:/commonimgs/callvol.png);}"
                "#iconVolumeMedia{border-image:url(:/commonimgs/mediavol.png);}"
                "#progressVolume{background-color:#555;border:none;}"
                "#progressVolume::chunk{background-color:rgb(200,200,200);}"));

        horizontalLayoutWidget = new QWidget(dialog);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(0, 0, 500, 60);
        horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(30);
        horizontalLayout->setContentsMargins(30, 7, 30, 7);

        iconVolume = new QPushButton(horizontalLayoutWidget);
        iconVolume->setObjectName(QStringLiteral("iconVolumeDefault"));
        // Disabled and without focus, the button serves as a picture only: taps do not toggle it,
        // but code can still set its checked state.
        iconVolume->setEnabled(false);
        iconVolume->setFocusPolicy(Qt::NoFocus);
        iconVolume->setMinimumSize(36, 36);
        iconVolume->setMaximumSize(36, 36);
        iconVolume->setCheckable(true);
        iconVolume->setChecked(false);
        horizontalLayout->addWidget(iconVolume);

        // With fixed icon and label widths, the bar gets at most 500 - 60 margins - 60 spacing -
        // 36 - 32 = 312 pixels.
        progressVolume = new QProgressBar(horizontalLayoutWidget);
        progressVolume->setObjectName(QStringLiteral("progressVolume"));
        progressVolume->setMinimumHeight(16);
        progressVolume->setMaximumHeight(16);
        progressVolume->setOrientation(Qt::Horizontal);
        progressVolume->setTextVisible(false);
        progressVolume->setInvertedAppearance(false);
        progressVolume->setFormat(QString());
        // No range is set, so the default 0 to 100 applies and 24 fills about a quarter. The
        // label's "28" is independent of it; the dialog must set both.
        progressVolume->setValue(24);
        horizontalLayout->addWidget(progressVolume);

        labVolume = new QLabel(horizontalLayoutWidget);
        labVolume->setObjectName(QStringLiteral("labVolume"));
        // Keeps the bar from changing length when the value goes from one digit to two.
        labVolume->setMinimumWidth(32);
        labVolume->setAlignment(Qt::AlignCenter);
        labVolume->setText(QStringLiteral("28"));
        horizontalLayout->addWidget(labVolume);
    }
};
