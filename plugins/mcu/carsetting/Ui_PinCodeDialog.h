/*
 * Builds a numeric keypad with a display line, two rows of five digits and a row with Cancel and
 * Ok. setupUi creates the rows from top to bottom, has retranslateUi fill in the texts other than
 * the digits, and then connects the slots by name. The form neither collects nor checks digits;
 * that is left to the slots of the dialog it is set up on. Qt's parent tree owns the widgets and
 * layouts, so the pointers last as long as the dialog's children do.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the PIN keypad, drawn for 400x300 and scaled by the dialog. Object
// names bind the dialog's slots (on_<name>_clicked).
class Ui_PinCodeDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widgetInput = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *txtPinCode = nullptr;
    QPushButton *btnBackSpace = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnNum0 = nullptr;
    QPushButton *btnNum1 = nullptr;
    QPushButton *btnNum2 = nullptr;
    QPushButton *btnNum3 = nullptr;
    QPushButton *btnNum4 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnNum5 = nullptr;
    QPushButton *btnNum6 = nullptr;
    QPushButton *btnNum7 = nullptr;
    QPushButton *btnNum8 = nullptr;
    QPushButton *btnNum9 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOk = nullptr;

    // Call it once on a non-null dialog, before the pointers above are used: they are null until
    // then.
    void setupUi(QDialog *PinCodeDialog)
    {
        if (PinCodeDialog->objectName().isEmpty())
            PinCodeDialog->setObjectName(QStringLiteral("PinCodeDialog"));
        PinCodeDialog->resize(400, 300);
        PinCodeDialog->setWindowTitle(QString());
        PinCodeDialog->setStyleSheet(QString());

        verticalLayoutWidget = new QWidget(PinCodeDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // The margins leave 303 - 40 = 263 pixels in height. The rows need at least 60 + 60 + 60 +
        // 48 = 228, so 35 remain for the three gaps between them.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 400, 303));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(20, 20, 20, 20);

        widgetInput = new QWidget(verticalLayoutWidget);
        widgetInput->setObjectName(QStringLiteral("widgetInput"));
        // Built with widgetInput as its parent, this layout is installed there at once. The button
        // rows below start without a parent and get their owner through addLayout.
        horizontalLayout_3 = new QHBoxLayout(widgetInput);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        txtPinCode = new QLabel(widgetInput);
        txtPinCode->setObjectName(QStringLiteral("txtPinCode"));
        txtPinCode->setStyleSheet(QStringLiteral(
                "#txtPinCode{background:#FFF;border:2px solid #000;border-radius:5px;color:#000}"));
        horizontalLayout_3->addWidget(txtPinCode);
        btnBackSpace = new QPushButton(widgetInput);
        btnBackSpace->setObjectName(QStringLiteral("btnBackSpace"));
        // The keypad's buttons have a minimum and a maximum instead of one fixed size, so the
        // layouts can resize them within those bounds.
        btnBackSpace->setMinimumSize(QSize(60, 60));
        btnBackSpace->setMaximumSize(QSize(80, 60));
        horizontalLayout_3->addWidget(btnBackSpace);
        verticalLayout->addWidget(widgetInput);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // Addresses of the fields, in digit order, so the loop can store each button in its field
        // and add it to the row in one step. The position is the digit: entry 3 must be btnNum3.
        QPushButton **firstRow[] = { &btnNum0, &btnNum1, &btnNum2, &btnNum3, &btnNum4 };
        for (int i = 0; i < 5; ++i)
            horizontalLayout->addWidget(*firstRow[i] = digitButton(verticalLayoutWidget, i));
        verticalLayout->addLayout(horizontalLayout);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        // The same for the second row, where position 0 stands for digit 5 and position 4 for
        // digit 9.
        QPushButton **secondRow[] = { &btnNum5, &btnNum6, &btnNum7, &btnNum8, &btnNum9 };
        for (int i = 0; i < 5; ++i)
            horizontalLayout_2->addWidget(*secondRow[i] = digitButton(verticalLayoutWidget, 5 + i));
        verticalLayout->addLayout(horizontalLayout_2);

        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setSpacing(30);
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        // The spacer takes up the spare width on the left and so pushes Cancel and Ok to the right
        // edge.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_4->addItem(horizontalSpacer);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(96, 48));
        btnCancel->setMaximumSize(QSize(200, 64));
        horizontalLayout_4->addWidget(btnCancel);
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setMinimumSize(QSize(96, 48));
        btnOk->setMaximumSize(QSize(200, 64));
        horizontalLayout_4->addWidget(btnOk);
        verticalLayout->addLayout(horizontalLayout_4);

        // Needs the label and all three of the buttons it labels, so it cannot run earlier.
        retranslateUi(PinCodeDialog);
        // Goes by the object names of existing children, so it has to follow the creation of the
        // last button.
        QMetaObject::connectSlotsByName(PinCodeDialog);
    }

    // Can be called again after a change of language. It also empties txtPinCode, so digits on
    // display at that moment vanish from the label and the caller must write them back.
    void retranslateUi(QDialog *PinCodeDialog)
    {
        PinCodeDialog->setWindowTitle(QString());
        txtPinCode->setText(QString());
        btnBackSpace->setText(QStringLiteral("<-"));
        // The context string is part of the lookup key: it has to match the one in the translation
        // files, otherwise the English text appears.
        btnCancel->setText(QCoreApplication::translate("PinCodeDialog", "Cancel"));
        btnOk->setText(QCoreApplication::translate("PinCodeDialog", "Ok"));
    }

private:
    // Makes a digit's button but does not place it; the caller adds it to a row. The name comes
    // from the number, so digit 7 becomes btnNum7 and binds on_btnNum7_clicked.
    static QPushButton *digitButton(QWidget *parent, int digit)
    {
        auto *button = new QPushButton(parent);
        button->setObjectName(QStringLiteral("btnNum%1").arg(digit));
        button->setMinimumSize(QSize(60, 60));
        button->setMaximumSize(QSize(80, 80));
        button->setText(QString::number(digit));
        return button;
    }
};
