/*
 * Shows a list of strings and records which row the user took. The constructor scales the rows to
 * the application window and gives the list its model, delegate and drag scrolling.
 * setSelectOptions() loads the strings and marks a row; a click or Cancel then stores the result
 * and ends the dialog. The marked row in the delegate, the view's current row and m_selectedIndex
 * are three separate values.
 */
#include "OptionListDialog.h"

#include "FlickCharm.h"
#include "OptionListDelegate.h"
#include "Ui_OptionListDialog.h"
#include "ZovApplication.h"
#include "ZovMainWindow.h"
#include "ZovUIScale.h"

#include <QKeyEvent>
#include <QStringListModel>

OptionListDialog::OptionListDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , m_ui(new Ui_OptionListDialog)
    , m_model(new QStringListModel(this))
{
    m_ui->setupUi(this);
    m_ui->listView->setModel(m_model);

    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet());

    const QSize screen = ZovApplication::getAppWindowSize();
    resize(int(screen.width() * 0.6), int(screen.height() * 0.65));
    // Below a window height of 480 rows are 32 high, otherwise 50 per 480 with a cap of 72: 600
    // gives 62, 720 gives 72.
    const int rowHeight = screen.height() < 480
            ? 32 : qMin(int(float(screen.height()) / 480.0f * 50.0f), 72);

    const float scale = getUIScaleWith800x480();
    setUILayoutMarginsAndSpaceScale(m_ui->horizontalLayout, scale);
    setUIScaleHeight(m_ui->txtTitle, scale);
    setUIScaleSize(m_ui->btnCancel, scale);
    setLayout(m_ui->verticalLayout);

    // The view does not own its delegate, so the dialog is its parent.
    m_delegate = new OptionListDelegate(this);
    m_delegate->setItemSize(QSize(int(screen.width() * 0.6), rowHeight));
    m_ui->listView->setItemDelegate(m_delegate);
    auto *charm = new FlickCharm(this);
    charm->activateOn(m_ui->listView, 0);
}

OptionListDialog::~OptionListDialog()
{
    delete m_ui;
}

void OptionListDialog::setSelectTitle(const QString &title)
{
    m_ui->txtTitle->setText(title);
}

void OptionListDialog::setSelectOptions(const QStringList &options, int index)
{
    m_model->setStringList(options);
    // Needs the new strings in the model first; an index outside them is invalid and marks no row.
    const QModelIndex current = m_model->index(index, 0);
    m_delegate->setSelectedIndex(current);
    m_ui->listView->setCurrentIndex(current);
    m_selectedIndex = index;
}

void OptionListDialog::updateDataList(const QStringList &options)
{
    // setStringList resets the model, which clears the view's current row.
    const int row = m_ui->listView->currentIndex().row();
    m_model->setStringList(options);
    // A row past the new end gives an invalid index, so then no row is current.
    if (row >= 0)
        m_ui->listView->setCurrentIndex(m_model->index(row, 0));
}

// Keys the focused child leaves alone; arrows step the list's current row,
// moving the focus on past either end. Every other key is consumed.
void OptionListDialog::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const int step = listStepOfKey(event->key());
    if (step == 0)
        return;

    QListView *view = m_ui->listView;
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int rows = model->rowCount();
    const QModelIndex current = view->currentIndex();
    if (rows <= 0 || !current.isValid() || current.row() >= rows)
        return;
    const int row = steppedListRow(current.row(), step, rows, ListEnd::Leave);
    if (row < 0)
        focusNextPrevChild(true);
    view->setCurrentIndex(model->index(row, 0));
}

void OptionListDialog::on_listView_clicked(const QModelIndex &index)
{
    // Stored before accept(), because the caller reads it once the dialog has returned.
    m_selectedIndex = index.row();
    accept();
    if (isVisible())
        setVisible(false);
}

void OptionListDialog::on_btnCancel_clicked()
{
    m_selectedIndex = -1;
    reject();
    if (isVisible())
        setVisible(false);
}
