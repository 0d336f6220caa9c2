/*
 * Drives the key-learning window through its real entry points and checks what comes out: the
 * pairs it holds, its config file, the tip text and the events the host application received.
 * Frames built by feed() enter through SettingWindow::onRecvProtocol, which hands them on to the
 * learning window, so initTestCase must have brought the settings window up first. On-screen tests
 * call open(), which stores the current window in m_window for button() and position(), while the
 * file tests build windows on the stack. State outside the windows (the two files, the ACC gate,
 * the tip, the recorded events, the blink interval) is reset in init and cleanup, which keeps the
 * tests independent of their order.
 */
#include "LogCapture.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "factory/VKLearnWindow.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The virtual-key (301) and IR-key (307) learning window: touches and IR
// codes handed over as the settings window forwards them, the blink, the
// key-map files on disk, Clear and Apply with their notices, the app-state
// bits and pictures.

Q_DECLARE_METATYPE(QList<CtrlKeyPair>)

namespace {

// The cast is unchecked, so the running application object must be a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// Paths as the device sees them. The ZovTest file helpers take them as they are, but a direct
// QFile call must go through ZovTest::rootPath() to reach the same file.
const char kVirFile[] = "/data/zovcfg/VirKey.config";
const char kIRFile[] = "/data/zovcfg/IRKey.config";
const char kApplied[] = "Successful modification, configuration has taken effect!";
const char kNotSaved[] = "Failed to save the key configuration!";
const char kCleared[] = "Cleared successfully!";
// Key codes appear in the files and in text() as hex without leading zeros, so 0x01000072 is
// written 1000072.
const unsigned kVolUp = 0x01000072;
const unsigned kHome = 0x01000010;

CtrlKeyPair pair(quint32 key, quint64 value)
{
    CtrlKeyPair p;
    p.key = key;
    p.value = value;
    return p;
}

// Joins pairs as hex key and decimal value in list order, so a comparison also checks order and
// duplicates. The pair 0x01000072 with 6553800 gives "1000072=6553800".
QString text(const QList<CtrlKeyPair> &pairs)
{
    QStringList list;
    for (const CtrlKeyPair &p : pairs)
        list << QStringLiteral("%1=%2").arg(p.key, 0, 16).arg(p.value);
    return list.join(QLatin1Char(' '));
}

// A frame of group 19 as the main program forwards it to app 8.
void feed(quint8 command, const QByteArray &data)
{
    // The length is narrowed to quint8, so data must stay within 255 bytes.
    SettingWindow::getInstance()->onRecvProtocol(makeProtocolPackage(
            0, 19, command, reinterpret_cast<const quint8 *>(data.constData()), quint8(data.size())));
}

// Builds the five-byte touch payload: 01, then x and y as big-endian 16-bit numbers.
// touchData(100, 200) gives 01 0064 00c8, which is learned as 100 * 65536 + 200 = 6553800. Both
// coordinates must lie within 0 to 0xFFFF, since a larger one would widen its hex field and shift
// the bytes after it.
QByteArray touchData(int x, int y)
{
    return QByteArray::fromHex(QStringLiteral("01%1%2")
                                       .arg(x, 4, 16, QLatin1Char('0'))
                                       .arg(y, 4, 16, QLatin1Char('0'))
                                       .toLatin1());
}

// The notices the main program received from the settings app, as
// "5004 800".
QStringList notices()
{
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        // Other recorded events are skipped, so an exact list comparison fails on a missing, extra
        // or misordered notice but not on unrelated traffic.
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_SETTING && r.target == APP_ID_MAIN)
            list << QStringLiteral("%1 %2").arg(r.p1, 0, 16).arg(r.p2, 0, 16);
    }
    return list;
}

} // namespace

// The tests before the "On screen" mark use stack windows that are gone by the time cleanup runs.
// The later ones work on the shared instance, which cleanup deletes.
class tst_VKLearnWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileBytes_data();
    void fileBytes();
    void readBack_data();
    void readBack();
    void accOffWritesNothing();

    // On screen.
    void form();
    void touchPosition_data();
    void touchPosition();
    void learnTouch_data();
    void learnTouch();
    void learnIR_data();
    void learnIR();
    void unusableValue();
    void learnedTwice();
    void blink();
    void clear();
    void apply_data();
    void apply();
    void applyNotSaved();
    void stateBits();
    void replacement();
    void otherIdIgnored();
    void screenshots();

private:
    VKLearnWindow *open(AppIdDefine id);
    // Needs a live m_window, so call it after open() has succeeded. An unknown name gives null,
    // which open() uses to tell whether the form has been built.
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    QString position() const { return m_window->findChild<QLabel *>(QStringLiteral("txtPosition"))->text(); }

    SettingPlugin m_plugin;
    // Becomes null by itself when the window is destroyed, since closing or replacing a window
    // deletes it behind the test's back.
    QPointer<VKLearnWindow> m_window;
};

void tst_VKLearnWindow::initTestCase()
{
    // Static, so the capture outlives this function and stays valid for the tests that follow.
    static LogCapture capture;
    capture.install();
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // Puts the config directory in place before any test saves into it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/.keep"), ""));
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    // The event is handed to the plugin directly, not posted, so the settings window must exist as
    // soon as the call returns. Its object name may arrive later and is therefore waited for.
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_VKLearnWindow::init()
{
    ZovIniConfig::setAccOn();
    // A file left by an earlier test would be loaded by the next window and would spoil the checks
    // that no file was written.
    for (const char *path : { kVirFile, kIRFile })
        QFile::remove(ZovTest::rootPath(QLatin1String(path)));
    host()->received.clear();
    // Hides any earlier tip, so that tipText() reports what this test caused.
    DialogTestScreen::hideTip();
}

void tst_VKLearnWindow::cleanup()
{
    // Deleting null is harmless, so this also suits tests that opened no window. The check after
    // it makes sure the destroyed window no longer counts as the instance.
    delete VKLearnWindow::getInstance();
    QVERIFY(!VKLearnWindow::getInstance());
    // The interval is static and outlives the window, so the fast setting from blink() has to be
    // undone here.
    VKLearnWindow::setBlinkInterval(100);
    ZovIniConfig::setAccOn();
}

// Shows the window for the id and waits up to five seconds until it is visible and its buttons
// exist. Returns null if no instance was made or the wait ran out, so callers wrap it in QVERIFY
// before touching m_window.
VKLearnWindow *tst_VKLearnWindow::open(AppIdDefine id)
{
    VKLearnWindow::showVKLearningWindow(id);
    m_window = VKLearnWindow::getInstance();
    if (!m_window)
        return nullptr;
    // m_window is tested on each round because the window could be destroyed while events are
    // being processed.
    const bool shown = QTest::qWaitFor([this] { return m_window && m_window->isVisible() && button("btnApply"); },
                                       5000);
    return shown ? m_window.data() : nullptr;
}

void tst_VKLearnWindow::fileBytes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<CtrlKeyPair>>("pairs");
    QTest::addColumn<QByteArray>("bytes");
    // With no pairs the file is left with no bytes at all, not even the section header.
    QTest::newRow("empty") << int(APP_ID_VIRKEY_LEARN) << QList<CtrlKeyPair>() << QByteArray();
    QTest::newRow("one touch") << int(APP_ID_VIRKEY_LEARN) << QList<CtrlKeyPair>{ pair(kVolUp, 6553800) }
                               << QByteArray("[General]\n1000072=6553800\n");
    // A repeated key keeps the place of its first entry and takes the value of its last: 1000072
    // stays in front but ends as 2. Keys are not sorted, and a value of 0 is stored like others.
    QTest::newRow("many, one twice") << int(APP_ID_VIRKEY_LEARN)
                                     << QList<CtrlKeyPair>{ pair(kVolUp, 1), pair(kHome, 0x03200258),
                                                            pair(kVolUp, 2), pair(0x010000bd, 0) }
                                     << QByteArray("[General]\n1000072=2\n1000010=52429400\n10000bd=0\n");
    QTest::newRow("ir") << int(APP_ID_IRKEY_LEARN)
                        << QList<CtrlKeyPair>{ pair(0x01000083, 0xfe01ff00u), pair(0x010000d7, 0x10ef) }
                        << QByteArray("[General]\n1000083=4261543680\n10000d7=4335\n");
}

// What lands on disk, and that it reads back as written.
void tst_VKLearnWindow::fileBytes()
{
    QFETCH(int, id);
    QFETCH(QList<CtrlKeyPair>, pairs);
    QFETCH(QByteArray, bytes);
    const char *path = id == APP_ID_IRKEY_LEARN ? kIRFile : kVirFile;
    // Starts from a file with a stale entry, so the comparison fails if saving merges into the old
    // contents instead of replacing them.
    QVERIFY(ZovTest::writeFile(QLatin1String(path), "[General]\n10=1\n"));

    VKLearnWindow window{ AppIdDefine(id) };
    window.setKeyPairs(pairs);
    QVERIFY(window.onSaveConfig());
    QCOMPARE(ZovTest::readFile(QLatin1String(path)), bytes);

    // A second window does the reading, so the result comes from the file and not from pairs still
    // held by the writer.
    VKLearnWindow reader{ AppIdDefine(id) };
    reader.onReadConfig();
    QList<CtrlKeyPair> unique;
    // Folds the input the way the file does, with the first position and the last value for each
    // key, to get the list the reader should hold.
    for (const CtrlKeyPair &p : pairs) {
        auto it = std::find_if(unique.begin(), unique.end(), [&p](const CtrlKeyPair &u) { return u.key == p.key; });
        if (it == unique.end())
            unique << p;
        else
            it->value = p.value;
    }
    QCOMPARE(text(reader.keyPairs()), text(unique));
}

void tst_VKLearnWindow::readBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("pairs");
    // A key that does not parse as hex is skipped without losing the valid entries around it.
    QTest::newRow("no hex key") << QByteArray("[General]\n1000010=6553800\nzzz=5\n") << "1000010=6553800";
    // 4294967295 is 0xFFFFFFFF, which is dropped on reading. unusableValue() checks the same limit
    // when learning.
    QTest::newRow("unusable value") << QByteArray("[General]\n1000072=4294967295\n1000070=7\n") << "1000070=7";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("other section") << QByteArray("[Other]\n1000072=5\n[General]\n1000070=8\n")
                                   << "1000070=8";
}

void tst_VKLearnWindow::readBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, pairs);
    QVERIFY(ZovTest::writeFile(QLatin1String(kVirFile), file));
    VKLearnWindow reader(APP_ID_VIRKEY_LEARN);
    // Seeds a pair that is in none of the files, to show that reading replaces the list, even when
    // the file is empty.
    reader.setKeyPairs({ pair(1, 1) });
    reader.onReadConfig();
    QCOMPARE(text(reader.keyPairs()), pairs);
}

void tst_VKLearnWindow::accOffWritesNothing()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kIRFile), "[General]\n10=1\n"));
    ZovIniConfig::setAccOff();
    VKLearnWindow window(APP_ID_IRKEY_LEARN);
    window.setKeyPairs({ pair(kVolUp, 5) });
    // With ACC off the save reports failure and leaves the old file byte for byte.
    QVERIFY(!window.onSaveConfig());
    QCOMPARE(ZovTest::readFile(QLatin1String(kIRFile)), QByteArray("[General]\n10=1\n"));
    ZovIniConfig::setAccOn();
    // The same window saves once ACC is back on, so the refused attempt did not lose its pairs.
    QVERIFY(window.onSaveConfig());
    QCOMPARE(ZovTest::readFile(QLatin1String(kIRFile)), QByteArray("[General]\n1000072=5\n"));
}

void tst_VKLearnWindow::form()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kVirFile), "[General]\n1000072=6553800\n"));
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Virtual Key Learning"));
    QCOMPARE(m_window->size(), ZovApplication::getAppWindowSize());
    QCOMPARE(text(m_window->keyPairs()), QStringLiteral("1000072=6553800"));
    // Button sizes are designed for an 800x480 screen and truncated to int after scaling, so the
    // expected values are computed the same way.
    const float scale = getUIScaleWith800x480();
    QCOMPARE(button("btnApply")->size(), QSize(int(150 * scale), int(52 * scale)));
    QCOMPARE(button("btnClear")->text(), QStringLiteral("Clear"));
    QCOMPARE(button("btnBAND")->text(), QStringLiteral("BAND"));
    QCOMPARE(button("btnMAP")->text(), QStringLiteral("MAP"));
    QVERIFY(button("btnFKHome")->text().isEmpty());
    QVERIFY(button("btnFKHome")->isCheckable());
    // Allows one pixel less than the scaled height, for rounding in the layout.
    QVERIFY(button("btnFKHome")->height() >= int(52 * scale) - 1);
    QVERIFY(button("btnVKMutePower")->geometry().top() >= ZovWindowManager::getStatusBarHeight());
    QVERIFY(button("btnApply")->geometry().bottom() < m_window->height());
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("txtPosition"))->text().isEmpty());
    // The count includes Clear and Apply, so it changes with any button added to the form.
    QCOMPARE(m_window->findChildren<QPushButton *>().size(), 24);
    QVERIFY(!m_window->hasWinodwEffect());

    // Opens the other id while the first window is still up; open() points m_window at the
    // replacement.
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("IR Key Learning"));
}

void tst_VKLearnWindow::touchPosition_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shown");
    QTest::newRow("301") << int(APP_ID_VIRKEY_LEARN) << touchData(100, 200) << "X:100 Y:200";
    QTest::newRow("307 too") << int(APP_ID_IRKEY_LEARN) << touchData(820, 30) << "X:820 Y:30";
    QTest::newRow("high bytes") << int(APP_ID_VIRKEY_LEARN) << touchData(0xFFFF, 0x1234) << "X:65535 Y:4660";
    // Extra bytes do not stop the position from being shown, although learnTouch_data() shows that
    // such a frame is not learned.
    QTest::newRow("longer") << int(APP_ID_VIRKEY_LEARN) << touchData(7, 8) + "\x09" << "X:7 Y:8";
    // One byte short of a whole position, so the label keeps the 1, 2 fed first.
    QTest::newRow("four bytes") << int(APP_ID_VIRKEY_LEARN) << touchData(7, 8).left(4) << "X:1 Y:2";
    QTest::newRow("no data") << int(APP_ID_VIRKEY_LEARN) << QByteArray() << "X:1 Y:2";
}

// The position shows with or without a key chosen; a frame without a whole
// position keeps the last one.
void tst_VKLearnWindow::touchPosition()
{
    QFETCH(int, id);
    QFETCH(QByteArray, data);
    QFETCH(QString, shown);
    QVERIFY(open(AppIdDefine(id)));
    // A known starting position, which lets the short and empty frames show that the old text is
    // kept rather than cleared.
    feed(35, touchData(1, 2));
    QCOMPARE(position(), QStringLiteral("X:1 Y:2"));
    feed(35, data);
    QCOMPARE(position(), shown);
    QVERIFY(m_window->keyPairs().isEmpty());

    // A length byte past the end of the bytes held reads nothing.
    QByteArray cut = makeProtocolPackage(0, 19, 35, reinterpret_cast<const quint8 *>("\x01\x00\x05\x00\x06"), 5);
    // Cuts the finished package, so its length byte still claims five data bytes. It goes straight
    // to the window because feed() would build a new package with a matching length.
    cut.chop(3);
    m_window->onRecvProtocol(cut);
    QCOMPARE(position(), shown);
}

void tst_VKLearnWindow::learnTouch_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("pairs");
    QTest::newRow("five bytes") << touchData(100, 200) << "1000072=6553800";
    // Learning needs exactly five bytes, so one trailing byte leaves the list empty and the key
    // still waiting.
    QTest::newRow("six bytes") << touchData(100, 200) + QByteArray(1, char(0)) << "";
    // 1023 * 65536 + 599 = 67043927.
    QTest::newRow("corner") << touchData(1023, 599) << "1000072=67043927";
}

void tst_VKLearnWindow::learnTouch()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, pairs);
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    feed(35, data);   // no key chosen: nothing learned
    QVERIFY(m_window->keyPairs().isEmpty());

    button("btnFKVolUp")->click();
    QCOMPARE(m_window->currentKey(), kVolUp);
    feed(35, data);
    QCOMPARE(text(m_window->keyPairs()), pairs);
    // Learning ends the selection: the current key returns to 0 and the button is unchecked. A
    // refused frame leaves both as they were, so the next good frame can still be learned.
    QCOMPARE(m_window->currentKey(), pairs.isEmpty() ? kVolUp : 0u);
    QCOMPARE(button("btnFKVolUp")->isChecked(), pairs.isEmpty());
}

void tst_VKLearnWindow::learnIR_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("pairs");
    // The first byte is the highest: 00 ff 30 cf is 0x00FF30CF, or 16724175.
    QTest::newRow("big-endian") << QByteArray::fromHex("00ff30cf") << "1000083=16724175";
    // A code with the top bit set must stay unsigned; 0xFE01FF00 is stored as 4261543680, not as a
    // negative number.
    QTest::newRow("high bit") << QByteArray::fromHex("fe01ff00") << "1000083=4261543680";
    // An IR code is exactly four bytes; shorter and longer frames are both ignored.
    QTest::newRow("three bytes") << QByteArray::fromHex("00ff30") << "";
    QTest::newRow("five bytes") << QByteArray::fromHex("00ff30cf01") << "";
    QTest::newRow("no data") << QByteArray() << "";
}

void tst_VKLearnWindow::learnIR()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, pairs);
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    feed(24, QByteArray::fromHex("00ff30cf"));   // no key chosen
    QVERIFY(m_window->keyPairs().isEmpty());
    button("btnFKNext")->click();
    feed(24, data);
    QCOMPARE(text(m_window->keyPairs()), pairs);
    QCOMPARE(m_window->currentKey(), pairs.isEmpty() ? 0x01000083u : 0u);
    // IR codes leave the position label alone.
    QVERIFY(position().isEmpty());
}

// 0xFFFFFFFF would read back as nothing: it is refused and the key waits on.
void tst_VKLearnWindow::unusableValue()
{
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    button("btnFKHome")->click();
    feed(24, QByteArray::fromHex("ffffffff"));
    QVERIFY(m_window->keyPairs().isEmpty());
    QCOMPARE(m_window->currentKey(), kHome);
    // The refusal is reported in the label that otherwise shows the touch position.
    QVERIFY(position().contains(QLatin1String("cannot be used")));
    // No second click is made: the key chosen before the refusal takes this code.
    feed(24, QByteArray::fromHex("0000fffe"));
    QCOMPARE(text(m_window->keyPairs()), QStringLiteral("1000010=65534"));
}

void tst_VKLearnWindow::learnedTwice()
{
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    button("btnFKVolUp")->click();
    feed(35, touchData(10, 20));
    button("btnFKHome")->click();
    feed(35, touchData(30, 40));
    button("btnFKVolUp")->click();
    feed(35, touchData(50, 60));
    // In memory each learned value is appended, so 1000072 is listed twice. The duplicates are
    // folded on saving, where the later 3276860 replaces 655380 in the first position.
    QCOMPARE(text(m_window->keyPairs()),
             QStringLiteral("1000072=655380 1000010=1966120 1000072=3276860"));
    button("btnApply")->click();
    QCOMPARE(ZovTest::readFile(QLatin1String(kVirFile)),
             QByteArray("[General]\n1000072=3276860\n1000010=1966120\n"));
}

void tst_VKLearnWindow::blink()
{
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    QPushButton *mic = button("btnFKMic");
    mic->click();
    QCOMPARE(m_window->currentButton(), mic);
    QVERIFY(mic->isChecked());
    QVERIFY(m_window->isBlinking());
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(mic->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 1.0);
    QList<int> steps;
    // Ticks are made by hand, and no event loop runs in between, so the window's own timer cannot
    // add steps.
    for (int i = 0; i < 16; ++i) {
        m_window->onTimeout();
        // Compares whole tenths, so that floating-point drift in the opacity does not matter.
        steps << qRound(effect->opacity() * 10);
    }
    // One cycle is 14 ticks: six down from 1.0 to 0.4, six back up, then two more at full. Tick 15
    // therefore gives 0.9 again, as tick 1 did.
    QCOMPARE(steps, (QList<int>{ 9, 8, 7, 6, 5, 4, 5, 6, 7, 8, 9, 10, 10, 10, 9, 8 }));

    // Another key moves the blink; the timer drives it.
    VKLearnWindow::setBlinkInterval(5);
    button("btnDayNight")->click();
    QVERIFY(!mic->isChecked());
    // The fade was at 0.8 after the last tick, and changing keys starts it again from full.
    QCOMPARE(effect->opacity(), 1.0);
    QCOMPARE(m_window->currentButton(), button("btnDayNight"));
    QCOMPARE(m_window->currentKey(), 0x010000BDu);
    // One effect object moves from button to button, so the pointer taken from the first button
    // stays valid.
    QCOMPARE(button("btnDayNight")->graphicsEffect(), effect);
    // Getting below 0.6 takes several steps, which here can come only from the running timer.
    QTRY_VERIFY(effect->opacity() < 0.6);

    // A learned key stops it.
    feed(35, touchData(3, 4));
    QVERIFY(!m_window->isBlinking());
    QVERIFY(!button("btnDayNight")->isChecked());
    QCOMPARE(effect->opacity(), 1.0);
    // Lets time pass at the short interval, so a timer that was still running would show as a
    // changed opacity.
    QVERIFY(ZovTest::passTimers(30));
    QCOMPARE(effect->opacity(), 1.0);

    // Hiding leaves the key.
    button("btnMAP")->click();
    m_window->setVisible(false);
    QVERIFY(!m_window->isBlinking());
    QCOMPARE(m_window->currentKey(), 0u);
    QVERIFY(!button("btnMAP")->isChecked());
}

// Clear empties the file at once and tells nobody.
void tst_VKLearnWindow::clear()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kVirFile), "[General]\n1000072=6553800\n"));
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    // Drops the notice sent when the window was shown, so that the later check covers Clear alone.
    host()->received.clear();
    button("btnClear")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kCleared));
    QVERIFY(m_window->keyPairs().isEmpty());
    QCOMPARE(ZovTest::readFile(QLatin1String(kVirFile)), QByteArray());
    // The file must remain as an empty file and not be removed.
    QVERIFY(QFile::exists(ZovTest::rootPath(QLatin1String(kVirFile))));
    QVERIFY(notices().isEmpty());

    // A closed gate keeps the file and says so.
    QVERIFY(ZovTest::writeFile(QLatin1String(kVirFile), "[General]\n1000072=6553800\n"));
    // Removes the success tip first, so the next text must come from the second click.
    DialogTestScreen::hideTip();
    ZovIniConfig::setAccOff();
    button("btnClear")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kNotSaved));
    QCOMPARE(ZovTest::readFile(QLatin1String(kVirFile)), QByteArray("[General]\n1000072=6553800\n"));
}

void tst_VKLearnWindow::apply_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<quint8>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QByteArray>("file");
    // A successful Apply sends one notice whose first number depends on the id: 5012 for the
    // virtual keys and 5014 for the IR keys.
    QTest::newRow("virtual") << int(APP_ID_VIRKEY_LEARN) << quint8(35) << touchData(100, 200) << "5012 0"
                             << QByteArray("[General]\n1000010=6553800\n");
    QTest::newRow("ir") << int(APP_ID_IRKEY_LEARN) << quint8(24) << QByteArray::fromHex("00ff30cf") << "5014 0"
                        << QByteArray("[General]\n1000010=16724175\n");
}

void tst_VKLearnWindow::apply()
{
    QFETCH(int, id);
    QFETCH(quint8, command);
    QFETCH(QByteArray, data);
    QFETCH(QString, notice);
    QFETCH(QByteArray, file);
    QVERIFY(open(AppIdDefine(id)));
    button("btnFKHome")->click();
    feed(command, data);
    host()->received.clear();
    button("btnApply")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kApplied));
    QCOMPARE(notices(), QStringList{ notice });
    QCOMPARE(ZovTest::readFile(QLatin1String(id == APP_ID_IRKEY_LEARN ? kIRFile : kVirFile)), file);
}

void tst_VKLearnWindow::applyNotSaved()
{
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    m_window->setKeyPairs({ pair(kVolUp, 7) });
    ZovIniConfig::setAccOff();
    host()->received.clear();
    button("btnApply")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kNotSaved));
    QVERIFY(notices().isEmpty());
    QVERIFY(!QFile::exists(ZovTest::rootPath(QLatin1String(kIRFile))));
    // The pairs stay in the window after the failed save, so Apply can be tried again.
    QCOMPARE(m_window->keyPairs().size(), 1);
}

void tst_VKLearnWindow::stateBits()
{
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    // Showing sends 5004 and closing sends 5005, each with the bit of the window: 800 for the
    // virtual keys, 200 for the IR keys.
    QCOMPARE(notices(), QStringList{ "5004 800" });
    VKLearnWindow *first = m_window;
    VKLearnWindow::showVKLearningWindow(APP_ID_VIRKEY_LEARN);   // the same window again
    QCOMPARE(VKLearnWindow::getInstance(), first);
    QPointer<VKLearnWindow> old = m_window;
    m_window->onBack();
    // The window is not necessarily gone when onBack() returns, so its deletion is waited for
    // before the notices are compared.
    QTRY_VERIFY(!old);
    // The second 5004 comes from showing the open window again: the instance is reused, but the
    // bit is still announced.
    QCOMPARE(notices(), (QStringList{ "5004 800", "5004 800", "5005 800" }));
    QVERIFY(!VKLearnWindow::getInstance());

    host()->received.clear();
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    old = m_window;
    m_window->onHome();
    QTRY_VERIFY(!old);
    QCOMPARE(notices(), (QStringList{ "5004 200", "5005 200" }));
}

// The window of the other id goes hidden, so its bit goes with it.
void tst_VKLearnWindow::replacement()
{
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    QPointer<VKLearnWindow> touch = m_window;
    touch->setKeyPairs({ pair(kVolUp, 5) });
    QVERIFY(open(APP_ID_IRKEY_LEARN));
    QVERIFY(m_window != touch);
    QCOMPARE(m_window->appId(), APP_ID_IRKEY_LEARN);
    QTRY_VERIFY(!touch);
    // The old window's bit is withdrawn before the new one is set, so the two are not announced as
    // set together.
    QCOMPARE(notices(), (QStringList{ "5004 800", "5005 800", "5004 200" }));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QLatin1String(kVirFile))));   // its pairs go unsaved

    host()->received.clear();
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    // The same order holds when switching back from IR to virtual keys.
    QCOMPARE(notices(), (QStringList{ "5005 200", "5004 800" }));
}

void tst_VKLearnWindow::otherIdIgnored()
{
    // Neither id belongs to this window, so the call must create nothing and announce no bit.
    VKLearnWindow::showVKLearningWindow(APP_ID_SWC_LEARN);
    VKLearnWindow::showVKLearningWindow(0);
    QVERIFY(!VKLearnWindow::getInstance());
    QVERIFY(notices().isEmpty());
}

void tst_VKLearnWindow::screenshots()
{
    QVERIFY(open(APP_ID_VIRKEY_LEARN));
    // Fed before a key is chosen, so the position appears in the picture while nothing is learned.
    feed(35, touchData(812, 35));
    button("btnFKVolUp")->click();
    // Four ticks bring the chosen button to an opacity of 0.6, so the blink can be seen in a still
    // picture.
    for (int i = 0; i < 4; ++i)
        m_window->onTimeout();
    // Lets pending paint events run before the picture is taken.
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("vklearn-301"));

    QVERIFY(open(APP_ID_IRKEY_LEARN));
    button("btnDayNight")->click();
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("vklearn-307"));
}

// The .moc include after this must stay, because the Q_OBJECT class is defined in this source file
// and not in a header.
ZOV_TEST_MAIN(tst_VKLearnWindow)
#include "tst_VKLearnWindow.moc"
