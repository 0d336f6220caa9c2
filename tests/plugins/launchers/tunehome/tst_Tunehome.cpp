#include "../LauncherTest.h"

#include "StatusBar.h"
#include "ZovPushButton.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace LauncherTest;

namespace {

QDateTime s_now;

QDateTime chosenTime()
{
    return s_now;
}

} // namespace

// The clock and EQ launcher on one screen (ZOV_TEST_SCREEN), one CAN box
// set-up (ZOV_TEST_CAN "type,subtype") and one mode-app list
// (ZOV_TEST_MODEAPPS "13,29"): the form, the buttons' targets and pictures,
// the phone-link tile, the vehicle button, the EQ button, the clock and its
// timer, and a screenshot.
class tst_Tunehome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void form();
    void tileTitles_data();
    void tileTitles();
    void buttons_data();
    void buttons();
    void phoneLink();
    void vehicleButton();
    void eqButton();
    void clock_data();
    void clock();
    void longDateFits();
    void clockRunsWhileShown();
    void iconMessagesChangeNothing();
    void screenshot();

private:
    static unsigned canType() { return qEnvironmentVariable("ZOV_TEST_CAN", "0,0").section(',', 0, 0).toUInt(); }
    static unsigned canSubType() { return qEnvironmentVariable("ZOV_TEST_CAN", "0,0").section(',', 1, 1).toUInt(); }
    static QList<unsigned> modeApps();
    template <typename T = QPushButton>
    T *child(const QString &name) const { return window()->findChild<T *>(name); }
    void showOtherApp();
};

QList<unsigned> tst_Tunehome::modeApps()
{
    QList<unsigned> apps;
    for (const QString &id : qEnvironmentVariable("ZOV_TEST_MODEAPPS").split(',', Qt::SkipEmptyParts))
        apps << id.toUInt();
    return apps;
}

void tst_Tunehome::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               QStringLiteral("CanSubType=%1\n").arg(canSubType()).toUtf8()));
    app()->setTag(APP_TAG_CAN_TYPE, canType());
    app()->modeAppList = modeApps();
    QVERIFY(install(QStringLiteral("Tunehome"), true));
    QVERIFY(app()->loadPlugin(769, QStringLiteral("StubA")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    s_now = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 30));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QVERIFY(setTimeSource(chosenTime));
    QTRY_VERIFY(child(QStringLiteral("btnMusic")));
}

void tst_Tunehome::init()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window());
    ZovTest::clearStubLog();
}

void tst_Tunehome::cleanupTestCase()
{
    setTimeSource(nullptr);
}

// The 1280x720 form on every screen: its tree, sizes and margins, the
// status bar's translucent style and the top margin below it.
void tst_Tunehome::form()
{
    QWidget *w = window();
    QCOMPARE(w->objectName(), QStringLiteral("LauncherWindow"));
    QCOMPARE(w->size(), DialogTestScreen::size());
    QWidget *central = w->findChild<QWidget *>(QStringLiteral("centralWidget"));
    QVERIFY(central);
    // The designed sizes on 1280x720, shrunk to smaller screens.
    const QSize screen = DialogTestScreen::size();
    const float fit = qMin(1.0f, qMin(screen.width() / 1280.0f, screen.height() / 720.0f));
    const QString sheet = central->styleSheet();
    QVERIFY(sheet.startsWith(QStringLiteral(
        "QPushButton{color:#fff;font-size:%1px;text-align:bottom;}"
        "#widgetTime{background-image: url(:/launcher/main_time_u.png);}"
        "#btnCarPlay{background-image: url(:/launcher/main_carplay_u.png);}").arg(int(32 * fit))));
    // "btnPhoto" twice: the later rule (pic) wins.
    QVERIFY(sheet.indexOf(QStringLiteral("#btnPhoto{background-image: url(:/launcher/main_image_u.png);}"))
            < sheet.indexOf(QStringLiteral("#btnPhoto{background-image: url(:/launcher/main_pic_u.png);}")));
    QVERIFY(showsPicture(child(QStringLiteral("btnPhoto")), QStringLiteral(":/launcher/main_pic_u.png")));

    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    QCOMPARE(bar->styleSheet(), QStringLiteral("StatusBar{background:rgba(0, 0, 0, 100);border-bottom:0px;}"));
    QLayout *layoutMain = central->layout();
    QVERIFY(layoutMain);
    QCOMPARE(layoutMain->objectName(), QStringLiteral("layoutMain"));
    const int m = int(20 * fit);
    QCOMPARE(layoutMain->contentsMargins(), QMargins(m, ZovWindowManager::getStatusBarHeight() + m, m, m));

    auto *page = w->findChild<QHBoxLayout *>(QStringLiteral("layoutPage"));
    auto *apps = w->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2"));
    auto *small = w->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(page && apps && small);
    QCOMPARE(page->spacing(), int(24 * fit));
    QCOMPARE(apps->spacing(), int(24 * fit));
    QCOMPARE(small->spacing(), int(6 * fit));
    QCOMPARE(page->itemAt(0)->widget()->objectName(), QStringLiteral("widgetTime"));
    QCOMPARE(child<QLabel>(QStringLiteral("txtTime"))->styleSheet(),
             QStringLiteral("QLabel{font-size:%1px ;}").arg(int(100 * fit)));
    for (const char *name : { "btnCarPlay", "btnMirroring", "btnRadio", "btnMusic", "btnVideo", "btnPhoto",
                              "btnBluetooth" }) {
        auto *tile = child<ZovPushButton>(QString::fromLatin1(name));
        QVERIFY2(tile, name);
        QCOMPARE(tile->minimumSize(), getUIScaleSize(QSize(226, 226), fit));
    }
    for (const char *name : { "btnSetting", "btnCarInfos", "btnAVin", "btnEQ" }) {
        QPushButton *b = child(QString::fromLatin1(name));
        QVERIFY2(b && !qobject_cast<ZovPushButton *>(b), name);
        QCOMPARE(b->minimumSize(), getUIScaleSize(QSize(94, 92), fit));
        QCOMPARE(b->text(), QString());
    }
    // No tile is larger than its picture, which would then be drawn again
    // beside itself.
    for (const char *name : { "widgetTime", "btnCarPlay", "btnMirroring", "btnRadio", "btnMusic", "btnVideo",
                              "btnPhoto", "btnBluetooth" }) {
        const QString rule = QStringLiteral("#%1{background-image: url(").arg(QLatin1String(name));
        const int at = sheet.lastIndexOf(rule) + rule.size();
        const QSize picture = QImage(sheet.mid(at, sheet.indexOf(QLatin1Char(')'), at) - at)).size();
        QVERIFY2(!picture.isEmpty(), name);
        const QSize tile = child<QWidget>(QString::fromLatin1(name))->size();
        QVERIFY2(tile.width() <= picture.width() && tile.height() <= picture.height(),
                 qPrintable(QStringLiteral("%1: %2x%3 on a %4x%5 picture").arg(QLatin1String(name))
                                .arg(tile.width()).arg(tile.height()).arg(picture.width()).arg(picture.height())));
    }
    // Every tile and button whole on the screen, none over another.
    QList<QRect> taken;
    for (const char *name : { "widgetTime", "btnCarPlay", "btnMirroring", "btnRadio", "btnMusic", "btnVideo",
                              "btnPhoto", "btnBluetooth", "btnSetting", "btnCarInfos", "btnAVin", "btnEQ" }) {
        auto *widget = child<QWidget>(QString::fromLatin1(name));
        const QRect at(widget->mapTo(w, QPoint(0, 0)), widget->size());
        QVERIFY2(w->rect().contains(at), name);
        for (const QRect &other : qAsConst(taken))
            QVERIFY2(!other.intersects(at), name);
        taken << at;
    }
    // Five app tiles in their row, in order.
    QStringList order;
    for (int i = 0; i < apps->count(); ++i)
        order << apps->itemAt(i)->widget()->objectName();
    QCOMPARE(order, QStringList({ "btnRadio", "btnMusic", "btnVideo", "btnPhoto", "btnBluetooth" }));
}

void tst_Tunehome::tileTitles_data()
{
    QTest::addColumn<QString>("name");

    const QList<unsigned> apps = modeApps();
    const char *link = apps.contains(13) ? "btnAndroidAuto" : apps.contains(29) ? "btnHiCar" : "btnCarLife";
    for (const char *name : { "btnCarPlay", link, "btnMirroring", "btnRadio", "btnMusic", "btnVideo", "btnPhoto",
                              "btnBluetooth" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Shown, each tile's title has the pixel size of the screen, 32 on the
// designed 1280x720 and scaled below it, and fits its tile.
void tst_Tunehome::tileTitles()
{
    QFETCH(QString, name);

    const int pixels = DialogTestScreen::forScreen({ { QSize(400, 240), 10 }, { QSize(800, 480), 20 },
                                                     { QSize(1024, 600), 25 }, { QSize(1280, 720), 32 },
                                                     { QSize(1280, 480), 21 } });
    QVERIFY(pixels);
    QCOMPARE(DialogTestScreen::titleFault(child<ZovPushButton>(name), pixels), QString());
}

void tst_Tunehome::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");
    QTest::addColumn<unsigned>("titleOf");
    QTest::addColumn<QString>("seen");

    QTest::newRow("CarPlay") << "btnCarPlay" << "carplay" << 4u << "ZovCarPlay event 51001 1 4 0 0 ";
    QTest::newRow("mirroring") << "btnMirroring" << "mirror" << 11u << "Panelcast event 51001 1 11 0 0 ";
    QTest::newRow("radio") << "btnRadio" << "radio" << 6u << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("music") << "btnMusic" << "music" << 2u << "Melodeck event 51001 1 2 0 0 ";
    QTest::newRow("video") << "btnVideo" << "video" << 7u << "Cinevra event 51001 1 7 0 0 ";
    QTest::newRow("photos") << "btnPhoto" << "pic" << 22u << "Photo event 51001 1 22 0 0 ";
    QTest::newRow("Bluetooth") << "btnBluetooth" << "bt" << 3u << "BlueTooth event 51001 1 3 0 0 ";
    QTest::newRow("settings") << "btnSetting" << "set" << 0u << "Setting event 51001 1 8 0 0 ";
    QTest::newRow("AV in") << "btnAVin" << "av" << 0u << "Avin event 51001 1 9 0 0 ";
}

// A click starts the button's app (from app 1); the tile shows its title
// and its normal picture, the pressed one while held.
void tst_Tunehome::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(unsigned, titleOf);
    QFETCH(QString, seen);

    QPushButton *b = child(name);
    QVERIFY(b);
    QCOMPARE(b->text(), titleOf ? AppTitleFromAppId(titleOf) : QString());
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/main_%1_u.png").arg(image)));
    b->setDown(true);
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/main_%1_d.png").arg(image)));
    b->setDown(false);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));
}

// Android Auto when the mode-app list has 13, else HiCar with 29, else
// CarLife: its name (and so its pictures), title and target; a language
// change keeps the title matched to the app the tile starts.
void tst_Tunehome::phoneLink()
{
    const QList<unsigned> apps = modeApps();
    QString name = QStringLiteral("btnCarLife");
    QString image = QStringLiteral("carlife");
    QString seen = QStringLiteral("ZovCarLife event 51001 1 5 0 0 ");
    unsigned target = 5;
    if (apps.contains(13)) {
        name = QStringLiteral("btnAndroidAuto"); image = QStringLiteral("auto");
        seen = QStringLiteral("ZovCarAuto event 51001 1 13 0 0 "); target = 13;
    } else if (apps.contains(29)) {
        name = QStringLiteral("btnHiCar"); image = QStringLiteral("hicar");
        seen = QStringLiteral("Duovane event 51001 1 29 0 0 "); target = 29;
    }
    QVERIFY(!child(QStringLiteral("btnAndroidLink")));
    QPushButton *b = child(name);
    QVERIFY(b);
    QCOMPARE(b->text(), AppTitleFromAppId(target));
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/main_%1_u.png").arg(image)));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));

    // New titles arrive with a language change, the list has changed since.
    const QString before = AppTitleFromAppId(target);
    AppendAppTitle(target, QStringLiteral("Linked Phone"));
    AppendAppTitle(APP_ID_CARPLAY, QStringLiteral("Apple Car"));
    app()->modeAppList = { 13, 29 };
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(b->text(), QStringLiteral("Linked Phone"));
    QCOMPARE(child(QStringLiteral("btnCarPlay"))->text(), QStringLiteral("Apple Car"));
    QCOMPARE(b->objectName(), name);
    ZovTest::clearStubLog();
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));

    AppendAppTitle(target, before);
    AppendAppTitle(APP_ID_CARPLAY, QStringLiteral("CarPlay"));
    app()->modeAppList = apps;
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
}

// CAN type 3 with sub-type 1 (its low byte: 0x101 too): the CAN plugin's
// sub-app 769; type 3 with another sub-type: nothing; any other type: app 28.
void tst_Tunehome::vehicleButton()
{
    QPushButton *b = child(QStringLiteral("btnCarInfos"));
    QVERIFY(b);
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/main_car_u.png")));
    QTest::mouseClick(b, Qt::LeftButton);
    QStringList seen;
    if (canType() != 3)
        seen << QStringLiteral("Axlenote event 51001 1 28 0 0 ");
    else if ((canSubType() & 0xFF) == 1)
        seen << QStringLiteral("StubA event 51001 1 769 0 0 ");
    QCOMPARE(events(), seen);
}

// An equaliser's three sliders on the button: a row a quarter and three
// quarters down its light glyph crosses three upright strokes. 51009 from
// app 26 to the settings with the sound page (0x1004).
void tst_Tunehome::eqButton()
{
    QPushButton *b = child(QStringLiteral("btnEQ"));
    QVERIFY(b);
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/main_eq_u.png")));
    // Inside the button's frame.
    const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner = shown.rect().adjusted(3, 3, -3, -3);
    auto light = [&](int x, int y) { return qGray(shown.pixel(x, y)) > 180; };
    QRect glyph;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (light(x, y))
                glyph |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(glyph.height() > 8);
    for (int y : { glyph.top() + glyph.height() / 4, glyph.top() + glyph.height() * 3 / 4 }) {
        int strokes = 0;
        for (int x = glyph.left(); x <= glyph.right(); ++x)
            strokes += light(x, y) && (x == glyph.left() || !light(x - 1, y));
        QCOMPARE(strokes, 3);
    }
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(QStringLiteral("Setting event 51009 26 8 4100 0 ")));
}

void tst_Tunehome::clock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");

    QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59)) << "14 : 05";
    QTest::newRow("single digits") << QDateTime(QDate(2026, 1, 2), QTime(7, 3)) << "07 : 03";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << "00 : 00";
    QTest::newRow("last minute") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)) << "23 : 59";
}

// Two-digit hour and minute in 24 hours, and the long date of the
// default locale.
void tst_Tunehome::clock()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, time);

    s_now = now;
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    QCOMPARE(child<QLabel>(QStringLiteral("txtTime"))->text(), time);
    QCOMPARE(child<QLabel>(QStringLiteral("txtDate"))->text(), QLocale().toString(now.date(), QLocale::LongFormat));
}

// The longest weekday and month names with a two-digit day are drawn whole.
void tst_Tunehome::longDateFits()
{
    s_now = QDateTime(QDate(2026, 9, 30), QTime(23, 59));
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    auto *date = child<QLabel>(QStringLiteral("txtDate"));
    const int advance = date->fontMetrics().horizontalAdvance(date->text());
    QVERIFY2(advance <= date->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px of text in %2 px").arg(advance).arg(date->contentsRect().width())));
}

void tst_Tunehome::showOtherApp()
{
    send(APP_ID_MAIN, APP_ID_MUSIC, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(ZovWindowManager::getCurMainWindow() != window());
}

// Every 5 s while shown; stopped while another app is in front; shown
// again, the time is current at once.
void tst_Tunehome::clockRunsWhileShown()
{
    auto *timer = window()->findChild<QTimer *>(QStringLiteral("clockTimer"));
    auto *time = child<QLabel>(QStringLiteral("txtTime"));
    QVERIFY(timer && time);
    QCOMPARE(timer->interval(), 5000);
    // Shown: its clock started (and read the time) before the new time.
    QTRY_VERIFY(timer->isActive());
    QCoreApplication::processEvents();
    s_now = QDateTime(QDate(2026, 3, 9), QTime(8, 1));
    QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("08 : 01"), 8000);

    showOtherApp();
    QTRY_VERIFY(!timer->isActive());
    s_now = QDateTime(QDate(2026, 3, 9), QTime(8, 2));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(time->text(), QStringLiteral("08 : 02"));
    QVERIFY(timer->isActive());
}

// The launcher has no item row: icon messages change nothing.
void tst_Tunehome::iconMessagesChangeNothing()
{
    const QList<QWidget *> before = window()->findChildren<QWidget *>();
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 520, 0,
         QStringLiteral(":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png"));
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 520);
    QCOMPARE(window()->findChildren<QWidget *>(), before);
    QCOMPARE(events(), QStringList());
}

void tst_Tunehome::screenshot()
{
    s_now = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Tunehome"));
}

ZOV_TEST_MAIN(tst_Tunehome)
#include "tst_Tunehome.moc"
