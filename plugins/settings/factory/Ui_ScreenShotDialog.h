#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

// The screenshot bar's form, drawn at 400 x 60: two buttons side by side.
struct Ui_ScreenShotDialog {
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnScreenshot = nullptr;
    QPushButton *btnClose = nullptr;

    void setupUi(QWidget *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("ScreenShotDialog"));
        dialog->resize(400, 60);
        dialog->setStyleSheet(QStringLiteral(
                "ZovDialog{border:none;background:transparent;}\n"
                "QPushButton{border-image:url(:/images/btm_n.png);color:#fff}\n"
                "QPushButton::pressed{border-image:url(:/images/btm_h.png);}"));
        horizontalLayoutWidget = new QWidget(dialog);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(0, 0, 400, 60);
        horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(20);
        horizontalLayout->setContentsMargins(20, 5, 20, 5);
        const QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        btnScreenshot = new QPushButton(horizontalLayoutWidget);
        btnScreenshot->setObjectName(QStringLiteral("btnScreenshot"));
        btnScreenshot->setSizePolicy(policy);
        horizontalLayout->addWidget(btnScreenshot);
        btnClose = new QPushButton(horizontalLayoutWidget);
        btnClose->setObjectName(QStringLiteral("btnClose"));
        btnClose->setSizePolicy(policy);
        horizontalLayout->addWidget(btnClose);

        retranslateUi(dialog);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QWidget *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("ScreenShotDialog", "ScreenShotDialog"));
        btnScreenshot->setText(QCoreApplication::translate("ScreenShotDialog", "Screenshot"));
        btnClose->setText(QCoreApplication::translate("ScreenShotDialog", "Close"));
    }
};
