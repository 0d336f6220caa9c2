#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "factory/FKLearnWindow.h"
#include "pages/SetSysInfoPanel.h"
#include "MarkingTranslator.h"

#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// The system-information page inside the settings window. The product of
// the run (ZOV_TEST_VARIANT: "car", "box" or "t909", the one product with
// the vehicle information query) decides the defaults; each case sets the
// type tags, factory settings and version files under the test root it
// needs and builds a page as the window does, with the process's kept
// values forgotten as after a new start.

namespace {

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

bool isT909()
{
    return qEnvironmentVariable("ZOV_TEST_VARIANT") == QLatin1String("t909");
}

// The injected tick clock.

// Special contents of a version file in the tables.
const QByteArray kMissing("<missing>");
const QByteArray kDirectory("<directory>");

bool placeFile(const QString &path, const QByteArray &content)
{
    const QString full = ZovTest::rootPath(path);
    QDir(full).removeRecursively();
    QFile::remove(full);
    if (content == kMissing)
        return true;
    if (content == kDirectory)
        return QDir().mkpath(full);
    return ZovTest::writeFile(path, content);
}

} // namespace

class tst_SetSysInfoPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixedRows();
    void fileRows_data();
    void fileRows();
    void filesReadOnce();
    void mcuRow();
    void buttons_data();
    void buttons();
    void flowWrap();
    void tapSequence_data();
    void tapSequence();
    void buttonActions();
    void screenshots();

private:
    SetSysInfoPanel *makePage(const QByteArray &factory = QByteArray());
    void showAgain();
    QLabel *label(const char *name) const { return m_page->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return m_page->findChild<QPushButton *>(QLatin1String(name)); }
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    // "name=text" of each version row the user sees, top to bottom.
    QStringList visibleRows() const;
    bool inReadingOrder(const QStringList &names) const;
    bool fitOneLine(const QStringList &names) const;

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    QPointer<SetSysInfoPanel> m_page;
};

void tst_SetSysInfoPanel::initTestCase()
{
    static LogCapture capture;
    capture.install(LogCapture::ForwardAll);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                               isT909() ? "ProductId=Car-T909\nResourceName=Car-T909\n"
                                        : "ProductId=Car-T100\nResourceName=Car-T100\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/proc/sys/kernel/version"), "#1 PREEMPT Tue Mar 5 10:20:30 CST 2024\n"));
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    if (ZovPanel *current = m_window->currentPanel())
        current->hide();
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#SysInfo QPushButton{color:#e8edf2;background:#1a2530;border:1px solid #34506a;"
            "border-radius:6px;padding:4px;}"
            "#SettingWindow #rightPanel QLabel{color:#e8edf2;}"));
    ZovTest::useTickClock(true);
}

void tst_SetSysInfoPanel::init()
{
    SetSysInfoPanel::resetProcessState();
    host()->setTag(APP_TAG_PRODUCT_ID, isT909() ? QStringLiteral("Car-T909") : QStringLiteral("Car-T100"));
    host()->setTag(APP_TAG_PRODUCT_TYPE, SettingTestRoot::isBox() ? 2 : 1);
    host()->setTag(APP_TAG_MCU_TYPE, 3);
    host()->setTag(APP_TAG_CAN_TYPE, 7);
    host()->setTag(APP_TAG_BLUETOOTH_TYPE, 1);
    for (const char *file : { "/tmp/bluetooth_version", "/tmp/can_version" })
        QVERIFY(placeFile(QLatin1String(file), kMissing));
}

void tst_SetSysInfoPanel::cleanup()
{
    delete m_page;
    ZovTest::clearStubLog();
}

// A page of the run's product with extra factory lines, shown in the
// window's page area and painted once.
SetSysInfoPanel *tst_SetSysInfoPanel::makePage(const QByteArray &factory)
{
    delete m_page;
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory + '\n'))
        return nullptr;
    host()->getFactorySetting(QStringLiteral("EnableFactory"), 1, QString(), true);
    m_page = new SetSysInfoPanel(area());
    m_page->setObjectName(QStringLiteral("SysInfo"));
    m_window->resizeChildPanel(m_page);
    m_page->setVisible(true);
    QLabel *software = label("txtAppVersion");
    if (!QTest::qWaitFor([software] { return !software->text().isEmpty(); }, 5000))
        return nullptr;
    return m_page;
}

void tst_SetSysInfoPanel::showAgain()
{
    m_page->setVisible(false);
    m_page->setVisible(true);
}

// Each button right of the one before on its line, or on a lower line.
bool tst_SetSysInfoPanel::inReadingOrder(const QStringList &names) const
{
    QPoint previous(-1, -1);
    for (const QString &name : names) {
        const QPoint at = button(qPrintable(name))->pos();
        if (!(at.y() > previous.y() || (at.y() == previous.y() && at.x() > previous.x())))
            return false;
        previous = at;
    }
    return true;
}

// Whether the buttons fit side by side in the flow's room.
bool tst_SetSysInfoPanel::fitOneLine(const QStringList &names) const
{
    auto *flow = m_page->findChild<QWidget *>(QStringLiteral("widgetBtns"))->layout();
    const int spacing = int(20 * getUIScaleWith800x480());
    int width = -spacing;
    for (const QString &name : names)
        width += button(qPrintable(name))->width() + spacing;
    return width <= flow->contentsRect().width();
}

QStringList tst_SetSysInfoPanel::visibleRows() const
{
    const char *const rows[][2] = { { "labAppVersion", "txtAppVersion" }, { "labHardVersion", "txtHardVersion" },
                                    { "labSystem", "txtSystem" },         { "labBlueTooth", "txtBlueTooth" },
                                    { "labMCUVersion", "txtMCUVersion" }, { "labCanVersion", "txtCanVersion" } };
    QStringList shown;
    for (const auto &row : rows) {
        QLabel *name = label(row[0]);
        QLabel *value = label(row[1]);
        if (name->isVisible() != value->isVisible())
            shown << QStringLiteral("half row ") + QLatin1String(row[0]);
        else if (value->isVisible())
            shown << name->text() + QLatin1Char('=') + value->text();
    }
    return shown;
}

void tst_SetSysInfoPanel::fixedRows()
{
    host()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    host()->setTag(APP_TAG_MCU_TYPE, 0x1A3);
    QVERIFY(makePage());
    const QString product = isT909() ? QStringLiteral("Car-T909") : QStringLiteral("Car-T100");
    QCOMPARE(label("txtAppVersion")->text(), product + QLatin1Char(' ') + GetAppVersionString());
    QVERIFY(label("txtAppVersion")->text().contains(QRegularExpression(QStringLiteral(" V3\\.16\\.00\\.\\d{4}$"))));
    // Product type first, MCU type second.
    QVERIFY2(label("txtHardVersion")->text().startsWith(QLatin1String("01-01a3-")),
             qPrintable(label("txtHardVersion")->text()));
    QCOMPARE(label("txtSystem")->text(), GetSystemVersionString());
    QVERIFY2(label("txtSystem")->text().endsWith(QLatin1String("2024-03-05")), qPrintable(label("txtSystem")->text()));

    // A language change: the labels and the translated buttons get their
    // texts again, the query keeps its own; the rows are filled anew.
    MarkingTranslator translator(QStringLiteral("~"), { "SetSysInfoPanel" });
    qApp->installTranslator(&translator);
    host()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("Car-T777"));
    m_page->retranslateUi();
    qApp->removeTranslator(&translator);
    QCOMPARE(label("labAppVersion")->text(), QStringLiteral("~Software :"));
    QCOMPARE(label("labCanVersion")->text(), QStringLiteral("~CAN :"));
    QCOMPARE(button("btnFactoryReset")->text(), QStringLiteral("~Factory reset"));
    QCOMPARE(button("btnFactoryMode")->text(), QStringLiteral("~Factory Mode"));
    QCOMPARE(button("btnFkLearn")->text(), QStringLiteral("~SWC Learning"));
    QCOMPARE(button("btnGuZhangChaXun")->text(), QString::fromUtf8("车辆信息查询"));
    QCOMPARE(label("txtAppVersion")->text(), QStringLiteral("Car-T777 ") + GetAppVersionString());
}

void tst_SetSysInfoPanel::fileRows_data()
{
    QTest::addColumn<uint>("blueToothType");
    QTest::addColumn<uint>("canType");
    QTest::addColumn<QByteArray>("blueToothFile");
    QTest::addColumn<QByteArray>("canFile");
    QTest::addColumn<QStringList>("rows");   // beyond the three fixed ones, MCU hidden

    const QString bt = QStringLiteral("BlueTooth :=");
    const QString can = QStringLiteral("CAN :=");
    // Shown.
    QTest::newRow("both files") << 1u << 7u << QByteArray("BT-5.0 20240101\n") << QByteArray("RZC-HONDA V2.3\n")
                                << QStringList{ bt + "BT-5.0 20240101", can + "RZC-HONDA V2.3" };
    QTest::newRow("Bluetooth whole, CAN first line")
            << 3u << 1u << QByteArray("  BT line one\nline two\n\n") << QByteArray("CAN one\nCAN two\nCAN three\n")
            << QStringList{ bt + "BT line one\nline two", can + "CAN one" };
    QTest::newRow("text ends at a zero byte") << 1u << 1u << QByteArray("BT 1\0garbage", 12)
                                              << QByteArray("CAN 1\0garbage\n", 14)
                                              << QStringList{ bt + "BT 1", can + "CAN 1" };
    QTest::newRow("empty files") << 1u << 1u << QByteArray("") << QByteArray("")
                                 << QStringList{ bt, can };
    // Hidden.
    QTest::newRow("files missing") << 1u << 7u << kMissing << kMissing << QStringList();
    QTest::newRow("types 0") << 0u << 0u << QByteArray("BT\n") << QByteArray("CAN\n") << QStringList();
    QTest::newRow("Bluetooth type 0 only") << 0u << 2u << QByteArray("BT\n") << QByteArray("CAN\n")
                                           << QStringList{ can + "CAN" };
    QTest::newRow("directories of those names") << 1u << 1u << kDirectory << kDirectory << QStringList();
}

void tst_SetSysInfoPanel::fileRows()
{
    QFETCH(uint, blueToothType);
    QFETCH(uint, canType);
    QFETCH(QByteArray, blueToothFile);
    QFETCH(QByteArray, canFile);
    QFETCH(QStringList, rows);

    host()->setTag(APP_TAG_BLUETOOTH_TYPE, blueToothType);
    host()->setTag(APP_TAG_CAN_TYPE, canType);
    host()->setTag(APP_TAG_MCU_TYPE, 0);
    QVERIFY(placeFile(QStringLiteral("/tmp/bluetooth_version"), blueToothFile));
    QVERIFY(placeFile(QStringLiteral("/tmp/can_version"), canFile));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zov_mcu_version"), ""));
    LogCapture::clear();
    QVERIFY(makePage());

    const QStringList shown = visibleRows();
    QCOMPARE(shown.mid(3).join(QLatin1Char('|')), rows.join(QLatin1Char('|')));
    if (blueToothFile == kDirectory)
        QVERIFY(LogCapture::anyContains(QStringLiteral("/tmp/bluetooth_version")));
}

// Each version file is read once: at the first show that finds it readable.
void tst_SetSysInfoPanel::filesReadOnce()
{
    host()->setTag(APP_TAG_MCU_TYPE, 0);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zov_mcu_version"), ""));
    QVERIFY(placeFile(QStringLiteral("/tmp/bluetooth_version"), kDirectory));
    QVERIFY(placeFile(QStringLiteral("/tmp/can_version"), kMissing));
    QVERIFY(makePage());
    QCOMPARE(visibleRows().mid(3), QStringList());

    // Readable now: shown at the next show.
    QVERIFY(placeFile(QStringLiteral("/tmp/bluetooth_version"), "BT 1.0\n"));
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/can_version"), QStringLiteral("CAN 1.0")));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0", "CAN :=CAN 1.0" }).join(QLatin1Char('|')));

    // Written again after their rows were shown: not read again.
    QVERIFY(placeFile(QStringLiteral("/tmp/bluetooth_version"), "BT 2.0\n"));
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/can_version"), QStringLiteral("CAN 2.0")));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0", "CAN :=CAN 1.0" }).join(QLatin1Char('|')));

    // Gone: the row goes; back: the row comes back with what was read.
    QVERIFY(placeFile(QStringLiteral("/tmp/can_version"), kMissing));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0" }).join(QLatin1Char('|')));
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/can_version"), QStringLiteral("CAN 3.0")));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0", "CAN :=CAN 1.0" }).join(QLatin1Char('|')));

    // A page built later in the same process shows the same.
    QVERIFY(makePage());
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0", "CAN :=CAN 1.0" }).join(QLatin1Char('|')));

    // The type tags were read at the first show.
    host()->setTag(APP_TAG_CAN_TYPE, 0);
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "BlueTooth :=BT 1.0", "CAN :=CAN 1.0" }).join(QLatin1Char('|')));
}

// The MCU version: the MCU's own once read, else the main program's copy of
// the MCU's version frame. The framework keeps each once it has read it, so
// the steps run in order.
void tst_SetSysInfoPanel::mcuRow()
{
    host()->setTag(APP_TAG_BLUETOOTH_TYPE, 0);
    host()->setTag(APP_TAG_CAN_TYPE, 0);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/zov_mcu_version")));
    if (!GetMCUVersion().isEmpty() || !GetMCUVersion_ZOV().isEmpty())
        QSKIP("a version was read before this test");

    // Neither file.
    QVERIFY(makePage());
    QCOMPARE(visibleRows().mid(3), QStringList());

    // The main program's copy.
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/zov_mcu_version"), QStringLiteral(" ZOV-MCU V1.0 ")));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "MCU :=ZOV-MCU V1.0" }).join(QLatin1Char('|')));

    // A box adapter's version comes first, and stays once read.
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QStringLiteral("BOX-MCU V2.0")));
    showAgain();
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "MCU :=BOX-MCU V2.0" }).join(QLatin1Char('|')));
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    QVERIFY(makePage());
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "MCU :=BOX-MCU V2.0" }).join(QLatin1Char('|')));

    // Without an MCU type only the main program's copy counts.
    SetSysInfoPanel::resetProcessState();
    host()->setTag(APP_TAG_MCU_TYPE, 0);
    QVERIFY(makePage());
    QCOMPARE(visibleRows().mid(3).join(QLatin1Char('|')), QStringList({ "MCU :=ZOV-MCU V1.0" }).join(QLatin1Char('|')));
}

void tst_SetSysInfoPanel::buttons_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QStringList>("visible");   // in the order they flow

    const bool box = SettingTestRoot::isBox();
    const QString query = isT909() ? QStringLiteral("btnGuZhangChaXun") : QString();
    auto list = [&](std::initializer_list<const char *> names) {
        QStringList result;
        for (const char *name : names) {
            if (qstrcmp(name, "query") == 0) {
                if (!query.isEmpty())
                    result << query;
            } else {
                result << QLatin1String(name);
            }
        }
        return result;
    };
    if (box)
        QTest::newRow("defaults") << QByteArray() << list({ "btnFactoryReset", "btnFactoryMode", "query" });
    else
        QTest::newRow("defaults") << QByteArray()
                                  << list({ "btnFactoryReset", "btnFactoryMode", "query", "btnFkLearn" });
    QTest::newRow("factory menu off") << QByteArray("EnableFactory=0")
                                      << (box ? list({ "btnFactoryReset", "query" })
                                              : list({ "btnFactoryReset", "query", "btnFkLearn" }));
    QTest::newRow("key learning on") << QByteArray("EnableFKLearn=1")
                                     << list({ "btnFactoryReset", "btnFactoryMode", "query", "btnFkLearn" });
    QTest::newRow("key learning off") << QByteArray("EnableFKLearn=0")
                                      << list({ "btnFactoryReset", "btnFactoryMode", "query" });
    QTest::newRow("key learning 2 counts as on") << QByteArray("EnableFKLearn=2")
                                                 << list({ "btnFactoryReset", "btnFactoryMode", "query", "btnFkLearn" });
    QTest::newRow("both off") << QByteArray("EnableFactory=0\nEnableFKLearn=0") << list({ "btnFactoryReset", "query" });
}

void tst_SetSysInfoPanel::buttons()
{
    QFETCH(QByteArray, factory);
    QFETCH(QStringList, visible);

    QVERIFY(makePage(factory));
    QWidget *row = m_page->findChild<QWidget *>(QStringLiteral("widgetBtns"));
    QLayout *flow = row->layout();
    QVERIFY(flow);
    // Every button is in the flow, in the form's order.
    QStringList order;
    QStringList shown;
    for (int i = 0; i < flow->count(); ++i) {
        QWidget *w = flow->itemAt(i)->widget();
        order << w->objectName();
        if (w->isVisible())
            shown << w->objectName();
    }
    QCOMPARE(order, QStringList({ "btnFactoryReset", "btnFactoryMode", "btnGuZhangChaXun", "btnFkLearn" }));
    QCOMPARE(shown, visible);
    // Reading order, each at least the scaled button size; one line when
    // they fit.
    const QSize size = getUIScaleSize(QSize(160, 52), getUIScaleWith800x480());
    QVERIFY(inReadingOrder(shown));
    for (const QString &name : shown) {
        const QRect r = button(qPrintable(name))->geometry();
        QVERIFY(r.width() >= size.width() && r.height() >= size.height());
    }
    if (fitOneLine(shown))
        QCOMPARE(button(qPrintable(shown.last()))->y(), button("btnFactoryReset")->y());
    else
        QVERIFY(button(qPrintable(shown.last()))->y() > button("btnFactoryReset")->y());
}

// A page too narrow for the buttons wraps them onto further lines, in order.
void tst_SetSysInfoPanel::flowWrap()
{
    QVERIFY(makePage("EnableFactory=1\nEnableFKLearn=1"));
    const QStringList names = isT909()
            ? QStringList{ "btnFactoryReset", "btnFactoryMode", "btnGuZhangChaXun", "btnFkLearn" }
            : QStringList{ "btnFactoryReset", "btnFactoryMode", "btnFkLearn" };
    // Room for two buttons a line.
    const float s = getUIScaleWith800x480();
    m_page->resize(button("btnFactoryReset")->width() * 2 + int(200 * s), m_page->height());
    QTRY_VERIFY(button("btnFactoryMode")->y() == button("btnFactoryReset")->y()
                && button(qPrintable(names.at(2)))->y() > button("btnFactoryReset")->y());
    QVERIFY(inReadingOrder(names));
    // The page's own width again.
    m_window->resizeChildPanel(m_page);
    QTRY_COMPARE(button(qPrintable(names.at(1)))->y(), button("btnFactoryReset")->y());
    QVERIFY(inReadingOrder(names));
    QCOMPARE(button(qPrintable(names.last()))->y() == button("btnFactoryReset")->y(), fitOneLine(names));
}

void tst_SetSysInfoPanel::tapSequence_data()
{
    QTest::addColumn<QStringList>("taps");   // "<ms> <where>", where: version, label, value
    QTest::addColumn<int>("shownAt");        // index of the tap that shows the button, -1 none

    auto quick = [](int from, int count, int step = 100) {
        QStringList taps;
        for (int i = 0; i < count; ++i)
            taps << QStringLiteral("%1 version").arg(from + i * step);
        return taps;
    };
    QTest::newRow("first sequence: fifth tap") << quick(0, 5) << 4;
    QTest::newRow("four taps") << quick(0, 4) << -1;
    QTest::newRow("699 ms apart still quick") << quick(1000, 5, 699) << 4;
    QTest::newRow("700 ms apart never") << quick(1000, 8, 700) << -1;
    QTest::newRow("pause: sixth tap of the next sequence") << quick(0, 3) + quick(1000, 6) << 8;
    // A tap beside the version that counted would show the button at once;
    // one that reset the count would keep it hidden at the next tap.
    QTest::newRow("tap on the label neither counts nor resets")
            << quick(0, 4) + QStringList{ "350 label" } + quick(400, 1) << 5;
    QTest::newRow("tap on another value neither counts nor resets")
            << quick(0, 4) + QStringList{ "950 value" } + quick(990, 1) << 5;
    QTest::newRow("other taps alone") << QStringList{ "0 label", "100 value", "200 label", "300 value",
                                                      "400 label", "500 value" } << -1;
}

void tst_SetSysInfoPanel::tapSequence()
{
    QFETCH(QStringList, taps);
    QFETCH(int, shownAt);

    QVERIFY(makePage("EnableFactory=0"));
    QPushButton *factoryMode = button("btnFactoryMode");
    QWidget *panel = m_page->findChild<QWidget *>(QStringLiteral("sysinfoPanel"));
    QVERIFY(!factoryMode->isVisible());
    for (int i = 0; i < taps.size(); ++i) {
        const QStringList parts = taps.at(i).split(QLatin1Char(' '));
        ZovTest::tickClockMs() = 50000 + parts.at(0).toULongLong();
        QLabel *target = label(parts.at(1) == QLatin1String("version") ? "txtAppVersion"
                               : parts.at(1) == QLatin1String("label") ? "labAppVersion"
                                                                       : "txtHardVersion");
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, target->height() / 2));
        const bool expected = shownAt >= 0 && i >= shownAt;
        QVERIFY2(factoryMode->isVisible() == expected, qPrintable(QStringLiteral("after tap %1").arg(i)));
    }
    // Taps on the block itself, outside the version, too.
    if (shownAt < 0) {
        ZovTest::tickClockMs() += 10;
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QVERIFY(!factoryMode->isVisible());
    }
    // Shown by the taps only: the factory setting is unchanged.
    QCOMPARE(host()->getFactorySetting(QStringLiteral("EnableFactory"), 1, QString(), true).toInt(), 0);
}

void tst_SetSysInfoPanel::buttonActions()
{
    QVERIFY(makePage("EnableFactory=1\nEnableFKLearn=1"));

    LogCapture::clear();
    button("btnFactoryMode")->click();
    button("btnFkLearn")->click();
    QVERIFY(LogCapture::contains(QStringLiteral("FactoryWindow::showFactoryWindow")));
    QVERIFY(LogCapture::contains(QStringLiteral("FKLearnWindow::showFKLearningWindow 304")));
    QVERIFY(FKLearnWindow::getInstance());
    QCOMPARE(FKLearnWindow::getInstance()->appId(), APP_ID_SWC_LEARN);
    delete FKLearnWindow::getInstance();

    // Factory reset asks first; the user declines here.
    QString question;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QDialog *dialog : ZovWindowManager::instance()->findChildren<QDialog *>(QStringLiteral("ZovChooseDialog"))) {
            if (!dialog->isVisible())
                continue;
            answer.stop();
            question = dialog->findChild<QLabel *>(QStringLiteral("labTips"))->text();
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return;
        }
    });
    answer.start();
    ZovTest::clearFakeCalls();
    button("btnFactoryReset")->click();
    QCOMPARE(question, QStringLiteral("Restore the system to factory settings?"));
    QVERIFY(ZovTest::fakeCalls().isEmpty());

    // The vehicle information of the CAN plugin, through the application;
    // its window comes up over the settings.
    ZovTest::clearStubLog();
    button("btnGuZhangChaXun")->click();
    QCOMPARE(ZovTest::stubLog().filter(QStringLiteral("event 51001")),
             QStringList({ "Kanvio event 51001 10 400 771 0 " }));
    ZovEvent back(1, 8, ZOV_EVENT_SHOW_APP);
    m_plugin.customEvent(&back);
    QTRY_VERIFY(m_window->isVisible());
}

// Pictures for a person to look at: the page of the run's product with its
// versions, inside the settings window.
void tst_SetSysInfoPanel::screenshots()
{
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/bluetooth_version"), QStringLiteral("BT-5.0 V2.1.0 20240311")));
    QVERIFY(WriteStatusFile(QStringLiteral("/tmp/can_version"), QStringLiteral("RZC-HONDA V2.3\nsecond line")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/zov_mcu_version"), "ZOV-MCU-SIM V1.0\n"));
    if (ZovPanel *current = m_window->currentPanel())
        current->hide();
    QVERIFY(makePage());
    QTRY_VERIFY(label("txtCanVersion")->isVisible());
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(),
                           QStringLiteral("setting-sysinfo-%1").arg(SettingTestRoot::variant()));
}

ZOV_TEST_MAIN(tst_SetSysInfoPanel)

#include "tst_SetSysInfoPanel.moc"
