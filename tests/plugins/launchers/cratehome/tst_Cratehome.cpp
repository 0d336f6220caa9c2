#include "../LauncherTest.h"

#include "FlickCharm.h"
#include "StatusBar.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QPixmap>

using namespace LauncherTest;

// The box launcher on one screen (ZOV_TEST_SCREEN): the row's geometry, the
// tiles of the main and the media row, taps per id range, reordering by the
// key box, icon events, the focus look on key presses only while the
// launcher is the active window, the status bar's looks, and screenshots.
class tst_Cratehome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rowGeometry();
    void skinBundle();
    void mainRowFollowsModeApps_data();
    void mainRowFollowsModeApps();
    void rowSwitches();
    void taps_data();
    void taps();
    void tapByTouch();
    void reorder_data();
    void reorder();
    void iconEvents();
    void mediaRoundTrip_data();
    void mediaRoundTrip();
    void pressedTileResetOnRelease();
    void focusLookOnlyWhileActive();
    void statusBarLooks();
    void screenshot();

private:
    ZovListView *list() const { return window()->findChild<ZovListView *>(QStringLiteral("listviewMain")); }
    QAbstractItemModel *model() const { return list()->model(); }
    QList<unsigned> row() const;
    int rowOf(unsigned appId) const;
    void tap(unsigned appId);
    void showMainRow(const QList<unsigned> &modeApps);
    // The main row of the mode-app list { 13 } without added tiles, in its
    // own order.
    void plainMainRow();
    // "add <id>", "remove <id>" (icon events) or "order <id>..." (the box's
    // order notice).
    void apply(const QStringList &steps);
    // The tile as drawn shows its normal (false) or pressed (true) picture.
    bool showsPicture(int row, bool pressed) const;
};

QList<unsigned> tst_Cratehome::row() const
{
    QList<unsigned> ids;
    for (int r = 0; r < model()->rowCount(); ++r)
        ids << model()->index(r, 0).data(35).toUInt();
    return ids;
}

int tst_Cratehome::rowOf(unsigned appId) const
{
    return row().indexOf(appId);
}

void tst_Cratehome::tap(unsigned appId)
{
    const int r = rowOf(appId);
    QVERIFY2(r >= 0, qPrintable(QString::number(appId)));
    QVERIFY(QMetaObject::invokeMethod(window(), "onItemClicked",
                                      Q_ARG(QModelIndex, model()->index(r, 0))));
}

// Back to the main row as the given mode-app list makes it (through the
// media row's back tile).
void tst_Cratehome::showMainRow(const QList<unsigned> &modeApps)
{
    app()->modeAppList = modeApps;
    if (rowOf(205) < 0)
        tap(APP_ID_MEDIA);
    tap(205);
}

void tst_Cratehome::plainMainRow()
{
    showMainRow({ 13 });
    for (unsigned id : { 600, 601 })
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, id);
    apply({ QStringLiteral("order 4 13 11 24 8") });
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 8 }));
}

void tst_Cratehome::apply(const QStringList &steps)
{
    for (const QString &step : steps) {
        QStringList words = step.split(QLatin1Char(' '));
        const QString what = words.takeFirst();
        if (what == QLatin1String("add")) {
            send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, words.value(0).toUInt(), 0,
                 QStringLiteral(":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png"));
        } else if (what == QLatin1String("remove")) {
            send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, words.value(0).toUInt());
        } else {
            QVariantList ids;
            for (const QString &id : words)
                ids << id.toUInt();
            send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_LAUNCHER_APP_ORDER, 0,
                 QString(), ids);
        }
    }
}

bool tst_Cratehome::showsPicture(int r, bool pressed) const
{
    const QModelIndex index = model()->index(r, 0);
    const auto *picture = static_cast<const QPixmap *>(index.data(pressed ? 34 : 33).value<void *>());
    if (!picture || picture->isNull())
        return false;
    const QImage want = picture->toImage().convertToFormat(QImage::Format_RGB32);
    list()->scrollTo(index);
    const QImage shown = list()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect rect = list()->visualRect(index);
    for (const QPoint &at : { QPoint(want.width() / 2, 12), QPoint(12, want.height() / 2) }) {
        if (shown.pixel(rect.topLeft() + at) != want.pixel(at))
            return false;
    }
    return true;
}

void tst_Cratehome::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(install(QStringLiteral("Cratehome")));
    QVERIFY(app()->loadPlugin(800, QStringLiteral("StubA")));
    app()->modeAppList = { 2, 13, 29 };
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QTRY_VERIFY(list());
    QCOMPARE(app()->getMainWindow(), window());
    // Android Auto before HiCar when the list holds both.
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 8 }));
}

// The launcher in front again after the apps a test started.
void tst_Cratehome::init()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window());
    ZovTest::clearStubLog();
}

// Tiles of the screen class, as many columns as fit with the margin no wider
// than the spacing around a tile; the row centred vertically; the flick and
// key steps one tile pitch.
void tst_Cratehome::rowGeometry()
{
    struct Expect { QSize tile; QRect geometry; int spacing; };
    const QMap<QString, Expect> expected = {
        { "400x240", { QSize(86, 145), QRect(4, 41, 392, 157), 6 } },
        { "800x480", { QSize(172, 290), QRect(8, 83, 784, 314), 12 } },
        { "1024x600", { QSize(220, 338), QRect(10, 116, 1004, 368), 15 } },
        { "1280x480", { QSize(172, 290), QRect(12, 56, 1256, 368), 39 } },
        { "1280x720", { QSize(220, 338), QRect(12, 176, 1256, 368), 15 } },
    };
    const QSize screen = DialogTestScreen::size();
    const QString key = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    QVERIFY2(expected.contains(key), qPrintable(key));
    const Expect e = expected.value(key);

    ZovListView *view = list();
    QCOMPARE(window()->size(), screen);
    QCOMPARE(view->geometry(), e.geometry);
    QCOMPARE(view->spacing(), e.spacing);
    QCOMPARE(view->itemMoveSize(), e.tile.width() + 2 * e.spacing);
    QCOMPARE(view->autoScrollMargin(), e.tile.width() + 2 * e.spacing);
    QCOMPARE(view->visualRect(model()->index(0, 0)).size(), e.tile);
    QCOMPARE(view->visualRect(model()->index(1, 0)).left() - view->visualRect(model()->index(0, 0)).left(),
             e.tile.width() + 2 * e.spacing);
    QCOMPARE(view->flow(), QListView::LeftToRight);
    // A flick comes to rest on a tile boundary.
    auto *charm = window()->findChild<FlickCharm *>();
    QVERIFY(charm && charm->flickData(view));
    QCOMPARE(charm->flickData(view)->adjustPoint, QPoint(e.tile.width() + 2 * e.spacing, 0));
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// No bundle of the launcher's own: the box skin, whose pictures the tiles show.
void tst_Cratehome::skinBundle()
{
    const QString bundle = window()->getResourceName();
    QVERIFY2(bundle.startsWith(ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Cratehome-"))),
             qPrintable(bundle));
    QVERIFY(QFile::exists(bundle));
    QVERIFY(showsPicture(0, false));
    const auto *carplay = static_cast<const QPixmap *>(model()->index(0, 0).data(33).value<void *>());
    const QImage want(QStringLiteral(":/launcher/carplay_di_n.png"));
    QCOMPARE(carplay->toImage().convertToFormat(want.format()), want);
}

void tst_Cratehome::mainRowFollowsModeApps_data()
{
    QTest::addColumn<QList<unsigned>>("modeApps");
    QTest::addColumn<unsigned>("phoneLink");

    QTest::newRow("none") << QList<unsigned>{} << 5u;
    QTest::newRow("HiCar") << QList<unsigned>{ 2, 29 } << 29u;
    QTest::newRow("Android Auto") << QList<unsigned>{ 13 } << 13u;
    QTest::newRow("both") << QList<unsigned>{ 29, 13 } << 13u;
    QTest::newRow("CarLife listed") << QList<unsigned>{ 5, 6 } << 5u;
}

void tst_Cratehome::mainRowFollowsModeApps()
{
    QFETCH(QList<unsigned>, modeApps);
    QFETCH(unsigned, phoneLink);

    showMainRow(modeApps);
    QCOMPARE(row(), (QList<unsigned>{ 4, phoneLink, 11, 24, 8 }));
    QCOMPARE(events(), QStringList());
}

// The media tile shows the media row, its back tile the main row again; each
// time the first tile becomes the current one.
void tst_Cratehome::rowSwitches()
{
    showMainRow({ 13 });
    list()->setCurrentIndex(model()->index(3, 0));
    tap(APP_ID_MEDIA);
    QCOMPARE(row(), (QList<unsigned>{ 2, 7, 3, 18, 205 }));
    QCOMPARE(list()->currentIndex().row(), 0);
    list()->setCurrentIndex(model()->index(4, 0));
    tap(205);
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 8 }));
    QCOMPARE(list()->currentIndex().row(), 0);
    QCOMPARE(events(), QStringList());
}

void tst_Cratehome::taps_data()
{
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QString>("seen");

    QTest::newRow("4 CarPlay") << 4u << "ZovCarPlay event 51001 10 4 0 0 ";
    QTest::newRow("8 settings") << 8u << "Setting event 51001 10 8 0 0 ";
    QTest::newRow("2 music, media row") << 2u << "Melodeck event 51001 10 2 0 0 ";
    QTest::newRow("18 AV in, media row") << 18u << "Avin event 51001 10 18 0 0 ";
    QTest::newRow("510 last direct") << 510u << "";
    QTest::newRow("513 first MCU sub-app") << 513u << "Pelmora event 51001 10 401 513 0 ";
    QTest::newRow("766 last MCU sub-app") << 766u << "Pelmora event 51001 10 401 766 0 ";
    QTest::newRow("769 first CAN sub-app") << 769u << "Kanvio event 51001 10 400 769 0 ";
    QTest::newRow("1022 last CAN sub-app") << 1022u << "Kanvio event 51001 10 400 1022 0 ";
    QTest::newRow("511") << 511u << "";
    QTest::newRow("512") << 512u << "";
    QTest::newRow("767") << 767u << "";
    QTest::newRow("768") << 768u << "";
    QTest::newRow("1023") << 1023u << "";
    QTest::newRow("70000") << 70000u << "";
}

// Ids not in the row come as icon events first.
void tst_Cratehome::taps()
{
    QFETCH(unsigned, appId);
    QFETCH(QString, seen);

    showMainRow({ 13 });
    if (appId == 2 || appId == 18)
        tap(APP_ID_MEDIA);
    const bool added = rowOf(appId) < 0;
    if (added)
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, appId, 0, QStringLiteral("a,b"));
    ZovTest::clearStubLog();
    tap(appId);
    QCOMPARE(events(), seen.isEmpty() ? QStringList() : QStringList(seen));
    if (added)
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, appId);
}

// A finger on a tile: the same start as the tap handler.
void tst_Cratehome::tapByTouch()
{
    showMainRow({ 13 });
    ZovTest::clearStubLog();
    const QPoint at = list()->visualRect(model()->index(0, 0)).center();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(events(), QStringList("ZovCarPlay event 51001 10 4 0 0 "));
}

void tst_Cratehome::reorder_data()
{
    QTest::addColumn<QVariantList>("wanted");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<QList<unsigned>>("result");
    QTest::addColumn<unsigned>("source");

    const quint64 order = APP_NOTIFY_LAUNCHER_APP_ORDER;
    QTest::newRow("unknown id dropped") << QVariantList{ 8, 99, 4 } << order
                                        << QList<unsigned>{ 8, 4, 13, 11, 24 } << 401u;
    QTest::newRow("repeated id placed once") << QVariantList{ 8, 8, 4 } << order
                                             << QList<unsigned>{ 8, 4, 13, 11, 24 } << 401u;
    QTest::newRow("repeated, apart") << QVariantList{ 11, 4, 11, 24 } << order
                                     << QList<unsigned>{ 11, 4, 24, 13, 8 } << 401u;
    QTest::newRow("whole row reversed") << QVariantList{ 8, 24, 11, 13, 4 } << order
                                        << QList<unsigned>{ 8, 24, 11, 13, 4 } << 401u;
    QTest::newRow("texts: numbers kept") << QVariantList{ QStringLiteral("abc"), QStringLiteral("11") } << order
                                         << QList<unsigned>{ 11, 4, 13, 24, 8 } << 401u;
    QTest::newRow("only unknown ids") << QVariantList{ 99, 100 } << order
                                      << QList<unsigned>{ 4, 13, 11, 24, 8 } << 401u;
    QTest::newRow("empty") << QVariantList{} << order << QList<unsigned>{ 4, 13, 11, 24, 8 } << 401u;
    QTest::newRow("other notice") << QVariantList{ 8, 4 } << quint64(0x5024)
                                  << QList<unsigned>{ 4, 13, 11, 24, 8 } << 401u;
    // Whoever sends it: the notice is not filtered on its source.
    QTest::newRow("from another app") << QVariantList{ 24, 4 } << order
                                      << QList<unsigned>{ 24, 4, 13, 11, 8 } << 1u;
}

// The key box's wanted order from the MCU plugin (401), on the main row.
void tst_Cratehome::reorder()
{
    QFETCH(QVariantList, wanted);
    QFETCH(quint64, code);
    QFETCH(QList<unsigned>, result);
    QFETCH(unsigned, source);

    plainMainRow();
    send(source, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, code, 0, QString(), wanted);
    QCOMPARE(row(), result);
    // Every tile once, with its own picture.
    for (int r = 0; r < result.size(); ++r)
        QVERIFY(showsPicture(r, false));
    plainMainRow();
}

// An adapter's sub-app: added before the settings tile, with its pictures;
// tapped, it goes to the MCU plugin; removed by id; added to the row shown.
void tst_Cratehome::iconEvents()
{
    showMainRow({ 13 });
    // Some adapters remove their id just before adding it.
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 600);
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 600, 0,
         QStringLiteral(":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png"));
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 600, 8 }));
    QVERIFY(showsPicture(4, false));
    const auto *normal = static_cast<const QPixmap *>(model()->index(4, 0).data(33).value<void *>());
    const QImage want(QStringLiteral(":/launcher/mycar_di_n.png"));
    QCOMPARE(normal->toImage().convertToFormat(want.format()), want);
    QCOMPARE(model()->index(4, 0).data().toString(), AppTitleFromAppId(600));

    ZovTest::clearStubLog();
    tap(600);
    QCOMPARE(events(), QStringList("Pelmora event 51001 10 401 600 0 "));

    // A second sub-app of the CAN plugin, still before settings.
    send(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 800, 0, QStringLiteral("a,b"));
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 600, 800, 8 }));
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 600);
    send(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 800);
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 8 }));

    // While the media row is shown: added to the main row behind it.
    tap(APP_ID_MEDIA);
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 600, 0, QStringLiteral("a,b"));
    QCOMPARE(row(), (QList<unsigned>{ 2, 7, 3, 18, 205 }));
    tap(205);
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 600, 8 }));
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 600);
}

void tst_Cratehome::mediaRoundTrip_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("onMediaRow");
    QTest::addColumn<QList<unsigned>>("modeApps");
    QTest::addColumn<QList<unsigned>>("mainRow");

    QTest::newRow("tile added before") << QStringList{ "add 600" } << QStringList{}
                                       << QList<unsigned>{ 13 } << QList<unsigned>{ 4, 13, 11, 24, 600, 8 };
    QTest::newRow("order before") << QStringList{ "add 600", "order 600 8 4" } << QStringList{}
                                  << QList<unsigned>{ 13 } << QList<unsigned>{ 600, 8, 4, 13, 11, 24 };
    QTest::newRow("tile added on the media row") << QStringList{} << QStringList{ "add 600" }
                                                 << QList<unsigned>{ 13 } << QList<unsigned>{ 4, 13, 11, 24, 600, 8 };
    QTest::newRow("tile removed on the media row") << QStringList{ "add 600", "add 601" } << QStringList{ "remove 600" }
                                                   << QList<unsigned>{ 13 } << QList<unsigned>{ 4, 13, 11, 24, 601, 8 };
    QTest::newRow("order on the media row") << QStringList{ "add 600" } << QStringList{ "order 600 8 4" }
                                            << QList<unsigned>{ 13 } << QList<unsigned>{ 600, 8, 4, 13, 11, 24 };
    // Only the phone link follows the mode-app list, in its place.
    QTest::newRow("HiCar now") << QStringList{ "add 600", "order 600 8 4" } << QStringList{}
                               << QList<unsigned>{ 29 } << QList<unsigned>{ 600, 8, 4, 29, 11, 24 };
    QTest::newRow("CarLife now") << QStringList{ "add 600" } << QStringList{ "order 11 13" }
                                 << QList<unsigned>{ 6 } << QList<unsigned>{ 11, 5, 4, 24, 600, 8 };
}

// The media row and back: the main row as it was, with the tiles and the
// order that came before or while the media row was shown.
void tst_Cratehome::mediaRoundTrip()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, onMediaRow);
    QFETCH(QList<unsigned>, modeApps);
    QFETCH(QList<unsigned>, mainRow);

    plainMainRow();
    apply(before);
    tap(APP_ID_MEDIA);
    apply(onMediaRow);
    app()->modeAppList = modeApps;
    QCOMPARE(row(), (QList<unsigned>{ 2, 7, 3, 18, 205 }));
    tap(205);
    QCOMPARE(row(), mainRow);
    QCOMPARE(list()->currentIndex().row(), 0);
    const QImage want(QStringLiteral(":/launcher/mycar_di_n.png"));
    for (unsigned id : { 600, 601 }) {
        if (rowOf(id) < 0)
            continue;
        const auto *normal = static_cast<const QPixmap *>(model()->index(rowOf(id), 0).data(33).value<void *>());
        QVERIFY(normal);
        QCOMPARE(normal->toImage().convertToFormat(want.format()), want);
    }
    plainMainRow();
}

void tst_Cratehome::pressedTileResetOnRelease()
{
    showMainRow({ 13 });
    QApplication::setActiveWindow(ZovWindowManager::instance());
    QTRY_VERIFY(window()->isActiveWindow());
    const QPoint at = list()->visualRect(model()->index(1, 0)).center();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(showsPicture(1, true));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(showsPicture(1, false));
}

// Arrow keys (and Launch5/Launch6) give the focused tile its pressed picture,
// but only while the launcher is the active window.
void tst_Cratehome::focusLookOnlyWhileActive()
{
    showMainRow({ 13 });
    // Hidden, the launcher does not watch the keys.
    QApplication::setActiveWindow(ZovWindowManager::instance());
    window()->setRealVisible(false);
    QTest::keyClick(ZovWindowManager::instance(), Qt::Key_Right);
    window()->setRealVisible(true);

    QWidget other;
    other.resize(100, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!window()->isActiveWindow());
    QTest::keyClick(&other, Qt::Key_Left);
    QTest::keyClick(&other, Qt::Key_Launch5);

    QApplication::setActiveWindow(ZovWindowManager::instance());
    QTRY_VERIFY(window()->isActiveWindow());
    list()->setFocus();
    QTRY_VERIFY(list()->hasFocus());
    list()->setCurrentIndex(model()->index(2, 0));
    QVERIFY(showsPicture(2, false));
    QVERIFY(showsPicture(1, false));

    // A key the filter does not look at.
    QTest::keyClick(list(), Qt::Key_A);
    QVERIFY(showsPicture(2, false));

    QTest::keyClick(list(), Qt::Key_Launch6);
    const int current = list()->currentIndex().row();
    QVERIFY(showsPicture(current, true));
    for (int r = 0; r < model()->rowCount(); ++r) {
        if (r != current)
            QVERIFY(showsPicture(r, false));
    }
}

// Transparent while the launcher is shown, without home and back; the
// plain bar again when it is hidden.
void tst_Cratehome::statusBarLooks()
{
    StatusBar *bar = ZovWindowManager::getStatusBar();
    QVERIFY(bar);
    const QString transparent = QStringLiteral(
        "StatusBar{background:rgba(0, 0, 0, 0);border-bottom:2px solid rgba(0,0,0,0);}"
        "QWidget{color:rgba(0,0,0,0)}");
    QCOMPARE(bar->styleSheet(), transparent);
    window()->setRealVisible(false);
    QVERIFY(bar->styleSheet().startsWith(QStringLiteral("StatusBar{background:rgba(0, 0, 0, 100);")));
    QVERIFY(bar->styleSheet().contains(QStringLiteral("rgba(100, 100, 100, 180)")));
    QVERIFY(bar->styleSheet().endsWith(QStringLiteral("QPushButton,QPushButton:pressed{border-image:none;}")));
    window()->setRealVisible(true);
    QCOMPARE(bar->styleSheet(), transparent);
}

void tst_Cratehome::screenshot()
{
    showMainRow({ 13 });
    list()->clearFocus();
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Cratehome"));
    tap(APP_ID_MEDIA);
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Cratehome-media"));
}

ZOV_TEST_MAIN(tst_Cratehome)
#include "tst_Cratehome.moc"
