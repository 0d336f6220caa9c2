/*
 * Runs the hub inside the test's own process and follows one tap on a picture until it shows on
 * the screen. main() writes the pictures and the product file first and then builds the hub;
 * initTestCase() installs the plugins, loads the settings and keeps their window in m_window,
 * which the test method needs. The checks follow the choice on its way: the row in the list, the
 * log line with the picture's size, the path in the stored settings and at last a pixel of the
 * window manager.
 */
#include "ZovHub.h"

#include "AppIdDefine.h"
#include "DialogTestScreen.h"
#include "SettingTestRoot.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QImage>
#include <QListView>
#include <QTest>

// The wallpaper page of the built libSetting with the real main program in
// the test's process: a tap on a picture puts it behind the windows.
namespace {

const char kProductInfo[] =
        "ProductId=Car-T100\n"
        "ResourceName=Car-T100\n"
        "LauncherName=Launcher\n"
        "ProductType=1\n";

const QColor kPicture(30, 160, 90);

// Picture and thumb are filled with one colour, so a single pixel is enough to recognise them
// later. The chain stops at the first step that fails, and mkpath() for the thumb folder also
// makes the folder above it, which the first save() needs.
bool prepareRoot()
{
    QImage picture(800, 480, QImage::Format_RGB32);
    picture.fill(kPicture);
    QImage thumb(210, 126, QImage::Format_RGB32);
    thumb.fill(kPicture);
    const QString dir = ZovTest::rootPath(QStringLiteral("/zovprofile/wallpaper/800x480/"));
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo)
            && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray())
            && QDir().mkpath(dir + QLatin1String("thumb")) && picture.save(dir + QLatin1String("green.jpg"))
            && thumb.save(dir + QLatin1String("thumb/green.jpg"));
}

int rowOf(QAbstractItemView *view, const QString &text)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString() == text)
            return row;
    }
    return -1;
}

void tap(QAbstractItemView *view, int row)
{
    // scrollTo() must come before visualRect(), which gives the row's place in the viewport as it
    // is scrolled now; for a row out of view the click would land outside.
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

bool nearly(const QColor &a, const QColor &b)
{
    // JPEG changes colours slightly, so an exact comparison would fail. A red of 30 matches from
    // 19 to 41.
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

class tst_SetWallpaperHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tapSetsBackground();

private:
    ZovHub *hub() const { return static_cast<ZovHub *>(ZovApplication::instance()); }
    QWidget *m_window = nullptr;
};

void tst_SetWallpaperHub::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(hub()->loadPlugin(APP_ID_SETTING));
    ZovHub::setStartupInputDelay(0);
    hub()->onSecondInit();
    QVERIFY(ZovTest::passTimers(20));
    ZovEvent show(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(hub(), &show);
    m_window = hub()->getPlugin(APP_ID_SETTING)->getMainWindow();
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible());
}

void tst_SetWallpaperHub::tapSetsBackground()
{
    QListView *pages = nullptr;
    QTRY_VERIFY((pages = m_window->findChild<QListView *>(QStringLiteral("setItemListView"))));
    QTRY_VERIFY(rowOf(pages, QStringLiteral("Wallpaper")) >= 0);
    tap(pages, rowOf(pages, QStringLiteral("Wallpaper")));
    QWidget *page = nullptr;
    QTRY_VERIFY((page = m_window->findChild<QWidget *>(QStringLiteral("Wallpaper"))));
    QTRY_VERIFY(page->isVisible());
    auto *pictures = page->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(pictures);
    QTRY_COMPARE(rowOf(pictures, QStringLiteral("green.jpg")), 1);

    const QString path = ZovTest::rootPath(QStringLiteral("/zovprofile/wallpaper/800x480/green.jpg"));
    // QTest fails the function when an expected message stays away, so this must stand before the
    // tap. It also proves that the 800x480 picture was loaded and not the 210x126 thumb.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: \"%1\"  size: QSize\\(800, 480\\)$")
                                                                .arg(QRegularExpression::escape(path))));
    tap(pictures, 1);
    // Kept for the next start.
    QTRY_VERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config"))
                        .contains("Wallpaper=" + path.toUtf8()));

    // Behind the windows: seen once the settings are out of the way.
    m_window->hide();
    ZovWindowManager *manager = ZovWindowManager::instance();
    QTRY_VERIFY(nearly(manager->grab().toImage().pixelColor(2, manager->height() - 3), kPicture));
}

int main(int argc, char **argv)
{
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    SetFramebufferSizeQuery(DialogTestScreen::query);
    ZovHub app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_SetWallpaperHub tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SetWallpaperHub.moc"
