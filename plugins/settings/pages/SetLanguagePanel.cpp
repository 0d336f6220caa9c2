/*
 * Lists the languages by name and turns a tap into a stored setting plus a switch event to the
 * application. The name list fills the model and the value list gives the ids; the two are matched
 * by row, so both must keep the same order. The delegate holds the marked row, which setVisible
 * and on_listView_clicked move.
 */
#include "SetLanguagePanel.h"

#include "SetItemListDelegate.h"
#include "SettingWindow.h"
#include "Ui_SetLanguagePanel.h"

#include "AppIdDefine.h"
#include "FlickCharm.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringListModel>

SetLanguagePanel::SetLanguagePanel(QWidget *parent)
    : ZovPanel(parent)
    , ui(new Ui_SetLanguagePanel)
{
    ui->setupUi(this);

    m_delegate = new SetItemListDelegate(this);
    m_delegate->setItemSize(QSize(200, rowHeight(ZovApplication::getAppWindowSize().height())));
    m_delegate->setPixmaps(QPixmap(QStringLiteral(":/images/xuanzhong.png")));

    ui->listView->setItemDelegate(m_delegate);
    m_model = new QStringListModel(GetLanguageNameList(), this);
    ui->listView->setModel(m_model);

    // Kinetic scrolling without snapping to rows.
    m_flickCharm = new FlickCharm(this);
    m_flickCharm->activateOn(ui->listView, 0, QPoint(0, 0));
}

SetLanguagePanel::~SetLanguagePanel()
{
    delete ui;
}

int SetLanguagePanel::rowHeight(int windowHeight)
{
    // A window height of 600 gives 75, cut to 72; 320 gives 40, raised to 42.
    const int height = int(double(windowHeight) / 480.0 * 60.0);
    return qBound(42, height, 72);
}

void SetLanguagePanel::setVisible(bool visible)
{
    ZovPanel::setVisible(visible);
    if (!visible)
        return;
    // The mark follows the language the main program runs in; one it does
    // not list leaves the mark where it was.
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    const int row = GetLanguageValueList().indexOf(app->getCurLanguage());
    if (row >= 0) {
        m_delegate->setSelectedIndex(m_model->index(row, 0));
        // The delegate is not the view, so the view is told to redraw for the mark to move.
        ui->listView->viewport()->update();
    }
}

void SetLanguagePanel::on_listView_clicked(const QModelIndex &index)
{
    // A row past the value list is dropped, so a name without an id does nothing.
    const QList<unsigned> values = GetLanguageValueList();
    if (!index.isValid() || index.row() >= values.size())
        return;
    const unsigned id = values.at(index.row());
    if (SettingWindow *window = SettingWindow::getInstance())
        window->setSettingValue(QStringLiteral("Language"), id);
    m_delegate->setSelectedIndex(index);
    ui->listView->viewport()->update();

    // The switch runs before the tap returns.
    if (ZovApplication *app = ZovApplication::instance()) {
        // The event may live on the stack: sendEvent does not take ownership and returns after
        // delivery.
        ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_LANGUAGE);
        event.setParams(id, 0);
        QCoreApplication::sendEvent(app, &event);
    }
}

void SetLanguagePanel::resizeEvent(QResizeEvent *event)
{
    ZovPanel::resizeEvent(event);
    ui->horizontalLayoutWidget->resize(event->size());
}
