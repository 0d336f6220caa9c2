/*
 * Drives the programme-type dialog through its list, keys and buttons and watches the ptySelected
 * signal and whether the dialog hides. The window manager is shown once for the whole run, while
 * each test function and each data row gets a newly shown dialog from init() that cleanup()
 * deletes. Moving the selection and choosing are separate: keys and setSelectIndex() just move the
 * current row, while a click on a row or OK reports it and closes the dialog.
 */
#include "RDSSettingDlg.h"

#include "PTYStringListModel.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The programme-type dialog: its 30 rows, the keys, the list's click and the
// OK and Cancel buttons.
class tst_RDSSettingDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rows();
    void keysWrap_data();
    void keysWrap();
    void clickChooses();
    void okAndCancel_data();
    void okAndCancel();

private:
    // Found by object name, so renaming the view in the dialog makes this null, and the callers
    // use it without a check.
    QListView *list() const { return m_dialog->findChild<QListView *>(QStringLiteral("listView")); }
    // Gives -1 while the list has no current row.
    int current() const { return list()->currentIndex().row(); }

    RDSSettingDlg *m_dialog = nullptr;
};

void tst_RDSSettingDlg::initTestCase()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_RDSSettingDlg::init()
{
    m_dialog = new RDSSettingDlg(ZovWindowManager::instance());
    m_dialog->show();
    QVERIFY(m_dialog->isVisible());
}

void tst_RDSSettingDlg::cleanup()
{
    // Deleted here and not at the end of a test, because a failed check returns from the test
    // function early. The parent is the shared window manager, which would otherwise keep the
    // dialog alive into the next row.
    delete m_dialog;
    m_dialog = nullptr;
}

void tst_RDSSettingDlg::rows()
{
    QAbstractItemModel *model = list()->model();
    QVERIFY(qobject_cast<PTYStringListModel *>(model));
    // Rows are numbered 0 to 29 and the row number is the value that ptySelected carries.
    QCOMPARE(model->rowCount(), 30);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("None"));
    QCOMPARE(model->index(10, 0).data().toString(), QStringLiteral("Pop M"));
    QCOMPARE(model->index(29, 0).data().toString(), QStringLiteral("Document"));
    QCOMPARE(model->index(5, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // 30 rows of 42 pixels need 1260 pixels in a dialog 400 high, so the list has to scroll.
    QCOMPARE(model->index(5, 0).data(Qt::SizeHintRole).toSize().height(), 42);
    QVERIFY(!model->index(30, 0).data().isValid());
    QCOMPARE(m_dialog->size(), QSize(300, 400));
    // A scroll bar a finger can hold.
    QCOMPARE(list()->verticalScrollBar()->sizeHint().width(), 40);
    // Hides by itself 5 s after it was shown.
    auto *timer = m_dialog->findChild<QTimer *>(QStringLiteral("autoHideTimer"));
    // init() has just shown the dialog, so the timer must be running without any further action.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);
}

// Left acts as Up and Right as Down; both directions wrap between rows 0 and 29.
void tst_RDSSettingDlg::keysWrap_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("Up on the first row") << 0 << int(Qt::Key_Up) << 29;
    QTest::newRow("Left on the first row") << 0 << int(Qt::Key_Left) << 29;
    QTest::newRow("Down on the last row") << 29 << int(Qt::Key_Down) << 0;
    QTest::newRow("Right in the middle") << 12 << int(Qt::Key_Right) << 13;
    QTest::newRow("Up in the middle") << 12 << int(Qt::Key_Up) << 11;
    QTest::newRow("another key") << 12 << int(Qt::Key_A) << 12;
}

void tst_RDSSettingDlg::keysWrap()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    QSignalSpy chosen(m_dialog, &RDSSettingDlg::ptySelected);
    m_dialog->setSelectIndex(from);
    QCOMPARE(current(), from);
    // The key goes to the dialog and not to the list, so it is the dialog that has to turn it into
    // a move of the current row.
    QTest::keyClick(m_dialog, Qt::Key(key));
    QCOMPARE(current(), to);
    QVERIFY(m_dialog->isVisible());
    // Passing over rows must not report them, nor may setSelectIndex(), since the spy was attached
    // before it.
    QCOMPARE(chosen.count(), 0);
}

void tst_RDSSettingDlg::clickChooses()
{
    QSignalSpy chosen(m_dialog, &RDSSettingDlg::ptySelected);
    // Scrolled first so that row 1 lies in the visible part; visualRect() is in viewport
    // coordinates, which is why the click goes to the viewport.
    list()->scrollTo(list()->model()->index(1, 0));
    const QRect row = list()->visualRect(list()->model()->index(1, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    QVERIFY(!m_dialog->isVisible());
}

void tst_RDSSettingDlg::okAndCancel_data()
{
    QTest::addColumn<int>("select");   // -1: nothing selected
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("emitted");

    QTest::newRow("OK with a row") << 7 << "btnOk" << QList<int>{ 7 };
    // With no row chosen there is nothing to report, yet OK still closes the dialog.
    QTest::newRow("OK without a selection") << -1 << "btnOk" << QList<int>();
    QTest::newRow("Cancel") << 7 << "btnCancel" << QList<int>();
}

void tst_RDSSettingDlg::okAndCancel()
{
    QFETCH(int, select);
    QFETCH(QString, button);
    QFETCH(QList<int>, emitted);

    QSignalSpy chosen(m_dialog, &RDSSettingDlg::ptySelected);
    if (select >= 0)
        m_dialog->setSelectIndex(select);
    m_dialog->findChild<QPushButton *>(button)->click();
    QList<int> got;
    // Collecting the arguments checks the number of signals and their values in one comparison; an
    // empty list means that none was sent.
    for (const QList<QVariant> &args : chosen)
        got << args.at(0).toInt();
    QCOMPARE(got, emitted);
    QVERIFY(!m_dialog->isVisible());
}

ZOV_TEST_MAIN(tst_RDSSettingDlg)
#include "tst_RDSSettingDlg.moc"
