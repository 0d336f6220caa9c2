/*
 * Builds the widget tree for a failed connection and hands its parts out as public pointers.
 * setupUi creates the widgets from the outside in, stores their pointers, then calls retranslateUi
 * for the two button texts and connects the form's slots last. The pointers have no value before
 * setupUi, so neither a reader nor retranslateUi may come first. The headline and the three hints
 * are created without text, which the form's user sets through the pointers. Qt's parent tree owns
 * the widgets, so the class deletes nothing.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the connect-failed form: a picture, the headline, three hints
// with their dots, and the Reconnect and Cancel buttons.
class Ui_ConnectFaileForm
{
public:
    QWidget *verticalLayoutWidget;
    QVBoxLayout *layoutMain;
    // Parent of the picture, the headline, the dots and the hints: hiding it hides all of them and
    // leaves the two buttons.
    QWidget *widgetConnectFailed;
    QVBoxLayout *verticalLayout_3;
    QHBoxLayout *horizontalLayout_3;
    QWidget *imgConnectFaild;
    QLabel *txtConnectFaile;
    QHBoxLayout *layoutHTips;
    QVBoxLayout *layoutDot;
    QWidget *widgetDot3;
    QWidget *widgetDot1;
    QWidget *widgetDot2;
    QVBoxLayout *layoutConnectFailedTips;
    QLabel *txtConnectFaileTips1;
    QLabel *txtConnectFaileTips2;
    QLabel *txtConnectFaileTips3;
    QWidget *widgetConnectTips;
    QVBoxLayout *verticalLayout_2;
    QHBoxLayout *layoutButtons;
    QPushButton *btnReconnect;
    QPushButton *btnCancel;

    void setupUi(QWidget *form)
    {
        // A name given before this call stays, so style rules and lookups that use it keep
        // working.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("ConnectFaileForm"));
        form->resize(800, 480);
        form->setWindowTitle(QStringLiteral("Form"));

        verticalLayoutWidget = new QWidget(form);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // A fixed rectangle: the form itself has no layout, so resizing the form does not resize
        // this content.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 800, 480));
        layoutMain = new QVBoxLayout(verticalLayoutWidget);
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        layoutMain->setContentsMargins(0, 32, 0, 32);
        // Shares the spare height with the second expanding spacer above the buttons, which keeps
        // the message between them and the buttons at the bottom.
        layoutMain->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        widgetConnectFailed = new QWidget(verticalLayoutWidget);
        widgetConnectFailed->setObjectName(QStringLiteral("widgetConnectFailed"));
        verticalLayout_3 = new QVBoxLayout(widgetConnectFailed);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(20);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; addLayout below hands it to verticalLayout_3. A layout centres
        // a widget that is smaller than its cell, so the picture needs no spacers in this row.
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        imgConnectFaild = new QWidget(widgetConnectFailed);
        imgConnectFaild->setObjectName(QStringLiteral("imgConnectFaild"));
        imgConnectFaild->setMinimumSize(QSize(64, 64));
        imgConnectFaild->setMaximumSize(QSize(64, 64));
        // A border-image is stretched to the widget's 64x64 pixels, where a background-image would
        // be drawn at its own size.
        imgConnectFaild->setStyleSheet(QStringLiteral("#imgConnectFaild{border-image:url(:/hicar/resource/ic_tips.png)}"));
        horizontalLayout_3->addWidget(imgConnectFaild);
        verticalLayout_3->addLayout(horizontalLayout_3);
        txtConnectFaile = new QLabel(widgetConnectFailed);
        txtConnectFaile->setObjectName(QStringLiteral("txtConnectFaile"));
        txtConnectFaile->setAlignment(Qt::AlignCenter);
        verticalLayout_3->addWidget(txtConnectFaile);

        layoutHTips = new QHBoxLayout();
        layoutHTips->setObjectName(QStringLiteral("layoutHTips"));
        layoutHTips->setSpacing(6);
        layoutHTips->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutDot = new QVBoxLayout();
        layoutDot->setObjectName(QStringLiteral("layoutDot"));
        layoutDot->setSpacing(18);
        // -1 leaves a side unset, which means no margin in a nested layout. The column asks for 72
        // pixels of height: 3 + 10 + 18 + 10 + 18 + 10 + 3.
        layoutDot->setContentsMargins(-1, 3, -1, 3);
        // Addresses of the members, so the loop can fill each one. Both arrays must keep the same
        // order, which is also the order on screen: i = 0 makes widgetDot3 at the top, then come
        // widgetDot1 and widgetDot2.
        QWidget **dots[] = { &widgetDot3, &widgetDot1, &widgetDot2 };
        const char *dotNames[] = { "widgetDot3", "widgetDot1", "widgetDot2" };
        for (int i = 0; i < 3; ++i) {
            QWidget *dot = new QWidget(widgetConnectFailed);
            dot->setObjectName(QLatin1String(dotNames[i]));
            dot->setMinimumSize(QSize(10, 10));
            dot->setMaximumSize(QSize(10, 10));
            layoutDot->addWidget(dot);
            *dots[i] = dot;
        }
        layoutHTips->addLayout(layoutDot);
        layoutConnectFailedTips = new QVBoxLayout();
        layoutConnectFailedTips->setObjectName(QStringLiteral("layoutConnectFailedTips"));
        layoutConnectFailedTips->setSpacing(6);
        QLabel **tips[] = { &txtConnectFaileTips1, &txtConnectFaileTips2, &txtConnectFaileTips3 };
        for (int i = 0; i < 3; ++i) {
            QLabel *tip = new QLabel(widgetConnectFailed);
            // The names count from 1 while i counts from 0: i = 0 makes txtConnectFaileTips1,
            // stored in the member of that name.
            tip->setObjectName(QStringLiteral("txtConnectFaileTips%1").arg(i + 1));
            // Keeps a line's height for a hint that is still empty.
            tip->setMinimumSize(QSize(0, 16));
            layoutConnectFailedTips->addWidget(tip);
            *tips[i] = tip;
        }
        layoutHTips->addLayout(layoutConnectFailedTips);
        layoutHTips->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_3->addLayout(layoutHTips);
        layoutMain->addWidget(widgetConnectFailed);

        widgetConnectTips = new QWidget(verticalLayoutWidget);
        widgetConnectTips->setObjectName(QStringLiteral("widgetConnectTips"));
        verticalLayout_2 = new QVBoxLayout(widgetConnectTips);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(20);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        layoutMain->addWidget(widgetConnectTips);

        layoutMain->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        layoutButtons = new QHBoxLayout();
        layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
        layoutButtons->setSpacing(36);
        // Two buttons of 220 and three gaps of 36 leave 252 of the 800 pixels, 126 for each outer
        // spacer, so Reconnect starts at x = 162.
        layoutButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnReconnect = new QPushButton(verticalLayoutWidget);
        btnReconnect->setObjectName(QStringLiteral("btnReconnect"));
        btnReconnect->setMinimumSize(QSize(220, 52));
        btnReconnect->setMaximumSize(QSize(220, 52));
        layoutButtons->addWidget(btnReconnect);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(220, 52));
        btnCancel->setMaximumSize(QSize(220, 52));
        layoutButtons->addWidget(btnCancel);
        layoutButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layoutMain->addLayout(layoutButtons);

        // Needs both buttons, so it can't move above their creation.
        retranslateUi(form);
        // Finds children by object name and connects slots such as on_btnCancel_clicked, so it
        // must follow the creation and naming of the widgets.
        QMetaObject::connectSlotsByName(form);
    }

    // May be called again after a change of language. The context and the English text together
    // form the lookup key: changing either loses the translation, and the English text is shown
    // instead.
    void retranslateUi(QWidget *)
    {
        btnReconnect->setText(QCoreApplication::translate("ConnectFaileForm", "Reconnect"));
        btnCancel->setText(QCoreApplication::translate("ConnectFaileForm", "Cancel"));
    }
};
