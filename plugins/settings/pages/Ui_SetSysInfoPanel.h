/*
 * Builds a page that shows version values in a framed two-column block with a row of buttons under
 * it. Two small helpers create, name and place the labels and buttons, and setupUi calls them in
 * display order. The label texts come from retranslateUi, while the value labels are left empty
 * for the page to fill. The fields are null until setupUi has run, and the widgets are owned by
 * their Qt parents.
 */
#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The system-information page's form, drawn for an 800x480 screen: the
// framed block of version rows (labels left, values right) and the row of
// service buttons below it.
struct Ui_SetSysInfoPanel {
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QFrame *sysinfoPanel = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *sysinfoLayout = nullptr;
    QVBoxLayout *layoutLabel = nullptr;
    QLabel *labAppVersion = nullptr;
    QLabel *labHardVersion = nullptr;
    QLabel *labSystem = nullptr;
    QLabel *labBlueTooth = nullptr;
    QLabel *labMCUVersion = nullptr;
    QLabel *labCanVersion = nullptr;
    QVBoxLayout *layoutValue = nullptr;
    // Values for the lab labels, in the same order. Each pair shares a row only by its place in
    // the two columns, so hiding or adding one means doing the same to its partner.
    QLabel *txtAppVersion = nullptr;
    QLabel *txtHardVersion = nullptr;
    QLabel *txtSystem = nullptr;
    QLabel *txtBlueTooth = nullptr;
    QLabel *txtMCUVersion = nullptr;
    QLabel *txtCanVersion = nullptr;
    QWidget *widgetBtns = nullptr;
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPushButton *btnFactoryReset = nullptr;
    QPushButton *btnFactoryMode = nullptr;
    QPushButton *btnGuZhangChaXun = nullptr;
    QPushButton *btnFkLearn = nullptr;

    // Adds a label to the bottom of the column, so the order of the calls is the order on screen.
    static QLabel *label(QWidget *parent, const char *name, QVBoxLayout *column)
    {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        // With the default format, QLabel would guess and could read a value containing tags as
        // rich text; plain text shows it as it is.
        l->setTextFormat(Qt::PlainText);   // versions come from the devices
        column->addWidget(l);
        return l;
    }

    // Puts the button in row 0 of the grid at the given column. The size is only a minimum, so a
    // longer translated text can widen it.
    static QPushButton *button(QWidget *parent, const char *name, QGridLayout *grid, int column)
    {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(160, 52);
        grid->addWidget(b, 0, column);
        return b;
    }

    void setupUi(QWidget *page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetSysInfoPanel"));
        page->resize(660, 420);

        verticalLayoutWidget = new QWidget(page);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        // Same size as the page, but set by hand; it does not follow a later resize.
        verticalLayoutWidget->setGeometry(0, 0, 660, 420);
        mainLayout = new QVBoxLayout(verticalLayoutWidget);
        mainLayout->setObjectName(QStringLiteral("mainLayout"));
        mainLayout->setSpacing(10);
        mainLayout->setContentsMargins(20, 20, 20, 5);

        sysinfoPanel = new QFrame(verticalLayoutWidget);
        sysinfoPanel->setObjectName(QStringLiteral("sysinfoPanel"));
        // The frame's child is placed without a layout and so gives it no size hint. These limits
        // are what keep the frame between 200 and 240 high.
        sysinfoPanel->setMinimumHeight(200);
        sysinfoPanel->setMaximumHeight(240);
        sysinfoPanel->setStyleSheet(QStringLiteral(
                "#sysinfoPanel{background-color:rgba(20, 20, 20, 85);"
                "border:1px solid rgba(100, 100, 100, 180);border-radius:5px;}"));
        horizontalLayoutWidget = new QWidget(sysinfoPanel);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        // 620 is the page's 660 less the two side margins of 20, and 240 is the frame's maximum
        // height. Changing one of these means changing the others.
        horizontalLayoutWidget->setGeometry(0, 0, 620, 240);
        sysinfoLayout = new QHBoxLayout(horizontalLayoutWidget);
        sysinfoLayout->setObjectName(QStringLiteral("sysinfoLayout"));
        sysinfoLayout->setSpacing(10);
        sysinfoLayout->setContentsMargins(20, 20, 20, 20);

        layoutLabel = new QVBoxLayout;
        layoutLabel->setObjectName(QStringLiteral("layoutLabel"));
        // Must equal the spacing of layoutValue below, or the labels and their values drift apart
        // row by row.
        layoutLabel->setSpacing(14);
        labAppVersion = label(horizontalLayoutWidget, "labAppVersion", layoutLabel);
        labHardVersion = label(horizontalLayoutWidget, "labHardVersion", layoutLabel);
        labSystem = label(horizontalLayoutWidget, "labSystem", layoutLabel);
        labBlueTooth = label(horizontalLayoutWidget, "labBlueTooth", layoutLabel);
        labMCUVersion = label(horizontalLayoutWidget, "labMCUVersion", layoutLabel);
        labCanVersion = label(horizontalLayoutWidget, "labCanVersion", layoutLabel);
        sysinfoLayout->addLayout(layoutLabel);

        layoutValue = new QVBoxLayout;
        layoutValue->setObjectName(QStringLiteral("layoutValue"));
        layoutValue->setSpacing(14);
        txtAppVersion = label(horizontalLayoutWidget, "txtAppVersion", layoutValue);
        txtHardVersion = label(horizontalLayoutWidget, "txtHardVersion", layoutValue);
        txtSystem = label(horizontalLayoutWidget, "txtSystem", layoutValue);
        txtBlueTooth = label(horizontalLayoutWidget, "txtBlueTooth", layoutValue);
        txtMCUVersion = label(horizontalLayoutWidget, "txtMCUVersion", layoutValue);
        txtCanVersion = label(horizontalLayoutWidget, "txtCanVersion", layoutValue);
        sysinfoLayout->addLayout(layoutValue);
        // Labels to values 1:3. Of 620, the margins take 40 and the gap 10, so the 570 left gives
        // about 142 to the labels and 427 to the values.
        sysinfoLayout->setStretch(0, 1);
        sysinfoLayout->setStretch(1, 3);
        mainLayout->addWidget(sysinfoPanel);

        // Takes the spare height, which keeps the frame at the top and the buttons at the bottom.
        mainLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        widgetBtns = new QWidget(verticalLayoutWidget);
        widgetBtns->setObjectName(QStringLiteral("widgetBtns"));
        // widgetBtns has no layout, so its child does not count towards its size; without this
        // minimum, mainLayout could squeeze the row flat.
        widgetBtns->setMinimumHeight(52);
        widget = new QWidget(widgetBtns);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setGeometry(0, 0, 620, 52);
        gridLayout = new QGridLayout(widget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        btnFactoryReset = button(widget, "btnFactoryReset", gridLayout, 0);
        btnFactoryMode = button(widget, "btnFactoryMode", gridLayout, 1);
        btnGuZhangChaXun = button(widget, "btnGuZhangChaXun", gridLayout, 2);
        btnFkLearn = button(widget, "btnFkLearn", gridLayout, 3);
        mainLayout->addWidget(widgetBtns);

        // Not translated: the query exists on one Chinese product only.
        btnGuZhangChaXun->setText(QString::fromUtf8("车辆信息查询"));
        // Does not touch btnGuZhangChaXun, so the text set above survives language changes.
        retranslateUi(page);
        // Goes last, when the buttons have the object names that slot names are matched against.
        QMetaObject::connectSlotsByName(page);
    }

    // Renames labels and buttons only. The txt values are left alone, so versions already shown
    // stay after a language switch.
    void retranslateUi(QWidget *)
    {
        labAppVersion->setText(tr("Software :"));
        labHardVersion->setText(tr("Hardware :"));
        // The source text is the lookup key, including the blank before the colon and the one at
        // the end here; changing either loses the translation.
        labSystem->setText(tr("System : "));
        labBlueTooth->setText(tr("BlueTooth :"));
        labMCUVersion->setText(tr("MCU :"));
        labCanVersion->setText(tr("CAN :"));
        btnFactoryReset->setText(tr("Factory reset"));
        btnFactoryMode->setText(tr("Factory Mode"));
        btnFkLearn->setText(tr("SWC Learning"));
    }

    // Returns the source text when the context SetSysInfoPanel has no entry for it.
    static QString tr(const char *text)
    {
        return QCoreApplication::translate("SetSysInfoPanel", text);
    }
};
