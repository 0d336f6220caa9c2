/*
 * Checks how the language page lists the names, marks the current language and handles taps. The
 * application object is a host whose language the cases set directly; a tap is followed into the
 * settings store, the row mark, the host's list of received events and the settings file. Names
 * and ids are two global lists matched by position, and cases that swap them rely on cleanup() to
 * restore them. The window stays for the whole run, while the page is built anew for each case.
 */
#include "DialogTestScreen.h"
#include "SetItemListDelegate.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/SetLanguagePanel.h"

#include <QFrame>
#include <QListView>
#include <QTest>

// The language page inside the settings window, with the test host as the
// main program (app 1): it answers the current language the test sets and
// records the 51008 it is sent. The languages come from the framework's
// lists, which the cases may replace.

namespace {

// Replaces the language query with a plain field, so a case can change the current language
// between two shows of a page.
class LanguageHost : public TestHostApp
{
public:
    using TestHostApp::TestHostApp;
    // Starts as English, the first entry of the list; init() sets it back before each case.
    unsigned language = 0x1000;
    unsigned getCurLanguage() override { return language; }
};

// The unchecked cast holds because main() below creates a LanguageHost as the application object.
LanguageHost *host()
{
    return static_cast<LanguageHost *>(QCoreApplication::instance());
}

// The language requests the main program received, as "<source> <id>".
QStringList languageRequests()
{
    // One text per event, with the id in lower case hex: source 8 asking for German reads "8
    // 0x100d 0". Events of other types are passed over.
    QStringList requests;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_LANGUAGE)
            requests << QStringLiteral("%1 0x%2 %3").arg(r.source).arg(r.p1, 0, 16).arg(r.p2);
    }
    return requests;
}

} // namespace

class tst_SetLanguagePanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rows();
    void mark_data();
    void mark();
    void tap_data();
    void tap();
    void ignoredTaps();
    void rowHeight_data();
    void rowHeight();
    void screenshots();

private:
    SetLanguagePanel *makePage();
    // Both this and delegate() search below the current page, so they need a successful makePage()
    // first.
    QListView *list() const { return m_page->findChild<QListView *>(QStringLiteral("listView")); }
    SetItemListDelegate *delegate() const { return m_page->findChild<SetItemListDelegate *>(); }
    void tapRow(int row);

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    QPointer<SetLanguagePanel> m_page;
    // The framework's own lists as found at the start, kept for rows() to compare with and for
    // cleanup() to put back.
    QStringList m_names;
    QList<unsigned> m_values;
};

void tst_SetLanguagePanel::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The page under test is placed straight into the right panel, so the window's own page must
    // not cover it.
    if (ZovPanel *current = m_window->currentPanel())
        current->hide();
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#Language #listView{background-color:#0b1016;color:#e8edf2;border:none;}"));
    // Copied before a case can replace the lists.
    m_names = GetLanguageNameList();
    m_values = GetLanguageValueList();
    // The rows used later go up to 15, and their expected ids count on this length.
    QCOMPARE(m_names.size(), 16);
}

// Clearing the received events here keeps those of the start, and of earlier rows, out of the
// counts.
void tst_SetLanguagePanel::init()
{
    host()->language = 0x1000;
    host()->received.clear();
}

// Also runs after a failed check, so replaced lists never reach the next case.
void tst_SetLanguagePanel::cleanup()
{
    delete m_page;
    LanguageNameList = m_names;
    LanguageValueList = m_values;
}

SetLanguagePanel *tst_SetLanguagePanel::makePage()
{
    delete m_page;
    // Built directly and not by the window, so the object name that the style sheet refers to and
    // the size have to be given by hand.
    m_page = new SetLanguagePanel(m_window->findChild<QFrame *>(QStringLiteral("rightPanel")));
    m_page->setObjectName(QStringLiteral("Language"));
    m_window->resizeChildPanel(m_page);
    m_page->setVisible(true);
    // Null when the window is not exposed in time; callers check it with QVERIFY.
    return QTest::qWaitForWindowExposed(m_page) ? m_page.data() : nullptr;
}

// A tap as a finger gives it: press and release on the row.
void tst_SetLanguagePanel::tapRow(int row)
{
    QListView *view = list();
    const QModelIndex index = view->model()->index(row, 0);
    // A row further down may lie outside the visible part, where a click would miss it. Scrolling
    // comes before visualRect(), which gives the place after the scroll in viewport coordinates,
    // and so the click goes to the viewport.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The rows are the framework's language names, in its order.
void tst_SetLanguagePanel::rows()
{
    QVERIFY(makePage());
    QStringList shown;
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        shown << list()->model()->index(row, 0).data().toString();
    QCOMPARE(shown, m_names);
    QCOMPARE(shown.first(), QStringLiteral("English"));

    // A product with a list of its own.
    LanguageNameList = QStringList{ QStringLiteral("Deutsch"), QStringLiteral("English") };
    LanguageValueList = QList<unsigned>{ 0x100D, 0x1000 };
    // The lists are replaced first and the page is built after that, so that it starts from the
    // new ones.
    QVERIFY(makePage());
    QCOMPARE(list()->model()->rowCount(), 2);
    QCOMPARE(list()->model()->index(0, 0).data().toString(), QStringLiteral("Deutsch"));
}

// The mark is the position of the id in the value list, not its distance from 0x1000: 0x100C is
// marked at row 14. An id not in the list leaves the mark where it was, and -1 means that no row
// is marked.
void tst_SetLanguagePanel::mark_data()
{
    QTest::addColumn<QList<unsigned>>("languages");   // the current language at each show
    QTest::addColumn<QList<int>>("marked");            // the marked row after each show

    QTest::newRow("English") << QList<unsigned>{ 0x1000 } << QList<int>{ 0 };
    QTest::newRow("last of the list") << QList<unsigned>{ 0x100F } << QList<int>{ 15 };
    QTest::newRow("follows a change between shows")
            << QList<unsigned>{ 0x1001, 0x100D, 0x100C } << QList<int>{ 1, 12, 14 };
    QTest::newRow("missing from the list keeps the mark")
            << QList<unsigned>{ 0x1004, 0x1010, 0x0 } << QList<int>{ 4, 4, 4 };
    QTest::newRow("missing at the first show marks nothing") << QList<unsigned>{ 0x2000 } << QList<int>{ -1 };
}

void tst_SetLanguagePanel::mark()
{
    QFETCH(QList<unsigned>, languages);
    QFETCH(QList<int>, marked);

    host()->language = languages.first();
    QVERIFY(makePage());
    for (int i = 0; i < languages.size(); ++i) {
        // makePage() was the first show. The later ones hide and show the same page, which is what
        // lets an old mark survive an unknown id.
        if (i > 0) {
            m_page->setVisible(false);
            host()->language = languages.at(i);
            m_page->setVisible(true);
        }
        QCOMPARE(delegate()->selectedRow(), marked.at(i));
    }
    // Nothing is stored or sent by showing.
    QVERIFY(languageRequests().isEmpty());
}

// The last row taps the language that is already current; it must be stored and sent like a new
// one.
void tst_SetLanguagePanel::tap_data()
{
    QTest::addColumn<unsigned>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<unsigned>("stored");   // 0: nothing
    QTest::addColumn<int>("marked");

    QTest::newRow("Chinese") << 0x1000u << 1 << 0x1001u << 1;
    QTest::newRow("German") << 0x1000u << 12 << 0x100Du << 12;
    QTest::newRow("Japanese, last row") << 0x1000u << 15 << 0x100Fu << 15;
    QTest::newRow("the current language again") << 0x100Du << 12 << 0x100Du << 12;
}

void tst_SetLanguagePanel::tap()
{
    QFETCH(unsigned, current);
    QFETCH(int, row);
    QFETCH(unsigned, stored);
    QFETCH(int, marked);

    // The store starts at English even where the current language is German, so the stored id
    // shows that the tap wrote it.
    m_window->setSettingValue(QStringLiteral("Language"), 0x1000u);
    host()->language = current;
    QVERIFY(makePage());
    tapRow(row);

    // Stored, marked and sent before the tap returns.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Language")).toUInt(), stored);
    QCOMPARE(delegate()->selectedRow(), marked);
    // Comparing the whole list also proves that one tap sends exactly one request.
    QCOMPARE(languageRequests(), QStringList{ QStringLiteral("8 0x%1 0").arg(stored, 0, 16) });
    // In the user's settings file.
    QTRY_VERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config"))
                        .contains("Language=" + QByteArray::number(stored)));
}

// The height is an eighth of the window height, cut to a whole number and kept between 42 and 72:
// 479 gives 59, 240 would give 30 and becomes 42, 600 would give 75 and becomes 72.
void tst_SetLanguagePanel::rowHeight_data()
{
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<int>("expected");

    QTest::newRow("240: lower bound") << 240 << 42;
    QTest::newRow("336: exactly the lower bound") << 336 << 42;
    QTest::newRow("400") << 400 << 50;
    QTest::newRow("479: truncated") << 479 << 59;
    QTest::newRow("480: designed") << 480 << 60;
    QTest::newRow("576: upper bound") << 576 << 72;
    QTest::newRow("600") << 600 << 72;
    QTest::newRow("720") << 720 << 72;
}

void tst_SetLanguagePanel::rowHeight()
{
    QFETCH(int, windowHeight);
    QFETCH(int, expected);

    QCOMPARE(SetLanguagePanel::rowHeight(windowHeight), expected);
    // The rows the run's screen gets.
    if (windowHeight == ZovApplication::getAppWindowSize().height()) {
        QVERIFY(makePage());
        QCOMPARE(list()->visualRect(list()->model()->index(3, 0)).height(), expected);
    }
}

// A row beyond the language ids, and a spot below the rows, do nothing.
void tst_SetLanguagePanel::ignoredTaps()
{
    // Three names but two ids, so row 2 is shown without a language behind it.
    LanguageNameList = QStringList{ QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Extra") };
    LanguageValueList = QList<unsigned>{ 0x1000, 0x100D };
    m_window->setSettingValue(QStringLiteral("Language"), 0x1000u);
    QVERIFY(makePage());
    QCOMPARE(delegate()->selectedRow(), 0);

    tapRow(2);
    // Two pixels above the lower edge of the viewport, which has to be taller than the three rows
    // for the spot to be empty.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list()->viewport()->width() / 2, list()->viewport()->height() - 2));
    QCOMPARE(delegate()->selectedRow(), 0);
    QVERIFY(languageRequests().isEmpty());
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Language")).toUInt(), 0x1000u);

    // The rows that have ids still work.
    tapRow(1);
    // Row 1 gives 0x100D from the replaced list. A single entry also confirms that the two earlier
    // taps sent nothing late.
    QCOMPARE(languageRequests(), QStringList{ "8 0x100d 0" });
}

void tst_SetLanguagePanel::screenshots()
{
    host()->language = 0x1001;
    QVERIFY(makePage());
    // Lets the event loop run for a moment so that pending painting is done before the picture is
    // taken.
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-language"));
}

// Written out because the application object must be a LanguageHost, which the cast in host()
// depends on.
int main(int argc, char **argv)
{
    LanguageHost app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_SetLanguagePanel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SetLanguagePanel.moc"
