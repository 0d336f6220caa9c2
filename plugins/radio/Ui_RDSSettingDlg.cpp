/*
 * Builds the widget tree of a small dialog: a title, a list and a row of two buttons, stacked in
 * one vertical layout. setupUi() makes and names the widgets and hangs the style sheets on them,
 * then has retranslateUi() fill in the texts and connects the dialog's slots last. The widgets
 * belong to the dialog through their Qt parents; the pointers kept here own nothing. Object names
 * tie it together, since both the style selectors and the slot lookup go by them.
 */
#include "Ui_RDSSettingDlg.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Set on the dialog and so in force for its children too. The # selectors match object names, so a
// renamed dialog or title loses its rules without any error.
const char kDialogStyle[] =
    "#RDSSettingDlg{background-color:black;border:1px solid #555;}"
    "#labTitle{border-bottom:1px solid #ccc;background-color:black;color:white;font-size:22px;}"
    "QPushButton{background-color:rgba(0,0,0,155);border-radius:5px;border:1px solid #555;color:white;}"
    "QPushButton:pressed,QPushButton:checked{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    "stop:0 rgba(255,114,2,255),stop:0.33 rgba(255,145,2,255),stop:0.6 rgba(255,197,1,255),"
    "stop:1.0 rgba(255,251,0,255));}";

const char kListStyle[] =
    "QListView{padding:5px;background-color:black;color:white;alternate-background-color:#333;"
    "selection-background-color:transparent;font-size:20px;}"
    "QListView::item:selected{background-color:#6a6ea9;}";

// The list's vertical scroll bar, set on the bar itself.
const char kScrollStyle[] =
    "QScrollBar:vertical{width:40px;margin:40px 0px 40px 0px;background:#555;}"
    "QScrollBar::handle:vertical{border-image:url(:/images/slider_n.png);min-height:40px;}"
    "QScrollBar::handle:vertical:pressed{border-image:url(:/images/slider_h.png);}"
    "QScrollBar::sub-line:vertical{border-image:url(:/images/hd_shang_n.png);height:40px;"
    "subcontrol-position:top;subcontrol-origin:margin;}"
    "QScrollBar::sub-line:vertical:pressed{border-image:url(:/images/hd_shang_h.png);}"
    "QScrollBar::add-line:vertical{border-image:url(:/images/hd_xia_n.png);height:40px;"
    "subcontrol-position:bottom;subcontrol-origin:margin;}"
    "QScrollBar::add-line:vertical:pressed{border-image:url(:/images/hd_xia_h.png);}"
    "QScrollBar::up-arrow:vertical,QScrollBar::down-arrow:vertical{background:none;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#555;}";

} // namespace

void Ui_RDSSettingDlg::setupUi(QDialog *RDSSettingDlg)
{
    // A name the caller has already set is kept, but the background and border rule applies only
    // to the name given here.
    if (RDSSettingDlg->objectName().isEmpty())
        RDSSettingDlg->setObjectName(QStringLiteral("RDSSettingDlg"));
    RDSSettingDlg->resize(300, 400);
    RDSSettingDlg->setStyleSheet(QLatin1String(kDialogStyle));

    verticalLayoutWidget = new QWidget(RDSSettingDlg);
    verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    // The container is not in a layout of the dialog and does not follow a resize, so this size
    // has to match the one given to resize().
    verticalLayoutWidget->setGeometry(QRect(0, 0, 300, 400));
    verticalLayout = new QVBoxLayout(verticalLayoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(8, 5, 8, 10);

    labTitle = new QLabel(verticalLayoutWidget);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setMinimumSize(QSize(0, 46));
    labTitle->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(labTitle);

    listView = new QListView(verticalLayoutWidget);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setStyleSheet(QLatin1String(kListStyle));
    // The sheet's 40px top and bottom margins hold the 40px arrow buttons, so the handle stops
    // short of them.
    listView->verticalScrollBar()->setStyleSheet(QLatin1String(kScrollStyle));
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this the list sheet's alternate-background-color has no effect.
    listView->setAlternatingRowColors(true);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    listView->setViewMode(QListView::ListMode);
    verticalLayout->addWidget(listView);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(0, 10, 0, 0);
    btnOk = new QPushButton(verticalLayoutWidget);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setMinimumSize(QSize(0, 48));
    horizontalLayout->addWidget(btnOk);
    btnCancel = new QPushButton(verticalLayoutWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(QSize(0, 48));
    horizontalLayout->addWidget(btnCancel);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi(RDSSettingDlg);
    // Looks children up by object name, so it has to come after the widgets have been created and
    // named.
    QMetaObject::connectSlotsByName(RDSSettingDlg);
}

// Touches nothing but texts, so it can run again after a language change. The button texts go
// through the translator under the context "RDSSettingDlg"; the title label does not.
void Ui_RDSSettingDlg::retranslateUi(QDialog *RDSSettingDlg)
{
    RDSSettingDlg->setWindowTitle(QString());
    labTitle->setText(QStringLiteral("PTY"));
    btnOk->setText(QCoreApplication::translate("RDSSettingDlg", "Ok"));
    btnCancel->setText(QCoreApplication::translate("RDSSettingDlg", "Cancel"));
}
