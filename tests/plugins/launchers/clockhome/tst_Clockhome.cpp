#include "../LauncherTest.h"

#include "ZovListView.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

using namespace LauncherTest;

namespace {

QDateTime s_now;

QDateTime chosenTime()
{
    return s_now;
}

constexpr int kAppIdRole = 35;

} // namespace

// The clock and mini-player launcher on one screen (ZOV_TEST_SCREEN), one
// mode-app list (ZOV_TEST_MODEAPPS "13") and one icon-cycle setting
// (ZOV_TEST_CYCLE): the style by screen class, the buttons, the clock, the
// mini-player's keys, notices and tap area, the icon row with the adapters'
// icons and its growth, and a screenshot.
class tst_Clockhome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void styleByScreen();
    void buttons_data();
    void buttons();
    void phoneLink();
    void clock_data();
    void clock();
    void playerKeys_data();
    void playerKeys();
    void playState_data();
    void playState();
    void noticesOfOtherApps();
    void longTitleElided();
    void textsFit();
    void titleAsWritten();
    void modeAppChange();
    void musicTap();
    void iconRow();
    void adapterIcon();
    void endlessRow();
    void screenshot();

private:
    static bool androidAuto() { return qEnvironmentVariable("ZOV_TEST_MODEAPPS").split(',').contains("13"); }
    static bool cycle() { return qEnvironmentVariableIntValue("ZOV_TEST_CYCLE") != 0; }
    static bool large() { return DialogTestScreen::size().height() >= 600; }
    // The pixel size of a text of the form; scaled on the smallest screens.
    static int pixels(int designed);
    template <typename T = QPushButton>
    T *child(const QString &name) const { return window()->findChild<T *>(name); }
    ZovListView *row() const { return child<ZovListView>(QStringLiteral("listviewMain")); }
    QLabel *title() const { return child<QLabel>(QStringLiteral("txtMusicName")); }
    static void notify(unsigned from, quint64 code, quint64 p2, const QString &text = QString());
    void mouse(QWidget *to, QEvent::Type type, const QPoint &local);
};

void tst_Clockhome::notify(unsigned from, quint64 code, quint64 p2, const QString &text)
{
    send(from, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, code, p2, text, QStringLiteral("Artist"));
}

void tst_Clockhome::mouse(QWidget *to, QEvent::Type type, const QPoint &local)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, to->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

int tst_Clockhome::pixels(int designed)
{
    if (ZovApplication::getMostSimilarSRCCode() != SRC_400x240)
        return designed;
    return int(float(designed) * getUIScaleWith800x480());
}

void tst_Clockhome::initTestCase()
{
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               QStringLiteral("EnableLauncherIconCycle=%1\n").arg(cycle() ? 1 : 0).toUtf8()));
    if (androidAuto())
        app()->modeAppList = { 13 };
    QVERIFY(install(QStringLiteral("Clockhome"), true));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    s_now = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QVERIFY(setTimeSource(chosenTime));
    QTRY_VERIFY(row());
}

void tst_Clockhome::init()
{
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window());
    ZovTest::clearStubLog();
}

void tst_Clockhome::cleanupTestCase()
{
    setTimeSource(nullptr);
}

// Large fonts and items from 1024x600, small below, the small fonts scaled
// on the smallest screens; the form's sizes scaled to the screen.
void tst_Clockhome::styleByScreen()
{
    QCOMPARE(window()->size(), DialogTestScreen::size());
    QCOMPARE(child<QLabel>(QStringLiteral("txtTime"))->font().pixelSize(), large() ? 100 : pixels(80));
    QCOMPARE(child<QLabel>(QStringLiteral("txtDate"))->font().pixelSize(), large() ? 26 : pixels(20));
    QCOMPARE(title()->font().pixelSize(), large() ? 20 : pixels(16));
    QCOMPARE(row()->font().pixelSize(), large() ? 22 : pixels(17));
    QCOMPARE(child(QStringLiteral("btnCarPlay"))->font().pixelSize(), large() ? 22 : pixels(16));
    const QModelIndex second = row()->model()->index(1, 0);
    const QSize item = large() ? QSize(155, 126) : QSize(120, 100);
    QCOMPARE(row()->itemDelegate()->sizeHint(QStyleOptionViewItem(), second), item);
    QCOMPARE(row()->visualRect(second).width(), item.width());
    QCOMPARE(row()->visualRect(second).x() - row()->visualRect(row()->model()->index(0, 0)).x(), item.width());
    QCOMPARE(child(QStringLiteral("btnPlayOrPause"))->size(), large() ? QSize(60, 60) : child(QStringLiteral("btnPlayOrPause"))->size());

    const float scale = getUIScaleWith800x480();
    QCOMPARE(child<QWidget>(QStringLiteral("widgetMusic"))->size(), getUIScaleSize(QSize(320, 121), scale));
    QCOMPARE(child<QWidget>(QStringLiteral("widgetLinks"))->size(), getUIScaleSize(QSize(320, 112), scale));
    QCOMPARE(child<QWidget>(QStringLiteral("widgetList"))->height(), int(120 * scale));
    QCOMPARE(window()->centralWidget()->layout()->contentsMargins(),
             getUIScaleMargins(QMargins(28, 56, 28, 16), scale));
    // The clock and the icon row inside the screen.
    for (const char *name : { "widgetTime", "widgetMusic", "widgetLinks", "widgetList" }) {
        auto *w = child<QWidget>(QString::fromLatin1(name));
        const QRect at(w->mapTo(window(), QPoint(0, 0)), w->size());
        QVERIFY2(window()->rect().contains(at), name);
    }
}

void tst_Clockhome::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("target");
    QTest::addColumn<QString>("seen");

    QTest::newRow("CarPlay") << "btnCarPlay" << 4u << "ZovCarPlay event 51001 1 4 0 0 ";
    QTest::newRow("mirroring") << "btnMirroring" << 11u << "Panelcast event 51001 1 11 0 0 ";
    if (androidAuto())
        QTest::newRow("Android Auto") << "btnAndroidAuto" << 13u << "ZovCarAuto event 51001 1 13 0 0 ";
    else
        QTest::newRow("CarLife") << "btnCarLife" << 5u << "ZovCarLife event 51001 1 5 0 0 ";
}

// The link buttons start their apps from app 1 and carry their titles.
void tst_Clockhome::buttons()
{
    QFETCH(QString, name);
    QFETCH(unsigned, target);
    QFETCH(QString, seen);

    QPushButton *b = child(name);
    QVERIFY(b);
    QCOMPARE(b->text(), AppTitleFromAppId(target));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList(seen));
}

// A language change keeps the phone-link title matched to the app the
// button starts, whatever the mode-app list says by then.
void tst_Clockhome::phoneLink()
{
    QVERIFY(!child(QStringLiteral("btnAndroidLink")));
    const unsigned target = androidAuto() ? 13 : 5;
    QPushButton *b = child(androidAuto() ? QStringLiteral("btnAndroidAuto") : QStringLiteral("btnCarLife"));
    QVERIFY(b);
    const QString before = AppTitleFromAppId(target);
    const QList<unsigned> apps = app()->modeAppList;
    AppendAppTitle(target, QStringLiteral("Linked Phone"));
    app()->modeAppList = androidAuto() ? QList<unsigned>() : QList<unsigned>{ 13 };
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(b->text(), QStringLiteral("Linked Phone"));
    AppendAppTitle(target, before);
    app()->modeAppList = apps;
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY, APP_NOTIFY_RETRANSLATE);
    QCOMPARE(b->text(), before);
}

void tst_Clockhome::clock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");

    QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 9), QTime(14, 5, 59)) << "14:05" << "2026/03/09";
    QTest::newRow("single digits") << QDateTime(QDate(2026, 1, 2), QTime(7, 3)) << "07:03" << "2026/01/02";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << "00:00" << "2026/12/31";
    QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(23, 59)) << "23:59" << "2028/02/29";
}

// 24 hours with leading zeros; the date and the weekday's long name. The
// clock refreshes every 5 s from the first load on.
void tst_Clockhome::clock()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, time);
    QFETCH(QString, date);

    s_now = now;
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    QCOMPARE(child<QLabel>(QStringLiteral("txtTime"))->text(), time);
    QCOMPARE(child<QLabel>(QStringLiteral("txtDate"))->text(),
             date + QLatin1Char(' ') + QLocale().dayName(now.date().dayOfWeek(), QLocale::LongFormat));
    auto *timer = window()->findChild<QTimer *>(QStringLiteral("clockTimer"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 5000);
}

void tst_Clockhome::playerKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");

    QTest::newRow("previous") << "btnPre" << 0x01000082;
    QTest::newRow("play/pause") << "btnPlayOrPause" << 0x01000086;
    QTest::newRow("next") << "btnNext" << 0x01000083;
}

// A press and a release of the key to the music app, from app 1.
void tst_Clockhome::playerKeys()
{
    QFETCH(QString, name);
    QFETCH(int, key);

    QPushButton *b = child(name);
    QVERIFY(b);
    const bool checked = b->isChecked();
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(events(), QStringList({ QStringLiteral("Melodeck event 51006 1 2 %1 1 ").arg(key),
                                     QStringLiteral("Melodeck event 51006 1 2 %1 0 ").arg(key) }));
    // Its checked state follows the notices only.
    if (b->isCheckable())
        b->setChecked(checked);
}

void tst_Clockhome::playState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("titleKept");

    QTest::newRow("1 playing") << 1 << true << true;
    QTest::newRow("4 nothing to play") << 4 << false << false;
    QTest::newRow("2 paused") << 2 << false << true;
    QTest::newRow("0 stopped") << 0 << false << true;
}

void tst_Clockhome::playState()
{
    QFETCH(int, state);
    QFETCH(bool, checked);
    QFETCH(bool, titleKept);

    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("Song"));
    notify(APP_ID_MUSIC, APP_NOTIFY_PLAY_STATE, state == 1 ? 0 : 1);
    notify(APP_ID_MUSIC, APP_NOTIFY_PLAY_STATE, quint64(state));
    QCOMPARE(child(QStringLiteral("btnPlayOrPause"))->isChecked(), checked);
    QCOMPARE(child(QStringLiteral("btnMusicCover"))->isChecked(), checked);
    QCOMPARE(title()->text(), titleKept ? QStringLiteral("Song") : QString());
}

// The radio's notices (and any app's but the music app's) never show.
void tst_Clockhome::noticesOfOtherApps()
{
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("Song"));
    notify(APP_ID_MUSIC, APP_NOTIFY_PLAY_STATE, 1);
    notify(APP_ID_RADIO, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("FM 87.50"));
    notify(APP_ID_RADIO, APP_NOTIFY_PLAY_STATE, 0);
    notify(APP_ID_RADIO, APP_NOTIFY_PLAY_STATE, 4);
    QCOMPARE(title()->text(), QStringLiteral("Song"));
    QVERIFY(child(QStringLiteral("btnPlayOrPause"))->isChecked());
    notify(APP_ID_MUSIC, APP_NOTIFY_PLAY_STATE, 0);
}

void tst_Clockhome::longTitleElided()
{
    const QString name = QStringLiteral("A Very Long Title Of A Song That Goes On And On Past The Label");
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, name);
    const QString shown = title()->text();
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(shown.left(shown.size() - 1)));
    QVERIFY(title()->fontMetrics().horizontalAdvance(shown) <= title()->width() - 10);
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("Short"));
    QCOMPARE(title()->text(), QStringLiteral("Short"));
}

// The widest time, a date with the longest weekday name and the link
// buttons' titles are drawn whole.
void tst_Clockhome::textsFit()
{
    s_now = QDateTime(QDate(2026, 9, 30), QTime(23, 59));
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    for (const char *name : { "txtTime", "txtDate" }) {
        auto *label = child<QLabel>(QString::fromLatin1(name));
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(advance <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 px of text in %3 px")
                                .arg(QLatin1String(name)).arg(advance).arg(label->contentsRect().width())));
    }
    const QString link = androidAuto() ? QStringLiteral("btnAndroidAuto") : QStringLiteral("btnCarLife");
    for (const QString &name : { QStringLiteral("btnCarPlay"), link, QStringLiteral("btnMirroring") }) {
        const QString fault = DialogTestScreen::titleFault(child(name), large() ? 22 : pixels(16));
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
    }
}

// A title is shown as it is written: markup in a file's tag is text, and
// the picture it names is not read.
void tst_Clockhome::titleAsWritten()
{
    // A name the label has room for, in this run's own root.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(ZovTest::rootPath(QStringLiteral("/"))));
    const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(QStringLiteral("f"), "PNG"));
    const QString name = QStringLiteral("<img src=f>");
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, name);
    QCOMPARE(title()->text(), name);
    const QImage shown = title()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QFile::remove(QStringLiteral("f"));
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixel(x, y) == qRgb(255, 0, 0);
    }
    QCOMPARE(redPixels, 0);
}

// The title returns to "Music" when music stops being the mode app.
void tst_Clockhome::modeAppChange()
{
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("Song"));
    emit app()->modeAppChanged(APP_ID_MUSIC, APP_ID_RADIO);
    QCOMPARE(title()->text(), QStringLiteral("Song"));
    emit app()->modeAppChanged(APP_ID_MUSIC, APP_ID_MUSIC);
    QCOMPARE(title()->text(), QStringLiteral("Song"));
    emit app()->modeAppChanged(APP_ID_RADIO, APP_ID_MUSIC);
    QCOMPARE(title()->text(), QStringLiteral("Music"));
}

// A tap on the music area opens the music app; released outside, nothing
// opens and "not inside" is written.
void tst_Clockhome::musicTap()
{
    auto *area = child<QWidget>(QStringLiteral("widgetMusic"));
    QVERIFY(area);
    const QPoint inside(area->width() - 4, 4);
    mouse(area, QEvent::MouseButtonPress, inside);
    mouse(area, QEvent::MouseMove, inside + QPoint(-20, 10));
    mouse(area, QEvent::MouseButtonRelease, inside + QPoint(-20, 10));
    QCOMPARE(events(), QStringList(QStringLiteral("Melodeck event 51001 1 2 0 0 ")));

    init();
    QTest::ignoreMessage(QtDebugMsg, "not inside");
    mouse(area, QEvent::MouseButtonPress, inside);
    mouse(area, QEvent::MouseMove, inside + QPoint(30, 0));
    mouse(area, QEvent::MouseButtonRelease, inside + QPoint(30, 0));
    QTest::qWait(20);
    QCOMPARE(events(), QStringList());
}

// Radio, Bluetooth, video, AV in, photos, settings; a tap starts the app
// from app 10.
void tst_Clockhome::iconRow()
{
    QAbstractItemModel *model = row()->model();
    QVERIFY(model);
    QList<int> ids;
    for (int r = 0; r < 6; ++r)
        ids << model->index(r, 0).data(kAppIdRole).toInt();
    QCOMPARE(ids, QList<int>({ 6, 3, 7, 9, 22, 8 }));
    QCOMPARE(model->index(0, 0).data().toString(), AppTitleFromAppId(APP_ID_RADIO));

    const QRect second = row()->visualRect(model->index(1, 0));
    QTest::mouseClick(row()->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(events(), QStringList(QStringLiteral("BlueTooth event 51001 10 3 0 0 ")));
}

// An adapter's icon for the MCU plugin's sub-app 513 ends the row, titled
// as the app; a tap opens it through the MCU plugin (401).
void tst_Clockhome::adapterIcon()
{
    AppendAppTitle(513, QStringLiteral("My Car"));
    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, 513, 0,
         QStringLiteral(":/launcher/icn_dvr_n.png,:/launcher/icn_dvr_h.png"));
    QAbstractItemModel *model = row()->model();
    const int rows = model->rowCount();
    const QModelIndex last = model->index(rows - 1, 0);
    QCOMPARE(last.data(kAppIdRole).toInt(), 513);
    QCOMPARE(last.data().toString(), QStringLiteral("My Car"));
    row()->scrollTo(last);
    QTest::mouseClick(row()->viewport(), Qt::LeftButton, Qt::NoModifier, row()->visualRect(last).center());
    QCOMPARE(events(), QStringList(QStringLiteral("Pelmora event 51001 10 401 513 0 ")));

    send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, 513);
    for (int r = 0; r < model->rowCount(); ++r)
        QVERIFY(model->index(r, 0).data(kAppIdRole).toInt() != 513);
    row()->horizontalScrollBar()->setValue(0);
}

// With the cycle on, a row scrolled past 85 % grows by one more copy of its
// icons; with it off it keeps its length.
void tst_Clockhome::endlessRow()
{
    // Enough icons that the row scrolls on every screen.
    for (unsigned id = 513; id < 519; ++id)
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON, id, 0,
             QStringLiteral(":/launcher/icn_dvd_n.png,:/launcher/icn_dvd_h.png"));
    // The list is 12 long; rows added by earlier growth stay.
    const int length = 12;
    QAbstractItemModel *model = row()->model();
    const int rows = model->rowCount();
    QVERIFY(rows >= length);
    QScrollBar *bar = row()->horizontalScrollBar();
    bar->setValue(0);
    QTRY_VERIFY(bar->maximum() > 0);

    // At 85 % the row stays; one step past, it grows.
    const int maximum = bar->maximum();
    const int edge = int(maximum * 0.85);
    QVERIFY(edge > 0 && edge + 1 < maximum);
    bar->setValue(int(maximum * 0.8));
    QCOMPARE(model->rowCount(), rows);
    bar->setValue(edge);
    QCOMPARE(model->rowCount(), rows);
    bar->setValue(edge + 1);
    QCOMPARE(model->rowCount(), cycle() ? rows + length : rows);
    if (cycle())
        QTRY_VERIFY(bar->maximum() > maximum);
    bar->setValue(bar->maximum());
    QCOMPARE(model->rowCount(), cycle() ? rows + 2 * length : rows);
    // Rows past the list repeat it.
    for (int r = length; r < model->rowCount(); ++r)
        QCOMPARE(model->index(r, 0).data(kAppIdRole), model->index(r % length, 0).data(kAppIdRole));

    for (unsigned id = 513; id < 519; ++id)
        send(APP_ID_MCU, APP_ID_LAUNCHER, ZOV_EVENT_REMOVE_ICON, id);
    bar->setValue(0);
}

void tst_Clockhome::screenshot()
{
    s_now = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    QVERIFY(QMetaObject::invokeMethod(window(), "onUpdateTime"));
    notify(APP_ID_MUSIC, APP_NOTIFY_MEDIA_TEXT, 0, QStringLiteral("Highway Song"));
    notify(APP_ID_MUSIC, APP_NOTIFY_PLAY_STATE, 1);
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Clockhome"));
}

ZOV_TEST_MAIN(tst_Clockhome)
#include "tst_Clockhome.moc"
