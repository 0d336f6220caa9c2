/*
 * Runs a real hub on a pretend framebuffer and checks which language and which wallpaper it ends
 * up with. main() writes the files and installs the size query before it builds the hub, and
 * initTestCase() then shows the window and loads two plugins whose logs reveal the retranslate
 * notices. The language tests copy translation files into place and switch by id; the wallpaper
 * tests pass a path and read one pixel back. Language and wallpaper carry over from one row to the
 * next, so what a row finds depends on the rows before it.
 */
#include "ZovHub.h"

#include "AppIdDefine.h"
#include "ZovEvent.h"
#include "ZovFramebuffer.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QRegularExpression>
#include <QTest>

#include <QImage>
#include <QLocale>
#include <QScopeGuard>

// Language switching and wallpaper choice of the main program. Runs once per
// screen size: ZOV_TEST_SCREEN ("1024x600") names the framebuffer's size,
// 800x480 when unset.
namespace {

QSize testScreen()
{
    // An unset variable splits into one empty part and so gives 800x480, as does any text without
    // exactly one small "x". A part that is no number becomes 0 and is not replaced by the
    // default.
    const QList<QByteArray> parts = qgetenv("ZOV_TEST_SCREEN").split('x');
    if (parts.size() != 2)
        return QSize(800, 480);
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

bool screenQuery(int, int *width, int *height)
{
    *width = testScreen().width();
    *height = testScreen().height();
    return true;
}

const char kProductInfo[] =
        "ProductId=Car-T100\n"
        "ResourceName=Car-T100\n"
        "LauncherName=Launcher\n"
        "ProductType=1\n";

const char kFactoryConfig[] =
        "CarPlayTitle=Apple CarPlay,Z\n"   // unquoted, a list to the INI reader
        "EnableAvin=1\n"
        "AUXType=1\n"
        "AUXTitle=Front Camera\n";

// Wallpaper pictures by folder, each a plain colour.
struct Picture {
    const char *path;
    QRgb colour;
};
// One file name has a different colour in each folder, so a single pixel tells which file was
// loaded. "dusk.png" is missing from 1024x600 on purpose, and "own.png" lies outside the wallpaper
// folders for the absolute path row.
const Picture kPictures[] = {
    { "/zovprofile/wallpaper/1024x600/sky.png", qRgb(200, 20, 20) },
    { "/zovprofile/wallpaper/800x480/sky.png", qRgb(20, 200, 20) },
    { "/zovprofile/wallpaper/1280x720/sky.png", qRgb(20, 20, 200) },
    { "/zovprofile/wallpaper/800x600/dusk.png", qRgb(220, 220, 0) },
    { "/zovprofile/wallpaper/800x480/dusk.png", qRgb(0, 220, 220) },
    { "/data/pictures/own.png", qRgb(220, 0, 220) },
};

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo)
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), kFactoryConfig)
            && ZovTest::installPlugin(QStringLiteral("Launcher"))
            && ZovTest::installPlugin(QStringLiteral("Setting"))
            && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray());
    for (const Picture &picture : kPictures) {
        const QString path = ZovTest::rootPath(QLatin1String(picture.path));
        // A plain fill keeps the result independent of how the picture is fitted to the screen.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(picture.colour);
        ok = ok && QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
    }
    // Only the language folder is made here. The tests put the translation files in themselves, so
    // each decides what the hub can find.
    return ok && QDir().mkpath(ZovTest::rootPath(QStringLiteral("/zovprofile/lng")));
}

// Installs a built translation fixture under the name the unit looks for.
bool installTranslation(const QString &fixture, const QString &file)
{
    const QString to = ZovTest::rootPath(QStringLiteral("/zovprofile/lng/") + file);
    // QFile::copy() refuses to overwrite, so the file of an earlier row has to go first. The
    // result of the removal does not matter, because a missing file is fine.
    QFile::remove(to);
    return QFile::copy(ZovTest::buildPath(ZOV_TEST_QM_DIR "/") + fixture, to);
}

// Retranslate notices (0x5006) each stub plugin received.
QStringList retranslateNotices()
{
    // 20486 is 0x5006 in decimal. The pattern is tied to the end of the line but not to its start,
    // so the plugin's name in front stays visible and the order of delivery can be compared.
    return ZovTest::stubLog().filter(QRegularExpression(QStringLiteral(" event 51007 1 0 20486 0 $")));
}

// Counts the language changes that reach a widget.
class LanguageWatcher : public QWidget
{
public:
    // Counts without caring how many changes one switch causes; the test only asks for more than
    // none.
    int changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

} // namespace

// The slots run in the order declared. startUpFromUserSettings() comes last and finds the hub in
// Chinese, the state the last refused switch leaves, so the German it checks for can only come
// from the settings file.
class tst_ZovHubLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void switchLanguage_data();
    void switchLanguage();
    void refusedLanguage_data();
    void refusedLanguage();
    void wallpaper_data();
    void wallpaper();
    void startUpFromUserSettings();

private:
    // The cast holds because main() builds the application object as a ZovHub.
    ZovHub *hub() const { return static_cast<ZovHub *>(ZovApplication::instance()); }
    QColor screenColour() const;
};

QColor tst_ZovHubLanguage::screenColour() const
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    // The window is rendered into an image of its own, so the pixel does not depend on what else
    // the desktop shows.
    const QImage shot = manager->grab().toImage();
    // A corner below the status bar.
    return QColor(shot.pixel(1, manager->height() - 2));
}

void tst_ZovHubLanguage::initTestCase()
{
    // Confirms that the hub took its size from the query installed in main(); the wallpaper rows
    // are chosen by the same size.
    QCOMPARE(ZovApplication::getScreenSize(), testScreen());
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // Two loaded plugins to be told to retranslate.
    QVERIFY(hub()->loadPlugin(APP_ID_LAUNCHER));
    QVERIFY(hub()->loadPlugin(APP_ID_SETTING));
}

void tst_ZovHubLanguage::switchLanguage_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("settingTitle");
    QTest::addColumn<QString>("avinTitle");

    const QString de = QStringLiteral("lang_german.qm");
    const QString zh = QStringLiteral("lang_zh-cn.qm");
    const QString einstellungen = QStringLiteral("Einstellungen");
    const QString shezhi = QString::fromUtf8("设置");
    const QString frontDe = QStringLiteral("Frontkamera");
    const QString frontZh = QString::fromUtf8("前摄像头");

    // Rows run in order: each one is also a second switch after the last.
    QTest::newRow("German") << 0x100Du << de << "lang_german.qm"
                            << QLocale(QLocale::German, QLocale::Germany) << einstellungen << frontDe;
    QTest::newRow("Chinese, China") << 0x1001u << zh << "lang_zh-cn.qm"
                                    << QLocale(QLocale::Chinese, QLocale::China) << shezhi << frontZh;
    QTest::newRow("Chinese, Taiwan") << 0x1002u << zh << "lang_zh-tw.qm"
                                     << QLocale(QLocale::Chinese, QLocale::Taiwan) << shezhi << frontZh;
    QTest::newRow("Korean, Republic of Korea") << 0x1004u << de << "lang_korean.qm"
                                               << QLocale(QLocale::Korean, QLocale::SouthKorea)
                                               << einstellungen << frontDe;
    QTest::newRow("Portuguese, Brazil") << 0x1003u << zh << "lang_brazil.qm"
                                        << QLocale(QLocale::Portuguese, QLocale::Brazil) << shezhi << frontZh;
    QTest::newRow("Dutch") << 0x100Cu << de << "lang_dutch.qm"
                           << QLocale(QLocale::Dutch, QLocale::Netherlands) << einstellungen << frontDe;
    QTest::newRow("Japanese") << 0x100Fu << zh << "lang_japanese.qm"
                              << QLocale(QLocale::Japanese, QLocale::Japan) << shezhi << frontZh;
    // The interface's own texts are English: lrelease leaves no messages.
    QTest::newRow("English from an untranslated file")
            << 0x1000u << QStringLiteral("lang_en.qm") << "lang_en.qm"
            << QLocale(QLocale::English, QLocale::UnitedStates) << "Setting" << "Front Camera";
    // The same id as in the row before but with other contents: asking for the current language
    // again still has to load the file anew.
    QTest::newRow("English") << 0x1000u << de << "lang_en.qm"
                             << QLocale(QLocale::English, QLocale::UnitedStates) << einstellungen << frontDe;
}

void tst_ZovHubLanguage::switchLanguage()
{
    QFETCH(uint, id);
    QFETCH(QString, fixture);
    QFETCH(QString, file);
    QFETCH(QLocale, locale);
    QFETCH(QString, settingTitle);
    QFETCH(QString, avinTitle);

    QVERIFY(installTranslation(fixture, file));
    // Must exist before the switch, since a widget created afterwards would not be told of it. The
    // log is cleared here because this class has no init() to do it for each row.
    LanguageWatcher watcher;
    ZovTest::clearStubLog();

    hub()->setCurLanguage(id);

    QCOMPARE(hub()->getCurLanguage(), id);
    QCOMPARE(QLocale(), locale);
    // Titles are checked before any event is delivered, so they have to be right as soon as
    // setCurLanguage() returns; a plugin that asks during its notice then gets the new text.
    QCOMPARE(AppTitleFromAppId(APP_ID_SETTING), settingTitle);
    // The product's CarPlay title, commas kept, and the AV-in title of AUXType 1.
    QCOMPARE(AppTitleFromAppId(APP_ID_CARPLAY), QStringLiteral("Apple CarPlay,Z"));
    QCOMPARE(AppTitleFromAppId(APP_ID_AUX), avinTitle);

    // The retranslate notice is posted: once the loop runs, one per plugin.
    QVERIFY(retranslateNotices().isEmpty());
    QCoreApplication::sendPostedEvents();
    // In ascending app id.
    QCOMPARE(retranslateNotices(), QStringList({ "Setting event 51007 1 0 20486 0 ",
                                                 "Launcher event 51007 1 0 20486 0 " }));
    // Widgets were told the language changed.
    QVERIFY(watcher.changes > 0);
}

void tst_ZovHubLanguage::refusedLanguage_data()
{
    QTest::addColumn<uint>("before");          // switched to just before, not yet delivered; 0: none
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("content");   // of the file below; empty: the fixture
    QTest::addColumn<QString>("file");         // in the language folder
    QTest::addColumn<uint>("language");        // what the unit stays in
    QTest::addColumn<QString>("text");         // "Setting" in it
    QTest::addColumn<QLocale>("locale");       // the default locale afterwards

    const QString shezhi = QString::fromUtf8("设置");
    const QString de = QStringLiteral("lang_german.qm");
    const QLocale china(QLocale::Chinese, QLocale::China);
    const QLocale korea(QLocale::Korean, QLocale::SouthKorea);
    const QLocale germany(QLocale::German, QLocale::Germany);
    QTest::newRow("id outside the table") << 0u << 0x1010u << QByteArray() << de << 0x1001u << shezhi << china;
    // The default locale follows an id from the table even when its file cannot be loaded: the
    // language stays 0x1001 and the texts stay Chinese, but QLocale() is Korean afterwards. An id
    // outside the table changes neither.
    QTest::newRow("Korean without its file") << 0u << 0x1004u << QByteArray() << de << 0x1001u << shezhi
                                             << korea;
    QTest::newRow("German with a broken file") << 0u << 0x100Du << QByteArray("not a translation") << de
                                               << 0x1001u << shezhi << germany;
    QFile german(ZovTest::buildPath(ZOV_TEST_QM_DIR "/lang_german.qm"));
    QVERIFY(german.open(QIODevice::ReadOnly));
    const QByteArray germanBytes = german.readAll();
    // Sixteen bytes begin like a real translation but carry nothing more, and are refused. The
    // English file without messages in switchLanguage_data() is still accepted.
    QTest::newRow("German cut to its header") << 0u << 0x100Du << germanBytes.left(16) << de << 0x1001u
                                              << shezhi << germany;
    // The accepted German switch must survive the refused one that follows before its notices are
    // delivered: both plugins are still told, and the texts they fetch then are German.
    QTest::newRow("two switches, the second refused") << 0x100Du << 0x1004u << QByteArray() << de
                                                      << 0x100Du << QStringLiteral("Einstellungen") << korea;
    // A sound translation the bare folder name would find.
    QTest::newRow("id outside the table, .qm in the folder") << 0u << 0x1010u << germanBytes << ".qm"
                                                             << 0x1001u << shezhi << china;
}

void tst_ZovHubLanguage::refusedLanguage()
{
    QFETCH(uint, before);
    QFETCH(uint, id);
    QFETCH(QByteArray, content);
    QFETCH(QString, file);
    QFETCH(uint, language);
    QFETCH(QString, text);
    QFETCH(QLocale, locale);

    // Both files are installed anew because a row may have overwritten the German one with broken
    // contents. Delivering the events of the switch to Chinese here keeps its notices out of the
    // count below.
    QVERIFY(installTranslation(QStringLiteral("lang_zh-cn.qm"), QStringLiteral("lang_zh-cn.qm")));
    QVERIFY(installTranslation(QStringLiteral("lang_german.qm"), QStringLiteral("lang_german.qm")));
    hub()->setCurLanguage(0x1001);
    QCoreApplication::sendPostedEvents();

    // The Korean row of switchLanguage() left this file behind, and with it the switch would
    // succeed.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/lng/lang_korean.qm")));
    // A guard is used because a failed check returns early, and a leftover ".qm" would be found by
    // later rows.
    const auto removeBare = qScopeGuard([] {
        QFile::remove(ZovTest::rootPath(QStringLiteral("/zovprofile/lng/.qm")));
    });
    if (!content.isEmpty())
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/lng/") + file, content));
    ZovTest::clearStubLog();
    if (before)
        hub()->setCurLanguage(before);
    const QString titleBefore = AppTitleFromAppId(APP_ID_SETTING);
    // Announced only after the first switch, so the message has to come from the refused one; if
    // it does not appear, the test fails.
    QTest::ignoreMessage(QtDebugMsg, "setCurLanguage  not support language!");
    hub()->setCurLanguage(id);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(hub()->getCurLanguage(), language);
    QCOMPARE(QLocale(), locale);
    QCOMPARE(AppTitleFromAppId(APP_ID_SETTING), titleBefore);
    // Texts made from now on, and those the plugins remake for the notice of
    // the switch before, are still in that language.
    QCOMPARE(QCoreApplication::translate("QObject", "Setting"), text);
    // Two notices, one per loaded plugin, come from the accepted switch alone. The refused one
    // adds none.
    QCOMPARE(retranslateNotices().size(), before ? 2 : 0);
}

void tst_ZovHubLanguage::wallpaper_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("loaded");   // what the window manager is given
    QTest::addColumn<QColor>("colour");

    const QSize screen = testScreen();
    const QString root = ZovTest::rootPath(QStringLiteral("/zovprofile/wallpaper/"));
    const QColor black(Qt::black);
    if (screen == QSize(1024, 600)) {
        QTest::newRow("bare name, exact size") << "sky.png" << root + "1024x600/sky.png"
                                               << QColor(200, 20, 20);
        // Neither the exact size nor the class folder has it: still the class folder.
        QTest::newRow("bare name nowhere") << "dusk.png" << root + "1024x600/dusk.png" << black;
    } else if (screen == QSize(800, 600)) {
        // 800x600 has a folder of its own, but without this picture, so the search goes on to the
        // 800x480 folder. The next row finds its picture in the exact folder and stops there.
        QTest::newRow("bare name, nearest class") << "sky.png" << root + "800x480/sky.png"
                                                  << QColor(20, 200, 20);
        QTest::newRow("bare name, exact size first") << "dusk.png" << root + "800x600/dusk.png"
                                                     << QColor(220, 220, 0);
    } else if (screen == QSize(1280, 720)) {
        // All other sizes, the default among them, share the rows in the last branch, which expect
        // the 800x480 folder.
        QTest::newRow("bare name, exact size") << "sky.png" << root + "1280x720/sky.png"
                                               << QColor(20, 20, 200);
    } else {
        QTest::newRow("bare name, exact size") << "sky.png" << root + "800x480/sky.png"
                                               << QColor(20, 200, 20);
        QTest::newRow("bare name, exact size over others") << "dusk.png" << root + "800x480/dusk.png"
                                                           << QColor(0, 220, 220);
    }
    // A resource path is handed on unchanged and not searched for in the wallpaper folders; as it
    // does not exist, the screen turns black. An absolute path is used directly as well, placed
    // under the test root.
    QTest::newRow("resource path") << ":/nowhere/sky.png" << ":/nowhere/sky.png" << black;
    QTest::newRow("absolute path") << "/data/pictures/own.png"
                                   << ZovTest::rootPath(QStringLiteral("/data/pictures/own.png"))
                                   << QColor(220, 0, 220);
}

void tst_ZovHubLanguage::wallpaper()
{
    QFETCH(QString, path);
    QFETCH(QString, loaded);
    QFETCH(QColor, colour);

    // The path is escaped because its dots would match any character, and the closing quote in the
    // pattern keeps a longer path from passing.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            QStringLiteral("^load wallpaper: \"%1\" ").arg(QRegularExpression::escape(loaded))));
    // invokeMethod() returns false when no slot fits the name and argument, so QVERIFY also guards
    // the signature. The slot runs before the call returns, and the colour can be read at once.
    QVERIFY(QMetaObject::invokeMethod(hub(), "onWallpaperChange", Q_ARG(QString, path)));
    QCOMPARE(screenColour(), colour);

    // The meta-object also offers it without argument.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^load wallpaper: ")));
    QVERIFY(QMetaObject::invokeMethod(hub(), "onWallpaperChange"));
}

void tst_ZovHubLanguage::startUpFromUserSettings()
{
    QVERIFY(installTranslation(QStringLiteral("lang_german.qm"), QStringLiteral("lang_german.qm")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/Setting.config"),
                               "Language=4109\nWallpaper=sky.png\n"));
    ZovTest::clearStubLog();

    hub()->onFirstInit();

    QCOMPARE(hub()->getCurLanguage(), 0x100Du);
    QCOMPARE(QLocale(), QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(AppTitleFromAppId(APP_ID_SETTING), QStringLiteral("Einstellungen"));
    const QSize screen = testScreen();
    // The last colour covers both 800x480 and 800x600, since the latter also takes "sky.png" from
    // the 800x480 folder.
    const QColor expected = screen == QSize(1024, 600)   ? QColor(200, 20, 20)
                          : screen == QSize(1280, 720) ? QColor(20, 20, 200)
                                                        : QColor(20, 200, 20);
    QCOMPARE(screenColour(), expected);

    // The wallpaper behind the launcher, for a person to look at.
    const QString dir = qEnvironmentVariable("ZOV_SHOT_DIR");
    // Without the variable no picture is written, and a failed save does not fail the test. The
    // screen size in the name keeps runs for different sizes from overwriting each other.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        ZovWindowManager::instance()->grab().save(
                QStringLiteral("%1/wallpaper-launcher-%2x%3.png")
                        .arg(dir).arg(screen.width()).arg(screen.height()));
    }
}

int main(int argc, char **argv)
{
    // A half-prepared root would make the tests fail for misleading reasons, so the program stops
    // with an error code before the hub is created.
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    // Installed ahead of the constructor so that the hub never sees another screen size. The test
    // object comes after the hub because its tests create widgets, which need the application
    // object.
    SetFramebufferSizeQuery(screenQuery);
    ZovHub app(argc, argv);
    tst_ZovHubLanguage tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ZovHubLanguage.moc"
