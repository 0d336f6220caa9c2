/*
 * Builds a small confirmation dialog in which a word-wrapped question fills the space above two
 * buttons. The dialog supplies the question through labTips, while the window title and button
 * texts come from retranslateUi. setupUi creates the widgets first, then sets the texts, then
 * connects slots by object name; the later steps depend on the earlier ones.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the choose dialog: a question above an OK and a Cancel button.
class Ui_ZovChooseDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *labTips = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *ZovChooseDialog)
    {
        if (ZovChooseDialog->objectName().isEmpty())
            ZovChooseDialog->setObjectName(QStringLiteral("ZovChooseDialog"));
        ZovChooseDialog->resize(480, 260);
        ZovChooseDialog->setStyleSheet(QString());

        verticalLayoutWidget = new QWidget(ZovChooseDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Fixed geometry for the 480 x 260 dialog; the container does not follow a later resize.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 481, 261));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setSpacing(20);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(20, 15, 20, 15);

        labTips = new QLabel(verticalLayoutWidget);
        labTips->setObjectName(QStringLiteral("labTips"));
        // Takes the height left by the button row, so a short question sits centred in it.
        labTips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        labTips->setAlignment(Qt::AlignCenter);
        labTips->setWordWrap(true);
        verticalLayout->addWidget(labTips);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(20);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        btnOk->setMinimumSize(QSize(0, 52));
        // The height is pinned to 52, while the width may shrink but not pass 150. Both buttons at
        // full width use 150 + 20 + 150 = 320 of the 441 pixels between the margins.
        btnOk->setMaximumSize(QSize(150, 52));
        horizontalLayout->addWidget(btnOk);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        btnCancel->setMinimumSize(QSize(0, 52));
        btnCancel->setMaximumSize(QSize(150, 52));
        horizontalLayout->addWidget(btnCancel);
        verticalLayout->addLayout(horizontalLayout);

        // Needs both buttons to exist, as it uses their pointers without a check.
        retranslateUi(ZovChooseDialog);
        QMetaObject::connectSlotsByName(ZovChooseDialog);
    }

    // Safe to repeat after a language change as far as the question goes: labTips is not touched
    // and keeps its text.
    void retranslateUi(QDialog *ZovChooseDialog)
    {
        ZovChooseDialog->setWindowTitle(QCoreApplication::translate("ZovChooseDialog", "ChooseDialog"));
        btnOk->setText(QCoreApplication::translate("ZovChooseDialog", "Ok"));
        btnCancel->setText(QCoreApplication::translate("ZovChooseDialog", "Cancel"));
    }
};
