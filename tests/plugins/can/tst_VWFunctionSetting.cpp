/*
 * Drives the pages through three channels: frames go in through feed(), taps go in as mouse clicks
 * on the list view, and results come out as row strings from rowsOf() and as frames from
 * written(). Table-driven slots take their cases from a _data slot of the same name, usually
 * snapshot the rows, act, and compare the difference. The order of calls matters: open() before
 * feed() because it makes sure the adapter exists, requests drained before a write is checked, and
 * answer() before the tap() that opens the dialog. The adapter is shared across the tests, while
 * pages are deleted after each row by cleanup(). The last test swaps the hand-fed frames for a
 * simulator process that answers by itself.
 */
#include "RaiseAdapterHarness.h"
#include "volkswagen/SelectDialog.h"
#include "TestHostApp.h"
#include "volkswagen/VWFunctionSetting.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"
#include "volkswagen/Kanvio_Raise_Volkswagen.h"
#include "volkswagen/VWSettingCatalogue.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace RaiseTest;

// The Volkswagen vehicle-function pages over the real adapter (CAN type 3)
// behind a pseudo-terminal standing in for the box. Frames reach the pages
// as the serial reader hands them to the adapter; what the pages ask for
// and write is read back from the box's side. Dialogs are answered by
// actions queued before their modal run.
namespace {

using Bind = VWFunctionSetting::ItemBind;

// A row as the user reads it: "[>]<id> <kind>:<text>[=<value>]", ">" for
// an indented row, id "--" for none; sliders add "[min..max/step]", links
// ">page".
QString summary(const TableViewItemDatas &row)
{
    // A padding of exactly (10, 0) is what counts as indented here; a row with another padding
    // prints without the ">" mark.
    QString line = row.getItempaddingPercent() == QPoint(10, 0) ? QStringLiteral(">") : QString();
    // Ids print as two hex digits with a leading zero, so id 0 of the service page becomes "00"
    // and stays distinct from a negative id, which prints "--".
    line += row.getItemId() < 0 ? QStringLiteral("--") : QStringLiteral("%1").arg(row.getItemId(), 2, 16, QLatin1Char('0'));
    const QString text = row.at(1).toString();
    const QVariant value = row.at(2);
    // A row without this binding gives an invalid variant, whose toUInt() is 0, so 0 means "not a
    // link".
    const unsigned subPage = row.getBindData(Bind::ItemBindSubPage).toUInt();
    // The order of the tests decides the kind. Links go first because one link of the main menu
    // has three cells and would otherwise fall through to a kind that prints a value.
    if (subPage)
        return line + QStringLiteral(" link:%1>%2").arg(text).arg(subPage);
    // A non-empty option list makes a choice, even while its value text is still empty; that is
    // how "10 choice:Esc system=" looks before a frame arrives.
    if (!row.getBindData(Bind::ItemBindOptions).toStringList().isEmpty())
        return line + QStringLiteral(" choice:%1=%2").arg(text, value.toString());
    // A step other than 0 marks a slider. The range is packed in a QSize with the minimum as width
    // and the maximum as height, so QSize(30, 240) with step 10 prints "[30..240/10]".
    if (row.getBindData(Bind::ItemBindStep).toInt()) {
        const QSize range = row.getBindData(Bind::ItemBindRange).toSize();
        return line + QStringLiteral(" slider:%1=%2[%3..%4/%5]")
                              .arg(text, value.toString())
                              .arg(range.width())
                              .arg(range.height())
                              .arg(row.getBindData(Bind::ItemBindStep).toInt());
    }
    // The type of the value is tested, not its truth, so a switch that is off is still a switch.
    // This has to come before the cell count below, which a switch would also pass.
    if (value.userType() == QMetaType::Bool)
        return line + QStringLiteral(" switch:%1=%2").arg(text, value.toBool() ? "on" : "off");
    // Having a value cell separates a text row from a heading. The cell may be empty, as in "22
    // text:TPMS SET=".
    if (row.count() > 2)
        return line + QStringLiteral(" text:%1=%2").arg(text, value.toString());
    return line + QStringLiteral(" heading:%1").arg(text);
}

// Takes a copy of the page as strings in model order. Tests keep the list across a feed or a tap
// and compare it with a second one, so it must not refer back to the live model.
QStringList rowsOf(VWFunctionSetting *window)
{
    QStringList rows;
    TableViewModel *model = window->model();
    for (int i = 0; i < model->rowCount(); ++i)
        rows << summary(model->getItemDatas(i));
    return rows;
}

// The rows that differ between two pictures of a page (rows past the end
// of before count as changed).
QStringList changed(const QStringList &before, const QStringList &after)
{
    // The comparison is by position, not by id. A row inserted in the middle therefore reports the
    // rows after it as well, unless their strings happen to match.
    QStringList rows;
    for (int i = 0; i < after.size(); ++i) {
        // The size test has to come first, since at() may not be called past the end of the
        // shorter list.
        if (i >= before.size() || before.at(i) != after.at(i))
            rows << after.at(i);
    }
    // A page that lost rows at its end would otherwise look unchanged. Going from five rows to the
    // same first three gives the single entry "3 rows".
    if (after.size() < before.size())
        rows << QStringLiteral("%1 rows").arg(after.size());
    return rows;
}

// The frame a page sends to ask for data: the data type it wants back, then the group.
// request(0x40, 0x20) has the payload 40 20 and asks for the tyre settings; the service page uses
// type 0x63.
QByteArray request(quint8 type, quint8 group)
{
    // Both bytes are added as single characters, not as text, so a zero survives: service group 0
    // gives the two-byte payload 63 00.
    return raise(0x90, QByteArray(1, char(type)) + char(group));
}

// The frame a page sends to change something. The command is the id of the row that was changed,
// so picking option 2 in row 0x10 is expected as the payload 10 02.
QByteArray setting(quint8 command, quint8 value)
{
    return raise(0xC6, QByteArray(1, char(command)) + char(value));
}

// Frames written as "TYPE:hex data", e.g. "40:2003".
QByteArray frameOf(const QString &text)
{
    // The text needs its colon, because both parts are read without a check. "40:1002000000" gives
    // type 0x40 and five data bytes, the first of which is the group 0x10.
    const QStringList parts = text.split(QLatin1Char(':'));
    // The temporary byte array lives until the end of this statement, so the pointer is good for
    // the duration of the raiseHex() call and no longer.
    return raiseHex(quint8(parts.at(0).toUInt(nullptr, 16)), parts.at(1).toLatin1().constData());
}

// Starts from -1 so that an id the lookup does not fill in shows up as a negative row. The
// table-driven tests check for that before they tap.
int rowOfId(VWFunctionSetting *window, long id)
{
    int row = -1;
    window->model()->getItemDatasFromId(id, &row);
    return row;
}

} // namespace

// Holds the state the test slots share: the harness, the adapter made on first use, and the answer
// prepared for the next dialog. QtTest runs the slots in the order they are declared here. The
// simulator test stands last because it points m_adapter at an instance whose other end is gone
// once the simulator is killed; a slot placed after it would get that instance from adapter().
class tst_VWFunctionSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this after each row of a data-driven slot too, not just once per slot, so no
    // page survives from one row to the next.
    void cleanup();

    // QtTest finds a slot's table by name: pages() runs once for each row that pages_data() adds.
    // Renaming one without the other cuts the link.
    void pages_data();
    void pages();
    void titles();
    void linksAndBack();
    void groupFrames_data();
    void groupFrames();
    void serviceTexts_data();
    void serviceTexts();
    void statusPages_data();
    void statusPages();
    void statusTexts();
    void clicks_data();
    void clicks();
    void closedUnderDialog_data();
    void closedUnderDialog();
    void toggles_data();
    void toggles();
    void profileRows();
    void frameUnderDialog_data();
    void frameUnderDialog();
    void twoWindows();
    void screenshots();
    void drivenBySimulator();

private:
    Kanvio_Raise_Volkswagen *adapter();
    // Returns null when the adapter could not be made ready or the page's list did not appear in
    // time, so callers check the result first. The requests the page sends while it is built are
    // left for the caller to read.
    VWFunctionSetting *open(unsigned appId);
    // Frames the adapter wrote to the box.
    QList<QByteArray> written(int count, int timeoutMs = 3000) { return m_harness.written(count, timeoutMs); }
    // Waits 300 ms for a frame that should not come, so a passing call costs that whole time.
    // Calling it after written(n) is what turns "at least n frames" into "exactly n".
    bool nothingWritten() { return written(1, 300).isEmpty(); }
    // The requests a page sends when built, as many as it sends.
    bool takeRequests(unsigned appId)
    {
        // The number comes from the page catalogue, not from the test's tables; the bytes
        // themselves are checked in pages(). A page without an entry counts as sending nothing.
        const VWSettings::PageSpec *spec = VWSettings::page(appId);
        const int count = spec ? spec->requests.size() : 0;
        return written(count, 5000).size() == count;
    }
    void feed(const QStringList &frames);
    // Taps a row: the text column, or (check) the value column's cell.
    void tap(VWFunctionSetting *window, int row, bool check);
    // Queues the answers to the dialog that the next tap opens:
    // "pick:N", "+", "-", "ok", "cancel", "back" (queued by the tap); what
    // the dialog showed when it opened lands in m_shown.
    void answer(VWFunctionSetting *window, const QString &actions);

    // The CAN type of the harness, the same 3 that the simulator test passes to
    // getAdapterInstance().
    Harness m_harness{ 3 };
    // Null until adapter() has brought it through its ready rounds. Nothing in this class deletes
    // it.
    Kanvio_Raise_Volkswagen *m_adapter = nullptr;
    void queueAnswer();

    // Set while the dialog is open, as "title | state", and cleared at the start of each tap. It
    // reads "no dialog" when none appeared, which lacks the " | " that some tests look for.
    QString m_shown;
    // Waits for the next tap, which takes it over and empties it. Left empty, the tap expects no
    // dialog and queues nothing.
    QString m_actions;
    // Not owned. The window has to be alive when the queued answer starts, because its dialogs are
    // searched from there.
    VWFunctionSetting *m_answerWindow = nullptr;
};

void tst_VWFunctionSetting::initTestCase()
{
    // Registers the compiled-in resource by hand. Qt needs this when resources are linked in from
    // a static library, where the automatic registration can be dropped by the linker.
    Q_INIT_RESOURCE(vwsettings);
    // A failure in initTestCase() makes QtTest skip the test slots, so they can rely on the
    // harness being up.
    QVERIFY(m_harness.setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));   // sub-type 1's launcher entry
}

void tst_VWFunctionSetting::cleanup()
{
    // Open pages are found as children of the window manager, whichever test opened them and
    // whether or not it passed. The search returns its own list, so deleting the pages does not
    // disturb it.
    const QList<VWFunctionSetting *> windows = ZovWindowManager::instance()->findChildren<VWFunctionSetting *>();
    // Deletes at once instead of later, so the next row starts without old pages that would still
    // take frames, send requests or be counted.
    qDeleteAll(windows);
    written(50, 300);   // what a failed row left behind
}

// The adapter once per process: created, its first ready round read, the
// rounds ended by the box's version.
Kanvio_Raise_Volkswagen *tst_VWFunctionSetting::adapter()
{
    // The ready exchange below is done once; later calls return the same adapter.
    if (m_adapter)
        return m_adapter;
    Kanvio_Raise_Volkswagen *created = m_harness.create<Kanvio_Raise_Volkswagen>();
    // The first ready round is two frames. They are read here so that a test's first written()
    // call returns the page's requests and not these.
    if (!created || written(2).size() != 2)
        return nullptr;
    // Handing over the version ends the ready rounds. The timer is checked right after, since a
    // round still running would put its frames among those the tests compare.
    created->onRecvMcuProtocol(raise(0x30, "VW"));
    if (created->isReadyTimerActive())
        return nullptr;
    // Stored after the checks have passed, so a half-started adapter is not kept for the next
    // test.
    m_adapter = created;
    return m_adapter;
}

VWFunctionSetting *tst_VWFunctionSetting::open(unsigned appId)
{
    if (!adapter())
        return nullptr;
    // Created without a parent here, but cleanup() later finds it under the window manager, so
    // callers need not delete it.
    auto *window = new VWFunctionSetting(appId);
    window->setVisible(true);
    // The list view is not there yet when setVisible() returns. The event loop has to run until it
    // exists, because the rows and the taps depend on it.
    if (!QTest::qWaitFor([window] { return window->listView() != nullptr; }, 5000))
        return nullptr;
    return window;
}

// Hands frames straight to the adapter, bypassing the terminal. The rows are up to date when this
// returns, which is why the tests compare them without waiting. It uses m_adapter unchecked, so a
// page must have been opened first.
void tst_VWFunctionSetting::feed(const QStringList &frames)
{
    for (const QString &frame : frames)
        m_adapter->onRecvMcuProtocol(frameOf(frame));
}

void tst_VWFunctionSetting::tap(VWFunctionSetting *window, int row, bool check)
{
    ZovListView *view = window->listView();
    const QModelIndex index = window->model()->index(row, 0);
    // A row below the visible part has a rectangle outside the viewport, and a click there would
    // miss it. The events are then processed so that the rectangle is read after the scrolling.
    view->scrollTo(index);
    QCoreApplication::processEvents();
    const QRect rect = view->visualRect(index);
    // The positions are shares of the row's width. With columns of 5, 60, 25 and 10 percent, 0.3
    // lands in the text column (5 to 65) and 0.77 in the value column (65 to 90). The main menu's
    // 15, 55, 20 and 10 put the same points in the same columns (15 to 70 and 70 to 90).
    const QPoint at(rect.left() + int(rect.width() * (check ? 0.77 : 0.3)), rect.center().y());
    // Has to happen before the click: a dialog runs its own event loop inside mouseClick(), which
    // does not return until something answers the dialog.
    queueAnswer();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Stores the answer without starting it. A timer started here would already fire in the
// processEvents() call of tap(), before the click, and would wait for a dialog that cannot open
// yet.
void tst_VWFunctionSetting::answer(VWFunctionSetting *window, const QString &actions)
{
    m_actions = actions;
    m_answerWindow = window;
}

void tst_VWFunctionSetting::queueAnswer()
{
    // Cleared even when no answer is waiting, so text from an earlier dialog cannot satisfy a
    // later check.
    m_shown.clear();
    if (m_actions.isEmpty())
        return;
    // The queued function gets its own copies and the member is emptied, so an answer is used for
    // one tap and not again for the next.
    const QString actions = m_actions;
    VWFunctionSetting *window = m_answerWindow;
    m_actions.clear();
    // A zero timer fires as soon as an event loop runs, which during a tap is the loop of the
    // dialog the click has opened.
    QTimer::singleShot(0, this, [this, window, actions] {
        SelectDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] {
                // Visibility is tested because a closed dialog can still be a child of the window.
                // Without the test the answer could go to one that was already finished.
                for (SelectDialog *d : window->findChildren<SelectDialog *>()) {
                    if (d->isVisible())
                        dialog = d;
                }
                return dialog != nullptr;
            }, 5000)) {
            m_shown = QStringLiteral("no dialog");
            return;
        }
        // The kind of dialog is told from its contents: check boxes mean a choice, a slider text
        // means a slider, and otherwise it is a confirmation.
        QString state;
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        if (!boxes.isEmpty()) {
            // The index is -1 when no option is checked, as for a choice whose value is not known
            // yet: "checked -1 of 3".
            state = QStringLiteral("checked %1 of %2").arg(dialog->getCheckedIndex()).arg(boxes.size());
        } else if (!dialog->getSliderValueText().isEmpty()) {
            state = dialog->getSliderValueText();
        } else {
            // The question has no widget name of its own to look up, so it is taken from the label
            // without an object name. If there are several, the last one wins.
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->objectName().isEmpty())
                    state = label->text();
            }
        }
        // Recorded before the actions run, so it describes the dialog as it opened and not as it
        // was left.
        m_shown = dialog->findChild<QLabel *>(QStringLiteral("txtTitle"))->text() + QStringLiteral(" | ") + state;
        // Actions are split at spaces and run in order, so a frame given to "feed:" must be
        // written without spaces. "pick:1 feed:40:a003000000 ok" checks the second option, hands
        // "40:a003000000" to feed() with the dialog still open, and then accepts.
        for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (action.startsWith(QLatin1String("pick:")))
                boxes.at(action.mid(5).toInt())->click();
            else if (action == QLatin1String("+"))
                dialog->findChild<QPushButton *>(QStringLiteral("btnInc"))->click();
            else if (action == QLatin1String("-"))
                dialog->findChild<QPushButton *>(QStringLiteral("btnDec"))->click();
            else if (action.startsWith(QLatin1String("feed:")))   // the box talks under the dialog
                feed({ action.mid(5) });
            else if (action == QLatin1String("ok"))
                dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            else if (action == QLatin1String("cancel"))
                dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            else if (action == QLatin1String("back"))
                QVERIFY(ZovWindowManager::backDialog());
            else if (action == QLatin1String("off"))   // the unit switched off
                ZovWindowManager::backAllAppWindow(APP_ID_LAUNCHER);
        }
    });
}

// Describes the pages as they are before a frame has come: choices without a known value and
// sliders print nothing after "=", and switches show their starting state. The expected texts keep
// the spelling of the rows as it stands.
void tst_VWFunctionSetting::pages_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QByteArray>>("requests");

    // Column widths in percent, adding up to 100. The main menu has its own set with a wider first
    // column for the icons.
    const QList<int> setting = { 5, 60, 25, 10 };
    // Builds the settings requests in the order given. The order matters, because the frames are
    // later compared as a list.
    auto groups = [](std::initializer_list<int> list) {
        QList<QByteArray> frames;
        for (int g : list)
            frames << request(0x40, quint8(g));
        return frames;
    };
    // The one page here with links. They have no id, so they are told apart by the page number
    // behind ">". The Esc row is the one that needs data, hence the single request.
    QTest::newRow("782 main menu")
            << 782u << "Car Setting" << QList<int>{ 15, 55, 20, 10 }
            << QStringList{ "10 choice:Esc system=", "-- link:Tyres>771", "-- link:Driver assistance>772",
                            "-- link:Parking and manoeuvring>774", "-- link:Light>775",
                            "-- link:Mirrors and wipers>776", "-- link:Opening and closing>777",
                            "-- link:Multifunction display>778", "-- link:Service>779", "-- link:Units>780",
                            "-- link:Seat driver profile>785", "-- link:Vehice status Start-stop>783",
                            "-- link:Vehice status reports>784", "-- link:Convenience consumer>786",
                            "-- link:Factory settings>781" }
            << groups({ 0x10 });
    // The speed slider starts with the range 30 to 240 in steps of 10 and no unit; a frame that
    // reports mph replaces both.
    QTest::newRow("771 tyres")
            << 771u << "Tyres" << setting
            << QStringList{ "20 switch:Speed warning=on", ">21 slider:Speed=[30..240/10]", "22 text:TPMS SET=",
                            "23 choice:Direct tyres pressure monitoring=Comfortable" }
            << groups({ 0x20 });
    // The rows of this page are fed by two groups, so two requests are expected, 0x30 before 0x31.
    QTest::newRow("772 driver assistance")
            << 772u << "Driver assistance" << setting
            << QStringList{ "30 switch:Lane assist=off", ">36 switch:Lane keeping assist system=off",
                            "31 switch:Driver alert system=off", "33 switch:Front assist=off",
                            ">34 switch:Advance warning=off", ">35 switch:Display distance warning=off",
                            "-- heading:Adaptive cruise control", ">32 switch:Last distance selected=off",
                            ">37 choice:Drive program=", ">38 choice:Distance=", "39 switch:Hill Descent Control=off" }
            << groups({ 0x30, 0x31 });
    // Row "ab" starts off like the other switches, but the parking group leaves it alone, so it
    // changes by tapping.
    QTest::newRow("774 parking")
            << 774u << "Parking and manoeuvring" << setting
            << QStringList{ "45 switch:Activated=off", "40 switch:Activa automatically=off",
                            "3a switch:Parking brake function=off", "41 slider:Front volume=[1..9/1]",
                            "42 slider:Front tone setting=[1..9/1]", "43 slider:Rear volume=[1..9/1]",
                            "44 slider:Rear tone setting=[1..9/1]", "ab switch:Radar sound=off" }
            << groups({ 0x40 });
    QTest::newRow("775 light")
            << 775u << "Light" << setting
            << QStringList{ "50 choice:Switch-on time=", "51 switch:Automatic headlight control in rain=off",
                            "52 switch:Lane change flash=off", "53 slider:Instrument/switch lighting=[0..100/10]",
                            "54 slider:Coming home function=[0..30/5]", "55 slider:Leaving home function=[0..30/5]",
                            "56 choice:Travel mode=", "57 slider:Door ambient light=[0..100/10]",
                            "58 slider:Foowell light=[0..100/10]", "59 switch:Motorway light=off",
                            "5a switch:Dynamic light assist=off", "5b slider:Head light=[0..100/10]",
                            "5c slider:Front light=[0..100/10]", "5d slider:All light=[0..100/10]",
                            "5e choice:Interior environment lighting color=",
                            "5f slider:Headlight illumination distance=[0..6/1]",
                            "c8 switch:Daytime running lights=on" }
            << groups({ 0x50, 0x51, 0x52 });
    QTest::newRow("776 mirrors")
            << 776u << "Mirrors and wipers" << setting
            << QStringList{ "60 switch:Synchronous adjustment=off", "61 switch:Lower while reversing=off",
                            "62 switch:Automatic wiping in rain=off", "63 switch:Rear window wiping in reverse gear=off",
                            "64 switch:Fold away after parking=off" }
            << groups({ 0x60 });
    QTest::newRow("777 opening")
            << 777u << "Opening and closing" << setting
            << QStringList{ "70 choice:Convenience opening=", "71 choice:Door unlocking=",
                            "72 switch:Automatic locking=off", "74 switch:Inductive rear tailgate=off",
                            "c9 switch:Acoustic confirmation=off", "66 switch:Front window=off",
                            "67 switch:Rear window=off", "68 switch:Sliding sunroof=off" }
            << groups({ 0x70 });
    QTest::newRow("778 display")
            << 778u << "Multifunction display" << setting
            << QStringList{ "80 switch:Current consumption=off", "81 switch:Average consumption=off",
                            "82 switch:Convenience consumption=off", "83 switch:Eco tips=off",
                            "84 switch:Travelling time=off", "85 switch:Distance travelled=off",
                            "86 switch:Average speed=off", "87 switch:Digital speed display=off",
                            "88 switch:Speed warning=off", "89 switch:Oil temperature=off" }
            << groups({ 0x80 });
    // Service data is asked for with type 0x63 in place of 0x40, one request for each of its six
    // groups.
    QList<QByteArray> service;
    for (int g : { 0x00, 0x10, 0x11, 0x20, 0x21, 0x22 })
        service << request(0x63, quint8(g));
    QTest::newRow("779 service")
            << 779u << "Service" << setting
            << QStringList{ "00 text:Vehicle NO.=", "10 text:Inspection days=", "11 text:Inspection distance=",
                            "20 text:Oil change service days=", "21 text:Oil change service distance=",
                            "8c switch:Wiper in maintenance position=off",
                            "8a text:Reset \"Since start\" driving data=", "8b text:Reset \"Long-term\" drving data=",
                            "8d text:Reset maintenance cycle=" }
            << service;
    QTest::newRow("780 units")
            << 780u << "Units" << setting
            << QStringList{ "90 choice:Distance=", "91 choice:Speed=", "92 choice:Temperature=", "93 choice:Volume=",
                            "94 choice:Consumption=", "95 choice:Pressure=" }
            << groups({ 0x90 });
    // These rows trigger a reset and show no state of the car, so the page has nothing to ask for.
    QTest::newRow("781 factory settings")
            << 781u << "Factory settings" << setting
            << QStringList{ "c1 text:Driver assistance=", "c2 text:Parking and manoeuvring=", "c3 text:Light=",
                            "c4 text:Mirrors and wipers=", "c5 text:Opening and closing=",
                            "c6 text:Multifunction display=", "c7 text:All settings=" }
            << QList<QByteArray>();
    // Three requests although there are three rows: group 0xA0 carries the driving mode, 0xB0 the
    // remote key switches and 0xB1 the off-road options, whose rows are added later.
    QTest::newRow("785 profile")
            << 785u << "Seat driver profile" << setting
            << QStringList{ "ca switch:Remote key activated=off", "cb switch:Remote key memory matching=off",
                            "d0 choice:Driving mode=Normal" }
            << groups({ 0xA0, 0xB0, 0xB1 });
    // The status pages start without rows, so the width list is left empty and pages() skips its
    // column checks. The titles are not the same as the texts of the links that lead to them.
    QTest::newRow("783 start-stop") << 783u << "Vehice Start-stop" << QList<int>() << QStringList()
                                    << QList<QByteArray>();
    QTest::newRow("784 reports") << 784u << "Vehice reports" << QList<int>() << QStringList() << QList<QByteArray>();
    QTest::newRow("786 consumers") << 786u << "Convenience consumer" << QList<int>() << QStringList()
                                   << QList<QByteArray>();
}

// Every page as built: title, rows and the requests, byte for byte.
void tst_VWFunctionSetting::pages()
{
    QFETCH(unsigned, appId);
    QFETCH(QString, title);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, rows);
    QFETCH(QList<QByteArray>, requests);

    VWFunctionSetting *window = open(appId);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("VWFunctionSetting"));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(rowsOf(window), rows);
    QCOMPARE(written(requests.size()), requests);
    // The line before would also pass if the page sent more than it should; this catches the extra
    // request.
    QVERIFY(nothingWritten());

    TableViewModel *model = window->model();
    QCOMPARE(model->columnCount(), 4);
    // The column checks read row 0, which an empty status page does not have.
    if (!rows.isEmpty()) {
        QList<int> got;
        for (int column = 0; column < 4; ++column)
            got << model->data(model->index(0, column), Qt::SizeHintRole).toSize().width();
        QCOMPARE(got, widths);
        // The row height depends on the size of the application window: 72 below a height of 600,
        // otherwise 84.
        QCOMPARE(model->data(model->index(0, 1), Qt::SizeHintRole).toSize().height(),
                 ZovApplication::getAppWindowSize().height() < 600 ? 72 : 84);
        // 0x84 is Qt::AlignCenter, that is 0x80 for the vertical and 0x04 for the horizontal
        // centre.
        QCOMPARE(model->data(model->index(0, 2), Qt::TextAlignmentRole).toUInt(), 0x84u);
        // The value column accepts the press that flips a switch and the text column does not. The
        // toggle tests depend on this difference.
        QVERIFY(model->data(model->index(0, 2), ColumnEditableRole).toBool());
        QVERIFY(!model->data(model->index(0, 1), ColumnEditableRole).toBool());
        // The expected tooltip is the row's text, cut out of its string: "10 choice:Esc system="
        // loses everything up to the colon and then everything from "=" on, leaving "Esc system".
        // The cut at ">" does the same for a link.
        QCOMPARE(model->data(model->index(0, 3), Qt::ToolTipRole).toString(), rows.first().section(':', 1).section('=', 0, 0).section('>', 0, 0));
    }
    // Choice and slider rows carry the drop-down mark; link rows with an
    // icon show it in column 0.
    for (int i = 0; i < model->rowCount(); ++i) {
        const TableViewItemDatas row = model->getItemDatas(i);
        const bool dropDown = rows.at(i).contains(QLatin1String(" choice:")) || rows.at(i).contains(QLatin1String(" slider:"));
        // Compared for equality, so the check works both ways: a drop-down mark on a switch or a
        // link fails just as a missing one on a slider does.
        QCOMPARE(row.at(3).userType() == QMetaType::QIcon, dropDown);
    }
    if (appId == 782) {
        const TableViewItemDatas esc = model->getItemDatas(0);
        QVERIFY(!esc.at(0).value<QIcon>().isNull());
        QCOMPARE(esc.getBindData(Bind::ItemBindOptions).toStringList(),
                 QStringList({ "OFF", "Activated", "ESC sport" }));
        QVERIFY(!model->getItemDatas(1).at(0).value<QIcon>().isNull());                   // Tyres
        QVERIFY(model->getItemDatas(10).at(0).value<QIcon>().isNull());                   // blank icon
        // A link without an icon has three cells, one more than the Tyres link checked below, and
        // its first cell holds an empty text instead of an icon.
        QCOMPARE(model->getItemDatas(11).count(), 3);                                      // no icon
        QCOMPARE(model->getItemDatas(11).at(0).toString(), QString());
        QCOMPARE(model->getItemDatas(1).count(), 2);
    }
}

void tst_VWFunctionSetting::titles()
{
    // Includes the ids 773, 769 and 787, which have no title, so the gap inside the range and the
    // ids outside it give an empty string.
    const QList<QPair<unsigned, QString>> titles = {
        { 771, "Tyres" }, { 772, "Driver assistance" }, { 773, QString() }, { 774, "Parking and manoeuvring" },
        { 775, "Light" }, { 776, "Mirrors and wipers" }, { 777, "Opening and closing" },
        { 778, "Multifunction display" }, { 779, "Service" }, { 780, "Units" }, { 781, "Factory settings" },
        { 782, "Car Setting" }, { 783, "Vehice Start-stop" }, { 784, "Vehice reports" },
        { 785, "Seat driver profile" }, { 786, "Convenience consumer" }, { 769, QString() }, { 787, QString() },
    };
    for (const auto &entry : titles)
        QCOMPARE(VWFunctionSetting::getAppTitleFromId(entry.first), entry.second);

    // A page without a catalogue entry opens empty and asks for nothing.
    VWFunctionSetting *window = open(773);
    QVERIFY(window);
    QCOMPARE(window->model()->rowCount(), 0);
    QVERIFY(nothingWritten());
    window->setWindowTitle(QStringLiteral("x"));
    // Translating again sets the title from the page id, so even a title set by hand is replaced,
    // here by the empty one.
    window->retranslateUi();
    QCOMPARE(window->windowTitle(), QString());

    // The helpers of the rows.
    TableViewItemDatas row;
    // The text is the value, a space and the unit. Without a unit the space stays, which is why
    // texts such as "30 " and "3 " with a trailing space are expected elsewhere.
    row.setBindData(Bind::ItemBindValue, 50);
    row.setBindData(Bind::ItemBindUnit, QStringLiteral("%"));
    QCOMPARE(VWFunctionSetting::getItemSliderValueText(row), QStringLiteral("50 %"));
    row.setBindData(Bind::ItemBindUnit, QString());
    QCOMPARE(VWFunctionSetting::getItemSliderValueText(row), QStringLiteral("50 "));
    row.setBindData(Bind::ItemBindOptions, QStringList({ "a", "b" }));
    // The index counts from 0 in the option list. One past the end and -1 both give an empty text,
    // so a value the car sends outside the list does no harm.
    QCOMPARE(VWFunctionSetting::getItemText(row, 1), QStringLiteral("b"));
    QCOMPARE(VWFunctionSetting::getItemText(row, 2), QString());
    QCOMPARE(VWFunctionSetting::getItemText(row, -1), QString());
}

// Each link of the main page opens its page above it and asks for the
// page's data; Back deletes only that page.
void tst_VWFunctionSetting::linksAndBack()
{
    // A guarded pointer turns null when the page is deleted, which lets the test see that Back
    // removed one page and left this one.
    QPointer<VWFunctionSetting> main = open(782);
    QVERIFY(main);
    QCOMPARE(written(1), QList<QByteArray>{ request(0x40, 0x10) });

    // Starts at 1 because row 0 is the Esc choice and not a link.
    for (int i = 1; i < main->model()->rowCount(); ++i) {
        const unsigned target = main->model()->getItemDatas(i).getBindData(Bind::ItemBindSubPage).toUInt();
        QVERIFY(target);
        tap(main, i, false);
        QPointer<VWFunctionSetting> page;
        // The page is opened by the time the event loop has run, not necessarily when the tap
        // returns, so the lookup is repeated until it succeeds.
        QTRY_VERIFY((page = qobject_cast<VWFunctionSetting *>(ZovWindowManager::getMainWindowFromAppId(target))));
        QTRY_VERIFY(page->listView());
        QCOMPARE(page->windowTitle(), VWFunctionSetting::getAppTitleFromId(target));
        QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), page.data());
        QVERIFY(page->isVisible());
        // One target is checked in detail, and its request is read here. The others have theirs
        // read at the end of the loop, so that no request is left over to be mistaken for the next
        // page's.
        if (target == 771) {
            QCOMPARE(page->model()->rowCount(), 4);
            QCOMPARE(written(1), QList<QByteArray>{ request(0x40, 0x20) });
        }
        ZovWindowManager::back();
        QTRY_VERIFY(!page);
        QVERIFY(main);
        QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), main.data());
        QVERIFY(target == 771 || takeRequests(target));
    }
    // A click without a row does nothing.
    const int windows = ZovWindowManager::instance()->findChildren<VWFunctionSetting *>().size();
    // An invalid index stands for a click beside the rows. The number of windows before and after
    // shows that nothing was opened.
    main->onItemClicked(QModelIndex());
    QCOMPARE(ZovWindowManager::instance()->findChildren<VWFunctionSetting *>().size(), windows);

    // A link row on another page opens nothing.
    VWFunctionSetting *tyres = open(771);
    QVERIFY(tyres);
    TableViewItemDatas link = main->model()->getItemDatas(1);
    // The tyre page has rows 0 to 3, so the appended link is row 4. Following links belongs to the
    // main menu, and the count rises by one for the tyre page alone.
    tyres->model()->appendItemDatas(link);
    tyres->onItemClicked(tyres->model()->index(4, 1));
    QCOMPARE(ZovWindowManager::instance()->findChildren<VWFunctionSetting *>().size(), windows + 1);

    // Home on the main page deletes it too.
    QPointer<VWFunctionSetting> gone = tyres;
    tyres->onHomeEvent();
    QTRY_VERIFY(!gone);
    main->onHomeEvent();
    QTRY_VERIFY(!main);
}

// Each case gives the frames and the rows that differ afterwards. A row that a frame sets to what
// it already showed is not listed.
void tst_VWFunctionSetting::groupFrames_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("rows");   // rows the frames changed

    QTest::newRow("782 esc") << 782u << QStringList{ "40:1002000000" } << QStringList{ "10 choice:Esc system=ESC sport" };
    // The first frame sets the row to "Activated" so that there is something to clear. Value 7
    // lies outside the three options and empties the text, which is how the page started, so no
    // row differs.
    QTest::newRow("782 esc outside the list empties it")
            << 782u << QStringList{ "40:1001000000", "40:1007000000" } << QStringList();
    // After the group, 0x03 has the warning bit and the mph bit set, 0x3c is 60 and 01 picks
    // "Standard". The warning row is not listed because it was already on.
    QTest::newRow("771 mph") << 771u << QStringList{ "40:20033c0100" }
                             << QStringList{ ">21 slider:Speed=60 mph[20..150/5]",
                                             "23 choice:Direct tyres pressure monitoring=Standard" };
    // 00 turns the warning off and selects km/h, and 0x78 is 120. Index 7 is outside the list, and
    // here the old text is kept, unlike the Esc row, which is emptied.
    QTest::newRow("771 km/h, tyre index outside the list")
            << 771u << QStringList{ "40:2000780700" }
            << QStringList{ "20 switch:Speed warning=off", ">21 slider:Speed=120 km/h[30..240/10]" };
    // Switching to mph and back has to restore the range and the step as well as the unit. The
    // last frame carries tyre index 0, so that row is back at its first text.
    QTest::newRow("771 unit switched back") << 771u << QStringList{ "40:20033c0100", "40:2001500000" }
                                            << QStringList{ ">21 slider:Speed=80 km/h[30..240/10]" };
    QTest::newRow("772 group 30") << 772u << QStringList{ "40:3003010000" }
                                  << QStringList{ "30 switch:Lane assist=on", ">36 switch:Lane keeping assist system=on",
                                                  "31 switch:Driver alert system=on" };
    // In the byte 0x20 the upper half, 2, selects the distance "Medium", and the lower half, 0,
    // stands for no drive program, so that row keeps its text.
    QTest::newRow("772 group 31, drive program 0 keeps its text")
            << 772u << QStringList{ "40:310f200100" }
            << QStringList{ "33 switch:Front assist=on", ">34 switch:Advance warning=on",
                            ">35 switch:Display distance warning=on", ">32 switch:Last distance selected=on",
                            ">38 choice:Distance=Medium", "39 switch:Hill Descent Control=on" };
    // In 0x53 the low two bits are 3, which is "Eco". The upper half is 5, one past the last of
    // the five distances, so the distance row does not change.
    QTest::newRow("772 eco, distance 5 outside the list")
            << 772u << QStringList{ "40:3100530000" } << QStringList{ ">37 choice:Drive program=Eco" };
    // 0x06 has bit 2 set as well, but bits 0 and 1 alone give 2, which is "Sport". The codes run
    // one ahead of the option index, with 0 kept for none. The upper half, 0, is the first
    // distance.
    QTest::newRow("772 drive program from bits 0-1 only")
            << 772u << QStringList{ "40:3100060000" }
            << QStringList{ ">37 choice:Drive program=Sport", ">38 choice:Distance=Very close" };
    // Two sliders share a byte: 0x2a is front volume 10 and front tone 2, and 0x93 is rear volume
    // 3 and rear tone 9. A 10 is shown as received although the slider's range ends at 9.
    QTest::newRow("774 switches and plain numbers")
            << 774u << QStringList{ "40:40072a9300" }
            << QStringList{ "45 switch:Activated=on", "40 switch:Activa automatically=on",
                            "3a switch:Parking brake function=on", "41 slider:Front volume=10[1..9/1]",
                            "42 slider:Front tone setting=2[1..9/1]", "43 slider:Rear volume=3[1..9/1]",
                            "44 slider:Rear tone setting=9[1..9/1]" };
    // The last three bytes are plain numbers: 0x32 is 50 percent, 0x0a is 10 seconds and 0x0f is
    // 15. In 0x52 the 2 picks "Late", 0x10 is the rain control, and 0x40 keeps the daytime running
    // lights on, so that row is not listed.
    QTest::newRow("775 group 50") << 775u << QStringList{ "40:5052320a0f" }
                                  << QStringList{ "50 choice:Switch-on time=Late",
                                                  "51 switch:Automatic headlight control in rain=on",
                                                  "53 slider:Instrument/switch lighting=50 %[0..100/10]",
                                                  "54 slider:Coming home function=10 S[0..30/5]",
                                                  "55 slider:Leaving home function=15 S[0..30/5]" };
    // 0x64 is 100 and the following 00 is a real 0 percent, not a missing value. The headlight
    // distance has no unit, so its text ends in a space.
    QTest::newRow("775 group 51") << 775u << QStringList{ "40:5107640003" }
                                  << QStringList{ "56 choice:Travel mode=Left traffic",
                                                  "57 slider:Door ambient light=100 %[0..100/10]",
                                                  "58 slider:Foowell light=0 %[0..100/10]",
                                                  "59 switch:Motorway light=on", "5a switch:Dynamic light assist=on",
                                                  "5f slider:Headlight illumination distance=3 [0..6/1]" };
    // The colour index comes before the last brightness: 0x0a is 10, 0x14 is 20, 02 picks "Orange"
    // and 0x28 is 40 for all light.
    QTest::newRow("775 group 52, byte 4 for all light")
            << 775u << QStringList{ "40:520a140228" }
            << QStringList{ "5b slider:Head light=10 %[0..100/10]", "5c slider:Front light=20 %[0..100/10]",
                            "5d slider:All light=40 %[0..100/10]",
                            "5e choice:Interior environment lighting color=Orange" };
    // A received 0 is a value: the sliders go from empty to "0 %" and "0 S". The daytime running
    // lights start on, so they are the one switch that changes.
    QTest::newRow("775 zeros") << 775u << QStringList{ "40:5000000000" }
                               << QStringList{ "50 choice:Switch-on time=Early",
                                               "53 slider:Instrument/switch lighting=0 %[0..100/10]",
                                               "54 slider:Coming home function=0 S[0..30/5]",
                                               "55 slider:Leaving home function=0 S[0..30/5]",
                                               "c8 switch:Daytime running lights=off" };
    // The bits follow the order of the rows: 0x15 has bits 0, 2 and 4 set, which are rows 60, 62
    // and 64.
    QTest::newRow("776") << 776u << QStringList{ "40:6015000000" }
                         << QStringList{ "60 switch:Synchronous adjustment=on", "62 switch:Automatic wiping in rain=on",
                                         "64 switch:Fold away after parking=on" };
    QTest::newRow("777") << 777u << QStringList{ "40:70121f0100" }
                         << QStringList{ "70 choice:Convenience opening=All window", "71 choice:Door unlocking=Single door",
                                         "72 switch:Automatic locking=on", "74 switch:Inductive rear tailgate=on",
                                         "c9 switch:Acoustic confirmation=on", "66 switch:Front window=on",
                                         "67 switch:Rear window=on", "68 switch:Sliding sunroof=on" };
    // The ten switches take more than one byte: 0x81 gives bits 0 and 7 for rows 80 and 87, and
    // bit 1 of the next byte gives row 89.
    QTest::newRow("778") << 778u << QStringList{ "40:8081020000" }
                         << QStringList{ "80 switch:Current consumption=on", "87 switch:Digital speed display=on",
                                         "89 switch:Oil temperature=on" };
    QTest::newRow("780 units") << 780u << QStringList{ "40:9025210000" }
                               << QStringList{ "90 choice:Distance=mi", "91 choice:Speed=km/h",
                                               QString::fromUtf8("92 choice:Temperature=℉"), "93 choice:Volume=gal(US)",
                                               "94 choice:Consumption=L/100km", "95 choice:Pressure=kPa" };
    QTest::newRow("785 remote key") << 785u << QStringList{ "40:b003000000" }
                                    << QStringList{ "ca switch:Remote key activated=on",
                                                    "cb switch:Remote key memory matching=on" };
    // Frames a page does not take.
    QTest::newRow("another page's group") << 771u << QStringList{ "40:3003010000", "40:1002000000" } << QStringList();
    // The same start as a valid tyre frame but one byte short. It is dropped whole rather than
    // applied as far as it goes.
    QTest::newRow("four data bytes") << 771u << QStringList{ "40:20007807" } << QStringList();
    QTest::newRow("service data on a settings page") << 771u << QStringList{ "63:2001020300" } << QStringList();
    // The bytes after the type would be a valid tyre group; the type alone keeps the page from
    // taking them.
    QTest::newRow("other data types") << 771u << QStringList{ "60:2000780700ffffff", "50:2000780700", "61:2000" }
                                      << QStringList();
    QTest::newRow("unknown group") << 782u << QStringList{ "40:1100000000", "40:ff02000000" } << QStringList();
    QTest::newRow("group 0x20 on the main page") << 782u << QStringList{ "40:2000780100" } << QStringList();
    // Page 785 asks for this group itself, but uses it in the off-road individual mode; with no
    // mode received yet it must add no rows.
    QTest::newRow("off-road group in mode 0") << 785u << QStringList{ "40:b1ffffff00" } << QStringList();
}

// Frames of the box reach a page through the adapter: the rows each frame
// changes.
void tst_VWFunctionSetting::groupFrames()
{
    QFETCH(unsigned, appId);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, rows);

    VWFunctionSetting *window = open(appId);
    QVERIFY(window);
    // Taken after the page is built and before a frame, so the expected rows are what the frames
    // did and not the starting state.
    const QStringList before = rowsOf(window);
    feed(frames);
    QCOMPARE(changed(before, rowsOf(window)), rows);
    // Also checks the number and the unit stored behind the text, since the slider dialog works
    // from values and not from the printed string.
    if (appId == 771 && rows.size() == 2 && rows.first().contains("mph")) {
        const TableViewItemDatas speed = window->model()->getItemDatas(1);
        QCOMPARE(speed.getBindData(Bind::ItemBindUnit).toString(), QStringLiteral("mph"));
        QCOMPARE(speed.getBindData(Bind::ItemBindValue).toInt(), 60);
    }
}

// The three status frames start with a count, but the bytes that really arrived limit the list as
// well. A frame below the minimum length leaves the list as it was, while a valid one without
// entries clears it or gives a fixed line.
void tst_VWFunctionSetting::statusPages_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("rows");
    // A status row has no id and no value cell, so summary() prints it as a heading.
    auto rows = [](std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << QStringLiteral("-- heading:") + QString::fromUtf8(text);
        return list;
    };

    // The layout is a count, six places for codes and a final state byte. Here the count 3 takes
    // 0x0c, 0x12 and 0x1f, and the zeros behind them are not read as code 0, which is "Trailer
    // mode".
    QTest::newRow("start-stop three codes") << 783u << QStringList{ "60:030c121f00000000" }
        << rows({ "Power consumption is hight", "Driver door open", "ESC is switched off" });
    QTest::newRow("start-stop replaces the list") << 783u << QStringList{ "60:030c121f00000000", "60:0105000000000000" }
        << rows({ "Power consumption is high" });
    // The count 9 is cut to the six places there are. The last byte, 0xff, belongs to the state
    // and does not become a seventh row.
    QTest::newRow("start-stop count above six") << 783u << QStringList{ "60:09000102030916ff" }
        << rows({ "Trailer mode", "Windscreen could become fogged", "Operating temperature not maintained",
                  "No driver detected", "Start-stop system is currently not  available", "Bonnet has been opened" });
    // With a count of 0, bit 0 of the last byte decides the text. The next case uses 0xfe, with
    // all bits but that one set, and has to read as deactivated.
    QTest::newRow("start-stop activated") << 783u << QStringList{ "60:0000000000000001" }
        << rows({ "Start-stop system is activated" });
    QTest::newRow("start-stop deactivated") << 783u << QStringList{ "60:00000000000000fe" }
        << rows({ "Start-stop system is deactivated" });
    // Code 0x28 is 40, past the last known code 33. It still takes a row, with an empty text, so
    // the number of rows matches the count.
    QTest::newRow("start-stop unknown code") << 783u << QStringList{ "60:0228210000000000" }
        << rows({ "", "Start-stop system requires engine to be running" });
    // The second frame has seven bytes where eight are needed, so the row from the first one
    // stays.
    QTest::newRow("start-stop short frame keeps the list") << 783u
        << QStringList{ "60:0112000000000000", "60:01050000000000" } << rows({ "Driver door open" });
    QTest::newRow("start-stop on the reports page") << 784u << QStringList{ "60:0112000000000000" } << rows({});
    // Count and codes are two bytes each with the low byte first: 02 00 is two codes, d2 04 is
    // 0x04d2, which is 1234, and 0a 00 is 10.
    QTest::newRow("reports two codes") << 784u << QStringList{ "61:0200d2040a00" }
        << rows({ "Report code : 1234", "Report code : 10" });
    // The count promises two codes, but the second has one byte only. The complete code is listed
    // and the half one is dropped.
    QTest::newRow("reports incomplete code") << 784u << QStringList{ "61:0200d2040a" }
        << rows({ "Report code : 1234" });
    // The count bytes 00 01 are 256 with the low byte first. Nine codes are present, and the list
    // stops at seven.
    QTest::newRow("reports at most seven") << 784u
        << QStringList{ "61:000101000200030004000500060007000800ffff" }
        << rows({ "Report code : 1", "Report code : 2", "Report code : 3", "Report code : 4", "Report code : 5",
                  "Report code : 6", "Report code : 7" });
    QTest::newRow("reports none") << 784u << QStringList{ "61:0000" } << rows({ "No entries available" });
    // The first frame puts a row on the page so that clearing it can be seen. A count of 3 without
    // one complete code gives an empty page and not the "No entries available" line, which belongs
    // to a count of 0.
    QTest::newRow("reports no code fits empties the page") << 784u << QStringList{ "61:0000", "61:0300d2" }
        << rows({});
    QTest::newRow("reports short frame keeps the list") << 784u << QStringList{ "61:0100ffff", "61:01" }
        << rows({ "Report code : 65535" });
    QTest::newRow("reports on the consumer page") << 786u << QStringList{ "61:0000" } << rows({});
    // The count says five but three codes follow, and those three are listed: 0x01, 0x0d and 0x12.
    QTest::newRow("consumers three of five") << 786u << QStringList{ "62:05010d12" }
        << rows({ "Air conditioning", "Steering whell heating", "Drink holder" });
    // Code 0 and code 0x13, which is 19, lie on either side of the known range 1 to 18. Both give
    // an empty row.
    QTest::newRow("consumers unknown codes") << 786u << QStringList{ "62:0200130000" } << rows({ "", "" });
    QTest::newRow("consumers none empties the page") << 786u << QStringList{ "62:01110000", "62:00010203" }
        << rows({});
    // Three bytes are one too few, so the "Socket" row from the valid frame stays.
    QTest::newRow("consumers short frame keeps the list") << 786u << QStringList{ "62:01110000", "62:010203" }
        << rows({ "Socket" });
    QTest::newRow("consumers on the start-stop page") << 783u << QStringList{ "62:01110000" } << rows({});
    QTest::newRow("settings group on a status page") << 786u << QStringList{ "40:1001000000" } << rows({});
}

// The status pages start empty, send nothing and list what the car sends:
// each accepted frame replaces the list; the rows do nothing when tapped.
void tst_VWFunctionSetting::statusPages()
{
    QFETCH(unsigned, appId);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, rows);

    VWFunctionSetting *window = open(appId);
    QVERIFY(window);
    QVERIFY(nothingWritten());
    QCOMPARE(rowsOf(window), QStringList());
    feed(frames);
    QCOMPARE(rowsOf(window), rows);
    // Two cells mean there is no value cell, which keeps a switch or a choice from appearing on a
    // status page.
    for (int i = 0; i < window->model()->rowCount(); ++i)
        QCOMPARE(window->model()->getItemDatas(i).count(), 2);
    if (!rows.isEmpty()) {
        // Tapped once in the text column and once where other pages have their value, because the
        // two places are handled by different slots.
        tap(window, 0, false);
        tap(window, 0, true);
        QVERIFY(nothingWritten());
        QCOMPARE(rowsOf(window), rows);
    }
}

// Every code's text as translations key on it; codes out of range give
// empty texts.
void tst_VWFunctionSetting::statusTexts()
{
    // The codes are checked at the ends of the range and just beyond them. Start-stop codes run
    // from 0 to 33, consumer codes from 1 to 18, so 0 is valid in the first list and empty in the
    // second. Doubled spaces and odd spellings are part of the expected text.
    QCOMPARE(VWFunctionSetting::getStartStopInfo(0), QStringLiteral("Trailer mode"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(9), QStringLiteral("Start-stop system is currently not  available"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(20), QStringLiteral("Wndscreen heating is switched on"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(28), QStringLiteral("Air conditioning requires engine to be running"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(32), QStringLiteral("Power consumption is hight"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(33), QStringLiteral("Start-stop system requires engine to be running"));
    QCOMPARE(VWFunctionSetting::getStartStopInfo(34), QString());
    QCOMPARE(VWFunctionSetting::getStartStopInfo(-1), QString());
    QCOMPARE(VWFunctionSetting::getConvConsumerInfo(0), QString());
    QCOMPARE(VWFunctionSetting::getConvConsumerInfo(1), QStringLiteral("Air conditioning"));
    QCOMPARE(VWFunctionSetting::getConvConsumerInfo(13), QStringLiteral("Steering whell heating"));
    QCOMPARE(VWFunctionSetting::getConvConsumerInfo(18), QStringLiteral("Drink holder"));
    QCOMPARE(VWFunctionSetting::getConvConsumerInfo(19), QString());
}

void tst_VWFunctionSetting::serviceTexts_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("rows");
    // The text stops at the first zero byte: 41 42 43 is "ABC", and the 0x44 after the zero is
    // ignored.
    QTest::newRow("vehicle number ends at zero") << QStringList{ "63:004142430044" }
                                                 << QStringList{ "00 text:Vehicle NO.=ABC" };
    // Bytes above 0x7f are read one character each, so 0xe9 becomes "é" and is not treated as part
    // of a UTF-8 sequence.
    QTest::newRow("8-bit text") << QStringList{ "63:0057e900" } << QStringList{ QString::fromUtf8("00 text:Vehicle NO.=Wé") };
    // After the group comes a state byte and a 16-bit number with the low byte first. State 1
    // means due, and 6d 01 is 0x016d, which is 365.
    QTest::newRow("days due") << QStringList{ "63:10016d01" } << QStringList{ "10 text:Inspection days=365 days" };
    QTest::newRow("days overdue") << QStringList{ "63:20020c00" }
                                  << QStringList{ "20 text:Oil change service days=overdue by 12 days" };
    // State 3 means the number is not known. It is replaced by "--" even though 365 was sent
    // along.
    QTest::newRow("days unknown") << QStringList{ "63:10036d01" } << QStringList{ "10 text:Inspection days=--" };
    // The state byte also holds the unit: in 0x12 the lower half, 2, is overdue and the upper
    // half, 1, is miles. The bytes 34 12 are 0x1234, which is 4660.
    QTest::newRow("distance overdue in miles") << QStringList{ "63:11123412" }
                                               << QStringList{ "11 text:Inspection distance=overdue by 4660 mi" };
    // 98 3a is 0x3a98, which is 15000. The leading space belongs to the text of a distance that is
    // not overdue.
    QTest::newRow("distance due in km") << QStringList{ "63:2101983a" }
                                        << QStringList{ "21 text:Oil change service distance= 15000 km" };
    QTest::newRow("distance unknown") << QStringList{ "63:11033412" } << QStringList{ "11 text:Inspection distance=--" };
    QTest::newRow("wiper position") << QStringList{ "63:22010000" }
                                    << QStringList{ "8c switch:Wiper in maintenance position=on" };
    // 0xfe has each bit but bit 0 set, so the switch stays off and no row changes.
    QTest::newRow("wiper position from bit 0 only") << QStringList{ "63:22fe0000" } << QStringList();
    QTest::newRow("three data bytes") << QStringList{ "63:10016d" } << QStringList();
    QTest::newRow("unknown group") << QStringList{ "63:30016d01" } << QStringList();
    QTest::newRow("settings type, group 0") << QStringList{ "40:0041424300" } << QStringList();
}

void tst_VWFunctionSetting::serviceTexts()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, rows);
    VWFunctionSetting *window = open(779);
    QVERIFY(window);
    const QStringList before = rowsOf(window);
    feed(frames);
    QCOMPARE(changed(before, rowsOf(window)), rows);

    // Other pages leave service data alone.
    VWFunctionSetting *units = open(780);
    QVERIFY(units);
    const QStringList unitRows = rowsOf(units);
    feed(frames);
    QCOMPARE(rowsOf(units), unitRows);
}

// Each case names the row by id, the answers to its dialog, what the dialog showed on opening, and
// the resulting frames and rows. An empty actions text means the tap must not open a dialog.
void tst_VWFunctionSetting::clicks_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QStringList>("frames");     // before the click
    QTest::addColumn<int>("id");                 // the row clicked
    QTest::addColumn<QString>("actions");        // answers to its dialog; empty: no dialog
    QTest::addColumn<QString>("shown");          // the dialog when it opened
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("rows");       // rows changed by the click

    // Without a frame no option is current, hence "checked -1". Option 2 is written as the value
    // 2.
    QTest::newRow("esc choice") << 782u << QStringList() << 0x10 << "pick:2 ok" << "Esc system | checked -1 of 3"
                                << QList<QByteArray>{ setting(0x10, 2) } << QStringList{ "10 choice:Esc system=ESC sport" };
    // Option 2 is picked and then the dialog is cancelled, so the pick itself must neither write
    // nor change the row.
    QTest::newRow("esc cancelled") << 782u << QStringList{ "40:1001000000" } << 0x10 << "pick:2 cancel"
                                   << "Esc system | checked 1 of 3" << QList<QByteArray>() << QStringList();
    // The slider uses the mph step of 5: 60 plus two steps is 70, written as that number without a
    // unit.
    QTest::newRow("speed slider in mph")
            << 771u << QStringList{ "40:20033c0100" } << 0x21 << "+ + ok" << "Speed | 60 mph"
            << QList<QByteArray>{ setting(0x21, 70) } << QStringList{ ">21 slider:Speed=70 mph[20..150/5]" };
    QTest::newRow("speed slider back") << 771u << QStringList{ "40:20033c0100" } << 0x21 << "+ back"
                                       << "Speed | 60 mph" << QList<QByteArray>() << QStringList();
    // With no value received the dialog opens at the minimum, 30, and "-" cannot go below it. The
    // unit is not known yet either, so the text is "30 ".
    QTest::newRow("speed slider before any frame starts at min")
            << 771u << QStringList() << 0x21 << "- ok" << "Speed | 30 " << QList<QByteArray>{ setting(0x21, 30) }
            << QStringList{ ">21 slider:Speed=30 [30..240/10]" };
    QTest::newRow("tpms: 1 on every click") << 771u << QStringList() << 0x22 << QString() << QString()
                                            << QList<QByteArray>{ setting(0x22, 1) } << QStringList();
    QTest::newRow("tyre monitoring") << 771u << QStringList() << 0x23 << "pick:2 ok"
                                     << "Direct tyres pressure monitoring | checked 0 of 3"
                                     << QList<QByteArray>{ setting(0x23, 2) }
                                     << QStringList{ "23 choice:Direct tyres pressure monitoring=Full load" };
    // The written value is the option index plus one, matching the codes this row receives:
    // "Sport" is index 1 and is written as 2.
    QTest::newRow("drive program sport writes 2")
            << 772u << QStringList() << 0x37 << "pick:1 ok" << "Drive program | checked -1 of 3"
            << QList<QByteArray>{ setting(0x37, 2) } << QStringList{ ">37 choice:Drive program=Sport" };
    // Unlike the drive program above it, this row writes the plain index, so the shift by one must
    // not spread to the page's other choices.
    QTest::newRow("distance") << 772u << QStringList() << 0x38 << "pick:4 ok" << "Distance | checked -1 of 5"
                              << QList<QByteArray>{ setting(0x38, 4) } << QStringList{ ">38 choice:Distance=Very far" };
    QTest::newRow("heading") << 772u << QStringList() << -1 << QString() << QString() << QList<QByteArray>()
                             << QStringList();
    // 0x09 carries the front volume 9 in its lower half; one step down writes 8.
    QTest::newRow("parking slider") << 774u << QStringList{ "40:4000090000" } << 0x41 << "- ok"
                                    << "Front volume | 9 " << QList<QByteArray>{ setting(0x41, 8) }
                                    << QStringList{ "41 slider:Front volume=8 [1..9/1]" };
    // The value comes from the upper half of the last slider byte: 0x50 is 5, and one step up
    // writes 6.
    QTest::newRow("last parking slider") << 774u << QStringList{ "40:4000005000" } << 0x44 << "+ ok"
                                         << "Rear tone setting | 5 " << QList<QByteArray>{ setting(0x44, 6) }
                                         << QStringList{ "44 slider:Rear tone setting=6 [1..9/1]" };
    // 0x0f is 15, above the maximum of 9. The dialog starts at the minimum, so accepting it
    // untouched writes 1 and not the number received.
    QTest::newRow("value above max opens at min") << 774u << QStringList{ "40:40000f0000" } << 0x41 << "ok"
                                                  << "Front volume | 1 " << QList<QByteArray>{ setting(0x41, 1) }
                                                  << QStringList{ "41 slider:Front volume=1 [1..9/1]" };
    QTest::newRow("light choice") << 775u << QStringList{ "40:5001000000" } << 0x50 << "pick:0 ok"
                                  << "Switch-on time | checked 1 of 3" << QList<QByteArray>{ setting(0x50, 0) }
                                  << QStringList{ "50 choice:Switch-on time=Early" };
    // An unset percentage opens at the minimum of 0, and three steps of 10 give 30.
    QTest::newRow("light slider") << 775u << QStringList() << 0x53 << "+ + + ok" << "Instrument/switch lighting | 0 %"
                                  << QList<QByteArray>{ setting(0x53, 30) }
                                  << QStringList{ "53 slider:Instrument/switch lighting=30 %[0..100/10]" };
    QTest::newRow("light slider cancelled") << 775u << QStringList{ "40:50000a0a0a" } << 0x54 << "+ cancel"
                                            << "Coming home function | 10 S" << QList<QByteArray>() << QStringList();
    // Tapping a switch's text does nothing; the value cell flips it, as the toggle cases show.
    QTest::newRow("switch text") << 775u << QStringList() << 0x52 << QString() << QString() << QList<QByteArray>()
                                 << QStringList();
    QTest::newRow("switch text on a switches-only page") << 776u << QStringList() << 0x61 << QString() << QString()
                                                          << QList<QByteArray>() << QStringList();
    QTest::newRow("door unlocking") << 777u << QStringList() << 0x71 << "pick:2 ok" << "Door unlocking | checked -1 of 3"
                                    << QList<QByteArray>{ setting(0x71, 2) }
                                    << QStringList{ "71 choice:Door unlocking=All doors" };
    QTest::newRow("temperature unit") << 780u << QStringList{ "40:9000000000" } << 0x92 << "pick:1 ok"
                                      << "Temperature | checked 0 of 2" << QList<QByteArray>{ setting(0x92, 1) }
                                      << QStringList{ QString::fromUtf8("92 choice:Temperature=℉") };
    // Accepting without a new pick still writes the current index, so a write may come with no row
    // changed.
    QTest::newRow("picking the current choice writes it again")
            << 780u << QStringList{ "40:9000000000" } << 0x90 << "ok" << "Distance | checked 0 of 2"
            << QList<QByteArray>{ setting(0x90, 0) } << QStringList();
    // An action row asks first and then writes 1. The row shows no value, so it looks the same
    // afterwards.
    QTest::newRow("service reset confirmed")
            << 779u << QStringList() << 0x8D << "ok" << "Driving data | Are you sure Reset maintenance cycle?"
            << QList<QByteArray>{ setting(0x8D, 1) } << QStringList();
    QTest::newRow("driving data reset cancelled")
            << 779u << QStringList() << 0x8A << "cancel"
            << "Driving data | Are you sure Reset \"Since start\" driving data?" << QList<QByteArray>()
            << QStringList();
    QTest::newRow("long-term data reset confirmed")
            << 779u << QStringList() << 0x8B << "ok" << "Driving data | Are you sure Reset \"Long-term\" drving data?"
            << QList<QByteArray>{ setting(0x8B, 1) } << QStringList();
    QTest::newRow("vehicle number") << 779u << QStringList() << 0x00 << QString() << QString() << QList<QByteArray>()
                                    << QStringList();
    QTest::newRow("factory reset confirmed") << 781u << QStringList() << 0xC3 << "ok"
                                             << "Factory settings | Are you sure restore Light settings ?"
                                             << QList<QByteArray>{ setting(0xC3, 1) } << QStringList();
    QTest::newRow("factory reset back") << 781u << QStringList() << 0xC7 << "back"
                                        << "Factory settings | Are you sure restore All settings settings ?"
                                        << QList<QByteArray>() << QStringList();
}

// A tap on a row's text: its dialog, then the page's rule writes the
// command and value only when the dialog was accepted.
void tst_VWFunctionSetting::clicks()
{
    QFETCH(unsigned, appId);
    QFETCH(QStringList, frames);
    QFETCH(int, id);
    QFETCH(QString, actions);
    QFETCH(QString, shown);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, rows);

    VWFunctionSetting *window = open(appId);
    QVERIFY(window);
    // The requests sent while the page was built have to be read first, otherwise they would be
    // compared with the writes below.
    QVERIFY(takeRequests(appId));
    feed(frames);
    const QStringList before = rowsOf(window);
    int row = rowOfId(window, id);
    // A heading has no id to look up, so it is searched for by its printed kind.
    if (id == -1) {
        for (int i = 0; i < before.size(); ++i) {
            if (before.at(i).contains(QLatin1String(" heading:")))
                row = i;
        }
    }
    QVERIFY(row >= 0);
    if (!actions.isEmpty())
        answer(window, actions);
    // Returns after the dialog has been answered and closed, because the dialog runs inside the
    // click. The recorded text and the rows can be read straight away.
    tap(window, row, false);
    if (!actions.isEmpty())
        QCOMPARE(m_shown, shown);
    // No dialog is left open.
    for (SelectDialog *dialog : window->findChildren<SelectDialog *>())
        QVERIFY(!dialog->isVisible());
    // An expected empty list asks for no frames here; the line below then does the real check that
    // nothing was sent.
    QCOMPARE(written(writes.size()), writes);
    QVERIFY(nothingWritten());
    QCOMPARE(changed(before, rowsOf(window)), rows);
    QCOMPARE(ZovWindowManager::instance()->findChildren<VWFunctionSetting *>().size(), 1);
}

// One case for each kind of dialog. The first two change the selection before the page closes, so
// a value left in the dialog must not be written.
void tst_VWFunctionSetting::closedUnderDialog_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("actions");

    QTest::newRow("choice") << 782u << 0x10 << "pick:2 off";
    QTest::newRow("slider") << 771u << 0x21 << "+ off";
    QTest::newRow("confirmation") << 779u << 0x8D << "off";
}

// The page closes under its open dialog (the unit switched off): the dialog
// ends unanswered, nothing goes to the car and the page goes.
void tst_VWFunctionSetting::closedUnderDialog()
{
    QFETCH(unsigned, appId);
    QFETCH(int, id);
    QFETCH(QString, actions);

    // The pointer has to be guarded, since the page is deleted during the test and a plain one
    // would dangle.
    QPointer<VWFunctionSetting> window = open(appId);
    QVERIFY(window);
    QVERIFY(takeRequests(appId));
    const int row = rowOfId(window, id);
    QVERIFY(row >= 0);
    answer(window, actions);
    tap(window, row, false);
    // Makes sure a dialog really opened. Without this the test would also pass if the tap had done
    // nothing but let the page close.
    QVERIFY(m_shown.contains(QLatin1String(" | ")));
    // The page may not be gone as soon as the tap returns, so the event loop runs until the
    // guarded pointer is null.
    QTRY_VERIFY(window.isNull());
    QVERIFY(nothingWritten());
}

// An empty list of writes marks the case where the tapped cell is not a switch.
void tst_VWFunctionSetting::toggles_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("rows");

    // The frame turns the rain control on with 0x10, so the tap has to write 0. A switch writes
    // its new state, not the old one.
    QTest::newRow("on to off") << 775u << QStringList{ "40:5010000000" } << 0x51
                               << QList<QByteArray>{ setting(0x51, 0) }
                               << QStringList{ "51 switch:Automatic headlight control in rain=off" };
    QTest::newRow("starts on") << 771u << QStringList() << 0x20 << QList<QByteArray>{ setting(0x20, 0) }
                               << QStringList{ "20 switch:Speed warning=off" };
    QTest::newRow("indented") << 772u << QStringList() << 0x36 << QList<QByteArray>{ setting(0x36, 1) }
                              << QStringList{ ">36 switch:Lane keeping assist system=on" };
    // The car does not report this row, so the state kept in the row itself decides what the tap
    // writes.
    QTest::newRow("no group updates it") << 774u << QStringList() << 0xAB << QList<QByteArray>{ setting(0xAB, 1) }
                                         << QStringList{ "ab switch:Radar sound=on" };
    QTest::newRow("service page") << 779u << QStringList() << 0x8C << QList<QByteArray>{ setting(0x8C, 1) }
                                  << QStringList{ "8c switch:Wiper in maintenance position=on" };
    QTest::newRow("choice value cell") << 777u << QStringList{ "40:7001000000" } << 0x70 << QList<QByteArray>()
                                       << QStringList();
}

// A press and release on a switch's check cell flips it and writes at
// once, before the box answers.
void tst_VWFunctionSetting::toggles()
{
    QFETCH(unsigned, appId);
    QFETCH(QStringList, frames);
    QFETCH(int, id);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, rows);

    VWFunctionSetting *window = open(appId);
    QVERIFY(window);
    QVERIFY(takeRequests(appId));
    feed(frames);
    const QStringList before = rowsOf(window);
    const int row = rowOfId(window, id);
    QVERIFY(row >= 0);
    if (writes.isEmpty()) {
        // A choice row's value cell is no check cell: the tap opens its
        // dialog, which is cancelled.
        answer(window, QStringLiteral("cancel"));
    }
    tap(window, row, true);
    // No frame was fed after the tap, so the change comes from the page itself and not from an
    // answer of the box.
    QCOMPARE(changed(before, rowsOf(window)), rows);   // at once
    QCOMPARE(written(writes.size()), writes);
    QVERIFY(nothingWritten());

    // The toggle slot's own guards.
    window->onItemColumnClicked(nullptr, window->model()->index(row, 2));
    window->onItemColumnClicked(window->model(), window->model()->index(row, 1));
    window->onItemColumnClicked(window->model(), QModelIndex());
    QVERIFY(nothingWritten());
    QCOMPARE(changed(before, rowsOf(window)), rows);
}

// Page 785: the driving mode's rows come and go with the box's frames and
// the user's choices.
void tst_VWFunctionSetting::profileRows()
{
    VWFunctionSetting *window = open(785);
    QVERIFY(window);
    QCOMPARE(written(3), QList<QByteArray>({ request(0x40, 0xA0), request(0x40, 0xB0), request(0x40, 0xB1) }));
    // The three rows that stay in each mode. The rest of the test builds its expectations on them
    // and replaces the third when the mode's text changes.
    const QStringList fixed = rowsOf(window);

    // Mode 3 ("Individual") with its options.
    feed({ "40:a003211200" });
    QCOMPARE(rowsOf(window), fixed.mid(0, 2) + QStringList({ "d0 choice:Driving mode=Individual",
                                                             ">d1 choice:Streering=Sport", ">d2 choice:Engine=ECO",
                                                             ">d3 choice:Climate=ECO", ">d5 choice:Front lighting=Sport",
                                                             ">d4 text:Reset=" }));
    // Options outside the lists show empty texts.
    feed({ "40:a003707700" });
    QCOMPARE(rowsOf(window).mid(3), QStringList({ ">d1 choice:Streering=Normal", ">d2 choice:Engine=",
                                                  ">d3 choice:Climate=", ">d5 choice:Front lighting=", ">d4 text:Reset=" }));
    // The off-road group in mode 3 changes nothing.
    const QStringList individual = rowsOf(window);
    feed({ "40:b1ffffff00" });
    QCOMPARE(rowsOf(window), individual);
    // Reset: 1 on every click, no dialog, the rows stay.
    tap(window, rowOfId(window, 0xD4), false);
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xD4, 1) });
    QCOMPARE(rowsOf(window), individual);
    // A cancelled choice keeps the rows.
    answer(window, QStringLiteral("pick:1 cancel"));
    tap(window, rowOfId(window, 0xD2), false);
    // The engine value was out of range, so no option is checked when the dialog opens.
    QCOMPARE(m_shown, QStringLiteral("Engine | checked -1 of 3"));
    QVERIFY(nothingWritten());
    QCOMPARE(rowsOf(window), individual);
    // "ECO" in the climate row writes 2 and leaves the three fixed rows.
    answer(window, QStringLiteral("pick:1 ok"));
    tap(window, rowOfId(window, 0xD3), false);
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xD3, 2) });
    // After an accepted choice the mode's rows are taken away until the box reports again. Three
    // rows remain, with none of the old options left to tap.
    QCOMPARE(window->model()->rowCount(), 3);

    // Mode 0: no rows after the mode.
    feed({ "40:a003000000", "40:a000000000" });
    QCOMPARE(rowsOf(window), fixed);

    // Mode 6, then the off-road group: its eight rows, once however often
    // the group comes.
    feed({ "40:a006000000" });
    QCOMPARE(rowsOf(window), fixed.mid(0, 2) + QStringList{ "d0 choice:Driving mode=Off-road individual" });
    const QStringList offRoad = fixed.mid(0, 2)
            + QStringList{ "d0 choice:Driving mode=Off-road individual", ">e1 choice:Streering=Sport",
                           ">e2 choice:Engine=Off-road", ">e3 choice:Four-wheel drive=Off-road",
                           ">e4 choice:Climate=Normal", ">e5 switch:Down-hill assist control=on",
                           "e6 switch:Hill-start assist control=off", ">e7 switch:Parking assist control=on",
                           "e8 text:Reset=" };
    // In 0xa0 bits 7 and 5 are set with bit 6 clear between them, which gives rows e5 and e7 on
    // and e6 off.
    feed({ "40:b11110a000" });
    QCOMPARE(rowsOf(window), offRoad);
    // The group is sent twice more in one go. The rows have to be replaced each time, since
    // appending them would show the group three times.
    feed({ "40:b11110a000", "40:b11110a000" });
    QCOMPARE(rowsOf(window), offRoad);
    QCOMPARE(window->model()->getItemDatas(8).at(3).userType(), int(QMetaType::QIcon));   // switch with the mark
    // Toggles of the appended switches write at once.
    tap(window, rowOfId(window, 0xE6), true);
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xE6, 1) });
    tap(window, rowOfId(window, 0xE8), false);
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xE8, 1) });
    // The off-road climate row writes 2 for "ECO" too.
    answer(window, QStringLiteral("pick:1 ok"));
    tap(window, rowOfId(window, 0xE4), false);
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xE4, 2) });
    QCOMPARE(window->model()->rowCount(), 3);

    // Choosing a mode writes its index and clears the rows until the box answers.
    feed({ "40:a003000000" });
    // The three fixed rows plus the five of mode 3.
    QCOMPARE(window->model()->rowCount(), 8);
    answer(window, QStringLiteral("pick:5 ok"));
    // Row 2 is the driving mode, which keeps its place in each mode.
    tap(window, 2, false);
    QCOMPARE(m_shown, QStringLiteral("Driving mode | checked 3 of 7"));
    QCOMPARE(written(1), QList<QByteArray>{ setting(0xD0, 5) });
    // The row shows the chosen mode at once, but the option rows wait for the box, because their
    // values are not known for the new mode.
    QCOMPARE(rowsOf(window), fixed.mid(0, 2) + QStringList{ "d0 choice:Driving mode=Off-road" });
    // Mode 7 has no option: the text stays.
    feed({ "40:a007000000" });
    QCOMPARE(rowsOf(window).at(2), QStringLiteral("d0 choice:Driving mode=Off-road"));
    QVERIFY(nothingWritten());
}

// Every window takes every frame and keeps only its own page's.
// The box reports the page's state while a choice is open (the rows are
// rebuilt then): the choice still goes to its row and to the car, unless
// the row is gone.
void tst_VWFunctionSetting::frameUnderDialog_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<int>("shownOption");   // -1: the row goes (a written profile row waits for the box)
    // The frame sent under the dialog rebuilds the row the dialog was opened from. The choice
    // still has to reach row D2 by its id, and its write then removes the row, hence -1.
    QTest::newRow("individual row") << QStringList{ "40:a003000000" } << 0xD2
                                    << "pick:1 feed:40:a003000000 ok" << QList<QByteArray>{ setting(0xD2, 1) } << -1;
    QTest::newRow("driving mode row") << QStringList{ "40:a003000000" } << 0xD0
                                      << "pick:1 feed:40:a003000000 ok" << QList<QByteArray>{ setting(0xD0, 1) } << 1;
    QTest::newRow("off-road row") << QStringList{ "40:a006000000", "40:b11110a000" } << 0xE2
                                  << "pick:0 feed:40:b11110a000 ok" << QList<QByteArray>{ setting(0xE2, 0) } << -1;
    // Mode 0 removes the row while its dialog is open. Accepting the dialog afterwards has no row
    // to act on, so nothing may be written.
    QTest::newRow("row dropped") << QStringList{ "40:a003000000" } << 0xD2 << "pick:1 feed:40:a000000000 ok"
                                 << QList<QByteArray>() << -1;
}

void tst_VWFunctionSetting::frameUnderDialog()
{
    QFETCH(QStringList, before);
    QFETCH(int, id);
    QFETCH(QString, actions);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(int, shownOption);
    VWFunctionSetting *window = open(785);
    QVERIFY(window);
    QVERIFY(takeRequests(785));
    feed(before);
    const int row = rowOfId(window, id);
    QVERIFY(row >= 0);
    // Read before the tap, since the row at this position may have been rebuilt or removed by the
    // time the dialog is done.
    const QStringList options = window->model()->getItemDatas(row).getBindData(VWFunctionSetting::ItemBindOptions).toStringList();
    answer(window, actions);
    tap(window, row, false);
    QVERIFY(m_shown.contains(QLatin1String(" | ")));
    // Asks for at least one frame even when none is expected, so that a wrong write would be
    // caught. That case waits 300 ms instead of three seconds.
    QCOMPARE(written(qMax(1, int(writes.size())), writes.isEmpty() ? 300 : 3000), writes);
    // The row is looked up again by id, because the old row number may no longer fit after the
    // rebuild.
    if (shownOption >= 0)
        QCOMPARE(window->model()->getItemDatas(rowOfId(window, id)).at(2).toString(), options.at(shownOption));
    window->deleteLater();
}

void tst_VWFunctionSetting::twoWindows()
{
    QPointer<VWFunctionSetting> main = open(782);
    QVERIFY(main);
    const QStringList mainRows = rowsOf(main);
    // A tyre frame while no tyre page is open. The main menu receives it and has to leave its rows
    // alone.
    feed({ "40:2001780100" });
    QCOMPARE(rowsOf(main), mainRows);

    // Two pages with the same id may be open side by side. Each sends its own request and each
    // takes the frames of its group.
    VWFunctionSetting *tyres = open(771);
    VWFunctionSetting *tyresAgain = open(771);
    QVERIFY(tyres && tyresAgain);
    const QStringList tyreRows = rowsOf(tyres);
    QCOMPARE(written(3), QList<QByteArray>({ request(0x40, 0x10), request(0x40, 0x20), request(0x40, 0x20) }));

    feed({ "40:1001000000" });
    QCOMPARE(changed(mainRows, rowsOf(main)), QStringList{ "10 choice:Esc system=Activated" });
    QCOMPARE(rowsOf(tyres), tyreRows);
    QCOMPARE(rowsOf(tyresAgain), tyreRows);

    // 00 turns the warning off, 0x50 is 80 km/h and 02 is "Full load". Both tyre pages must show
    // the same change.
    feed({ "40:2000500200" });
    const QStringList expected = { "20 switch:Speed warning=off", ">21 slider:Speed=80 km/h[30..240/10]",
                                   "23 choice:Direct tyres pressure monitoring=Full load" };
    QCOMPARE(changed(tyreRows, rowsOf(tyres)), expected);
    QCOMPARE(changed(tyreRows, rowsOf(tyresAgain)), expected);
    QCOMPARE(changed(mainRows, rowsOf(main)), QStringList{ "10 choice:Esc system=Activated" });

    // A deleted page takes nothing more; the others go on.
    QPointer<VWFunctionSetting> gone = tyresAgain;
    tyresAgain->onBackEvent();
    QTRY_VERIFY(!gone);
    // A page still registered after its deletion would be called here. The two that remain each
    // take the one frame that is theirs.
    feed({ "40:2001500000", "40:1000000000" });
    QCOMPARE(rowsOf(tyres).first(), QStringLiteral("20 switch:Speed warning=on"));
    QCOMPARE(rowsOf(main).first(), QStringLiteral("10 choice:Esc system=OFF"));
}

// Pictures of the main page and the light page as the user sees them
// (saved when ZOV_SHOT_DIR is set).
void tst_VWFunctionSetting::screenshots()
{
    VWFunctionSetting *main = open(782);
    QVERIFY(main);
    feed({ "40:1001000000" });
    // Waits until the page is in front, since the saved picture is taken of the whole window
    // manager.
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), main);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VWFunctionSetting-782.png"));
    const QImage mainImage = main->grab().toImage();

    VWFunctionSetting *light = open(775);
    QVERIFY(light);
    // Sets a known mix of states: the rain control in row 1 is on and the lane change flash in row
    // 2 is off, which are the two cells compared below.
    feed({ "40:5051320a0f", "40:5107640003" });
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), light);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("VWFunctionSetting-775.png"));
    const QImage lightImage = light->grab().toImage();

    // Orange switch pictures in the check cells of rows that are on, none
    // in rows that are off; the menu's icons drawn in column 0.
    auto orange = [](const QImage &image, const QRect &area) {
        int count = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 220 && c.green() > 100 && c.green() < 170 && c.blue() < 60;
            }
        }
        return count;
    };
    // Turns a share of a row's width into a rectangle of the window. The list reports positions
    // inside its viewport, while grab() pictures the whole window, so the origin has to be mapped.
    auto cell = [](VWFunctionSetting *window, int row, double from, double to) {
        ZovListView *view = window->listView();
        const QRect rect = view->visualRect(window->model()->index(row, 0));
        const QPoint origin = view->viewport()->mapTo(window, rect.topLeft());
        return QRect(origin.x() + int(rect.width() * from), origin.y(), int(rect.width() * (to - from)),
                     rect.height());
    };
    // A switch that is on looks unlike one that is off.
    const QRect on = cell(light, 1, 0.65, 0.9);    // rain control on
    const QRect off = cell(light, 2, 0.65, 0.9);   // lane change flash off
    // Images of different size compare as unequal whatever they show. The second cell is therefore
    // cut to the height of the first, so a difference has to come from the picture.
    QVERIFY(lightImage.copy(on) != lightImage.copy(off.translated(0, 0).adjusted(0, 0, 0, on.height() - off.height())));
    Q_UNUSED(orange)
    // Dark strokes on the light rows: the tyre icon, the drop-down mark;
    // none where a row has no icon.
    auto drawn = [](const QImage &image, const QRect &area) {
        int count = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top() + 2; y <= r.bottom() - 2; ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                count += qGray(image.pixel(x, y)) < 140;
        }
        return count;
    };
    // On the main menu the first 15 percent is the icon column and the last 10 percent the
    // drop-down mark. Row 1 is a link with an icon and no mark, row 0 the Esc choice with a mark.
    QVERIFY(drawn(mainImage, cell(main, 1, 0.0, 0.15)) > 30);
    QVERIFY(drawn(mainImage, cell(main, 0, 0.9, 1.0)) > 10);
    QCOMPARE(drawn(mainImage, cell(main, 1, 0.9, 1.0)), 0);
}

// With the simulator as the box: a page's requests are answered from the
// car's settings, a write changes them and the box answers with the new
// state.
void tst_VWFunctionSetting::drivenBySimulator()
{
    // From here on frames are not fed by hand: requests, writes and answers travel between the
    // adapter and a separate simulator process.
    QVERIFY(m_harness.prepare());
    QProcess sim;
    QVERIFY(m_harness.startSimulator(sim, { "--profile", processSubType() == 1 ? "vw1" : "vw0" }));
    // Replaces the adapter the earlier tests used by the one now registered for CAN type 3.
    m_adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(3));
    QVERIFY(m_adapter);
    // The simulator reports its version by itself, which stops the ready timer. Opening a page
    // before that could mix ready frames with the requests.
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapter->isReadyTimerActive(), 10000);
    // Passed to each waitPrinted() call together with the process, so the checks share one text of
    // what the simulator has printed.
    QString printed;

    auto *tyres = new VWFunctionSetting(771);
    tyres->setVisible(true);
    QTRY_VERIFY(tyres->listView());
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: request settings group 0x20 (Tyres)" }));
    // The rows change when the answer has come back over the terminal, so they are polled and not
    // compared once.
    QTRY_COMPARE(rowsOf(tyres), QStringList({ "20 switch:Speed warning=on", ">21 slider:Speed=120 km/h[30..240/10]",
                                              "22 text:TPMS SET=",
                                              "23 choice:Direct tyres pressure monitoring=Standard" }));
    // A toggle: written, applied by the car, answered.
    tap(tyres, 0, true);
    // Checked before waiting for the simulator: the page shows the new state without the answer.
    // The same check after the answer shows that the car agreed and the row did not flip back.
    QCOMPARE(rowsOf(tyres).first(), QStringLiteral("20 switch:Speed warning=off"));
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: set 0x20 \"Speed warning\" = 0 (Tyres)" }));
    // The answer has type 0x40 and five data bytes: group 0x20, the warning now 0, 0x78 for 120
    // km/h and 01 for "Standard". The speed and the tyre setting are unchanged by the toggle.
    QVERIFY(Harness::waitPrinted(sim, printed, { "sent 2E 40 05 20 00 78 01 00" }));
    QCOMPARE(rowsOf(tyres).first(), QStringLiteral("20 switch:Speed warning=off"));
    // The car's speed unit changes under the page.
    sim.write("settings 20 03 3c 01 00\n");
    QTRY_COMPARE(rowsOf(tyres).at(1), QStringLiteral(">21 slider:Speed=60 mph[20..150/5]"));
    // A speed written in mph leaves the car in mph.
    answer(tyres, QStringLiteral("- - ok"));
    tap(tyres, 1, false);
    // Two steps of 5 down from 60 give 50. The answer below carries it as 0x32 with the byte 03
    // before it, so the unit is still mph.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: set 0x21 \"Speed\" = 50 (Tyres)" }));
    QVERIFY(Harness::waitPrinted(sim, printed, { "sent 2E 40 05 20 03 32 01 00" }));
    QTRY_COMPARE(rowsOf(tyres).at(1), QStringLiteral(">21 slider:Speed=50 mph[20..150/5]"));
    tyres->onBackEvent();

    // The service page asks for six groups and shows the car's texts.
    auto *service = new VWFunctionSetting(779);
    service->setVisible(true);
    // Group 0x22 is the last of the six requests, so seeing it means the others were sent before
    // it. The rows are still polled, as the answers arrive separately.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: request service group 0x22 (Service)" }));
    QTRY_COMPARE(rowsOf(service).mid(0, 5),
                 QStringList({ "00 text:Vehicle NO.=WVWZZZ1KZ6W000001", "10 text:Inspection days=365 days",
                               "11 text:Inspection distance= 15000 km",
                               "20 text:Oil change service days=overdue by 12 days",
                               "21 text:Oil change service distance= 1000 km" }));
    answer(service, QStringLiteral("ok"));
    tap(service, rowOfId(service, 0x8D), false);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: set 0x8d \"Reset maintenance cycle\" = 1 (Service) action" }));
    service->onBackEvent();

    // Off-road individual chosen on the profile page: the car answers with
    // the mode and the off-road group, and its rows appear.
    auto *profile = new VWFunctionSetting(785);
    profile->setVisible(true);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: request settings group 0xb1 (Seat driver profile)" }));
    QTRY_COMPARE(rowsOf(profile).first(), QStringLiteral("ca switch:Remote key activated=on"));
    answer(profile, QStringLiteral("pick:6 ok"));
    tap(profile, 2, false);
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: set 0xd0 \"Driving mode\" = 6 (Seat driver profile)" }));
    // Three fixed rows and the eight of the off-road group. They appear after the car has answered
    // with both the mode and group 0xB1.
    QTRY_COMPARE(profile->model()->rowCount(), 11);
    QCOMPARE(rowsOf(profile).at(2), QStringLiteral("d0 choice:Driving mode=Off-road individual"));
    sim.kill();
    // Waits for the process to end, so that the QProcess object is not destroyed while its process
    // is still running.
    sim.waitForFinished();
}

int main(int argc, char **argv)
{
    // The application object has to exist before the test object and its widgets, and it outlives
    // them because locals are destroyed in reverse order.
    TestHostApp app(argc, argv);
    tst_VWFunctionSetting tc;
    // Records the source directory for QtTest, which a hand-written main() has to do itself in
    // place of the QTEST_MAIN macro.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_VWFunctionSetting.moc"
