/*
 * Builds a centred column of a picture over a text label, held in place by an expanding spacer
 * above and below. setupUi must run before any pointer is read. The label starts empty and there
 * is no retranslateUi, so the form's user sets its text, also after a language change. Qt's parent
 * tree owns the widgets.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the connecting form: the spinner picture above one line of text.
class Ui_ConnectingForm
{
public:
    QWidget *verticalLayoutWidget;
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout;
    QWidget *imgLoadding;
    QLabel *labTips;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("ConnectingForm"));
        form->resize(800, 480);
        form->setWindowTitle(QString());
        // Drops a sheet set on the form earlier; rules for this form have to be added after
        // setupUi.
        form->setStyleSheet(QString());

        verticalLayoutWidget = new QWidget(form);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 810, 480));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(32);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        imgLoadding = new QWidget(verticalLayoutWidget);
        imgLoadding->setObjectName(QStringLiteral("imgLoadding"));
        // Pinned to 130x130: the layout centres the picture in its row and does not stretch it.
        imgLoadding->setMinimumSize(QSize(130, 130));
        imgLoadding->setMaximumSize(QSize(130, 130));
        // Kept on the widget itself, so a change of the form's sheet does not remove the picture.
        imgLoadding->setStyleSheet(QStringLiteral("#imgLoadding{border-image:url(:/hicar/resource/01.png)}"));
        horizontalLayout->addWidget(imgLoadding);
        verticalLayout->addLayout(horizontalLayout);
        labTips = new QLabel(verticalLayoutWidget);
        labTips->setObjectName(QStringLiteral("labTips"));
        labTips->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(labTips);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        QMetaObject::connectSlotsByName(form);
    }
};
