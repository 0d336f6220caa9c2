/*
 * Checks which pictures the wallpaper page lists, what a tap on one makes the current wallpaper,
 * and how the tiles are painted. initTestCase opens one settings window for the whole run; a page
 * test then fills a profile folder and calls makePage, in that order, to get a fresh page. A tap
 * is judged by the path that reaches the "Wallpaper" setting and the notices: the picture's own,
 * or that of a copy scaled to the screen. cleanup takes away the page, the files, the setting and
 * the notices, so that a test starts without the traces of the one before. Which data rows and
 * copy tests run depends on the screen size, so one run covers only part of them.
 */
#include "FileSizeLimit.h"
#include "FirstPaintEventNotify.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/SetWallpaper.h"
#include "pages/WallpaperItemDelegate.h"
#include "pages/WallpaperListModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

// The wallpaper page inside the settings window, built by the window for
// the name "Wallpaper", on the screen of the run (ZOV_TEST_SCREEN). The
// pictures are drawn here into the root's profile folder; what comes out is
// read from the list, the tiles on screen, the store, the files in the
// user-data folder and the notices the main program (app 1) received.

namespace {

// The cast is unchecked, so the run's application object has to be a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// The result ends in a slash; callers append file names to it directly.
QString folderOf(const QString &resolution)
{
    return ZovTest::rootPath(QStringLiteral("/zovprofile/wallpaper/%1/").arg(resolution));
}

// safeSave also spells this path out relative to the root, so the two have to change together.
QString copyPath()
{
    return ZovTest::rootPath(QStringLiteral("/data/zovcfg/wallpaper.jpg"));
}

// The format is given explicitly and does not follow from the file name: listing() writes PNG data
// under names such as "notes.txt". Missing folders are created, and false means that either the
// folder or the file could not be written.
bool drawPicture(const QString &path, const QSize &size, const QColor &colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    // A band of half the brightness marks the left third, 111 of 333 pixels for a.png. It shows
    // whether a copy was stretched evenly, and it stays clear of the tile's centre, where
    // tileColour samples.
    p.fillRect(QRect(0, 0, size.width() / 3, size.height()), colour.darker(200));
    p.end();
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, format);
}

// The pictures of one folder: two loadable ones of odd sizes, a thumbnail
// for the first, and one that does not load.
bool fillFolder(const QString &resolution)
{
    const QString dir = folderOf(resolution);
    // Closed by its destructor on return, which puts the bytes on disk before a page can look for
    // them.
    QFile broken(dir + QLatin1String("broken.png"));
    return drawPicture(dir + QLatin1String("a.png"), QSize(333, 157), Qt::red, "png")
            && drawPicture(dir + QLatin1String("thumb/a.png"), QSize(105, 63), Qt::green, "png")
            && drawPicture(dir + QLatin1String("Photo.JPG"), QSize(641, 359), Qt::blue, "jpg")
            && broken.open(QIODevice::WriteOnly) && broken.write("\x89PNG not a picture") > 0;
}

// The notices 0x500F the main program received, by their paths.
QStringList wallpaperNotices()
{
    // Paths stay in order of arrival and repeats are kept; scaledCopy counts on seeing the same
    // path twice.
    QStringList paths;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == int(ZOV_EVENT_NOTIFY) && r.source == 8u && r.p1 == 0x500F)
            paths << r.text;
    }
    return paths;
}

// Grabbing the viewport makes it paint, so this reads what the delegate draws and not what the
// model holds. visualRect is in viewport coordinates, which fit the grabbed image at a device
// pixel ratio of 1. The row has to be scrolled into view, or its centre lies outside the image.
QColor tileColour(QListView *view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    return view->viewport()->grab().toImage().pixelColor(r.center());
}

// The margin leaves room for JPEG losses and scaling, yet still tells the dark band from the plain
// colour: blue is 255 in one and about 127 in the other.
bool nearly(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

class tst_SetWallpaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void folders_data();
    void folders();
    void listing_data();
    void listing();
    void scaledCopy();
    void currentAgain();
    void unloadable();
    void safeSave_data();
    void safeSave();
    void cache();
    void spacing();
    void delegateFrame_data();
    void delegateFrame();
    void screenshots();

private:
    SetWallpaper *makePage();
    // Looked up in the current page on each call, so it needs a makePage that succeeded; the same
    // goes for model().
    QListView *view() const { return m_page->findChild<QListView *>(QStringLiteral("listView")); }
    WallpaperListModel *model() const { return m_page->findChild<WallpaperListModel *>(); }
    QStringList names() const;
    bool tap(int row);
    bool needsCopy() const;
    QString ownFolder() const;

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // Guarded, because the page may also be deleted elsewhere; the pointer then turns null and the
    // deletes in cleanup and makePage do nothing.
    QPointer<SetWallpaper> m_page;
};

// Brings the window up through the plugin, by the same kind of event that asks for an app, and
// waits for its object name before using it. The "-Hide" parameter goes with that event, and the
// window is then shown explicitly.
void tst_SetWallpaper::initTestCase()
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
    ZovPanel *first = m_window->currentPanel();
    QVERIFY(first);
    first->hide();
    // The name lets cleanup and screenshots return to this panel through showChildPanel.
    first->setObjectName(QStringLiteral("firstPage"));
    // Whatever opening the window has posted is delivered before the notices are cleared, so that
    // it does not count in the first test.
    QCoreApplication::sendPostedEvents();
    host()->received.clear();
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#setwallpaper QListView,#Wallpaper QListView{background-color:#0b1016;border:none;}"));
}

void tst_SetWallpaper::cleanup()
{
    // The window is moved to another panel first, so that its current panel is not the one deleted
    // next.
    if (m_page && m_window->currentPanel() == m_page)
        m_window->showChildPanel(QStringLiteral("firstPage"));
    delete m_page;
    QDir(ZovTest::rootPath(QStringLiteral("/zovprofile/wallpaper"))).removeRecursively();
    QFile::remove(copyPath());
    // The path is cleared both as a file and as a folder, since safeSave puts a folder there. The
    // call that does not apply simply fails.
    QDir(copyPath()).removeRecursively();
    QDir(copyPath() + QLatin1String(".tmp")).removeRecursively();
    QFile::remove(copyPath() + QLatin1String(".tmp"));
    // With the old path left in place, the next test to tap that picture would find it already
    // current and see no notice, as in currentAgain. The notices are cleared after this, so one
    // that the reset has caused by then goes too.
    m_window->setSettingValue(QStringLiteral("Wallpaper"), QStringLiteral("0"));
    host()->received.clear();
}

// The window's page for "Wallpaper", shown and filled after its first paint.
SetWallpaper *tst_SetWallpaper::makePage()
{
    // Returns null when the window builds something other than a SetWallpaper or when no first
    // paint comes within the spy's default wait, so callers wrap it in QVERIFY.
    delete m_page;
    m_window->currentPanel()->hide();
    m_page = qobject_cast<SetWallpaper *>(m_window->createRightPannel(QStringLiteral("Wallpaper")));
    if (!m_page)
        return nullptr;
    // The spy has to exist before the page is shown, or it could miss the signal.
    QSignalSpy painted(FirstPaintEventNotify::getInstance(), SIGNAL(firstPaintEvent()));
    m_page->setVisible(true);
    if (!painted.wait())
        return nullptr;
    // Slot calls queued for the page by the first paint run here, so the list is filled when the
    // caller gets the page.
    QCoreApplication::sendPostedEvents(m_page, QEvent::MetaCall);
    return m_page;
}

// Positions in the result equal rows in the view, the nameless black tile being row 0, so indexOf
// gives a row that tap and tileColour can use.
QStringList tst_SetWallpaper::names() const
{
    QStringList list;
    for (int row = 0; row < view()->model()->rowCount(); ++row)
        list << view()->model()->index(row, 0).data().toString();
    return list;
}

// Sends a real mouse click to the tile's centre. False means that the centre stayed outside the
// viewport after scrolling, or that the view reported no click within two seconds.
bool tst_SetWallpaper::tap(int row)
{
    QListView *list = view();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect r = list->visualRect(index);
    if (!list->viewport()->rect().contains(r.center()))
        return false;
    QSignalSpy clicked(list, &QListView::clicked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    // The signal usually arrives during mouseClick itself, and wait() only sees later ones, so the
    // count is checked first.
    return clicked.count() == 1 || clicked.wait(2000);
}

// The window differs from its screen class, or the pictures are those of a
// neighbouring class.
bool tst_SetWallpaper::needsCopy() const
{
    // This holds only together with ownFolder(). At 1280x720 with a 1280x720 folder present, for
    // instance, folders_data expects no copy, but ownFolder() fills 1024x600 there.
    const QSize s = DialogTestScreen::size();
    return s != QSize(800, 480) && s != QSize(1024, 600);
}

// The folder each run's fixture fills: its class's, else the fall-back.
QString tst_SetWallpaper::ownFolder() const
{
    // At 1280x720 and 400x240 this is on purpose the neighbouring class's folder, which makes the
    // copy tests run on those screens too.
    const QSize s = DialogTestScreen::size();
    if (s == QSize(1024, 600) || s == QSize(1280, 720))
        return QStringLiteral("1024x600");
    return QStringLiteral("800x480");
}

void tst_SetWallpaper::folders_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("listed");   // empty: nothing listed
    QTest::addColumn<bool>("copy");

    const QList<std::tuple<const char *, QSize, QStringList, QString, bool>> rows{
        { "800x480, own folder", QSize(800, 480), { "800x480", "1024x600" }, "800x480", false },
        { "800x480, none", QSize(800, 480), { "1024x600" }, "", false },
        { "854x480, class folder, window differs", QSize(854, 480), { "800x480" }, "800x480", true },
        { "400x240, own folder", QSize(400, 240), { "400x240", "800x480" }, "400x240", false },
        { "400x240, 800x480 stretched", QSize(400, 240), { "800x480" }, "800x480", true },
        { "400x240, none", QSize(400, 240), { "1024x600" }, "", false },
        { "1024x600, own folder", QSize(1024, 600), { "1024x600" }, "1024x600", false },
        { "1024x600, no fall-back", QSize(1024, 600), { "800x480" }, "", false },
        { "1280x720, own folder", QSize(1280, 720), { "1280x720", "1024x600" }, "1280x720", false },
        { "1280x720, 1024x600 stretched", QSize(1280, 720), { "1024x600" }, "1024x600", true },
        { "1280x720, no second fall-back", QSize(1280, 720), { "800x480" }, "", false },
    };
    // The window's size is fixed for a run, so only the rows for that size are added; covering the
    // whole table takes one run per screen.
    for (const auto &row : rows) {
        if (std::get<1>(row) == DialogTestScreen::size())
            QTest::newRow(std::get<0>(row)) << std::get<1>(row) << std::get<2>(row) << std::get<3>(row)
                                            << std::get<4>(row);
    }
}

void tst_SetWallpaper::folders()
{
    QFETCH(QStringList, present);
    QFETCH(QString, listed);
    QFETCH(bool, copy);
    for (const QString &resolution : present)
        QVERIFY(fillFolder(resolution));
    QVERIFY(makePage());
    // Without a usable folder the list is wholly empty. A folder that exists but holds no pictures
    // still gives the black tile, as listing() checks.
    if (listed.isEmpty()) {
        QCOMPARE(names(), QStringList());
        return;
    }
    QCOMPARE(model()->getPixmapPath(), folderOf(listed));
    QCOMPARE(model()->getThumbPath(), folderOf(listed) + QLatin1String("thumb/"));
    // The black tile is dropped, and the rest is sorted because the page's order is not part of
    // the check. The sort goes by character code, which puts "Photo.JPG" before "a.png".
    QStringList sorted = names().mid(1);
    sorted.sort();
    QCOMPARE(names().value(0), QString());
    QCOMPARE(sorted, (QStringList{ "Photo.JPG", "a.png", "broken.png" }));

    const int row = names().indexOf(QStringLiteral("a.png"));
    QVERIFY(tap(row));
    const QString expected = copy ? copyPath() : folderOf(listed) + QLatin1String("a.png");
    QCOMPARE(wallpaperNotices(), QStringList{ expected });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Wallpaper")).toString(), expected);
    // Where no copy is due, none may be written either.
    QCOMPARE(QFileInfo::exists(copyPath()), copy);
}

void tst_SetWallpaper::listing_data()
{
    QTest::addColumn<QStringList>("files");   // a trailing "/" makes a folder, "@" a link
    QTest::addColumn<QStringList>("listed");

    // What counts is the end of the name, in capitals or not: "e.xjpg" is listed because it ends
    // in "jpg", while "d.jpeg" is not.
    QTest::newRow("suffix cases")
            << QStringList{ "Photo.JPG", "b.png", "c.PnG", "d.jpeg", "notes.txt", "e.xjpg", "nodot" }
            << QStringList{ "", "Photo.JPG", "b.png", "c.PnG", "e.xjpg" };
    // The link leads to a good picture and the folder's name ends in ".png", yet neither may be
    // listed.
    QTest::newRow("folders and links") << QStringList{ "b.png", "dir.png/", "@link.png" }
                                       << QStringList{ "", "b.png" };
    QTest::newRow("empty folder: the black tile only") << QStringList() << QStringList{ "" };
}

void tst_SetWallpaper::listing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    const QString dir = folderOf(ownFolder());
    // Needed for the row without files, where no drawPicture call would create the folder.
    QVERIFY(QDir().mkpath(dir));
    // Each plain file gets valid picture data whatever its name, so only the name can keep it off
    // the list.
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(dir + file));
        else if (file.startsWith(QLatin1Char('@')))
            QVERIFY(QFile::link(dir + QLatin1String("b.png"), dir + file.mid(1)));
        else
            QVERIFY(drawPicture(dir + file, QSize(40, 24), Qt::gray, "png"));
    }
    QVERIFY(makePage());
    QStringList actual = names();
    QVERIFY(!actual.isEmpty());
    QCOMPARE(actual.first(), QString());
    actual.sort();
    listed.sort();
    QCOMPARE(actual, listed);
    // The empty first tile is painted black.
    QCOMPARE(tileColour(view(), 0), QColor(Qt::black));
}

void tst_SetWallpaper::scaledCopy()
{
    if (!needsCopy())
        QSKIP("the window has its screen class's size");
    QVERIFY(fillFolder(ownFolder()));
    QVERIFY(makePage());
    QVERIFY(tap(names().indexOf(QStringLiteral("Photo.JPG"))));
    QCOMPARE(wallpaperNotices(), QStringList{ copyPath() });
    QImageReader reader(copyPath());
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage copy = reader.read();
    // The window's size exactly, the picture's aspect not kept.
    QCOMPARE(copy.size(), DialogTestScreen::size());
    // The dark left third of the picture stays a third of the copy.
    const int third = copy.width() / 3;
    // Samples lie 8 pixels to either side of the edge, clear of the blur from scaling. At 854 wide
    // the edge is expected at 284; the band of 213 in 641 pixels scales to about 283.8.
    QVERIFY(nearly(copy.pixelColor(third - 8, copy.height() / 2), QColor(Qt::blue).darker(200)));
    QVERIFY(nearly(copy.pixelColor(third + 8, copy.height() / 2), QColor(Qt::blue)));
    // Another picture replaces the copy.
    QVERIFY(tap(names().indexOf(QStringLiteral("a.png"))));
    // The path is the same as before, but the file behind it is new, so a second notice has to
    // follow.
    QCOMPARE(wallpaperNotices(), (QStringList{ copyPath(), copyPath() }));
    // Near the top right corner, well outside the dark third.
    QVERIFY(nearly(QImage(copyPath()).pixelColor(copy.width() - 4, 4), QColor(Qt::red)));
}

void tst_SetWallpaper::currentAgain()
{
    QVERIFY(fillFolder(ownFolder()));
    QVERIFY(makePage());
    const QString own = folderOf(ownFolder()) + QLatin1String("a.png");
    // Written directly and not by a tap, so that the picture's own path is current even on screens
    // where a tap would store the copy's path.
    m_window->setSettingValue(QStringLiteral("Wallpaper"), own);
    QVERIFY(tap(names().indexOf(QStringLiteral("a.png"))));
    // Gives a late notice time to arrive before its absence is checked.
    QVERIFY(ZovTest::passTimers(50));
    QCOMPARE(wallpaperNotices(), QStringList());
    QVERIFY(!QFileInfo::exists(copyPath()));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Wallpaper")).toString(), own);
}

void tst_SetWallpaper::unloadable()
{
    QVERIFY(fillFolder(ownFolder()));
    QVERIFY(makePage());
    const int row = names().indexOf(QStringLiteral("broken.png"));
    // Shown as a black tile.
    QCOMPARE(tileColour(view(), row), QColor(Qt::black));
    QVERIFY(tap(row));
    const QString own = folderOf(ownFolder()) + QLatin1String("broken.png");
    // A picture that cannot be read cannot be scaled, so its own path is expected even on screens
    // that otherwise need a copy.
    QCOMPARE(wallpaperNotices(), QStringList{ own });
    QVERIFY(!QFileInfo::exists(copyPath()));
}

void tst_SetWallpaper::safeSave_data()
{
    // A folder made under /data/zovcfg/ before the first tap.
    QTest::addColumn<QString>("blocker");
    // In bytes; 0 sets no limit.
    QTest::addColumn<int>("sizeLimit");
    // The disk takes only the first bytes of the picture; a folder at the
    // old temporary name is no obstacle.
    QTest::newRow("write cut short") << "wallpaper.jpg.tmp/" << 100;
    // The rename cannot replace a folder that holds something.
    QTest::newRow("rename refused") << "wallpaper.jpg/keep/" << 0;
}

// Temporaries of the copy left in its folder.
static QStringList copyTemporaries()
{
    // The pattern asks for a dot after the full name, so the copy itself does not match. Folders
    // are included, which is why the blocker "wallpaper.jpg.tmp" shows up.
    return QDir(QFileInfo(copyPath()).absolutePath())
            .entryList({ QFileInfo(copyPath()).fileName() + QLatin1String(".*") },
                       QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Makes saving the copy fail once, then succeed. After the failure the picture's own path has to
// be used and an earlier copy has to be untouched; the second tap then has to produce a whole
// copy.
void tst_SetWallpaper::safeSave()
{
    QFETCH(QString, blocker);
    QFETCH(int, sizeLimit);
    if (!needsCopy())
        QSKIP("the window has its screen class's size");
    QVERIFY(fillFolder(ownFolder()));
    // The slash matters: "wallpaper.jpg.tmp/" must not match.
    const bool renameRefused = blocker.startsWith(QLatin1String("wallpaper.jpg/"));
    const QByteArray previous = "the previous wallpaper, whole";
    // In the other case a folder is to take this very path, so no earlier file can be there.
    if (!renameRefused)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/wallpaper.jpg"), previous));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/data/zovcfg/") + blocker)));
    QVERIFY(makePage());
    {
        // The limit ends with this block, so it covers the first tap only and the second one can
        // write its copy in full.
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.reset(new FileSizeLimit(rlim_t(sizeLimit)));
        QVERIFY(tap(names().indexOf(QStringLiteral("a.png"))));
    }
    const QString own = folderOf(ownFolder()) + QLatin1String("a.png");
    QCOMPARE(wallpaperNotices(), QStringList{ own });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Wallpaper")).toString(), own);
    if (renameRefused) {
        QVERIFY(QFileInfo(ZovTest::rootPath(QStringLiteral("/data/zovcfg/") + blocker)).isDir());
        // The written picture does not stay behind.
        QCOMPARE(copyTemporaries(), QStringList());
        // Frees the path for the second tap; in the other case the end of the size limit has
        // already done so.
        QVERIFY(QDir(copyPath()).removeRecursively());
    } else {
        QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/wallpaper.jpg")), previous);
        // Only the blocking folder itself remains, with nothing added by the failed write.
        QCOMPARE(copyTemporaries(), QStringList{ QStringLiteral("wallpaper.jpg.tmp") });
    }

    // Once the way is free the copy replaces it, and no temporary is left.
    QVERIFY(tap(names().indexOf(QStringLiteral("Photo.JPG"))));
    QCOMPARE(wallpaperNotices().last(), copyPath());
    QCOMPARE(QImage(copyPath()).size(), DialogTestScreen::size());
    // The test's own folder matches the pattern too and has to go before the last check expects an
    // empty list.
    if (!renameRefused)
        QVERIFY(QDir(ZovTest::rootPath(QStringLiteral("/data/zovcfg/") + blocker)).removeRecursively());
    QCOMPARE(copyTemporaries(), QStringList());
}

void tst_SetWallpaper::cache()
{
    // More pictures than fit on the page; each with a green thumbnail.
    const QString dir = folderOf(ownFolder());
    // Full pictures are red and thumbnails green, so a tile's colour tells which file it was
    // loaded from. Names run from p00.png to p29.png, which with the black tile makes 31 rows.
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(drawPicture(dir + name, QSize(321, 193), Qt::red, "png"));
        QVERIFY(drawPicture(dir + QLatin1String("thumb/") + name, QSize(105, 63), Qt::green, "png"));
    }
    QVERIFY(makePage());
    QListView *list = view();
    const int last = names().size() - 1;
    // A precondition for the next steps: a last tile already in view could have loaded its
    // thumbnail before that file is changed.
    QVERIFY(!list->viewport()->rect().intersects(list->visualRect(list->model()->index(last, 0))));
    // Thumbnails preferred.
    QTRY_VERIFY(nearly(tileColour(list, 1), Qt::green));

    // The last tile has not been painted: its thumbnail, changed now, is
    // what it shows once scrolled to.
    QVERIFY(drawPicture(dir + QLatin1String("thumb/") + names().at(last), QSize(105, 63), Qt::yellow, "png"));
    list->scrollTo(list->model()->index(last, 0));
    QTRY_VERIFY(nearly(tileColour(list, last), Qt::yellow));

    // Hidden, the page holds no picture: a thumbnail removed meanwhile
    // gives way to the full picture when shown again.
    m_page->setVisible(false);
    QVERIFY(QFile::remove(dir + QLatin1String("thumb/") + names().at(last)));
    m_page->setVisible(true);
    // A tile that stayed yellow would mean that the picture was kept while the page was hidden.
    QTRY_VERIFY(nearly(tileColour(list, last), Qt::red));
}

void tst_SetWallpaper::spacing()
{
    QVERIFY(fillFolder(ownFolder()));
    QVERIFY(makePage());
    const float s = getUIScaleWith800x480();
    const QSize item = getUIScaleSize(QSize(210, 126), s);
    for (int i = 0; i < 3; ++i) {
        // The width shrinks by 0, then 10, then another 20 pixels. Spacing must stay the same and
        // the list must keep filling the page each time.
        m_page->resize(m_page->width() - 10 * i, m_page->height());
        // The fraction is cut off, not rounded: a scale of 1.5 gives 37.5 and so 37.
        QCOMPARE(view()->spacing(), int(25 * s));
        QCOMPARE(view()->size(), m_page->size());
    }
    // The tile's rectangle is the bare item, without the spacing.
    QCOMPARE(view()->visualRect(view()->model()->index(1, 0)).size(), item);
}

void tst_SetWallpaper::delegateFrame_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QColor>("frame");
    QTest::addColumn<int>("width");

    // Only both states together give the wide orange frame; losing either one falls back to the
    // thin white one.
    QTest::newRow("selected in the active window") << true << true << QColor(255, 136, 0) << 4;
    QTest::newRow("selected, window not active") << true << false << QColor(Qt::white) << 2;
    QTest::newRow("not selected") << false << true << QColor(Qt::white) << 2;
}

void tst_SetWallpaper::delegateFrame()
{
    QFETCH(bool, selected);
    QFETCH(bool, active);
    QFETCH(QColor, frame);
    QFETCH(int, width);

    // On its own, with a model of its own folder.
    WallpaperListModel model;
    const QString dir = ZovTest::rootPath(QStringLiteral("/tmp/delegate/"));
    QVERIFY(drawPicture(dir + QLatin1String("g.png"), QSize(40, 40), Qt::green, "png"));
    model.setPixmapPath(dir);
    // The second file does not exist, which gives the loop a row without a picture.
    model.setStringList({ QStringLiteral("g.png"), QStringLiteral("missing.png") });
    WallpaperItemDelegate delegate;
    delegate.setItemSize(QSize(100, 60));
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(100, 60));

    for (int row = 0; row < 2; ++row) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QStyleOptionViewItem option;
        // The item is set 10 pixels into a magenta image, so that paint spilling over its edge
        // would show.
        option.rect = QRect(10, 10, 100, 60);
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        if (active)
            option.state |= QStyle::State_Active;
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row, 0));
        painter.end();
        // The frame's line runs 2 pixels inside the item: its pixels there.
        const int y = 40;
        const int line = 10 + 2;
        // The line is centred on x = 12. A width of 4 gives dx from -2 to 1, pixels 10 to 13; a
        // width of 2 gives 11 and 12. The next pixel, 14 or 13, must no longer have the frame's
        // colour.
        for (int dx = -width / 2; dx < width - width / 2; ++dx)
            QCOMPARE(image.pixelColor(line + dx, y), frame);
        // Inside the frame: the picture, or black for one that is missing.
        const QColor inside = image.pixelColor(60, 40);
        QVERIFY(nearly(inside, row == 0 ? QColor(Qt::green) : QColor(Qt::black)));
        QCOMPARE(image.pixelColor(line + width - width / 2, y) == frame, false);
        // Nothing drawn outside the item.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::magenta));
    }
}

void tst_SetWallpaper::screenshots()
{
    const QString dir = folderOf(ownFolder());
    const QColor colours[] = { QColor(0x1d, 0x35, 0x57), QColor(0x2a, 0x9d, 0x8f), QColor(0xe9, 0xc4, 0x6a),
                               QColor(0xf4, 0xa2, 0x61), QColor(0xe7, 0x6f, 0x51), QColor(0x45, 0x7b, 0x9d) };
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("w%1.jpg").arg(i);
        QVERIFY(drawPicture(dir + name, DialogTestScreen::size(), colours[i], "jpg"));
        QVERIFY(drawPicture(dir + QLatin1String("thumb/") + name, QSize(210, 126), colours[i], "jpg"));
    }
    QVERIFY(makePage());
    // makePage shows the page by itself; leaving and returning through showChildPanel makes it the
    // window's current panel, as the comparison below confirms.
    m_window->showChildPanel(QStringLiteral("firstPage"));
    m_window->showChildPanel(QStringLiteral("Wallpaper"));
    QCOMPARE(m_window->currentPanel(), m_page.data());
    // The first tile sits within the page, fully shown.
    const QRect first = view()->visualRect(view()->model()->index(0, 0));
    QVERIFY(view()->viewport()->rect().contains(first));
    // Puts a selected tile into the shot, with its own frame.
    view()->setCurrentIndex(view()->model()->index(2, 0));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("wallpaper"));
    m_window->showChildPanel(QStringLiteral("firstPage"));
}

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZOV_TEST_MAIN(tst_SetWallpaper)

#include "tst_SetWallpaper.moc"
