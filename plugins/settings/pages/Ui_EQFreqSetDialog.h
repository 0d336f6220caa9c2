/*
 * Builds the dialog for one band's frequency and Q as three side-by-side columns over a button
 * row. setupUi creates and names the widgets, fills in the texts through retranslateUi and then
 * connects the dialog's slots by name. The form gives the sliders no range and no value, and the
 * value labels only sample texts, so the dialog has to supply the real ones after setupUi.
 */
#pragma once

#include "QZovSlider.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Form of one band's frequency and Q, drawn for 500x280 and scaled by the
// dialog: the names on the left, the sliders in the middle, their values on
// the right, Cancel and Ok below. Object names bind the dialog's slots.
struct Ui_EQFreqSetDialog {
    // All pointers are null until setupUi has run. The widgets belong to the dialog through their
    // Qt parents, so the struct must not delete them.
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QZovSlider *sliderFreq = nullptr;
    QZovSlider *sliderQValue = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QLabel *txtFreq = nullptr;
    QLabel *txtQValue = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOk = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("EQFreqSetDialog"));
        dialog->resize(500, 280);

        verticalLayoutWidget = new QWidget(dialog);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // The holder is not in a layout of the dialog, so whoever resizes the dialog must resize
        // it too; the layouts inside then follow.
        verticalLayoutWidget->setGeometry(0, 0, 500, 280);
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(20, 0, 20, 20);
        // This spacer and its twin below the sliders share the spare height equally, which centres
        // the rows between the top edge and the buttons.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(20);

        // Names, sliders and values are separate columns, not a grid. A name lines up with its
        // slider only because each column holds two entries in the same order; a new row must be
        // added to all three.
        verticalLayout_2 = new QVBoxLayout;
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        label = new QLabel(verticalLayoutWidget);
        label->setObjectName(QStringLiteral("label"));
        // Right alignment puts the names directly beside their sliders.
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        verticalLayout_2->addWidget(label);
        label_2 = new QLabel(verticalLayoutWidget);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        verticalLayout_2->addWidget(label_2);
        horizontalLayout->addLayout(verticalLayout_2);

        verticalLayout_3 = new QVBoxLayout;
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        sliderFreq = new QZovSlider(Qt::Horizontal, verticalLayoutWidget);
        sliderFreq->setObjectName(QStringLiteral("sliderFreq"));
        // Of the 460 pixels left inside the margins, 220 go to the slider at least and 40 to the
        // two gaps, leaving up to 200 for names and values.
        sliderFreq->setMinimumSize(220, 42);
        verticalLayout_3->addWidget(sliderFreq);
        sliderQValue = new QZovSlider(Qt::Horizontal, verticalLayoutWidget);
        sliderQValue->setObjectName(QStringLiteral("sliderQValue"));
        sliderQValue->setMinimumSize(220, 42);
        verticalLayout_3->addWidget(sliderQValue);
        horizontalLayout->addLayout(verticalLayout_3);

        verticalLayout_4 = new QVBoxLayout;
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        txtFreq = new QLabel(verticalLayoutWidget);
        txtFreq->setObjectName(QStringLiteral("txtFreq"));
        verticalLayout_4->addWidget(txtFreq);
        txtQValue = new QLabel(verticalLayoutWidget);
        txtQValue->setObjectName(QStringLiteral("txtQValue"));
        txtQValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        verticalLayout_4->addWidget(txtQValue);
        horizontalLayout->addLayout(verticalLayout_4);
        verticalLayout->addLayout(horizontalLayout);

        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(30);
        // The spacer takes the spare width and pushes both buttons to the right edge.
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnCancel = new QPushButton(verticalLayoutWidget);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        // Equal minimum and maximum fix the size, so scaling a button means changing both limits.
        btnCancel->setMinimumSize(120, 50);
        btnCancel->setMaximumSize(120, 50);
        horizontalLayout_2->addWidget(btnCancel);
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setMinimumSize(120, 50);
        btnOk->setMaximumSize(120, 50);
        horizontalLayout_2->addWidget(btnOk);
        verticalLayout->addLayout(horizontalLayout_2);

        retranslateUi(dialog);
        // From here on slots such as on_btnOk_clicked() are live, and ranges or values the dialog
        // sets on the sliders later can already call its slots.
        QMetaObject::connectSlotsByName(dialog);
    }

    // Running this again for a new language also brings back the samples "1000Hz" and "2.51", so
    // the dialog must rewrite both values afterwards.
    void retranslateUi(QDialog *)
    {
        label->setText(tr("Frequency"));
        label_2->setText(tr("Q Value"));
        txtFreq->setText(QStringLiteral("1000Hz"));
        txtQValue->setText(QStringLiteral("2.51"));
        btnCancel->setText(tr("Cancel"));
        btnOk->setText(tr("Ok"));
    }

    static QString tr(const char *text)
    {
        // The context must stay the same as in the translation files, otherwise the English source
        // text is shown.
        return QCoreApplication::translate("EQFreqSetDialog", text);
    }
};
