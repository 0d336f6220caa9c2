/*
 * Builds the date and time page: a clock line, a grid with titles over five list views used as
 * wheels, a switch and a button. setupUi styles the page first, creates labels and wheels in pairs
 * from parallel arrays, then sets the texts and connects the page's slots by name. The wheels get
 * no model here and the clock label no text, so they stay empty until the page's code fills them.
 */
#pragma once

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The date and time page's form, drawn at 591x331: the clock line with the
// network-time switch, five wheels (year, month, day, hour, minute) under
// their titles, the 12-hour switch and "Ok".
struct Ui_SetDateTimePanel {
    // Pointers only, null before setupUi; the widgets are freed with the page through their Qt
    // parents.
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *txtCurDateTime = nullptr;
    QCheckBox *chkSyncNetworkTime = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *labYear = nullptr;
    QLabel *labMonth = nullptr;
    QLabel *labDay = nullptr;
    QLabel *labHour = nullptr;
    QLabel *labMinute = nullptr;
    QListView *listviewYear = nullptr;
    QListView *listviewMonth = nullptr;
    QListView *listviewDay = nullptr;
    QListView *listviewHour = nullptr;
    QListView *listviewMinute = nullptr;
    QCheckBox *chk12HourClock = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnOk = nullptr;

    void setupUi(QWidget *page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("SetDateTimePanel"));
        page->resize(591, 331);
        page->setWindowTitle(QString());
        // Black at both ends and one flat colour from 35 to 65 percent of the height, which makes
        // a flat list look like a rounded wheel. The single arg() call replaces both %1 marks with
        // the same colour.
        const QString gradient = QStringLiteral(
                "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #000, stop:0.35 %1,"
                " stop:0.65 %1, stop:1 #000)");
        // Enabled wheels get the #eee gradient and disabled ones the darker #888. The selected
        // item's background is transparent, so the gradient shows through it unbroken.
        page->setStyleSheet(
                QStringLiteral("QListView{color:#111;border:1px solid lightgray;border-radius:5px;"
                               "background:%1;}"
                               "QListView::item:selected{color:#000;border:none;background:transparent;}"
                               "#labYear,#labMonth,#labDay,#labHour,#labMinute{color:#eee;}"
                               "QListView:disabled{background:%2;}")
                        .arg(gradient.arg(QStringLiteral("#eee")), gradient.arg(QStringLiteral("#888"))));

        verticalLayoutWidget = new QWidget(page);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(0, 0, 591, 331);
        verticalLayout = new QVBoxLayout(verticalLayoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(20, 10, 20, 10);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        txtCurDateTime = new QLabel(verticalLayoutWidget);
        txtCurDateTime->setObjectName(QStringLiteral("txtCurDateTime"));
        horizontalLayout->addWidget(txtCurDateTime);
        // Pushes the network-time switch to the right edge, away from the clock text.
        horizontalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        chkSyncNetworkTime = new QCheckBox(verticalLayoutWidget);
        chkSyncNetworkTime->setObjectName(QStringLiteral("chkSyncNetworkTime"));
        horizontalLayout->addWidget(chkSyncNetworkTime);
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(4);
        gridLayout->setVerticalSpacing(2);
        // These arrays and columns are read with the same index, so their order must agree. For i
        // = 3 that gives labHour, listviewHour and grid column 4.
        QLabel **labels[] = { &labYear, &labMonth, &labDay, &labHour, &labMinute };
        QListView **views[] = { &listviewYear, &listviewMonth, &listviewDay, &listviewHour, &listviewMinute };
        const char *labelNames[] = { "labYear", "labMonth", "labDay", "labHour", "labMinute" };
        const char *viewNames[] = { "listviewYear", "listviewMonth", "listviewDay", "listviewHour",
                                    "listviewMinute" };
        // Column 3 is skipped and holds only the spacer added after the loop, which sets the date
        // wheels apart from the time wheels.
        const int columns[] = { 0, 1, 2, 4, 5 };
        for (int i = 0; i < 5; ++i) {
            QLabel *label = new QLabel(verticalLayoutWidget);
            label->setObjectName(QLatin1String(labelNames[i]));
            label->setAlignment(Qt::AlignCenter);
            gridLayout->addWidget(label, 0, columns[i]);
            *labels[i] = label;
            QListView *view = new QListView(verticalLayoutWidget);
            view->setObjectName(QLatin1String(viewNames[i]));
            view->setFocusPolicy(Qt::NoFocus);
            // With both scroll bars off, the wheels have to be moved by dragging or by code.
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Lets the list rest between two rows, which smooth movement needs; scrolling per item
            // would jump a whole row at a time.
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            // Keeps a tap or key press from opening a text editor on a value.
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            gridLayout->addWidget(view, 1, columns[i]);
            *views[i] = view;
        }
        // The fixed 20 pixels add to the 4 pixel spacing on either side, so 28 pixels separate day
        // and hour.
        gridLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 3);
        verticalLayout->addLayout(gridLayout);

        chk12HourClock = new QCheckBox(verticalLayoutWidget);
        chk12HourClock->setObjectName(QStringLiteral("chk12HourClock"));
        verticalLayout->addWidget(chk12HourClock);
        verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnOk = new QPushButton(verticalLayoutWidget);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setMinimumSize(150, 52);
        btnOk->setMaximumSize(150, 52);
        horizontalLayout_2->addWidget(btnOk);
        verticalLayout->addLayout(horizontalLayout_2);

        retranslateUi(page);
        // Object names from the arrays above count here too: a slot such as
        // on_listviewYear_clicked(QModelIndex) is found through "listviewYear".
        QMetaObject::connectSlotsByName(page);
    }

    // Safe to repeat on a language change, as it touches neither the clock text nor the wheels.
    // The network-time caption has a Chinese source text, so it appears in Chinese wherever the
    // loaded translation has no entry for it.
    void retranslateUi(QWidget *)
    {
        // UTF-8 source text, taken by tr() as it stands.
        chkSyncNetworkTime->setText(tr("网络同步"));
        labYear->setText(tr("Year"));
        labMonth->setText(tr("Month"));
        labDay->setText(tr("Day"));
        labHour->setText(tr("Hour"));
        labMinute->setText(tr("Minute"));
        chk12HourClock->setText(tr("12-hour clock"));
        btnOk->setText(tr("Ok"));
    }

    static QString tr(const char *text)
    {
        // translate() reads the source text as UTF-8, which the Chinese caption relies on; the
        // source file must therefore stay in that encoding.
        return QCoreApplication::translate("SetDateTimePanel", text);
    }
};
