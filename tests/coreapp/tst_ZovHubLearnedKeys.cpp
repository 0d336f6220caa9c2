#include "AppTagId.h"
#include "KeyTestHelpers.h"
#include "SimulateCtrlKey.h"
#include "TouchDevice.h"
#include "ZovProtocol.h"
#include "factory/FKLearnWindow.h"
#include "factory/VKLearnWindow.h"

#include <QPushButton>
#include <QTest>

// Keys learned in the settings app's learning window, written to its
// key-map files, read by the main program on the reload notice and matched
// against the MCU's key-line frames.

using namespace HubTest;
using namespace KeyTest;

namespace {

const unsigned kHome = 0x01000010;
const unsigned kVolUp = 0x01000072;
const unsigned kMute = 0x01000071;

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nCanType=0\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), "RadioArea=2\n");
    for (const char *name : { "Launcher", "Setting", "Pelmora", "Kanvio" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

CtrlKeyPair pair(quint32 key, quint64 value)
{
    CtrlKeyPair p;
    p.key = key;
    p.value = value;
    return p;
}

QByteArray frame(quint8 command, const QList<int> &words)
{
    QByteArray data;
    for (int word : words)
        data.append(char(word >> 8)).append(char(word & 0xFF));
    return makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

// Held long enough for the simulated control key to take it, then released.
QPair<unsigned, unsigned> press(int channel, const QList<int> &words)
{
    for (int i = 0; i < 5; ++i) {
        ZovTest::tickClockMs() += 40;
        hub()->processCtrlButtonProtocol(channel, frame(quint8(channel), words));
    }
    SimulateCtrlKey *key = SimulateCtrlKeyMap.value(channel);
    const QPair<unsigned, unsigned> keys = key ? qMakePair(key->hightKey(), key->lowKey())
                                               : qMakePair(0u, 0u);
    if (key) {
        key->releaseHightKey();
        key->releaseLowKey();
    }
    settle();
    return keys;
}

} // namespace

class tst_ZovHubLearnedKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void steeringWheelKeys();
    void panelKeys();
    void irKeys();
    void touchKeys();

private:
    QWidget m_window;
    // The touch driver's key-area device, read by the main program from its start.
    TouchDevice m_keyArea { QStringLiteral("/dev/input/event1") };
};

void tst_ZovHubLearnedKeys::initTestCase()
{
    ZovTest::useTickClock(true);
    QVERIFY(m_keyArea.isValid());
    QVERIFY(startHub());
    QVERIFY(showKeyWindow(&m_window));
}

void tst_ZovHubLearnedKeys::steeringWheelKeys()
{
    // Volume up at 1234 on the first line, Home at 300 on the second; Mute
    // learned later near volume up wins that value.
    FKLearnWindow learn(APP_ID_SWC_LEARN);
    learn.setKeyPairs({ pair(kVolUp, 0xFF04D2), pair(kHome, 0x12C), pair(kMute, 0xFF04E0) });
    QVERIFY(learn.onSaveConfig());
    notify(APP_ID_SETTING, 0x5000, 0);

    QCOMPARE(hub()->ctrlKeyMap(21).size(), 3);
    QCOMPARE(hub()->ctrlKeyMap(21).at(0).value, quint64(0xFF04D2));
    QCOMPARE(press(21, { 1300, 0xFFFF }), qMakePair(0u, 0u));   // nothing learned there
    QCOMPARE(press(21, { 1234, 0xFFFF }).first, kMute);
    QCOMPARE(press(21, { 0xFFFF, 310 }).second, kHome);

    learn.setKeyPairs({ pair(kVolUp, 0xFF04D2) });
    QVERIFY(learn.onSaveConfig());
    notify(APP_ID_SETTING, 0x5000, 0);
    QCOMPARE(press(21, { 1240, 0xFFFF }).first, kVolUp);
}

void tst_ZovHubLearnedKeys::panelKeys()
{
    FKLearnWindow learn(APP_ID_PANEL_LEARN);
    learn.setKeyPairs({ pair(kHome, 0xFF0BB8) });
    QVERIFY(learn.onSaveConfig());
    notify(APP_ID_SETTING, 0x5001, 0);
    const QList<CtrlKeyPair> panel = hub()->ctrlKeyMap(16);
    QVERIFY(!panel.isEmpty());
    QCOMPARE(panel.last().key, kHome);
    QCOMPARE(panel.last().value, quint64(0xFF0BB8));
}

// An IR code learned in the IR window, applied, then sent by the remote:
// the main program injects the learned key.
void tst_ZovHubLearnedKeys::irKeys()
{
    const quint8 code[] = { 0x00, 0xFF, 0x30, 0xCF };
    const QByteArray ir = makeProtocolPackage(0, 19, 24, code, 4);
    KeyRecorder recorder;
    hub()->installEventFilter(&recorder);
    log().clear();

    VKLearnWindow learn(APP_ID_IRKEY_LEARN);
    learn.setCurLearnKey(Qt::Key_VolumeUp, nullptr);
    learn.onRecvProtocol(ir);
    QCOMPARE(learn.keyPairs().size(), 1);
    learn.on_btnApply_clicked();
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/IRKey.config")),
             QByteArray("[General]\n1000072=16724175\n"));
    QCOMPARE(hub()->ctrlKeyMap(24).size(), 1);

    hub()->processIRKeyProtocol(24, ir);
    settle();
    hub()->removeEventFilter(&recorder);
    QStringList seen;
    for (const QString &line : log())
        seen << line.section(QLatin1Char(' '), 1);
    QCOMPARE(seen, (QStringList{ "key press 1000072", "key release 1000072" }));
}

// A spot outside the picture (the touch panel reaches past the screen)
// learned as Home in the virtual-key window: the main program hands the
// touch to the settings app while the window is up; after Apply and with the
// window gone the same spot, touched, injects Home.
void tst_ZovHubLearnedKeys::touchKeys()
{
    const auto learning = [] { return hub()->getTag(APP_TAG_APP_STATE, 0).toULongLong() & 0x800; };
    ZovTest::clearStubLog();
    auto *learn = new VKLearnWindow(APP_ID_VIRKEY_LEARN);
    learn->setVisible(true);
    QVERIFY(learning());
    QPushButton *home = nullptr;   // the form is built just after the show
    QTRY_VERIFY((home = learn->findChild<QPushButton *>(QStringLiteral("btnFKHome"))));
    QTest::mouseClick(home, Qt::LeftButton);

    QVERIFY(m_keyArea.keyArea(850, 120, true));
    QVERIFY(m_keyArea.keyArea(850, 120, false));
    // One frame for the press, handed over as the settings window does.
    QTRY_COMPARE(stubLines(QStringLiteral("Setting event 51005")).size(), 1);
    const QByteArray forwarded = QByteArray::fromHex(
            stubLines(QStringLiteral("Setting event 51005")).first().section(QStringLiteral("bytes="), 1).toLatin1());
    const quint8 position[] = { 1, 0x03, 0x52, 0x00, 0x78 };   // 850, 120
    QCOMPARE(forwarded, makeProtocolPackage(0, 19, 35, position, 5));
    learn->onRecvProtocol(forwarded);
    QCOMPARE(learn->keyPairs().size(), 1);

    QTest::mouseClick(learn->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/VirKey.config")),
             QByteArray("[General]\n1000010=55705720\n"));   // 850 << 16 | 120
    learn->setVisible(false);
    delete learn;
    QVERIFY(!learning());
    QVERIFY(showKeyWindow(&m_window));   // the keys' receiver in front again

    KeyRecorder recorder;
    hub()->installEventFilter(&recorder);
    log().clear();
    QVERIFY(m_keyArea.keyArea(860, 130, true));
    QVERIFY(m_keyArea.keyArea(860, 130, false));
    QTRY_COMPARE(log().size(), 2);
    hub()->removeEventFilter(&recorder);
    QStringList seen;
    for (const QString &l : log())
        seen << l.section(QLatin1Char(' '), 1);
    QCOMPARE(seen, (QStringList{ "key press 1000010", "key release 1000010" }));
    QCOMPARE(stubLines(QStringLiteral("Setting event 51005")).size(), 1);
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubLearnedKeys>(argc, argv, prepareRoot);
}

#include "tst_ZovHubLearnedKeys.moc"
