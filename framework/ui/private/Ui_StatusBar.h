/*
 * Builds the status bar as one row: Home button, titles, temperature, icons, clock and Back
 * button. Nested layouts group the middle part, and the subtitle absorbs the spare width. Pictures
 * come from style sheets keyed on object name and enabled state, so other code changes an icon by
 * enabling or disabling it rather than by loading an image. setupUi has to run once before any
 * pointer is used; it fills in starting texts and connects the slots at the end.
 */
#pragma once

#include "QElideLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

// Form of the status bar. Object names are also the style-sheet selectors
// and bind the bar's on_<name>_clicked slots.
class Ui_StatusBar
{
public:
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *layoutStatusBar = nullptr;
    QPushButton *btnHome = nullptr;
    QHBoxLayout *layoutContents = nullptr;
    QHBoxLayout *layoutTitle = nullptr;
    QLabel *txtTitle = nullptr;
    QElideLabel *txtSubTitle = nullptr;
    QLabel *txtTemp = nullptr;
    // makeIcon appends to this layout, so it has to exist before the first icon is made.
    QHBoxLayout *layoutIcons = nullptr;
    QPushButton *btnVolume = nullptr;
    QWidget *iconDayMode = nullptr;
    QWidget *iconTfState = nullptr;
    QWidget *iconUsbState = nullptr;
    QWidget *iconPhoneState = nullptr;
    QWidget *iconBtState = nullptr;
    QLabel *txtTime = nullptr;
    QPushButton *btnBack = nullptr;

    void setupUi(QFrame *StatusBar)
    {
        if (StatusBar->objectName().isEmpty())
            StatusBar->setObjectName(QStringLiteral("StatusBar"));
        StatusBar->resize(800, 60);
        StatusBar->setWindowTitle(QString());
        // The StatusBar type selector matches the class name of the frame passed in. The
        // QPushButton rule clears border images by default; the sheets set on the buttons
        // themselves take precedence over it.
        StatusBar->setStyleSheet(QStringLiteral(
                "S#tatusBar{background:rgba(0, 0, 0, 100);border-bottom:10px qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(0, 0, 0, 255), stop:1 rgba(255, 255, 255, 255));}\n"
                "StatusBar{background:rgba(0, 0, 0, 100);border-bottom:2px solid qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(50, 50, 50, 50),stop:0.5 rgba(100, 100, 100, 180), stop:1 rgba(50, 50, 50, 50));}\n"
                "QPushButton,QPushButton:pressed{border-image:none;}"));

        horizontalLayoutWidget = new QWidget(StatusBar);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        // Fixed geometry for the 800 x 60 design size. The container is not in a layout of the
        // bar, so nothing in this form makes it follow when the bar is resized.
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 801, 62));

        layoutStatusBar = new QHBoxLayout(horizontalLayoutWidget);
        layoutStatusBar->setSpacing(0);
        layoutStatusBar->setObjectName(QStringLiteral("layoutStatusBar"));
        layoutStatusBar->setContentsMargins(20, 5, 20, 5);

        btnHome = new QPushButton(horizontalLayoutWidget);
        btnHome->setObjectName(QStringLiteral("btnHome"));
        btnHome->setMinimumSize(QSize(60, 0));
        btnHome->setFocusPolicy(Qt::StrongFocus);
        // A disabled Home button draws nothing but still holds its 60 pixels, so the titles do not
        // shift when it is switched off. btnBack works the same way.
        btnHome->setStyleSheet(QStringLiteral(
                "#btnHome{border-image:url(:/images/top_home_n.png);}\n"
                "#btnHome:pressed{border-image:url(:/images/top_home_h.png)}\n"
                "#btnHome:disabled{border-image:url();border:none;background:transparent;}"));
        layoutStatusBar->addWidget(btnHome);

        layoutContents = new QHBoxLayout();
        layoutContents->setSpacing(10);
        layoutContents->setObjectName(QStringLiteral("layoutContents"));
        // Top and bottom are read so they can be written back unchanged; only left and right
        // become 10.
        const QMargins styleMargins = layoutContents->contentsMargins();
        layoutContents->setContentsMargins(10, styleMargins.top(), 10, styleMargins.bottom());

        layoutTitle = new QHBoxLayout();
        layoutTitle->setSpacing(10);
        layoutTitle->setObjectName(QStringLiteral("layoutTitle"));
        txtTitle = new QLabel(horizontalLayoutWidget);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        layoutTitle->addWidget(txtTitle);
        txtSubTitle = new QElideLabel(horizontalLayoutWidget);
        txtSubTitle->setObjectName(QStringLiteral("txtSubTitle"));
        // Expanding gives the subtitle the spare width, while the title beside it stays near its
        // preferred size.
        QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Preferred);
        txtSubTitle->setSizePolicy(expanding);
        txtSubTitle->setAlignment(Qt::AlignCenter);
        layoutTitle->addWidget(txtSubTitle);
        layoutContents->addLayout(layoutTitle);

        txtTemp = new QLabel(horizontalLayoutWidget);
        txtTemp->setObjectName(QStringLiteral("txtTemp"));
        layoutContents->addWidget(txtTemp);

        layoutIcons = new QHBoxLayout();
        layoutIcons->setSpacing(2);
        layoutIcons->setObjectName(QStringLiteral("layoutIcons"));
        layoutIcons->setSizeConstraint(QLayout::SetFixedSize);
        const QMargins iconMargins = layoutIcons->contentsMargins();
        layoutIcons->setContentsMargins(5, iconMargins.top(), 5, iconMargins.bottom());

        btnVolume = new QPushButton(horizontalLayoutWidget);
        btnVolume->setObjectName(QStringLiteral("btnVolume"));
        // Together with the maximum below, this pins the width to 42 and leaves the height free
        // from 48 upwards.
        btnVolume->setMinimumSize(QSize(42, 48));
        btnVolume->setMaximumSize(QSize(42, QWIDGETSIZE_MAX));
        // Cannot take the keyboard focus, unlike Home and Back, but still reacts to clicks.
        btnVolume->setFocusPolicy(Qt::NoFocus);
        btnVolume->setCheckable(false);
        // The picture depends on the object name: the mute image applies while the button is named
        // btnVolumeMute. Qt does not re-evaluate the sheet on a rename by itself, so the style has
        // to be applied again afterwards.
        btnVolume->setStyleSheet(QStringLiteral(
                "#btnVolumeMute{border-image:url(:/images/top_mute_h.png)}\n"
                "#btnVolume{border-image:url(:/images/top_sound_n.png)}"));
        layoutIcons->addWidget(btnVolume);

        // The order of these calls is the order of the icons from left to right.
        iconDayMode = makeIcon(QStringLiteral("iconDayMode"), 42,
                               QStringLiteral("top_baitian_n"), QStringLiteral("top_guanpin_n"));
        iconTfState = makeIcon(QStringLiteral("iconTfState"), 32,
                               QStringLiteral("top_sd_h"), QStringLiteral("top_sd_n"));
        iconUsbState = makeIcon(QStringLiteral("iconUsbState"), 32,
                                QStringLiteral("top_usb_h"), QStringLiteral("top_usb_n"));
        iconPhoneState = makeIcon(QStringLiteral("iconPhoneState"), 32,
                                  QStringLiteral("top_phone_h"), QStringLiteral("top_phone_n"));
        iconBtState = makeIcon(QStringLiteral("iconBtState"), 32,
                               QStringLiteral("top_bt_h"), QStringLiteral("top_bt_n"));
        layoutContents->addLayout(layoutIcons);

        txtTime = new QLabel(horizontalLayoutWidget);
        txtTime->setObjectName(QStringLiteral("txtTime"));
        txtTime->setStyleSheet(QStringLiteral("color:#eee;"));
        layoutContents->addWidget(txtTime);

        layoutStatusBar->addLayout(layoutContents);

        btnBack = new QPushButton(horizontalLayoutWidget);
        btnBack->setObjectName(QStringLiteral("btnBack"));
        btnBack->setMinimumSize(QSize(60, 0));
        btnBack->setFocusPolicy(Qt::StrongFocus);
        btnBack->setStyleSheet(QStringLiteral(
                "#btnBack{border-image:url(:/images/top_back_n.png)}\n"
                "#btnBack:pressed{border-image:url(:/images/top_back_h.png)}\n"
                "#btnBack:disabled{border-image:url();border:none;background:transparent;}"));
        layoutStatusBar->addWidget(btnBack);

        retranslateUi(StatusBar);
        // Names are matched here once. Connections made for btnVolume therefore stay in place if
        // the button is renamed later.
        QMetaObject::connectSlotsByName(StatusBar);
    }

    void retranslateUi(QFrame *StatusBar)
    {
        Q_UNUSED(StatusBar)
        txtTitle->setText(QString());
        // A sample time that stands until the bar sets the real one. Calling retranslateUi again
        // brings it back and also clears the title, so both must be set anew afterwards.
        txtTime->setText(QStringLiteral("15:31"));
    }

private:
    // A plain widget that draws one image enabled and another disabled.
    QWidget *makeIcon(const QString &name, int minimumWidth, const QString &enabledImage,
                      const QString &disabledImage)
    {
        // The container must already exist, as it becomes the icon's parent and owner.
        auto *icon = new QWidget(horizontalLayoutWidget);
        icon->setObjectName(name);
        // Icons start in the disabled look; setEnabled(true) is what switches to the other image.
        icon->setEnabled(false);
        icon->setMinimumSize(QSize(minimumWidth, 0));
        // For iconUsbState this yields a rule with top_usb_h.png and a :disabled rule with
        // top_usb_n.png. The name fills both %1 places, so it must equal the object name set above
        // or neither rule matches.
        icon->setStyleSheet(QStringLiteral("#%1{border-image:url(:/images/%2.png)}\n"
                                           "#%1:disabled{border-image:url(:/images/%3.png)}")
                                    .arg(name, enabledImage, disabledImage));
        layoutIcons->addWidget(icon);
        return icon;
    }
};

namespace Ui {
// Putting the form in namespace Ui lets it share the name StatusBar with the widget class outside
// that namespace.
class StatusBar : public Ui_StatusBar {};
} // namespace Ui
