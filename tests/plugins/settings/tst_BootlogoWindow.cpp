#include "FileSizeLimit.h"
#include "LoadingDlg.h"
#include "LogCapture.h"
#include "SettingTestRoot.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "factory/BootlogoWindow.h"
#include "pages/WallpaperListModel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The boot-logo window (app 302) on the screen of the run (ZOV_TEST_SCREEN):
// the pictures it lists, what a tap hands to "changelogo" (the scripted
// fake), the alert for each way the tool ends, the busy overlay while it
// runs, Home during the run, the scaled copy on a full /tmp, the arrow keys.

namespace {

const char kFolder[] = "/zovprofile/bootlogo/";

QString folderPath()
{
    return ZovTest::rootPath(QLatin1String(kFolder));
}

// An 800x480 picture in the folder, PNG whatever its name says.
bool writePicture(const QString &relative, const QSize &size = QSize(800, 480))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xa0));
    const QString path = folderPath() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

// An 800x480 picture of noise, so that its scaled JPEG copy is large.
bool writeNoise(const QString &relative)
{
    QImage image(800, 480, QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    const QString path = folderPath() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

void scriptTool(const QByteArray &steps)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.script"), steps));
}

QList<QStringList> toolCalls()
{
    return ZovTest::fakeCalls(QStringLiteral("changelogo"));
}

bool smallScreen()
{
    return DialogTestScreen::size().width() < 800 || DialogTestScreen::size().height() < 480;
}

} // namespace

class tst_BootlogoWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void noFolder();
    void tapHandsPicture();
    void outcome_data();
    void outcome();
    void busyWhileRunning();
    void homeWaitsForTool_data();
    void homeWaitsForTool();
    void lateToolRunsToItsEnd_data();
    void lateToolRunsToItsEnd();
    void noSecondToolBesideLateOne_data();
    void noSecondToolBesideLateOne();
    void scaledCopy_data();
    void scaledCopy();
    void keys();
    void screenshot();

private:
    BootlogoWindow *open();
    QListView *list() const { return m_window->findChild<QListView *>(QStringLiteral("listView")); }
    WallpaperListModel *model() const { return qobject_cast<WallpaperListModel *>(list()->model()); }
    QStringList names() const { return model()->stringList(); }
    void tap(const QString &name);
    bool waitForAlert();

    QPointer<BootlogoWindow> m_window;
};

void tst_BootlogoWindow::initTestCase()
{
    static LogCapture capture;
    capture.install(LogCapture::ForwardAll);
    QVERIFY(SettingTestRoot::setUpWithStubs());
}

void tst_BootlogoWindow::init()
{
    QDir(folderPath()).removeRecursively();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/changelogo.script")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/fake/changelogo.go")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/bootlogo.jpg")));
    ZovTest::clearFakeCalls();
    DialogTestScreen::hideTip();
}

void tst_BootlogoWindow::cleanup()
{
    delete BootlogoWindow::instance();
    QVERIFY(!BootlogoWindow::instance());
    // A tool left running goes on to its end: not into the next test's calls.
    QTRY_VERIFY(ZovTest::childProcesses(QStringLiteral("changelogo")).isEmpty());
    BootlogoWindow::setToolTimeouts(30000, 30000);
    QDir(ZovTest::rootPath(QStringLiteral("/tmp/bootlogo.jpg"))).removeRecursively();
}

BootlogoWindow *tst_BootlogoWindow::open()
{
    BootlogoWindow::showBootlogoWindow();
    m_window = BootlogoWindow::instance();
    if (!m_window)
        return nullptr;
    const bool shown = QTest::qWaitFor([this] { return m_window && m_window->isVisible() && list(); }, 5000);
    return shown ? m_window.data() : nullptr;
}

void tst_BootlogoWindow::tap(const QString &name)
{
    const int row = names().indexOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    const QModelIndex index = model()->index(row, 0);
    list()->scrollTo(index);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
}

bool tst_BootlogoWindow::waitForAlert()
{
    return QTest::qWaitFor([] { return !DialogTestScreen::tipText().isEmpty(); }, 10000);
}

void tst_BootlogoWindow::listing_data()
{
    QTest::addColumn<QStringList>("files");   // a trailing "/" makes a folder, a leading "@" a link
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("suffixes, any case") << QStringList{ "logo.PNG", "a.jpg", "b.apng", "c.jpeg", "d.bmp", "e" }
                                        << QStringList{ "a.jpg", "b.apng", "logo.PNG" };
    QTest::newRow("folders and links left out") << QStringList{ "x.png/", "@l.png", "f.Jpg" }
                                                << QStringList{ "f.Jpg" };
    QTest::newRow("thumbnails are not pictures") << QStringList{ "thumb/a.png" } << QStringList();
}

void tst_BootlogoWindow::listing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(folderPath() + file));
        else if (file.startsWith(QLatin1Char('@')))
            QVERIFY(writePicture(QStringLiteral("target.bin"))
                    && QFile::link(folderPath() + QStringLiteral("target.bin"), folderPath() + file.mid(1)));
        else
            QVERIFY(writePicture(file));
    }
    QVERIFY(open());
    QStringList got = names();
    got.sort();
    QCOMPARE(got, listed);
    QCOMPARE(model()->getPixmapPath(), folderPath());
    QCOMPARE(model()->getThumbPath(), folderPath() + QLatin1String("thumb/"));
    QCOMPARE(m_window->objectName(), QStringLiteral("BootLogoWidnow"));
    QCOMPARE(m_window->size(), DialogTestScreen::size());
}

void tst_BootlogoWindow::noFolder()
{
    QVERIFY(open());
    QCOMPARE(names(), QStringList());
    m_window->onSelected();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::qWait(100);
    QCOMPARE(toolCalls(), QList<QStringList>());
    QCOMPARE(DialogTestScreen::tipText(), QString());
}

// The listed picture itself on 800x480 and larger screens; below, a copy
// scaled to the screen in "/tmp/bootlogo.jpg".
void tst_BootlogoWindow::tapHandsPicture()
{
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(writePicture(QStringLiteral("b.png")));
    QVERIFY(open());
    tap(QStringLiteral("b.png"));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo successfully!"));
    const QString copy = ZovTest::rootPath(QStringLiteral("/tmp/bootlogo.jpg"));
    const QString handed = smallScreen() ? copy : folderPath() + QStringLiteral("b.png");
    QCOMPARE(toolCalls(), (QList<QStringList>{ { QStringLiteral("changelogo"), handed, QStringLiteral("bootlogo") } }));
    QCOMPARE(QFile::exists(copy), smallScreen());
    if (smallScreen()) {
        QCOMPARE(QImage(copy).size(), DialogTestScreen::size());
        QVERIFY(LogCapture::lines().filter(QStringLiteral("Reset boot logo size:")).size() == 1);
    }
    QCOMPARE(list()->currentIndex().row(), names().indexOf(QStringLiteral("b.png")));
    QVERIFY(m_window->isVisible());
}

void tst_BootlogoWindow::outcome_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("finishMs");   // the time limit; the tool that hangs alone reaches it
    QTest::addColumn<QString>("alert");
    QTest::addColumn<bool>("found");   // the tool on the search path
    QTest::newRow("exit 0") << QByteArray("exit 0\n") << 30000 << "Set bootlogo successfully!" << true;
    QTest::newRow("exit 3") << QByteArray("exit 3\n") << 30000 << "Set bootlogo Failed!" << true;
    QTest::newRow("crash") << QByteArray("crash\n") << 30000 << "Set bootlogo Failed!" << true;
    // Held until the test lets it go after the alert, so that it ends before the next test.
    QTest::newRow("hang") << QByteArray("wait\nexit 0\n") << 500 << "Set bootlogo Failed!" << true;
    // Told at once, long before the time limit.
    QTest::newRow("not found") << QByteArray("exit 0\n") << 30000 << "Set bootlogo Failed!" << false;
}

void tst_BootlogoWindow::outcome()
{
    QFETCH(QByteArray, script);
    QFETCH(int, finishMs);
    QFETCH(QString, alert);
    QFETCH(bool, found);
    scriptTool(script);
    BootlogoWindow::setToolTimeouts(30000, finishMs);
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(open());
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir empty;
    if (!found)
        qputenv("PATH", QFile::encodeName(empty.path()));
    tap(QStringLiteral("a.jpg"));
    const bool alerted = waitForAlert();
    qputenv("PATH", path);
    QVERIFY(alerted);
    QCOMPARE(DialogTestScreen::tipText(), alert);
    QVERIFY(!m_window->isToolRunning());
    QVERIFY(!m_window->findChild<LoadingDlg *>()->isVisible());
    // A tool past its limit records its call when it gets that far.
    QTRY_COMPARE(toolCalls().size(), found ? 1 : 0);
    // The held tool goes on to its end.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
}

// The window answers while the tool runs: the overlay is up, a second tap
// starts nothing; when the tool ends the overlay goes and the alert comes.
void tst_BootlogoWindow::busyWhileRunning()
{
    scriptTool("wait\nexit 0\n");
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(writePicture(QStringLiteral("b.jpg")));
    QVERIFY(open());
    tap(QStringLiteral("a.jpg"));
    QTRY_COMPARE(toolCalls().size(), 1);
    auto *busy = m_window->findChild<LoadingDlg *>();
    QVERIFY(busy && busy->isVisible());
    QVERIFY(m_window->isToolRunning());
    tap(QStringLiteral("b.jpg"));
    QTest::qWait(200);
    QCOMPARE(toolCalls().size(), 1);
    QCOMPARE(DialogTestScreen::tipText(), QString());

    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo successfully!"));
    QVERIFY(!busy->isVisible());
}

// Home while the tool writes the logo leaves it running; the window goes
// after it has ended.
void tst_BootlogoWindow::homeWaitsForTool_data()
{
    QTest::addColumn<bool>("reopened");   // opened again before the tool ends
    QTest::newRow("left") << false;
    QTest::newRow("opened again") << true;
}

void tst_BootlogoWindow::homeWaitsForTool()
{
    QFETCH(bool, reopened);
    scriptTool("wait\nexit 0\n");
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(open());
    tap(QStringLiteral("a.jpg"));
    QTRY_COMPARE(toolCalls().size(), 1);
    m_window->onHomeEvent();
    QTest::qWait(100);
    QVERIFY(m_window);
    QCOMPARE(BootlogoWindow::instance(), m_window.data());

    if (reopened) {
        BootlogoWindow::showBootlogoWindow();
        QCOMPARE(BootlogoWindow::instance(), m_window.data());
    }

    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QTRY_COMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo successfully!"));
    if (reopened) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_window);
        QVERIFY(m_window->isVisible());
        QCOMPARE(BootlogoWindow::instance(), m_window.data());
        return;
    }
    QTRY_VERIFY(!m_window);
    QVERIFY(!BootlogoWindow::instance());
}

void tst_BootlogoWindow::lateToolRunsToItsEnd_data()
{
    QTest::addColumn<int>("finishMs");
    QTest::addColumn<bool>("deleteWindow");
    QTest::addColumn<QString>("alert");
    QTest::newRow("past the time limit") << 500 << false << "Set bootlogo Failed!";
    QTest::newRow("past the time limit, window deleted") << 500 << true << "Set bootlogo Failed!";
    QTest::newRow("window deleted while it runs") << 30000 << true << QString();
}

// A tool that writes the logo past the time limit, or whose window is
// deleted, is not cut off: it reaches its end.
void tst_BootlogoWindow::lateToolRunsToItsEnd()
{
    QFETCH(int, finishMs);
    QFETCH(bool, deleteWindow);
    QFETCH(QString, alert);
    scriptTool("wait\nrecord changelogo-end\nexit 0\n");
    BootlogoWindow::setToolTimeouts(30000, finishMs);
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(open());
    tap(QStringLiteral("a.jpg"));
    QTRY_COMPARE(toolCalls().size(), 1);
    if (!alert.isEmpty()) {
        QVERIFY(waitForAlert());
        QCOMPARE(DialogTestScreen::tipText(), alert);
        QVERIFY(!m_window->isToolRunning());
    }
    if (deleteWindow) {
        delete m_window.data();
        QVERIFY(!BootlogoWindow::instance());
    }
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("changelogo-end")).size(), 0);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("changelogo-end")).size(), 1);
}

void tst_BootlogoWindow::noSecondToolBesideLateOne_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("tap in the same window") << false;
    QTest::newRow("tap in a window opened again") << true;
}

// A tool left running past the time limit still writes the logo: until its
// end it holds off a reboot, and a tap starts no second one beside it but
// tells of the failure. Once it has ended a tap runs the tool again.
void tst_BootlogoWindow::noSecondToolBesideLateOne()
{
    QFETCH(bool, reopen);
    scriptTool("wait\nrecord changelogo-end\nexit 0\n");
    BootlogoWindow::setToolTimeouts(30000, 500);
    QVERIFY(writePicture(QStringLiteral("a.jpg")));
    QVERIFY(writePicture(QStringLiteral("b.jpg")));
    QVERIFY(open());
    tap(QStringLiteral("a.jpg"));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo Failed!"));
    QTRY_COMPARE(toolCalls().size(), 1);
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("changelogo")).size(), 1);
    QCOMPARE(GetRebootSystemLockCount(), 1);

    DialogTestScreen::hideTip();
    if (reopen) {
        m_window->onBackEvent();
        QTRY_VERIFY(!m_window);
        QVERIFY(open());
    }
    tap(QStringLiteral("b.jpg"));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo Failed!"));
    QVERIFY(!m_window->isToolRunning());
    QCOMPARE(ZovTest::childProcesses(QStringLiteral("changelogo")).size(), 1);
    QCOMPARE(toolCalls().size(), 1);
    QCOMPARE(GetRebootSystemLockCount(), 1);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("changelogo-end")).size(), 1);
    QTRY_COMPARE(GetRebootSystemLockCount(), 0);
    QTRY_VERIFY(ZovTest::childProcesses(QStringLiteral("changelogo")).isEmpty());

    DialogTestScreen::hideTip();
    BootlogoWindow::setToolTimeouts(30000, 30000);
    tap(QStringLiteral("b.jpg"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo successfully!"));
    QCOMPARE(toolCalls().size(), 2);
    QCOMPARE(toolCalls().last().value(1), smallScreen() ? ZovTest::rootPath(QStringLiteral("/tmp/bootlogo.jpg"))
                                                        : folderPath() + QStringLiteral("b.jpg"));
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("changelogo-end")).size(), 2);
}

void tst_BootlogoWindow::scaledCopy_data()
{
    // Room in /tmp: part of the copy's size plus extra bytes; part 0: no
    // limit, a folder stands at the copy's path.
    QTest::addColumn<double>("part");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("written");
    QTest::newRow("just enough") << 1.0 << 0 << true;
    QTest::newRow("100 bytes short") << 1.0 << -100 << false;
    QTest::newRow("5000 bytes short") << 1.0 << -5000 << false;
    QTest::newRow("half the copy") << 0.5 << 0 << false;
    QTest::newRow("path taken by a folder") << 0.0 << 0 << false;
}

// The copy written whole goes to the tool. One that cannot be written
// whole: the failure alert, no copy left, then the tool with the listed
// picture and its own alert; a cut-short copy never reaches the tool.
void tst_BootlogoWindow::scaledCopy()
{
    QFETCH(double, part);
    QFETCH(int, extra);
    QFETCH(bool, written);
    if (!smallScreen())
        QSKIP("the copy is made only below 800x480");
    const QString copy = ZovTest::rootPath(QStringLiteral("/tmp/bootlogo.jpg"));
    if (part == 0.0)
        QVERIFY(QDir().mkpath(copy));
    scriptTool("wait\nexit 0\n");
    QVERIFY(writeNoise(QStringLiteral("a.jpg")));
    const QString listed = folderPath() + QStringLiteral("a.jpg");
    const QImage picture(listed);
    QByteArray whole;
    QBuffer buffer(&whole);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.scaled(getUIScaleSize(picture.size(), getUIScaleWith800x480()), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation)
                    .save(&buffer, "jpg"));
    QVERIFY(open());
    if (part == 0.0) {
        tap(QStringLiteral("a.jpg"));
    } else {
        // The tool started meanwhile keeps the limit; its call line fits.
        FileSizeLimit limit(rlim_t(qint64(double(whole.size()) * part) + extra));
        tap(QStringLiteral("a.jpg"));
    }
    if (written) {
        QTRY_COMPARE(toolCalls(), (QList<QStringList>{ { QStringLiteral("changelogo"), copy, QStringLiteral("bootlogo") } }));
        QCOMPARE(QFileInfo(copy).size(), qint64(whole.size()));
        QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/bootlogo.jpg")), whole);
    } else {
        QVERIFY(waitForAlert());
        QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo Failed!"));
        QTRY_COMPARE(toolCalls(), (QList<QStringList>{ { QStringLiteral("changelogo"), listed, QStringLiteral("bootlogo") } }));
        QVERIFY(!QFileInfo(copy).isFile());
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList({ QFileInfo(copy).fileName() + QLatin1String(".*") }),
                 QStringList());
        DialogTestScreen::hideTip();
    }
    QVERIFY(ZovTest::writeFile(QStringLiteral("/fake/changelogo.go"), ""));
    QVERIFY(waitForAlert());
    QCOMPARE(DialogTestScreen::tipText(), QStringLiteral("Set bootlogo successfully!"));
}

// Arrows move the current picture and, past either end, the focus; they
// never run the tool; other keys do nothing.
void tst_BootlogoWindow::keys()
{
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        QVERIFY(writePicture(QLatin1String(name)));
    QVERIFY(open());
    QListView *view = list();
    // Focus moves only in the active window.
    QApplication::setActiveWindow(ZovWindowManager::instance());
    QVERIFY(QTest::qWaitForWindowActive(ZovWindowManager::instance()));
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    view->setCurrentIndex(model()->index(0, 0));
    const auto press = [this](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        m_window->keyPressEvent(&event);
    };
    press(Qt::Key_Right);
    QCOMPARE(view->currentIndex().row(), 1);
    press(Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 2);
    press(Qt::Key_A);
    QCOMPARE(view->currentIndex().row(), 2);
    press(Qt::Key_Left);
    QCOMPARE(view->currentIndex().row(), 1);
    press(Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 0);

    // Up on the first: it stays, the focus moves back.
    press(Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(QApplication::focusWidget() != view);
    // Down on the last: the first, the focus moves on.
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    view->setCurrentIndex(model()->index(2, 0));
    press(Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(QApplication::focusWidget() != view);
    QTest::qWait(50);
    QCOMPARE(toolCalls(), QList<QStringList>());
}

void tst_BootlogoWindow::screenshot()
{
    const QString build = ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/bootlogo");
    QVERIFY(QDir().mkpath(folderPath() + QStringLiteral("thumb")));
    for (const QString &name : QDir(build).entryList(QDir::Files)) {
        QVERIFY(QFile::copy(build + QLatin1Char('/') + name, folderPath() + name));
        QVERIFY(QFile::copy(build + QStringLiteral("/thumb/") + name, folderPath() + QStringLiteral("thumb/") + name));
    }
    QVERIFY(open());
    QCOMPARE(names().size(), 3);
    QTest::qWait(50);
    const QImage shot = m_window->grab().toImage();
    // Each tile painted from its thumbnail: many colours, not a plain tile.
    for (int row = 0; row < 3; ++row) {
        const QRect tile = list()->visualRect(model()->index(row, 0))
                                   .translated(list()->viewport()->mapTo(m_window, QPoint()))
                                   .adjusted(6, 6, -6, -6);
        QSet<QRgb> colours;
        for (int y = tile.top(); y < tile.bottom(); y += 3) {
            for (int x = tile.left(); x < tile.right(); x += 3)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY2(colours.size() > 10, qPrintable(QString::number(colours.size())));
    }
    DialogTestScreen::shot(m_window, QStringLiteral("bootlogo"));
}

ZOV_TEST_MAIN(tst_BootlogoWindow)
#include "tst_BootlogoWindow.moc"
