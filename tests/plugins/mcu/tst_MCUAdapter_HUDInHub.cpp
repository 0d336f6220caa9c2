/*
 * Feeds wheel samples to a running hub and checks which keys its windows receive. Samples go in as
 * protocol frames while the test advances its own tick clock, so press lengths don't depend on how
 * fast the test runs. The hub and its adapter are started once and shared by the test functions;
 * the key log and stub log are emptied before each one. Each press therefore has to be ended by a
 * release sample before the next check.
 */
#include "KeyTestHelpers.h"
#include "PtyPair.h"
#include "ZovProtocol.h"

#include <QTest>

// The product library as McuType 20 in the main program's own process: the
// adapter's wheel map is the one the main program matches, and the
// steering-wheel keys reach the windows only as the adapter injects them.
using namespace HubTest;
using namespace KeyTest;

namespace {

bool prepareRoot()
{
    return prepareMcuRoot("LauncherName=Launcher\nProductType=1\nMcuType=20\n", { "Pelmora" },
                          { "Launcher", "Setting", "Kanvio" });
}

// One two-line sample of channel 21, handed to the main program as the
// adapter hands its MCU's frames.
void sample(int first, int second = 0xFFFF)
{
    QByteArray data;
    // High byte first: 700 goes out as 02 BC, followed by FF FF for the default second word.
    for (int word : { first, second })
        data.append(char(word >> 8)).append(char(word & 0xFF));
    ZovApplication::instance()->onRecvMessage(makeProtocolPackage(0, 0x13, 21, reinterpret_cast<const quint8 *>(data.constData()),
                                             quint8(data.size())));
    settle();
}

// Samples every 40 ms for holdMs.
void hold(int adc, int holdMs)
{
    // Both ends count: 400 ms gives 11 samples, with the first and last 400 ms apart. The clock
    // moves before each sample, so none shares a time with the one before it.
    for (int at = 0; at <= holdMs; at += 40) {
        ZovTest::tickClockMs() += 40;
        sample(adc);
    }
}

void release()
{
    ZovTest::tickClockMs() += 40;
    sample(0xFFFF);
}

quint64 appStates()
{
    return hub()->getTag(APP_TAG_APP_STATE).toULongLong();
}

} // namespace

class tst_MCUAdapter_HUDInHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void startUp();
    void wheelKeys_data();
    void wheelKeys();
    void leftTogglesScreenOff();

private:
    QWidget m_window;
    KeyRecorder m_recorder;
    QStringList m_startupStub;
};

void tst_MCUAdapter_HUDInHub::initTestCase()
{
    ZovTest::useTickClock(true);
    QVERIFY(startHub());
    QTRY_COMPARE(hub()->ctrlKeyMap(21).size(), 7);
    // Copied here because init() clears the stub log before startUp() can look at it.
    m_startupStub = ZovTest::stubLog();
    QVERIFY(showKeyWindow(&m_window));
    hub()->installEventFilter(&m_recorder);
}

void tst_MCUAdapter_HUDInHub::init()
{
    ZovTest::clearStubLog();
    settle();
    log().clear();
}

void tst_MCUAdapter_HUDInHub::cleanupTestCase()
{
    hub()->removeEventFilter(&m_recorder);
    ZovTest::useTickClock(false);
}

void tst_MCUAdapter_HUDInHub::startUp()
{
    QStringList pairs;
    for (const CtrlKeyPair &pair : hub()->ctrlKeyMap(21))
        pairs << QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
    // The low 16 bits of a value are the sample that stands for the key: 0x02bc is the 700 held
    // for 1000013, 0x00c8 the 200 held for 1000012. The order of the pairs is compared too.
    QCOMPARE(pairs, QStringList({ "1000013=ff02bc", "1000015=ff0258", "1000012=ff00c8", "1000005=ff0064",
                                  "1000014=ff01f4", "1000010=ff012c", "1000061=ff0190" }));
    QCOMPARE(hub()->keyFilters(21).size(), 1);
    QVERIFY(hub()->keyFilters(16).isEmpty());
    QVERIFY(m_startupStub.contains(QStringLiteral("Launcher event 51014 401 10 7 0 ")));
    // Three ready frames on the line.
    const QByteArray ready = makeProtocolPackage(0, 0x13, 0x59, reinterpret_cast<const quint8 *>("\x01\x00"), 2);
    // The cut to three frames keeps later bytes on the line out of the comparison.
    QCOMPARE(mcuLine().readPumping(3 * ready.size()).left(3 * ready.size()).toHex(),
             (ready + ready + ready).toHex());
}

void tst_MCUAdapter_HUDInHub::wheelKeys_data()
{
    QTest::addColumn<int>("adc");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("whileHeld");   // keys the windows get
    QTest::addColumn<QStringList>("atRelease");

    const QStringList none;
    QTest::newRow("up, short") << 700 << 400 << none << QStringList({ "key press 1000013", "key release 1000013" });
    // A long press sends another key, 1000082 for 1000013, while still held, and the release then
    // adds nothing.
    QTest::newRow("up, long") << 700 << 2000 << QStringList({ "key press 1000082", "key release 1000082" }) << none;
    QTest::newRow("down, long") << 600 << 1800 << QStringList({ "key press 1000083", "key release 1000083" }) << none;
    QTest::newRow("home, short") << 300 << 200 << none << QStringList({ "key press 1000010", "key release 1000010" });
    // This key has no long-press variant: even after 2000 ms it comes as itself, and only at the
    // release.
    QTest::newRow("back, long") << 400 << 2000 << none << QStringList({ "key press 1000061", "key release 1000061" });
}

void tst_MCUAdapter_HUDInHub::wheelKeys()
{
    QFETCH(int, adc);
    QFETCH(int, holdMs);
    QFETCH(QStringList, whileHeld);
    QFETCH(QStringList, atRelease);

    // Drops the first word of a log line and empties the log, so the second call returns only what
    // the release caused.
    const auto seen = [] {
        QStringList keys;
        for (const QString &line : log())
            keys << line.section(QLatin1Char(' '), 1);
        log().clear();
        return keys;
    };
    hold(adc, holdMs);
    QCOMPARE(seen(), whileHeld);
    release();
    QCOMPARE(seen(), atRelease);
}

// The long press of Left turns the screen off and on through the main
// program's app-state word.
void tst_MCUAdapter_HUDInHub::leftTogglesScreenOff()
{
    QVERIFY(!(appStates() & APP_STATE_SCREEN_OFF));
    hold(200, 2000);
    release();
    QVERIFY(appStates() & APP_STATE_SCREEN_OFF);
    // The second long press also restores the state that the first check expects.
    hold(200, 2000);
    release();
    QVERIFY(!(appStates() & APP_STATE_SCREEN_OFF));
    // The log was last emptied in init(), so this covers both presses: neither may reach the
    // windows as a key.
    QCOMPARE(log(), QStringList());
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_MCUAdapter_HUDInHub>(argc, argv, prepareRoot);
}

#include "tst_MCUAdapter_HUDInHub.moc"
