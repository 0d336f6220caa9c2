/*
 * Builds one column that holds both ways to connect, by cable and by code, above a Cancel button.
 * setupUi creates both parts visible, and the form's user picks one by hiding the other. The code
 * is shown by writing one character into each label that txtCode returns. The pointers are unset
 * until setupUi has run, so txtCode and retranslateUi must come after it. The widgets belong to
 * Qt's parent tree.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the connect-tips form, laid out for an 800-pixel-wide screen: the
// wired page (USB picture) and the wireless page (six code boxes).
class Ui_ConnectTipsForm
{
public:
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    // The wired and wireless parts stand one below the other, not in a stack. Hiding either widget
    // takes its children along and gives its height back to the column.
    QWidget *widgetWired;
    QVBoxLayout *verticalLayout_2;
    QLabel *labUSBConnetTips;
    QHBoxLayout *horizontalLayout_2;
    QWidget *imgConnectTips;
    QWidget *widgetWireless;
    QVBoxLayout *verticalLayout;
    QLabel *labWirelessTips1;
    QHBoxLayout *horizontalLayout_3;
    QLabel *txtCode0;
    QLabel *txtCode1;
    QLabel *txtCode2;
    QLabel *txtCode3;
    QLabel *txtCode4;
    QLabel *txtCode5;
    QLabel *labWirelessTips2;
    QHBoxLayout *layoutButtons;
    QPushButton *btnCancel;

    // Maps a position, 0 for the leftmost box, to its label. Positions 0 to 5 give a box; -1 or 6
    // gives nullptr, so a caller whose index can run past the code's length must test the result.
    QLabel *txtCode(int index) const
    {
        QLabel *const boxes[] = { txtCode0, txtCode1, txtCode2, txtCode3, txtCode4, txtCode5 };
        return index >= 0 && index < 6 ? boxes[index] : nullptr;
    }

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("ConnectTipsForm"));
        form->resize(800, 600);
        form->setWindowTitle(QString());
        form->setStatusTip(QString());
        // Replaces the sheet the form had, so further rules must be added after setupUi. Set on
        // the form, the rules reach its descendants by object name: renaming imgConnectTips or
        // btnCancel would lose its look.
        form->setStyleSheet(QStringLiteral(
            "#connectTipsForm{text-size:32pt;color:#fff;background:#f00}\n"
            "#imgConnectTips{border-image:url(:/hicar/resource/usbconntips.png)}\n"
            "#btnReconnect,#btnCancel{background-color:rgba(22,29,37,255);}\n"
            "#btnReconnect::pressed,#btnCancel::pressed{background-color:rgba(44,51,59,255);}\n"
            "#imgConnectFaild{border-image:url(:/hicar/resource/ic_tips.png)}\n"
            "#widgetDot1,#widgetDot2,#widgetDot3{border-radius:5px;background:#ccc}"));

        verticalLayoutWidget = new QWidget(form);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Fixed geometry: the column does not follow a later resize of the form.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 800, 646));
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(10);
        layoutMain->setContentsMargins(0, 32, 0, 32);
        // Pairs with the expanding spacer above the buttons; the two share the height that the
        // visible parts leave over.
        layoutMain->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        widgetWired = new QWidget(verticalLayoutWidget);
        widgetWired->setObjectName(QStringLiteral("widgetWired"));
        verticalLayout_2 = new QVBoxLayout(widgetWired);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(10);
        verticalLayout_2->setContentsMargins(0, 10, 0, 0);
        labUSBConnetTips = new QLabel(widgetWired);
        labUSBConnetTips->setObjectName(QStringLiteral("labUSBConnetTips"));
        labUSBConnetTips->setAlignment(Qt::AlignCenter);
        // Set once here; retranslateUi covers only the Cancel button, so a language change leaves
        // this text as it is.
        labUSBConnetTips->setText(QStringLiteral("请使用USB线连接手机和车机"));
        verticalLayout_2->addWidget(labUSBConnetTips);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(-1, 10, -1, 10);
        imgConnectTips = new QWidget(widgetWired);
        imgConnectTips->setObjectName(QStringLiteral("imgConnectTips"));
        // Equal minimum and maximum pin the size, and the border-image from the form's sheet is
        // stretched to fill it.
        imgConnectTips->setMinimumSize(QSize(274, 156));
        imgConnectTips->setMaximumSize(QSize(274, 156));
        horizontalLayout_2->addWidget(imgConnectTips);
        verticalLayout_2->addLayout(horizontalLayout_2);
        layoutMain->addWidget(widgetWired);

        widgetWireless = new QWidget(verticalLayoutWidget);
        widgetWireless->setObjectName(QStringLiteral("widgetWireless"));
        // A second sheet, closer to the boxes than the form's: both apply, and where they disagree
        // the closer one wins. The selectors depend on the names given in the loop below.
        widgetWireless->setStyleSheet(QStringLiteral(
            "#txtCode0,#txtCode1,#txtCode2,#txtCode3,#txtCode4,#txtCode5{background:rgb(110,100,110);"
            "font-size:42px;font-weight:500;border-radius:5px;}"));
        verticalLayout = new QVBoxLayout(widgetWireless);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(10);
        // This layout sits directly on a widget, so the sides given as -1 take the style's default
        // margin; only the bottom is set.
        verticalLayout->setContentsMargins(-1, -1, -1, 1);
        labWirelessTips1 = new QLabel(widgetWireless);
        labWirelessTips1->setObjectName(QStringLiteral("labWirelessTips1"));
        labWirelessTips1->setAlignment(Qt::AlignCenter);
        labWirelessTips1->setText(QStringLiteral("HUAWEI HiCar 连接码"));
        verticalLayout->addWidget(labWirelessTips1);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(20);
        horizontalLayout_3->setContentsMargins(-1, 20, -1, 20);
        // Six boxes of 100 and seven gaps of 20 take 740 of the 800 pixels before the side
        // margins, so each outer spacer gets at most 30.
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Same order as in txtCode(): i = 3 makes the label named txtCode3, fills the member
        // txtCode3, and txtCode(3) returns it.
        QLabel **boxes[] = { &txtCode0, &txtCode1, &txtCode2, &txtCode3, &txtCode4, &txtCode5 };
        for (int i = 0; i < 6; ++i) {
            QLabel *box = new QLabel(widgetWireless);
            box->setObjectName(QStringLiteral("txtCode%1").arg(i));
            box->setMinimumSize(QSize(100, 100));
            box->setAlignment(Qt::AlignCenter);
            // Shown until the real character is set.
            box->setText(QStringLiteral("0"));
            horizontalLayout_3->addWidget(box);
            *boxes[i] = box;
        }
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_3);
        labWirelessTips2 = new QLabel(widgetWireless);
        labWirelessTips2->setObjectName(QStringLiteral("labWirelessTips2"));
        labWirelessTips2->setAlignment(Qt::AlignCenter);
        labWirelessTips2->setText(QStringLiteral(
            "手机开启蓝牙靠近中控，发现汽车后输入连接码，进行首次验证。您也可以通过USB线连接您的手机"));
        verticalLayout->addWidget(labWirelessTips2);
        layoutMain->addWidget(widgetWireless);

        layoutMain->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        layoutButtons = new QHBoxLayout();
        layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
        layoutButtons->setSpacing(36);
        // One button of 220 and two gaps of 36 leave 508 pixels, 254 on each side, which puts
        // Cancel at x = 290, the middle of 800.
        layoutButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(220, 52));
        btnCancel->setMaximumSize(QSize(220, 52));
        layoutButtons->addWidget(btnCancel);
        layoutButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutMain->addLayout(layoutButtons);

        retranslateUi(form);
        // Last, because it looks the children up by object name to connect slots such as
        // on_btnCancel_clicked.
        QMetaObject::connectSlotsByName(form);
    }

    // Can run again whenever the language changes; the context string must stay the one used in
    // the translation files.
    void retranslateUi(QWidget *)
    {
        btnCancel->setText(QCoreApplication::translate("ConnectTipsForm", "Cancel"));
    }
};
