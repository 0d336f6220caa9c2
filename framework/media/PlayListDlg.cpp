/*
 * Shows a hideable list of media files read from a database and keeps it in step with disk
 * scanning. The constructor builds the widgets, and half a second later a single-shot timer
 * attaches the model, creates the database reader and loads the first rows. Disk status changes
 * then reload the list or append newer rows and decide whether the busy box shows. The rows are
 * held twice, in m_playList for the owner and in the model for the view, so a change has to reach
 * both.
 */
#include "PlayListDlg.h"

#include "FlickCharm.h"
#include "LoadingDlg.h"
#include "MediaDatabase.h"
#include "PlayListItemDelegate.h"
#include "PlayListModel.h"
#include "TipsDialog.h"
#include "ZovApplication.h"
#include "ZovMainWindow.h"

#include <QKeyEvent>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

const int kInitDelayMs = 500;
const unsigned long kAutoHideMs = 5000;
const unsigned long kNoDiskTipMs = 1500;

const char kStyleSheet[] =
    "PlayListDlg{background:#000;border:none;border-left:2px solid rgb(78, 78, 78);}\n"
    "QListView{padding:5px;}\n"
    "QScrollBar::vertical{ \npadding-top:1px;\npadding-bottom:1px;\nmargin-top:1px;\nmargin-bottom:1px;\n}\n"
    "QScrollBar::handle:vertical{ \nmin-height:50px; \n}\n"
    "QScrollBar::sub-line:vertical{ \nheight:0px; \nsubcontrol-position:top; \n} \n"
    "QScrollBar::add-line:vertical{ \nheight:0px; \nsubcontrol-position:bottom; \n} \n"
    "QScrollBar::add-page:vertical{ \nbackground:transparent; \n} \n"
    "QScrollBar::sub-page:vertical{ \nbackground:transparent; \n} \n\n";

// Whether a mounted disk is still waiting for its scan or being scanned.
bool scanPending()
{
    const QList<DiskDeviceType> disks = FileSystemService::GetMounteDiskTypes();
    for (DiskDeviceType disk : disks) {
        const DiskDeviceStatus status = FileSystemService::GetDiskDeviceStatus(disk);
        if (status == DISK_STATUS_MOUNTED || status == DISK_STATUS_SCANNING)
            return true;
    }
    return false;
}

} // namespace

PlayListDlg::PlayListDlg(MediaFileType type, QWidget *parent)
    : ZovDialog(parent, false)
    , m_type(type)
{
    m_model = new PlayListModel(this);
    m_delegate = new PlayListItemDelegate(type);

    m_initTimer.setSingleShot(true);
    connect(&m_initTimer, &QTimer::timeout, this, &PlayListDlg::onInitUiLogic);
    m_initTimer.start(kInitDelayMs);

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PlayListDlg"));
    resize(400, 400);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString());
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setGeometry(0, 0, 400, 400);
    m_listView->setFocusPolicy(Qt::StrongFocus);
    m_listView->setStyleSheet(QString());
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setTabKeyNavigation(false);
    m_listView->setAlternatingRowColors(false);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setSelectionRectVisible(true);
    // Connects on_listView_clicked by name, so it must run after the view exists as a child called
    // listView; renaming either side breaks the click handling.
    QMetaObject::connectSlotsByName(this);

    setAutoHideTime(kAutoHideMs, false);
    setHideOnClickOutside(true);
}

// The database, the delegate and the no-disk tip have no parent, so they are deleted by hand; the
// model is a child of the dialog and goes with it.
PlayListDlg::~PlayListDlg()
{
    delete m_database;
    delete m_delegate;
    delete m_noDiskDlg;
}

void PlayListDlg::setItemSize(QSize size)
{
    m_delegate->setSizeHit(size);
    int fontSize = 0;
    if (ZovApplication *app = ZovApplication::instance())
        fontSize = int(0.9 * app->getNormalFontSize());
    m_listView->setStyleSheet(QStringLiteral("QListView{font-size:%1px;}").arg(fontSize));
}

QList<QStringList> &PlayListDlg::getPlayList()
{
    return m_playList;
}

int PlayListDlg::getPlayListCount() const
{
    return m_playList.size();
}

QStringList PlayListDlg::getFileInfoFromIndex(int index) const
{
    if (index < 0 || index >= m_playList.size())
        return QStringList() << QString() << QString() << QString();
    return m_playList.at(index);
}

// An index outside the list falls back to the first row: 7 in a list of 5 selects row 0. The
// view's current index and the delegate's highlighted row are separate, so both are set, and the
// viewport is repainted because the delegate does not notify the view.
void PlayListDlg::setSelectIndex(int index)
{
    if (m_playList.isEmpty())
        return;
    if (index < 0 || index >= m_playList.size())
        index = 0;
    const QModelIndex modelIndex = m_model->index(index);
    m_listView->setCurrentIndex(modelIndex);
    m_listView->scrollTo(modelIndex);
    m_delegate->setSelectIndex(index);
    m_listView->viewport()->update();
}

bool PlayListDlg::hasDiskDeviceInserted(bool showTip)
{
    if (FileSystemService::GetMounteDiskCount() > 0)
        return true;
    if (showTip)
        setNoDiskDlgVisible(true);
    return false;
}

// The busy box and the no-disk tip exclude each other: showing one hides the other. The box is a
// child of the panel's parent, so it can appear while the panel itself is hidden.
void PlayListDlg::setLoadingDlgVisible(bool show)
{
    if (!show) {
        if (m_loadingDlg)
            m_loadingDlg->setVisible(false);
        return;
    }
    if (!m_loadingDlg)
        m_loadingDlg = new LoadingDlg(parentWidget());
    if (m_noDiskDlg)
        m_noDiskDlg->setVisible(false);
    m_loadingDlg->setLoadingText(tr("Scanning media files..."));
    m_loadingDlg->setVisible(true);
    m_loadingDlg->raise();
}

void PlayListDlg::setNoDiskDlgVisible(bool show)
{
    if (!show) {
        if (m_noDiskDlg)
            m_noDiskDlg->setVisible(false);
        return;
    }
    if (!m_noDiskDlg) {
        m_noDiskDlg = new TipsDialog(nullptr);
        m_noDiskDlg->setTipsImage(QStringLiteral(":/images/usb.png"));
        m_noDiskDlg->setHideOnClickOutside(true);
    }
    setLoadingDlgVisible(false);
    m_noDiskDlg->setTips(tr("No USB Device Insert!"));
    m_noDiskDlg->setAutoHideTime(kNoDiskTipMs, false);
    m_noDiskDlg->setVisible(true);
    m_noDiskDlg->raise();
}

void PlayListDlg::setVisible(bool visible)
{
    ZovDialog::setVisible(visible);
    if (visible) {
        raise();
        activateWindow();
        // The dialog itself has Qt::NoFocus, so the list has to be given the keyboard focus each
        // time the panel is shown.
        m_listView->setFocus();
    }
}

void PlayListDlg::onLoadFileList()
{
    onRefreshFileList();
}

// Reloads the whole list; until onInitUiLogic has created the database, the result is empty. Only
// a non-empty result hides the busy box, an empty one leaves it as it was for the caller to
// decide.
void PlayListDlg::onRefreshFileList()
{
    m_model->clearPlayListData();
    if (m_database)
        m_database->getMediaList(m_playList);
    else
        m_playList.clear();
    m_model->setPlayListData(m_playList);
    if (!m_playList.isEmpty())
        setLoadingDlgVisible(false);
}

// Asks the database for rows beyond the largest id held: ids 4, 9 and 6 give lastId 9. With no
// rows held, lastId is 0.
void PlayListDlg::onUpdateFileList()
{
    // Rows of several disks come sorted by disk, not by id: the newest row
    // held is the one with the largest id, wherever it stands.
    uint lastId = 0;
    for (const QStringList &row : qAsConst(m_playList))
        lastId = qMax(lastId, row.value(0).toUInt());
    QList<QStringList> rows;
    if (m_database && m_database->getMediaList(rows, int(lastId))) {
        m_playList.append(rows);
        m_model->appendPlayListData(rows);
    }
    if (!m_playList.isEmpty())
        setLoadingDlgVisible(false);
}

// The busy box appears here only when nothing was loaded and some disk is being scanned right now;
// a disk that is merely mounted brings it up through onDiskDeviceStatusChange.
void PlayListDlg::onInitPlayList()
{
    onLoadFileList();
    if (!m_playList.isEmpty())
        return;
    const QList<DiskDeviceType> disks = FileSystemService::GetMounteDiskTypes();
    for (DiskDeviceType disk : disks) {
        if (FileSystemService::GetDiskDeviceStatus(disk) == DISK_STATUS_SCANNING) {
            setLoadingDlgVisible(true);
            break;
        }
    }
}

// The model and delegate are attached before the first load, and playListInited comes last so that
// receivers find getPlayList already filled with whatever was loaded.
void PlayListDlg::onInitUiLogic()
{
    auto *charm = new FlickCharm(this);
    charm->activateOn(m_listView, 1);
    if (!m_database)
        m_database = new MediaDatabase(m_type, MediaDatabase::DB_READ);
    m_listView->setItemDelegate(m_delegate);
    m_listView->setModel(m_model);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_listView->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlayListDlg::onSliderValueChange);
    onInitPlayList();
    emit playListInited();
}

void PlayListDlg::onAutoHideTimeout()
{
}

void PlayListDlg::showLoadingForList()
{
    setLoadingDlgVisible(m_playList.isEmpty());
}

// An unmount reloads the list but does not close the box for an empty list while another disk is
// mounted or scanning. During a scan new rows are appended only while the parent is visible; the
// reload on DISK_STATUS_SCANNED picks up what was skipped.
void PlayListDlg::onDiskDeviceStatusChange(DiskDeviceType device, DiskDeviceStatus status)
{
    switch (status) {
    case DISK_STATUS_UNMOUNTED:
        onRefreshFileList();
        // The busy box waits only for a disk that is still to be scanned.
        if (device == DISK_TYPE_NONE || !scanPending())
            setLoadingDlgVisible(false);
        break;
    case DISK_STATUS_MOUNTED:
        showLoadingForList();
        break;
    case DISK_STATUS_SCANNING:
        if (parentWidget() && parentWidget()->isVisible())
            onUpdateFileList();
        showLoadingForList();
        break;
    case DISK_STATUS_SCANNED:
        onRefreshFileList();
        setLoadingDlgVisible(false);
        break;
    default:
        break;
    }
}

void PlayListDlg::onSliderValueChange(int)
{
    setAutoHideTime(kAutoHideMs, false);
}

void PlayListDlg::on_listView_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The highlight moves before the signal, so a directly connected receiver that calls
    // setSelectIndex itself has the last word.
    m_delegate->setSelectIndex(index.row());
    emit onItemSelected(index.row());
    setVisible(false);
}

// Moves only the view's current row; the delegate's highlight stays where it was and nothing is
// emitted. The event is accepted whatever the key, so it does not propagate to the parent.
void PlayListDlg::keyPressEvent(QKeyEvent *event)
{
    const int count = m_model->rowCount();
    const QModelIndex current = m_listView->currentIndex();
    const int step = listStepOfKey(event->key());
    if (step != 0 && count > 0 && current.isValid()) {
        const int row = steppedListRow(current.row(), step, count, ListEnd::Wrap);
        const QModelIndex next = m_model->index(row);
        m_listView->setCurrentIndex(next);
        m_listView->scrollTo(next);
    }
    event->accept();
}

void PlayListDlg::resizeEvent(QResizeEvent *event)
{
    ZovDialog::resizeEvent(event);
    m_listView->resize(event->size());
}
