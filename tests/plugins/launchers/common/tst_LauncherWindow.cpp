/*
 * Feeds a loaded launcher plugin with framework events, clicks, keys and pointer samples, then
 * compares what comes out: lines in the stub log, events recorded by the host application, and the
 * state of the launcher's own widgets. initTestCase() loads the launcher once and it lives through
 * the whole run, so model rows, the current page and a renamed button carry over from one data row
 * to the next. Before each test init() brings it to the front and empties both records. Events are
 * sent synchronously, so most results are read straight after the call.
 */
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QAbstractButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// One pointer sample of a gesture: global x and milliseconds from its start.
struct Sample { int x; int atMs; };

} // namespace
// addColumn() and QFETCH need the list as a metatype. The macro specialises a Qt template, so it
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Sample>)

// The launcher core as a plugin of app 10 (the test launcher carries it):
// app starts, fixed buttons, icon messages, play notices, media keys, swipe
// paging and the skin name. Events the launcher sends are seen by the stub
// plugins that the app ids name, or by stubs loaded under ids without a name.
// Runs twice: with the build that has an item model and the HiCar phone-link
// rule, and (ZOV_TEST_LAUNCHER=TestLauncherPlain) with the one that has neither.
class tst_LauncherWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startApp_data();
    void startApp();
    void fixedButtons_data();
    void fixedButtons();
    void phoneLinkButton_data();
    void phoneLinkButton();
    void iconMessages_data();
    void iconMessages();
    void playNotices();
    void mediaKeys_data();
    void mediaKeys();
    void swipe_data();
    void swipe();
    void swipeIgnoredWhileHidden();
    void pageButtonsAndScrollEnd_data();
    void pageButtonsAndScrollEnd();
    void skinFallsBackToDashhome();
    void homeAndBackKeysDoNothing();

private:
    // The cast is unchecked: the application object of this process must be a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // An unset variable counts as "TestLauncher", the same default initTestCase() uses to pick the
    // plugin. The two defaults must stay equal, or the expectations would belong to the other
    // build.
    static bool modelBuild() { return qEnvironmentVariable("ZOV_TEST_LAUNCHER", "TestLauncher") == "TestLauncher"; }
    ZovMainWindow *launcher() const;
    template <typename T = QWidget> T *child(const char *name) const;
    void showLauncher();
    // The default variant is the number 0, not an invalid variant. It shows up as "[0]" in
    // playNotices(), where the radio sends no artist.
    void send(unsigned source, unsigned target, ZovEventType type, quint64 p1 = 0, quint64 p2 = 0,
              const QString &text = QString(), const QVariant &variant = QVariant(0));
    void mouse(QWidget *widget, QEvent::Type type, int globalX);
    int checkedPage() const;
};

// Looked up afresh on each call; null as long as the plugin is not loaded or has no window.
ZovMainWindow *tst_LauncherWindow::launcher() const
{
    ZovPlugin *plugin = app()->getPlugin(APP_ID_LAUNCHER);
    return plugin ? plugin->getMainWindow() : nullptr;
}

// Needs an existing launcher window, which initTestCase() makes sure of. Returns null when no
// descendant has that name and type, so a page button that is missing is seen by checkedPage() as
// not checked.
template <typename T>
T *tst_LauncherWindow::child(const char *name) const
{
    return launcher()->findChild<T *>(QString::fromLatin1(name));
}

// sendEvent() delivers before it returns. That is why the event can live on the stack and why
// callers may check the log on their next line.
void tst_LauncherWindow::send(unsigned source, unsigned target, ZovEventType type, quint64 p1,
                              quint64 p2, const QString &text, const QVariant &variant)
{
    ZovEvent event(source, target, type);
    event.setParams(p1, p2);
    event.setStringParams(text);
    event.setVariantParam(variant);
    QCoreApplication::sendEvent(app(), &event);
}

// Also the way back after a test that put another app in front. The wait spins the event loop, so
// visibility may arrive later than the event.
void tst_LauncherWindow::showLauncher()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(launcher() && launcher()->isVisible());
}

// Only the global x changes between samples. The local point stays at the widget's centre, so a
// release still lies inside the button and clicks it unless the launcher takes the gesture for a
// page turn.
void tst_LauncherWindow::mouse(QWidget *widget, QEvent::Type type, int globalX)
{
    const QPoint local = widget->rect().center();
    // Qt's convention: buttons is the state after the event, so a release has none left, while
    // button is the one that caused the event, so a move has none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPoint(globalX, 200), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Reads the page from the indicator buttons pageButton0 to pageButton2, not from the scroll
// position, so tests can compare the two. Returns -1 when none is checked or the buttons do not
// exist yet.
int tst_LauncherWindow::checkedPage() const
{
    for (int page = 0; page < 3; ++page) {
        auto *button = child<QRadioButton>(qPrintable(QStringLiteral("pageButton%1").arg(page)));
        if (button && button->isChecked())
            return page;
    }
    return -1;
}

// The order matters: plugins are installed first, then the icon message arrives while the launcher
// has no form, and the launcher is shown only after that. Showing it earlier would lose the
// early-message case.
void tst_LauncherWindow::initTestCase()
{
    const QString build = qEnvironmentVariable("ZOV_TEST_LAUNCHER", "TestLauncher");
    // Whichever build the environment names is installed as "Launcher", so the rest of the test
    // addresses both builds alike.
    QVERIFY(ZovTest::installPlugin(build, QStringLiteral("Launcher")));
    // The plugin names that the app ids used below lead to, for example 2 to Melodeck, 13 to
    // ZovCarAuto and 401 to Pelmora. Each of them records the events it gets, which makes a start
    // visible in the log.
    const char *stubs[] = { "Melodeck", "BlueTooth", "ZovCarPlay", "ZovCarLife", "Tunerix",
                            "Cinevra", "Setting", "Avin", "Panelcast", "ZovCarAuto", "Photo",
                            "DVR", "Axlenote", "Duovane", "Pelmora", "Kanvio", "StubA" };
    for (const char *name : stubs)
        QVERIFY2(ZovTest::installPlugin(QString::fromLatin1(name)), name);
    // An icon message as the first event: the base makes the window, hidden
    // and without its form, so the launcher has no model yet to take it.
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 520, 0, QStringLiteral("a.png,b.png"));
    QVERIFY(launcher());
    QVERIFY(!launcher()->isVisible());
    QCOMPARE(app()->getMainWindow(), launcher());
    // Neither a stub nor one of the launcher's logged hooks may have reacted to the early icon
    // message.
    QCOMPARE(ZovTest::stubLog(), QStringList());

    // Ids without a plugin name: a recording stub under each, so that an
    // event sent there would show.
    for (unsigned id : { 510u, 511u, 512u, 767u, 768u, 1023u })
        QVERIFY(app()->loadPlugin(id, QStringLiteral("StubA")));

    // The window manager has to be on screen before the launcher is shown, since the launcher's
    // visibility is what showLauncher() waits for.
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    showLauncher();
    // The form is there once its first button can be found. From here on child() can be used for
    // the fixed buttons without waiting.
    QTRY_VERIFY(child("btnMusic"));
    QCOMPARE(app()->getMainWindow(), launcher());
}

// Clears after showing, not before: the show request may leave traces of its own, and the tests
// compare whole logs.
void tst_LauncherWindow::init()
{
    showLauncher();
    ZovTest::clearStubLog();
    app()->received.clear();
}

// Runs after a failed test as well, so a swipe that stops halfway does not leave the settable
// clock switched on for the next test.
void tst_LauncherWindow::cleanup()
{
    ZovTest::useTickClock(false);
}

// ---------------------------------------------------------------- starts

void tst_LauncherWindow::startApp_data()
{
    QTest::addColumn<int>("id");
    // A stub line reads: plugin name, "event", event type, source, target, first parameter, second
    // parameter, text. With an empty text the line ends in a space, which is part of the
    // comparison.
    QTest::addColumn<QString>("seen");   // the stub's line; "main" for the main program

    QTest::newRow("1 main program") << 1 << "main";
    QTest::newRow("2 music") << 2 << "Melodeck event 51001 10 2 0 0 ";
    QTest::newRow("510 last direct") << 510 << "StubA event 51001 10 510 0 0 ";
    // Sub-apps have no plugin of their own here. Ids 513 to 766 are sent to app 401 and 769 to
    // 1022 to app 400, with the wanted id as first parameter; 513 thus arrives as target 401,
    // parameter 513.
    QTest::newRow("513 first MCU sub-app") << 513 << "Pelmora event 51001 10 401 513 0 ";
    QTest::newRow("766 last MCU sub-app") << 766 << "Pelmora event 51001 10 401 766 0 ";
    QTest::newRow("769 first CAN sub-app") << 769 << "Kanvio event 51001 10 400 769 0 ";
    QTest::newRow("1022 last CAN sub-app") << 1022 << "Kanvio event 51001 10 400 1022 0 ";
    // nothing sent
    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -5 << "";
    // The ids at both ends of the two sub-app ranges start nothing. Stubs were loaded under 511,
    // 512, 767, 768 and 1023, so a start sent there by mistake would appear in the log.
    QTest::newRow("511") << 511 << "";
    QTest::newRow("512") << 512 << "";
    QTest::newRow("767") << 767 << "";
    QTest::newRow("768") << 768 << "";
    QTest::newRow("1023") << 1023 << "";
    QTest::newRow("70000") << 70000 << "";
}

// The list's click path: the item's app id (role 35) decides.
void tst_LauncherWindow::startApp()
{
    QFETCH(int, id);
    QFETCH(QString, seen);

    QStandardItemModel items;
    auto *item = new QStandardItem;
    item->setData(id, 35);
    items.appendRow(item);
    // The slot is called by name through the meta-object, so the test needs no access to the
    // launcher's class. Renaming the slot or changing its argument type makes this call fail at
    // run time, not at compile time.
    QVERIFY(QMetaObject::invokeMethod(launcher(), "onItemClicked",
                                      Q_ARG(QModelIndex, items.index(0, 0))));

    // Window requests (51004) of the windows shown are not starts.
    QList<TestHostApp::Received> toMain;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_SHOW_APP)
            toMain.append(r);
    }
    // Keeps the lines for received events and drops other stub output, such as that of windows
    // being shown.
    const QStringList events = ZovTest::stubLog().filter(QStringLiteral(" event "));
    if (seen == QLatin1String("main")) {
        // App 1 is the main program itself, so its start lands in the application's own record and
        // no stub may see anything.
        QCOMPARE(events, QStringList());
        QCOMPARE(toMain.size(), 1);
        QCOMPARE(toMain.at(0).source, 10u);
        QCOMPARE(toMain.at(0).p1, 0u);
        QCOMPARE(toMain.at(0).p2, 0u);
    } else {
        // Comparing the whole list also rules out a second start of the same app.
        QCOMPARE(events, seen.isEmpty() ? QStringList() : QStringList(seen));
        QCOMPARE(toMain.size(), 0);
    }
}

void tst_LauncherWindow::fixedButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("seen");

    // A fixed button's start carries source 1, while a start from the item list carries source 10.
    // The id in the third place of the numbers is the app that the button stands for.
    QTest::newRow("music") << "btnMusic" << "Melodeck event 51001 1 2 0 0 ";
    QTest::newRow("bluetooth") << "btnBluetooth" << "BlueTooth event 51001 1 3 0 0 ";
    QTest::newRow("carplay") << "btnCarPlay" << "ZovCarPlay event 51001 1 4 0 0 ";
    QTest::newRow("carlife") << "btnCarLife" << "ZovCarLife event 51001 1 5 0 0 ";
    QTest::newRow("radio") << "btnRadio" << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("video") << "btnVideo" << "Cinevra event 51001 1 7 0 0 ";
    QTest::newRow("settings") << "btnSetting" << "Setting event 51001 1 8 0 0 ";
    QTest::newRow("av in") << "btnAVin" << "Avin event 51001 1 9 0 0 ";
    QTest::newRow("mirroring") << "btnMirroring" << "Panelcast event 51001 1 11 0 0 ";
    QTest::newRow("photo") << "btnPhoto" << "Photo event 51001 1 22 0 0 ";
    QTest::newRow("dvr") << "btnDVR" << "DVR event 51001 1 23 0 0 ";
    QTest::newRow("vehicle info") << "btnCarInfos" << "Axlenote event 51001 1 28 0 0 ";
}

void tst_LauncherWindow::fixedButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, seen);

    // Works on whichever page the button lies, because the click goes to the widget itself and not
    // through the scroll area.
    auto *b = child<QAbstractButton>(qPrintable(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral(" event ")), QStringList(seen));
}

void tst_LauncherWindow::phoneLinkButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("seen");

    // CarLife is the fallback for a name that matches no rule. The rules compare the beginning of
    // the name and respect case: "btnHiCarLink" matches "btnHiCar", but "btnHicar" does not and
    // ends at CarLife.
    const QString carLife = QStringLiteral("ZovCarLife event 51001 1 5 0 0 ");
    const QString hiCar = QStringLiteral("Duovane event 51001 1 29 0 0 ");
    QTest::newRow("android auto") << "btnAndroidAuto" << "ZovCarAuto event 51001 1 13 0 0 ";
    QTest::newRow("android auto, suffix") << "btnAndroidAuto2" << "ZovCarAuto event 51001 1 13 0 0 ";
    // The build without the HiCar rule treats this name like an unknown one, hence CarLife there.
    QTest::newRow("hicar") << "btnHiCar" << (modelBuild() ? hiCar : carLife);
    QTest::newRow("hicar, suffix") << "btnHiCarLink" << (modelBuild() ? hiCar : carLife);
    QTest::newRow("hicar, other case") << "btnHicar" << carLife;
    QTest::newRow("android auto, other case") << "btnandroidauto" << carLife;
    QTest::newRow("form name") << "btnAndroidLink" << carLife;
    QTest::newRow("carlife") << "btnCarLife2" << carLife;
}

// The launcher renames the button after the mode-app list; the slot stays
// bound and the current name picks the app.
void tst_LauncherWindow::phoneLinkButton()
{
    QFETCH(QString, name);
    QFETCH(QString, seen);

    // Found by its text, which keeps the form's name. The object name is no use here, since
    // earlier data rows have already changed it.
    QList<QAbstractButton *> buttons = launcher()->findChildren<QAbstractButton *>();
    QAbstractButton *link = nullptr;
    for (QAbstractButton *b : buttons) {
        if (b->text() == QLatin1String("btnAndroidLink"))
            link = b;
    }
    QVERIFY(link);
    // Renaming after setupUi() leaves the connection alone, as Qt binds by name only at the moment
    // of connectSlotsByName(). The new name matters when the click is handled.
    link->setObjectName(name);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral(" event ")), QStringList(seen));
}

// ---------------------------------------------------------------- icons, notices

void tst_LauncherWindow::iconMessages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("param");
    QTest::addColumn<QString>("text");      // "{n}" and "{p}" stand for two picture files
    QTest::addColumn<unsigned>("appId");    // the row added, or the id removed
    QTest::addColumn<QSize>("normal");      // picture sizes of the row; empty: null
    QTest::addColumn<QSize>("pressed");

    // The first parameter is 64 bits wide and carries the app id; the text carries the normal
    // picture's path, a comma and the pressed one's.
    const int add = ZOV_EVENT_ADD_ICON;
    const QSize n(10, 10);
    const QSize p(20, 20);
    QTest::newRow("two paths") << add << quint64(520) << "{n},{p}" << 520u << n << p;
    QTest::newRow("leading comma") << add << quint64(771) << ",{p}" << 771u << QSize() << p;
    QTest::newRow("no comma") << add << quint64(771) << "{n}" << 771u << n << QSize();
    QTest::newRow("three paths") << add << quint64(771) << "{n},{p},{n}" << 771u << n << p;
    // Empty parts keep their place: the text splits into "", "" and the path, and the first two
    // are used. The picture in third place is ignored, so both icons are null.
    QTest::newRow("empty parts kept") << add << quint64(771) << ",,{p}" << 771u << QSize() << QSize();
    QTest::newRow("empty string") << add << quint64(771) << "" << 771u << QSize() << QSize();
    // 0x700000203 has 0x203 in its low 32 bits, which is 515.
    QTest::newRow("low 32 bits of the id") << add << Q_UINT64_C(0x700000203) << "{n},{p}" << 515u << n << p;
    QTest::newRow("remove") << int(ZOV_EVENT_REMOVE_ICON) << quint64(771) << "" << 771u << QSize() << QSize();
    // 0x100000301 has 0x301 in its low 32 bits, which is 769.
    QTest::newRow("remove, low 32 bits") << int(ZOV_EVENT_REMOVE_ICON) << Q_UINT64_C(0x100000301) << ""
                                         << 769u << QSize() << QSize();
}

// From an adapter of the MCU plugin, through the application object, to the
// shared item model (the build without one changes nothing).
void tst_LauncherWindow::iconMessages()
{
    QFETCH(int, type);
    QFETCH(quint64, param);
    QFETCH(QString, text);
    QFETCH(unsigned, appId);
    QFETCH(QSize, normal);
    QFETCH(QSize, pressed);

    // Looking the model up by name works for both builds: it is null in the one without a model,
    // and the comparison fails if a build has the wrong kind.
    auto *model = launcher()->findChild<QAbstractItemModel *>(QStringLiteral("itemModel"));
    QCOMPARE(model != nullptr, modelBuild());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString normalFile = dir.filePath(QStringLiteral("n.png"));
    const QString pressedFile = dir.filePath(QStringLiteral("p.png"));
    // Different sizes, 10 and 20, so that swapped pictures show up in the size check at the end.
    for (const auto &[file, side] : { std::pair(normalFile, 10), std::pair(pressedFile, 20) }) {
        QPixmap picture(side, side);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
    }
    // The data rows hold placeholders because the temporary directory, and with it the real paths,
    // exists only while the test runs.
    QString message = text;
    message.replace(QStringLiteral("{n}"), normalFile).replace(QStringLiteral("{p}"), pressedFile);

    // Role 35 holds the app id. Without a model the loop condition is false at once and the list
    // is empty.
    auto ids = [model]() {
        QList<unsigned> list;
        for (int row = 0; model && row < model->rowCount(); ++row)
            list << model->index(row, 0).data(35).toUInt();
        return list;
    };
    // Makes sure the model holds the id before the removal. The braces are sent as they are, since
    // the pictures play no part in this case.
    if (type == ZOV_EVENT_REMOVE_ICON)   // one to remove
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, appId, 0, QStringLiteral("{n},{p}"));
    const QList<unsigned> before = ids();

    send(APP_ID_MCU, APP_ID_LAUNCHER, ZovEventType(type), param, 0, message);
    // Stands before the early return, so it also checks that the build without a model lets the
    // message pass without any logged reaction.
    QCOMPARE(ZovTest::stubLog(), QStringList());
    if (!model)
        return;
    const QList<unsigned> after = ids();
    // Earlier rows have added 771 several times, so this also shows that one removal message takes
    // out every row of that id.
    if (type == ZOV_EVENT_REMOVE_ICON) {
        QVERIFY(before.contains(appId));
        QVERIFY(!after.contains(appId));
        return;
    }
    // Compared with the rows before the message, not with a fixed list, because rows from earlier
    // data sets are still in the model. The new row goes to the end even when the id is already
    // present.
    QCOMPARE(after, before + QList<unsigned>{ appId });
    const QModelIndex last = model->index(model->rowCount() - 1, 0);
    // Roles 33 and 34 carry pointers to pixmaps as void *. An icon that could not be loaded is
    // still a valid pointer, to a null pixmap of size 0x0.
    const auto *normalIcon = static_cast<const QPixmap *>(last.data(33).value<void *>());
    const auto *pressedIcon = static_cast<const QPixmap *>(last.data(34).value<void *>());
    QVERIFY(normalIcon && pressedIcon);
    QCOMPARE(normalIcon->size(), normal.isEmpty() ? QSize(0, 0) : normal);
    QCOMPARE(pressedIcon->size(), pressed.isEmpty() ? QSize(0, 0) : pressed);
}

void tst_LauncherWindow::playNotices()
{
    // The music app's title and artist, then its play state; the radio's.
    send(APP_ID_MUSIC, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_MEDIA_TEXT, 0,
         QStringLiteral("Song"), QStringLiteral("Artist"));
    send(APP_ID_MUSIC, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_PLAY_STATE, 4);
    send(APP_ID_RADIO, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_MEDIA_TEXT, 0,
         QStringLiteral("FM 87.50"));
    // All 32 bits set; the launcher's hook reads the state as a signed number and logs -1.
    send(APP_ID_RADIO, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_PLAY_STATE, 0xFFFFFFFFu);
    // Other notices do not reach the play hooks.
    send(APP_ID_MUSIC, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_ADD_APP_STATES, 1);
    send(APP_ID_MUSIC, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);

    // Four lines for six notices, in sending order. The number after the hook's name is the app id
    // of the sender, 2 or 6.
    QCOMPARE(ZovTest::stubLog(), QStringList({ "Launcher mediaName 2 [Song] [Artist]",
                                               "Launcher playState 2 4",
                                               "Launcher mediaName 6 [FM 87.50] [0]",
                                               "Launcher playState 6 -1" }));
}

// ---------------------------------------------------------------- keys

void tst_LauncherWindow::mediaKeys_data()
{
    // Keys reach the launcher in two ways: as a Qt key event on its window, or as a framework
    // event from the main program. Either way they must leave as the same event to app 2.
    QTest::addColumn<bool>("viaEvent");   // handed over by the core as 51006
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<QString>("seen");

    const int press = QEvent::KeyPress;
    const int release = QEvent::KeyRelease;
    // The stub line gives the key in decimal, 0x1000083 being 16777347, followed by the state: 1
    // for a press, 2 for a repeat, 0 for a release.
    QTest::newRow("next, press") << false << press << 0x1000083 << false
                                 << "Melodeck event 51006 10 2 16777347 1 ";
    QTest::newRow("next, repeat") << false << press << 0x1000083 << true
                                  << "Melodeck event 51006 10 2 16777347 2 ";
    QTest::newRow("next, release") << false << release << 0x1000083 << false
                                   << "Melodeck event 51006 10 2 16777347 0 ";
    QTest::newRow("play, press") << false << press << 0x1000080 << false
                                 << "Melodeck event 51006 10 2 16777344 1 ";
    QTest::newRow("0x1020005, release") << false << release << 0x1020005 << false
                                        << "Melodeck event 51006 10 2 16908293 0 ";
    QTest::newRow("core hand-over, repeat") << true << press << 0x1000082 << true
                                            << "Melodeck event 51006 10 2 16777346 2 ";
    QTest::newRow("core hand-over, release") << true << release << 0x10000C5 << false
                                             << "Melodeck event 51006 10 2 16777413 0 ";
    // not media keys
    QTest::newRow("letter") << false << press << int(Qt::Key_A) << false << "";
    QTest::newRow("volume up") << false << press << int(Qt::Key_VolumeUp) << false << "";
    // Lies between the accepted 0x1000080 and 0x1000082, so the media keys are single values and
    // not one unbroken range.
    QTest::newRow("0x1000081") << false << press << 0x1000081 << false << "";
    QTest::newRow("0x1000084, release") << false << release << 0x1000084 << false << "";
}

void tst_LauncherWindow::mediaKeys()
{
    QFETCH(bool, viaEvent);
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    QFETCH(QString, seen);

    if (viaEvent) {
        // The hand-over event has no press or repeat flag of its own, so the state is coded in its
        // second parameter. A release wins over autoRepeat.
        const quint64 state = type == QEvent::KeyRelease ? 0 : (autoRepeat ? 2 : 1);
        send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_KEY, quint64(key), state);
    } else {
        QKeyEvent event(QEvent::Type(type), key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(launcher(), &event);
    }
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral(" event ")),
             seen.isEmpty() ? QStringList() : QStringList(seen));
    // Passing a key on must not ask for any window to be shown or hidden.
    QCOMPARE(app()->windowRequests(), QStringList());
}

// Back and Escape reach home() or back(), which do nothing on the home screen.
void tst_LauncherWindow::homeAndBackKeysDoNothing()
{
    // Both keys go to the window directly, the framework's back event after them; none of the
    // three may hide the launcher.
    for (int key : { int(Qt::Key_Escape), int(Qt::Key_Back) }) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(launcher(), &event);
    }
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_BACK);
    QVERIFY(launcher()->isVisible());
    QCOMPARE(app()->windowRequests(), QStringList());
    QCOMPARE(ZovTest::stubLog(), QStringList());
}

// ---------------------------------------------------------------- paging

void tst_LauncherWindow::swipe_data()
{
    // A drag to the left leads to the next page, one to the right to the previous. The distance
    // has to be more than 250 pixels: 600 to 349 is 251 and turns, 600 to 350 does not.
    QTest::addColumn<int>("startPage");
    QTest::addColumn<QList<Sample>>("samples");   // press, moves, release
    QTest::addColumn<int>("endPage");

    QTest::newRow("left 251 turns to the next page")
            << 0 << QList<Sample>{ { 600, 0 }, { 450, 50 }, { 349, 100 } } << 1;
    QTest::newRow("left exactly 250 stays") << 0 << QList<Sample>{ { 600, 0 }, { 450, 50 }, { 350, 100 } } << 0;
    QTest::newRow("right 300 turns back") << 1 << QList<Sample>{ { 200, 0 }, { 350, 50 }, { 500, 90 } } << 0;
    QTest::newRow("right exactly 250 stays") << 2 << QList<Sample>{ { 200, 0 }, { 450, 90 } } << 2;
    QTest::newRow("left on the last page") << 2 << QList<Sample>{ { 700, 0 }, { 100, 100 } } << 2;
    QTest::newRow("right on the first page") << 0 << QList<Sample>{ { 100, 0 }, { 700, 100 } } << 0;
    // The distance counts from start to end, not the path covered: 300 pixels there and 300 back
    // add up to zero.
    QTest::newRow("back and forth") << 1 << QList<Sample>{ { 400, 0 }, { 100, 50 }, { 400, 100 } } << 1;
    QTest::newRow("press and release in place") << 1 << QList<Sample>{ { 400, 0 }, { 400, 0 } } << 1;
    // Only the last 300 ms count; older samples only set where the next
    // counted move starts.
    QTest::newRow("old move does not count")
            << 0 << QList<Sample>{ { 600, 0 }, { 300, 100 }, { 240, 500 }, { 240, 500 } } << 0;
    // With the release at 200 ms the press at 600 still counts: 600 - 240 = 360 turns the page. In
    // the row before, the release comes at 500 ms and just 300 - 240 = 60 is left.
    QTest::newRow("same move within 300 ms")
            << 0 << QList<Sample>{ { 600, 0 }, { 300, 100 }, { 240, 200 }, { 240, 200 } } << 1;
    // At the release at 400 ms the samples of 0 and 10 ms are too old, but the later one gives the
    // start: 590 - 300 = 290. Measured from the first counted sample, the distance would be 0.
    QTest::newRow("old sample is the start point")
            << 0 << QList<Sample>{ { 600, 0 }, { 590, 10 }, { 300, 400 }, { 300, 400 } } << 1;
    // The sample at 100 ms is 300 ms old and still counts, so its move from 600 to 340 gives 260.
    // One millisecond later, in the next row, the start is 340 and nothing remains.
    QTest::newRow("exactly 300 ms old counts")
            << 0 << QList<Sample>{ { 600, 0 }, { 340, 100 }, { 340, 400 } } << 1;
    QTest::newRow("301 ms old does not")
            << 0 << QList<Sample>{ { 600, 0 }, { 340, 100 }, { 340, 401 } } << 0;
}

// The gesture is pressed on a fixed button: a turned page leaves the button
// unclicked, otherwise the release clicks it.
void tst_LauncherWindow::swipe()
{
    QFETCH(int, startPage);
    QFETCH(QList<Sample>, samples);
    QFETCH(int, endPage);

    // Sets the page through the indicator; the two checks below make sure that the scroll position
    // followed before the gesture begins.
    child<QRadioButton>(qPrintable(QStringLiteral("pageButton%1").arg(startPage)))->click();
    QCOMPARE(checkedPage(), startPage);
    auto *area = child<QScrollArea>("scrollArea");
    QCOMPARE(area->horizontalScrollBar()->value(), startPage * launcher()->width());
    auto *button = child<QAbstractButton>("btnMusic");

    // With the settable clock the age of each sample is exact, which the 300 and 301 ms rows
    // depend on.
    ZovTest::useTickClock(true);
    const quint64 start = ZovTest::tickClockMs();
    for (int i = 0; i < samples.size(); ++i) {
        // Set before the event goes out, as the launcher takes the time of a sample while handling
        // it.
        ZovTest::tickClockMs() = start + quint64(samples.at(i).atMs);
        // The first sample is the press and the last the release; whatever lies between is a move.
        // A row therefore needs at least two samples.
        const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress
                : i == samples.size() - 1 ? QEvent::MouseButtonRelease : QEvent::MouseMove;
        mouse(button, type, samples.at(i).x);
    }
    // Ten seconds on, the samples of this gesture are far outside the 300 ms window for anything
    // that reads the clock next.
    ZovTest::tickClockMs() += 10000;

    QCOMPARE(checkedPage(), endPage);
    QCOMPARE(area->horizontalScrollBar()->value(), endPage * launcher()->width());
    const QStringList clicks = ZovTest::stubLog().filter(QStringLiteral("Melodeck event 51001"));
    // Start and end page are equal exactly when no page was turned, and then the button has to be
    // clicked once.
    QCOMPARE(clicks.size(), endPage == startPage ? 1 : 0);
}

void tst_LauncherWindow::swipeIgnoredWhileHidden()
{
    child<QRadioButton>("pageButton0")->click();
    // The launcher stays loaded behind the music app, so it could still react to pointer events
    // meant for that window.
    send(APP_ID_MAIN, APP_ID_MUSIC, ZOV_EVENT_SHOW_APP);   // the music app in front
    QTRY_VERIFY(!launcher()->isVisible());
    QWidget *other = app()->getPlugin(APP_ID_MUSIC)->getMainWindow();
    QVERIFY(other);

    // The clock stands still here, so none of the samples is too old. From 700 to 100 is 600
    // pixels to the left, which would turn the page if the launcher were visible.
    ZovTest::useTickClock(true);
    mouse(other, QEvent::MouseButtonPress, 700);
    mouse(other, QEvent::MouseMove, 400);
    mouse(other, QEvent::MouseButtonRelease, 100);
    QCOMPARE(checkedPage(), 0);
}

void tst_LauncherWindow::pageButtonsAndScrollEnd_data()
{
    // The limits are not those of plain rounding: 0.91 is taken as page 1 and 0.85 as page 0,
    // while 1.5 stays on page 1. A page counts as reached slightly before its start.
    QTest::addColumn<double>("pages");   // scroll position in window widths
    QTest::addColumn<int>("checked");

    QTest::newRow("on page 1") << 1.0 << 1;
    QTest::newRow("just short of page 1 rounds up") << 0.91 << 1;
    QTest::newRow("short of page 1 stays") << 0.85 << 0;
    QTest::newRow("past page 1") << 1.5 << 1;
    QTest::newRow("last page") << 2.0 << 2;
}

// A kinetic scroll coming to rest checks the page button it ended on.
void tst_LauncherWindow::pageButtonsAndScrollEnd()
{
    QFETCH(double, pages);
    QFETCH(int, checked);

    // Goes to page 2 and back to 0, so both clicks have to move the scroll area, and each data row
    // starts with page 0 checked.
    child<QRadioButton>("pageButton2")->click();
    auto *area = child<QScrollArea>("scrollArea");
    QCOMPARE(area->horizontalScrollBar()->value(), 2 * launcher()->width());
    child<QRadioButton>("pageButton0")->click();
    QCOMPARE(area->horizontalScrollBar()->value(), 0);

    // Moves the bar without any gesture, then reports the end of the scroll by hand; the checked
    // button may change only through that slot.
    area->horizontalScrollBar()->setValue(int(pages * launcher()->width()));
    QVERIFY(QMetaObject::invokeMethod(launcher(), "onScrollFinished",
                                      Q_ARG(QAbstractScrollArea *, area)));
    QCOMPARE(checkedPage(), checked);
}

// ---------------------------------------------------------------- skin

void tst_LauncherWindow::skinFallsBackToDashhome()
{
    // The qualified name bypasses the launcher's override and gives the base class's path, which
    // is the launcher's own bundle.
    const QString own = launcher()->ZovMainWindow::getResourceName();
    QVERIFY(own.startsWith(ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Launcher-"))));
    QVERIFY(!QFile::exists(own));

    // No launcher bundle: the car launchers' shared one, present or not.
    QString expected = own;
    expected.replace(QStringLiteral("/Launcher-"), QStringLiteral("/Dashhome-"));
    QCOMPARE(launcher()->getResourceName(), expected);

    // The launcher's own bundle wins once it exists.
    QVERIFY(ZovTest::writeFile(own.mid(ZovTest::root().size()), "rcc"));
    QCOMPARE(launcher()->getResourceName(), own);
    // Without the removal the bundle would still be there for a later run in the same root, and
    // the fallback check above would fail.
    QVERIFY(QFile::remove(own));
}

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it.
ZOV_TEST_MAIN(tst_LauncherWindow)
#include "tst_LauncherWindow.moc"
