/*
 * Builds the car-information window from widgets at fixed positions and styles them through one
 * sheet on the central widget. setupUi has to run before the pointers are used; it creates the
 * widgets, gives them placeholder texts and connects the slots. Later values are written straight
 * into the labels and buttons by the window, while retranslateUi changes nothing but the title.
 */
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

// Form of the Huida car-information window (800 x 480): the speed on the
// status picture, three value plates (state of charge, voltage, current)
// and the battery gauge, which is also the button to the battery window.
// Object names bind the window's slots (on_<name>_clicked).
class Ui_HuidaZdMainWindow
{
public:
    // Null until setupUi; the widgets are deleted by their Qt parents, not by this class.
    QWidget *centralwidget = nullptr;
    QWidget *statusbk = nullptr;
    QLabel *txtSpeed = nullptr;
    QPushButton *btnLabel1 = nullptr;
    QPushButton *btnLabel2 = nullptr;
    QPushButton *btnLabel3 = nullptr;
    QWidget *lefticon = nullptr;
    QPushButton *btnBetteryStatus = nullptr;

    void setupUi(QMainWindow *HuidaZdMainWindow)
    {
        if (HuidaZdMainWindow->objectName().isEmpty())
            HuidaZdMainWindow->setObjectName(QStringLiteral("HuidaZdMainWindow"));
        HuidaZdMainWindow->resize(800, 480);
        HuidaZdMainWindow->setStyleSheet(QStringLiteral("ZovMainWindow{background:#000;}"));

        centralwidget = new QWidget(HuidaZdMainWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        // The # selectors match the object names set below, so a renamed widget loses its picture.
        // The gauge starts with bettery_10.png; a sheet set later on the button itself takes
        // precedence over this one.
        centralwidget->setStyleSheet(QStringLiteral(
                "QPushButton{color:#000}\n"
                "#txtSpeed{font-size:26px;}\n"
                "#statusbk{background:url(:/huidazd/canimages/huida_zd/statusbk.png)}\n"
                "#btnLabel1,#btnLabel2,#btnLabel3{background:url(:/huidazd/canimages/huida_zd/btn_bk_sliver_n.png)}\n"
                "#btnBetteryStatus{background:url(:/huidazd/canimages/huida_zd/bettery_10.png)}\n"
                "#lefticon{background:url(:/huidazd/canimages/huida_zd/lfet_icon.png)}"));

        // Created before the plates and the gauge because later siblings are drawn on top: the
        // plates span x 96 to 280 and overlap this picture, which starts at x 126.
        statusbk = new QWidget(centralwidget);
        statusbk->setObjectName(QStringLiteral("statusbk"));
        statusbk->setGeometry(126, 93, 614, 364);
        // A child of statusbk, so its position is relative to the picture: 240, 70 here is 366,
        // 163 in the central widget.
        txtSpeed = new QLabel(statusbk);
        txtSpeed->setObjectName(QStringLiteral("txtSpeed"));
        txtSpeed->setGeometry(240, 70, 111, 31);

        btnLabel1 = new QPushButton(centralwidget);
        btnLabel1->setObjectName(QStringLiteral("btnLabel1"));
        btnLabel1->setGeometry(96, 123, 184, 35);
        btnLabel2 = new QPushButton(centralwidget);
        btnLabel2->setObjectName(QStringLiteral("btnLabel2"));
        btnLabel2->setGeometry(96, 168, 184, 35);
        btnLabel3 = new QPushButton(centralwidget);
        btnLabel3->setObjectName(QStringLiteral("btnLabel3"));
        btnLabel3->setGeometry(96, 213, 184, 35);

        lefticon = new QWidget(centralwidget);
        lefticon->setObjectName(QStringLiteral("lefticon"));
        lefticon->setGeometry(55, 89, 40, 46);

        btnBetteryStatus = new QPushButton(centralwidget);
        // This name ties the button to on_btnBetteryStatus_clicked and to its rule in the sheet
        // above.
        btnBetteryStatus->setObjectName(QStringLiteral("btnBetteryStatus"));
        btnBetteryStatus->setGeometry(90, 250, 198, 159);

        // Initial texts; the values replace them, so a new language keeps them.
        txtSpeed->setText(QStringLiteral("-- km/h"));
        btnLabel1->setText(QStringLiteral("SOC        0%"));
        btnLabel2->setText(QStringLiteral("U =        --V"));
        btnLabel3->setText(QStringLiteral("I =         --A"));

        HuidaZdMainWindow->setCentralWidget(centralwidget);
        retranslateUi(HuidaZdMainWindow);
        // Runs after the widgets are created and named, since it finds them by object name.
        QMetaObject::connectSlotsByName(HuidaZdMainWindow);
    }

    void retranslateUi(QMainWindow *HuidaZdMainWindow)
    {
        HuidaZdMainWindow->setWindowTitle(QCoreApplication::translate("HuidaZdMainWindow", "Car Info"));
    }
};
