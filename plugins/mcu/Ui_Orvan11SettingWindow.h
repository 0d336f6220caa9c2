/*
 * Creates the widget tree of the settings form, names its objects and fills in the translated
 * texts. setupUi() builds each page as a host widget with a vertical layout of rows, hangs both
 * pages in the tab widget, then sets the texts and finally connects the window's slots by name.
 * That order counts: texts need the tabs in place, and the connection needs the finished, named
 * tree. retranslateUi() can run again later for a new language and touches texts only, while the
 * private helpers create the named rows and controls.
 */
#pragma once

#include "QZovSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

// Form of the Orvan11 box's settings, drawn for 800x480: two tab pages
// (camera and reversing aids; FM transmitter) whose layouts the settings app
// shows as pages of its own. Object names bind the window's slots
// (on_<name>_<signal>).
class Ui_Orvan11SettingWindow
{
public:
    // The pointers are null until setupUi() has run and own nothing: each widget is deleted by its
    // Qt parent, each row by the layout it was added to.
    QWidget *centralwidget = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tabCarSetting = nullptr;
    QWidget *verticalLayoutWidget = nullptr;
    // Orvan11SettingWindow sends this layout's address to the settings app, as it does with
    // layoutFMTransmit.
    QVBoxLayout *layoutCarSetting = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QRadioButton *radioOriginal = nullptr;
    QRadioButton *radioAdd = nullptr;
    // Hidden by the window after setupUi(), like the front and right camera rows, but still
    // created because loadControls() sets its state.
    QRadioButton *radio360 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *labFrontCam = nullptr;
    QCheckBox *chkFront = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *labRightCam = nullptr;
    QCheckBox *chkRight = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_3 = nullptr;
    QCheckBox *chkTrack = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *label_4 = nullptr;
    QCheckBox *chkRader = nullptr;
    QSpacerItem *verticalSpacer = nullptr;
    QWidget *tabFMTransmit = nullptr;
    QWidget *verticalLayoutWidget_3 = nullptr;
    QVBoxLayout *layoutFMTransmit = nullptr;
    QHBoxLayout *horizontalLayout_9 = nullptr;
    QLabel *label_9 = nullptr;
    QCheckBox *chkTransmiter = nullptr;
    QHBoxLayout *horizontalLayout_11 = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *label_12 = nullptr;
    QHBoxLayout *horizontalLayout_10 = nullptr;
    // Holds the frequency in thousandths of a MHz: 87500 is 87.5.
    QZovSlider *sliderFrequency = nullptr;
    QHBoxLayout *horizontalLayout_12 = nullptr;
    QPushButton *pushButton = nullptr;
    // Its text comes from the window's showFrequency(); retranslateUi() leaves it alone, so a
    // change of language keeps the frequency on display.
    QLabel *txtFreq = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QSpacerItem *verticalSpacer_3 = nullptr;

    // Call it once for each form object, as a second call would build a second tree and overwrite
    // the pointers. The argument must be the window that declares the on_<name>_<signal> slots,
    // since the connection at the end looks for them there.
    void setupUi(QMainWindow *Orvan11SettingWindow)
    {
        if (Orvan11SettingWindow->objectName().isEmpty())
            Orvan11SettingWindow->setObjectName(QStringLiteral("Orvan11SettingWindow"));
        Orvan11SettingWindow->resize(800, 480);
        Orvan11SettingWindow->setStyleSheet(QString());
        centralwidget = new QWidget(Orvan11SettingWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setStyleSheet(QString());

        tabWidget = new QTabWidget(centralwidget);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        // Placed by fixed geometry, not by a layout, so it does not follow a resize of the window.
        tabWidget->setGeometry(QRect(0, -1, 800, 481));
        tabWidget->setStyleSheet(QStringLiteral(
                "QTabWidget{background-color:black;}\n"
                "QTabWidget::pane{border:0px;background-color:#111;}\n"
                "QTabBar::tab{width:200px;height:72px;background-color:black;color:white;}\n"
                "QTabBar::tab:selected{background-color:rgb(52, 101, 164);}"));
        tabWidget->setTabPosition(QTabWidget::West);
        tabWidget->setTabShape(QTabWidget::Rounded);
        tabWidget->setUsesScrollButtons(false);
        tabWidget->setTabsClosable(false);

        // Has no parent yet; addTab() below takes it into the tab widget.
        tabCarSetting = new QWidget();
        tabCarSetting->setObjectName(QStringLiteral("tabCarSetting"));
        // Host of the page's layout and parent of its controls, with a fixed size of its own
        // inside the tab.
        verticalLayoutWidget = new QWidget(tabCarSetting);
        verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
        verticalLayoutWidget->setGeometry(QRect(0, 0, 611, 481));
        layoutCarSetting = new QVBoxLayout(verticalLayoutWidget);
        layoutCarSetting->setSpacing(20);
        layoutCarSetting->setObjectName(QStringLiteral("layoutCarSetting"));
        // Left, top, right, bottom.
        layoutCarSetting->setContentsMargins(50, 20, 20, 20);

        // A row has no owner until addLayout() puts it into the page's layout below.
        horizontalLayout = row("horizontalLayout");
        label = labelOf(verticalLayoutWidget, "label", 50);
        horizontalLayout->addWidget(label);
        // The three radio buttons exclude each other without a button group, because they are
        // auto-exclusive by default and have the same parent. A radio button added to this host
        // would join them.
        radioOriginal = radioOf(verticalLayoutWidget, "radioOriginal");
        horizontalLayout->addWidget(radioOriginal);
        radioAdd = radioOf(verticalLayoutWidget, "radioAdd");
        horizontalLayout->addWidget(radioAdd);
        radio360 = radioOf(verticalLayoutWidget, "radio360");
        horizontalLayout->addWidget(radio360);
        layoutCarSetting->addLayout(horizontalLayout);

        horizontalLayout_2 = row("horizontalLayout_2");
        // A minimum height of 0 sets no minimum, so the label's own size hint counts.
        labFrontCam = labelOf(verticalLayoutWidget, "labFrontCam", 0);
        chkFront = checkOf(verticalLayoutWidget, "chkFront");
        horizontalLayout_2->addWidget(labFrontCam);
        horizontalLayout_2->addWidget(chkFront);
        layoutCarSetting->addLayout(horizontalLayout_2);

        horizontalLayout_5 = row("horizontalLayout_5");
        labRightCam = labelOf(verticalLayoutWidget, "labRightCam", 0);
        chkRight = checkOf(verticalLayoutWidget, "chkRight");
        horizontalLayout_5->addWidget(labRightCam);
        horizontalLayout_5->addWidget(chkRight);
        layoutCarSetting->addLayout(horizontalLayout_5);

        horizontalLayout_3 = row("horizontalLayout_3");
        label_3 = labelOf(verticalLayoutWidget, "label_3", 0);
        chkTrack = checkOf(verticalLayoutWidget, "chkTrack");
        horizontalLayout_3->addWidget(label_3);
        horizontalLayout_3->addWidget(chkTrack);
        layoutCarSetting->addLayout(horizontalLayout_3);

        horizontalLayout_4 = row("horizontalLayout_4");
        label_4 = labelOf(verticalLayoutWidget, "label_4", 0);
        chkRader = checkOf(verticalLayoutWidget, "chkRader");
        horizontalLayout_4->addWidget(label_4);
        horizontalLayout_4->addWidget(chkRader);
        layoutCarSetting->addLayout(horizontalLayout_4);

        // Takes up the height left over, so that the rows stay together at the top of the page.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutCarSetting->addItem(verticalSpacer);
        // The title stays empty until retranslateUi() fills it. The order of the addTab() calls
        // gives this page index 0 and the FM page index 1, which the window's sendPageEvent()
        // relies on.
        tabWidget->addTab(tabCarSetting, QString());

        tabFMTransmit = new QWidget();
        tabFMTransmit->setObjectName(QStringLiteral("tabFMTransmit"));
        verticalLayoutWidget_3 = new QWidget(tabFMTransmit);
        verticalLayoutWidget_3->setObjectName(QStringLiteral("verticalLayoutWidget_3"));
        verticalLayoutWidget_3->setGeometry(QRect(0, 0, 601, 481));
        layoutFMTransmit = new QVBoxLayout(verticalLayoutWidget_3);
        layoutFMTransmit->setSpacing(20);
        layoutFMTransmit->setObjectName(QStringLiteral("layoutFMTransmit"));
        layoutFMTransmit->setContentsMargins(50, 20, 50, 50);

        horizontalLayout_9 = row("horizontalLayout_9");
        label_9 = labelOf(verticalLayoutWidget_3, "label_9", 0);
        chkTransmiter = checkOf(verticalLayoutWidget_3, "chkTransmiter");
        horizontalLayout_9->addWidget(label_9);
        horizontalLayout_9->addWidget(chkTransmiter);
        layoutFMTransmit->addLayout(horizontalLayout_9);

        horizontalLayout_11 = row("horizontalLayout_11");
        // The three labels mark the left end, the middle and the right end of the scale above the
        // slider.
        label_10 = labelOf(verticalLayoutWidget_3, "label_10", 60);
        label_11 = labelOf(verticalLayoutWidget_3, "label_11", 60);
        label_11->setAlignment(Qt::AlignCenter);
        label_12 = labelOf(verticalLayoutWidget_3, "label_12", 60);
        horizontalLayout_11->addWidget(label_10);
        horizontalLayout_11->addWidget(label_11);
        horizontalLayout_11->addWidget(label_12);
        layoutFMTransmit->addLayout(horizontalLayout_11);

        horizontalLayout_10 = row("horizontalLayout_10");
        sliderFrequency = new QZovSlider(verticalLayoutWidget_3);
        sliderFrequency->setObjectName(QStringLiteral("sliderFrequency"));
        sliderFrequency->setMinimumSize(QSize(0, 60));
        sliderFrequency->setFocusPolicy(Qt::NoFocus);
        sliderFrequency->setStyleSheet(QStringLiteral(
                "QSlider{border-image:url(:mcuimages/kedu.png);}\n"
                "QSlider::groove:horizontal{background:transparent;height:60px;}\n"
                "QSlider::handle:horizontal{background:red;width:3px;}"));
        // Range before value: a new slider runs from 0 to 99 and would clamp 97800 to 99. The
        // range is 20500 wide, which makes 205 steps of 100.
        sliderFrequency->setMinimum(87500);
        sliderFrequency->setMaximum(108000);
        sliderFrequency->setSingleStep(100);
        // A page step is 1 MHz, ten single steps.
        sliderFrequency->setPageStep(1000);
        // Raises no slot, since the slots are connected only at the end of setupUi(); otherwise
        // this start value would be written to the store as a change.
        sliderFrequency->setValue(97800);
        sliderFrequency->setOrientation(Qt::Horizontal);
        sliderFrequency->setTickPosition(QSlider::TicksBelow);
        sliderFrequency->setTickInterval(5);
        horizontalLayout_10->addWidget(sliderFrequency);
        layoutFMTransmit->addLayout(horizontalLayout_10);

        horizontalLayout_12 = row("horizontalLayout_12");
        // A margin of -1 keeps the default; only the bottom one is set.
        horizontalLayout_12->setContentsMargins(-1, -1, -1, 0);
        pushButton = new QPushButton(verticalLayoutWidget_3);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setMinimumSize(QSize(0, 60));
        // Only the width is limited: 16777215 is Qt's largest widget size, so the height is free.
        // The frequency text between the two buttons gets the remaining width.
        pushButton->setMaximumSize(QSize(120, 16777215));
        // A held button keeps emitting clicked(), and each one moves the slider by another step in
        // the window's slot.
        pushButton->setAutoRepeat(true);
        horizontalLayout_12->addWidget(pushButton);
        txtFreq = labelOf(verticalLayoutWidget_3, "txtFreq", 60);
        txtFreq->setAlignment(Qt::AlignCenter);
        horizontalLayout_12->addWidget(txtFreq);
        pushButton_2 = new QPushButton(verticalLayoutWidget_3);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setMinimumSize(QSize(0, 60));
        pushButton_2->setMaximumSize(QSize(120, 16777215));
        pushButton_2->setAutoRepeat(true);
        horizontalLayout_12->addWidget(pushButton_2);
        layoutFMTransmit->addLayout(horizontalLayout_12);

        verticalSpacer_3 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        layoutFMTransmit->addItem(verticalSpacer_3);
        tabWidget->addTab(tabFMTransmit, QString());

        Orvan11SettingWindow->setCentralWidget(centralwidget);
        // Needs both tabs added, because it finds them with indexOf(), which gives -1 for a page
        // not in the tab widget.
        retranslateUi(Orvan11SettingWindow);
        // Only the state after building: the window selects page 0 once it has loaded the
        // controls.
        tabWidget->setCurrentIndex(1);
        // Searches the window's children by object name, so it must follow setCentralWidget() and
        // the addTab() calls that join the pages to the window. A renamed object loses its slot
        // without a compile error.
        QMetaObject::connectSlotsByName(Orvan11SettingWindow);
    }

    // Sets texts only, so checked states and the slider's value survive a change of language. It
    // reads the widget pointers unchecked and needs setupUi() to have created them.
    void retranslateUi(QMainWindow *Orvan11SettingWindow)
    {
        Orvan11SettingWindow->setWindowTitle(QCoreApplication::translate("Orvan11SettingWindow", "Setting"));
        label->setText(QCoreApplication::translate("Orvan11SettingWindow", "Camera type"));
        radioOriginal->setText(QCoreApplication::translate("Orvan11SettingWindow", "Original"));
        radioAdd->setText(QCoreApplication::translate("Orvan11SettingWindow", "Add Camera"));
        radio360->setText(QCoreApplication::translate("Orvan11SettingWindow", "360"));
        labFrontCam->setText(QCoreApplication::translate("Orvan11SettingWindow", "Front camera"));
        labRightCam->setText(QCoreApplication::translate("Orvan11SettingWindow", "Right camera"));
        label_3->setText(QCoreApplication::translate("Orvan11SettingWindow", "Reverse track"));
        label_4->setText(QCoreApplication::translate("Orvan11SettingWindow", "Reverse Rader"));
        // The window reads this title back with tabText() and sends it on as the page's name.
        tabWidget->setTabText(tabWidget->indexOf(tabCarSetting), QCoreApplication::translate("Orvan11SettingWindow", "Car setting"));
        label_9->setText(QCoreApplication::translate("Orvan11SettingWindow", "Transmiter"));
        // The scale texts are fixed and not derived from the slider: a change of its range of
        // 87500 to 108000 has to be made here too. The middle of that range is 97750, close to the
        // 97.8 of the centre label.
        label_10->setText(QCoreApplication::translate("Orvan11SettingWindow", "87.5Mhz"));
        label_11->setText(QCoreApplication::translate("Orvan11SettingWindow", "97.8Mhz"));
        label_12->setText(QCoreApplication::translate("Orvan11SettingWindow", "108.0Mhz"));
        pushButton->setText(QCoreApplication::translate("Orvan11SettingWindow", "<<"));
        pushButton_2->setText(QCoreApplication::translate("Orvan11SettingWindow", ">>"));
        tabWidget->setTabText(tabWidget->indexOf(tabFMTransmit), QCoreApplication::translate("Orvan11SettingWindow", "FM transmiter"));
    }

private:
    // Returns a layout without a parent; the caller has to add it to a page's layout, which then
    // owns it.
    static QHBoxLayout *row(const char *name)
    {
        auto *layout = new QHBoxLayout();
        layout->setObjectName(QLatin1String(name));
        return layout;
    }

    // The name must be plain Latin-1 and the parent the page's host widget, which deletes the
    // label. The width has no minimum; only the height is asked for.
    static QLabel *labelOf(QWidget *parent, const char *name, int minimumHeight)
    {
        auto *widget = new QLabel(parent);
        widget->setObjectName(QLatin1String(name));
        widget->setMinimumSize(QSize(0, minimumHeight));
        return widget;
    }

    // The minimum height of 50 matches that of the label in the same row.
    static QRadioButton *radioOf(QWidget *parent, const char *name)
    {
        auto *widget = new QRadioButton(parent);
        widget->setObjectName(QLatin1String(name));
        widget->setMinimumSize(QSize(0, 50));
        return widget;
    }

    // The name decides which slot is connected: "chkTrack" belongs to on_chkTrack_clicked().
    static QCheckBox *checkOf(QWidget *parent, const char *name)
    {
        auto *widget = new QCheckBox(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }
};
