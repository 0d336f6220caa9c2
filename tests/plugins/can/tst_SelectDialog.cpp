/*
 * Drives a SelectDialog as a user would: the tests look up its child widgets by object name, click
 * them, and compare what the getters and widgets report afterwards. Each test gets its dialogs
 * from make(), which records them in m_owned, and cleanup() destroys them after each test function
 * or data row, so no row sees another's state. The window manager handed to the dialogs is shown
 * once in initTestCase() and shared by all tests. The _data functions fill tables whose columns
 * the matching test fetches by name, so both sides must agree on names and types.
 */
#include "DialogTestScreen.h"
#include "volkswagen/SelectDialog.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include <QRegularExpression>
#include <QTest>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include <functional>

// The Volkswagen pages' chooser: its three modes, the slider's bounds and
// steps, the check list's matching, and what showModel returns for Ok,
// Cancel and Back. Modal runs are driven by clicks queued before showModel.
class tst_SelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void form();
    void slider_data();
    void slider();
    void checkList_data();
    void checkList();
    void firstModeHolds_data();
    void firstModeHolds();
    void textMode();
    void results_data();
    void results();
    void screenshots();

private:
    SelectDialog *make();
    static QPushButton *button(SelectDialog *dialog, const char *name)
    {
        // The search is recursive and gives null when no such button exists. firstModeHolds() uses
        // that null as proof that no slider was built; the other callers dereference the result at
        // once.
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    // checkList() compares these by index with the items, so the boxes must come back in item
    // order.
    static QList<QCheckBox *> boxes(SelectDialog *dialog) { return dialog->findChildren<QCheckBox *>(); }

    // A QPointer turns null when its dialog is destroyed, so a test may delete a dialog itself, as
    // textMode() does, and cleanup() skips it.
    QList<QPointer<SelectDialog>> m_owned;
};

// Qt Test runs this once before the tests; if a check fails here, none of them run.
void tst_SelectDialog::initTestCase()
{
    Q_INIT_RESOURCE(vwsettings);
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager *manager = ZovWindowManager::instance();
    // Has to come before show(), because it swallows the next matching message. The test also
    // fails if that message never arrives.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ZovWindowManager::setVisible"));
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Qt Test calls this after each test function and each data row, also after a failed one, so a
// check that returns early leaves no dialog behind.
void tst_SelectDialog::cleanup()
{
    for (const QPointer<SelectDialog> &d : m_owned) {
        if (d) {
            d->setVisible(false);
            delete d;
        }
    }
    m_owned.clear();
}

SelectDialog *tst_SelectDialog::make()
{
    auto *dialog = new SelectDialog(ZovWindowManager::instance());
    m_owned << dialog;
    return dialog;
}

void tst_SelectDialog::form()
{
    SelectDialog *d = make();
    QCOMPARE(d->objectName(), QStringLiteral("SelectDialog"));
    QCOMPARE(d->size(), QSize(600, 320));
    QVERIFY(d->styleSheet().startsWith(QLatin1String("#btnInc,#btnDec{font-size:42px;}")));
    QVERIFY(d->styleSheet().contains(QLatin1String(":/dazhong/set/duigou.png")));
    QCOMPARE(button(d, "btnCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(button(d, "btnOk")->text(), QStringLiteral("Ok"));
    QCOMPARE(button(d, "btnOk")->minimumSize(), QSize(150, 60));
    d->setWindowTitle(QStringLiteral("Speed"));
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("txtTitle"))->text(), QStringLiteral("Speed"));
    // The title goes to the txtTitle label alone; the widget's own window title stays empty.
    QCOMPARE(d->windowTitle(), QString());
    // No mode yet.
    QCOMPARE(d->getCheckedIndex(), -1);
    // -1 and the empty string mean "not in slider mode", just as index -1 means that nothing is
    // checked.
    QCOMPARE(d->getSliderValue(), -1);
    QCOMPARE(d->getSliderValueText(), QString());
    QVERIFY(!d->findChild<QWidget *>(QStringLiteral("widgetContent"))->layout());
    // The pictures the style names are in the bundle.
    QVERIFY(QFile::exists(QStringLiteral(":/dazhong/set/duigou.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/dazhong/set/xuanzekuang.png")));

    d->hideButtons();
    // A child of a hidden widget is never visible, so the dialog must be shown before the checks
    // below mean anything. The visible lineTop proves that the other widgets are hidden by
    // hideButtons().
    d->show();
    QVERIFY(!button(d, "btnOk")->isVisible());
    QVERIFY(!button(d, "btnCancel")->isVisible());
    QVERIFY(!d->findChild<QFrame *>(QStringLiteral("lineBottom"))->isVisible());
    QVERIFY(d->findChild<QFrame *>(QStringLiteral("lineTop"))->isVisible());
}

// Presses are "+" and "-", in order; each press's value display follows.
void tst_SelectDialog::slider_data()
{
    QTest::addColumn<QList<int>>("setup");   // min, max, step, value
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QStringList>("shown");

    // The value 15 is cut to 10 and "+" keeps it there. The four "-" then give 7, 4 and 1, and the
    // last, which would reach -2, is held at 0.
    QTest::newRow("value above max starts at max, + stays, - stops at min")
            << QList<int>{ 0, 10, 3, 15 } << QStringLiteral(" %") << QStringLiteral("10 %")
            << QStringLiteral("+----") << QStringList{ "10 %", "7 %", "4 %", "1 %", "0 %" };
    QTest::newRow("value below min starts at min")
            << QList<int>{ 5, 10, 1, -2 } << QString() << QStringLiteral("5") << QStringLiteral("-++")
            << QStringList{ "5", "6", "7" };
    // 148 + 5 = 153 is lowered to 150. The next "-" counts from there and gives 145, not 148
    // again: steps start from the current value, not from a fixed grid.
    QTest::newRow("step past max is lowered to max")
            << QList<int>{ 20, 150, 5, 148 } << QStringLiteral(" mph") << QStringLiteral("148 mph")
            << QStringLiteral("+-") << QStringList{ "150 mph", "145 mph" };
    QTest::newRow("in range")<< QList<int>{ 30, 240, 10, 60 } << QStringLiteral(" km/h")
                             << QStringLiteral("60 km/h") << QStringLiteral("++") << QStringList{ "70 km/h", "80 km/h" };
}

void tst_SelectDialog::slider()
{
    QFETCH(QList<int>, setup);
    QFETCH(QString, unit);
    QFETCH(QString, start);
    QFETCH(QString, presses);
    QFETCH(QStringList, shown);

    SelectDialog *d = make();
    d->setSliderMode(setup.at(0), setup.at(1), setup.at(2), setup.at(3), unit);
    QCOMPARE(d->getSliderValueText(), start);
    // Takes the number in front of the first blank: "148 mph" gives 148. Without a blank, as in
    // "5", the whole text is used, so a unit in the table has to be empty or start with a blank.
    QCOMPARE(d->getSliderValue(), start.section(QLatin1Char(' '), 0, 0).toInt());
    auto *display = d->findChild<QPushButton *>(QStringLiteral("btnValue"));
    QVERIFY(!display->isEnabled());
    QVERIFY(display->minimumWidth() >= 300);
    d->show();
    QStringList got;
    for (QChar press : presses) {
        QTest::mouseClick(button(d, press == QLatin1Char('+') ? "btnInc" : "btnDec"), Qt::LeftButton);
        got << display->text();
    }
    QCOMPARE(got, shown);
    // last() needs a non-empty list, so each row must have at least one press.
    QCOMPARE(d->getSliderValueText(), shown.last());
    QCOMPARE(d->getSliderValue(), shown.last().section(QLatin1Char(' '), 0, 0).toInt());
    QCOMPARE(d->getCheckedIndex(), -1);
}

void tst_SelectDialog::checkList_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("click");          // -1: no click
    QTest::addColumn<int>("afterClick");

    // Blanks around either text are ignored for the match only. The box itself keeps the raw "  On
    // \t", as checkList() compares its text with the untrimmed item.
    QTest::newRow("match with surrounding blanks")
            << QStringList{ "Off", "  On \t" } << QStringLiteral("On") << 1 << -1 << 1;
    QTest::newRow("current with blanks matches") << QStringList{ "km", "mi" } << QStringLiteral(" mi ") << 1 << -1 << 1;
    QTest::newRow("no match, no click") << QStringList{ "Early", "Medium", "Late" } << QStringLiteral("Never") << -1
                                        << -1 << -1;
    QTest::newRow("click takes the check") << QStringList{ "Early", "Medium", "Late" } << QStringLiteral("Early") << 0
                                           << 2 << 2;
    // Items 0 and 2 both equal "Normal" once trimmed, and the check ends up on 2. The click then
    // moves it to 1.
    QTest::newRow("a later match wins") << QStringList{ "Normal", "Sport", "Normal " } << QStringLiteral("Normal")
                                        << 2 << 1 << 1;
    QTest::newRow("case counts") << QStringList{ "OFF", "Activated" } << QStringLiteral("off") << -1 << 0 << 0;
    QTest::newRow("empty list") << QStringList() << QString() << -1 << -1 << -1;
}

void tst_SelectDialog::checkList()
{
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    QFETCH(int, checked);
    QFETCH(int, click);
    QFETCH(int, afterClick);

    SelectDialog *d = make();
    d->setCheckBoxListMode(items, current, true);
    const QList<QCheckBox *> list = boxes(d);
    QCOMPARE(list.size(), items.size());
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i)->text(), items.at(i));
        QCOMPARE(list.at(i)->focusPolicy(), Qt::StrongFocus);
    }
    QCOMPARE(d->getCheckedIndex(), checked);
    QCOMPARE(d->getSliderValue(), -1);
    QCOMPARE(d->getSliderValueText(), QString());
    d->show();
    if (click >= 0) {
        // A check box may react only on its indicator and label, not over its full width. The
        // click therefore goes 10 pixels from the left edge instead of to the centre, which is the
        // default.
        QTest::mouseClick(list.at(click), Qt::LeftButton, Qt::NoModifier, QPoint(10, list.at(click)->height() / 2));
        // Clicking the checked box of an exclusive group keeps it checked.
        QTest::mouseClick(list.at(click), Qt::LeftButton, Qt::NoModifier, QPoint(10, list.at(click)->height() / 2));
    }
    QCOMPARE(d->getCheckedIndex(), afterClick);
    int checkedCount = 0;
    for (QCheckBox *box : list)
        checkedCount += box->isChecked();
    // Counts the boxes directly, so a second checked box would show even if getCheckedIndex()
    // reported the expected one.
    QCOMPARE(checkedCount, afterClick >= 0 ? 1 : 0);
}

// The first mode call fixes the mode; later ones change nothing.
void tst_SelectDialog::firstModeHolds_data()
{
    QTest::addColumn<int>("first");   // 0 text, 1 list, 2 slider
    for (int first : { 0, 1, 2 })
        QTest::newRow(first == 0 ? "text first" : first == 1 ? "list first" : "slider first") << first;
}

void tst_SelectDialog::firstModeHolds()
{
    QFETCH(int, first);
    SelectDialog *d = make();
    QWidget *content = d->findChild<QWidget *>(QStringLiteral("widgetContent"));
    auto text = [d] { d->setContentText(QStringLiteral("Are you sure?")); };
    auto list = [d] { d->setCheckBoxListMode({ "A", "B" }, QStringLiteral("B"), true); };
    auto slider = [d] { d->setSliderMode(0, 10, 1, 4, QStringLiteral(" S")); };
    // The order must match the numbers of the "first" column: 0 text, 1 list, 2 slider.
    const std::function<void()> modes[] = { text, list, slider };
    modes[first]();
    QLayout *layout = content->layout();
    QVERIFY(layout);
    // Kept to compare with the count after the other two calls: a later mode that added widgets to
    // the same layout would leave the layout pointer unchanged but raise this count.
    const int items = layout->count();
    for (int other = 0; other < 3; ++other) {
        if (other != first)
            modes[other]();
    }
    QCOMPARE(content->layout(), layout);
    QCOMPARE(layout->count(), items);
    QCOMPARE(d->getCheckedIndex(), first == 1 ? 1 : -1);
    QCOMPARE(d->getSliderValue(), first == 2 ? 4 : -1);
    QCOMPARE(d->getSliderValueText(), first == 2 ? QStringLiteral("4 S") : QString());
    QCOMPARE(boxes(d).size(), first == 1 ? 2 : 0);
    QCOMPARE(bool(button(d, "btnInc")), first == 2);
}

void tst_SelectDialog::textMode()
{
    SelectDialog *d = make();
    const QString message = QStringLiteral("Are you sure restore Light settings ?");
    d->setContentText(message);
    QLabel *label = nullptr;
    // The title is a QLabel too, so the message label is picked out by its text.
    for (QLabel *l : d->findChildren<QLabel *>()) {
        if (l->text() == message)
            label = l;
    }
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(d->findChild<QWidget *>(QStringLiteral("widgetContent"))->layout()->contentsMargins(),
             QMargins(20, 20, 20, 20));
    delete d;   // the label is a member: no double delete
}

// What the modal run returns and what the caller then reads.
void tst_SelectDialog::results_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("value");
    // All rows expect the same state: "Late" clicked is index 2, and one step down from 50 is 40.
    // Cancel and Back change only the result, they do not restore the old choice.
    QTest::newRow("Ok") << QStringLiteral("ok") << 1 << 2 << 40;
    QTest::newRow("Cancel") << QStringLiteral("cancel") << 0 << 2 << 40;
    QTest::newRow("Back") << QStringLiteral("back") << 0 << 2 << 40;
}

void tst_SelectDialog::results()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(int, checked);
    QFETCH(int, value);

    // A list and a slider run, the user changing each before closing.
    SelectDialog *list = make();
    list->setCheckBoxListMode({ "Early", "Medium", "Late" }, QStringLiteral("Medium"), true);
    SelectDialog *slider = make();
    slider->setSliderMode(0, 100, 10, 50, QStringLiteral(" %"));
    // Ends the modal run in the way the row names. The Back key goes to the child that has the
    // focus, if there is one, otherwise to the dialog itself.
    auto close = [action](SelectDialog *d) {
        if (action == QLatin1String("ok"))
            button(d, "btnOk")->click();
        else if (action == QLatin1String("cancel"))
            button(d, "btnCancel")->click();
        else
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Back);
    };
    // showModel() blocks until the dialog closes, so the clicks are queued first and run from its
    // event loop. Capturing locals by reference works because they outlive that call.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(list->isVisible());
        boxes(list).at(2)->click();
        close(list);
    });
    QCOMPARE(list->showModel(), result);
    QVERIFY(!list->isVisible());
    QCOMPARE(list->getCheckedIndex(), checked);

    QTimer::singleShot(0, this, [&] {
        button(slider, "btnDec")->click();
        close(slider);
    });
    QCOMPARE(slider->showModel(), result);
    QVERIFY(!slider->isVisible());
    // The value stays as stepped; callers ignore it unless accepted.
    QCOMPARE(slider->getSliderValue(), value);

    // A second showModel while one runs returns -1 at once.
    int nested = 0;
    // nested starts at 0, so the -1 checked below proves that the inner call ran and was refused.
    // The outer run must survive it and still return 1 for Ok.
    QTimer::singleShot(0, this, [&] {
        nested = list->showModel();
        button(list, "btnOk")->click();
    });
    QCOMPARE(list->showModel(), 1);
    QCOMPARE(nested, -1);
}

void tst_SelectDialog::screenshots()
{
    SelectDialog *list = make();
    list->setWindowTitle(QStringLiteral("Interior environment lighting color"));
    list->setCheckBoxListMode({ "OFF", "White", "Orange", "Blue" }, QStringLiteral("Orange"), true);
    list->show();
    QTRY_VERIFY(list->isVisible());
    // Grabbed while the dialog is shown; the pixel checks below use this image after the dialog
    // has been hidden.
    const QImage listImage = list->grab().toImage();
    DialogTestScreen::shot(list, QStringLiteral("SelectDialog-list"));
    list->hide();

    SelectDialog *slider = make();
    slider->setWindowTitle(QStringLiteral("Coming home function"));
    slider->setSliderMode(0, 30, 5, 15, QStringLiteral(" S"));
    slider->show();
    const QImage sliderImage = slider->grab().toImage();
    DialogTestScreen::shot(slider, QStringLiteral("SelectDialog-slider"));

    // The checked box shows the bundle's tick (its yellow), the unchecked
    // ones do not: the check picture is drawn, not the style's default.
    auto yellowPixels = [](const QImage &image, const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 160 && c.blue() < 120;
            }
        }
        return count;
    };
    const QList<QCheckBox *> list4 = boxes(list);
    QCOMPARE(list4.size(), 4);
    // The strip of 46 pixels at the left of the box, in the dialog's coordinates, which are also
    // those of the grabbed image. Cutting it to the dialog's rectangle keeps the pixel reads
    // inside the image.
    auto boxArea = [list](QCheckBox *box) {
        return QRect(box->mapTo(list, QPoint(0, 0)), QSize(46, box->height())).intersected(list->rect());
    };
    // Item 2 is "Orange", the current one, and item 0 is "OFF", which is unchecked.
    QVERIFY(yellowPixels(listImage, boxArea(list4.at(2))) > 20);
    QCOMPARE(yellowPixels(listImage, boxArea(list4.at(0))), 0);
    // grab() works in device pixels, so this size also shows a scale of 1, which reading image
    // pixels at widget coordinates relies on.
    QCOMPARE(sliderImage.size(), QSize(600, 320));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it, as
// done below.
ZOV_TEST_MAIN(tst_SelectDialog)
#include "tst_SelectDialog.moc"
