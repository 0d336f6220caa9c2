/*
 * Drives real option list dialogs with keys and clicks on top of the shown window manager, and
 * lets the row painter draw into an image whose pixels are then read. initTestCase() prepares the
 * screen and the manager once, make() builds a filled dialog for a test, and cleanup() destroys it
 * afterwards. A choice shows up in three places, the view's current index, the delegate's row and
 * the dialog's own index, and the tests check that they agree. showModel() blocks until the dialog
 * closes, so tests using it queue their input beforehand with a zero timer.
 */
#include "DialogTestScreen.h"
#include "OptionListDelegate.h"
#include "OptionListDialog.h"
#include "TestHostApp.h"

#include <QTest>

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>

// Option list dialog and its row painter, once per screen class.
class tst_OptionListDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sizedForScreen();
    void optionsAndSelection();
    void updateKeepsChoice();
    void arrowKeys_data();
    void arrowKeys();
    void escapeAndBackDoNotClose_data();
    void escapeAndBackDoNotClose();
    void clickChoosesRow();
    void cancelGivesMinusOne();
    void delegatePaintsSelectionAndSeparator();
    void screenshot();

private:
    OptionListDialog *make(const QStringList &options = { "Low", "Middle", "High" }, int index = 0);
    // QPointer turns null when a dialog is destroyed elsewhere, so cleanup() cannot delete it a
    // second time.
    QList<QPointer<OptionListDialog>> m_owned;
};

void tst_OptionListDialog::initTestCase()
{
    // The screen has to be set up before the first call of the manager's instance().
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    // Must be announced before show(). Qt Test fails the function if an announced message does not
    // arrive.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ZovWindowManager::setVisible"));
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Runs after every test function and every data row, also when a check failed half way, so no
// dialog stays open for the next one.
void tst_OptionListDialog::cleanup()
{
    for (const QPointer<OptionListDialog> &d : m_owned) {
        if (d) {
            d->setVisible(false);
            delete d;
        }
    }
    m_owned.clear();
}

// The dialog gets no parent here; m_owned keeps it for cleanup(). `index` is the row marked at the
// start.
OptionListDialog *tst_OptionListDialog::make(const QStringList &options, int index)
{
    auto *d = new OptionListDialog;
    m_owned << d;
    d->setSelectTitle(QStringLiteral("Fan speed"));
    d->setSelectOptions(options, index);
    return d;
}

void tst_OptionListDialog::sizedForScreen()
{
    OptionListDialog *d = make();
    const QSize screen = DialogTestScreen::size();
    // Both sides are cut to whole pixels: 1024 * 0.6 = 614.4 gives 614, and 600 * 0.65 gives 390.
    QCOMPARE(d->size(), QSize(int(screen.width() * 0.6), int(screen.height() * 0.65)));

    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    auto *delegate = qobject_cast<OptionListDelegate *>(view->itemDelegate());
    QVERIFY(delegate);
    // An empty option and an invalid index will do, as the height comes from the item size set on
    // the delegate and not from the row.
    const int rowHeight = delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();

    // The screen classes' rows, as a person sees them.
    if (screen == QSize(1024, 600)) {
        QCOMPARE(d->size(), QSize(614, 390));
        QCOMPARE(rowHeight, 62);
    } else if (screen == QSize(800, 480)) {
        QCOMPARE(d->size(), QSize(480, 312));
        QCOMPARE(rowHeight, 50);
    } else if (screen == QSize(400, 240)) {
        QCOMPARE(rowHeight, 32);
    } else if (screen == QSize(1280, 720)) {
        QCOMPARE(rowHeight, 72);
    }

    // Lengths are given for 800x480 and then scaled and cut to whole pixels. A scale of 1.25 would
    // make the button 200x65.
    const float scale = getUIScaleWith800x480FromSize(screen);
    auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QCOMPARE(cancel->minimumSize(), QSize(int(160 * scale), int(52 * scale)));
    // Equal minimum and maximum fix the size, so the layout cannot stretch the button.
    QCOMPARE(cancel->maximumSize(), cancel->minimumSize());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    auto *title = d->findChild<QLabel *>(QStringLiteral("txtTitle"));
    QCOMPARE(title->height(), int(52 * scale));
    QCOMPARE(title->text(), QStringLiteral("Fan speed"));

    // The content fills the dialog and the dialog stands in the middle.
    d->show();
    QTRY_COMPARE(view->parentWidget(), static_cast<QWidget *>(d));
    QCOMPARE(cancel->geometry().bottom() < d->height(), true);
    // make() passed no parent, yet by now the dialog must have one, and it is centred in that.
    QCOMPARE(d->geometry().center(), d->parentWidget()->rect().center());
}

void tst_OptionListDialog::optionsAndSelection()
{
    OptionListDialog *d = make({ "a", "b", "c" }, 2);
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    auto *delegate = qobject_cast<OptionListDelegate *>(view->itemDelegate());
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->currentIndex().row(), 2);
    // The delegate paints the mark from its own row, so it has to follow the view's current index.
    QCOMPARE(delegate->selectedRow(), 2);
    QCOMPARE(d->getSelectedIndex(), 2);

    // An index that is no row marks nothing, yet is reported until a choice.
    d->setSelectOptions({ "a", "b" }, 7);
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(delegate->selectedRow(), -1);
    QCOMPARE(d->getSelectedIndex(), 7);
}

void tst_OptionListDialog::updateKeepsChoice()
{
    OptionListDialog *d = make({ "a", "b", "c" }, 1);
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    auto *delegate = qobject_cast<OptionListDelegate *>(view->itemDelegate());
    // Only the texts are replaced. Row 1 stays chosen although it now reads "y" instead of "b",
    // and the extra fourth row does not matter.
    d->updateDataList({ "x", "y", "z", "w" });
    QCOMPARE(view->model()->rowCount(), 4);
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("x"));
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(delegate->selectedRow(), 1);
    QCOMPARE(d->getSelectedIndex(), 1);
}

void tst_OptionListDialog::arrowKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");           // current row after, -1 none
    QTest::addColumn<bool>("focusOnCancel");
    // Down and Right go forward, Up and Left go back. A step past either end leaves no current row
    // and moves the focus to Cancel.
    QTest::newRow("down on last row") << 2 << int(Qt::Key_Down) << -1 << true;
    QTest::newRow("up on first row") << 0 << int(Qt::Key_Up) << -1 << true;
    QTest::newRow("right on first row") << 0 << int(Qt::Key_Right) << 1 << false;
    QTest::newRow("down in the middle") << 1 << int(Qt::Key_Down) << 2 << false;
    QTest::newRow("left in the middle") << 1 << int(Qt::Key_Left) << 0 << false;
}

void tst_OptionListDialog::arrowKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(bool, focusOnCancel);

    OptionListDialog *d = make({ "a", "b", "c" }, start);
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    d->show();
    // Without an active window no widget gets keyboard focus, and the wait below would time out.
    QApplication::setActiveWindow(ZovWindowManager::instance());
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());

    QTest::keyClick(view, Qt::Key(key));
    // An invalid index has row -1, which is how "none" in the data is matched.
    QCOMPARE(view->currentIndex().row(), row);
    QCOMPARE(cancel->hasFocus(), focusOnCancel);
    QVERIFY(d->isVisible());
}

void tst_OptionListDialog::escapeAndBackDoNotClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onCancel");
    QTest::newRow("escape in list") << int(Qt::Key_Escape) << false;
    QTest::newRow("back in list") << int(Qt::Key_Back) << false;
    QTest::newRow("home in list") << int(Qt::Key_Home) << false;
    QTest::newRow("escape on cancel") << int(Qt::Key_Escape) << true;
    QTest::newRow("back on cancel") << int(Qt::Key_Back) << true;
}

void tst_OptionListDialog::escapeAndBackDoNotClose()
{
    QFETCH(int, key);
    QFETCH(bool, onCancel);
    OptionListDialog *d = make();
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    int result = -2;
    // Queued first, because showModel() returns only after the dialog has closed; the lambda runs
    // inside its event loop. Capturing by reference works since the locals live until then.
    QTimer::singleShot(0, this, [&] {
        QWidget *target = onCancel ? static_cast<QWidget *>(cancel) : view;
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        // A failure here leaves just the lambda; the checks after showModel() still run.
        QVERIFY(d->isVisible());
        // The keys are expected to change nothing, so Cancel is what ends showModel().
        cancel->click();
    });
    result = d->showModel();
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!d->isVisible());
    // Row 0 was marked at the start, but cancelling replaces it with -1.
    QCOMPARE(d->getSelectedIndex(), -1);
}

void tst_OptionListDialog::clickChoosesRow()
{
    OptionListDialog *d = make({ "a", "b", "c" }, 0);
    auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
    QTimer::singleShot(0, this, [&] {
        // The row's rectangle is worked out once the dialog is up and laid out. It is in viewport
        // coordinates, hence the click on the viewport and not on the view.
        const QRect r = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    });
    QCOMPARE(d->showModel(), int(QDialog::Accepted));
    QCOMPARE(d->getSelectedIndex(), 1);
    QVERIFY(!d->isVisible());
}

void tst_OptionListDialog::cancelGivesMinusOne()
{
    OptionListDialog *d = make({ "a", "b" }, 1);
    auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QTimer::singleShot(0, cancel, &QPushButton::click);
    QCOMPARE(d->showModel(), int(QDialog::Rejected));
    // The index given at the start was 1. A caller can tell a cancelled dialog from this value
    // alone.
    QCOMPARE(d->getSelectedIndex(), -1);
    QVERIFY(!d->isVisible());
}

void tst_OptionListDialog::delegatePaintsSelectionAndSeparator()
{
    QStringListModel model({ "one", "two" });
    OptionListDelegate delegate;
    delegate.setItemSize(QSize(200, 40));
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(1, 0)), QSize(200, 40));
    delegate.setSelectedIndex(model.index(1, 0));
    QCOMPARE(delegate.selectedRow(), 1);
    // An invalid index takes the mark away again, so the painting below shows a plain row.
    delegate.setSelectedIndex(QModelIndex());
    QCOMPARE(delegate.selectedRow(), -1);

    QImage image(200, 40, QImage::Format_ARGB32);
    // Black ground and a white pen let the checks below work on the red channel alone: near 0 is
    // untouched, above 200 is text.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 40);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();

    // Separator along the bottom: grey in the middle, black at the ends.
    const QColor middle = image.pixelColor(100, 39);
    // Between 61 and 119 the line is clearly there but still darker than the text.
    QVERIFY2(middle.red() > 60 && middle.red() < 120, qPrintable(middle.name()));
    QVERIFY(image.pixelColor(0, 39).red() < 10);
    // Text drawn in the pen's colour, centred.
    bool text = false;
    // Looks for one bright pixel in the middle 40x20 of the row. Text set to the left edge would
    // not be required to reach this area.
    for (int x = 80; x < 120 && !text; ++x) {
        for (int y = 10; y < 30 && !text; ++y)
            text = image.pixelColor(x, y).red() > 200;
    }
    QVERIFY(text);
    // No selection image on this machine: nothing under the chosen row.
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
}

// Compares nothing itself; it sets up a typical dialog and hands the manager's window to shot()
// for a picture.
void tst_OptionListDialog::screenshot()
{
    OptionListDialog *d = make({ "Low", "Middle", "High", "Auto" }, 1);
    // A dark skin as the unit has, given by the screen behind the dialog.
    ZovWindowManager::instance()->centralWidget()->setStyleSheet(QStringLiteral("#OptionListDialog{background:#202428;border:1px solid #555;}"
                                      "QLabel,QListView{color:#fff;font-size:22px;background:transparent;}"));
    d->show();
    // Layout and painting that are still queued are carried out before the picture is taken.
    QCoreApplication::processEvents();
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("OptionListDialog"));
}

ZOV_TEST_MAIN(tst_OptionListDialog)
#include "tst_OptionListDialog.moc"
