#include "../LauncherTest.h"

#include "FlickCharm.h"
#include "KnobWalk.h"
#include "StatusBar.h"
#include "ZovPushButton.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace LauncherTest;

// The paged launcher on one screen (ZOV_TEST_SCREEN), one CAN type
// (ZOV_TEST_CAN) and one mode-app list (ZOV_TEST_MODEAPPS "13"): the form
// and its sizes, the tiles' targets, titles and pictures, the phone-link
// and vehicle tiles, paging by swipe (wider than 1024) or by flick, the
// page dots, and a screenshot of each page.
class tst_Pagehome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void form();
    void tileTitles_data();
    void tileTitles();
    void tiles_data();
    void tiles();
    void phoneLink();
    void vehicleTile();
    void pageDots();
    void swipePaging_data();
    void swipePaging();
    void flickPaging();
    void knobWalksTiles_data();
    void knobWalksTiles();
    void screenshot();

private:
    static bool wide() { return DialogTestScreen::size().width() > 1024; }
    static unsigned canType() { return qEnvironmentVariable("ZOV_TEST_CAN", "0").toUInt(); }
    static bool androidAuto() { return qEnvironmentVariable("ZOV_TEST_MODEAPPS").split(',').contains("13"); }
    template <typename T = QPushButton>
    T *child(const QString &name) const { return window()->findChild<T *>(name); }
    QScrollArea *strip() const { return child<QScrollArea>(QStringLiteral("scrollArea")); }
    QList<QAbstractButton *> dots() const;
    int checkedDot() const;
    static void mouse(QWidget *to, QEvent::Type type, const QPoint &global);
    void showPage(int page);
};

QList<QAbstractButton *> tst_Pagehome::dots() const
{
    QList<QAbstractButton *> list;
    for (int page = 0; page < 4; ++page) {
        if (auto *dot = child<QRadioButton>(QStringLiteral("pageButton%1").arg(page)))
            list << dot;
    }
    return list;
}

int tst_Pagehome::checkedDot() const
{
    const QList<QAbstractButton *> list = dots();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->isChecked())
            return i;
    }
    return -1;
}

// A pointer event as the application delivers it (its event filters first).
void tst_Pagehome::mouse(QWidget *to, QEvent::Type type, const QPoint &global)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, to->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void tst_Pagehome::showPage(int page)
{
    dots().at(page)->click();
    QCOMPARE(checkedDot(), page);
}

void tst_Pagehome::knobWalksTiles_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("right") << int(Qt::Key_Right);
    QTest::newRow("left") << int(Qt::Key_Left);
    QTest::newRow("down") << int(Qt::Key_Down);
}

// The knob walks every live tile of both pages and the status bar, the
// strip never takes it, and a tile on the other page is scrolled into view
// when it is reached.
void tst_Pagehome::knobWalksTiles()
{
    QFETCH(int, key);

    QStringList tiles;
    for (ZovPushButton *tile : window()->findChildren<ZovPushButton *>()) {
        if (tile->isEnabled() && strip()->isAncestorOf(tile))
            tiles << tile->objectName();
    }
    QCOMPARE(tiles.size(), canType() == 7 ? 12 : 11);
    const QStringList bar = KnobWalk::reachable(ZovWindowManager::getStatusBar());
    QVERIFY(KnobWalk::start(window()));

    QWidget *viewport = strip()->viewport();
    QStringList reached;
    for (int step = 0; step < 2 * (tiles.size() + bar.size()); ++step) {
        KnobWalk::sendKey(key);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (bar.contains(focus->objectName()))
            continue;
        QVERIFY2(tiles.contains(focus->objectName()), qPrintable(KnobWalk::focusName()));
        QCoreApplication::sendPostedEvents();
        const QRect seen(focus->mapTo(viewport, QPoint(0, 0)), focus->size());
        QVERIFY2(viewport->rect().contains(seen), qPrintable(focus->objectName()));
        // The strip rests on the tile's page, its dot lit.
        const int page = focus->mapTo(strip()->widget(), QPoint(focus->width() / 2, 0)).x() / window()->width();
        QScrollBar *scroll = strip()->horizontalScrollBar();
        QCOMPARE(scroll->value(), qMin(page * window()->width(), scroll->maximum()));
        QCOMPARE(checkedDot(), page);
        if (!reached.contains(focus->objectName()))
            reached << focus->objectName();
    }
    reached.sort();
    tiles.sort();
    QCOMPARE(reached, tiles);
}

void tst_Pagehome::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    app()->setTag(APP_TAG_CAN_TYPE, canType());
    if (androidAuto())
        app()->modeAppList = { 5, 13 };
    QVERIFY(install(QStringLiteral("Pagehome"), true));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QTRY_VERIFY(child(QStringLiteral("btnMusic")));
}

void tst_Pagehome::init()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window());
    showPage(0);
    ZovTest::clearStubLog();
}

// The tiles' sizes and spacing from 1280 pixels wide, the designed ones
// below; the strip below the status bar, whose style is translucent.
void tst_Pagehome::form()
{
    QWidget *w = window();
    QCOMPARE(w->objectName(), QStringLiteral("LauncherWindow"));
    QCOMPARE(w->size(), DialogTestScreen::size());
    QWidget *central = w->findChild<QWidget *>(QStringLiteral("centralWidget"));
    QVERIFY(central && central->layout());
    const QSize screen = DialogTestScreen::size();
    const float fit = qMin(1.0f, qMin(screen.width() / 1024.0f, screen.height() / 600.0f));
    QVERIFY(central->styleSheet().startsWith(QStringLiteral(
        "QPushButton{color:#fff;font-size:%1px;text-align:bottom;}"
        "#btnCarPlay{background-image: url(:/launcher/menu_carplay_u.png);}").arg(int(32 * fit))));
    QCOMPARE(central->layout()->objectName(), QStringLiteral("layoutMain"));
    QCOMPARE(central->layout()->contentsMargins(), QMargins(0, ZovWindowManager::getStatusBarHeight(), 0, 0));
    QCOMPARE(ZovWindowManager::getStatusBar()->styleSheet(),
             QStringLiteral("StatusBar{background:rgba(0, 0, 0, 100);border-bottom:0px;}"));

    // The designed sizes from 1024x600, the 1280-pixel-wide ones from 1280
    // pixels wide; below 1024x600 the form shrinks so a page is the screen.
    const bool large = screen.width() >= 1280;
    QSize tall = large ? QSize(297, 466) : QSize(238, 372);
    QSize small = large ? QSize(297, 226) : QSize(238, 181);
    if (fit < 1.0f) {
        const int width = (screen.width() - 2 * int(20 * fit) - 3 * int(10 * fit)) / 4;
        tall = QSize(width, int(372 * fit));
        small = QSize(width, int(181 * fit));
    }
    for (const char *name : { "btnCarPlay", "btnMirroring", "btnVideo" }) {
        auto *tile = child<ZovPushButton>(QString::fromLatin1(name));
        QVERIFY2(tile, name);
        QCOMPARE(tile->minimumSize(), tall);
        QVERIFY(tile->width() >= tall.width());
    }
    for (const char *name : { "btnRadio", "btnBluetooth", "btnMusic", "btnSetting", "btnPhoto", "btnAVin", "btnDVR" }) {
        auto *tile = child<ZovPushButton>(QString::fromLatin1(name));
        QVERIFY2(tile, name);
        QCOMPARE(tile->minimumSize(), small);
    }
    QCOMPARE(w->findChild<QHBoxLayout *>(QStringLiteral("layoutPage1"))->spacing(), large ? 16 : int(10 * fit));
    QCOMPARE(w->findChild<QHBoxLayout *>(QStringLiteral("layoutPage2"))->spacing(), large ? 16 : int(10 * fit));
    QCOMPARE(strip()->minimumSize(), large ? QSize(screen.width(), 470) : QSize(qMin(1024, screen.width()), int(378 * fit)));
    // A page is as wide as the screen (within a few pixels): the second
    // page's first tile starts where the screen's width does.
    const int secondPage = child(QStringLiteral("btnMirroring"))->mapTo(strip()->widget(), QPoint(0, 0)).x();
    QVERIFY2(qAbs(secondPage - (screen.width() + (large ? 20 : int(20 * fit)))) <= 6,
             qPrintable(QString::number(secondPage)));
    // Tiles whole inside the strip, the dots below it.
    QVERIFY(strip()->geometry().bottom() < dots().at(0)->mapTo(strip()->parentWidget(), QPoint(0, 0)).y());
    QVERIFY(strip()->mapTo(w, QPoint(0, strip()->height())).y() <= w->height());
    QVERIFY(strip()->widget() && strip()->widget()->layout());
    QCOMPARE(strip()->widget()->layout()->objectName(), QStringLiteral("layoutList"));
    // Swipes on wide screens, flicks below.
    QCOMPARE(w->findChild<FlickCharm *>() == nullptr, wide());
}

void tst_Pagehome::tileTitles_data()
{
    QTest::addColumn<QString>("name");

    QStringList names = { "btnCarPlay", androidAuto() ? "btnAndroidAuto" : "btnCarLife", "btnRadio",
                          "btnBluetooth", "btnMusic", "btnSetting", "btnMirroring", "btnVideo", "btnPhoto",
                          "btnAVin", "btnDVR" };
    if (canType() == 7)
        names << QStringLiteral("btnCarInfos");
    for (const QString &name : qAsConst(names))
        QTest::newRow(qPrintable(name)) << name;
}

// Shown, each tile's title has the pixel size of the screen, 32 from the
// designed 1024x600 on and scaled below it, and fits its tile.
void tst_Pagehome::tileTitles()
{
    QFETCH(QString, name);

    const int pixels = DialogTestScreen::forScreen({ { QSize(400, 240), 12 }, { QSize(800, 480), 25 },
                                                     { QSize(1024, 600), 32 }, { QSize(1280, 720), 32 } });
    QVERIFY(pixels);
    QCOMPARE(DialogTestScreen::titleFault(child<ZovPushButton>(name), pixels), QString());
}

void tst_Pagehome::tiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");
    QTest::addColumn<unsigned>("target");
    QTest::addColumn<QString>("seen");

    QTest::newRow("CarPlay") << "btnCarPlay" << "carplay" << 4u << "ZovCarPlay event 51001 1 4 0 0 ";
    QTest::newRow("radio") << "btnRadio" << "radio" << 6u << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("Bluetooth") << "btnBluetooth" << "bt" << 3u << "BlueTooth event 51001 1 3 0 0 ";
    QTest::newRow("music") << "btnMusic" << "music" << 2u << "Melodeck event 51001 1 2 0 0 ";
    QTest::newRow("settings") << "btnSetting" << "set" << 8u << "Setting event 51001 1 8 0 0 ";
    QTest::newRow("mirroring") << "btnMirroring" << "mirror" << 11u << "Panelcast event 51001 1 11 0 0 ";
    QTest::newRow("video") << "btnVideo" << "video" << 7u << "Cinevra event 51001 1 7 0 0 ";
    QTest::newRow("photos") << "btnPhoto" << "image" << 22u << "Photo event 51001 1 22 0 0 ";
    QTest::newRow("AV in") << "btnAVin" << "avin" << 9u << "Avin event 51001 1 9 0 0 ";
    QTest::newRow("DVR") << "btnDVR" << "dvr" << 23u << "DVR event 51001 1 23 0 0 ";
}

// A tap starts the tile's app from app 1; the tile carries the app's title
// and its picture.
void tst_Pagehome::tiles()
{
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(unsigned, target);
    QFETCH(QString, seen);

    QPushButton *tile = child(name);
    QVERIFY(tile);
    QCOMPARE(tile->text(), AppTitleFromAppId(target));
    QVERIFY(showsPicture(tile, QStringLiteral(":/launcher/menu_%1_u.png").arg(image)));
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));
}

// Android Auto with 13 in the mode-app list, else CarLife; a language change
// keeps its title matched to the app it starts.
void tst_Pagehome::phoneLink()
{
    const QString name = androidAuto() ? QStringLiteral("btnAndroidAuto") : QStringLiteral("btnCarLife");
    const unsigned target = androidAuto() ? 13 : 5;
    const QString seen = androidAuto() ? QStringLiteral("ZovCarAuto event 51001 1 13 0 0 ")
                                       : QStringLiteral("ZovCarLife event 51001 1 5 0 0 ");
    QVERIFY(!child(QStringLiteral("btnAndroidLink")));
    QPushButton *tile = child(name);
    QVERIFY(tile);
    QCOMPARE(tile->text(), AppTitleFromAppId(target));
    QVERIFY(showsPicture(tile, QStringLiteral(":/launcher/menu_%1_u.png")
                                   .arg(androidAuto() ? "auto" : "carlife")));
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));

    const QList<unsigned> apps = app()->modeAppList;
    const QString before = AppTitleFromAppId(target);
    AppendAppTitle(target, QStringLiteral("Linked Phone"));
    app()->modeAppList = androidAuto() ? QList<unsigned>() : QList<unsigned>{ 13 };
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(tile->text(), QStringLiteral("Linked Phone"));
    AppendAppTitle(target, before);
    app()->modeAppList = apps;
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
}

// Live only on CAN type 7; elsewhere an empty, disabled, transparent tile
// that stays empty after a language change.
void tst_Pagehome::vehicleTile()
{
    if (canType() == 7) {
        QPushButton *tile = child(QStringLiteral("btnCarInfos"));
        QVERIFY(tile && tile->isEnabled());
        QCOMPARE(tile->text(), AppTitleFromAppId(APP_ID_VEHICLE_INFO));
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(events(), QStringList(QStringLiteral("Axlenote event 51001 1 28 0 0 ")));
        return;
    }
    QVERIFY(!child(QStringLiteral("btnCarInfos")));
    QPushButton *tile = child(QStringLiteral("DisableButton"));
    QVERIFY(tile);
    QVERIFY(!tile->isEnabled());
    QCOMPARE(tile->text(), QString());
    QCOMPARE(tile->styleSheet(), QStringLiteral("background:transparent"));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(tile->text(), QString());
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(events(), QStringList());
}

// Two round dots; a click on one shows its page; a second skin load adds
// none.
void tst_Pagehome::pageDots()
{
    QCOMPARE(dots().size(), 2);
    const QString style = dots().at(0)->styleSheet();
    QVERIFY(style.contains(QStringLiteral("width:12px;height:12px;image:none;border-radius:6px;")));
    QCOMPARE(dots().at(0)->minimumSize(), QSize(12, 12));
    QCOMPARE(dots().at(0)->focusPolicy(), Qt::NoFocus);

    QScrollBar *bar = strip()->horizontalScrollBar();
    showPage(1);
    QCOMPARE(bar->value(), qMin(window()->width(), bar->maximum()));
    QVERIFY(bar->value() > 0);
    showPage(0);
    QCOMPARE(bar->value(), 0);

    QVERIFY(QMetaObject::invokeMethod(window(), "onLoadUiSkin"));
    QCOMPARE(dots().size(), 2);
    QCOMPARE(window()->findChildren<QRadioButton *>().size(), 2);
}

void tst_Pagehome::swipePaging_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("expected");

    QTest::newRow("251 left: next page") << 0 << -251 << 1;
    QTest::newRow("250 left: no turn") << 0 << -250 << 0;
    QTest::newRow("left on the last page") << 1 << -400 << 1;
    QTest::newRow("251 right: previous page") << 1 << 251 << 0;
    QTest::newRow("right on the first page") << 0 << 400 << 0;
}

// Wider than 1024 pixels: the summed move of a swipe over a tile turns the
// page past 250 pixels; the tile under the finger is not clicked.
void tst_Pagehome::swipePaging()
{
    if (!wide())
        QSKIP("swipe paging is for screens wider than 1024 pixels");
    QFETCH(int, page);
    QFETCH(int, move);
    QFETCH(int, expected);

    showPage(page);
    QPushButton *tile = child(page == 0 ? QStringLiteral("btnRadio") : QStringLiteral("btnPhoto"));
    const QPoint start = tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() / 2)) + QPoint(move < 0 ? 100 : -100, 0);
    mouse(tile, QEvent::MouseButtonPress, start);
    for (int step = 1; step <= 4; ++step)
        mouse(tile, QEvent::MouseMove, start + QPoint(move * step / 4, 0));
    mouse(tile, QEvent::MouseButtonRelease, start + QPoint(move, 0));

    QCOMPARE(checkedDot(), expected);
    QScrollBar *bar = strip()->horizontalScrollBar();
    QCOMPARE(bar->value(), expected == 0 ? 0 : qMin(window()->width(), bar->maximum()));
    QVERIFY(!tile->isDown());
    QTest::qWait(20);
    if (expected != page)
        QCOMPARE(events(), QStringList());
}

// Up to 1024 pixels wide: a flick comes to rest on a page boundary and
// the dot of that page lights.
void tst_Pagehome::flickPaging()
{
    if (wide())
        QSKIP("kinetic paging is for screens up to 1024 pixels wide");
    QScrollBar *bar = strip()->horizontalScrollBar();
    QWidget *viewport = strip()->viewport();
    const int pageStep = window()->width();
    const QPoint start = viewport->mapToGlobal(QPoint(viewport->width() - 100, 100));

    for (int direction : { -1, 1 }) {
        mouse(viewport, QEvent::MouseButtonPress, start);
        for (int step = 1; step <= 6; ++step) {
            QTest::qWait(10);
            mouse(viewport, QEvent::MouseMove, start + QPoint(direction * step * 60, 0));
        }
        mouse(viewport, QEvent::MouseButtonRelease, start + QPoint(direction * 360, 0));
        const int page = direction < 0 ? 1 : 0;
        QTRY_COMPARE(checkedDot(), page);
        QTRY_COMPARE(bar->value(), qMin(page * pageStep, bar->maximum()));
    }
}

void tst_Pagehome::screenshot()
{
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Pagehome-page1"));
    showPage(1);
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Pagehome-page2"));
}

ZOV_TEST_MAIN(tst_Pagehome)
#include "tst_Pagehome.moc"
