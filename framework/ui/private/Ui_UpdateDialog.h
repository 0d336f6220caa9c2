/*
 * Builds the update dialog's column of title, message, progress bar and button row. The dialog
 * fills in the message and moves the progress bar through the public pointers, which are valid
 * once setupUi has run. Spare height goes to the message, so the other parts keep their size
 * whatever its length within the space available. Fixed texts are set by retranslateUi, which
 * setupUi calls after creating the widgets and before connecting slots by name.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Form of the MCU update dialog: title, message, progress bar, OK and Cancel.
class Ui_UpdateDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *txtTitle = nullptr;
    QLabel *txtContent = nullptr;
    QProgressBar *progressBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *UpdateDialog)
    {
        if (UpdateDialog->objectName().isEmpty())
            UpdateDialog->setObjectName(QStringLiteral("UpdateDialog"));
        UpdateDialog->resize(500, 300);
        UpdateDialog->setWindowTitle(QString());
        // The title's lower border serves as the separator line. The bar's filled part is made of
        // chunks 20 pixels wide.
        UpdateDialog->setStyleSheet(QStringLiteral(
                "#txtTitle{border-bottom:1px solid #555;}\n"
                "QProgressBar {\n    border: 2px solid rgb(69,86,103);\n    border-radius: 5px;\n}\n\n"
                "QProgressBar::chunk {\n\tbackground-color:rgb(12,123,233);\n    width: 20px;\n}"));

        verticalLayoutWidget = new QWidget(UpdateDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Fixed geometry for the 500 x 300 dialog; the container does not follow a later resize.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 501, 301));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setSpacing(20);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(20, 0, 20, 20);

        txtTitle = new QLabel(verticalLayoutWidget);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        txtTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        txtTitle->setMinimumSize(QSize(0, 64));
        // 16777215 is Qt's largest widget size, meaning no limit on the width. With the equal
        // minimum, the height is pinned to 64; the progress bar is pinned to 36 the same way.
        txtTitle->setMaximumSize(QSize(16777215, 64));
        txtTitle->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(txtTitle);

        txtContent = new QLabel(verticalLayoutWidget);
        txtContent->setObjectName(QStringLiteral("txtContent"));
        txtContent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        txtContent->setAlignment(Qt::AlignCenter);
        // Long messages wrap inside the column instead of asking for a wider one.
        txtContent->setWordWrap(true);
        verticalLayout->addWidget(txtContent);

        progressBar = new QProgressBar(verticalLayoutWidget);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setMinimumSize(QSize(0, 36));
        progressBar->setMaximumSize(QSize(16777215, 36));
        // With this range the value is a percentage: setValue(37) fills 37 percent of the bar.
        progressBar->setRange(0, 100);
        progressBar->setValue(0);
        progressBar->setTextVisible(false);
        // Has no visible effect while the text is hidden; it would show "37%" for a value of 37
        // once the text is switched on.
        progressBar->setFormat(QStringLiteral("%p%"));
        verticalLayout->addWidget(progressBar);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(20);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        int top = 0, bottom = 0;
        // Top and bottom are read and written back, so only the left and right margins change.
        horizontalLayout->getContentsMargins(nullptr, &top, nullptr, &bottom);
        horizontalLayout->setContentsMargins(15, top, 0, bottom);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        // Fixed in both directions keeps the button at its preferred size, but not below 150 x 52;
        // the spacer before it takes the spare width and pushes both buttons to the right.
        btnOk->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        btnOk->setMinimumSize(QSize(150, 52));
        horizontalLayout->addWidget(btnOk);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        btnCancel->setMinimumSize(QSize(150, 52));
        horizontalLayout->addWidget(btnCancel);
        verticalLayout->addLayout(horizontalLayout);
        // Index 1 is txtContent, counted from the title at 0. Inserting an item above it would
        // move the stretch to another row.
        verticalLayout->setStretch(1, 1);

        retranslateUi(UpdateDialog);
        QMetaObject::connectSlotsByName(UpdateDialog);
    }

    // Dereferences the title and both buttons, so it must not be called before setupUi. The
    // message is left alone and keeps its text on a language change.
    void retranslateUi(QDialog *)
    {
        txtTitle->setText(QCoreApplication::translate("UpdateDialog", "MCU Update"));
        btnOk->setText(QCoreApplication::translate("UpdateDialog", "Ok"));
        btnCancel->setText(QCoreApplication::translate("UpdateDialog", "Cancel"));
    }
};
