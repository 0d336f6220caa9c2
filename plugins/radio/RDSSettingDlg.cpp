/*
 * Offers the programme types as a list in which the row number is the code, so no mapping table is
 * needed. A click on a row emits ptySelected at once and hides the dialog; the keys move the
 * current row first, and Key_Select then confirms through the same handler as the OK button.
 * Cancel hides without a signal.
 */
#include "RDSSettingDlg.h"

#include "FlickCharm.h"
#include "PTYStringListModel.h"
#include "RDSDecoder.h"
#include "Ui_RDSSettingDlg.h"
#include "ZovApplication.h"
#include "ZovMainWindow.h"

#include <QKeyEvent>
#include <QListView>
#include <QPushButton>

namespace {

// Codes 30 (test) and 31 (alarm) are not offered.
constexpr int kPtyRows = 30;

} // namespace

RDSSettingDlg::RDSSettingDlg(QWidget *parent)
    : ZovDialog(parent, true)
    , ui(new Ui_RDSSettingDlg)
    , model(new PTYStringListModel(this))
{
    // Must run first: the lines below use the widgets it creates.
    ui->setupUi(this);
    // A screen lower than the form: the list gives up the height it lacks.
    const int screenHeight = ZovApplication::getScreenSize().height();
    // A screen height of 0 or less leaves the form at its own size.
    if (screenHeight > 0 && height() > screenHeight) {
        resize(width(), screenHeight);
        ui->verticalLayoutWidget->resize(width(), screenHeight);
    }
    setHideOnClickOutside(true);
    setAutoHideTime(5000, false);
    QStringList names;
    for (int pty = 0; pty < kPtyRows; ++pty)
        names << RDS::ptyDisplayName(pty).trimmed();
    model->setStringList(names);
    ui->listView->setModel(model);
    auto *charm = new FlickCharm(this);
    charm->activateOn(ui->listView);
}

RDSSettingDlg::~RDSSettingDlg()
{
    delete ui;
}

void RDSSettingDlg::setSelectIndex(int index)
{
    // A row outside the model, such as -1, gives an invalid index; with no current row,
    // keyPressEvent ignores the step keys.
    const QModelIndex row = model->index(index, 0);
    ui->listView->setCurrentIndex(row);
    ui->listView->scrollTo(row);
}

void RDSSettingDlg::on_listView_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    emit ptySelected(index.row());
    hide();
}

void RDSSettingDlg::on_btnOk_clicked()
{
    // With nothing selected the dialog closes without a signal.
    const QModelIndexList selected = ui->listView->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        emit ptySelected(selected.first().row());
    hide();
}

void RDSSettingDlg::on_btnCancel_clicked()
{
    hide();
}

void RDSSettingDlg::on_listView_entered(const QModelIndex &index)
{
    Q_UNUSED(index)
}

void RDSSettingDlg::keyPressEvent(QKeyEvent *event)
{
    // Accepted before any test, so even unused keys do not travel on to the parent widget.
    event->accept();
    if (event->key() == Qt::Key_Select) {
        on_btnOk_clicked();
        return;
    }
    const int step = listStepOfKey(event->key());
    const int rows = model->rowCount();
    const QModelIndex current = ui->listView->currentIndex();
    if (step == 0 || rows <= 0 || !current.isValid())
        return;
    ui->listView->setCurrentIndex(model->index(steppedListRow(current.row(), step, rows, ListEnd::Wrap), 0));
}
