/*
 * Builds a settings form in a grid whose rows are handed out by one running counter. A caption is
 * placed in the current row without moving the counter, and the control beside it then takes the
 * same row and advances it. The starting speed, its picture and its text all stand for 80, and
 * slots are bound only after that state is set. The form gives the level buttons no initial
 * choice.
 */
#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QWidget>

// Form of the energy-recovery window: a column of captions beside a column
// of controls, one row per setting. The speed scale is a picture chosen by
// the object name of `speedWidget` with five invisible radio buttons over
// its stops. Object names bind the window's slots.
class Ui_EnergyRecoveryWindow_ulvenka
{
public:
    // Null before setupUi, then owned by the window through Qt's parent tree. The four radioBit
    // members are check boxes and can be switched independently of one another.
    QWidget *centralwidget = nullptr;
    QGridLayout *layoutMain = nullptr;
    QPushButton *btnNo = nullptr;
    QPushButton *btnLow = nullptr;
    QPushButton *btnMiddle = nullptr;
    QPushButton *btnHight = nullptr;
    QWidget *speedWidget = nullptr;
    QRadioButton *radioSpeed40 = nullptr;
    QRadioButton *radioSpeed50 = nullptr;
    QRadioButton *radioSpeed60 = nullptr;
    QRadioButton *radioSpeed70 = nullptr;
    QRadioButton *radioSpeed80 = nullptr;
    QLabel *labSpeedSel = nullptr;
    QCheckBox *radioBit4 = nullptr;
    QCheckBox *radioBit7 = nullptr;
    QCheckBox *radioBit5 = nullptr;
    QCheckBox *radioBit6 = nullptr;
    QCheckBox *chkDrivingScore = nullptr;

    void setupUi(QMainWindow *window)
    {
        window->setObjectName(QStringLiteral("EnergyRecoveryWindow_ulvenka"));
        centralwidget = new QWidget(window);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        // The plain name speedWidget shares its picture with speedWidget80, so the scale already
        // shows 80 before it is renamed. The radio indicators have no size, which leaves that
        // picture uncovered.
        centralwidget->setStyleSheet(QStringLiteral(
                "QLabel{color:white;font-size:24px;}\n"
                "QPushButton{border:none;color:white;font-size:24px;}\n"
                "QPushButton:pressed,QPushButton:checked{background-image:url(:/images/btnsel.png);}\n"
                "QCheckBox::indicator{width:104px;height:38px;}\n"
                "QCheckBox::indicator:unchecked{image:url(:/images/off.png);}\n"
                "QCheckBox::indicator:checked{image:url(:/images/on.png);}\n"
                "QRadioButton::indicator{width:0px;height:0px;border:none;image:none;}\n"
                "#speedWidget,#speedWidget80{border-image:url(:/launcher/80km-h.png);}\n"
                "#speedWidget40{border-image:url(:/launcher/40km-h.png);}\n"
                "#speedWidget50{border-image:url(:/launcher/50km-h.png);}\n"
                "#speedWidget60{border-image:url(:/launcher/60km-h.png);}\n"
                "#speedWidget70{border-image:url(:/launcher/70km-h.png);}"));
        layoutMain = new QGridLayout(centralwidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setContentsMargins(50, 0, 100, 0);
        // Column 2 absorbs the spare width, so captions and switches keep their natural width at
        // the left. The level and speed rows span columns 1 and 2 to make use of it.
        layoutMain->setColumnStretch(2, 1);

        int row = 0;
        // Reads row but does not change it. Call it before the control of the same setting is
        // added, otherwise the caption lands one row too low.
        auto caption = [&](const QString &text) {
            auto *label = new QLabel(text, centralwidget);
            label->setMinimumHeight(60);
            layoutMain->addWidget(label, row, 0);
        };

        caption(QStringLiteral("能量回收等级"));
        auto *levels = new QHBoxLayout;
        // The buttons are checkable but not mutually exclusive, so releasing the previous level is
        // up to whoever handles the clicks.
        auto levelButton = [&](const char *name, const QString &text) {
            auto *button = new QPushButton(text, centralwidget);
            button->setObjectName(QLatin1String(name));
            button->setCheckable(true);
            button->setMinimumSize(120, 60);
            levels->addWidget(button);
            return button;
        };
        btnNo = levelButton("btnNo", QStringLiteral("无"));
        btnLow = levelButton("btnLow", QStringLiteral("弱"));
        btnMiddle = levelButton("btnMiddle", QStringLiteral("中"));
        btnHight = levelButton("btnHight", QStringLiteral("强"));
        levels->addStretch();
        // The arguments after the row are column 1, one row high and two columns wide. The
        // increment closes the row that the caption opened.
        layoutMain->addLayout(levels, row++, 1, 1, 2);

        caption(QStringLiteral("经济车速限制"));
        auto *speedRow = new QHBoxLayout;
        speedWidget = new QWidget(centralwidget);
        speedWidget->setObjectName(QStringLiteral("speedWidget"));
        // The width is exactly five stops of 66 pixels. Changing the number or width of the stops
        // means changing this too.
        speedWidget->setFixedSize(330, 60);
        auto *stops = new QHBoxLayout(speedWidget);
        // Without margins and spacing the stops lie edge to edge over the picture. The fourth,
        // radioSpeed70, covers pixels 198 to 263.
        stops->setContentsMargins(0, 0, 0, 0);
        stops->setSpacing(0);
        auto stop = [&](const char *name) {
            // Radio buttons with the same parent exclude each other, so parenting them to
            // speedWidget is enough to keep one speed selected.
            auto *radio = new QRadioButton(speedWidget);
            radio->setObjectName(QLatin1String(name));
            radio->setFixedSize(66, 60);
            stops->addWidget(radio);
            return radio;
        };
        radioSpeed40 = stop("radioSpeed40");
        radioSpeed50 = stop("radioSpeed50");
        radioSpeed60 = stop("radioSpeed60");
        radioSpeed70 = stop("radioSpeed70");
        radioSpeed80 = stop("radioSpeed80");
        // Done before the slots are bound, so this initial choice does not count as a change made
        // by the user.
        radioSpeed80->setChecked(true);
        labSpeedSel = new QLabel(QStringLiteral("80 km/h"), centralwidget);
        labSpeedSel->setObjectName(QStringLiteral("labSpeedSel"));
        speedRow->addWidget(speedWidget);
        speedRow->addSpacing(20);
        speedRow->addWidget(labSpeedSel);
        speedRow->addStretch();
        layoutMain->addLayout(speedRow, row++, 1, 1, 2);

        // Adds a complete row, caption and switch, and moves the counter on. A new switch needs
        // one more call and a name that its slot can match.
        auto switchRow = [&](const char *name, const QString &text) {
            caption(text);
            auto *check = new QCheckBox(centralwidget);
            check->setObjectName(QLatin1String(name));
            check->setMinimumHeight(60);
            layoutMain->addWidget(check, row++, 1);
            return check;
        };
        radioBit4 = switchRow("radioBit4", QStringLiteral("低电量空调禁用"));
        radioBit7 = switchRow("radioBit7", QStringLiteral("雨雪天防滑功能"));
        radioBit5 = switchRow("radioBit5", QStringLiteral("上坡辅助功能"));
        radioBit6 = switchRow("radioBit6", QStringLiteral("蠕行功能"));
        chkDrivingScore = switchRow("chkDrivingScore", QStringLiteral("驾驶评分开关"));
        // After seven settings row is 7, an empty row. Giving it the stretch keeps the used rows
        // together at the top.
        layoutMain->setRowStretch(row, 1);

        window->setCentralWidget(centralwidget);
        // Has to follow the naming of the widgets, since it matches slots against the object names
        // present now.
        QMetaObject::connectSlotsByName(window);
    }
};
