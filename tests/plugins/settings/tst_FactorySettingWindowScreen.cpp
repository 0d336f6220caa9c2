/*
 * Seeds INI and config files under the test root, opens the real editor window, drives it with
 * clicks and key presses, and compares row texts, tip texts, file bytes and the recorded external
 * commands. Choosers and the Sync question run while the click that raised them is still being
 * handled, so a DialogDriver with its answers has to be in place before that click. The window is
 * a single shared instance: tests reach it through open() and m_window, and cleanup() deletes it.
 * Files, fakes, disk bindings and the ACC state outlive a test as well, which is why init() and
 * cleanup() reset them around each data row.
 */
#include "DialogTestScreen.h"
#include "FileSizeLimit.h"
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "factory/FactorySettingWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

#include <functional>

// The product-configuration editor on screen (ZOV_TEST_SCREEN): its rows per
// mode, the choosers, the switches, the arrow keys, and Apply, Export and
// Sync against the two INI files in the test root's user data and profile,
// the disks bound in the disk registry and the recording "sync" and "mount".

using FSW = FactorySettingWindow;

namespace {

// The cast is unchecked, so it holds only while the running application object is a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// These paths are relative to the test root. ZovTest::writeFile() and readFile() take them as they
// are; code that uses Qt file classes or ZovIniConfig directly has to pass them through
// ZovTest::rootPath() first.
const QString kUserProduct = QStringLiteral("/data/zovcfg/ZovProductInfo.ini");
const QString kUserFactory = QStringLiteral("/data/zovcfg/FactoryConfig.ini");
const QString kProfileProduct = QStringLiteral("/zovprofile/ZovProductInfo.ini");
const QString kProfileFactory = QStringLiteral("/zovprofile/FactoryConfig.ini");
const char kApplied[] = "Successful change, effective after restart!";
const char kSaveFailed[] = "Failed to save the factory configuration!";

// True for a folder as well as a file, so a path prepared by block() also counts as existing.
// Tests that block a path leave it out of their existence checks.
bool exists(const QString &path)
{
    return QFileInfo::exists(ZovTest::rootPath(path));
}

// Handles both kinds of entry because block() leaves a folder under a file's name, which
// QFile::remove() cannot delete. A path that does not exist is no error; the results are ignored.
void removePath(const QString &path)
{
    const QString real = ZovTest::rootPath(path);
    if (QFileInfo(real).isDir())
        QDir(real).removeRecursively();
    else
        QFile::remove(real);
}

// A folder where a file is expected: every write to it fails, even as root.
bool block(const QString &path)
{
    // A regular file at this path would make mkpath() fail, so it goes first. The inner folder
    // keeps the outer one from being empty, so a plain remove-directory call cannot clear the way
    // either.
    removePath(path);
    return QDir().mkpath(ZovTest::rootPath(path) + QStringLiteral("/in-the-way"));
}

// What the INI layer writes for a file with the edits applied.
QByteArray iniBytes(const QByteArray &source, const std::function<void(ZovIniConfig &)> &edit)
{
    // Gives the expected bytes by a round trip: source to a file, load, edit, save to a second
    // file, read back. Comparisons against it check that the editor saves the right content
    // without fixing the INI layer's own formatting. A failed step returns a readable marker
    // instead of bytes, so the comparison that follows fails with the reason in its output. The
    // folder is declared first and is therefore removed last, after the files in it are closed.
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.ini")));
    if (!in.open(QIODevice::WriteOnly) || in.write(source) != source.size())
        return QByteArray("cannot write");
    // Closing flushes the buffered bytes; loading before that could read an empty or partial file.
    in.close();
    ZovIniConfig store;
    store.setAutoSaveType(0);
    store.loadConfig(in.fileName());
    edit(store);
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    store.saveFile(out, true, true);
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("not written");
}

// Calls of the recording fakes, with the root cut to "/".
QStringList calls()
{
    // One string per recorded command, arguments joined by blanks, so a bare command such as
    // "sync" compares directly. An argument of root plus "/media/usb1" comes out as "/media/usb1".
    // Joining loses the borders between arguments, which is why sync() builds its own list with
    // tabs.
    QStringList lines;
    for (const QStringList &call : ZovTest::fakeCalls())
        lines << call.join(QLatin1Char(' ')).replace(ZovTest::root() + QLatin1Char('/'), QStringLiteral("/"));
    return lines;
}

// Answers the editor's dialogs in turn: the option chooser with a row (-1
// Cancel), the Sync question with 1 (OK) or 0 (Cancel). Each showing is
// noted: its title or text, its options and the preselected row.
class DialogDriver : public QObject
{
public:
    // For the Sync question the options stay empty and current stays -1. For a chooser, -1 means
    // that no row was preselected, as an invalid index has row -1.
    struct Showing {
        QString title;
        QStringList options;
        int current = -1;
    };

    // The filter sits on the application and so sees the events of its widgets without knowing a
    // dialog in advance. Dialogs are recognised by object name in eventFilter().
    explicit DialogDriver(QList<int> answers = {}) : m_answers(std::move(answers))
    {
        qApp->installEventFilter(this);
    }
    // The filter goes before the members are destroyed, so no event can reach a driver whose
    // answer list is already gone.
    ~DialogDriver() override { qApp->removeEventFilter(this); }

    QList<Showing> showings;
    // Runs with the dialog up, before the answer; numbered from 1.
    std::function<void(int, QWidget *)> beforeAnswer;

    // Reads the dialog while it is being shown and only schedules the answer. It returns false in
    // every case, so the dialog still receives its show event and comes up normally.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show events also go to QWindow objects; the widget check is what makes the cast below
        // valid.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *dialog = static_cast<QWidget *>(watched);
        const QString name = dialog->objectName();
        if (name != QLatin1String("FactorySettingWindow_options") && name != QLatin1String("FactorySettingWindow_sync"))
            return false;
        Showing showing;
        // The presence of a list tells the two dialogs apart: the option chooser has one, the Sync
        // question has just its text and two buttons.
        if (auto *list = dialog->findChild<QListView *>()) {
            showing.title = dialog->findChild<QLabel *>(QStringLiteral("txtTitle"))->text();
            if (auto *model = qobject_cast<QStringListModel *>(list->model()))
                showing.options = model->stringList();
            showing.current = list->currentIndex().row();
        } else {
            showing.title = dialog->findChild<QLabel *>(QStringLiteral("labTips"))->text();
        }
        showings << showing;
        // With no answers left the dialog is cancelled. An unexpected extra dialog therefore
        // cannot block the test, yet it still appears in showings, where the count checks find it.
        const int answer = m_answers.isEmpty() ? -1 : m_answers.takeFirst();
        // The dialog may be gone before the timer fires, or may go while beforeAnswer runs its own
        // event loop, so the pointer is tested before each use.
        QPointer<QWidget> guard(dialog);
        const int number = showings.size();
        // A zero timer answers from the event loop, once the show event has been handled and the
        // dialog is waiting for input. With this driver as context, a pending answer is dropped
        // when the driver is destroyed.
        QTimer::singleShot(0, this, [this, guard, answer, number] {
            if (guard && beforeAnswer)
                beforeAnswer(number, guard);
            if (!guard)
                return;
            // An answer is a row of the list, not the value that gets stored. The list's clicked
            // signal is emitted directly, so a row far down, such as 21 in the "mcu" case, can be
            // picked without scrolling. For the question any answer but 1 presses Cancel.
            if (auto *list = guard->findChild<QListView *>()) {
                if (answer < 0)
                    guard->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                else
                    emit list->clicked(list->model()->index(answer, 0));
            } else {
                guard->findChild<QPushButton *>(answer == 1 ? QStringLiteral("btnOk")
                                                            : QStringLiteral("btnCancel"))->click();
            }
        });
        return false;
    }

private:
    QList<int> m_answers;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row and not
// just each function. Functions ending in _data supply the rows for the function of the same name.
class tst_FactorySettingWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void modeKeptUntilLeft();
    void reopenDropsEdits();
    void pick_data();
    void pick();
    void canType_data();
    void canType();
    void mcuTypeLocked();
    void switchFlipsOncePerClick();
    void soundLimitRemoved_data();
    void soundLimitRemoved();
    void arrowKeys();
    void apply_data();
    void apply();
    void applyProductRefused();
    void exportToDisk_data();
    void exportToDisk();
    void exportWithoutAccessCodes();
    void exportOntoFullDisk_data();
    void exportOntoFullDisk();
    void sync_data();
    void sync();
    void noWriteAtAccOff();
    void applyAndSyncRefusedAtAccOff();
    void screenshots();

private:
    // Shows the editor in the mode and waits for its list.
    FSW *open(unsigned mode);
    QStringList rowTexts() const;
    int rowOf(const QString &name) const;
    void clickRow(int row);
    // This and button() look the child up in the current window at each call. Both need an open()
    // that succeeded and a window that has not been left since.
    QListView *listView() const { return m_window->findChild<QListView *>(QStringLiteral("listView")); }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }

    // Becomes null by itself when the window is deleted after Home or Back, so tests can wait for
    // that moment.
    QPointer<FSW> m_window;
};

void tst_FactorySettingWindowScreen::initTestCase()
{
    // A failed check here stops the whole run, as no test can click into a window that is not on
    // screen.
    QVERIFY(DialogTestScreen::setUp());
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_FactorySettingWindowScreen::init()
{
    // Both folders are emptied of the configuration files, since a file left in the profile would
    // be read as soon as the user-data copy is missing. removePath() also clears folders that
    // block() left behind.
    for (const char *name : { "ZovProductInfo.ini", "FactoryConfig.ini", "IRKey.config", "VirKey.config",
                              "DoziDeve.config", "MaxSoundValue.config" }) {
        removePath(QStringLiteral("/data/zovcfg/") + name);
        removePath(QStringLiteral("/zovprofile/") + name);
    }
    removePath(QStringLiteral("/media"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/.keep"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/.keep"), ""));
    // The result is dropped; the call is made for its effect on the host application. It has to
    // follow the removal of the files, just as mcuTypeLocked() repeats it right after writing the
    // key.
    host()->getFactorySetting(QStringLiteral("DisableSetMCUType"), 0, QString(), true);
    // Both fakes succeed with no output unless a test scripts them again, as sync() does with
    // mount. The record is cleared last, so a test finds only its own commands in it.
    ZovTest::scriptFake(QStringLiteral("mount"), QByteArray(), 0);
    ZovTest::scriptFake(QStringLiteral("sync"), QByteArray(), 0);
    ZovTest::clearFakeCalls();
    // A tip still up from an earlier test could satisfy a wait for the same text before the editor
    // has done anything.
    DialogTestScreen::hideTip();
}

void tst_FactorySettingWindowScreen::cleanup()
{
    // Also runs after a failed test. Deleting null is harmless, so a test that has already left
    // the window needs no special case.
    delete FSW::getInstance();
    QVERIFY(!FSW::getInstance());
    // A binding left in a slot would give the next test's export a disk it did not set up. The
    // loop relies on the enum values from SDISK to UDISK8 being consecutive.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot)
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
    // A test that fails between ACC off and ACC on would otherwise leave the stores of the
    // following tests unable to write.
    ZovIniConfig::setAccOn();
}

// Returns null if there is no window, or if it is not visible with a filled list within five
// seconds. A window that already exists is kept, so success does not prove that it is in the
// requested mode; modeKeptUntilLeft() depends on this.
FSW *tst_FactorySettingWindowScreen::open(unsigned mode)
{
    FSW::showFuncSettingWindow(mode);
    m_window = FSW::getInstance();
    if (!m_window)
        return nullptr;
    const bool shown = QTest::qWaitFor([this] {
        return m_window->isVisible() && listView() && m_window->listModel()->rowCount() > 0;
    }, 5000);
    return shown ? m_window.data() : nullptr;
}

// Joins the name and value columns of each row, so a row can be compared as one string: a switch
// that is off reads "Door prompt=false".
QStringList tst_FactorySettingWindowScreen::rowTexts() const
{
    QStringList texts;
    TableViewModel *model = m_window->listModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const TableViewItemDatas datas = model->getItemDatas(row);
        texts << datas.at(0).toString() + QLatin1Char('=') + datas.at(1).toString();
    }
    return texts;
}

// Compares the whole text before the first "=", so "Can Type=Raise_GM" is found as "Can Type"
// whatever its value. Returns -1 when the row is hidden or not part of the mode.
int tst_FactorySettingWindowScreen::rowOf(const QString &name) const
{
    const QStringList texts = rowTexts();
    for (int row = 0; row < texts.size(); ++row) {
        if (texts.at(row).section(QLatin1Char('='), 0, 0) == name)
            return row;
    }
    return -1;
}

// A tap on the row's middle, as a finger does it.
void tst_FactorySettingWindowScreen::clickRow(int row)
{
    // The row is scrolled into view first, because visualRect() is in viewport coordinates and a
    // row further down would lie outside the area that can be clicked. The click goes to the
    // viewport, which is where item views receive mouse events. Dialogs raised by the row have
    // been answered by the time this returns.
    QListView *view = listView();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void tst_FactorySettingWindowScreen::rows_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("buttons");

    // This default depends on the product the build is for, so it is asked from the application
    // instead of being written down.
    const QString swcLearning = QStringLiteral("Enable SWC Learning=")
            + QLatin1String(ZovApplication::isBoxProduct() ? "false" : "true");
    const QStringList allButtons = { "btnSaveToSystem", "btnExport", "btnApply" };
    const QStringList common = { "Android auto use touch=true", "Right hand car driver=false",
                                 "Driving radar=false", "Door prompt=false", "Enable Right view=false" };
    // rows() also puts McuType=3 and DrivingRadar=1 into the profile. The expected "Unkown" and
    // "false" show that an existing user file, even an empty one, replaces the profile's file as a
    // whole and is not merged key by key.
    QTest::newRow("303 defaults")
            << 303u << QByteArray() << QByteArray()
            << QStringList{ "Mcu Type=Unkown", "Can Type=OFF", "Sound Type=OFF", "Radio Type=OFF",
                            "BlueTooth Type=OFF", "TV Type=OFF", "DVR Type=OFF", "WLAN Type=Auto",
                            QString::fromUtf8("Radio Area=Europe、China、South Africa"),
                            "Default Language=" + FSW::getTypeNameFromValue(FSW::Language, 0x1001),
                            "Android Link Type=USB CarLife", "IPhone Link Type=USB CarPlay",
                            "Mirroring Link Type=USB Mirroring", "AEC Delay=0", "Scree Aspect Ratio=Auto" }
                       + common + QStringList{ "Enable Aircondition display=true" }
            << allButtons;
    // The seven listed numbers take seven of the fifteen chooser rows away, leaving eight, and
    // ProductType=1 adds the AV in, factory mode and SWC rows. EnableFactory=2 reads as false
    // because only 1 counts as on. An AEC delay of 175 is shown although the chooser does not
    // offer it.
    QTest::newRow("303 car, items hidden, variant")
            << 303u << QByteArray("McuType=24\nCanType=10\nCanSubType=2\nProductType=1\n")
            << QByteArray("DisableFactorySetItems=2,4,514,515,516,517,519\nDrivingRadar=1\nEnableAvin=0\n"
                          "EnableFactory=2\nAECDelay=175\n[Radio]\nRadioArea=13\n")
            << QStringList{ "Mcu Type=Tolvex", "Can Type=Raise_GM_Old MRLIBU-Low level", "Radio Type=OFF",
                            "TV Type=OFF", "DVR Type=OFF", "WLAN Type=Auto", "Radio Area=TaiWan",
                            "AEC Delay=175" }
                       + QStringList{ "Android auto use touch=true", "Right hand car driver=false",
                                      "Driving radar=true", "Door prompt=false", "Enable Right view=false",
                                      "Enable AV in=false", "Enable factory mode=false",
                                      swcLearning, "Enable Aircondition display=true" }
            << allButtons;
    // Fourteen of the fifteen chooser rows are hidden, which leaves Can Type alone. Variant 30
    // does not exist for type 10, so the type's name stands without a suffix. Product 3 has no AV
    // in row but keeps the factory mode row, which is on when its key is missing.
    QTest::newRow("303 product 3, variant out of range")
            << 303u << QByteArray("CanType=10\nCanSubType=30\nProductType=3\n")
            << QByteArray("DisableFactorySetItems=0,2,3,4,5,6,7,513,514,515,516,517,518,519\n")
            << QStringList{ "Can Type=Raise_GM" } + common
                       + QStringList{ "Enable factory mode=true", swcLearning,
                                      "Enable Aircondition display=true" }
            << allButtons;
    // 515 is the number of the Android link row, which is still expected here: the list of hidden
    // items does not apply in mode 308. ProductType=1 adds no rows in this mode either.
    QTest::newRow("308 five rows")
            << 308u << QByteArray("ProductType=1\n")
            << QByteArray("DisableFactorySetItems=515\nAndroidLinkType=6\nRightHandCarDriver=1\n")
            << QStringList{ "Android Link Type=USB && Wireless Android Auto", "IPhone Link Type=USB CarPlay",
                            "Mirroring Link Type=USB Mirroring", "Android auto use touch=true",
                            "Right hand car driver=true" }
            << QStringList{ "btnApply" };
}

void tst_FactorySettingWindowScreen::rows()
{
    QFETCH(uint, mode);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, factory);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, buttons);
    // The profile's copies, shadowed by user data where it has them.
    QVERIFY(ZovTest::writeFile(kProfileProduct, "McuType=3\n"));
    QVERIFY(ZovTest::writeFile(kProfileFactory, "DrivingRadar=1\n"));
    QVERIFY(ZovTest::writeFile(kUserProduct, product));
    QVERIFY(ZovTest::writeFile(kUserFactory, factory));
    QVERIFY(open(mode));
    QCOMPARE(rowTexts(), rows);
    // Collected in the same order as the expected lists name them, since the comparison depends on
    // order.
    QStringList shown;
    for (const char *name : { "btnSaveToSystem", "btnExport", "btnApply" }) {
        if (button(name)->isVisible())
            shown << QLatin1String(name);
    }
    QCOMPARE(shown, buttons);
    // Ids and keys: items by number, switches by key only.
    const TableViewItemDatas first = m_window->listModel()->getItemDatas(0);
    // The first row is a chooser in each data row, so its item number must lead to the same key
    // that the row carries.
    QCOMPARE(first.getBindData(1).toString(), FSW::getSelItemKeyName(int(first.getItemId())));
    // The last row is a switch in each data row, so it has no item number and is known by its key
    // alone.
    const TableViewItemDatas last = m_window->listModel()->getItemDatas(rows.size() - 1);
    QCOMPARE(last.getItemId(), -1L);
    QVERIFY(last.getBindData(1).toString().startsWith(QLatin1String(mode == 308 ? "RightHand" : "Enable")));
}

// One window: another mode only after Home or Back.
void tst_FactorySettingWindowScreen::modeKeptUntilLeft()
{
    QVERIFY(open(303));
    QPointer<FSW> first = m_window;
    // With no files at all there are fifteen choosers and six switches: the five common ones and
    // the air-conditioning display.
    QCOMPARE(m_window->listModel()->rowCount(), 15 + 6);
    // Succeeds because the window is still visible with rows. The checks below show that it is the
    // same object and still in mode 303.
    QVERIFY(open(308));
    QCOMPARE(m_window.data(), first.data());
    QCOMPARE(m_window->getAppId(), 303u);

    QTest::keyClick(m_window, Qt::Key_Home);
    // The window is deleted some time after the key press, so the test waits for the guarded
    // pointer to become null before it asks for a new instance.
    QTRY_VERIFY(!first);
    QVERIFY(!FSW::getInstance());
    QVERIFY(open(308));
    QCOMPARE(m_window->getAppId(), 308u);
    QCOMPARE(m_window->listModel()->rowCount(), 5);

    QPointer<FSW> second = m_window;
    QTest::keyClick(m_window, Qt::Key_Escape);   // back
    QTRY_VERIFY(!second);
    QVERIFY(open(303));
    QCOMPARE(m_window->getAppId(), 303u);
}

// Showing the window again reads the files again: an edit not applied is gone.
void tst_FactorySettingWindowScreen::reopenDropsEdits()
{
    QVERIFY(ZovTest::writeFile(kUserFactory, "DoorPrompt=1\n"));
    QVERIFY(open(303));
    const int row = rowOf(QStringLiteral("Door prompt"));
    clickRow(row);
    QCOMPARE(rowTexts().at(row), QStringLiteral("Door prompt=false"));
    QCOMPARE(m_window->factoryConfig()->value(QStringLiteral("DoorPrompt")).toInt(), 0);

    // Hiding is not leaving: the instance survives, and with it the mode, which is why asking for
    // 308 below still gives 303.
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
    FSW::showFuncSettingWindow(308);
    // The list may be shorter than the row number while it is being filled again; value() then
    // yields an empty string where at() would assert.
    QTRY_COMPARE(rowTexts().value(row), QStringLiteral("Door prompt=true"));
    QCOMPARE(m_window->getAppId(), 303u);
    QCOMPARE(ZovTest::readFile(kUserFactory), QByteArray("DoorPrompt=1\n"));
}

// "pick" is a row of the chooser while "stored" is the value written, and the two can differ: row
// 21 of the MCU list stores 24, row 3 of the sound list stores 4. A "preselected" of -1 means that
// the present value matches none of the options, as with an AEC delay of 175.
void tst_FactorySettingWindowScreen::pick_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("preselected");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    const QByteArray none;
    // product information
    QTest::newRow("mcu") << 0 << none << -1 << 21 << "Tolvex" << kUserProduct << "McuType" << "24";
    QTest::newRow("sound") << 2 << none << 0 << 3 << "PT2313" << kUserProduct << "SoundType" << "4";
    QTest::newRow("bluetooth") << 4 << none << 0 << 1 << "SD-851" << kUserProduct << "BlueToothType" << "2";
    QTest::newRow("wlan") << 7 << none << 0 << 5 << "rtl8822cs" << kUserProduct << "WLANType" << "5";
    // factory settings
    QTest::newRow("radio area in its group") << 513 << QByteArray("RadioArea=9\n") << 1 << 2 << "Japan"
                                             << kUserFactory << "Radio/RadioArea" << "3";
    QTest::newRow("android link") << 515 << none << 1 << 7 << "HUAWEI HiCar(Test)" << kUserFactory
                                  << "AndroidLinkType" << "7";
    QTest::newRow("mirroring off") << 517 << none << 1 << 0 << "OFF" << kUserFactory << "MirroringLinkType"
                                   << "0";
    QTest::newRow("aec from 175") << 518 << QByteArray("AECDelay=175\n") << -1 << 3 << "150" << kUserFactory
                                  << "AECDelay" << "150";
    QTest::newRow("ratio") << 519 << none << 0 << 1 << "16:9" << kUserFactory << "ScreenRatio" << "1";
}

// A pick shows at once and lives in the store; Apply writes it to its file.
void tst_FactorySettingWindowScreen::pick()
{
    QFETCH(int, type);
    QFETCH(QByteArray, factory);
    QFETCH(int, preselected);
    QFETCH(int, pick);
    QFETCH(QString, shown);
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QVERIFY(ZovTest::writeFile(kUserFactory, factory));
    QVERIFY(open(303));
    const int row = rowOf(FSW::getSelItemDisplayName(type));
    QVERIFY(row >= 0);

    // Has to exist before the click, as the chooser is shown and answered inside clickRow().
    DialogDriver driver({ pick });
    clickRow(row);
    QCOMPARE(driver.showings.size(), 1);
    QCOMPARE(driver.showings.at(0).title, FSW::getSelItemDisplayName(type));
    QCOMPARE(driver.showings.at(0).options, FSW::getTypeNameList(type));
    QCOMPARE(driver.showings.at(0).current, preselected);
    QCOMPARE(rowTexts().at(row), FSW::getSelItemDisplayName(type) + QLatin1Char('=') + shown);
    // Up to this point the pick lives in the editor's store alone. The product file does not even
    // exist, since neither folder was given one.
    QCOMPARE(ZovTest::readFile(kUserFactory), factory);
    QVERIFY(!exists(kUserProduct));

    button("btnApply")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), QLatin1String(kApplied));
    // Read afresh from disk, so the check does not lean on the editor's own store.
    ZovIniConfig written(ZovTest::rootPath(file), 0);
    QCOMPARE(written.value(key).toString(), stored);
    // Nothing strays into the other file or the top level.
    const QString other = file == kUserProduct ? kUserFactory : kUserProduct;
    ZovIniConfig otherFile(ZovTest::rootPath(other), 0);
    QVERIFY(!otherFile.contains(key));
    // Only the radio case has a key in a group. Its file starts with a top-level RadioArea=9,
    // which the editor neither reads (row 1 is preselected) nor overwrites: 3 goes into [Radio]
    // and the 9 stays.
    if (key.contains(QLatin1Char('/')))
        QCOMPARE(written.value(QStringLiteral("RadioArea")).toString(), QStringLiteral("9"));
}

// The first answer goes to the type chooser, the second to the variant chooser. The length of
// "preselected" doubles as the number of choosers expected, so a case with one entry also checks
// that no variant chooser opens.
void tst_FactorySettingWindowScreen::canType_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("preselected");   // per chooser shown
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("canType");
    QTest::addColumn<int>("subType");

    QTest::newRow("other type, a variant") << QByteArray("CanType=0\n") << QList<int>{ 10, 3 }
                                           << QList<int>{ 0, 0 } << "Raise_GM_Old MRLIBU-High level" << 10 << 3;
    // The old variant 5 belongs to type 10 and must not carry over to type 7. Cancelling the
    // second chooser keeps the new type and leaves the variant at 0.
    QTest::newRow("other type, variant cancelled") << QByteArray("CanType=10\nCanSubType=5\n") << QList<int>{ 7, -1 }
                                                   << QList<int>{ 10, 0 } << "Raise_Honda_Default" << 7 << 0;
    // Here cancelling keeps variant 5, because the type picked is the one already set.
    QTest::newRow("same type keeps its variant") << QByteArray("CanType=10\nCanSubType=5\n") << QList<int>{ 10, -1 }
                                                 << QList<int>{ 10, 5 } << "Raise_GM_Old Regal-High level" << 10 << 5;
    QTest::newRow("same type, another variant") << QByteArray("CanType=3\nCanSubType=0\n") << QList<int>{ 3, 1 }
                                                << QList<int>{ 3, 0 } << "Raise_Volkswagen_MQB" << 3 << 1;
    // Type 8 offers no variants, so there is no second chooser, and the 5 left by type 10 is reset
    // to 0.
    QTest::newRow("type without variants") << QByteArray("CanType=10\nCanSubType=5\n") << QList<int>{ 8 }
                                           << QList<int>{ 10 } << "Raise_Nissan" << 8 << 0;
    QTest::newRow("type cancelled") << QByteArray("CanType=10\nCanSubType=5\n") << QList<int>{ -1 }
                                    << QList<int>{ 10 } << "Raise_GM_Old Regal-High level" << 10 << 5;
    // Variant 30 matches no row, so nothing is preselected. Cancelling then leaves 0 instead of
    // the 30, even though the type is unchanged.
    QTest::newRow("variant out of range") << QByteArray("CanType=10\nCanSubType=30\n") << QList<int>{ 10, -1 }
                                          << QList<int>{ 10, -1 } << "Raise_GM" << 10 << 0;
}

void tst_FactorySettingWindowScreen::canType()
{
    QFETCH(QByteArray, product);
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, preselected);
    QFETCH(QString, shown);
    QFETCH(int, canType);
    QFETCH(int, subType);
    QVERIFY(ZovTest::writeFile(kUserProduct, product));
    QVERIFY(open(303));
    const int row = rowOf(QStringLiteral("Can Type"));

    DialogDriver driver(answers);
    clickRow(row);
    QCOMPARE(driver.showings.size(), preselected.size());
    for (int i = 0; i < preselected.size(); ++i)
        QCOMPARE(driver.showings.at(i).current, preselected.at(i));
    // The title and options are checked against canType, the type just picked, and not against the
    // one in the file.
    if (driver.showings.size() == 2) {
        // The variant chooser: titled by the type, its variants offered.
        QCOMPARE(driver.showings.at(1).title, FSW::getTypeNameFromValue(FSW::CanType, unsigned(canType)));
        QCOMPARE(driver.showings.at(1).options, FSW::getKanvioSubTypeNameList(unsigned(canType)));
    }
    QCOMPARE(rowTexts().at(row), QStringLiteral("Can Type=") + shown);
    QCOMPARE(m_window->productConfig()->value(QStringLiteral("CanType")).toInt(), canType);
    // The variant key may be missing from the store, which counts as 0.
    QCOMPARE(m_window->productConfig()->value(QStringLiteral("CanSubType"), 0).toInt(), subType);
    QCOMPARE(ZovTest::readFile(kUserProduct), product);
}

void tst_FactorySettingWindowScreen::mcuTypeLocked()
{
    QVERIFY(ZovTest::writeFile(kUserFactory, "DisableSetMCUType=1\n"));
    // Must follow the writing of the file; init() made the same call when the key was absent.
    host()->getFactorySetting(QStringLiteral("DisableSetMCUType"), 0, QString(), true);
    QVERIFY(open(303));
    // The locked row uses up no answer, so the 0 is still there for the TV chooser. The -1 is a
    // spare.
    DialogDriver driver({ 0, -1 });
    clickRow(rowOf(QStringLiteral("Mcu Type")));
    // Gives a chooser that might open late the time to show before the count is checked.
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(driver.showings.size(), 0);
    // Other items still open their chooser.
    clickRow(rowOf(QStringLiteral("TV Type")));
    QCOMPARE(driver.showings.size(), 1);
    QCOMPARE(rowTexts().at(0), QStringLiteral("Mcu Type=Unkown"));
}

void tst_FactorySettingWindowScreen::switchFlipsOncePerClick()
{
    // The AV in row needs this product type; without it rowOf() would not find the row.
    QVERIFY(ZovTest::writeFile(kUserProduct, "ProductType=1\n"));
    QVERIFY(ZovTest::writeFile(kUserFactory, "EnableAvin=7\n"));
    QVERIFY(open(303));
    const int row = rowOf(QStringLiteral("Enable AV in"));
    QCOMPARE(rowTexts().at(row), QStringLiteral("Enable AV in=false"));   // only 1 is on
    // Has no answers, so any dialog would be cancelled and counted. The test expects none.
    DialogDriver driver;
    clickRow(row);
    QCOMPARE(rowTexts().at(row), QStringLiteral("Enable AV in=true"));
    QCOMPARE(m_window->factoryConfig()->value(QStringLiteral("EnableAvin")).toString(), QStringLiteral("1"));
    // Two clicks do not restore the original value: 7 reads as off, the first click stores 1 and
    // the second stores 0. That leaves the store dirty although the row looks as it did at the
    // start.
    clickRow(row);
    QCOMPARE(rowTexts().at(row), QStringLiteral("Enable AV in=false"));
    QCOMPARE(m_window->factoryConfig()->value(QStringLiteral("EnableAvin")).toString(), QStringLiteral("0"));
    QVERIFY(m_window->factoryConfig()->isDirty());
    QCOMPARE(driver.showings.size(), 0);
    QCOMPARE(ZovTest::readFile(kUserFactory), QByteArray("EnableAvin=7\n"));
}

// Row 2 is the one preselected for SoundType=3. Picking it again changes nothing in the setting
// but still removes the limit file; only Cancel keeps it.
void tst_FactorySettingWindowScreen::soundLimitRemoved_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the same type again") << 2 << false;
    QTest::newRow("another type") << 0 << false;
    QTest::newRow("cancelled") << -1 << true;
}

void tst_FactorySettingWindowScreen::soundLimitRemoved()
{
    QFETCH(int, answer);
    QFETCH(bool, kept);
    const QString limits = QStringLiteral("/data/zovcfg/MaxSoundValue.config");
    QVERIFY(ZovTest::writeFile(kUserProduct, "SoundType=3\n"));
    QVERIFY(ZovTest::writeFile(limits, "Volume=32\n"));
    QVERIFY(open(303));
    DialogDriver driver({ answer });
    clickRow(rowOf(QStringLiteral("Sound Type")));
    QCOMPARE(driver.showings.size(), 1);
    QCOMPARE(driver.showings.at(0).current, 2);
    // The limit file goes at the moment of the pick, without waiting for Apply, while the sound
    // type itself is not yet in its file.
    QCOMPARE(exists(limits), kept);
    QCOMPARE(ZovTest::readFile(kUserProduct), QByteArray("SoundType=3\n"));
    QVERIFY(calls().filter(QStringLiteral("rm")).isEmpty());
}

void tst_FactorySettingWindowScreen::arrowKeys()
{
    QVERIFY(open(308));
    QListView *view = listView();
    // Keyboard focus exists only in an active window, so activation is awaited before the list is
    // given the focus.
    ZovWindowManager::instance()->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow());
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    view->setCurrentIndex(view->model()->index(0, 0));

    // Keys are sent to the editor window and not to the list, so it is the editor that moves the
    // row. Right acts as Down and Left as Up.
    QTest::keyClick(m_window, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 1);
    QTest::keyClick(m_window, Qt::Key_Right);
    QCOMPARE(view->currentIndex().row(), 2);
    QTest::keyClick(m_window, Qt::Key_Left);
    QCOMPARE(view->currentIndex().row(), 1);
    QTest::keyClick(m_window, Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));

    // Up on the first row: row 0 stays, the focus goes to the previous widget.
    QTest::keyClick(m_window, Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(QApplication::focusWidget() != view);

    // Down on the last row: back to row 0, the focus to the next widget.
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    // Row 4 is the last of the five rows in mode 308.
    view->setCurrentIndex(view->model()->index(4, 0));
    QTest::keyClick(m_window, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(QApplication::focusWidget() != view);
    QVERIFY(FSW::getInstance());
}

// Mode 308 does not write the product file, so with the files in the profile no user copy of it
// may appear. With them in user data the file exists anyway and must keep its bytes.
void tst_FactorySettingWindowScreen::apply_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("inUserData");   // else the profile holds the files
    QTest::addColumn<bool>("productWritten");

    QTest::newRow("303 from user data") << 303u << true << true;
    QTest::newRow("303 from the profile") << 303u << false << true;
    QTest::newRow("308 from user data") << 308u << true << false;
    QTest::newRow("308 from the profile") << 308u << false << false;
}

// Apply writes what the INI layer writes for the edited stores.
void tst_FactorySettingWindowScreen::apply()
{
    QFETCH(uint, mode);
    QFETCH(bool, inUserData);
    QFETCH(bool, productWritten);
    // The comment line, the explicit [General] and the extra keys are there to show that Apply
    // carries along content the editor has no row for.
    const QByteArray product("; product\nMcuType=3\nCanType=1\nResourceName=Car-T800\n");
    const QByteArray factory("[General]\nFactoryPassword=407395\nAndroidLinkType=1\n[Radio]\nRadioArea=2\n");
    QVERIFY(ZovTest::writeFile(inUserData ? kUserProduct : kProfileProduct, product));
    QVERIFY(ZovTest::writeFile(inUserData ? kUserFactory : kProfileFactory, factory));
    QVERIFY(open(mode));

    // Answers only the link chooser; the switch clicked after it opens no dialog.
    DialogDriver driver({ 2 });
    clickRow(rowOf(QStringLiteral("Android Link Type")));
    clickRow(rowOf(QStringLiteral("Right hand car driver")));
    QCOMPARE(driver.showings.size(), 1);
    button("btnApply")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), QLatin1String(kApplied));

    const QByteArray expectedFactory = iniBytes(factory, [](ZovIniConfig &s) {
        s.setValue(QStringLiteral("AndroidLinkType"), 2u);
        s.setValue(QStringLiteral("RightHandCarDriver"), 1);
    });
    // The result is expected in user data even when the store was read from the profile.
    QCOMPARE(ZovTest::readFile(kUserFactory), expectedFactory);
    QVERIFY(expectedFactory.contains("AndroidLinkType=2\n"));
    QCOMPARE(exists(kUserProduct), productWritten || inUserData);
    // A store unchanged since it was read from that very file is not written again.
    if (productWritten && !inUserData)
        QCOMPARE(ZovTest::readFile(kUserProduct), iniBytes(product, [](ZovIniConfig &) {}));
    else if (inUserData)
        QCOMPARE(ZovTest::readFile(kUserProduct), product);
    // The profile is never touched by Apply.
    if (!inUserData) {
        QCOMPARE(ZovTest::readFile(kProfileFactory), factory);
        QCOMPARE(ZovTest::readFile(kProfileProduct), product);
    }
    // Apply runs neither mount nor sync; those belong to Export and Sync.
    QVERIFY(calls().isEmpty());

    // A file that cannot be written: the failure is told, not success.
    DialogTestScreen::hideTip();
    // The switch is clicked again after blocking so that the store has a change to write. Without
    // one, Apply could skip the file and never meet the obstacle.
    QVERIFY(block(kUserFactory));
    clickRow(rowOf(QStringLiteral("Right hand car driver")));
    button("btnApply")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), QLatin1String(kSaveFailed));
}

// The product file refused alone: the failure is told, the factory
// settings are written all the same.
void tst_FactorySettingWindowScreen::applyProductRefused()
{
    // Reading from the profile is essential: a product store without edits is still written when
    // its user copy is missing, and that write is the one that must fail.
    QVERIFY(ZovTest::writeFile(kProfileProduct, "McuType=3\nCanType=1\nResourceName=Car-T800\n"));
    QVERIFY(ZovTest::writeFile(kProfileFactory, "[General]\nFactoryPassword=407395\n"));
    QVERIFY(open(303));
    // Blocked after the window has read its files, so the obstacle affects the saving and not the
    // loading.
    QVERIFY(block(kUserProduct));
    clickRow(rowOf(QStringLiteral("Right hand car driver")));
    button("btnApply")->click();
    QCOMPARE(DialogTestScreen::tipText(), QLatin1String(kSaveFailed));
    QVERIFY(ZovTest::readFile(kUserFactory).contains("RightHandCarDriver=1\n"));
}

void tst_FactorySettingWindowScreen::exportToDisk_data()
{
    QTest::addColumn<QStringList>("sdParts");    // partitions of the SD card (slot 1)
    QTest::addColumn<QStringList>("usbParts");   // of the USB disk (slot 3)
    QTest::addColumn<QStringList>("blocked");    // partitions whose folder cannot be made
    QTest::addColumn<QStringList>("userFiles");
    QTest::addColumn<QStringList>("profileFiles");
    QTest::addColumn<QString>("failing");        // a file the disk refuses
    QTest::addColumn<QString>("target");         // partition written, empty for none
    QTest::addColumn<QStringList>("exported");
    QTest::addColumn<QString>("tip");

    // Two partitions on the card let a blocked one be skipped in favour of the next. The USB path
    // ends in a slash on purpose, while its target is written without one.
    const QStringList sd = { "/media/sd1", "/media/sd2" };
    const QStringList usb = { "/media/usb1/" };
    const QStringList five = { "IRKey.config", "VirKey.config", "FactoryConfig.ini", "ZovProductInfo.ini",
                               "DoziDeve.config" };
    const QStringList none;

    QTest::newRow("no disk") << none << none << none << five << none << QString() << QString() << none
                             << "SD card or USB device was not found!";
    QTest::newRow("SD before USB, all five from user data")
            << sd << usb << none << five << none << QString() << "/media/sd1" << five
            << "Export factory configuration 5 file successed!";
    // A partition counts as usable only if the export folder can be made on it, so the export
    // moves on to sd2 and not straight to the USB disk.
    QTest::newRow("first usable partition")
            << sd << usb << QStringList{ "/media/sd1" } << five << none << QString() << "/media/sd2" << five
            << "Export factory configuration 5 file successed!";
    QTest::newRow("USB when the SD card takes nothing")
            << sd << usb << sd << five << none << QString() << "/media/usb1" << five
            << "Export factory configuration 5 file successed!";
    QTest::newRow("no disk takes the folder")
            << sd << none << sd << five << none << QString() << QString() << none
            << "SD card or USB device was not found!";
    // FactoryConfig.ini lies in both places and the user copy has to win. IRKey.config lies in
    // neither, which is no failure: it is skipped and the count is 4.
    QTest::newRow("from the profile, no IRKey")
            << none << usb << none << QStringList{ "FactoryConfig.ini" }
            << QStringList{ "VirKey.config", "ZovProductInfo.ini", "DoziDeve.config", "FactoryConfig.ini" }
            << QString() << "/media/usb1"
            << QStringList{ "VirKey.config", "FactoryConfig.ini", "ZovProductInfo.ini", "DoziDeve.config" }
            << "Export factory configuration 4 file successed!";
    QTest::newRow("nothing to copy") << none << usb << none << none << none << QString() << "/media/usb1" << none
                                     << "Export factory configuration 0 file successed!";
    // Files are copied in a fixed order and the first failure ends the copying, so only
    // IRKey.config arrives. In the next case the third file fails and two have arrived.
    QTest::newRow("second copy fails")
            << none << usb << none << five << none << "VirKey.config" << "/media/usb1"
            << QStringList{ "IRKey.config" } << "Export factory configuration file failed! 1 file(s) copied.";
    QTest::newRow("factory file refused")
            << none << usb << none << five << none << "FactoryConfig.ini" << "/media/usb1"
            << QStringList{ "IRKey.config", "VirKey.config" }
            << "Export factory configuration file failed! 2 file(s) copied.";
}

void tst_FactorySettingWindowScreen::exportToDisk()
{
    QFETCH(QStringList, sdParts);
    QFETCH(QStringList, usbParts);
    QFETCH(QStringList, blocked);
    QFETCH(QStringList, userFiles);
    QFETCH(QStringList, profileFiles);
    QFETCH(QString, failing);
    QFETCH(QString, target);
    QFETCH(QStringList, exported);
    QFETCH(QString, tip);

    // Puts the source folder's name into each file, so the bytes of a copy tell whether it came
    // from user data or the profile. The two INI files stay loadable because the name is in a
    // comment line.
    auto content = [](const QString &where, const QString &name) -> QByteArray {
        if (name == QLatin1String("FactoryConfig.ini"))
            return QByteArray("AndroidLinkType=3\n; ") + where.toLatin1() + '\n';
        if (name == QLatin1String("ZovProductInfo.ini"))
            return QByteArray("McuType=24\n; ") + where.toLatin1() + '\n';
        return where.toLatin1() + ' ' + name.toLatin1() + '\n';
    };
    for (const QString &name : userFiles)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/") + name, content(QStringLiteral("user"), name)));
    for (const QString &name : profileFiles)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/") + name, content(QStringLiteral("profile"), name)));
    // An empty list leaves the slot unbound, which stands for no disk. Otherwise the partitions
    // are created, and the first one is also bound as the mounted path.
    auto bind = [](DiskDeviceType slot, const QStringList &parts) {
        if (parts.isEmpty())
            return;
        QStringList paths;
        for (const QString &part : parts) {
            QDir().mkpath(ZovTest::rootPath(part));
            paths << ZovTest::rootPath(part);
        }
        FileSystemService::BindDiskPartitionPaths(slot, paths);
        FileSystemService::BindDiskMountedDiskPath(slot, paths.first());
    };
    // USB is bound first, so the preference for the SD card cannot come from the order of binding.
    bind(DISK_TYPE_UDISK, usbParts);
    bind(DISK_TYPE_SDISK, sdParts);
    for (const QString &part : blocked)   // a file where the folder would go
        QVERIFY(ZovTest::writeFile(part + QStringLiteral("/zov_factory_configs"), "file"));
    const QString folder = QDir::cleanPath(target) + QStringLiteral("/zov_factory_configs/");
    if (!failing.isEmpty())
        QVERIFY(block(folder + failing));

    QVERIFY(open(303));
    // Row 2 changes IPhoneLinkType to 2. The copies must not contain that edit, while the unit's
    // own file must have it after the export.
    DialogDriver driver({ 2 });
    clickRow(rowOf(QStringLiteral("IPhone Link Type")));   // an edit not yet applied
    button("btnExport")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), tip);

    for (const QString &name : QStringList{ "IRKey.config", "VirKey.config", "FactoryConfig.ini",
                                            "ZovProductInfo.ini", "DoziDeve.config" }) {
        // Without a target there is no folder to look into. The refused name is a folder made by
        // block(), for which exists() would be true.
        if (target.isEmpty() || name == failing)
            continue;
        const QString copy = folder + name;
        QCOMPARE(exists(copy), exported.contains(name));
        if (!exported.contains(name))
            continue;
        // The copy as stored before the press, user data over the profile.
        const QString from = userFiles.contains(name) ? QStringLiteral("user") : QStringLiteral("profile");
        QCOMPARE(ZovTest::readFile(copy), content(from, name));
    }
    // No other partition may have been given an export folder. Blocked ones are left out, as a
    // file of that name was placed there above.
    for (const QString &part : sdParts + usbParts) {
        if (QDir::cleanPath(part) != QDir::cleanPath(target) && !blocked.contains(part))
            QVERIFY2(!exists(part + QStringLiteral("/zov_factory_configs")), qPrintable(part));
    }

    // Applied and synced after the copies, even after a failed one; not
    // without a disk.
    const bool applied = !target.isEmpty();
    ZovIniConfig user(ZovTest::rootPath(kUserFactory), 0);
    QCOMPARE(user.value(QStringLiteral("IPhoneLinkType")).toString(), applied ? QStringLiteral("2") : QString());
    QCOMPARE(calls(), applied ? QStringList{ "sync" } : QStringList());
}

// The access codes stay on the unit; everything else leaves as it is.
void tst_FactorySettingWindowScreen::exportWithoutAccessCodes()
{
    // Mixes the forms a key can take: blanks around it, a place inside a group, a Windows line
    // end. A commented-out line, a key with a similar name and a quoted value have to come through
    // unchanged.
    const QByteArray factory("FactoryPassword=407395\nAndroidLinkType=2\n  FactoryAdminPassword = 1234\n"
                             "; FactoryPassword=kept as a comment\nFactoryFixedPassword=251473\n"
                             "KeyMaps-16=\"1=2\"\n[Radio]\nRadioArea=3\nFactoryPassword=1\r\nPasswordHint=x\n");
    QVERIFY(ZovTest::writeFile(kUserFactory, factory));
    // The filter applies to the factory file alone, so the same key in the product file is
    // exported with the rest.
    QVERIFY(ZovTest::writeFile(kUserProduct, "McuType=3\nFactoryPassword=in the product file\n"));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/media/usb1")));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1")) });
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, ZovTest::rootPath(QStringLiteral("/media/usb1")));
    QVERIFY(open(303));
    button("btnExport")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), QStringLiteral("Export factory configuration 2 file successed!"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/media/usb1/zov_factory_configs/FactoryConfig.ini")),
             QByteArray("AndroidLinkType=2\n; FactoryPassword=kept as a comment\nKeyMaps-16=\"1=2\"\n[Radio]\n"
                        "RadioArea=3\nPasswordHint=x\n"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/media/usb1/zov_factory_configs/ZovProductInfo.ini")),
             QByteArray("McuType=3\nFactoryPassword=in the product file\n"));
    // The unit keeps its codes.
    ZovIniConfig user(ZovTest::rootPath(kUserFactory), 0);
    QCOMPARE(user.value(QStringLiteral("FactoryPassword")).toString(), QStringLiteral("407395"));
    // A last line without a line end is dropped whole as well, leaving nothing; text with no such
    // key comes back byte for byte.
    QCOMPARE(FSW::withoutAccessCodes("FactoryPassword=1"), QByteArray());
    QCOMPARE(FSW::withoutAccessCodes("A=1\n"), QByteArray("A=1\n"));
}

void tst_FactorySettingWindowScreen::exportOntoFullDisk_data()
{
    QTest::addColumn<int>("room");   // bytes a file may take
    QTest::addColumn<QStringList>("exported");
    QTest::addColumn<QString>("tip");

    const QStringList five = { "IRKey.config", "VirKey.config", "FactoryConfig.ini", "ZovProductInfo.ini",
                               "DoziDeve.config" };
    // The factory file is 80 lines of 11 bytes, 880 in all: well within 65536 but over 500. The
    // other files take a few dozen bytes at most, so in the second case the third copy is the
    // first to fail.
    QTest::newRow("room to spare") << 65536 << five << "Export factory configuration 5 file successed!";
    QTest::newRow("factory file cut short") << 500 << QStringList{ "IRKey.config", "VirKey.config" }
                                            << "Export factory configuration file failed! 2 file(s) copied.";
}

// A disk that fills during the export: the failure tip, and no copy cut
// short left behind; with room every copy whole and the success tip.
void tst_FactorySettingWindowScreen::exportOntoFullDisk()
{
    QFETCH(int, room);
    QFETCH(QStringList, exported);
    QFETCH(QString, tip);

    // The factory file needs more than the small room; the others fit.
    QByteArray factory;
    // The number is padded to two digits, giving Option00=1 to Option79=1, so all lines have the
    // same length and the total is easy to work out.
    for (int i = 0; i < 80; ++i)
        factory += QStringLiteral("Option%1=1\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("FactoryConfig.ini"), factory);
    files.insert(QStringLiteral("ZovProductInfo.ini"), "McuType=24\n");
    for (const char *name : { "IRKey.config", "VirKey.config", "DoziDeve.config" })
        files.insert(QLatin1String(name), QByteArray("user ") + name + '\n');
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/") + it.key(), it.value()));
    const QString part = ZovTest::rootPath(QStringLiteral("/media/usb1"));
    QDir().mkpath(part);
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { part });
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, part);
    QVERIFY(open(303));

    {
        // The limit covers just this block and is lifted before the checks. It also applies to the
        // Apply that ends the export, not only to the copies.
        FileSizeLimit limit(static_cast<rlim_t>(room));
        button("btnExport")->click();
    }
    QCOMPARE(DialogTestScreen::tipText(), tip);
    const QString folder = QStringLiteral("/media/usb1/zov_factory_configs/");
    // Hidden files are listed too, so a temporary file left by an interrupted copy would show up.
    // Both lists are sorted because the directory order differs from the copying order.
    QStringList found = QDir(ZovTest::rootPath(folder)).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = exported;
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    for (const QString &name : exported)
        QCOMPARE(ZovTest::readFile(folder + name), files.value(name));
    // Synced all the same; the unit's own copy is untouched.
    QCOMPARE(ZovTest::readFile(kUserFactory), factory);
    QCOMPARE(calls(), QStringList{ "sync" });
}

void tst_FactorySettingWindowScreen::sync_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("mountRc");
    QTest::addColumn<bool>("profileBlocked");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<bool>("profileWritten");
    QTest::addColumn<bool>("userKept");
    QTest::addColumn<QString>("tip");

    const QString root = ZovTest::rootPath(QStringLiteral("/"));
    // The order matters: the root is made writable, the saved data is flushed, and then it is made
    // read-only again. Tabs keep the argument borders visible, and the root path stays uncut here.
    const QStringList all = { "mount\t-o\tremount,rw\t" + root, "sync", "mount\t-o\tremount,ro\t" + root };
    // Each case stops one step further on. Cancel runs no command; a failed remount ends after the
    // first one, without a tip; a failed save still runs the whole sequence, so the root does not
    // stay writable. Only success removes the user copies.
    QTest::newRow("cancel") << 0 << 0 << false << QStringList() << false << true << QString();
    QTest::newRow("remount fails") << 1 << 1 << false << QStringList{ "mount\t-o\tremount,rw\t" + root } << false
                                   << true << QString();
    QTest::newRow("profile save fails") << 1 << 0 << true << all << false << true << kSaveFailed;
    QTest::newRow("success") << 1 << 0 << false << all << true << false << kApplied;
}

void tst_FactorySettingWindowScreen::sync()
{
    QFETCH(int, answer);
    QFETCH(int, mountRc);
    QFETCH(bool, profileBlocked);
    QFETCH(QStringList, expectedCalls);
    QFETCH(bool, profileWritten);
    QFETCH(bool, userKept);
    QFETCH(QString, tip);
    const QByteArray product("McuType=3\nCanType=10\nCanSubType=2\n");
    const QByteArray factory("[General]\nDoorPrompt=0\n[Radio]\nRadioArea=2\n");
    const QByteArray profileProduct("McuType=5\n");
    const QByteArray profileFactory("DoorPrompt=1\n");
    QVERIFY(ZovTest::writeFile(kUserProduct, product));
    QVERIFY(ZovTest::writeFile(kUserFactory, factory));
    QVERIFY(ZovTest::writeFile(kProfileProduct, profileProduct));
    // Blocks the factory file alone, so that one of the two profile files could still be written.
    if (profileBlocked)
        QVERIFY(block(kProfileFactory));
    else
        QVERIFY(ZovTest::writeFile(kProfileFactory, profileFactory));
    ZovTest::scriptFake(QStringLiteral("mount"), QByteArray(), mountRc);
    QVERIFY(open(303));
    DialogDriver driver({ answer });
    clickRow(rowOf(QStringLiteral("Door prompt")));   // the edit to take along

    button("btnSaveToSystem")->click();
    QCOMPARE(driver.showings.size(), 1);
    QCOMPARE(driver.showings.at(0).title,
             QStringLiteral("Are you sure to synchronize the factory configuration to the system?After "
                            "synchronization, you will not be able to restore to the factory configuration!"));
    // Where no tip is expected the test lets some time pass, so that a late one would be caught by
    // the comparison below.
    if (!tip.isEmpty())
        QTRY_COMPARE(DialogTestScreen::tipText(), tip);
    else
        QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(DialogTestScreen::tipText(), tip);

    QStringList seen;
    for (const QStringList &call : ZovTest::fakeCalls())
        seen << call.join(QLatin1Char('\t'));
    QCOMPARE(seen, expectedCalls);
    // After success the user copies have to go, as they would otherwise shadow the profile's files
    // at the next read.
    QCOMPARE(exists(kUserProduct), userKept);
    QCOMPARE(exists(kUserFactory), userKept);
    // A kept copy also lacks the edit: DoorPrompt is still 0, so an attempt that fails does not
    // apply it to user data.
    if (userKept) {
        QCOMPARE(ZovTest::readFile(kUserProduct), product);
        QCOMPARE(ZovTest::readFile(kUserFactory), factory);
    }
    if (profileWritten) {
        // The profile's files are replaced and not merged: McuType=5 gives way to the user's
        // content. The factory file also carries the unapplied edit, DoorPrompt=1.
        QCOMPARE(ZovTest::readFile(kProfileProduct), iniBytes(product, [](ZovIniConfig &) {}));
        QCOMPARE(ZovTest::readFile(kProfileFactory), iniBytes(factory, [](ZovIniConfig &s) {
                     s.setValue(QStringLiteral("DoorPrompt"), 1);
                 }));
    } else {
        // Holds for the blocked case too: when the factory file cannot be saved, the product file
        // must not have changed on its own.
        QCOMPARE(ZovTest::readFile(kProfileProduct), profileProduct);
        if (!profileBlocked)
            QCOMPARE(ZovTest::readFile(kProfileFactory), profileFactory);
    }
}

// The editor's stores wait for Apply: ACC off and leaving write nothing.
void tst_FactorySettingWindowScreen::noWriteAtAccOff()
{
    QVERIFY(ZovTest::writeFile(kProfileFactory, "DoorPrompt=0\n"));
    QVERIFY(ZovTest::writeFile(kUserProduct, "McuType=3\n"));
    QVERIFY(open(303));
    DialogDriver driver({ 0 });
    clickRow(rowOf(QStringLiteral("Door prompt")));
    clickRow(rowOf(QStringLiteral("Mcu Type")));
    // After the pick of row 0 the value is still 3, so the check for unsaved changes is made on
    // the factory store, where the switch did change something.
    QCOMPARE(m_window->productConfig()->value(QStringLiteral("McuType")).toInt(), 3);
    QVERIFY(m_window->factoryConfig()->isDirty());

    // The dirty store lives through both changes of state, and the wait lets any delayed save run
    // before the files are compared.
    ZovIniConfig::setAccOff();
    ZovIniConfig::setAccOn();
    QVERIFY(ZovTest::passTimers(200));
    ZovTest::clearFakeCalls();   // the ACC-off "sync" of the INI layer
    QCOMPARE(ZovTest::readFile(kProfileFactory), QByteArray("DoorPrompt=0\n"));
    QCOMPARE(ZovTest::readFile(kUserProduct), QByteArray("McuType=3\n"));
    QVERIFY(!exists(kUserFactory));

    QPointer<FSW> window = m_window;
    // Leaving deletes the window with its stores still dirty, which is the second moment at which
    // an unwanted save could happen.
    QTest::keyClick(m_window, Qt::Key_Home);
    QTRY_VERIFY(!window);
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(ZovTest::readFile(kProfileFactory), QByteArray("DoorPrompt=0\n"));
    QCOMPARE(ZovTest::readFile(kUserProduct), QByteArray("McuType=3\n"));
    QVERIFY(!exists(kUserFactory));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// With ACC off the stores cannot write: Apply and Sync say so, and Sync
// keeps the user-data copies.
void tst_FactorySettingWindowScreen::applyAndSyncRefusedAtAccOff()
{
    QVERIFY(ZovTest::writeFile(kUserProduct, "McuType=3\n"));
    QVERIFY(ZovTest::writeFile(kUserFactory, "DoorPrompt=0\n"));
    QVERIFY(ZovTest::writeFile(kProfileFactory, "DoorPrompt=1\n"));
    QVERIFY(open(303));
    DialogDriver driver({ 1 });
    // The edit is made while ACC is still on, so both buttons have something to write when they
    // are pressed.
    clickRow(rowOf(QStringLiteral("Door prompt")));
    ZovIniConfig::setAccOff();
    // Drops the sync that switching ACC off causes in the INI layer, so that the check for no
    // commands at the end concerns the two buttons alone.
    ZovTest::clearFakeCalls();
    button("btnApply")->click();
    QTRY_COMPARE(DialogTestScreen::tipText(), QLatin1String(kSaveFailed));
    DialogTestScreen::hideTip();
    button("btnSaveToSystem")->click();
    // The question is still asked with ACC off; the refusal comes after OK. No mount is recorded,
    // so the root is not even made writable.
    QCOMPARE(driver.showings.size(), 1);
    QTRY_COMPARE(DialogTestScreen::tipText(), QLatin1String(kSaveFailed));
    // Switched back on before the files are read, so a write merely put off until then would be
    // noticed by the comparisons.
    ZovIniConfig::setAccOn();
    QVERIFY(ZovTest::fakeCalls().isEmpty());
    QCOMPARE(ZovTest::readFile(kUserProduct), QByteArray("McuType=3\n"));
    QCOMPARE(ZovTest::readFile(kUserFactory), QByteArray("DoorPrompt=0\n"));
    QCOMPARE(ZovTest::readFile(kProfileFactory), QByteArray("DoorPrompt=1\n"));
}

// Pictures of both modes and the variant chooser (ZOV_SHOT_DIR).
void tst_FactorySettingWindowScreen::screenshots()
{
    QVERIFY(ZovTest::writeFile(kUserProduct, "McuType=3\nCanType=10\nCanSubType=2\nProductType=1\n"));
    QVERIFY(ZovTest::writeFile(kUserFactory, "DrivingRadar=1\n"));
    QVERIFY(open(303));
    QWidget *screen = ZovWindowManager::instance();
    // The form fills the window below the status bar; the buttons keep their size.
    QCOMPARE(m_window->size(), ZovApplication::getAppWindowSize());
    // Sizes are given for an 800x480 screen and multiplied by this factor, then cut to whole
    // pixels: at 1.5 the button is 225 by 78. The row height below is allowed one pixel less for
    // rounding.
    const float scale = getUIScaleWith800x480();
    QCOMPARE(button("btnApply")->size(), QSize(int(150 * scale), int(52 * scale)));
    QVERIFY(listView()->geometry().top() >= ZovWindowManager::getStatusBarHeight());
    QVERIFY(button("btnApply")->geometry().bottom() < m_window->height());
    QVERIFY(listView()->visualRect(listView()->model()->index(0, 0)).height() >= int(52 * scale) - 1);
    // Gives the window time to paint before the picture is taken.
    QTest::qWait(50);
    DialogTestScreen::shot(screen, QStringLiteral("factory-setting-303"));

    DialogDriver driver({ 10, -1 });
    // The second dialog is the variant chooser. The picture is taken here because the chooser is
    // up only until its answer, which cancels it.
    driver.beforeAnswer = [screen](int number, QWidget *) {
        if (number != 2)
            return;
        QTest::qWait(50);
        DialogTestScreen::shot(screen, QStringLiteral("factory-setting-variants"));
    };
    clickRow(rowOf(QStringLiteral("Can Type")));
    QCOMPARE(driver.showings.size(), 2);
    QCOMPARE(driver.showings.at(1).current, 2);

    QPointer<FSW> window = m_window;
    // The window has to be left first, as otherwise open(308) would return this one, still in mode
    // 303.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!window);
    QVERIFY(open(308));
    QTest::qWait(50);
    DialogTestScreen::shot(screen, QStringLiteral("factory-setting-308"));
}

ZOV_TEST_MAIN(tst_FactorySettingWindowScreen)

#include "tst_FactorySettingWindowScreen.moc"
