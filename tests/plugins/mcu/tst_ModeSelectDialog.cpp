/*
 * Drives the strip through its public calls: a case fills it with app ids, shows it, steps along
 * the rows and watches for the choice signal. Qt Test runs initTestCase once, to prepare the
 * screen, the icon bundle, the window manager and a short time-out, then init and cleanup around
 * each case and each data row. So every run starts with a new, hidden dialog. The starting row
 * depends on state outside the dialog, the front window and the application's modeApp, which have
 * to be set before the strip is shown.
 */
#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"
#include "carsetting/ModeSelectDialog.h"

#include <QFile>
#include <QIcon>
#include <QResource>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

// The mode-select strip with the icons of the Orvan-L5 bundle from the build
// tree, on the test's clock for the choice.
class tst_ModeSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void rowsAndIds();
    void chosenRow_data();
    void chosenRow();
    void stepping();
    void choiceAfterLastMove();
    void clickOutside();
    void emptyList();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // Looked up by object name, so renaming the view in the dialog makes this null; form() checks
    // for that, rowsAndIds() uses the result directly.
    ZovListView *list() const { return m_dialog->findChild<ZovListView *>(QStringLiteral("listView")); }
    // Puts a window of appId in front; 0: none.
    void showWindow(unsigned appId);

    ModeSelectDialog *m_dialog = nullptr;
    // Owned here and null when no window is up; showWindow() and cleanup() delete it.
    TestWindow *m_window = nullptr;
};

void tst_ModeSelectDialog::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(QResource::registerResource(ZovTest::buildPath(ZOV_ORVAN_L5_RCC)));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    // Static, so one call covers the dialogs that init() creates later. The waits below are built
    // around these 300 ms: 150 is shorter, 400 and 500 are longer.
    ModeSelectDialog::setSelectTimeout(300);
}

void tst_ModeSelectDialog::init()
{
    // chosenRow() changes this value on the shared application, so it is reset before each run; 1
    // stands for no mode app in the data table.
    app()->modeApp = 1;
    m_dialog = new ModeSelectDialog(nullptr);
}

void tst_ModeSelectDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    delete m_window;
    m_window = nullptr;
}

void tst_ModeSelectDialog::showWindow(unsigned appId)
{
    delete m_window;
    m_window = nullptr;
    if (appId) {
        m_window = new TestWindow(appId);
        m_window->setVisible(true);
    }
    // With no window the manager is expected to report 1, not 0. A failed QCOMPARE returns from
    // this helper only, so the calling test runs on, though it is already marked as failed.
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), appId ? appId : 1u);
}

// The fixed form: 740x160, the list's icon mode in one row.
void tst_ModeSelectDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("ModeSelectDialog"));
    QCOMPARE(m_dialog->size(), QSize(740, 160));
    ZovListView *view = list();
    QVERIFY(view);
    QCOMPARE(view->viewMode(), QListView::IconMode);
    QCOMPARE(view->flow(), QListView::LeftToRight);
    QCOMPARE(view->isWrapping(), false);
    QCOMPARE(view->iconSize(), QSize(120, 120));
    QCOMPARE(view->gridSize(), QSize(140, 120));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(m_dialog->styleSheet().contains(QLatin1String("QListView::item::selected{\nbackground:#fff;")));
    QCOMPARE(ModeSelectDialog::getModeIconPath(2), QStringLiteral(":/resources/xbs_honda/mode/mode_music_h.png"));
    QCOMPARE(ModeSelectDialog::getModeIconPath(6), QString());
    // Every icon of the table is in the bundle, both pictures.
    for (unsigned id : { 2u, 3u, 4u, 5u, 7u, 11u, 13u, 612u }) {
        const QString path = ModeSelectDialog::getModeIconPath(id);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The table gives only the _h picture; the other name is derived from it, as
        // mode_music_h.png becomes mode_music_n.png.
        QVERIFY2(QFile::exists(QString(path).replace(QLatin1String("_h.png"), QLatin1String("_n.png"))), qPrintable(path));
    }
}

// Apps without an icon are left out and the rows stay aligned with the ids;
// a second list replaces the first.
void tst_ModeSelectDialog::rowsAndIds()
{
    // Ten ids go in; 6 and 9 have no icon, so eight rows remain in the given order and row 1 is
    // app 2.
    m_dialog->setModeAppList({ 612, 6, 2, 9, 4, 5, 13, 3, 7, 11 });
    QCOMPARE(m_dialog->modeAppIds(), QList<unsigned>({ 612, 2, 4, 5, 13, 3, 7, 11 }));
    QAbstractItemModel *model = list()->model();
    QCOMPARE(model->rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        QVERIFY(model->index(row, 0).data().toString().isEmpty());
        // Normal and selected pictures differ.
        QVERIFY(icon.pixmap(120, QIcon::Normal).toImage() != icon.pixmap(120, QIcon::Selected).toImage());
    }
    m_dialog->setModeAppList({ 3, 6, 2 });
    QCOMPARE(m_dialog->modeAppIds(), QList<unsigned>({ 3, 2 }));
    QCOMPARE(model->rowCount(), 2);
    // The model is refilled, not replaced, so the pointer taken earlier still serves.
    QCOMPARE(list()->model(), model);
}

void tst_ModeSelectDialog::chosenRow_data()
{
    QTest::addColumn<unsigned>("window");
    QTest::addColumn<unsigned>("modeApp");
    QTest::addColumn<int>("row");

    // List: 612, 2, 4, 11, 3.
    QTest::newRow("window in the list") << 4u << 2u << 2;
    // App 27 is looked up as 11, which is row 3. Mode app 2 would give row 1, so the window takes
    // precedence.
    QTest::newRow("mirroring window as 11") << 27u << 2u << 3;
    QTest::newRow("window outside, mode app") << 8u << 3u << 4;
    QTest::newRow("mode app outside the list") << 8u << 7u << 0;
    QTest::newRow("window outside, no mode app") << 8u << 1u << 0;
    QTest::newRow("no window, no mode app") << 0u << 1u << 0;
    QTest::newRow("no window, mode app") << 0u << 612u << 0;
    // 612 sits in row 0, which is also the fallback row; only app 2 in row 1 shows that the mode
    // app is used when there is no window.
    QTest::newRow("no window, music") << 0u << 2u << 1;
}

void tst_ModeSelectDialog::chosenRow()
{
    QFETCH(unsigned, window);
    QFETCH(unsigned, modeApp);
    QFETCH(int, row);
    m_dialog->setModeAppList({ 612, 2, 4, 11, 3 });
    showWindow(window);
    app()->modeApp = modeApp;
    m_dialog->setVisible(true);
    QCOMPARE(m_dialog->currentRow(), row);
    if (QByteArray(QTest::currentDataTag()) == "mirroring window as 11") {
        QTest::qWait(50);
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("mode-select-strip"));
    }
}

// Each step moves one on and wraps after the last row; not while hidden.
void tst_ModeSelectDialog::stepping()
{
    m_dialog->setModeAppList({ 612, 2, 4 });
    m_dialog->modeAppSwitch();
    // No row is current until the strip is shown, and a step while hidden leaves it at -1.
    QCOMPARE(m_dialog->currentRow(), -1);
    m_dialog->setVisible(true);
    QCOMPARE(m_dialog->currentRow(), 0);
    QList<int> rows;
    for (int i = 0; i < 4; ++i) {
        m_dialog->modeAppSwitch();
        rows << m_dialog->currentRow();
    }
    QCOMPARE(rows, QList<int>({ 1, 2, 0, 1 }));
}

// The choice comes one time-out after the last move, then the strip hides.
void tst_ModeSelectDialog::choiceAfterLastMove()
{
    QSignalSpy chosen(m_dialog, &ModeSelectDialog::modeSelectChange);
    m_dialog->setModeAppList({ 612, 2, 4 });
    m_dialog->setVisible(true);
    // The moves come at about 150, 300 and 450 ms. If a move did not restart the 300 ms, the
    // choice would already have come during this loop.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(150);
        m_dialog->modeAppSwitch();
    }
    // 450 ms since it showed, 150 since the last move: nothing yet.
    QVERIFY(chosen.isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(chosen.wait(2000));
    QCOMPARE(chosen.size(), 1);
    // Three steps from row 0 go 1, 2, 0, so the wrap ends on 612.
    QCOMPARE(chosen.at(0).at(0).toUInt(), 612u);
    QVERIFY(!m_dialog->isVisible());
    // Longer than the time-out, so a second choice would show up here.
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(chosen.size(), 1);
}

// A press outside hides the strip; nothing is chosen afterwards.
void tst_ModeSelectDialog::clickOutside()
{
    QSignalSpy chosen(m_dialog, &ModeSelectDialog::modeSelectChange);
    m_dialog->setModeAppList({ 612, 2 });
    m_dialog->setVisible(true);
    QTRY_VERIFY(m_dialog->isVisible());
    QWidget *screen = ZovWindowManager::instance();
    // Sent to the window manager's top left corner, not to the dialog, so the press lands outside
    // the strip.
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(!m_dialog->isVisible());
    QVERIFY(ZovTest::passTimers(500));
    QVERIFY(chosen.isEmpty());
}

// With no apps nothing is selected; the time-out only hides.
void tst_ModeSelectDialog::emptyList()
{
    QSignalSpy chosen(m_dialog, &ModeSelectDialog::modeSelectChange);
    m_dialog->setModeAppList({ 6, 9 });
    QVERIFY(m_dialog->modeAppIds().isEmpty());
    m_dialog->setVisible(true);
    QCOMPARE(m_dialog->currentRow(), -1);
    // With no rows a step must not wrap to row 0.
    m_dialog->modeAppSwitch();
    QCOMPARE(m_dialog->currentRow(), -1);
    QTRY_VERIFY(!m_dialog->isVisible());
    QVERIFY(chosen.isEmpty());
}

ZOV_TEST_MAIN(tst_ModeSelectDialog)
#include "tst_ModeSelectDialog.moc"
