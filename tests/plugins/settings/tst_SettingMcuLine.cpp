#include "DialogTestScreen.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

// The settings window's frames for the MCU through the product's MCU plugin
// (libPelmora, McuType 1) to a pseudo-terminal at "/dev/ttyS2": the
// steering-wheel base voltage and the reboot request arrive on the line as
// the inner frames, unchanged.
class tst_SettingMcuLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesOnTheLine();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }

    PtyPair m_pty;
    SettingPlugin m_plugin;
};

static QByteArray frame(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

void tst_SettingMcuLine::initTestCase()
{
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "EnableSWCSwitchHardware=1\n"));
    for (const char *stub : { "ZovSound", "Kanvio" })
        QVERIFY(ZovTest::installPlugin(QLatin1String(stub)));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Pelmora")));
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    app()->setTag(APP_TAG_MCU_TYPE, 1);
    QVERIFY(app()->loadPlugin(APP_ID_MCU));

    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_SettingMcuLine::framesOnTheLine()
{
    SettingWindow *window = SettingWindow::getInstance();
    // The resistor level the main program read from the key maps, then a
    // reboot.
    ZovEvent level(1, 8, ZOV_EVENT_NOTIFY);
    level.setParams(0x5036, 1);
    m_plugin.customEvent(&level);
    SettingWindow::setRebootDelay(0);
    window->onReboot();
    ZovIniConfig::setAccOn();

    const QByteArray baseVoltage = frame(19, 86, QByteArray::fromHex("000000000c800c80"));
    const QByteArray reboot = frame(19, 84, QByteArray());
    QCOMPARE(lineUntilMarker(m_pty).toHex(), (baseVoltage + reboot).toHex());
    QCOMPARE(ZovTest::fakeCalls(QStringLiteral("reboot")).size(), 1);
}

ZOV_TEST_MAIN(tst_SettingMcuLine)

#include "tst_SettingMcuLine.moc"
