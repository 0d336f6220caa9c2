#include "KeyTestHelpers.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// A steering-wheel key learned from end to end: mcu-sim holds the key on the
// line, the real MCU plugin and main program hand its frames to the built
// settings plugin's learning window (opened by 51009 with 0x1005), Apply
// writes "DoziDeve.config" and reloads the main program's key map, Back
// gives the frames back to the main program, and the next press of that
// key comes out as the learned Qt key.
using namespace HubTest;
using namespace KeyTest;

namespace {

const unsigned kVolUp = 0x01000072;

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nMcuType=3\nCanType=0\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "RadioArea=2\n")
            && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray())
            && QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp")));
    for (const char *name : { "Launcher", "Kanvio", "ZovSound" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    for (const char *name : { "Setting", "Pelmora" })
        ok = ok && ZovTest::installBuiltPlugin(QLatin1String(name));
    return ok;
}

// The learning window of the loaded settings plugin, null when none (by
// class name: the plugin's classes are not the test's).
QWidget *learningWindow()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->inherits("FKLearnWindow"))
            return widget;
    }
    return nullptr;
}

} // namespace

class tst_ZovHubKeyLearning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void learnApplyAndPress();

private:
    QProcess m_sim;
    QByteArray m_simOutput;
    QWidget m_window;
    KeyRecorder m_recorder;
};

void tst_ZovHubKeyLearning::initTestCase()
{
    ZovTest::useTickClock(true);
    connect(&m_sim, &QProcess::readyReadStandardOutput, this, [this] { m_simOutput += m_sim.readAllStandardOutput(); });
    ZovTest::setProgram(m_sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyS2")),
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    m_sim.start();
    QVERIFY(m_sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains("pty: "), 10000);

    QVERIFY(startHub());
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains("ready"), 10000);
    QVERIFY(showKeyWindow(&m_window));
    hub()->installEventFilter(&m_recorder);
}

void tst_ZovHubKeyLearning::cleanupTestCase()
{
    m_sim.closeWriteChannel();
    m_sim.kill();
    m_sim.waitForFinished(5000);
}

void tst_ZovHubKeyLearning::learnApplyAndPress()
{
    // The settings command opens the window; it takes the wheel's frames.
    ZovEvent open(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SETTING);
    open.setParams(ZOV_SETTING_SWC_LEARN, 0);
    send(open);
    QPointer<QWidget> window;
    // (The window manager is not on screen here: shown means not hidden.)
    QTRY_VERIFY_WITH_TIMEOUT((window = learningWindow()) && !window->isHidden()
                                     && window->findChild<QPushButton *>(QStringLiteral("btnApply")),
                             10000);
    QTRY_VERIFY(hub()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & 0x1000);
    auto *volUp = window->findChild<QPushButton *>(QStringLiteral("btnFKVolUp"));
    auto *readings = window->findChild<QLabel *>(QStringLiteral("txtKeyVoltage"));
    volUp->click();

    // Held on the first line; once the first readings show, 3 s pass.
    m_sim.write("keyline 21 vol+ 3000\n");
    QTRY_VERIFY_WITH_TIMEOUT(readings->text().startsWith(QLatin1String("330mV datas:")), 10000);
    ZovTest::tickClockMs() += 3000;
    QTRY_VERIFY_WITH_TIMEOUT(volUp->isFlat(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains("keyline: release channel 21"), 10000);

    window->findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/DoziDeve.config"))
                    .contains("KeyMaps-21=\"1000072=ff014a\"\n"));
    QCOMPARE(hub()->ctrlKeyMap(21).size(), 1);
    QCOMPARE(hub()->ctrlKeyMap(21).at(0).value, quint64(0xFF014A));
    QTest::keyClick(window, Qt::Key_Escape);   // back
    QTRY_VERIFY(!window);
    QVERIFY(!(hub()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & 0x1000));

    // The same key again: the main program's now.
    settle();
    log().clear();
    m_simOutput.clear();
    m_sim.write("keyline 21 vol+ 200\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_simOutput.contains("keyline: release channel 21"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(log().filter(QStringLiteral("key release %1").arg(kVolUp, 0, 16)).size() == 1, 10000);
    settle();
    QStringList keys;
    for (const QString &line : log())
        keys << line.section(QLatin1Char(' '), 1);
    QVERIFY2(keys.size() == 2, qPrintable(keys.join(QLatin1String(", "))));
    QCOMPARE(keys, (QStringList{ QStringLiteral("key press %1").arg(kVolUp, 0, 16),
                                 QStringLiteral("key release %1").arg(kVolUp, 0, 16) }));
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubKeyLearning>(argc, argv, prepareRoot);
}

#include "tst_ZovHubKeyLearning.moc"
