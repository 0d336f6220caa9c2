/*
 * Builds an 800 by 480 main window form: two stacked pages with a bar of three buttons beneath.
 * setupUi creates the frame, calls setupRange and setupTyres to add one page each, then fills the
 * bar, sets the translated texts and connects the slots. Small helpers create the repeated labels,
 * rows and buttons under the object names on which style sheets and slots depend. The public
 * pointers are null before setupUi, and the helpers use containers it has already created, so its
 * order matters.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// Form of the vehicle-information window: driving data and tyre pressure
// on a tab widget without a visible tab bar, the page buttons below.
// Object names bind the window's slots (on_<name>_clicked).
class Ui_VolkswagenWindow
{
public:
    QWidget *centralwidget = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    // The spelling is also the object name given in setupUi; a change has to be made in both
    // places.
    QVBoxLayout *layountMain = nullptr;
    QTabWidget *topTabWidget = nullptr;
    QWidget *tabRange = nullptr;
    QWidget *verticalLayoutWidget_2 = nullptr;
    QVBoxLayout *layoutTabRange = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnLeft = nullptr;
    // The form gives this label no text; it stays blank until the window writes a title.
    QLabel *txtRangeTitle = nullptr;
    QPushButton *btnRight = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_6 = nullptr;
    // Like the other value labels of this page, it starts with a sample figure that stays visible
    // until the window writes a real one.
    QLabel *txtDistance = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *txtAvgSpeed = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *txtTime = nullptr;
    QLabel *labAvgConsumption = nullptr;
    QLabel *txtAvgConsumption = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *txtInstConsumption = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *txtRange = nullptr;
    QWidget *tabTPMS = nullptr;
    QWidget *horizontalLayoutWidget_2 = nullptr;
    QHBoxLayout *layoutTPMS = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    // The txt labels stand beside the tyre picture and carry text; the lab labels of the same
    // corners lie on top of the picture.
    QLabel *txtTopLeftTyres = nullptr;
    QSpacerItem *verticalSpacer = nullptr;
    QLabel *txtBottomLeftTyres = nullptr;
    QWidget *widgetTPMSBk = nullptr;
    QWidget *verticalLayoutWidget_3 = nullptr;
    QVBoxLayout *layoutWidgetTyres = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labTopLeftTyres = nullptr;
    QSpacerItem *horizontalSpacer_3 = nullptr;
    QLabel *labTopRightTyres = nullptr;
    QSpacerItem *verticalSpacer_3 = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLabel *labBottomLeftTyres = nullptr;
    QSpacerItem *horizontalSpacer_4 = nullptr;
    QLabel *labBottomRightTyres = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QLabel *txtTopRightTyres = nullptr;
    QSpacerItem *verticalSpacer_2 = nullptr;
    QLabel *txtBottomRightTyres = nullptr;
    QLabel *txtTyresTips = nullptr;
    QWidget *bottomWidget = nullptr;
    QWidget *horizontalLayoutWidget = nullptr;
    QHBoxLayout *layoutBottom = nullptr;
    QPushButton *btnRange = nullptr;
    QPushButton *btnTPMS = nullptr;
    QPushButton *btnSetting = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;

    void setupUi(QMainWindow *VolkswagenWindow)
    {
        if (VolkswagenWindow->objectName().isEmpty())
            VolkswagenWindow->setObjectName(QStringLiteral("VolkswagenWindow"));
        // Matches the fixed geometry of verticalLayoutWidget below. That holder is not in a
        // layout, so a larger window would not stretch the form.
        VolkswagenWindow->resize(800, 480);
        centralwidget = new QWidget(VolkswagenWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        // A sheet on the central widget reaches all its descendants, so the label colour and size
        // here hold for both pages too. The tab bar disappears because its tabs are given zero
        // width and height.
        centralwidget->setStyleSheet(QStringLiteral(
                "QSlider::groove:horizontal{height:6px;background:#555;border-radius:3px;}\n"
                "QSlider::handle:horizontal{width:24px;margin:-9px 0;background:#fff;border-radius:12px;}\n"
                "QCheckBox::indicator{width:42px;height:42px;}\n"
                "QLabel{color:#fff;font-size:22px;}\n"
                "QTabBar::tab {\nborder: none;\nwidth: 00px;height: 00px;padding: 0px;\n}\n"
                "QTabWidget::pane{border:none;}\n"
                "#bottomWidget{border-top:2px solid #080;}\n"
                "#btnRange,#btnTPMS,#btnSetting,#btnCarStatus{border-image:url(:/dazhong/main/shezhi_d.png);}"));
        verticalLayoutWidget = new QWidget(centralwidget);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 800, 480));
        layountMain = new QVBoxLayout(verticalLayoutWidget);
        layountMain->setObjectName(QStringLiteral("layountMain"));
        // Without spacing or margins the pages and the button bar touch, and the bar's green top
        // border is the dividing line.
        layountMain->setSpacing(0);
        layountMain->setContentsMargins(0, 0, 0, 0);

        topTabWidget = new QTabWidget(verticalLayoutWidget);
        topTabWidget->setObjectName(QStringLiteral("topTabWidget"));
        // Its bar is hidden: the knob must not turn pages unseen.
        topTabWidget->setFocusPolicy(Qt::NoFocus);
        // The order of these two calls fixes the page numbers, driving data at 0 and tyres at 1.
        // Both add to topTabWidget, which therefore has to exist already.
        setupRange();
        setupTyres();
        layountMain->addWidget(topTabWidget);

        bottomWidget = new QWidget(verticalLayoutWidget);
        bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
        // bottomWidget has no layout and so no size hint of its own; without this minimum the bar
        // could collapse. Of the 480 pixels 384 remain for the pages, enough for their 310 and 320
        // pixel holders.
        bottomWidget->setMinimumSize(QSize(0, 96));
        horizontalLayoutWidget = new QWidget(bottomWidget);
        horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
        horizontalLayoutWidget->setGeometry(QRect(0, 0, 800, 100));
        layoutBottom = new QHBoxLayout(horizontalLayoutWidget);
        layoutBottom->setObjectName(QStringLiteral("layoutBottom"));
        layoutBottom->setContentsMargins(20, 15, 20, 15);
        // bottomButton appends to layoutBottom, so the order of these calls is the order from left
        // to right.
        btnRange = bottomButton(QStringLiteral("btnRange"));
        btnTPMS = bottomButton(QStringLiteral("btnTPMS"));
        btnSetting = bottomButton(QStringLiteral("btnSetting"));
        // The spacer after the last button takes the free width and keeps the buttons at the left.
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        layoutBottom->addItem(horizontalSpacer_2);
        layountMain->addWidget(bottomWidget);

        VolkswagenWindow->setCentralWidget(centralwidget);
        // Needs both pages in place, because the tab texts are assigned by looking up each page's
        // index.
        retranslateUi(VolkswagenWindow);
        topTabWidget->setCurrentIndex(0);
        // Looks for children by object name, so it comes after the pages and the bar are complete.
        QMetaObject::connectSlotsByName(VolkswagenWindow);
    }

    // Sets titles and captions but no value label, so calling it again for another language keeps
    // the figures on display. The tab texts are set as well, though the zero-size bar does not
    // show them.
    void retranslateUi(QMainWindow *VolkswagenWindow)
    {
        VolkswagenWindow->setWindowTitle(tr("Car Infos"));
        topTabWidget->setTabText(topTabWidget->indexOf(tabRange), tr("Driving data"));
        topTabWidget->setTabText(topTabWidget->indexOf(tabTPMS), tr("Tire pressure status"));
        label_6->setText(tr("Distance"));
        label_8->setText(tr("Average speed"));
        label_10->setText(tr("Time"));
        labAvgConsumption->setText(tr("Average consumption"));
        label_7->setText(tr("Instantaneous consumption"));
        label_9->setText(tr("Range"));
    }

private:
    // The form is not a QObject and inherits no tr. The fixed context has to match the one used in
    // the translation files, otherwise the English text appears.
    static QString tr(const char *text) { return QCoreApplication::translate("VolkswagenWindow", text); }

    // Creates a label without text; retranslateUi supplies it. The caller gives just the
    // horizontal alignment, the vertical centring is added here.
    QLabel *caption(QWidget *parent, const char *name, Qt::Alignment alignment)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(alignment | Qt::AlignVCenter);
        return label;
    }

    QLabel *value(QWidget *parent, const char *name, const char *placeholder)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        // Keeps the column from jumping when a text gets shorter, for instance from "500 km" to "5
        // km".
        label->setMinimumSize(QSize(150, 0));
        label->setMaximumSize(QSize(16777215, 42));
        // The placeholder is read as UTF-8, while object names are read as Latin-1.
        label->setText(QString::fromUtf8(placeholder));
        return label;
    }

    // Caption, value, caption, value; the captions take the free width.
    QHBoxLayout *valueRow(const char *name, QLabel *a, QLabel *b, QLabel *c, QLabel *d)
    {
        auto *row = new QHBoxLayout();
        row->setObjectName(QLatin1String(name));
        // Stretch 1 goes to the captions and 0 to the values. In the first row 790 pixels less
        // three gaps of 20 and two values of 150 leave 430, about 215 for each caption.
        row->addWidget(a, 1);
        row->addWidget(b);
        row->addWidget(c, 1);
        row->addWidget(d);
        return row;
    }

    // Builds page 0 from top to bottom: a title between two arrow buttons, then three rows of two
    // captioned values. It only creates and places widgets; the captions get their texts from
    // retranslateUi.
    void setupRange()
    {
        tabRange = new QWidget();
        tabRange->setObjectName(QStringLiteral("tabRange"));
        // The transparent background applies to the page and the widgets on it, so what lies
        // behind the window form shows through; the arrows are drawn by their images alone.
        tabRange->setStyleSheet(QStringLiteral(
                "QWidget{background:transparent;}\n"
                "#btnLeft{border-image:url(:/images/left_n.png);}\n"
                "#btnLeft:pressed{border-image:url(:/images/left_h.png);}\n"
                "#btnRight{border-image:url(:/images/right_n.png);}\n"
                "#btnRight:pressed{border-image:url(:/images/right_h.png);}"));
        verticalLayoutWidget_2 = new QWidget(tabRange);
        verticalLayoutWidget_2->setObjectName(QStringLiteral("verticalLayoutWidget_2"));
        // A fixed holder as in setupUi, 310 pixels high to stay clear of the button bar.
        verticalLayoutWidget_2->setGeometry(QRect(0, 0, 800, 310));
        layoutTabRange = new QVBoxLayout(verticalLayoutWidget_2);
        layoutTabRange->setObjectName(QStringLiteral("layoutTabRange"));
        layoutTabRange->setSpacing(20);
        layoutTabRange->setContentsMargins(5, 5, 5, 5);
        QWidget *w = verticalLayoutWidget_2;

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(100, 5, 100, 5);
        btnLeft = new QPushButton(w);
        btnLeft->setObjectName(QStringLiteral("btnLeft"));
        btnLeft->setFixedSize(68, 68);
        txtRangeTitle = new QLabel(w);
        txtRangeTitle->setObjectName(QStringLiteral("txtRangeTitle"));
        txtRangeTitle->setAlignment(Qt::AlignCenter);
        // The title takes what the arrows leave: 790 less two margins of 100 and two buttons of 68
        // gives 454 pixels, before spacing. A long title thus does not move the arrows.
        txtRangeTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        btnRight = new QPushButton(w);
        btnRight->setObjectName(QStringLiteral("btnRight"));
        btnRight->setFixedSize(68, 68);
        horizontalLayout_2->addWidget(btnLeft);
        horizontalLayout_2->addWidget(txtRangeTitle);
        horizontalLayout_2->addWidget(btnRight);
        layoutTabRange->addLayout(horizontalLayout_2);

        label_6 = caption(w, "label_6", Qt::AlignRight);
        txtDistance = value(w, "txtDistance", "500 km");
        label_8 = caption(w, "label_8", Qt::AlignRight);
        txtAvgSpeed = value(w, "txtAvgSpeed", "1 km/h");
        horizontalLayout_3 = valueRow("horizontalLayout_3", label_6, txtDistance, label_8, txtAvgSpeed);
        // The two rows below leave their spacing unset, and Qt then uses that of the enclosing
        // layout, which is also 20.
        horizontalLayout_3->setSpacing(20);
        layoutTabRange->addLayout(horizontalLayout_3);

        label_10 = caption(w, "label_10", Qt::AlignRight);
        txtTime = value(w, "txtTime", "6:38 h");
        labAvgConsumption = caption(w, "labAvgConsumption", Qt::AlignRight);
        txtAvgConsumption = value(w, "txtAvgConsumption", "2.4 km/l");
        horizontalLayout_5 = valueRow("horizontalLayout_5", label_10, txtTime, labAvgConsumption, txtAvgConsumption);
        layoutTabRange->addLayout(horizontalLayout_5);

        label_7 = caption(w, "label_7", Qt::AlignHCenter);
        txtInstConsumption = value(w, "txtInstConsumption", "2.4 km/l");
        label_9 = caption(w, "label_9", Qt::AlignRight);
        txtRange = value(w, "txtRange", "500 km");
        horizontalLayout_4 = valueRow("horizontalLayout_4", label_7, txtInstConsumption, label_9, txtRange);
        layoutTabRange->addLayout(horizontalLayout_4);

        // tabRange was created without a parent; addTab makes the tab widget its owner. The title
        // stays empty until retranslateUi.
        topTabWidget->addTab(tabRange, QString());
    }

    // The minimum size keeps the texts in place while they are still empty. The name has to be one
    // of those listed in the page's style sheet to get the border.
    QLabel *tyreText(QWidget *parent, const char *name)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        label->setMinimumSize(QSize(220, 60));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }

    // Gives the mark neither text nor size; its place follows from the layout over the picture.
    QLabel *tyreMark(QWidget *parent, const char *name)
    {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        return label;
    }

    // Builds page 1 as columns from left to right: a spacer, the left tyre texts, the picture with
    // its four marks, the right tyre texts and a tip label.
    void setupTyres()
    {
        tabTPMS = new QWidget();
        tabTPMS->setObjectName(QStringLiteral("tabTPMS"));
        // The invisible border already takes its two pixels, so giving it a colour later does not
        // shift the text.
        tabTPMS->setStyleSheet(QStringLiteral(
                "#widgetTPMSBk{border-image: url(:/canimages/taiya.png);}\n"
                "#txtTopLeftTyres,#txtTopRightTyres,#txtBottomLeftTyres,#txtBottomRightTyres"
                "{border:2px solid rgba(0,0,0,0)}"));
        horizontalLayoutWidget_2 = new QWidget(tabTPMS);
        horizontalLayoutWidget_2->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
        horizontalLayoutWidget_2->setGeometry(QRect(0, 0, 800, 320));
        layoutTPMS = new QHBoxLayout(horizontalLayoutWidget_2);
        layoutTPMS->setObjectName(QStringLiteral("layoutTPMS"));
        layoutTPMS->setSpacing(20);
        layoutTPMS->setContentsMargins(20, 20, 20, 20);
        QWidget *w = horizontalLayoutWidget_2;
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        layoutTPMS->addItem(horizontalSpacer);

        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        txtTopLeftTyres = tyreText(w, "txtTopLeftTyres");
        // The expanding spacer pushes the two texts apart, to the front and rear wheels of the
        // picture; the right column does the same.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        txtBottomLeftTyres = tyreText(w, "txtBottomLeftTyres");
        verticalLayout_3->addWidget(txtTopLeftTyres);
        verticalLayout_3->addItem(verticalSpacer);
        verticalLayout_3->addWidget(txtBottomLeftTyres);
        layoutTPMS->addLayout(verticalLayout_3);

        widgetTPMSBk = new QWidget(w);
        widgetTPMSBk->setObjectName(QStringLiteral("widgetTPMSBk"));
        // The picture is drawn as a border image, which stretches to the widget. A fixed size
        // keeps its proportions and keeps the marks over the wheels.
        widgetTPMSBk->setFixedSize(195, 260);
        verticalLayoutWidget_3 = new QWidget(widgetTPMSBk);
        verticalLayoutWidget_3->setObjectName(QStringLiteral("verticalLayoutWidget_3"));
        // The marks get a holder of their own inside the picture widget, so their layout is
        // independent of the columns around it.
        verticalLayoutWidget_3->setGeometry(QRect(0, 0, 190, 260));
        layoutWidgetTyres = new QVBoxLayout(verticalLayoutWidget_3);
        layoutWidgetTyres->setObjectName(QStringLiteral("layoutWidgetTyres"));
        layoutWidgetTyres->setSpacing(0);
        layoutWidgetTyres->setContentsMargins(10, 10, 10, 10);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        labTopLeftTyres = tyreMark(verticalLayoutWidget_3, "labTopLeftTyres");
        horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        labTopRightTyres = tyreMark(verticalLayoutWidget_3, "labTopRightTyres");
        horizontalLayout->addWidget(labTopLeftTyres);
        horizontalLayout->addItem(horizontalSpacer_3);
        horizontalLayout->addWidget(labTopRightTyres);
        layoutWidgetTyres->addLayout(horizontalLayout);
        verticalSpacer_3 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutWidgetTyres->addItem(verticalSpacer_3);
        horizontalLayout_6 = new QHBoxLayout();
        horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
        labBottomLeftTyres = tyreMark(verticalLayoutWidget_3, "labBottomLeftTyres");
        horizontalSpacer_4 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        labBottomRightTyres = tyreMark(verticalLayoutWidget_3, "labBottomRightTyres");
        horizontalLayout_6->addWidget(labBottomLeftTyres);
        horizontalLayout_6->addItem(horizontalSpacer_4);
        horizontalLayout_6->addWidget(labBottomRightTyres);
        layoutWidgetTyres->addLayout(horizontalLayout_6);
        // The numbers refer to insertion order: upper marks, spacer, lower marks. With 260 less
        // two margins of 10, the 240 pixels divide into 60, 120 and 60. Another item inserted
        // between them would shift the factors.
        layoutWidgetTyres->setStretch(0, 1);
        layoutWidgetTyres->setStretch(1, 2);
        layoutWidgetTyres->setStretch(2, 1);
        layoutTPMS->addWidget(widgetTPMSBk);

        verticalLayout_5 = new QVBoxLayout();
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        txtTopRightTyres = tyreText(w, "txtTopRightTyres");
        verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        txtBottomRightTyres = tyreText(w, "txtBottomRightTyres");
        verticalLayout_5->addWidget(txtTopRightTyres);
        verticalLayout_5->addItem(verticalSpacer_2);
        verticalLayout_5->addWidget(txtBottomRightTyres);
        layoutTPMS->addLayout(verticalLayout_5);

        txtTyresTips = new QLabel(w);
        txtTyresTips->setObjectName(QStringLiteral("txtTyresTips"));
        txtTyresTips->setAlignment(Qt::AlignCenter);
        // Wrapping lets a long tip grow downwards instead of squeezing the other columns.
        txtTyresTips->setWordWrap(true);
        layoutTPMS->addWidget(txtTyresTips);

        // Added second, which makes it page 1; the tab widget becomes its owner here too.
        topTabWidget->addTab(tabTPMS, QString());
    }

    // Requires horizontalLayoutWidget and layoutBottom, so it can only be called once setupUi has
    // created the bar. The name selects the image in the style sheet and the slot that receives
    // the click.
    QPushButton *bottomButton(const QString &name)
    {
        auto *button = new QPushButton(horizontalLayoutWidget);
        button->setObjectName(name);
        button->setFixedSize(98, 59);
        layoutBottom->addWidget(button);
        return button;
    }
};
