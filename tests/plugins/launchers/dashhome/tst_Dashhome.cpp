#include "../LauncherTest.h"

#include "ZovWindowManager.h"

#include <QTest>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace LauncherTest;

// The grid launcher on one screen (ZOV_TEST_SCREEN) and one CAN box set-up
// (ZOV_TEST_CAN "type,subtype"): the form the window height picks, its
// sizes and spacings, every tile on the screen or reached by scrolling, the
// buttons' targets and pictures, the multi-purpose button, the icon messages
// that change nothing, and a screenshot.
class tst_Dashhome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void form();
    void tilesOnScreen();
    void buttons_data();
    void buttons();
    void multiPurposeButton();
    void iconMessagesChangeNothing();
    void screenshot();

private:
    static bool tallForm() { return DialogTestScreen::size().height() >= 720; }
    // The 1280x480 form's designed value; half of it on the 400x240 class.
    static int scaled(int designed)
    {
        return DialogTestScreen::size() == QSize(400, 240) ? designed / 2 : designed;
    }
    // The pictures of the screens below 600 lines are drawn at the tiles' sizes.
    static bool picturesFitTiles() { return DialogTestScreen::size().height() < 600; }
    static unsigned canType() { return qEnvironmentVariable("ZOV_TEST_CAN", "0,0").section(',', 0, 0).toUInt(); }
    static unsigned canSubType() { return qEnvironmentVariable("ZOV_TEST_CAN", "0,0").section(',', 1, 1).toUInt(); }
    QPushButton *button(const QString &name) const { return window()->findChild<QPushButton *>(name); }
    // The button as drawn, beside the skin picture its style sheet names.
    static bool showsPicture(QPushButton *button, const QString &picture);
};

bool tst_Dashhome::showsPicture(QPushButton *button, const QString &picture)
{
    const QImage want = QImage(picture).convertToFormat(QImage::Format_RGB32);
    if (want.isNull())
        return false;
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A picture larger than its button is shown from its top-left corner,
    // inside the button's frame (a few pixels).
    for (int frame = 0; frame <= 4; ++frame) {
        bool all = true;
        for (const QPoint &at : { QPoint(8, 8), QPoint(30, 30), QPoint(button->width() - 12, button->height() - 12) })
            all = all && shown.pixel(at) == want.pixel(at - QPoint(frame, frame));
        if (all)
            return true;
    }
    return false;
}

void tst_Dashhome::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               QStringLiteral("CanSubType=%1\n").arg(canSubType()).toUtf8()));
    app()->setTag(APP_TAG_CAN_TYPE, canType());
    QVERIFY(install(QStringLiteral("Dashhome")));
    // Sub-app 769 has no plugin name: a recording stub stands there.
    QVERIFY(app()->loadPlugin(769, QStringLiteral("StubA")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QTRY_VERIFY(button(QStringLiteral("btnMusic")));
    QCOMPARE(app()->getMainWindow(), window());
}

// The launcher in front again after the apps a test started.
void tst_Dashhome::init()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window());
    ZovTest::clearStubLog();
}

// The 720-pixel form on 1280x720, the 1280x480 form below, with the sizes,
// spacings and margins of each; the main layout on the central widget, the
// page row in the scroll area.
void tst_Dashhome::form()
{
    QWidget *w = window();
    QCOMPARE(w->objectName(), tallForm() ? QStringLiteral("LauncherWindow")
                                         : QStringLiteral("LauncherWindow_1280x480"));
    QCOMPARE(w->size(), DialogTestScreen::size());
    QCOMPARE(w->windowTitle(), QStringLiteral("Launcher"));
    QWidget *central = w->findChild<QWidget *>(QStringLiteral("centralWidget"));
    QVERIFY(central);
    QVERIFY(central->styleSheet().startsWith(
        QStringLiteral("QPushButton{color:#fff;font-size:32px;text-align:bottom;}"
                       "#btnCarPlay{background-image: url(:/launcher/menu_carplay_u.png);}"
                       "#btnCarPlay:pressed{background-image: url(:/launcher/menu_carplay_d.png);}")));

    auto *layoutMain = central->layout();
    QVERIFY(layoutMain);
    QCOMPARE(layoutMain->objectName(), QStringLiteral("layoutMain"));
    const int top = ZovWindowManager::getStatusBarHeight() + (tallForm() ? 40 : scaled(50));
    QVERIFY(ZovWindowManager::getStatusBarHeight() > 0);
    QCOMPARE(layoutMain->contentsMargins(),
             tallForm() ? QMargins(80, top, 80, 0) : QMargins(scaled(20), top, scaled(20), 0));
    QCOMPARE(layoutMain->spacing(), 0);

    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(scroll);
    QCOMPARE(scroll->focusPolicy(), Qt::NoFocus);
    QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(scroll->widget() && scroll->widget()->layout());
    QCOMPARE(scroll->widget()->layout()->objectName(), QStringLiteral("layoutList"));
    QVERIFY(scroll->widget()->isAncestorOf(w->findChild<QWidget *>(QStringLiteral("layoutPageWidget1"))));
    if (tallForm())
        QCOMPARE(scroll->height(), 570);
    else
        QVERIFY(scroll->height() >= scaled(320));
    QCOMPARE(scroll->y(), top);

    auto *row = w->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(row);
    QCOMPARE(row->spacing(), tallForm() ? 34 : scaled(24));

    // Columns in order, each with its buttons and spacing.
    struct Column { const char *layout; int spacing; QStringList buttons; };
    const QString multi = canType() == 7 || (canType() == 3 && canSubType() == 1)
        ? QStringLiteral("btnCarInfos") : QStringLiteral("btnDoziDeve");
    const QList<Column> columns = tallForm()
        ? QList<Column>{
              { "verticalLayout", 40, { "btnCarPlay", "btnCarLife" } },
              { "verticalLayout_2", 40, { "btnMusic", "btnBluetooth", "btnPhoto" } },
              { "verticalLayout_3", 40, { "btnSetting", "btnAVin", multi } },
              { "verticalLayout_4", 40, { "btnRadio", "btnMirroring", "btnVideo" } } }
        : QList<Column>{
              { "verticalLayout_7", 30, { "btnCarLife", "btnBluetooth" } },
              { "verticalLayout", 40, { "btnCarPlay" } },
              { "verticalLayout_5", 30, { "btnSetting", "btnMusic" } },
              { "verticalLayout_8", 30, { "btnRadio", multi } },
              { "verticalLayout_2", 30, { "btnPhoto", "btnMirroring" } },
              { "verticalLayout_3", 30, { "btnVideo", "btnAVin" } } };
    QCOMPARE(row->count(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(c)->layout());
        QVERIFY(column);
        QCOMPARE(column->objectName(), QString::fromLatin1(columns.at(c).layout));
        QCOMPARE(column->spacing(), tallForm() ? columns.at(c).spacing : scaled(columns.at(c).spacing));
        QCOMPARE(column->count(), columns.at(c).buttons.size());
        for (int b = 0; b < column->count(); ++b) {
            QWidget *widget = column->itemAt(b)->widget();
            QVERIFY(widget);
            QCOMPARE(widget->objectName(), columns.at(c).buttons.at(b));
            QCOMPARE(static_cast<QPushButton *>(widget)->text(), QString());
            QSize size = tallForm() ? QSize(180, 160) : QSize(scaled(157), scaled(142));
            if (widget->objectName() == QLatin1String("btnCarPlay"))
                size = tallForm() ? QSize(456, 364) : QSize(scaled(293), scaled(318));
            else if (widget->objectName() == QLatin1String("btnCarLife") && tallForm())
                size = QSize(456, 160);
            QCOMPARE(widget->size(), size);
            QCOMPARE(widget->minimumSize(), size);
            QCOMPARE(widget->maximumSize(), size);
        }
    }
}

// Every tile lies on the screen below the status bar; the page scrolls
// sideways with its bar on the screen, and scrolled to its end the last
// tile shows whole.
void tst_Dashhome::tilesOnScreen()
{
    ZovMainWindow *w = window();
    const QRect content = w->contentGeometry();
    QCOMPARE(content.top(), ZovWindowManager::getStatusBarHeight());
    auto *page = w->findChild<QWidget *>(QStringLiteral("layoutPageWidget1"));
    QVERIFY(page);
    const QList<QPushButton *> tiles = page->findChildren<QPushButton *>();
    QCOMPARE(tiles.size(), 11);
    QPushButton *last = nullptr;
    for (QPushButton *tile : tiles) {
        const QRect at(tile->mapTo(w, QPoint(0, 0)), tile->size());
        QVERIFY2(at.top() >= content.top() && at.bottom() <= content.bottom(),
                 qPrintable(tile->objectName()));
        if (!last || tile->x() + tile->width() > last->x() + last->width())
            last = tile;
    }

    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(scroll);
    QScrollBar *bar = scroll->horizontalScrollBar();
    if (bar->isVisible())
        QVERIFY(content.contains(QRect(bar->mapTo(w, QPoint(0, 0)), bar->size())));
    // A page wider than the screen scrolls.
    if (page->width() > w->width())
        QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const QRect seen(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    const bool whole = scroll->viewport()->rect().contains(seen)
        && content.contains(QRect(last->mapTo(w, QPoint(0, 0)), last->size()));
    bar->setValue(0);
    QVERIFY2(whole, qPrintable(last->objectName()));
}

void tst_Dashhome::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("seen");

    QTest::newRow("CarPlay") << "btnCarPlay" << "carplay" << "ZovCarPlay event 51001 1 4 0 0 ";
    QTest::newRow("CarLife") << "btnCarLife" << "carlife" << "ZovCarLife event 51001 1 5 0 0 ";
    QTest::newRow("music") << "btnMusic" << "music" << "Melodeck event 51001 1 2 0 0 ";
    QTest::newRow("Bluetooth") << "btnBluetooth" << "bt" << "BlueTooth event 51001 1 3 0 0 ";
    QTest::newRow("photos") << "btnPhoto" << "image" << "Photo event 51001 1 22 0 0 ";
    QTest::newRow("settings") << "btnSetting" << "set" << "Setting event 51001 1 8 0 0 ";
    QTest::newRow("AV in") << "btnAVin" << "avin" << "Avin event 51001 1 9 0 0 ";
    QTest::newRow("radio") << "btnRadio" << "radio" << "Tunerix event 51001 1 6 0 0 ";
    QTest::newRow("mirroring") << "btnMirroring" << "mirror" << "Panelcast event 51001 1 11 0 0 ";
    QTest::newRow("video") << "btnVideo" << "video" << "Cinevra event 51001 1 7 0 0 ";
}

// A click starts the button's app (from app 1); the button shows its
// normal picture, and the pressed one while held.
void tst_Dashhome::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(QString, seen);

    QPushButton *b = button(name);
    QVERIFY(b);
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/menu_%1_u.png").arg(image)));
    // The whole picture shows on its tile.
    if (picturesFitTiles())
        QCOMPARE(QImage(QStringLiteral(":/launcher/menu_%1_u.png").arg(image)).size(), b->size());
    b->setDown(true);
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/menu_%1_d.png").arg(image)));
    b->setDown(false);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));
}

// Its name, pictures and target follow the CAN box set-up: vehicle
// information on CAN type 7 (app 28) and on type 3 with sub-type 1 (the CAN
// plugin's sub-app 769); the steering-wheel key learning otherwise.
void tst_Dashhome::multiPurposeButton()
{
    const bool vehicle = canType() == 7 || (canType() == 3 && canSubType() == 1);
    QPushButton *b = button(vehicle ? QStringLiteral("btnCarInfos") : QStringLiteral("btnDoziDeve"));
    QVERIFY(b);
    QVERIFY(!button(vehicle ? QStringLiteral("btnDoziDeve") : QStringLiteral("btnCarInfos")));
    const QString image = vehicle ? QStringLiteral("car") : QStringLiteral("fklearn");
    QVERIFY(showsPicture(b, QStringLiteral(":/launcher/menu_%1_u.png").arg(image)));
    if (picturesFitTiles())
        QCOMPARE(QImage(QStringLiteral(":/launcher/menu_%1_u.png").arg(image)).size(), b->size());

    QTest::mouseClick(b, Qt::LeftButton);
    QString seen = QStringLiteral("Setting event 51009 10 8 4101 0 ");   // 0x1005
    if (canType() == 3 && canSubType() == 1)
        seen = QStringLiteral("StubA event 51001 1 769 0 0 ");
    else if (vehicle)
        seen = QStringLiteral("Axlenote event 51001 1 28 0 0 ");
    QCOMPARE(events(), QStringList(seen));

    // Only a push button counts as sender.
    QVERIFY(QMetaObject::invokeMethod(window(), "on_btnDoziDeve_clicked"));
    QCOMPARE(events(), QStringList(seen));
}

void tst_Dashhome::iconMessagesChangeNothing()
{
    const QList<QWidget *> before = window()->findChildren<QWidget *>();
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 520, 0,
         QStringLiteral(":/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png"));
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 520);
    QCOMPARE(window()->findChildren<QWidget *>(), before);
    QCOMPARE(events(), QStringList());
}

void tst_Dashhome::screenshot()
{
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(),
                           QStringLiteral("Dashhome-can%1-%2").arg(canType()).arg(canSubType()));
}

ZOV_TEST_MAIN(tst_Dashhome)
#include "tst_Dashhome.moc"
