/*
 * Runs PlayListDlg against a media database and checks which files it lists, which of its helper
 * dialogs shows and how clicks and keys move the selection. A typical test sets disk slot states
 * with setDisk(), stores rows with scan(), then builds the dialog with makeDialog(), which waits
 * for the first list load. Later changes are fed in by calling onDiskDeviceStatusChange()
 * directly, and the outcome is read back through names(), getPlayListCount() and loadingVisible().
 * The slot table in FileSystemService outlives a single test, so init() unbinds the slots and
 * empties the configuration folder before each one.
 */
#include "LoadingDlg.h"
#include "MediaDatabase.h"
#include "PlayListDlg.h"
#include "PlayListItemDelegate.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "ZovWindowManager.h"
#include "ZovRoot.h"
#include "ZovThread.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Wraps a std::function in a slot, because a SLOT() string connection needs a QObject whose slots
// are known to moc. Being declared in a .cpp file, it also needs the .moc include at the end.
class Job : public QObject
{
    Q_OBJECT

public:
    // Must be set before the thread starts: calling an empty std::function throws.
    std::function<void()> work;

public slots:
    void run() { work(); }
};

// Stores files the way the media scanner does: on a ZovThread.
void scan(DiskDeviceType device, const QStringList &names)
{
    MediaDatabase db(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    QStringList paths;
    // Entry i of paths belongs to entry i of names, so "a.mp3" gets "/media/udisk/p1/a.mp3". The
    // prefix is the same for any device, which leaves the device argument to tell the disks apart.
    for (const QString &name : names)
        paths << QStringLiteral("/media/udisk/p1/") + name;
    QStringList list = names;
    ZovThread thread;
    Job job;
    // The captures are references to locals of scan(), so the job relies on the wait below to keep
    // them alive while it runs.
    job.work = [&] { db.appendMediaList(list, paths, device); };
    thread.connectRunMeoth(&job, SLOT(run()));
    thread.start();
    QVERIFY(thread.wait(30000));
}

// Changes the slot table only through FileSystemService. Tests with a dialog already open call
// onDiskDeviceStatusChange() themselves afterwards, so they decide when the dialog hears of the
// change.
void setDisk(DiskDeviceType type, DiskDeviceStatus status)
{
    FileSystemService::BindDiskMountedDiskPath(type, ZovPath(QStringLiteral("/media/udisk/")));
    FileSystemService::UpdateDiskDeviceScanerStatus(type, status);
}

// Reads the file names through the view's model instead of the dialog's own list, so a mismatch
// between what is held and what is shown gets noticed. A view without a model gives an empty list.
QStringList names(PlayListDlg &dlg)
{
    QStringList list;
    QAbstractItemModel *model = dlg.listView()->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        list << model->index(row, 0).data(Qt::UserRole + 2).toString();
    return list;
}

// The busy dialog may not have been created yet, and a null pointer counts as not visible. A
// hidden parent also makes this false, since isVisible() depends on the ancestors.
bool loadingVisible(PlayListDlg &dlg)
{
    return dlg.loadingDlg() && dlg.loadingDlg()->isVisible();
}

} // namespace

class tst_PlayListDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsFilesOfScannedDisks();
    void scanReportsAppendNewRows();
    void scanOfSecondDiskAppendsOnce();
    void scanReportWithHiddenParentOnlyUpdatesBusyDialog();
    void busyDialogFollowsScan();
    void noDiskTip();
    void clickPicksRow();
    void clickOnEmptyAreaKeepsDialog();
    void arrowKeysWrap();
    void setSelectIndex();

private:
    PlayListDlg *makeDialog(MediaFileType type = MEDIA_FILE_MUSIC);

    // Parent handed to the dialogs under test. It is replaced for each test, and its visibility
    // matters: scan reports are treated differently while it is hidden.
    QWidget *m_parent = nullptr;
};

void tst_PlayListDlg::init()
{
    QDir(ZovPath(QStringLiteral("/data/zovcfg"))).removeRecursively();
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    // Bindings made by an earlier test would otherwise still offer their disks to the next dialog.
    for (int slot = 1; slot <= 10; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    MediaDatabase create(MEDIA_FILE_MUSIC, MediaDatabase::DB_WRITE);
    m_parent = new QWidget;
    m_parent->resize(800, 480);
    m_parent->show();
    // The parent has to be on screen before a dialog is built, or the isVisible() checks on its
    // children would fail.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
}

// Tests do not delete the dialogs they make. Those are built with m_parent as parent, and deleting
// a widget deletes its children.
void tst_PlayListDlg::cleanup()
{
    delete m_parent;
    m_parent = nullptr;
}

// Returns a dialog whose first load has finished. The spy is attached after construction, so this
// relies on playListInited arriving from the event loop and not from inside the constructor. On a
// timeout it just warns and returns the dialog as it is, leaving the caller's comparisons to fail.
PlayListDlg *tst_PlayListDlg::makeDialog(MediaFileType type)
{
    auto *dlg = new PlayListDlg(type, m_parent);
    QSignalSpy inited(dlg, &PlayListDlg::playListInited);
    if (!inited.wait(5000))
        qWarning("play list not initialised");
    return dlg;
}

void tst_PlayListDlg::listsFilesOfScannedDisks()
{
    scan(DISK_TYPE_UDISK, { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") });
    // Four rows are stored in all, but this disk is merely mounted, not scanned, so its row must
    // stay out and the count is 3.
    scan(DISK_TYPE_UDISK2, { QStringLiteral("mounted only.mp3") });
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    setDisk(DISK_TYPE_UDISK2, DISK_STATUS_MOUNTED);

    PlayListDlg *dlg = makeDialog();
    QCOMPARE(dlg->objectName(), QStringLiteral("PlayListDlg"));
    QCOMPARE(dlg->getPlayListCount(), 3);
    QCOMPARE(names(*dlg), (QStringList { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") }));
    // The index counts from 0 and the stored ids from 1, so index 1 gives the row with id 2.
    QCOMPARE(dlg->getFileInfoFromIndex(1), (QStringList { QStringLiteral("2"), QStringLiteral("b.mp3"),
                                                          QStringLiteral("/media/udisk/p1/b.mp3"), QStringLiteral("3") }));
    // An index outside the list, above or below, gives three empty strings, where a real row has
    // four columns.
    QCOMPARE(dlg->getFileInfoFromIndex(3), (QStringList { QString(), QString(), QString() }));
    QCOMPARE(dlg->getFileInfoFromIndex(-1).size(), 3);
    QVERIFY(!loadingVisible(*dlg));
    // Passing true asks for the tip when no disk is found. A disk is present here, so no tip
    // dialog may be created.
    QVERIFY(dlg->hasDiskDeviceInserted(true));
    QVERIFY(!dlg->noDiskDlg());

    dlg->setItemSize(QSize(300, 40));
    QCOMPARE(dlg->listView()->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(300, 40));
    QVERIFY(dlg->listView()->styleSheet().startsWith(QLatin1String("QListView{font-size:")));

    // The disk goes away: its rows go from the list.
    FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    // The slot is unbound before the report, so the dialog finds no disk left when it handles it.
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_UNMOUNTED);
    QCOMPARE(dlg->getPlayListCount(), 0);
    QCOMPARE(names(*dlg), QStringList());
}

void tst_PlayListDlg::scanReportsAppendNewRows()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    scan(DISK_TYPE_UDISK, { QStringLiteral("1.mp3"), QStringLiteral("2.mp3") });
    PlayListDlg *dlg = makeDialog();
    // A disk that is still being scanned already contributes the rows stored so far.
    QCOMPARE(dlg->getPlayListCount(), 2);

    // In a fresh database these rows get ids 3 and 4, directly after the two already held.
    scan(DISK_TYPE_UDISK, { QStringLiteral("3.mp3"), QStringLiteral("4.mp3") });
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    QCOMPARE(names(*dlg), (QStringList { QStringLiteral("1.mp3"), QStringLiteral("2.mp3"), QStringLiteral("3.mp3"),
                                         QStringLiteral("4.mp3") }));
    // The next report asks only for rows after the last one held.
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    QCOMPARE(dlg->getPlayListCount(), 4);
    QCOMPARE(dlg->getPlayList().last().at(0), QStringLiteral("4"));
    QVERIFY(!loadingVisible(*dlg));

    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    // The closing report of the scan must not list the rows a second time.
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    QCOMPARE(dlg->getPlayListCount(), 4);
}

// The SD card (a lower slot than the USB disk) is scanned after the USB disk:
// its rows have the newer ids but are listed first.
void tst_PlayListDlg::scanOfSecondDiskAppendsOnce()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    scan(DISK_TYPE_UDISK, { QStringLiteral("u1.mp3"), QStringLiteral("u2.mp3") });
    setDisk(DISK_TYPE_SDISK, DISK_STATUS_SCANNING);
    scan(DISK_TYPE_SDISK, { QStringLiteral("s1.mp3"), QStringLiteral("s2.mp3") });
    PlayListDlg *dlg = makeDialog();
    QCOMPARE(dlg->getPlayListCount(), 4);

    // The rows u1 and u2 have ids 1 and 2, s1 and s2 have 3 and 4, and s3 gets 5. With the SD card
    // listed first, the last row held is u2 with id 2, so fetching everything after that id would
    // bring s1 and s2 in again. The newest id held, 4, is the right starting point.
    scan(DISK_TYPE_SDISK, { QStringLiteral("s3.mp3") });
    dlg->onDiskDeviceStatusChange(DISK_TYPE_SDISK, DISK_STATUS_SCANNING);
    dlg->onDiskDeviceStatusChange(DISK_TYPE_SDISK, DISK_STATUS_SCANNING);
    QStringList held = names(*dlg);
    // Sorted because this test checks for missing and doubled rows, not for the place where s3 is
    // put.
    held.sort();
    QCOMPARE(held, (QStringList { QStringLiteral("s1.mp3"), QStringLiteral("s2.mp3"), QStringLiteral("s3.mp3"),
                                  QStringLiteral("u1.mp3"), QStringLiteral("u2.mp3") }));
    QCOMPARE(dlg->getPlayListCount(), 5);
}

void tst_PlayListDlg::scanReportWithHiddenParentOnlyUpdatesBusyDialog()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    PlayListDlg *dlg = makeDialog();
    QCOMPARE(dlg->getPlayListCount(), 0);
    m_parent->hide();
    scan(DISK_TYPE_UDISK, { QStringLiteral("new.mp3") });
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    QCOMPARE(dlg->getPlayListCount(), 0);
    QVERIFY(dlg->loadingDlg());
    // A child of a hidden parent is never isVisible(), so isHidden() is used: it tells whether the
    // dialog itself was hidden.
    QVERIFY(!dlg->loadingDlg()->isHidden());

    m_parent->show();
    // The row stored while the parent was hidden is not lost. The next report with the parent
    // shown picks it up, and a list with content ends the wait.
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    QCOMPARE(dlg->getPlayListCount(), 1);
    QVERIFY(!loadingVisible(*dlg));
}

// Walks one dialog through a series of reports. The busy dialog shows while a disk is mounted or
// scanning and the list is empty, and goes once the scan ends, the disk is gone or rows are
// listed.
void tst_PlayListDlg::busyDialogFollowsScan()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNING);
    PlayListDlg *dlg = makeDialog();
    QVERIFY2(loadingVisible(*dlg), "scan running and nothing listed");
    QCOMPARE(dlg->loadingDlg()->parentWidget(), m_parent);
    QCOMPARE(dlg->loadingDlg()->findChild<QLabel *>(QStringLiteral("txtLoad"))->text(),
             QStringLiteral("Scanning media files..."));
    // The busy dialog animates while shown.
    QLabel *image = dlg->loadingDlg()->findChild<QLabel *>(QStringLiteral("loadingImage"));
    // QTRY_VERIFY keeps the event loop running while it polls, which lets the animation set its
    // first frame.
    QTRY_VERIFY(image->styleSheet().startsWith(QLatin1String("border-image:url(:/images/")));

    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    QVERIFY(loadingVisible(*dlg));
    dlg->onDiskDeviceStatusChange(DISK_TYPE_NONE, DISK_STATUS_UNMOUNTED);
    QVERIFY(!loadingVisible(*dlg));

    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    QVERIFY(loadingVisible(*dlg));
    // A scan that found nothing ends the wait too.
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    QVERIFY(!loadingVisible(*dlg));
    QCOMPARE(dlg->getPlayListCount(), 0);

    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    QVERIFY(loadingVisible(*dlg));
    scan(DISK_TYPE_UDISK, { QStringLiteral("x.mp3") });
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    QVERIFY(!loadingVisible(*dlg));
    QCOMPARE(dlg->getPlayListCount(), 1);
    dlg->onDiskDeviceStatusChange(DISK_TYPE_UDISK, DISK_STATUS_MOUNTED);
    // With one row already listed, a mounted report must not cover the list again.
    QVERIFY(!loadingVisible(*dlg));
}

void tst_PlayListDlg::noDiskTip()
{
    // The tip has no parent: it goes under the window manager's central widget.
    ZovWindowManager::instance()->show();
    PlayListDlg *dlg = makeDialog();
    // No slot is bound after init(). With false the call just answers the question; with true,
    // below, it also creates and shows the tip.
    QVERIFY(!dlg->hasDiskDeviceInserted(false));
    QVERIFY(!dlg->noDiskDlg());
    QVERIFY(!dlg->hasDiskDeviceInserted(true));
    QVERIFY(dlg->noDiskDlg());
    QVERIFY(dlg->noDiskDlg()->isVisible());
    QCOMPARE(dlg->noDiskDlg()->findChild<QLabel *>(QStringLiteral("txtTips"))->text(),
             QStringLiteral("No USB Device Insert!"));
    // The busy dialog and the tip exclude each other: showing either one hides the other, checked
    // here in both directions.
    dlg->setLoadingDlgVisible(true);
    QVERIFY(!dlg->noDiskDlg()->isVisible());
    QVERIFY(loadingVisible(*dlg));
    dlg->setNoDiskDlgVisible(true);
    QVERIFY(!loadingVisible(*dlg));
    // Nothing hides the tip from here on, so it has to close by itself within the five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->noDiskDlg()->isVisible(), 5000);
}

void tst_PlayListDlg::clickPicksRow()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    scan(DISK_TYPE_UDISK, { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") });
    PlayListDlg *dlg = makeDialog();
    // The dialog is shown first so that the view is laid out and visualRect() returns a real area
    // to click.
    dlg->setVisible(true);
    QSignalSpy picked(dlg, &PlayListDlg::onItemSelected);
    QListView *view = dlg->listView();
    const QRect rect = view->visualRect(view->model()->index(1, 0));
    // visualRect() is in viewport coordinates, so the click has to be sent to the viewport and not
    // to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toInt(), 1);
    QCOMPARE(dlg->itemDelegate()->selectIndex(), 1);
    // Picking a row emits its number once, marks it in the delegate and closes the dialog.
    QVERIFY(!dlg->isVisible());
}

void tst_PlayListDlg::clickOnEmptyAreaKeepsDialog()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    scan(DISK_TYPE_UDISK, { QStringLiteral("a.mp3") });
    PlayListDlg *dlg = makeDialog();
    dlg->setVisible(true);
    QSignalSpy picked(dlg, &PlayListDlg::onItemSelected);
    // The point is far below the single row, so no valid index lies under it: no pick is emitted
    // and the dialog stays open.
    QTest::mouseClick(dlg->listView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 350));
    QCOMPARE(picked.size(), 0);
    QVERIFY(dlg->isVisible());
}

void tst_PlayListDlg::arrowKeysWrap()
{
    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    scan(DISK_TYPE_UDISK, { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") });
    PlayListDlg *dlg = makeDialog();
    dlg->setVisible(true);
    dlg->setSelectIndex(2);
    QCOMPARE(dlg->listView()->currentIndex().row(), 2);

    // Keys are sent to the dialog, not the view. From row 2, the last of three, Down wraps to 0
    // and Up wraps back to 2. Left then moves like Up to 1, and Right like Down to 2.
    QTest::keyClick(dlg, Qt::Key_Down);
    QCOMPARE(dlg->listView()->currentIndex().row(), 0);
    QTest::keyClick(dlg, Qt::Key_Up);
    QCOMPARE(dlg->listView()->currentIndex().row(), 2);
    QTest::keyClick(dlg, Qt::Key_Left);
    QCOMPARE(dlg->listView()->currentIndex().row(), 1);
    QTest::keyClick(dlg, Qt::Key_Right);
    QCOMPARE(dlg->listView()->currentIndex().row(), 2);
    // A key other than the arrows leaves the current row alone.
    QTest::keyClick(dlg, Qt::Key_A);
    QCOMPARE(dlg->listView()->currentIndex().row(), 2);
    QCOMPARE(dlg->itemDelegate()->selectIndex(), 2);
}

void tst_PlayListDlg::setSelectIndex()
{
    PlayListDlg *empty = makeDialog();
    // With no rows there is nothing to select, so the delegate keeps -1 and the view has no
    // current index.
    empty->setSelectIndex(3);
    QCOMPARE(empty->itemDelegate()->selectIndex(), -1);
    QVERIFY(!empty->listView()->currentIndex().isValid());

    setDisk(DISK_TYPE_UDISK, DISK_STATUS_SCANNED);
    scan(DISK_TYPE_UDISK, { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                            QStringLiteral("5") });
    PlayListDlg *dlg = makeDialog();
    // With five rows the valid range is 0 to 4. Values outside it, here -1 and 5, fall back to the
    // first row, while 4 is taken as it is.
    dlg->setSelectIndex(-1);
    QCOMPARE(dlg->itemDelegate()->selectIndex(), 0);
    QCOMPARE(dlg->listView()->currentIndex().row(), 0);
    dlg->setSelectIndex(4);
    QCOMPARE(dlg->itemDelegate()->selectIndex(), 4);
    dlg->setSelectIndex(5);
    QCOMPARE(dlg->itemDelegate()->selectIndex(), 0);
}

ZOV_TEST_MAIN(tst_PlayListDlg)

#include "tst_PlayListDlg.moc"
