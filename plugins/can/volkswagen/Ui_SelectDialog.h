/*
 * Builds a 600 by 320 dialog form with plain Qt calls and offers its widgets as public pointers.
 * The pointers are null until setupUi has run, so nothing may use them earlier. setupUi creates
 * the widgets from top to bottom, has retranslateUi set the button texts, and connects the slots
 * at the end. The middle area is left without a layout for the user of the form to fill.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of the chooser: a title, a content area between two lines, and
// Cancel and Ok. Object names bind the dialog's slots (on_<name>_clicked).
class Ui_SelectDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *txtTitle = nullptr;
    QFrame *lineTop = nullptr;
    QWidget *widgetContent = nullptr;
    QFrame *lineBottom = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOk = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;

    void setupUi(QDialog *SelectDialog)
    {
        // A name given by the caller beforehand is kept.
        if (SelectDialog->objectName().isEmpty())
            SelectDialog->setObjectName(QStringLiteral("SelectDialog"));
        SelectDialog->resize(600, 320);
        SelectDialog->setWindowTitle(QString());
        // btnInc and btnDec are not created here: SelectDialog::setSliderMode gives its two
        // buttons these names, and a renamed button would lose the large font.
        SelectDialog->setStyleSheet(QStringLiteral(
                "#btnInc,#btnDec{font-size:42px;}\n"
                "QPushButton{background-color: rgba(0, 0, 0, 155); border: 1px solid #555; color: #fff;}\n"
                "QPushButton:pressed,QPushButton:checked{background-color: qlineargradient(x1:0, y1:0, x2:0, "
                "y2:1, stop:0 #f80, stop:1 #fd0);}\n"
                "#lineTop,#lineBottom{background-color: #555}\n"
                "QCheckBox::indicator{width: 42px; height: 42px;}\n"
                "QCheckBox::indicator:unchecked{image: url(:/dazhong/set/xuanzekuang.png);}\n"
                "QCheckBox::indicator:checked{image: url(:/dazhong/set/duigou.png);}"));

        verticalLayoutWidget = new QWidget(SelectDialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // This holder is not part of a layout of the dialog, so its size is fixed and resizing the
        // dialog would not stretch the content.
        verticalLayoutWidget->setGeometry(QRect(0, 0, 600, 320));
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(10);
        verticalLayout->setContentsMargins(10, 10, 10, 10);

        txtTitle = new QLabel(verticalLayoutWidget);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        txtTitle->setMinimumSize(QSize(0, 40));
        txtTitle->setStyleSheet(QStringLiteral("QLabel{padding-left:10px;}"));
        verticalLayout->addWidget(txtTitle);

        lineTop = new QFrame(verticalLayoutWidget);
        lineTop->setObjectName(QStringLiteral("lineTop"));
        // 16777215 is Qt's largest widget size: the width is unlimited and the height is held at
        // one pixel, which makes the frame a thin line.
        lineTop->setMaximumSize(QSize(16777215, 1));
        lineTop->setFrameShape(QFrame::HLine);
        lineTop->setFrameShadow(QFrame::Sunken);
        verticalLayout->addWidget(lineTop);

        widgetContent = new QWidget(verticalLayoutWidget);
        widgetContent->setObjectName(QStringLiteral("widgetContent"));
        // The expanding policy gives the content all height left over, which keeps the buttons at
        // the bottom.
        widgetContent->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
        verticalLayout->addWidget(widgetContent);

        lineBottom = new QFrame(verticalLayoutWidget);
        lineBottom->setObjectName(QStringLiteral("lineBottom"));
        lineBottom->setMaximumSize(QSize(16777215, 1));
        lineBottom->setFrameShape(QFrame::HLine);
        lineBottom->setFrameShadow(QFrame::Sunken);
        verticalLayout->addWidget(lineBottom);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(40);
        int left = -1;
        // Reads the left margin alone, null skipping the others, because setContentsMargins can
        // only write all four; the left one thus keeps the value Qt reports.
        horizontalLayout->getContentsMargins(&left, nullptr, nullptr, nullptr);
        horizontalLayout->setContentsMargins(left, 0, 40, 10);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        // This spacer and the one after Ok share the free width equally, so the two buttons stay
        // together in the middle of the row.
        horizontalLayout->addItem(horizontalSpacer);
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(150, 60));
        horizontalLayout->addWidget(btnCancel);
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setMinimumSize(QSize(150, 60));
        horizontalLayout->addWidget(btnOk);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer_2);
        verticalLayout->addLayout(horizontalLayout);

        retranslateUi(SelectDialog);
        // Has to follow the creation of all named widgets, since it searches the children that
        // exist now. The slider's buttons come later and therefore need their own connect calls in
        // setSliderMode.
        QMetaObject::connectSlotsByName(SelectDialog);
    }

    // Sets the two button texts only, so it can run again after a language change without touching
    // the title or the content.
    void retranslateUi(QDialog *)
    {
        btnCancel->setText(QCoreApplication::translate("SelectDialog", "Cancel"));
        btnOk->setText(QCoreApplication::translate("SelectDialog", "Ok"));
    }
};
