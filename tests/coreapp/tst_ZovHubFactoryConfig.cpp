/*
 * Runs the hub's checkFactoryConfig() against disks built in folders and checks the questions
 * shown, the commands run and the files left behind. registerDisk() lays out the partitions and
 * enters them in FileSystemService. The call then blocks in the dialogs' own event loops, so a
 * DialogDriver has to exist beforehand: it answers each dialog from inside and notes what it
 * showed. Afterwards the tests compare its showings, the commands from copyCalls() and the bytes
 * in the root. init() rebuilds the folders before each test and row, while the hub and its window
 * live through all of them.
 */
#include "HubTestHelpers.h"

#include "CopyFactoryConfigDialog.h"
#include "DialogTestScreen.h"
#include "SystemHelpers.h"
#include "ZovWindowManager.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

#include <sys/resource.h>

// The factory files of a service disk: found on the disk's partitions,
// offered with a question whose Cancel counts down, copied into the root by
// cp and rm that act only inside the test's root, with mount and sync
// recorded by the fakes.
using namespace HubTest;

namespace {

// The style sheet and the test screen matter for the pictures that DialogDriver takes. After a
// failed step the rest is skipped and false comes back.
bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "AutoStartMedia=0\n")
            // The product's colours for dialogs, as a unit's style sheet gives them.
            && ZovTest::writeFile(QStringLiteral("/zovprofile/DefaultStyleSheet.xml"),
                    "<StyleSheets><Screen_800x480 fontsize=\"24\"><WidgetStyleSheet>"
                    "#CopyFactoryConfigDialog QLabel{color:#f0f0f0;}"
                    "</WidgetStyleSheet>"
                    "<ZovDialogStyleSheet>ZovDialog{background:#1d3557;}</ZovDialogStyleSheet>"
                    "</Screen_800x480></StyleSheets>")
            && DialogTestScreen::setUp();
    for (const char *name : { "Launcher", "Setting" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// The order in which the hub copies, whatever order the disk lists. copies_data() builds the full
// command list from it, so a file that the hub starts or stops copying has to change here too. The
// .png alone goes outside the profile folder and has no user-data copy to remove.
const QStringList kTableOrder = { "IRKey.config", "VirKey.config", "FactoryConfig.ini",
                                  "ZovProductInfo.ini", "carplay_120x120.png", "DoziDeve.config" };

// The path ends in a slash, and callers append to it directly. For slot 3 and number 1 it is
// /media/udisk/p1/ below the test's root.
QString partition(int slot, int number)
{
    return FileSystemService::GetDiskWillMountPathEx(DiskDeviceType(slot), QStringLiteral("/dev/sdx%1").arg(number));
}

// A disk in the registry as the disk watcher leaves it after mounting:
// each entry of files is one partition's "zov_factory_configs/" (no entries:
// no folder at all; an empty name only: an empty folder).
void registerDisk(int slot, const QList<QStringList> &files)
{
    QStringList paths;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = partition(slot, i + 1);
        // An earlier row may have filled the same partition; its files would be found again.
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        if (!files.at(i).isEmpty())
            QDir().mkpath(path + QStringLiteral("zov_factory_configs"));
        for (const QString &name : files.at(i)) {
            if (name.isEmpty())
                continue;
            // Each file holds "disk " and its own name, so a copy in the root can be traced to the
            // file it came from.
            QFile file(path + QStringLiteral("zov_factory_configs/") + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("disk " + name.toUtf8());
        }
        paths << path;
    }
    // Slot 3 gives 'a' + 3, which is /dev/sdd.
    FileSystemService::BindDiskType(QStringLiteral("/dev/sd%1").arg(QChar('a' + slot)), DiskDeviceType(slot));
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), paths);
    // This entry marks the disk as mounted; diskPulledDuringQuestion() takes it away again to play
    // the removal.
    FileSystemService::BindDiskMountedDiskPath(DiskDeviceType(slot),
                                               FileSystemService::GetDiskWillMountPath(DiskDeviceType(slot)));
}

// One showing of the copy dialog, as the user saw it.
struct Showing {
    QString text;
    QString focus;
    // Each text once, in the order seen, however often it was sampled.
    QStringList cancelTexts;
    QString okText;
    // Stays -1 until drive() has run for this showing, so a real count of 0 can be told from none
    // taken.
    int lockCount = -1;
    qint64 shownMs = 0;
    // Stays -1 while the dialog has not been hidden.
    qint64 hiddenMs = -1;
};

using Step = std::function<void(CopyFactoryConfigDialog *, Showing &)>;

// Finds the button by object name. The callers use the result unchecked, so the names must be
// those the dialog gives its buttons.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

const Step clickOk = [](CopyFactoryConfigDialog *d, Showing &) { QTest::mouseClick(button(d, "btnOk"), Qt::LeftButton); };
const Step clickCancel = [](CopyFactoryConfigDialog *d, Showing &) { QTest::mouseClick(button(d, "btnCancel"), Qt::LeftButton); };
const Step backKey = [](CopyFactoryConfigDialog *d, Showing &) { QTest::keyClick(d, Qt::Key_Escape); };
// Leaves the dialog to its own countdown.
const Step noAnswer = [](CopyFactoryConfigDialog *, Showing &) {};

// Answers the copy dialogs in turn with the steps given, noting what each
// showed; the Cancel button's text is sampled while the dialog lives.
class DialogDriver : public QObject
{
public:
    // Filters the whole application's events because the dialogs are created inside the hub and
    // the test never gets hold of them beforehand.
    explicit DialogDriver(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_clock.start();
        qApp->installEventFilter(this);
        // The countdown changes the text once a second, so sampling every 10 ms misses none of its
        // steps.
        m_sampler.setInterval(10);
        connect(&m_sampler, &QTimer::timeout, this, [this] { sample(); });
        m_sampler.start();
    }
    ~DialogDriver() override { qApp->removeEventFilter(this); }

    QList<Showing> showings;

    // Only watches: false is returned in every case, so the dialog handles its events as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<CopyFactoryConfigDialog *>(watched);
        if (!dialog)
            return false;
        if (event->type() == QEvent::Show) {
            Showing showing;
            showing.text = dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
            showing.shownMs = m_clock.elapsed();
            showings << showing;
            m_current = dialog;
            sample();
            const int index = showings.size() - 1;
            // Put off until the dialog's event loop runs, since a click during the Show event
            // would come before the dialog waits for an answer. With the dialog as context the
            // call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [this, dialog, index] { drive(dialog, index); });
        } else if (event->type() == QEvent::Hide && dialog == m_current) {
            // A last sample while the buttons can still be read; after it m_current is null and
            // the timer's samples do nothing until the next dialog.
            sample();
            showings.last().hiddenMs = m_clock.elapsed();
            m_current = nullptr;
        }
        return false;
    }

private:
    void sample()
    {
        if (!m_current || showings.isEmpty())
            return;
        Showing &showing = showings.last();
        const QString text = button(m_current, "btnCancel")->text();
        // For an empty list the index is -1, for which value() returns a default string instead of
        // failing, so the first text is taken. After that "Cancel (5)", read some hundred times in
        // its second, makes one entry.
        if (showing.cancelTexts.value(showing.cancelTexts.size() - 1) != text)
            showing.cancelTexts << text;
        showing.okText = button(m_current, "btnOk")->text();
    }

    void drive(CopyFactoryConfigDialog *dialog, int index)
    {
        Showing &showing = showings[index];
        // Null when no widget of the application has the focus, which is noted as an empty name.
        QWidget *focus = QApplication::focusWidget();
        showing.focus = focus ? focus->objectName() : QString();
        // Read before the answer is given: on the question it shows that nothing is locked yet, on
        // the result that the lock is released again.
        showing.lockCount = GetRebootSystemLockCount();
        DialogTestScreen::shot(ZovWindowManager::instance(),
                               index == 0 ? QStringLiteral("factory-config-question")
                                          : QStringLiteral("factory-config-result"));
        // A dialog beyond the steps given is cancelled, so an unexpected one cannot block the
        // test; the count of showings still gives it away.
        const Step step = m_steps.value(index, clickCancel);
        // The dialog is normally gone long before the 30 seconds are over, and the guard is null
        // by then.
        QPointer<CopyFactoryConfigDialog> guard(dialog);
        step(dialog, showing);
        // Never leave the test stuck in the dialog's loop.
        QTimer::singleShot(30000, this, [guard] {
            if (guard)
                guard->reject();
        });
    }

    QList<Step> m_steps;
    QElapsedTimer m_clock;
    QTimer m_sampler;
    QPointer<CopyFactoryConfigDialog> m_current;
};

// The calls of cp, rm, mount and sync, in order, with the root's path cut
// to "/" so that rows read as on the unit.
QStringList copyCalls()
{
    QStringList lines;
    const QString root = ZovTest::root();
    for (const QStringList &call : ZovTest::fakeCalls()) {
        // The reboot is kept as well, so that tests can compare its place with that of the
        // read-only mount.
        static const QStringList programs = { "cp", "rm", "mount", "sync", "reboot" };
        if (programs.contains(call.value(0)))
            lines << QString(call.join(QLatin1Char(' '))).replace(root + QLatin1Char('/'), QStringLiteral("/"));
    }
    return lines;
}

QByteArray readRoot(const QString &path)
{
    return ZovTest::readFile(path);
}

const char kQuestion[] = "Find the factory configuration file, do you upgrade it?";
// Follows the result line when at least one file was copied. With 1 copied and 1 failed it is
// there, with 0 copied it is missing.
const char kRestart[] = "\nFactory configuration upgrade is successful, is it restarted?";

} // namespace

// Slot 3 holds the disk under test and slot 4 the second one. Disks stay registered from test to
// test, so each test registers its own again before it calls the hub.
class tst_ZovHubFactoryConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void copies_data();
    void copies();
    void keepsAccessCodes_data();
    void keepsAccessCodes();
    void iconReplacedWhole_data();
    void iconReplacedWhole();
    void noQuestion_data();
    void noQuestion();
    void countdownEndsInCancel();
    void refusals_data();
    void refusals();
    void secondDiskGetsNoQuestion();
    void diskPulledDuringQuestion();
    void resultOkRequestsReboot();
    void rebootWaitsForLock();
};

void tst_ZovHubFactoryConfig::initTestCase()
{
    // The folder of the fakes goes to the front of PATH, so cp, rm, mount and sync looked up by
    // name are the fakes and not the machine's own.
    QVERIFY(qputenv("PATH", ZovTest::buildPath(ZOV_FAKE_COPY_DIR).toLocal8Bit() + ':' + qgetenv("PATH")));
    hub()->checkMediaDatabases();
    hub()->onFirstInit();
    hub()->onSecondInit();
    // Start-up continues after onSecondInit() returns; the tests begin once the hub takes input.
    QVERIFY(QTest::qWaitFor([] { return hub()->isInputEnabled(); }, 30000));
    // The disk watcher's start-up wait ends by announcing every disk then in
    // the registry: over before the tests put disks there.
    QVERIFY(QTest::qWaitFor([] { return FileSystemService::IsInited(); }, 30000));
    ZovWindowManager *manager = ZovWindowManager::instance();
    if (!manager->isVisible())
        manager->show();
    manager->activateWindow();
    // The tests check the focus and send a key, and Qt reports a focus widget only while one of
    // the application's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

// Runs before each data row too, so a row may break folders, the environment or the sync fake
// without harm to the next one.
void tst_ZovHubFactoryConfig::init()
{
    qunsetenv("CARPLAY_OEM_ICON_PATH");
    // Ends the failing sync that a row of copies() may have scripted.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/sync.rc")));
    for (const char *path : { "/zovprofile", "/etc", "/opt", "/data/zovcfg" }) {
        const QString full = ZovTest::rootPath(QLatin1String(path));
        QFile::remove(full);   // a row may have left a file in a folder's place
        // Emptied and not just overwritten: leftover .new files or icons of the row before would
        // spoil the comparisons.
        QDir(full).removeRecursively();
        QVERIFY(QDir().mkpath(full));
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "AutoStartMedia=0\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               "LauncherName=Launcher\nProductType=1\n"));
    // User-data copies that shadow the profile's.
    for (const char *name : { "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" })
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/") + QLatin1String(name), "learned"));
    // Last, so that the lists start with the commands of the test itself.
    ZovTest::clearFakeCalls();
}

// Each row pairs a disk with the whole command sequence. The syncs depend on what was copied: none
// before the closing part if each copy failed, one if only the icon was copied, two if a user-data
// copy has to go as well.
void tst_ZovHubFactoryConfig::copies_data()
{
    QTest::addColumn<QList<QStringList>>("disk");     // files per partition
    QTest::addColumn<QString>("iconPath");            // CARPLAY_OEM_ICON_PATH, null: unset
    QTest::addColumn<QString>("blocker");             // a regular file in a folder's place
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("calls");           // cp, rm, mount, sync
    QTest::addColumn<QStringList>("landed");          // destination files with the disk's bytes
    QTest::addColumn<QStringList>("userDataKept");    // user-data copies still there
    QTest::addColumn<int>("syncRc");                  // the "sync" fake's exit status
    QTest::addColumn<QStringList>("pending");         // ".new" profile copies left

    const QString p1 = QStringLiteral("/media/udisk/p1/zov_factory_configs/");
    const QString p2 = QStringLiteral("/media/udisk/p2/zov_factory_configs/");
    const QStringList rw = { "mount -o remount,rw /" };
    const QStringList ro = { "sync", "mount -o remount,ro /" };
    // A file goes beside the old one first, then is renamed over it.
    auto cpTo = [](const QString &folder, const QString &name, const QString &to) {
        // A target ending in a slash is a folder and gets the file's name: "/zovprofile/" becomes
        // "/zovprofile/IRKey.config.new". Any other target is a full path, as in
        // "/etc/icon_120x120.png.new".
        return QStringLiteral("cp -f %1%2 %3.new").arg(folder, name, to.endsWith(QLatin1Char('/')) ? to + name : to);
    };
    auto rmUser = [](const QString &name) { return QStringLiteral("rm -f /data/zovcfg/") + name; };

    // The user-data copies go after the new profile copies are synced, and
    // again after the renames over the old ones.
    QStringList allCalls = rw;
    // For the full table this gives 6 cp, 2 sync and 5 rm between the remount and the closing sync
    // and remount.
    QStringList removals = { "sync", "sync" };
    for (const QString &name : kTableOrder) {
        if (name.endsWith(QLatin1String(".png"))) {
            allCalls << cpTo(p1, name, "/etc/icon_120x120.png");
        } else {
            allCalls << cpTo(p1, name, "/zovprofile/");
            removals << rmUser(name);
        }
    }
    allCalls << removals << ro;
    // Written in reverse: the order copied is the table's, not the disk's.
    QStringList reversed = kTableOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("every file, table order")
            << QList<QStringList>{ reversed } << QString() << QString()
            << QStringLiteral("Copy factory configuration file 6 successed 0 failed!") + kRestart << allCalls
            << QStringList{ "/zovprofile/IRKey.config", "/zovprofile/VirKey.config", "/zovprofile/FactoryConfig.ini",
                            "/zovprofile/ZovProductInfo.ini", "/etc/icon_120x120.png", "/zovprofile/DoziDeve.config" }
            << QStringList() << 0 << QStringList();

    // An empty folder on the first partition does not end the search, and notes.txt, which is not
    // in the table, is neither copied nor counted as failed.
    QTest::newRow("second partition only")
            << QList<QStringList>{ QStringList{ "" }, QStringList{ "FactoryConfig.ini", "notes.txt" } } << QString()
            << QString() << QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart
            << rw + QStringList{ cpTo(p2, "FactoryConfig.ini", "/zovprofile/"), "sync", "sync",
                                 rmUser("FactoryConfig.ini") } + ro
            << QStringList{ "/zovprofile/FactoryConfig.ini" }
            << QStringList{ "IRKey.config", "VirKey.config", "DoziDeve.config" } << 0 << QStringList();

    // Partitions are not merged: IRKey.config on the second one is left alone and its user-data
    // copy stays.
    QTest::newRow("first partition with files wins")
            << QList<QStringList>{ QStringList{ "VirKey.config" }, QStringList{ "IRKey.config" } } << QString()
            << QString() << QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart
            << rw + QStringList{ cpTo(p1, "VirKey.config", "/zovprofile/"), "sync", "sync",
                                 rmUser("VirKey.config") } + ro
            << QStringList{ "/zovprofile/VirKey.config" }
            << QStringList{ "IRKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 0 << QStringList();

    QTest::newRow("icon where the environment says")
            << QList<QStringList>{ QStringList{ "carplay_120x120.png" } } << "/opt/oem/carplay.png" << QString()
            << QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart
            << rw + QStringList{ cpTo(p1, "carplay_120x120.png", "/opt/oem/carplay.png"), "sync" } + ro
            << QStringList{ "/opt/oem/carplay.png" }
            << QStringList{ "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 0 << QStringList();

    // A variable that is set but empty counts like one that is not set, so the icon goes to its
    // default place.
    QTest::newRow("icon path empty")
            << QList<QStringList>{ QStringList{ "carplay_120x120.png" } } << "" << QString()
            << QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart
            << rw + QStringList{ cpTo(p1, "carplay_120x120.png", "/etc/icon_120x120.png"), "sync" } + ro
            << QStringList{ "/etc/icon_120x120.png" }
            << QStringList{ "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 0 << QStringList();

    // Failing copies: a regular file where a destination folder should be.
    QTest::newRow("every copy fails, user data kept")
            << QList<QStringList>{ QStringList{ "IRKey.config", "DoziDeve.config" } } << QString() << "/zovprofile"
            << QStringLiteral("Copy factory configuration file 0 successed 2 failed!")
            << rw + QStringList{ cpTo(p1, "IRKey.config", "/zovprofile/"), cpTo(p1, "DoziDeve.config", "/zovprofile/") }
                    + ro
            << QStringList()
            << QStringList{ "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 0 << QStringList();

    // One failure does not stop the others. VirKey.config is still put in place, its user-data
    // copy removed and a restart offered.
    QTest::newRow("icon fails, key map copied")
            << QList<QStringList>{ QStringList{ "VirKey.config", "carplay_120x120.png" } } << "/opt/oem/carplay.png"
            << "/opt/oem" << QStringLiteral("Copy factory configuration file 1 successed 1 failed!") + kRestart
            << rw + QStringList{ cpTo(p1, "VirKey.config", "/zovprofile/"),
                                 cpTo(p1, "carplay_120x120.png", "/opt/oem/carplay.png"), "sync", "sync",
                                 rmUser("VirKey.config") } + ro
            << QStringList{ "/zovprofile/VirKey.config" }
            << QStringList{ "IRKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 0 << QStringList();

    // The new copies are not known to be on the disk: the old profile files
    // and the user-data copies stay, the ".new" copies wait beside them.
    QTest::newRow("sync fails, nothing replaced")
            << QList<QStringList>{ QStringList{ "IRKey.config", "FactoryConfig.ini" } } << QString() << QString()
            << QStringLiteral("Copy factory configuration file 0 successed 2 failed!")
            << rw + QStringList{ cpTo(p1, "IRKey.config", "/zovprofile/"), cpTo(p1, "FactoryConfig.ini", "/zovprofile/"),
                                 "sync" } + ro
            << QStringList()
            << QStringList{ "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" } << 1
            << QStringList{ "FactoryConfig.ini.new", "IRKey.config.new" };
}

// Ok on the question copies; the result is closed with Cancel.
void tst_ZovHubFactoryConfig::copies()
{
    QFETCH(QList<QStringList>, disk);
    QFETCH(QString, iconPath);
    QFETCH(QString, blocker);
    QFETCH(QString, result);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, landed);
    QFETCH(QStringList, userDataKept);
    QFETCH(int, syncRc);
    QFETCH(QStringList, pending);

    // Fails the closing sync as well; the row still expects the root to be mounted read-only after
    // it.
    if (syncRc != 0)
        ZovTest::scriptFake(QStringLiteral("sync"), QByteArray(), syncRc);
    registerDisk(3, disk);
    // A null path leaves the variable unset, an empty one sets it to nothing. The folder below is
    // made only for a real path.
    if (!iconPath.isNull())
        qputenv("CARPLAY_OEM_ICON_PATH", iconPath.toUtf8());
    if (!iconPath.isEmpty())
        QVERIFY(QDir().mkpath(QFileInfo(ZovTest::rootPath(iconPath)).absolutePath()));
    // After the icon's folder is made, because the blocker takes its place: /opt/oem is created,
    // removed and written again as a file.
    if (!blocker.isEmpty()) {
        QDir(ZovTest::rootPath(blocker)).removeRecursively();
        QVERIFY(ZovTest::writeFile(blocker, "not a folder"));
    }

    DialogDriver driver({ clickOk, clickCancel });
    // Returns when both dialogs are closed, so everything below looks at the finished state.
    hub()->checkFactoryConfig(DiskDeviceType(3));

    QCOMPARE(driver.showings.size(), 2);
    QCOMPARE(driver.showings.at(0).text, QLatin1String(kQuestion));
    QCOMPARE(driver.showings.at(1).text, result);
    QCOMPARE(driver.showings.at(1).lockCount, 0);   // released before the result shows
    QCOMPARE(copyCalls(), calls);
    for (const QString &path : landed) {
        // The icon changes its name on the way, so its bytes name carplay_120x120.png wherever it
        // landed. The other files keep their names.
        const QString name = QFileInfo(path).fileName();
        const QString diskName = name == QLatin1String("carplay.png") || name == QLatin1String("icon_120x120.png")
                ? QStringLiteral("carplay_120x120.png") : name;
        QCOMPARE(readRoot(path), "disk " + diskName.toUtf8());
    }
    // Checked in both directions: a copy that is not listed as kept must be gone.
    for (const char *name : { "IRKey.config", "VirKey.config", "FactoryConfig.ini", "DoziDeve.config" })
        QCOMPARE(QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/") + QLatin1String(name))),
                 userDataKept.contains(QLatin1String(name)));
    // entryList() sorts by name, so the pending names in the rows are in that order too.
    QCOMPARE(QDir(ZovTest::rootPath(QStringLiteral("/zovprofile"))).entryList({ QStringLiteral("*.new") }, QDir::AllEntries),
             pending);
    if (!pending.isEmpty())
        QCOMPARE(readRoot(QStringLiteral("/zovprofile/FactoryConfig.ini")), QByteArray("AutoStartMedia=0\n"));
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QVERIFY(gAutoCopyDlg == nullptr);
}

// Codes that the disk's file lacks are put in front of its text, taken from the user-data copy if
// there is one, otherwise from the profile. The disk's own bytes must follow unchanged.
void tst_ZovHubFactoryConfig::keepsAccessCodes_data()
{
    QTest::addColumn<QByteArray>("userCopy");   // null: none
    QTest::addColumn<QByteArray>("disk");       // the disk's FactoryConfig.ini
    QTest::addColumn<QByteArray>("profile");    // the profile's afterwards

    // As the unit exports it: without codes; one setting changed since.
    const QByteArray exported("AutoStartMedia=1\n[Radio]\nRadioArea=3\n");
    // The spaces around the first key and its value are dropped in the result, and the code inside
    // [Radio] is not taken, because only keys before the first group count.
    const QByteArray user("AndroidLinkType=2\n  FactoryAdminPassword = 1357\nFactoryPassword=246810\n"
                          "[Radio]\nRadioArea=1\nFactoryAdminPassword=9\n");
    QTest::newRow("profile's codes")
            << QByteArray() << exported
            << "FactoryPassword=555000\nFactoryAdminPassword=8080\n" + exported;
    QTest::newRow("user copy's codes")
            << user << exported << "FactoryAdminPassword=1357\nFactoryPassword=246810\n" + exported;
    // The mark has to stay the very first bytes of the file, so the codes go in behind it.
    QTest::newRow("after a byte-order mark")
            << QByteArray() << "\xEF\xBB\xBF" + exported
            << "\xEF\xBB\xBF" "FactoryPassword=555000\nFactoryAdminPassword=8080\n" + exported;
    // One code of its own is enough: the file is taken as it is, and the missing second code is
    // not filled in.
    QTest::newRow("the disk's own code")
            << user << QByteArray("AutoStartMedia=1\nFactoryPassword=111222\n")
            << QByteArray("AutoStartMedia=1\nFactoryPassword=111222\n");
    // A key of that name inside a group does not count as a code. The lines go in before [Radio],
    // since behind it they would belong to the group.
    QTest::newRow("codes only in a group")
            << QByteArray() << QByteArray("[Radio]\nFactoryPassword=1\n")
            << QByteArray("FactoryPassword=555000\nFactoryAdminPassword=8080\n[Radio]\nFactoryPassword=1\n");
}

// A disk's factory settings without access codes (the unit's own export)
// leave the factory menu's codes as the unit had them.
void tst_ZovHubFactoryConfig::keepsAccessCodes()
{
    QFETCH(QByteArray, userCopy);
    QFETCH(QByteArray, disk);
    QFETCH(QByteArray, profile);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                               "AutoStartMedia=0\nFactoryPassword=555000\nFactoryAdminPassword=8080\n"
                               "[Radio]\nRadioArea=1\n"));
    const QString userPath = QStringLiteral("/data/zovcfg/FactoryConfig.ini");
    // A null copy means that the file is missing, which is not the same as an empty file.
    if (userCopy.isNull())
        QVERIFY(QFile::remove(ZovTest::rootPath(userPath)));
    else
        QVERIFY(ZovTest::writeFile(userPath, userCopy));
    registerDisk(3, { { "FactoryConfig.ini" } });
    // registerDisk() wrote its usual text; the row's bytes replace it.
    QFile file(partition(3, 1) + QStringLiteral("zov_factory_configs/FactoryConfig.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(disk), qint64(disk.size()));
    // Closed before the hub copies the file, because QFile buffers what is written.
    file.close();

    DialogDriver driver({ clickOk, clickCancel });
    hub()->checkFactoryConfig(DiskDeviceType(3));

    QCOMPARE(driver.showings.size(), 2);
    QCOMPARE(driver.showings.at(1).text,
             QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart);
    QCOMPARE(readRoot(QStringLiteral("/zovprofile/FactoryConfig.ini")), profile);
    // Had the old user-data copy stayed, it would shadow the new profile file.
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(userPath)));
    // The pattern also matches names that go on after ".new", so no other working file may be left
    // either.
    QCOMPARE(QDir(ZovTest::rootPath(QStringLiteral("/zovprofile"))).entryList({ QStringLiteral("*.new*") }, QDir::AllEntries),
             QStringList());
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

void tst_ZovHubFactoryConfig::iconReplacedWhole_data()
{
    QTest::addColumn<bool>("full");   // the root takes no file past 64 KiB
    QTest::newRow("copy fails") << true;
    QTest::newRow("copy succeeds") << false;
}

// The icon the unit shows is the old one or the whole new one, never a
// part of the new one.
void tst_ZovHubFactoryConfig::iconReplacedWhole()
{
    QFETCH(bool, full);
    registerDisk(3, { { "carplay_120x120.png" } });
    // Both icons are larger than the 64 KiB cap, so the new one cannot be written whole. The old
    // one is written before the cap is set.
    const QByteArray newIcon(256 * 1024, 'n');
    const QByteArray oldIcon(100 * 1024, 'o');
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/p1/zov_factory_configs/carplay_120x120.png"), newIcon));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/etc/icon_120x120.png"), oldIcon));

    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default the signal ends a process that writes past its limit. Ignored, the write fails
    // with an error instead. Programs started from here inherit both the limit and the ignored
    // signal, so cp reports a failure and does not die.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The copy runs while the question is answered: the cap is set just
    // before Ok and lifted at the result.
    const Step capThenOk = [&](CopyFactoryConfigDialog *dialog, Showing &) {
        // Only the soft limit is lowered. With the hard limit as before, the process may raise the
        // soft one again without special rights.
        struct rlimit cap = old;
        cap.rlim_cur = 64 * 1024;
        if (full)
            setrlimit(RLIMIT_FSIZE, &cap);
        QTest::mouseClick(button(dialog, "btnOk"), Qt::LeftButton);
    };
    const Step liftThenCancel = [&](CopyFactoryConfigDialog *dialog, Showing &) {
        setrlimit(RLIMIT_FSIZE, &old);
        QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
    };
    {
        // QCOMPARE returns from the function when it fails; the guard lifts the cap and restores
        // the handler on that way out too.
        const auto lift = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        });
        DialogDriver driver({ capThenOk, liftThenCancel });
        hub()->checkFactoryConfig(DiskDeviceType(3));
        QCOMPARE(driver.showings.size(), 2);
        QCOMPARE(driver.showings.at(1).text,
                 full ? QStringLiteral("Copy factory configuration file 0 successed 1 failed!")
                      : QStringLiteral("Copy factory configuration file 1 successed 0 failed!") + kRestart);
    }
    QCOMPARE(readRoot(QStringLiteral("/etc/icon_120x120.png")), full ? oldIcon : newIcon);
    // Holds in both cases: after success the .new file has been renamed, after a failure the part
    // that was written is removed.
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/etc/icon_120x120.png.new"))));
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

// Names are matched whole: IRKey.cfg is not IRKey.config. The rows also tell a partition without
// the folder from one whose folder is empty.
void tst_ZovHubFactoryConfig::noQuestion_data()
{
    QTest::addColumn<QList<QStringList>>("disk");

    QTest::newRow("no folder") << QList<QStringList>{ QStringList() };
    QTest::newRow("empty folders") << QList<QStringList>{ QStringList{ "" }, QStringList{ "" } };
    QTest::newRow("only other files") << QList<QStringList>{ QStringList{ "readme.txt", "IRKey.cfg" } };
    QTest::newRow("no partitions") << QList<QStringList>();
}

void tst_ZovHubFactoryConfig::noQuestion()
{
    QFETCH(QList<QStringList>, disk);

    registerDisk(3, disk);
    // No answers are planned. Should a dialog appear, the driver cancels it and the test fails on
    // the showing instead of hanging.
    DialogDriver driver({});
    hub()->checkFactoryConfig(DiskDeviceType(3));
    QVERIFY(driver.showings.isEmpty());
    QVERIFY(copyCalls().isEmpty());
}

// Unanswered, the question gives up: Cancel counts down once a second and
// nothing is copied, mounted or locked.
void tst_ZovHubFactoryConfig::countdownEndsInCancel()
{
    // The disk holds a file that would be copied, so an empty command list is the work of the
    // countdown.
    registerDisk(3, { { "FactoryConfig.ini" } });
    DialogDriver driver({ noAnswer });
    hub()->checkFactoryConfig(DiskDeviceType(3));

    QCOMPARE(driver.showings.size(), 1);
    const Showing &question = driver.showings.first();
    // With the focus on Cancel, a key pressed by accident does not start the copying.
    QCOMPARE(question.focus, QStringLiteral("btnCancel"));
    QCOMPARE(question.okText, QStringLiteral("Ok"));
    // The dialog closes when the count would reach 0, so "Cancel (0)" is never shown.
    QCOMPARE(question.cancelTexts,
             QStringList({ "Cancel (5)", "Cancel (4)", "Cancel (3)", "Cancel (2)", "Cancel (1)" }));
    // Five ticks of a second (a coarse timer may fire a little early).
    QVERIFY2(question.hiddenMs - question.shownMs >= 4500,
             qPrintable(QString::number(question.hiddenMs - question.shownMs)));
    QCOMPARE(question.lockCount, 0);
    QVERIFY(copyCalls().isEmpty());
    QCOMPARE(readRoot(QStringLiteral("/zovprofile/FactoryConfig.ini")), QByteArray("AutoStartMedia=0\n"));
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

void tst_ZovHubFactoryConfig::refusals_data()
{
    QTest::addColumn<int>("how");

    QTest::newRow("Cancel") << 0;
    QTest::newRow("back key") << 1;
}

void tst_ZovHubFactoryConfig::refusals()
{
    QFETCH(int, how);

    // The full table is on the disk, so each kind of file had the chance to be copied.
    registerDisk(3, { kTableOrder });
    DialogDriver driver({ how == 0 ? clickCancel : backKey });
    hub()->checkFactoryConfig(DiskDeviceType(3));

    // One showing means that a refusal closes the matter: no result dialog follows.
    QCOMPARE(driver.showings.size(), 1);
    QVERIFY(copyCalls().isEmpty());
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QVERIFY(QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/IRKey.config"))));
}

// A disk mounted while the question is on screen, through the same path
// as every mounted disk: no second question. Once answered, the next disk
// is asked about again.
void tst_ZovHubFactoryConfig::secondDiskGetsNoQuestion()
{
    registerDisk(3, { { "IRKey.config" } });
    registerDisk(4, { { "VirKey.config" } });
    // Each mount of disk 4 also scans it for media: waited for, so that no
    // scan outlives the test.
    const auto mountAndScan = [] {
        // The spy has to exist before the mount is reported, or the scanned status could pass
        // unseen.
        QSignalSpy statuses(hub(), SIGNAL(diskDeviceStatusChange(int, int)));
        QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, 4), Q_ARG(int, 1));
        // Runs the event loop while it waits, so the dialog stays alive when this is called from a
        // step.
        QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(QVariantList({ 4, int(DISK_STATUS_SCANNED) })), 60000);
    };
    // Runs while the question for disk 3 is open. A second question would add a showing to the
    // same driver.
    const Step mountSecond = [&](CopyFactoryConfigDialog *dialog, Showing &) {
        mountAndScan();
        QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
    };
    {
        DialogDriver driver({ mountSecond });
        hub()->checkFactoryConfig(DiskDeviceType(3));
        QCOMPARE(driver.showings.size(), 1);
    }
    {
        // The same mount with no question open: now disk 4 gets one. This shows that it was held
        // back before and not overlooked.
        DialogDriver driver({ clickCancel });
        mountAndScan();
        QCOMPARE(driver.showings.size(), 1);
    }
    QVERIFY(copyCalls().isEmpty());
}

// The disk goes while its question is shown: it is not reported mounted
// again after its removal, nor scanned.
void tst_ZovHubFactoryConfig::diskPulledDuringQuestion()
{
    registerDisk(3, { { "FactoryConfig.ini" } });
    QSignalSpy statuses(hub(), SIGNAL(diskDeviceStatusChange(int, int)));
    const Step pull = [](CopyFactoryConfigDialog *dialog, Showing &) {
        // The registry entry goes before the removal is reported, so the hub finds the disk gone
        // when it looks again after the question.
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(3));
        QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, 3), Q_ARG(int, 0));
        QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
    };
    DialogDriver driver({ pull });
    QMetaObject::invokeMethod(hub(), "onDiskDeviceStatusChange", Q_ARG(int, 3), Q_ARG(int, 1));
    QCOMPARE(driver.showings.size(), 1);
    // The removal is the only status seen. The mount was still being handled when the question
    // opened, and neither its own status nor a scan may follow.
    QCOMPARE(statuses, QList<QVariantList>({ { 3, 0 } }));
    QVERIFY(copyCalls().isEmpty());
}

// Ok on the result reboots, after the root is read-only again.
void tst_ZovHubFactoryConfig::resultOkRequestsReboot()
{
    registerDisk(3, { { "FactoryConfig.ini" } });
    // The first Ok copies, the second one accepts the restart.
    DialogDriver driver({ clickOk, clickOk });
    hub()->checkFactoryConfig(DiskDeviceType(3));

    QCOMPARE(driver.showings.size(), 2);
    // The reboot may be started after the call returns, so it is waited for.
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
    const QStringList calls = copyCalls();
    QVERIFY2(calls.indexOf(QStringLiteral("reboot")) > calls.indexOf(QStringLiteral("mount -o remount,ro /")),
             qPrintable(calls.join(QLatin1String(", "))));
}

// A reboot asked for while the files are copied waits for the root to be
// read-only again.
void tst_ZovHubFactoryConfig::rebootWaitsForLock()
{
    registerDisk(3, { { "IRKey.config", "VirKey.config" } });
    // The first cp waits while the hold file exists; meanwhile another
    // thread asks for the reboot.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/cp.hold"), ""));
    // Start at -1, so that a requester that never got this far fails the comparisons.
    int lockDuringCopy = -1;
    int rebootsDuringCopy = -1;
    // A thread of its own, because the test's thread is busy in checkFactoryConfig() while the
    // files are copied.
    QThread *requester = QThread::create([&] {
        const auto waitFor = [](const std::function<bool()> &condition) {
            // Gives up after 6000 rounds of 5 ms, about 30 seconds, so the thread ends even if the
            // copying never starts.
            for (int i = 0; i < 6000 && !condition(); ++i)
                QThread::msleep(5);
        };
        waitFor([] { return GetRebootSystemLockCount() > 0; });
        // With the lock taken and cp recorded the copying is certainly under way, and the hold
        // file keeps it there.
        waitFor([] { return !ZovTest::fakeCalls(QStringLiteral("cp")).isEmpty(); });
        lockDuringCopy = GetRebootSystemLockCount();
        RequestRebootSystem();
        // Read before the hold file goes: the request has been made, but no reboot may have
        // started.
        rebootsDuringCopy = ZovTest::fakeCalls(QStringLiteral("reboot")).size();
        QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/cp.hold")));
    });
    requester->start();
    // The result is cancelled, so the one reboot counted below can only come from the thread's
    // request.
    DialogDriver driver({ clickOk, clickCancel });
    hub()->checkFactoryConfig(DiskDeviceType(3));
    // The two numbers are written by the thread; they are read only after it has ended.
    QVERIFY(requester->wait(30000));
    delete requester;

    // The request itself takes no lock and releases none: the count is that of the copying alone.
    QCOMPARE(lockDuringCopy, 1);
    QCOMPARE(rebootsDuringCopy, 0);
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
    const QStringList calls = copyCalls();
    QVERIFY2(calls.indexOf(QStringLiteral("reboot")) > calls.indexOf(QStringLiteral("mount -o remount,ro /")),
             qPrintable(calls.join(QLatin1String(", "))));
    // The second file was still to be copied when the reboot was asked for, and it arrived whole.
    QCOMPARE(readRoot(QStringLiteral("/zovprofile/VirKey.config")), QByteArray("disk VirKey.config"));
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubFactoryConfig>(argc, argv, prepareRoot);
}

#include "tst_ZovHubFactoryConfig.moc"
