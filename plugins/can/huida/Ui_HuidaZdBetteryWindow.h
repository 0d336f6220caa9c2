/*
 * Builds the widget tree of the battery window and keeps a pointer to each widget that other code
 * may need. setupUi must run first: it creates the rows and value lines through the private
 * helpers, sets the texts and finally connects slots by name. After that retranslateUi may be
 * called again whenever the language changes. The value labels start empty and are left for the
 * window to fill.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QRect>
#include <QWidget>

// Form of the Huida battery window (800 x 480): the battery's alarm bits as
// two rows of indicators (green while enabled, grey while disabled), each
// above its label, and the extreme cell voltages and temperature with their
// cell numbers.
class Ui_HuidaZdBetteryWindow
{
public:
    // The pointers are null until setupUi has run. Qt's parent-child ownership deletes the widgets
    // together with the window, so this class frees nothing, and the pointers must not be used
    // once the window is gone.
    QWidget *centralwidget = nullptr;
    QLabel *labBatterysStatus = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    // Upper row of indicators, left to right. Each stands above the caption at the same place in
    // label to label_6: btnBGroupStatus_3 belongs to label_3, "Low battery".
    QPushButton *btnBGroupStatus = nullptr;
    QPushButton *btnBGroupStatus_2 = nullptr;
    QPushButton *btnBGroupStatus_3 = nullptr;
    QPushButton *btnBGroupStatus_4 = nullptr;
    QPushButton *btnBGroupStatus_5 = nullptr;
    QPushButton *btnBGroupStatus_6 = nullptr;
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *labBatteryStatus = nullptr;
    QWidget *horizontalLayoutWidget_3 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    // Lower row of indicators, paired in the same way with labSignalStatus to labSignalStatus_7:
    // btnBStatus_2 belongs to "Vol imbalance".
    QPushButton *btnBStatus = nullptr;
    QPushButton *btnBStatus_2 = nullptr;
    QPushButton *btnBStatus_3 = nullptr;
    QPushButton *btnBStatus_4 = nullptr;
    QPushButton *btnBStatus_5 = nullptr;
    QPushButton *btnBStatus_6 = nullptr;
    QPushButton *btnBStatus_7 = nullptr;
    QWidget *horizontalLayoutWidget_4 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *labSignalStatus = nullptr;
    QLabel *labSignalStatus_2 = nullptr;
    QLabel *labSignalStatus_3 = nullptr;
    QLabel *labSignalStatus_4 = nullptr;
    QLabel *labSignalStatus_5 = nullptr;
    QLabel *labSignalStatus_6 = nullptr;
    QLabel *labSignalStatus_7 = nullptr;
    // From here on the fields form three lines of four: caption, value, "Number" caption, cell
    // number. The first line is label_7, txtMaxVoltage, label_13 and txtMaxVoltageId.
    QLabel *label_7 = nullptr;
    QLabel *txtMaxVoltage = nullptr;
    QLabel *label_13 = nullptr;
    QLabel *txtMaxVoltageId = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *txtMinVoltage = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *txtMinVoltageId = nullptr;
    QLabel *label_9 = nullptr;
    // Value beside label_9, "Cell temp max : "; its cell number goes to txtMaxTempId.
    QLabel *txtMapTemp = nullptr;
    QLabel *label_15 = nullptr;
    QLabel *txtMaxTempId = nullptr;

    // Call it once per window: a second call would build another tree and overwrite the pointers
    // to the first.
    void setupUi(QMainWindow *HuidaZdBetteryWindow)
    {
        // A name given by the caller beforehand is kept.
        if (HuidaZdBetteryWindow->objectName().isEmpty())
            HuidaZdBetteryWindow->setObjectName(QStringLiteral("HuidaZdBetteryWindow"));
        HuidaZdBetteryWindow->resize(800, 480);
        // A Qt type selector also matches derived classes, so the black background reaches a
        // window derived from ZovMainWindow.
        HuidaZdBetteryWindow->setStyleSheet(QStringLiteral("ZovMainWindow{background:#000;}"));

        centralwidget = new QWidget(HuidaZdBetteryWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        // Set on the common ancestor, so one sheet serves the indicators of both rows.
        centralwidget->setStyleSheet(QStringLiteral(
                "QPushButton::disabled{border-image:url(:/huidazd/canimages/huida_zd/btn_bk_grey.png)}\n"
                "QPushButton{border-image:url(:/huidazd/canimages/huida_zd/btn_bk_green.png)}"));

        // Headings, rows and value lines have fixed pixel positions for 800 x 480; they do not
        // move if the window gets another size.
        labBatterysStatus = placed(centralwidget, "labBatterysStatus", QRect(20, 80, 301, 30));
        horizontalLayoutWidget = makeRow(centralwidget, "horizontalLayoutWidget", QRect(0, 110, 801, 51),
                                     &horizontalLayout, "horizontalLayout", -1);
        // Addresses of the fields, so that the loop can fill them. The order here is the order on
        // screen and also gives the object name: index 2 becomes btnBGroupStatus_3.
        QPushButton **packButtons[] = { &btnBGroupStatus, &btnBGroupStatus_2, &btnBGroupStatus_3,
                                        &btnBGroupStatus_4, &btnBGroupStatus_5, &btnBGroupStatus_6 };
        // Six indicators of at least 118 px take 708 of the row's 801 px, which leaves 93 px for
        // the gaps.
        for (int i = 0; i < 6; ++i)
            *packButtons[i] = indicator(horizontalLayoutWidget, horizontalLayout, "btnBGroupStatus", i, 118);
        // Same count, minimum width and spacing as the indicator row above, to keep each caption
        // under its indicator; change the two rows together.
        horizontalLayoutWidget_2 = makeRow(centralwidget, "horizontalLayoutWidget_2", QRect(0, 160, 801, 41),
                                       &horizontalLayout_2, "horizontalLayout_2", -1);
        QLabel **packLabels[] = { &label, &label_2, &label_3, &label_4, &label_5, &label_6 };
        for (int i = 0; i < 6; ++i)
            *packLabels[i] = caption(horizontalLayoutWidget_2, horizontalLayout_2, "label", i, 118);

        labBatteryStatus = placed(centralwidget, "labBatteryStatus", QRect(20, 220, 301, 30));
        // Seven columns of at least 106 px need 742 of 801 px; this row and its captions use no
        // spacing.
        horizontalLayoutWidget_3 = makeRow(centralwidget, "horizontalLayoutWidget_3", QRect(0, 250, 801, 51),
                                       &horizontalLayout_3, "horizontalLayout_3", 0);
        QPushButton **cellButtons[] = { &btnBStatus, &btnBStatus_2, &btnBStatus_3, &btnBStatus_4,
                                        &btnBStatus_5, &btnBStatus_6, &btnBStatus_7 };
        for (int i = 0; i < 7; ++i)
            *cellButtons[i] = indicator(horizontalLayoutWidget_3, horizontalLayout_3, "btnBStatus", i, 106);
        horizontalLayoutWidget_4 = makeRow(centralwidget, "horizontalLayoutWidget_4", QRect(0, 300, 801, 41),
                                       &horizontalLayout_4, "horizontalLayout_4", 0);
        QLabel **cellLabels[] = { &labSignalStatus, &labSignalStatus_2, &labSignalStatus_3, &labSignalStatus_4,
                                  &labSignalStatus_5, &labSignalStatus_6, &labSignalStatus_7 };
        for (int i = 0; i < 7; ++i)
            *cellLabels[i] = caption(horizontalLayoutWidget_4, horizontalLayout_4, "labSignalStatus", i, 106);

        label_7 = placed(centralwidget, "label_7", QRect(30, 370, 171, 30));
        txtMaxVoltage = placed(centralwidget, "txtMaxVoltage", QRect(210, 370, 81, 30));
        label_13 = placed(centralwidget, "label_13", QRect(350, 370, 120, 30));
        txtMaxVoltageId = placed(centralwidget, "txtMaxVoltageId", QRect(480, 370, 71, 30));
        label_10 = placed(centralwidget, "label_10", QRect(30, 400, 171, 30));
        txtMinVoltage = placed(centralwidget, "txtMinVoltage", QRect(210, 400, 81, 30));
        label_14 = placed(centralwidget, "label_14", QRect(350, 400, 120, 30));
        txtMinVoltageId = placed(centralwidget, "txtMinVoltageId", QRect(480, 400, 71, 30));
        label_9 = placed(centralwidget, "label_9", QRect(30, 430, 171, 30));
        txtMapTemp = placed(centralwidget, "txtMapTemp", QRect(210, 430, 81, 30));
        label_15 = placed(centralwidget, "label_15", QRect(350, 430, 120, 30));
        txtMaxTempId = placed(centralwidget, "txtMaxTempId", QRect(480, 430, 71, 30));

        HuidaZdBetteryWindow->setCentralWidget(centralwidget);
        retranslateUi(HuidaZdBetteryWindow);
        // Must come last: it looks up child widgets by object name, so they have to exist and be
        // named by now.
        QMetaObject::connectSlotsByName(HuidaZdBetteryWindow);
    }

    // Sets the title and the fixed captions only. The txt labels are left alone, so values on
    // display survive a change of language. The labels are used without a null check, hence
    // setupUi has to come first.
    void retranslateUi(QMainWindow *HuidaZdBetteryWindow)
    {
        // The first argument is the translation context and must match the one in the translation
        // files; without a match the English source text is shown.
        auto tr = [](const char *text) { return QCoreApplication::translate("HuidaZdBetteryWindow", text); };
        HuidaZdBetteryWindow->setWindowTitle(tr("Cell"));
        // Mind the one-letter difference: labBatterysStatus heads the upper row, labBatteryStatus
        // the lower one.
        labBatterysStatus->setText(tr("Battery state"));
        label->setText(tr("Low temp"));
        label_2->setText(tr("High temp"));
        label_3->setText(tr("Low battery"));
        label_4->setText(tr("Fault"));
        label_5->setText(tr("Large current"));
        label_6->setText(tr("Low insulation"));
        labBatteryStatus->setText(tr("Single Battery state"));
        labSignalStatus->setText(tr("Low Vol"));
        labSignalStatus_2->setText(tr("Vol imbalance"));
        labSignalStatus_3->setText(tr("High Vol"));
        labSignalStatus_4->setText(tr("Vol too low"));
        labSignalStatus_5->setText(tr("Vol too high"));
        labSignalStatus_6->setText(tr("Temp too high"));
        labSignalStatus_7->setText(tr("Low insulation"));
        label_7->setText(tr("Cell vol max : "));
        label_13->setText(tr("Number : "));
        label_10->setText(tr("Cell vol min : "));
        label_14->setText(tr("Number : "));
        label_9->setText(tr("Cell temp max : "));
        label_15->setText(tr("Number : "));
    }

private:
    // Object name of the i-th widget in a row, counted from 0: the first keeps the bare base name,
    // the second gets "_2". There is no "_1".
    static QString nth(const char *base, int i)
    {
        return i == 0 ? QLatin1String(base) : QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i + 1);
    }

    // Creates an empty label at a fixed place; rect is relative to parent.
    static QLabel *placed(QWidget *parent, const char *name, const QRect &rect)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(rect);
        return label;
    }

    // A row of the table: a widget with a margin-free layout (spacing -1:
    // the style's).
    static QWidget *makeRow(QWidget *parent, const char *name, const QRect &rect, QHBoxLayout **layout,
                        const char *layoutName, int spacing)
    {
        auto *widget = new QWidget(parent);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(rect);
        *layout = new QHBoxLayout(widget);
        (*layout)->setObjectName(QLatin1String(layoutName));
        (*layout)->setContentsMargins(0, 0, 0, 0);
        // Zero has to be passed on, since it removes the gap; a negative value leaves the layout's
        // default alone.
        if (spacing >= 0)
            (*layout)->setSpacing(spacing);
        // The caller gets the row's widget as the result and its layout through the pointer, as it
        // needs both to add children.
        return widget;
    }

    // parent must be the row widget that layout belongs to. The width is a minimum, so the layout
    // may stretch the button to fill the row.
    static QPushButton *indicator(QWidget *parent, QHBoxLayout *layout, const char *base, int i, int width)
    {
        auto *button = new QPushButton(parent);
        button->setObjectName(nth(base, i));
        button->setMinimumSize(width, 37);
        layout->addWidget(button);
        return button;
    }

    // Counterpart of indicator for the row below; give it the same width as the button row.
    static QLabel *caption(QWidget *parent, QHBoxLayout *layout, const char *base, int i, int width)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(nth(base, i));
        label->setMinimumWidth(width);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel{font-size:14px;font-weight:0}"));
        layout->addWidget(label);
        return label;
    }
};
