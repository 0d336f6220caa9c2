#include "DialogTestScreen.h"
#include "FlickCharm.h"
#include "SetItemListDelegate.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovPanel.h"
#include "ZovProtocol.h"
#include "ZovTestMessageLog.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "factory/MCUSettingWindow.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>

// The settings window with its plugin object, built into the test program:
// one window per process, so each product (ZOV_TEST_VARIANT) runs the
// program once (ctest). Events go in through the plugin as the application
// delivers them; what comes out is read from the window's widgets, the
// store, the stub of the sound processor (app 403), the events the main
// program receives and the log.

namespace {

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

QStringList expectedItems()
{
    const QString v = SettingTestRoot::variant();
    if (v == QLatin1String("carSound"))
        return { "Common", "AudioSender", "Display", "Sound", "DateTime", "Language", "Wallpaper", "SysInfo" };
    if (v == QLatin1String("box"))
        return { "Common", "Language", "SysInfo" };
    if (v == QLatin1String("boxSwitches"))
        return { "Common", "AudioSender", "Display", "DateTime", "Wallpaper", "SysInfo" };
    return { "Common", "Display", "DateTime", "Language", "Wallpaper", "SysInfo" };
}

QString title(const QString &name)
{
    return name == QLatin1String("AudioSender") ? QStringLiteral("Audio Sender") : name;
}

QStringList titles(const QStringList &names)
{
    QStringList list;
    for (const QString &n : names)
        list << title(n);
    return list;
}

int popupType()
{
    return (SettingTestRoot::isBox() || ZovTest::factoryConfigHas("VolumeOverlayType=1")) ? 1 : 0;
}

// Lines the window and its stand-ins logged since mark.
QStringList logSince(int mark)
{
    static const QStringList prefixes = { "pending", "FKLearnWindow", "FactoryWindow", "VolumeOverlay",
                                          "CarVolumeOverlay", "MCUSettingWindow", "ProtocolCaptureWindow" };
    QStringList lines;
    const QStringList all = ZovTest::MessageLog::messages();
    for (int i = mark; i < all.size(); ++i) {
        for (const QString &p : prefixes) {
            if (all.at(i).startsWith(p)) {
                lines << all.at(i);
                break;
            }
        }
    }
    return lines;
}

int logMark()
{
    return ZovTest::MessageLog::messages().size();
}

// Frames the sound-processor stub (app 403) and the MCU stub (401) received.
QStringList framesTo(const char *stub)
{
    QStringList frames;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(QLatin1String(stub) + QLatin1String(" event 51005 8 ")))
            continue;
        const int at = line.indexOf(QLatin1String("bytes="));
        if (at >= 0)
            frames << line.mid(at + 6).section(QLatin1Char(' '), 0, 0);
    }
    return frames;
}

// A sysfs file up to the NUL the driver writes after the text.
QByteArray sysfs(const char *path)
{
    const QByteArray text = ZovTest::readFile(QLatin1String(path));
    const int end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

QString frame(quint8 group, quint8 command, quint8 byte)
{
    return QString::fromLatin1(makeProtocolPackage(0, group, command, &byte, 1).toHex());
}

QLayout *pageLayout(const QString &text, QLabel **label = nullptr)
{
    auto *layout = new QVBoxLayout;
    auto *l = new QLabel(text);
    l->setObjectName(text);
    l->setStyleSheet(QStringLiteral("color:#f0f0f0;font-size:24px;"));
    layout->addWidget(l);
    if (label)
        *label = l;
    return layout;
}

} // namespace

class tst_SettingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startUp();
    void itemList();
    void commands_data();
    void commands();
    void soundAndDatePages();
    void attachAndDetach();
    void attachedLayoutGone();
    void geometry();
    void volumeKeys_data();
    void volumeKeys();
    void muteKey();
    void arrowsInItemViews_data();
    void arrowsInItemViews();
    void notices_data();
    void notices();
    void wallpaperNotice();
    void appStates_data();
    void appStates();
    void screenshots();

private:
    void send(int type, quint64 p1, quint64 p2, const QVariant &variant = QVariant(0), unsigned source = 1,
              const QByteArray &bytes = QByteArray(), unsigned target = 8, const QString &text = QString());
    QStringList listTexts() const;
    QListView *list() const { return m_window->findChild<QListView *>(QStringLiteral("setItemListView")); }
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    ZovPanel *page(const QString &name) const
    {
        return area()->findChild<ZovPanel *>(name, Qt::FindDirectChildrenOnly);
    }
    void attach(const QString &name, const QString &text, QLayout *layout);
    void detach(const QString &name);

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
};

void tst_SettingWindow::send(int type, quint64 p1, quint64 p2, const QVariant &variant, unsigned source,
                             const QByteArray &bytes, unsigned target, const QString &text)
{
    ZovEvent event(source, target, ZovEventType(type));
    event.setParams(p1, p2);
    event.setVariantParam(variant);
    event.setByteArrayParams(bytes);
    event.setStringParams(text);
    m_plugin.customEvent(&event);
}

QStringList tst_SettingWindow::listTexts() const
{
    auto *model = qobject_cast<QStringListModel *>(list()->model());
    return model ? model->stringList() : QStringList();
}

void tst_SettingWindow::attach(const QString &name, const QString &text, QLayout *layout)
{
    send(ZOV_EVENT_SETTING_ITEM, 1, quint64(quintptr(layout)), QStringList{ name, text }, 401);
}

void tst_SettingWindow::detach(const QString &name)
{
    send(ZOV_EVENT_SETTING_ITEM, 0, 0, QStringList{ name, QString() }, 401);
}

void tst_SettingWindow::initTestCase()
{
    ZovTest::MessageLog::install();
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovSound")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Pelmora")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // The main program's hidden start.
    send(ZOV_EVENT_SHOW_APP, 0, 0, QVariant(0), 1, QByteArray(), 8, QStringLiteral("-Hide"));
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QCOMPARE(m_plugin.getMainWindow(), m_window);
    QVERIFY(!m_window->isVisible());
    // The form comes with the skin, shortly after.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    QVERIFY(list());
}

void tst_SettingWindow::init()
{
    host()->setTag(APP_TAG_APP_STATE, 3);
}

void tst_SettingWindow::startUp()
{
    QVERIFY(ZovTest::MessageLog::contains(QStringLiteral("Open backlight pwm : true")));
    // The four setup bytes, low 8 bits of each.
    QCOMPARE(host()->getTag(APP_TAG_MCU_SETUP, 0).toUInt(), 0x2CAB0201u);

    // Backlight enable pin: on for car products and a box that enables the
    // backlight; untouched otherwise.
    const bool backlight = !SettingTestRoot::isBox() || ZovTest::factoryConfigHas("EnableBackLight=1");
    QCOMPARE(sysfs("/sys/class/gpio/gpio33/direction"),
             backlight ? QByteArray("out") : QByteArray());
    QCOMPARE(sysfs("/sys/class/gpio/gpio33/value"),
             backlight ? QByteArray("1") : QByteArray());
    if (backlight) {
        QCOMPARE(host()->getTag(0x11019).toBool(), false);
        QCOMPARE(m_window->getSettingValue(QStringLiteral("NightBackLight")).toInt(), 30);
    }
    QCOMPARE(host()->getTag(0x11007).toInt(), SettingTestRoot::isBox() ? 0 : 1);
    QCOMPARE(host()->getTag(0x1100F).toBool(), true);
    QCOMPARE(host()->getTag(0x11010).toBool(), false);

    // Volume and mute reach the file; without a sound processor the
    // start-up volume (30) goes to app 403 at once.
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(config), 5000);
    ZovIniConfig stored(config, 0);
    QCOMPARE(stored.value(QStringLiteral("Mute")).toBool(), false);
    const unsigned volume = SettingTestRoot::hasSoundProcessor() ? 20 : 30;
    QCOMPARE(stored.value(QStringLiteral("Volume")).toUInt(), volume);
    if (!SettingTestRoot::hasSoundProcessor())
        QVERIFY(framesTo("ZovSound").contains(frame(17, 88, 30)));

    // Key beep: car products tell the main program, boxes never beep.
    bool beep = false;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.p1 == 0x5008) {
            QCOMPARE(r.source, 8u);
            QCOMPARE(r.p2, quint64(1));
            beep = true;
        }
    }
    QCOMPARE(beep, !SettingTestRoot::isBox());
}

void tst_SettingWindow::itemList()
{
    QCOMPARE(listTexts(), titles(expectedItems()));
    QCOMPARE(m_window->getSetItemNameList(), expectedItems());
}

void tst_SettingWindow::commands_data()
{
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<quint64>("command");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("steering-wheel learning") << 10u << quint64(0x1005) << quint64(0) << QVariant(0)
                                             << QStringList{ "FKLearnWindow::showFKLearningWindow 304" };
    QTest::newRow("volume pop-up") << 1u << quint64(0x1008) << quint64(0) << QVariant(0)
                                   << QStringList{ "CarVolumeOverlay::hideVolumeOverlay",
                                                   "VolumeOverlay::showVolumeOverlay" };
    QTest::newRow("factory menu") << 1u << quint64(0x1009) << quint64(0) << QVariant(0)
                                  << QStringList{ "FactoryWindow::showFactoryWindow" };
    QTest::newRow("car pop-up from the MCU plugin")
            << 401u << quint64(0x1013) << quint64(0x2010) << QVariant(3)
            << QStringList{ "CarVolumeOverlay::showVolumeOverlay type 3 volume 16 max 32" };
    QTest::newRow("car pop-up without a type") << 1u << quint64(0x1013) << quint64(0x1F05) << QVariant(0)
            << QStringList{ "CarVolumeOverlay::showVolumeOverlay type 0 volume 5 max 31" };
    QTest::newRow("car pop-up, higher bits ignored")
            << 1u << quint64(0x1013) << quint64(0xABCD2010) << QVariant(2)
            << QStringList{ "CarVolumeOverlay::showVolumeOverlay type 2 volume 16 max 32" };
    QTest::newRow("upper word set") << 1u << (quint64(1) << 32 | 0x1008) << quint64(0) << QVariant(0)
                                    << QStringList();
    QTest::newRow("unknown command") << 1u << quint64(0x1006) << quint64(0) << QVariant(0) << QStringList();
}

void tst_SettingWindow::commands()
{
    QFETCH(unsigned, source);
    QFETCH(quint64, command);
    QFETCH(quint64, value);
    QFETCH(QVariant, variant);
    QFETCH(QStringList, log);

    const int mark = logMark();
    send(ZOV_EVENT_SETTING, command, value, variant, source);
    QCOMPARE(logSince(mark), log);
    QVERIFY(!m_window->isVisible());
    // The main pop-up stays hidden behind the car pop-up.
    if (command == 0x1013) {
        const QWidget *overlay = ZovWindowManager::instance()->findChild<QWidget *>(QStringLiteral("VolumeOverlay"));
        QVERIFY(!overlay || !overlay->isVisible());
    }
}

void tst_SettingWindow::soundAndDatePages()
{
    // Only with a sound processor; no page has landed for either name, so
    // the page area stays empty, but the window opens.
    for (const quint64 command : { quint64(0x1004), quint64(0x1014) }) {
        send(ZOV_EVENT_SETTING, command, 0, QVariant(0), 2);
        if (SettingTestRoot::hasSoundProcessor()) {
            QTRY_VERIFY(m_window->isVisible());
            QCOMPARE(m_window->currentPanel(), nullptr);
            m_window->setVisible(false);
            QTRY_VERIFY(!m_window->isVisible());
        } else {
            QTest::qWait(50);
            QVERIFY(!m_window->isVisible());
        }
    }
}

void tst_SettingWindow::attachAndDetach()
{
    const QStringList builtIn = titles(expectedItems());
    QLabel *labelA = nullptr;
    QLayout *layoutA = pageLayout(QStringLiteral("page A"), &labelA);
    QLayout *layoutB = pageLayout(QStringLiteral("page B"));

    // Attached names follow "Common" in name order.
    attach(QStringLiteral("B"), QStringLiteral("Bee"), layoutB);
    attach(QStringLiteral("A"), QStringLiteral("Ay"), layoutA);
    QStringList expected = builtIn;
    expected.insert(1, QStringLiteral("Bee"));
    expected.insert(1, QStringLiteral("Ay"));
    QCOMPARE(listTexts(), expected);

    // Changes nothing: a duplicate, a null layout, a short message, an
    // unknown action, translating or detaching an unknown name.
    attach(QStringLiteral("A"), QStringLiteral("Other"), pageLayout(QStringLiteral("other")));
    attach(QStringLiteral("Z"), QStringLiteral("Zed"), nullptr);
    send(ZOV_EVENT_SETTING_ITEM, 1, quint64(quintptr(pageLayout(QStringLiteral("short")))),
         QStringList{ QStringLiteral("Y") }, 401);
    send(ZOV_EVENT_SETTING_ITEM, 3, quint64(quintptr(layoutB)), QStringList{ "X", "Ex" }, 401);
    send(ZOV_EVENT_SETTING_ITEM, 2, 0, QStringList{ "X", "Ex" }, 401);
    detach(QStringLiteral("X"));
    QCOMPARE(listTexts(), expected);

    // A new title after a language change.
    send(ZOV_EVENT_SETTING_ITEM, 2, 0, QStringList{ "A", "Ah" }, 401);
    expected[1] = QStringLiteral("Ah");
    QCOMPARE(listTexts(), expected);

    // Picking the row shows the plugin's layout, placed in the page area.
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    QVERIFY(page(QStringLiteral("A")));
    QVERIFY(page(QStringLiteral("A"))->isVisible());
    QVERIFY(labelA->isVisible());
    QCOMPARE(labelA->parentWidget(), page(QStringLiteral("A")));
    auto *delegate = qobject_cast<SetItemListDelegate *>(list()->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->selectedRow(), 1);

    // Detaching the shown page leaves it; the item goes.
    detach(QStringLiteral("A"));
    expected.removeAt(1);
    QCOMPARE(listTexts(), expected);
    QVERIFY(!page(QStringLiteral("A"))->isVisible());

    // Attached again with the same layout: the same page comes back.
    QPointer<ZovPanel> oldPage = page(QStringLiteral("A"));
    attach(QStringLiteral("A"), QStringLiteral("Ay"), layoutA);
    list()->clicked(list()->model()->index(1, 0));
    QCOMPARE(page(QStringLiteral("A")), oldPage.data());
    QVERIFY(labelA->isVisible());

    // Attached again with another layout: a new page with that layout.
    detach(QStringLiteral("A"));
    QLabel *labelA2 = nullptr;
    attach(QStringLiteral("A"), QStringLiteral("Ay"), pageLayout(QStringLiteral("page A2"), &labelA2));
    list()->clicked(list()->model()->index(1, 0));
    QVERIFY(page(QStringLiteral("A")) != oldPage.data());
    QVERIFY(labelA2->isVisible());
    QVERIFY(!labelA->isVisible());

    detach(QStringLiteral("A"));
    detach(QStringLiteral("B"));
    QCOMPARE(listTexts(), builtIn);
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
}

void tst_SettingWindow::attachedLayoutGone()
{
    // The sending plugin deletes its layout: the item counts as detached.
    QLayout *layout = pageLayout(QStringLiteral("page C"));
    attach(QStringLiteral("C"), QStringLiteral("Sea"), layout);
    QCOMPARE(listTexts().value(1), QStringLiteral("Sea"));
    delete layout;
    QCOMPARE(listTexts(), titles(expectedItems()));
    // And a new layout under the name is taken.
    attach(QStringLiteral("C"), QStringLiteral("Sea"), pageLayout(QStringLiteral("page C2")));
    QCOMPARE(listTexts().value(1), QStringLiteral("Sea"));
    detach(QStringLiteral("C"));
}

void tst_SettingWindow::geometry()
{
    const QSize screen = DialogTestScreen::size();
    QCOMPARE(m_window->size(), screen);
    const int listWidth = qMin(int(screen.width() / 800.0 * 200), 260);
    QCOMPARE(list()->width(), listWidth);
    const int itemHeight = qBound(36, int(getUIScaleWith800x480() * 56), 72);
    QCOMPARE(list()->itemDelegate()->sizeHint(QStyleOptionViewItem(), list()->model()->index(0, 0)),
             QSize(listWidth, itemHeight));
    // Kinetic scrolling snaps to whole rows.
    auto *charm = m_window->findChild<FlickCharm *>();
    QVERIFY(charm);
    QVERIFY(charm->flickData(list()));
    QCOMPARE(charm->flickData(list())->adjustPoint, QPoint(0, itemHeight));
    // The skin the window registered.
    QCOMPARE(m_window->getResourceName(), ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Setting.rcc")));
    QVERIFY(QFile::exists(QStringLiteral(":/images/xuanzhong.png")));
    if (screen.width() == 800)
        QCOMPARE(listWidth, 200);
    if (screen.width() == 1280)
        QCOMPARE(listWidth, 260);

    // An attached page: 98 % of the page area, centred; it follows resizes.
    attach(QStringLiteral("G"), QStringLiteral("Gee"), pageLayout(QStringLiteral("page G")));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    ZovPanel *g = page(QStringLiteral("G"));
    QVERIFY(g);
    auto expectGeometry = [](const QSize &s) {
        const int w = qRound(0.98 * s.width());
        const int h = qRound(0.98 * s.height());
        return QRect((s.width() - w) / 2, (s.height() - h) / 2, w, h);
    };
    QCOMPARE(g->geometry(), expectGeometry(area()->size()));
    QCOMPARE(area()->width(), screen.width() - listWidth);
    area()->resize(333, 217);
    QCOMPARE(g->geometry(), expectGeometry(QSize(333, 217)));
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
    detach(QStringLiteral("G"));
}

void tst_SettingWindow::volumeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<int>("expected");   // -1: refused
    QTest::newRow("up") << int(Qt::Key_VolumeUp) << 10 << quint64(3) << 11;
    QTest::newRow("down") << int(Qt::Key_VolumeDown) << 10 << quint64(3) << 9;
    QTest::newRow("up at the limit") << int(Qt::Key_VolumeUp) << 32 << quint64(3) << 32;
    QTest::newRow("down at zero") << int(Qt::Key_VolumeDown) << 0 << quint64(3) << 0;
    QTest::newRow("up while reversing") << int(Qt::Key_VolumeUp) << 10 << quint64(7) << -1;
}

void tst_SettingWindow::volumeKeys()
{
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(quint64, states);
    QFETCH(int, expected);

    QVERIFY(m_window->setVolume(start, true));
    host()->setTag(APP_TAG_APP_STATE, states);
    ZovTest::clearStubLog();
    const int mark = logMark();
    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    const QStringList log = logSince(mark);
    if (expected < 0) {
        QCOMPARE(log, QStringList());
        QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), start);
        QCOMPARE(framesTo("ZovSound"), QStringList());
        return;
    }
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Volume")).toInt(), expected);
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 88, quint8(expected)) });
    if (popupType() == 1) {
        QCOMPARE(log, QStringList{ QStringLiteral("CarVolumeOverlay::showVolumeOverlay type 0 volume %1 max 32")
                                           .arg(expected) });
    } else {
        QCOMPARE(log, (QStringList{ "CarVolumeOverlay::hideVolumeOverlay", "VolumeOverlay::showVolumeOverlay" }));
    }
}

void tst_SettingWindow::muteKey()
{
    QVERIFY(m_window->setVolume(12, true));
    for (const quint64 states : { quint64(3), quint64(3 | 0x10000) }) {
        host()->setTag(APP_TAG_APP_STATE, states);
        const int mark = logMark();
        send(ZOV_EVENT_KEY, quint64(Qt::Key_VolumeMute), 1, QVariant(0), 1);
        QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), !(states & 0x10000));
        const QStringList log = logSince(mark);
        QVERIFY2(log.contains(popupType() == 1 ? "CarVolumeOverlay::showVolumeOverlay type 0 volume 12 max 32"
                                                : "VolumeOverlay::showVolumeOverlay"),
                 qPrintable(log.join(QLatin1Char('|'))));
    }
}

void tst_SettingWindow::arrowsInItemViews_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("focusMove");   // -1 back, 0 stays, 1 forward
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 1 << 0;
    QTest::newRow("right") << int(Qt::Key_Right) << 1 << 2 << 0;
    QTest::newRow("down from the last row") << int(Qt::Key_Down) << 2 << 0 << 1;
    QTest::newRow("up") << int(Qt::Key_Up) << 2 << 1 << 0;
    QTest::newRow("left") << int(Qt::Key_Left) << 1 << 0 << 0;
    QTest::newRow("up from the first row") << int(Qt::Key_Up) << 0 << 0 << -1;
}

void tst_SettingWindow::arrowsInItemViews()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, expected);
    QFETCH(int, focusMove);

    // A page with a button, a list of three rows and another button.
    auto *layout = new QVBoxLayout;
    auto *before = new QPushButton(QStringLiteral("before"));
    auto *view = new QListView;
    auto *after = new QPushButton(QStringLiteral("after"));
    view->setModel(new QStringListModel({ "one", "two", "three" }, view));
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    attach(QStringLiteral("K"), QStringLiteral("Keys"), layout);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    m_window->activateWindow();
    view->setCurrentIndex(view->model()->index(row, 0));
    view->setFocus();
    QTRY_COMPARE(m_window->focusWidget(), view);

    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    QCOMPARE(view->currentIndex().row(), expected);
    if (focusMove == 0)
        QCOMPARE(m_window->focusWidget(), view);
    else if (focusMove > 0)
        QCOMPARE(m_window->focusWidget(), after);
    else
        QCOMPARE(m_window->focusWidget(), before);

    // Without rows the key is dropped.
    auto *empty = new QStringListModel(view);
    view->setModel(empty);
    view->setFocus();
    send(ZOV_EVENT_KEY, quint64(key), 1, QVariant(0), 1);
    QCOMPARE(m_window->focusWidget(), view);

    detach(QStringLiteral("K"));
    m_window->setVisible(false);
    QTRY_VERIFY(!m_window->isVisible());
}

void tst_SettingWindow::notices_data()
{
    QTest::addColumn<unsigned>("source");
    QTest::addColumn<unsigned>("target");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("states");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("mcuWindowShown");

    const QByteArray captured = QByteArray::fromHex("fa0113100102aaaf");
    QTest::newRow("resistor high") << 1u << 8u << quint64(0x5036) << quint64(1) << QByteArray() << quint64(3)
                                   << QStringList{ "pending setResistanceValue(1)" } << QString() << QVariant() << true;
    QTest::newRow("resistor low") << 1u << 8u << quint64(0x5036) << quint64(0) << QByteArray() << quint64(3)
                                  << QStringList{ "pending setResistanceValue(0)" } << QString() << QVariant() << true;
    QTest::newRow("day backlight capped") << 401u << 8u << quint64(0x5020) << quint64(150) << QByteArray()
                                          << quint64(3) << QStringList{ "pending resetConfigBackLightValue" }
                                          << QStringLiteral("DayBackLight") << QVariant(100) << true;
    QTest::newRow("night backlight") << 401u << 8u << quint64(0x5020) << quint64(40) << QByteArray()
                                     << quint64(0xB) << QStringList{ "pending resetConfigBackLightValue" }
                                     << QStringLiteral("NightBackLight") << QVariant(40) << true;
    QTest::newRow("ACC on") << 1u << 8u << quint64(0x502B) << quint64(0) << QByteArray() << quint64(3)
                            << QStringList{ "pending initSoundParams" } << QString() << QVariant() << true;
    QTest::newRow("vehicle speed") << 400u << 8u << quint64(0x5031) << quint64(0x10037) << QByteArray()
                                   << quint64(3) << QStringList{ "pending speed volume 55" } << QString()
                                   << QVariant() << true;
    QTest::newRow("captured from the MCU") << 401u << 8u << quint64(0x5039) << quint64(0) << captured
            << quint64(3) << QStringList{ "ProtocolCaptureWindow::recvCaptureDatas 401 0x5039 fa0113100102aaaf" }
            << QString() << QVariant() << true;
    QTest::newRow("sent to the CAN box") << 400u << 8u << quint64(0x503A) << quint64(0) << captured
            << quint64(3) << QStringList{ "ProtocolCaptureWindow::recvCaptureDatas 400 0x503a fa0113100102aaaf" }
            << QString() << QVariant() << true;
    QTest::newRow("tag change for app 311") << 1u << 311u << quint64(0x5027) << quint64(0x11029) << QByteArray()
            << quint64(3) << QStringList{ "MCUSettingWindow::updateUIValues" } << QString() << QVariant() << true;
    QTest::newRow("tag change for app 311, window hidden")
            << 1u << 311u << quint64(0x5027) << quint64(0x11029) << QByteArray() << quint64(3) << QStringList()
            << QString() << QVariant() << false;
    QTest::newRow("tag change for app 8") << 1u << 8u << quint64(0x5027) << quint64(0x11029) << QByteArray()
                                          << quint64(3) << QStringList() << QString() << QVariant() << true;
    QTest::newRow("other code") << 1u << 8u << quint64(0x5007) << quint64(1) << QByteArray() << quint64(3)
                                << QStringList() << QString() << QVariant() << true;
}

void tst_SettingWindow::notices()
{
    QFETCH(unsigned, source);
    QFETCH(unsigned, target);
    QFETCH(quint64, code);
    QFETCH(quint64, value);
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, states);
    QFETCH(QStringList, log);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, mcuWindowShown);

    MCUSettingWindow mcuWindow;
    mcuWindow.setVisible(mcuWindowShown);
    host()->setTag(APP_TAG_APP_STATE, states);
    const int mark = logMark();
    send(ZOV_EVENT_NOTIFY, code, value, QVariant(0), source, bytes, target);
    QCOMPARE(logSince(mark), log);
    if (!key.isEmpty())
        QCOMPARE(m_window->getSettingValue(key).toInt(), stored.toInt());
}

void tst_SettingWindow::wallpaperNotice()
{
    host()->received.clear();
    send(ZOV_EVENT_NOTIFY, 0x500F, 0, QVariant(0), 1, QByteArray(), 8, QStringLiteral("/data/wallpaper/sea.jpg"));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Wallpaper")).toString(),
             QStringLiteral("/data/wallpaper/sea.jpg"));
    // The main program is told at once.
    QCOMPARE(host()->received.size(), 1);
    const TestHostApp::Received r = host()->received.first();
    QCOMPARE(r.type, int(ZOV_EVENT_NOTIFY));
    QCOMPARE(r.source, 8u);
    QCOMPARE(r.p1, quint64(0x500F));
    QCOMPARE(r.text, QStringLiteral("/data/wallpaper/sea.jpg"));
}

void tst_SettingWindow::appStates_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("muteAfter");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("reversing") << quint64(7) << quint64(4)
                               << QStringList{ "pending resetConfigBackLightValue", "pending resetVolume(0x7, 0x4)" }
                               << true << QStringList();
    QTest::newRow("night") << quint64(0xB) << quint64(8) << QStringList{ "pending resetConfigBackLightValue" }
                           << true << QStringList();
    QTest::newRow("unit on") << quint64(3) << quint64(1) << QStringList{ "pending resetConfigBackLightValue" }
                             << false << QStringList();
    QTest::newRow("unit off") << quint64(2) << quint64(1) << QStringList{ "pending resetConfigBackLightValue" }
                              << true << QStringList();
    QTest::newRow("ACC on") << quint64(3) << quint64(2) << QStringList() << false << QStringList();
    QTest::newRow("screen closed") << quint64(0x4003) << quint64(0x4000)
                                   << QStringList{ "pending resetConfigBackLightValue" } << true << QStringList();
    QTest::newRow("phone audio on while muted")
            << quint64(0x1010003) << quint64(0x1000000) << QStringList{ "pending resetVolume(0x1010003, 0x1000000)" }
            << true << QStringList{ frame(19, 83, 0) };
    QTest::newRow("phone audio off while muted")
            << quint64(0x10003) << quint64(0x2000000) << QStringList{ "pending resetVolume(0x10003, 0x2000000)" }
            << true << QStringList{ frame(19, 83, 1) };
    QTest::newRow("phone audio without mute")
            << quint64(0x1000003) << quint64(0x1000000) << QStringList{ "pending resetVolume(0x1000003, 0x1000000)" }
            << true << QStringList();
    QTest::newRow("call") << quint64(0x4000003) << quint64(0x4000000)
                          << QStringList{ "pending resetVolume(0x4000003, 0x4000000)" } << true << QStringList();
    QTest::newRow("combined, in table order")
            << quint64(0x400F) << quint64(0x400D)
            << QStringList{ "pending resetConfigBackLightValue", "pending resetVolume(0x400f, 0x4)",
                            "pending resetConfigBackLightValue", "pending resetConfigBackLightValue",
                            "pending resetConfigBackLightValue" }
            << false << QStringList();
    QTest::newRow("other bit") << quint64(0x23) << quint64(0x20) << QStringList() << true << QStringList();
}

void tst_SettingWindow::appStates()
{
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(QStringList, log);
    QFETCH(bool, muteAfter);
    QFETCH(QStringList, frames);

    m_window->setSettingValue(QStringLiteral("Mute"), true);
    host()->setTag(APP_TAG_APP_STATE, states);
    ZovTest::clearStubLog();
    const int mark = logMark();
    send(ZOV_EVENT_APP_STATE, states, changed, QVariant(0), 1, QByteArray(), 0);
    QCOMPARE(logSince(mark), log);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Mute")).toBool(), muteAfter);
    QCOMPARE(framesTo("ZovSound"), frames);
    // The mute frame also reaches the box adapters of the MCU plugin.
    QCOMPARE(framesTo("Pelmora"), frames);
}

void tst_SettingWindow::screenshots()
{
    // The window as the user opens it, with a page that a plugin attached,
    // in the colours of the demo's product style.
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"));
    auto *layout = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("Car settings of the CAN box"));
    label->setStyleSheet(QStringLiteral("color:#f0f0f0;font-size:22px;"));
    layout->addWidget(label);
    layout->addStretch();
    attach(QStringLiteral("CarSetting"), QStringLiteral("Car Setting"), layout);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    list()->clicked(list()->model()->index(1, 0));
    QVERIFY(label->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-") + SettingTestRoot::variant());
    detach(QStringLiteral("CarSetting"));
}

ZOV_TEST_MAIN(tst_SettingWindow)

#include "tst_SettingWindow.moc"
