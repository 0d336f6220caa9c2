/*
 * Drives the key learning window through its public calls, its buttons and injected key frames,
 * and compares the files, log lines, notices, tips and MCU frames that result. File tests build a
 * window on the stack and call its load and save methods; screen tests go through open(), click a
 * key button, then push frames with hold() or feed() while a tick clock is moved by hand. Paths
 * map into a test root, and init() resets files, tags, recorded events and the stub log, which the
 * tests share. A screen test must open a window before using button(), label() or reading().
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
#include "factory/FKLearnWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The learning window: its key-map files (what lands on disk, what reads
// back, the MCU notice when nothing is learned, the ACC write gate), and on
// screen (ZOV_TEST_SCREEN) the learning from key frames handed over as the
// settings window forwards them, the blink, Clear, the resistor switch,
// Apply, the app-state bits and pictures.

Q_DECLARE_METATYPE(QList<CtrlKeyPair>)
Q_DECLARE_METATYPE(QList<quint64>)
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The cast is unchecked, so the application object must be a TestHostApp. Tests use it to set
// tags, to re-read factory settings and to look through the events recorded in `received`.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// Device paths, which the helpers below turn into paths under the test root. For the wheel and
// factory files a profile copy exists too: it is read while there is no user copy, and saves go to
// the user copy.
const char kUserSwc[] = "/data/zovcfg/DoziDeve.config";
const char kProfileSwc[] = "/zovprofile/DoziDeve.config";
const char kUserKanvio[] = "/data/zovcfg/KanvioKey.config";
const char kUserFactory[] = "/data/zovcfg/FactoryConfig.ini";
const char kProfileFactory[] = "/zovprofile/FactoryConfig.ini";

CtrlKeyPair pair(quint32 key, quint64 value)
{
    CtrlKeyPair p;
    p.key = key;
    p.value = value;
    return p;
}

// Joins the entries with blanks, so two lists can be compared as one string that shows order,
// duplicates and values, as in "1000072=ff04d2 1000070=4d2".
QString text(const QList<CtrlKeyPair> &pairs)
{
    return FKLearnWindow::keyEntryTexts(pairs).join(QLatin1Char(' '));
}

// The result is ignored on purpose: init() calls this for files that a previous test may not have
// created.
void removeFile(const char *path)
{
    QFile::remove(ZovTest::rootPath(QLatin1String(path)));
}

bool exists(const char *path)
{
    return QFile::exists(ZovTest::rootPath(QLatin1String(path)));
}

QByteArray readFile(const char *path)
{
    return ZovTest::readFile(QLatin1String(path));
}

// Frames the MCU stub (app 401) received from the settings app.
QStringList framesToMcu()
{
    // Each matching log line gives one hex string: the text after "bytes=" up to the next blank.
    // Lines of another event or stub are skipped, so the size of the list is the number of
    // matching frames since clearStubLog().
    QStringList frames;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(QLatin1String("Pelmora event 51005 8 ")))
            continue;
        const int at = line.indexOf(QLatin1String("bytes="));
        if (at >= 0)
            frames << line.mid(at + 6).section(QLatin1Char(' '), 0, 0);
    }
    return frames;
}

// The first key appears twice with different values and the last pair has value 0, so a reader or
// writer that merged duplicates, sorted the keys or dropped zeros would fail the comparison.
const QList<CtrlKeyPair> kMany = { pair(0x01000072, 0xff04d2), pair(0x01000070, 0x4d2),
                                   pair(0x01000072, 0xff0500), pair(0x10, 0) };
const QList<CtrlKeyPair> kThree = { pair(0x01000083, 0x0c800b220a10ull), pair(0x01000082, 0xffff) };

// Key codes as the buttons carry them; btnFKVolUp and btnFKHome stand for these two in the tests
// below.
const unsigned kVolUp = 0x01000072;
const unsigned kHome = 0x01000010;
// Tip texts that the dialog must show word for word; the tests compare them with
// DialogTestScreen::tipText().
const char kApplied[] = "Successful modification, configuration has taken effect!";
const char kNotSaved[] = "Failed to save the key configuration!";
const char kCleared[] = "Cleared successfully!";

// Packs each reading as two bytes, high byte first: 1234 is 0x04D2 and becomes 04 D2. Two readings
// make a 4-byte frame and three make a 6-byte frame, lengths the window checks for. A reading of
// 0xFFFF stands for a line with no key pressed.
QByteArray words(const QList<int> &readings)
{
    QByteArray data;
    for (int reading : readings)
        data.append(char(reading >> 8)).append(char(reading & 0xFF));
    return data;
}

// A key frame of group 19 as the main program forwards it to app 8.
void feed(quint8 command, const QByteArray &data)
{
    // Goes in through the settings window, so its forwarding to the learning window is tested as
    // well. The size is cast to 8 bits, so the data must stay below 256 bytes. Callers check the
    // outcome right after this call, without waiting for events.
    SettingWindow::getInstance()->onRecvProtocol(
            makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(data.constData()),
                                quint8(data.size())));
}

// Samples that average to `mean` once the 2 smallest and 3 largest are
// dropped: the extremes first, then the rest around the mean.
QList<int> samplesAround(int mean, int count)
{
    // Needs a count above 5. Two values lie far below the mean and three far above, which are the
    // ones the averaging drops. For a mean of 1000 they are 100, 1700, 200, 1900 and 1800.
    QList<int> list = { mean - 900, mean + 700, mean - 800, mean + 900, mean + 800 };
    const int middle = count - 5;
    // The rest alternate between mean - 3 and mean + 3 so that they cancel out. With an odd number
    // of them the last is the mean itself: a count of 30 leaves 25, that is 12 pairs and one 1000,
    // which average to exactly 1000.
    for (int i = 0; i < middle; ++i)
        list << ((middle % 2 && i == middle - 1) ? mean : mean + (i % 2 ? 3 : -3));
    return list;
}

// A sysfs file as the kernel shows it (the GPIO class writes a closing 0).
QByteArray sysfs(const char *path)
{
    // Cuts at the first zero byte, so a value compares equal whether or not one follows it; text
    // without a zero byte is returned whole.
    const QByteArray text = ZovTest::readFile(QLatin1String(path));
    const int end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

// The app-state notices (51007 0x5004 / 0x5005) the main program received
// from the settings app, as "add 1000" or "remove 400".
QStringList stateNotices()
{
    QStringList notices;
    // Keeps the order of arrival, which the window replacement test depends on. The state bits in
    // p2 are printed in hex, so "add 1000" means 0x1000.
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_SETTING
                && (r.p1 == APP_NOTIFY_ADD_APP_STATES || r.p1 == APP_NOTIFY_REMOVE_APP_STATES))
            notices << QStringLiteral("%1 %2").arg(r.p1 == APP_NOTIFY_ADD_APP_STATES ? "add" : "remove")
                                             .arg(r.p2, 0, 16);
    }
    return notices;
}

// The other notices from the settings app, as "5000 0".
QStringList reloadNotices()
{
    QStringList notices;
    // The notice code is printed in hex and its parameter in decimal. State notices are left out
    // here, so a test can expect exactly one entry after Apply.
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_SETTING
                && (r.p1 == APP_NOTIFY_RELOAD_KEYMAP || r.p1 == APP_NOTIFY_RELOAD_PANEL_KEYMAP))
            notices << QStringLiteral("%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    return notices;
}

QString baseVoltageFrame()
{
    // A frame inside a frame: the inner one is group 19, command 86, with eight data bytes, and it
    // becomes the data of a group 80, command 112 frame. SettingTestRoot::frame() gives hex text,
    // so the inner result is turned back into bytes before it is wrapped.
    return SettingTestRoot::frame(80, 112,
                                  QByteArray::fromHex(SettingTestRoot::frame(19, 86, QByteArray::fromHex(
                                          "000000000c800c80")).toLatin1()));
}

} // namespace

// Test class whose slots QTest runs in the order declared, with init() and cleanup() around each
// data row. The slots up to accOffWritesNothing() work on windows that are not shown; those from
// form() on use the shown window held in m_window.
class tst_FKLearnWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryText_data();
    void entryText();
    void swcFileBytes_data();
    void swcFileBytes();
    void swcReadBack();
    void handEditedEntries_data();
    void handEditedEntries();
    void readsProfileWhenNoUserCopy();
    void noLearnedKeyTellsMcu();
    void resistorSetting_data();
    void resistorSetting();
    void kanvioKeepsOtherTypes();
    void kanvioOffWithoutCanType();
    void panelCreatesUserCopy();
    void accOffWritesNothing();

    // On screen.
    void form();
    void averaging_data();
    void averaging();
    void readingsLabel_data();
    void readingsLabel();
    void ignoredFrames_data();
    void ignoredFrames();
    void learnTwoLine_data();
    void learnTwoLine();
    void learnAfterTwentySamples();
    void releaseRestarts();
    void learnThreeReadings_data();
    void learnThreeReadings();
    void learnKanvioKey();
    void blink();
    void clear();
    void resistorSwitch_data();
    void resistorSwitch();
    void apply_data();
    void apply();
    void applyNotSaved();
    void stateBits();
    void replacedWindowReleasesBit();
    void screenshots();

private:
    // Opens the window of the id and waits for its form.
    FKLearnWindow *open(AppIdDefine id);
    // Looks the button up by object name in the current window. It returns null for an unknown
    // name and must not be called while m_window is null.
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    QString reading() const { return label("txtKeyVoltage")->text(); }
    // Feeds the two-line readings, one frame every `stepMs`.
    void hold(quint8 command, const QList<QList<int>> &frames, int stepMs);
    // Writes the profile factory file and has the host read the setting again; call it before
    // open(), because the form decides on loading whether to show the resistor boxes.
    void setSwitchHardware(bool on);

    SettingPlugin m_plugin;
    // Turns null by itself when the window is deleted. Tests that wait for a window to go away
    // copy it to a second QPointer first, since open() overwrites this one.
    QPointer<FKLearnWindow> m_window;
};

void tst_FKLearnWindow::initTestCase()
{
    // Static, because the capture has to outlive this function: later tests search the log lines
    // it collects.
    static LogCapture capture;
    capture.install();
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // Writing a file here makes sure that the user configuration folder exists before a window
    // saves into it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/.keep"), ""));
    // From here on hold times follow ZovTest::tickClockMs(), which tests move by hand. Three
    // seconds of holding a key take no real time and land on an exact millisecond.
    ZovTest::useTickClock(true);

    // The settings window, started hidden as the main program does.
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    // The window starts through the plugin's event handler with "-Hide". It must exist before the
    // first feed(), which sends its frames through SettingWindow::getInstance().
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    // Waits for the object name, since the window may still be finishing its set-up when the event
    // handler returns.
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_FKLearnWindow::init()
{
    // Saving needs ACC on, and CAN type 0 keeps the Kanvio file out of play, so a test that wants
    // either different sets it itself.
    ZovIniConfig::setAccOn();
    host()->setTag(APP_TAG_CAN_TYPE, 0);
    for (const char *path : { kUserSwc, kProfileSwc, kUserKanvio, kUserFactory, kProfileFactory })
        removeFile(path);
    // Empty GPIO files are put in place so that the resistor switch has something to write to and
    // a value left by an earlier row cannot satisfy a check.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/value"), ""));
    // The factory files were just removed, so the setting is fetched again to replace a value the
    // host may still hold from the previous test. This has to come after the removal loop.
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
    // Recorded events, stub log and tip are emptied last, so what the reset itself caused is not
    // counted by the test.
    host()->received.clear();
    ZovTest::clearStubLog();
    DialogTestScreen::hideTip();
}

void tst_FKLearnWindow::cleanup()
{
    // A shown window outlives the test function that opened it, so it is deleted here; deleting
    // null is harmless for tests that opened none. The check after it proves that the window
    // clears its instance pointer when it goes.
    delete FKLearnWindow::getInstance();
    QVERIFY(!FKLearnWindow::getInstance());
    // Both settings outlast a window, and a failed check returns from a test early. Restoring them
    // here keeps a 5 ms blink or ACC off from reaching the next test.
    FKLearnWindow::setBlinkInterval(100);
    ZovIniConfig::setAccOn();
}

FKLearnWindow *tst_FKLearnWindow::open(AppIdDefine id)
{
    // Shows the window for the id: a window of the same id is used again, while one of the other
    // id is replaced. Either way m_window ends up on the current instance.
    FKLearnWindow::showFKLearningWindow(id);
    m_window = FKLearnWindow::getInstance();
    if (!m_window)
        return nullptr;
    // The form is filled some time after the window is created, so this waits until the window is
    // visible, the Apply button exists and the first hint is shown. m_window is tested first each
    // time because the window could be deleted while events run. After 5 s without success the
    // caller gets null.
    const bool shown = QTest::qWaitFor([this] {
        return m_window && m_window->isVisible() && button("btnApply") && !label("labTips1")->isHidden();
    }, 5000);
    return shown ? m_window.data() : nullptr;
}

void tst_FKLearnWindow::hold(quint8 command, const QList<QList<int>> &frames, int stepMs)
{
    // The clock moves after each frame, so on return it stands one step past the last one. Thirty
    // frames at 100 ms arrive at 0 to 2900 ms, and a frame fed next arrives at 3000 ms.
    for (const QList<int> &frame : frames) {
        feed(command, words(frame));
        ZovTest::tickClockMs() += quint64(stepMs);
    }
}

void tst_FKLearnWindow::setSwitchHardware(bool on)
{
    // QVERIFY in a helper returns from the helper alone; the test that called it is marked as
    // failed but carries on.
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), on ? "EnableSWCSwitchHardware=1\n" : ""));
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
}

void tst_FKLearnWindow::entryText_data()
{
    // Both numbers are written as lower-case hex without leading zeros or a 0x prefix. The value
    // 0x0c800b220a10 therefore becomes c800b220a10, and zero is still written as one digit.
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("entry");
    QTest::newRow("volume up, first line") << 0x01000072u << quint64(0xff04d2) << "1000072=ff04d2";
    QTest::newRow("volume up, second line") << 0x01000072u << quint64(0x4d2) << "1000072=4d2";
    QTest::newRow("zero value") << 0x10u << quint64(0) << "10=0";
    QTest::newRow("three readings") << 0x01000083u << quint64(0x0c800b220a10ull) << "1000083=c800b220a10";
    QTest::newRow("64-bit value") << 0xffffffffu << quint64(0xffffffffffffffffull)
                                  << "ffffffff=ffffffffffffffff";
}

void tst_FKLearnWindow::entryText()
{
    QFETCH(quint32, key);
    QFETCH(quint64, value);
    QFETCH(QString, entry);
    QCOMPARE(FKLearnWindow::keyEntryText(pair(key, value)), entry);
}

void tst_FKLearnWindow::swcFileBytes_data()
{
    QTest::addColumn<QList<CtrlKeyPair>>("list21");
    QTest::addColumn<QList<CtrlKeyPair>>("list26");
    QTest::addColumn<QByteArray>("bytes");
    // An empty list is stored as @Invalid() and its key is not left out, so the file has the same
    // four keys in each row. The resistance is 1 because no resistor hardware is configured.
    QTest::newRow("empty") << QList<CtrlKeyPair>() << QList<CtrlKeyPair>()
                           << QByteArray("[General]\nKeyMaps-21=@Invalid()\nKeyMaps-26=@Invalid()\n"
                                         "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
    QTest::newRow("one entry") << QList<CtrlKeyPair>{ pair(0x01000072, 0xff04d2) } << QList<CtrlKeyPair>()
                               << QByteArray("[General]\nKeyMaps-21=\"1000072=ff04d2\"\nKeyMaps-26=@Invalid()\n"
                                             "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
    QTest::newRow("many entries") << kMany << kThree
                                  << QByteArray("[General]\nKeyMaps-21=\"1000072=ff04d2\", \"1000070=4d2\", "
                                                "\"1000072=ff0500\", \"10=0\"\n"
                                                "KeyMaps-26=\"1000083=c800b220a10\", \"1000082=ffff\"\n"
                                                "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
}

void tst_FKLearnWindow::swcFileBytes()
{
    QFETCH(QList<CtrlKeyPair>, list21);
    QFETCH(QList<CtrlKeyPair>, list26);
    QFETCH(QByteArray, bytes);

    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.setKeyPairs(list21);
    window.setKeyPairs26(list26);
    // The save must report success and give exactly the expected bytes, including the order of the
    // keys and the blank after each comma.
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserSwc), bytes);
    // Nothing for the CAN list while the CAN type is 0.
    QVERIFY(!exists(kUserKanvio));

    // A second window does the reading, so the lists can come from the file alone and not from the
    // memory of the one that saved.
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadConfig();
    QCOMPARE(text(reader.keyPairs()), text(list21));
    QCOMPARE(text(reader.keyPairs26()), text(list26));
    QCOMPARE(reader.keyPairs27().size(), 0);
}

void tst_FKLearnWindow::swcReadBack()
{
    // Learning order kept, duplicates kept, learned keys marked.
    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.setKeyPairs(kMany);
    window.setKeyPairs27(kThree);
    // Saves the wheel file alone, without going through onSaveConfig().
    QVERIFY(window.onSaveSWCKeyConfig());

    // The form load reads the files and marks what is learned.
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onLoadUiSkin();
    QCOMPARE(reader.keyPairs().size(), 4);
    for (int i = 0; i < kMany.size(); ++i) {
        QCOMPARE(reader.keyPairs().at(i).key, kMany.at(i).key);
        QCOMPARE(reader.keyPairs().at(i).value, kMany.at(i).value);
    }
    QCOMPARE(text(reader.keyPairs27()), text(kThree));
    // The two flat buttons come from different lists, 0x01000072 from list 21 and 0x01000083 from
    // list 27, so marking has to look at both. The home key is in neither and stays raised.
    QVERIFY(reader.keyButton(0x01000072)->isFlat());
    QVERIFY(reader.keyButton(0x01000083)->isFlat());
    QVERIFY(!reader.keyButton(0x01000010)->isFlat());
    QCOMPARE(reader.keyButton(0x010000E3)->text(), QStringLiteral("Phone"));
}

void tst_FKLearnWindow::handEditedEntries_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("pairs");
    QTest::newRow("upper case") << QByteArray("\"1000072=FF04D2\"") << "1000072=ff04d2";
    QTest::newRow("leading zeros") << QByteArray("\"01000072=00ff04d2\"") << "1000072=ff04d2";
    QTest::newRow("0x prefix") << QByteArray("\"0x1000072=0XFF04D2\"") << "1000072=ff04d2";
    // Each entry is split at "=" and empty parts are dropped. "=1000072==ff04d2=" thus leaves two
    // parts, a key and a value, and counts as a good entry.
    QTest::newRow("empty parts dropped") << QByteArray("\"=1000072==ff04d2=\"") << "1000072=ff04d2";
    // the list unquoted, each entry quoted, or the whole list quoted: read alike
    QTest::newRow("unquoted list") << QByteArray("1000072=ff04d2, 1000070=4d2") << "1000072=ff04d2 1000070=4d2";
    QTest::newRow("entries quoted") << QByteArray("\"1000072=ff04d2\", \"1000070=4d2\"")
                                    << "1000072=ff04d2 1000070=4d2";
    QTest::newRow("list quoted") << QByteArray("\"1000072=ff04d2, 1000070=4d2\"") << "1000072=ff04d2 1000070=4d2";
    // An entry needs exactly two parts: "1000072" has one, "1=2=3" has three and "=" has none, so
    // they are skipped. "10=zz" does have two, and its unreadable value is taken as 0, which gives
    // "10=0".
    QTest::newRow("malformed skipped, others read")
            << QByteArray("\"1000072\", \"1=2=3\", \"=\", \"\", \"1000070=4d2\", \"10=zz\"")
            << "1000070=4d2 10=0";
}

void tst_FKLearnWindow::handEditedEntries()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, pairs);
    // The line goes into the file as it stands, quotes included, because how the settings reader
    // treats quotes and commas is part of what is tested.
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=" + line + "\n"));
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadSWCKeyConfig();
    QCOMPARE(text(reader.keyPairs()), pairs);
}

void tst_FKLearnWindow::readsProfileWhenNoUserCopy()
{
    // With no user file, the list comes from the profile copy.
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileSwc), "[General]\nKeyMaps-26=\"1000013=3\"\n"));
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadSWCKeyConfig();
    QCOMPARE(text(reader.keyPairs26()), QStringLiteral("1000013=3"));
    QVERIFY(framesToMcu().isEmpty());

    // A user-data copy wins, even an empty one.
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\n"));
    // The same reader reads again, so the entry found before must be cleared and not kept when the
    // new file has no such key. The two files are not merged: the profile copy still holds
    // 1000013=3.
    reader.onReadSWCKeyConfig();
    QCOMPARE(reader.keyPairs26().size(), 0);
}

void tst_FKLearnWindow::noLearnedKeyTellsMcu()
{
    const quint8 zeros[8] = {};
    // The expected notice is a group 19, command 86 frame with eight zero bytes, wrapped as the
    // data of a group 80, command 36 frame. The stub log shows bytes as hex, hence toHex() at the
    // end.
    const QByteArray inner = makeProtocolPackage(0, 19, 86, zeros, 8);
    const QString outer = QString::fromLatin1(
            makeProtocolPackage(0, 80, 36, reinterpret_cast<const quint8 *>(inner.constData()),
                                quint8(inner.size())).toHex());

    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadConfig();   // no file at all
    QCOMPARE(framesToMcu(), QStringList{ outer });
    // A file whose only list is stored as empty counts the same as no file, and the notice is sent
    // a second time because it is not remembered between reads.
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=@Invalid()\n"));
    reader.onReadConfig();   // every read
    QCOMPARE(framesToMcu(), (QStringList{ outer, outer }));

    // The panel window never sends it.
    FKLearnWindow panel(APP_ID_PANEL_LEARN);
    panel.onReadConfig();
    // The count is still the two frames from the wheel window, which shows that the panel window's
    // read added none although it has no keys either.
    QCOMPARE(framesToMcu().size(), 2);
}

void tst_FKLearnWindow::resistorSetting_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<unsigned>("value");
    // Without the hardware the stored 0 is not used: the boxes stay hidden and the value is 1. The
    // next two rows have the hardware, where a stored 0 is taken over and a missing entry counts
    // as 1.
    QTest::newRow("no hardware") << QByteArray() << QByteArray("ResistanceValue=0\n") << false << 1u;
    QTest::newRow("hardware, low") << QByteArray("EnableSWCSwitchHardware=1\n")
                                   << QByteArray("ResistanceValue=0\n") << true << 0u;
    QTest::newRow("hardware, absent is high") << QByteArray("EnableSWCSwitchHardware=1\n")
                                              << QByteArray() << true << 1u;
}

void tst_FKLearnWindow::resistorSetting()
{
    QFETCH(QByteArray, factory);
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    QFETCH(unsigned, value);

    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), factory));
    // The host has to re-read the setting after the file was written and before the window loads
    // its form.
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\n" + stored));

    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.onLoadUiSkin();
    auto *high = window.findChild<QCheckBox *>(QStringLiteral("chkHight"));
    auto *low = window.findChild<QCheckBox *>(QStringLiteral("chkLow"));
    // isHidden() is used because this window is not shown: isVisible() would be false for its
    // children whatever the form had set.
    QCOMPARE(!window.findChild<QLabel *>(QStringLiteral("labResistance"))->isHidden(), shown);
    QCOMPARE(!high->isHidden(), shown);
    QCOMPARE(window.resistanceValue(), value);
    // Directly after loading, the current and the saved value agree. They part when the user
    // switches the resistor, as resistorSwitch() shows.
    QCOMPARE(window.savedResistanceValue(), value);
    QCOMPARE(high->isChecked(), value == 1);
    QCOMPARE(low->isChecked(), value != 1);

    // The save stores what the high box shows.
    QVERIFY(window.onSaveSWCKeyConfig());
    QVERIFY(readFile(kUserSwc).contains(QByteArray("\nResistanceValue=") + QByteArray::number(value) + "\n"));
    removeFile(kProfileFactory);
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
}

void tst_FKLearnWindow::kanvioKeepsOtherTypes()
{
    // Two CAN types share one file, one key for each. The window must read and replace the entry
    // of type 7 and leave the line of type 3 byte for byte as it was.
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserKanvio),
                               "[General]\nKanvioKeyMaps-3=\"1000072=200011\", \"1000070=200012\"\n"
                               "KanvioKeyMaps-7=\"10=1\"\n"));
    host()->setTag(APP_TAG_CAN_TYPE, 7);
    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.onReadConfig();
    QCOMPARE(text(window.kanvioKeyPairs()), QStringLiteral("10=1"));
    window.setKanvioKeyPairs({ pair(0x01000083, 0x2f0021), pair(0x01000082, 0x2f0022) });
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserKanvio),
             QByteArray("[General]\nKanvioKeyMaps-3=\"1000072=200011\", \"1000070=200012\"\n"
                        "KanvioKeyMaps-7=\"1000083=2f0021\", \"1000082=2f0022\"\n"));

    // Emptying the list keeps the key in the file with @Invalid() as its value, as the wheel file
    // does.
    window.setKanvioKeyPairs({});
    QVERIFY(window.onSaveKanvioKeyConfig());
    QVERIFY(readFile(kUserKanvio).endsWith("KanvioKeyMaps-7=@Invalid()\n"));
}

void tst_FKLearnWindow::kanvioOffWithoutCanType()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserKanvio), "[General]\nKanvioKeyMaps-0=\"10=1\"\n"));
    FKLearnWindow window(APP_ID_SWC_LEARN);
    // CAN type 0 turns the list off for reading and writing. The read leaves the pair 11=2 in
    // memory alone although the file has an entry for type 0, and the save reports success without
    // touching the file.
    window.setKanvioKeyPairs({ pair(0x11, 2) });
    window.onReadKanvioKeyConfig();
    QCOMPARE(text(window.kanvioKeyPairs()), QStringLiteral("11=2"));
    QVERIFY(window.onSaveKanvioKeyConfig());
    QCOMPARE(readFile(kUserKanvio), QByteArray("[General]\nKanvioKeyMaps-0=\"10=1\"\n"));
}

void tst_FKLearnWindow::panelCreatesUserCopy()
{
    // The panel keys share the factory file with unrelated settings, so the first save has to
    // carry RadioArea and Knob-22 over into the new user copy. Losing them would matter because
    // the user copy is then read in place of the profile copy.
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory),
                               "[General]\nRadioArea=2\nKnob-22=1000070\n"
                               "KeyMaps-16=\"1000010=ff0000\"\n"));
    FKLearnWindow window(APP_ID_PANEL_LEARN);
    window.onLoadUiSkin();
    QCOMPARE(text(window.keyPairs()), QStringLiteral("1000010=ff0000"));
    QVERIFY(window.keyButton(0x01000010)->isFlat());
    // Loading the form alone must not create the user copy; that happens on the first save.
    QVERIFY(!exists(kUserFactory));

    window.setKeyPairs({ pair(0x01000072, 0xff04d2), pair(0x01000070, 0x4d2) });
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserFactory),
             QByteArray("[General]\nRadioArea=2\nKnob-22=1000070\n"
                        "KeyMaps-16=\"1000072=ff04d2\", \"1000070=4d2\"\n"));
    // The profile copy stays as it was; the next read takes the user copy.
    QVERIFY(readFile(kProfileFactory).contains("KeyMaps-16=\"1000010=ff0000\""));
    FKLearnWindow reader(APP_ID_PANEL_LEARN);
    reader.onReadConfig();
    QCOMPARE(text(reader.keyPairs()), QStringLiteral("1000072=ff04d2 1000070=4d2"));
}

void tst_FKLearnWindow::accOffWritesNothing()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=\"10=1\"\n"));
    // A CAN type other than 0 is needed here, or the Kanvio save would be skipped before it
    // reaches the ACC check and one of the three log lines would be absent.
    host()->setTag(APP_TAG_CAN_TYPE, 3);
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), "[General]\nRadioArea=2\n"));
    // The captured log runs on from test to test, so the position is noted and just the lines
    // after it are searched.
    const int mark = LogCapture::lines().size();

    ZovIniConfig::setAccOff();
    FKLearnWindow swc(APP_ID_SWC_LEARN);
    swc.setKeyPairs({ pair(0x01000072, 0xff04d2) });
    swc.setKanvioKeyPairs({ pair(0x01000072, 0x20) });
    QVERIFY(!swc.onSaveConfig());
    FKLearnWindow panel(APP_ID_PANEL_LEARN);
    panel.setKeyPairs({ pair(0x01000072, 0xff04d2) });
    QVERIFY(!panel.onSaveConfig());

    QCOMPARE(readFile(kUserSwc), QByteArray("[General]\nKeyMaps-21=\"10=1\"\n"));
    QVERIFY(!exists(kUserKanvio));
    QVERIFY(!exists(kUserFactory));
    const QStringList lines = LogCapture::lines().mid(mark);
    // One line for each refused file: the wheel window tries the wheel and the Kanvio file, the
    // panel window tries the factory file. The first refusal therefore does not stop the second
    // attempt.
    QCOMPARE(lines.filter(QStringLiteral("ACC off, not written")).size(), 3);

    // Back on: the lists still in memory are written.
    ZovIniConfig::setAccOn();
    // A refused save must leave the lists in memory untouched, so the same window can save them
    // once ACC is back.
    QVERIFY(swc.onSaveConfig());
    QVERIFY(readFile(kUserSwc).contains("KeyMaps-21=\"1000072=ff04d2\"\n"));
    QVERIFY(readFile(kUserKanvio).contains("KanvioKeyMaps-3=\"1000072=20\"\n"));
}

// The form as laid out, both variants.
void tst_FKLearnWindow::form()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("SWC Learning"));
    QCOMPARE(m_window->size(), ZovApplication::getAppWindowSize());
    // Before a key is chosen the first hint is visible, and the second hint and the voltage texts
    // are hidden. The resistor row is hidden too, since init() leaves the hardware setting off.
    QCOMPARE(label("labTips1")->text(), QStringLiteral("Choose the key to set"));
    for (const char *hidden : { "labTips2", "labKeyVoltage", "txtKeyVoltage", "labResistance" })
        QVERIFY2(m_window->findChild<QWidget *>(QLatin1String(hidden))->isHidden(), hidden);
    QVERIFY(m_window->findChild<QCheckBox *>(QStringLiteral("chkHight"))->isHidden());
    // Sizes are laid out for 800x480 and scaled, then cut to whole pixels; the expected size
    // repeats the same cast so that both round alike.
    const float scale = getUIScaleWith800x480();
    QCOMPARE(button("btnApply")->size(), QSize(int(150 * scale), int(52 * scale)));
    QCOMPARE(button("btnClear")->text(), QStringLiteral("Clear"));
    QCOMPARE(button("btnRadio")->text(), QStringLiteral("BAND"));
    // The button's status tip holds its key code as hex text, and keyButton() finds the button
    // again from the number.
    QCOMPARE(button("btnFKVolUp")->statusTip(), QStringLiteral("0x01000072"));
    QCOMPARE(m_window->keyButton(kVolUp), button("btnFKVolUp"));
    QCOMPARE(m_window->keyButton(0x0100117E), button("btnFKMode"));
    // One pixel of slack, because the layout may round the scaled height down.
    QVERIFY(button("btnFKHome")->height() >= int(52 * scale) - 1);
    QVERIFY(button("btnFKHome")->geometry().top() >= ZovWindowManager::getStatusBarHeight());
    QVERIFY(button("btnApply")->geometry().bottom() < m_window->height());
    QVERIFY(button("btnFKHome")->isCheckable());

    // The wheel window is replaced here, and open() then finds the panel window already there and
    // just waits for its form.
    FKLearnWindow::showFKLearningWindow(APP_ID_PANEL_LEARN);
    QVERIFY(open(APP_ID_PANEL_LEARN));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Panel Key Learning"));
    button("btnFKHome")->click();
    QCOMPARE(label("labTips2")->text(), QStringLiteral("Long press the panel key to complete the setup"));
    m_window->retranslateUi();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("SWC Learning"));
    QVERIFY(!label("labTips2")->isHidden());   // the language changes, nothing else
}

void tst_FKLearnWindow::averaging_data()
{
    // getAVGValue() sorts and trims the list it is given, so each row states both the average and
    // what is left in the list.
    QTest::addColumn<QList<quint64>>("samples");
    QTest::addColumn<QList<quint64>>("kept");
    QTest::addColumn<quint64>("average");

    QTest::newRow("empty") << QList<quint64>() << QList<quint64>() << quint64(0);
    QTest::newRow("one") << QList<quint64>{ 7 } << QList<quint64>{ 7 } << quint64(7);
    // The average is cut to a whole number: 4 and 9 give 6.5, which becomes 6.
    QTest::newRow("two, none dropped") << QList<quint64>{ 9, 4 } << QList<quint64>{ 4, 9 } << quint64(6);
    // Short lists lose fewer values: none of two, the smallest of three, the two smallest of five,
    // and from seven also the largest. The rows for 20 and 25 values lose the two smallest and the
    // three largest.
    QTest::newRow("three, smallest dropped") << QList<quint64>{ 5, 1, 9 } << QList<quint64>{ 5, 9 }
                                             << quint64(7);
    QTest::newRow("five, two smallest dropped") << QList<quint64>{ 50, 10, 40, 20, 30 }
                                                << QList<quint64>{ 30, 40, 50 } << quint64(40);
    QTest::newRow("seven, 2 and 1 dropped") << QList<quint64>{ 7, 6, 5, 4, 3, 2, 1 }
                                            << QList<quint64>{ 3, 4, 5, 6 } << quint64(4);
    QList<quint64> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << quint64(i * 10);
    QTest::newRow("twenty: 15 averaged") << twenty << twenty.mid(2, 15) << quint64(100);
    QList<quint64> twentyFive;
    for (int i = 25; i >= 1; --i)
        twentyFive << quint64(i);
    QList<quint64> middle;
    for (int i = 3; i <= 22; ++i)
        middle << quint64(i);
    // The values 3 to 22 add up to 250, and 250 / 20 is 12.5, cut to 12.
    QTest::newRow("twenty-five: 20 averaged, truncated") << twentyFive << middle << quint64(12);
    // Compared as signed numbers, the first value would be negative and be dropped as the
    // smallest, leaving 2 to 5 with an average of 3. As an unsigned number it is the largest, so 3
    // to 6 stay and give 4.
    QTest::newRow("unsigned order") << QList<quint64>{ 0x8000000000000000ull, 1, 2, 3, 4, 5, 6 }
                                    << QList<quint64>{ 3, 4, 5, 6 } << quint64(4);
}

void tst_FKLearnWindow::averaging()
{
    QFETCH(QList<quint64>, samples);
    QFETCH(QList<quint64>, kept);
    QFETCH(quint64, average);
    // The call has to come before the check of `samples`, which it changes in place.
    QCOMPARE(FKLearnWindow::getAVGValue(samples), average);
    QCOMPARE(samples, kept);
}

void tst_FKLearnWindow::readingsLabel_data()
{
    QTest::addColumn<QList<int>>("first");    // the frame that starts the key
    QTest::addColumn<QList<int>>("next");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("samples");

    // The label shows the pressed line in mV and then both readings as one hex number, first line
    // in the upper half: 1236 is 0x4D4, so 1236 and 0xFFFF give 4d4ffff.
    QTest::newRow("first line") << QList<int>{ 1234, 0xFFFF } << QList<int>{ 1236, 0xFFFF }
                                << "1236mV datas:4d4ffff" << 2;
    // The two readings are joined as a signed 32-bit number and widened to 64 bits. With 0xFFFF on
    // the first line the top bit is set, which puts eight more f digits in front: ffff012e becomes
    // ffffffffffff012e.
    QTest::newRow("second line") << QList<int>{ 0xFFFF, 300 } << QList<int>{ 0xFFFF, 302 }
                                 << "302mV datas:ffffffffffff012e" << 2;
    // This row and the next sit on both sides of the sign bit: 0x7FFF gives 7fffffff, while 0x8000
    // is widened to ffffffff8000ffff. The mV figure stays positive in both.
    QTest::newRow("first line 0x7fff") << QList<int>{ 0x7FFF, 0xFFFF } << QList<int>{ 0x7FFF, 0xFFFF }
                                       << "32767mV datas:7fffffff" << 2;
    QTest::newRow("first line 0x8000") << QList<int>{ 0x8000, 0xFFFF } << QList<int>{ 0x8000, 0xFFFF }
                                       << "32768mV datas:ffffffff8000ffff" << 2;
    // Three dashes stand for a reading on both lines at once and two for a release. In either case
    // the sample count goes back to 0.
    QTest::newRow("both lines") << QList<int>{ 1234, 0xFFFF } << QList<int>{ 1234, 300 } << "---mV" << 0;
    QTest::newRow("released") << QList<int>{ 1234, 0xFFFF } << QList<int>{ 0xFFFF, 0xFFFF } << "--mV" << 0;
    // A jump from one line to the other without a release between them is treated as a release, so
    // samples of two lines are not averaged together.
    QTest::newRow("other line after first") << QList<int>{ 1234, 0xFFFF } << QList<int>{ 0xFFFF, 300 }
                                            << "--mV" << 0;
    QTest::newRow("released with no sample") << QList<int>{ 0xFFFF, 0xFFFF } << QList<int>{ 0xFFFF, 0xFFFF }
                                             << "--mV" << 0;
}

void tst_FKLearnWindow::readingsLabel()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, next);
    QFETCH(QString, shown);
    QFETCH(int, samples);

    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKVolUp")->click();
    QVERIFY(!label("txtKeyVoltage")->isHidden());
    QCOMPARE(label("labKeyVoltage")->text(), QStringLiteral("Button voltage : "));
    QCOMPARE(label("labTips2")->text(), QStringLiteral("Long press the steering wheel key to complete the setup"));
    // Ten milliseconds between frames stays far below the 3 s hold time, so no key can be learned
    // while the label is checked.
    hold(21, { first, next }, 10);
    QCOMPARE(reading(), shown);
    QCOMPARE(m_window->sampleCount(), samples);
    QCOMPARE(m_window->currentKey(), kVolUp);   // the key stays chosen
}

void tst_FKLearnWindow::ignoredFrames_data()
{
    // Each row gives a frame the window must drop because of its state, the command or the data
    // length. The wheel window takes commands 21, 26, 27 and 28, and the panel window takes 16.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("keyChosen");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");

    const QByteArray two = words({ 1234, 0xFFFF });
    const QByteArray three = words({ 1000, 2000, 3000 });
    QTest::newRow("no key chosen") << int(APP_ID_SWC_LEARN) << false << 21 << two;
    QTest::newRow("panel frame, wheel window") << int(APP_ID_SWC_LEARN) << true << 16 << two;
    QTest::newRow("command 17") << int(APP_ID_SWC_LEARN) << true << 17 << two;
    QTest::newRow("wheel frame, panel window") << int(APP_ID_PANEL_LEARN) << true << 21 << two;
    QTest::newRow("CAN frame, panel window") << int(APP_ID_PANEL_LEARN) << true << 28 << two;
    QTest::newRow("three readings, panel window") << int(APP_ID_PANEL_LEARN) << true << 26 << three;
    QTest::newRow("two lines, 3 bytes") << int(APP_ID_SWC_LEARN) << true << 21 << two.left(3);
    QTest::newRow("two lines, 6 bytes") << int(APP_ID_SWC_LEARN) << true << 21 << three;
    QTest::newRow("three readings, 4 bytes") << int(APP_ID_SWC_LEARN) << true << 27 << two;
    // The length is passed explicitly because the data contains zero bytes, at which a plain
    // string constructor would stop.
    QTest::newRow("CAN, 5 bytes") << int(APP_ID_SWC_LEARN) << true << 28 << QByteArray("\x11\x00\x20\x00\x00", 5);
    QTest::newRow("no data") << int(APP_ID_SWC_LEARN) << true << 21 << QByteArray();
    QTest::newRow("panel, no data") << int(APP_ID_PANEL_LEARN) << true << 16 << QByteArray();
}

void tst_FKLearnWindow::ignoredFrames()
{
    QFETCH(int, id);
    QFETCH(bool, keyChosen);
    QFETCH(int, command);
    QFETCH(QByteArray, data);

    QVERIFY(open(AppIdDefine(id)));
    if (keyChosen)
        button("btnFKHome")->click();
    // 25 frames over 5 s are more than the 20 samples and 3 s a key needs, so if the window
    // accepted these frames it would have learned a key by the end.
    for (int i = 0; i < 25; ++i) {
        feed(quint8(command), data);
        ZovTest::tickClockMs() += 200;
    }
    // The label is still empty, not "--mV", so the frame was dropped before the display was
    // updated.
    QCOMPARE(reading(), QString());
    QCOMPARE(m_window->sampleCount(), 0);
    // The chosen key stays chosen; ignored frames do not cancel the learning.
    QCOMPARE(m_window->currentKey(), keyChosen ? kHome : 0u);
    QVERIFY(!button("btnFKHome")->isFlat());
    QVERIFY(m_window->keyPairs().isEmpty() && m_window->keyPairs26().isEmpty()
            && m_window->keyPairs27().isEmpty() && m_window->kanvioKeyPairs().isEmpty());
}

void tst_FKLearnWindow::learnTwoLine_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("firstLine");
    QTest::addColumn<int>("frames");    // one every 100 ms
    QTest::addColumn<quint64>("value");

    // Learned at the frame at 3000 ms: 30 samples, 25 averaged.
    QTest::newRow("wheel, second line") << int(APP_ID_SWC_LEARN) << 21 << false << 30 << quint64(0x3E8);
    QTest::newRow("wheel, first line") << int(APP_ID_SWC_LEARN) << 21 << true << 30 << quint64(0xFF03E8);
    QTest::newRow("panel, first line") << int(APP_ID_PANEL_LEARN) << 16 << true << 30 << quint64(0xFF03E8);
    QTest::newRow("panel, second line") << int(APP_ID_PANEL_LEARN) << 16 << false << 30 << quint64(0x3E8);
}

void tst_FKLearnWindow::learnTwoLine()
{
    QFETCH(int, id);
    QFETCH(int, command);
    QFETCH(bool, firstLine);
    QFETCH(int, frames);
    QFETCH(quint64, value);

    QVERIFY(open(AppIdDefine(id)));
    button("btnFKVolUp")->click();
    QList<QList<int>> held;
    for (int sample : samplesAround(1000, frames))
        held << (firstLine ? QList<int>{ sample, 0xFFFF } : QList<int>{ 0xFFFF, sample });
    hold(quint8(command), held, 100);
    // 2.9 s held: still collecting.
    QCOMPARE(m_window->sampleCount(), frames);
    QVERIFY(m_window->keyPairs().isEmpty());
    QVERIFY(m_window->isBlinking());

    // This frame at 3000 ms triggers the learning but is not averaged itself. If its reading of 5
    // counted, 200 would no longer be among the two smallest dropped and the result would be 25200
    // / 26 = 969, or 3c9, in place of 3e8.
    feed(quint8(command), words(firstLine ? QList<int>{ 5, 0xFFFF } : QList<int>{ 0xFFFF, 5 }));
    QVERIFY(LogCapture::contains(QStringLiteral("\"MapKey %1=3e8\"").arg(kVolUp)));
    // Learning ends the choice: the pair is appended, the button turns flat and unchecked, the
    // blink stops and the first hint replaces the voltage.
    QCOMPARE(text(m_window->keyPairs()), FKLearnWindow::keyEntryText(pair(kVolUp, value)));
    QVERIFY(button("btnFKVolUp")->isFlat());
    QVERIFY(!button("btnFKVolUp")->isChecked());
    QCOMPARE(m_window->currentKey(), 0u);
    QVERIFY(!m_window->isBlinking());
    QVERIFY(!label("labTips1")->isHidden());
    QVERIFY(label("txtKeyVoltage")->isHidden());

    // Learned again: a second pair, the button stays flat.
    button("btnFKVolUp")->click();
    hold(quint8(command), held, 100);
    feed(quint8(command), words(held.first()));
    // The second round adds a pair for the same key and leaves the first in place, so one function
    // can have several wheel keys.
    QCOMPARE(m_window->keyPairs().size(), 2);
    QVERIFY(button("btnFKVolUp")->isFlat());
}

// Fewer than 20 samples after 3 s: the key is learned at the first frame
// after the twentieth sample.
void tst_FKLearnWindow::learnAfterTwentySamples()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKNext")->click();
    QList<QList<int>> held;
    for (int sample : samplesAround(2000, 20))
        held << QList<int>{ 0xFFFF, sample };
    // The 16 frames come at 0 to 3000 ms, so the hold time is reached with the last one, but with
    // fewer than 20 samples it is not enough.
    hold(21, held.mid(0, 16), 200);   // 3200 ms, 16 samples
    QCOMPARE(m_window->sampleCount(), 16);
    // Four more bring the twentieth sample at 3800 ms. The frame that brings it is still
    // collected, and the one after it decides.
    hold(21, held.mid(16), 200);
    QCOMPARE(m_window->sampleCount(), 20);
    QVERIFY(m_window->keyPairs().isEmpty());
    // 2000 is 0x7D0. The reading of 1 would shift the average if it were taken in.
    feed(21, words({ 0xFFFF, 1 }));   // not a sample: 15 of the 20 averaged
    QCOMPARE(text(m_window->keyPairs()), QStringLiteral("1000083=7d0"));
}

// Letting go, or a reading on both lines, drops the samples; the hold time
// counts again from the next first sample.
void tst_FKLearnWindow::releaseRestarts()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKHome")->click();
    QList<QList<int>> held;
    for (int i = 0; i < 25; ++i)
        held << QList<int>{ 800, 0xFFFF };
    // 25 samples over 2.5 s: enough in number but short of the hold time, so the release after
    // them comes before anything is learned.
    hold(21, held, 100);
    feed(21, words({ 0xFFFF, 0xFFFF }));
    QCOMPARE(reading(), QStringLiteral("--mV"));
    // The 5 s that pass with the key released must not count. The next 21 samples are again enough
    // in number, and if the time ran from the first press the key would be learned here.
    ZovTest::tickClockMs() += 5000;
    hold(21, held.mid(0, 21), 10);   // 210 ms: not yet
    QVERIFY(m_window->keyPairs().isEmpty());
    feed(21, words({ 800, 300 }));
    QCOMPARE(reading(), QStringLiteral("---mV"));
    QCOMPARE(m_window->sampleCount(), 0);
    // The key is learned inside this loop: at the twenty-first frame 20 samples are held and 20 *
    // 150 = 3000 ms have passed. The four frames left and the one fed after them find no key
    // chosen, so exactly one pair results, with 800 as 0x320.
    hold(21, held, 150);
    feed(21, words({ 800, 0xFFFF }));
    QCOMPARE(text(m_window->keyPairs()), QStringLiteral("1000010=ff0320"));
}

void tst_FKLearnWindow::learnThreeReadings_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("frameAtMs");   // the deciding frame, after the first reading
    QTest::newRow("channel 26") << 26 << 27 << 3400;
    QTest::newRow("channel 27") << 27 << 26 << 3400;
    // The limit belongs to the learned side: 3000 ms is enough and 2999 ms is not.
    QTest::newRow("held exactly 3 s") << 26 << 27 << 3000;
    QTest::newRow("held a millisecond short") << 27 << 26 << 2999;
}

void tst_FKLearnWindow::learnThreeReadings()
{
    QFETCH(int, command);
    QFETCH(int, other);
    QFETCH(int, frameAtMs);

    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKMute")->click();
    // The code is taken from the window after the click, to check later that the key is still
    // chosen when the hold was too short.
    const quint32 mute = m_window->currentKey();
    const QList<int> a = samplesAround(1000, 24);
    const QList<int> b = samplesAround(2000, 24);
    const QList<int> c = samplesAround(3000, 24);
    // Each of the three readings gets its own series, trimmed and averaged apart from the others.
    // Frames of the other channel come in between and must not add samples or change the label.
    for (int i = 0; i < 24; ++i) {
        feed(quint8(command), words({ a.at(i), b.at(i), c.at(i) }));
        feed(quint8(other), words({ 9, 9, 9 }));   // the other channel is not this key's
        ZovTest::tickClockMs() += 100;
    }
    // The label shows the latest readings, not the averages. With 24 samples the last of each
    // series is the mean itself, so the text is "1000mV, 2000mV, 3000mV".
    QCOMPARE(reading(), QStringLiteral("%1mV, %2mV, %3mV").arg(a.last()).arg(b.last()).arg(c.last()));
    QCOMPARE(m_window->sampleCount(), 24);
    // The loop has moved the clock by 24 * 100 = 2400 ms, so this brings it to frameAtMs after the
    // first reading.
    ZovTest::tickClockMs() += frameAtMs - 2400;
    // A frame of the other channel completes the learning, yet the pair goes to the list of the
    // channel that delivered the samples.
    feed(quint8(other), words({ 9, 9, 9 }));   // learns whatever the command
    if (frameAtMs < 3000) {
        QVERIFY(m_window->keyPairs26().isEmpty());
        QVERIFY(m_window->keyPairs27().isEmpty());
        QCOMPARE(m_window->currentKey(), mute);
        return;
    }
    // The averages are packed 16 bits each with the first reading lowest: 3000, 2000 and 1000 are
    // 0BB8, 07D0 and 03E8, joined to 0bb807d003e8 and written without the leading zero.
    const QString entry = QStringLiteral("1000071=bb807d003e8");
    QCOMPARE(text(command == 26 ? m_window->keyPairs26() : m_window->keyPairs27()), entry);
    QVERIFY((command == 26 ? m_window->keyPairs27() : m_window->keyPairs26()).isEmpty());
    QVERIFY(button("btnFKMute")->isFlat());
    QCOMPARE(m_window->currentKey(), 0u);

    // All three released: a silent restart.
    button("btnFKMute")->click();
    hold(quint8(command), { { 1, 2, 3 }, { 1, 2, 3 } }, 100);
    // Here the release drops the samples but leaves the last readings on the label, unlike the
    // two-line case, which shows "--mV".
    feed(quint8(command), words({ 0xFFFF, 0xFFFF, 0xFFFF }));
    QCOMPARE(m_window->sampleCount(), 0);
    QCOMPARE(reading(), QStringLiteral("1mV, 2mV, 3mV"));
}

void tst_FKLearnWindow::learnKanvioKey()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKPlayOrPause")->click();
    // One frame is enough, without a hold time. The four bytes are read lowest first: 11 00 20 00
    // is 0x00200011, or 2097169 in the log line. CAN type 0 does not prevent learning; it turns
    // off the reading and saving of the file.
    feed(28, QByteArray("\x11\x00\x20\x00", 4));
    QVERIFY(LogCapture::contains(QStringLiteral("Learning Kanvio key: 16777350 2097169")));
    QCOMPARE(text(m_window->kanvioKeyPairs()), QStringLiteral("1000086=200011"));
    QVERIFY(button("btnFKPlayOrPause")->isFlat());
    QCOMPARE(m_window->currentKey(), 0u);
    QVERIFY(m_window->keyPairs().isEmpty());
}

void tst_FKLearnWindow::blink()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    QPushButton *mic = button("btnFKMic");
    mic->click();
    QCOMPARE(m_window->currentButton(), mic);
    QVERIFY(mic->isChecked());
    QVERIFY(m_window->isBlinking());
    // The effect is fetched after the click, since choosing the key is what puts it on the button.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(mic->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 1.0);

    // Down by 0.1 below 0.4, then up above 1.0, then down again (single
    // precision: 0.39999992 turns, 1.1 shows as 1.0).
    QList<int> steps;
    // The steps are called by hand and no events run in between, so the window's own timer cannot
    // add one. Rounding tenths to whole numbers hides the small floating-point errors in the
    // comparison.
    for (int i = 0; i < 16; ++i) {
        m_window->onTimeout();
        steps << qRound(effect->opacity() * 10);
    }
    QCOMPARE(steps, (QList<int>{ 9, 8, 7, 6, 5, 4, 5, 6, 7, 8, 9, 10, 10, 10, 9, 8 }));

    // The timer drives it.
    FKLearnWindow::setBlinkInterval(5);
    button("btnFKCall")->click();
    QVERIFY(!mic->isChecked());
    // Choosing another key starts the fade again from full opacity. The effect object taken from
    // the first button is also the one that fades for the second, so the pointer stays usable.
    QCOMPARE(effect->opacity(), 1.0);
    QCOMPARE(m_window->currentButton(), button("btnFKCall"));
    QTRY_VERIFY(effect->opacity() < 0.6);

    // Hiding leaves the key.
    m_window->setVisible(false);
    QVERIFY(!m_window->isBlinking());
    QCOMPARE(m_window->currentKey(), 0u);
    QVERIFY(!button("btnFKCall")->isChecked());
}

void tst_FKLearnWindow::clear()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=\"1000072=ff04d2\"\n"
                                                        "KeyMaps-26=\"1000010=1\"\n"));
    host()->setTag(APP_TAG_CAN_TYPE, 3);
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserKanvio), "[General]\nKanvioKeyMaps-3=\"1000083=2\"\n"));
    QVERIFY(open(APP_ID_SWC_LEARN));
    // The three flat buttons come from three sources: list 21, list 26 and the CAN list of type 3.
    // Clear has to empty each of them.
    QVERIFY(button("btnFKVolUp")->isFlat() && button("btnFKHome")->isFlat() && button("btnFKNext")->isFlat());
    button("btnFKMute")->click();
    button("btnClear")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kCleared));
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        QVERIFY2(!b->isFlat(), qPrintable(b->objectName()));
    QCOMPARE(m_window->currentKey(), 0u);
    QVERIFY(m_window->keyPairs().isEmpty() && m_window->keyPairs26().isEmpty()
            && m_window->kanvioKeyPairs().isEmpty());
    // Clear works in memory alone. The file keeps its entry until Apply is pressed, which is why
    // opening the window again brings the marks back.
    QVERIFY(readFile(kUserSwc).contains("1000072=ff04d2"));

    // Reopened without Apply: the files' marks again.
    QPointer<FKLearnWindow> old = m_window;
    m_window->onBack();
    // Back does not delete the window at once, so the test lets events run until the copied
    // pointer turns null. Opening earlier could meet the old window.
    QTRY_VERIFY(!old);
    QVERIFY(open(APP_ID_SWC_LEARN));
    QVERIFY(button("btnFKVolUp")->isFlat() && button("btnFKNext")->isFlat());
}

void tst_FKLearnWindow::resistorSwitch_data()
{
    // The rows combine how the window is left, whether Apply was pressed and whether it could
    // write. What decides the outcome is if the new value reached the file.
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("refused");    // the Apply not written (ACC off)
    QTest::addColumn<bool>("replaced");   // by the panel window, else left with Back
    QTest::addColumn<bool>("fromLow");    // stored low, switched to high
    QTest::newRow("left without Apply") << false << false << false << false;
    QTest::newRow("left after Apply") << true << false << false << false;
    QTest::newRow("left after a refused Apply") << true << true << false << false;
    QTest::newRow("replaced without Apply") << false << false << true << false;
    QTest::newRow("replaced after Apply") << true << false << true << false;
    QTest::newRow("to high, left without Apply") << false << false << false << true;
    QTest::newRow("to high, left after Apply") << true << false << false << true;
}

void tst_FKLearnWindow::resistorSwitch()
{
    QFETCH(bool, apply);
    QFETCH(bool, refused);
    QFETCH(bool, replaced);
    QFETCH(bool, fromLow);
    const unsigned before = fromLow ? 0u : 1u;
    // The value is 0 or 1, so 1 - before is the opposite setting in both directions.
    const unsigned after = 1u - before;
    setSwitchHardware(true);
    const QByteArray stored = "[General]\nKeyMaps-21=\"1000072=ff04d2\"\nResistanceValue="
            + QByteArray::number(before) + "\n";
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), stored));
    QVERIFY(open(APP_ID_SWC_LEARN));
    auto *high = m_window->findChild<QCheckBox *>(QStringLiteral("chkHight"));
    auto *low = m_window->findChild<QCheckBox *>(QStringLiteral("chkLow"));
    QCheckBox *was = fromLow ? low : high;
    QCheckBox *other = fromLow ? high : low;
    QVERIFY(!high->isHidden() && !label("labResistance")->isHidden());
    // The box that is checked is disabled, so a click cannot leave both boxes unchecked; switching
    // goes through the other one.
    QVERIFY(was->isChecked() && !was->isEnabled() && other->isEnabled());
    // Frames sent while the window opened are removed, so the click alone accounts for the frame
    // counted below.
    ZovTest::clearStubLog();

    QTest::mouseClick(other, Qt::LeftButton);
    // The switch acts at once, before Apply: the GPIO gets the new value and one base voltage
    // frame goes out. The pairs in memory are dropped and the key marks with them.
    QCOMPARE(m_window->resistanceValue(), after);
    QCOMPARE(sysfs("/sys/class/gpio/gpio38/value"), QByteArray::number(after));
    QCOMPARE(SettingTestRoot::framesTo("Pelmora"), QStringList{ baseVoltageFrame() });
    QVERIFY(other->isChecked() && !other->isEnabled() && was->isEnabled() && !was->isChecked());
    QVERIFY(m_window->keyPairs().isEmpty());
    QVERIFY(!button("btnFKVolUp")->isFlat());

    if (apply && refused) {
        // With ACC off Apply cannot write, so the saved value must remain the old one. ACC goes
        // back on before the window is left, so the restore that follows is due to the saved value
        // and not to ACC.
        ZovIniConfig::setAccOff();
        button("btnApply")->click();
        ZovIniConfig::setAccOn();
        QCOMPARE(m_window->savedResistanceValue(), before);
    } else if (apply) {
        button("btnApply")->click();
        QVERIFY(readFile(kUserSwc).contains("\nResistanceValue=" + QByteArray::number(after) + "\n"));
        QCOMPARE(m_window->savedResistanceValue(), after);
    }
    const bool written = apply && !refused;
    ZovTest::clearStubLog();
    // Copied before open() points m_window at the panel window; the wait below needs the window
    // that is going away.
    QPointer<FKLearnWindow> old = m_window;
    if (replaced)
        QVERIFY(open(APP_ID_PANEL_LEARN));
    else
        m_window->onBack();
    QTRY_VERIFY(!old);
    // Without a written Apply, leaving puts the GPIO back to the stored value, whether by Back or
    // by replacement. After a written one the new value stays and no frame is sent.
    QCOMPARE(sysfs("/sys/class/gpio/gpio38/value"), QByteArray::number(written ? after : before));
    // Undoing the switch sends the base voltage frame twice, whereas the click sent it once.
    const QStringList restored = written ? QStringList() : QStringList{ baseVoltageFrame(), baseVoltageFrame() };
    QCOMPARE(SettingTestRoot::framesTo("Pelmora"), restored);
    if (!written)
        QCOMPARE(readFile(kUserSwc), stored);
    setSwitchHardware(false);
}

void tst_FKLearnWindow::apply_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("notice");
    QTest::newRow("steering wheel") << int(APP_ID_SWC_LEARN) << "5000 0";
    QTest::newRow("panel") << int(APP_ID_PANEL_LEARN) << "5001 0";
}

void tst_FKLearnWindow::apply()
{
    QFETCH(int, id);
    QFETCH(QString, notice);
    const bool wheel = id == APP_ID_SWC_LEARN;
    host()->setTag(APP_TAG_CAN_TYPE, 3);
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), "[General]\nRadioArea=2\n"));
    QVERIFY(open(AppIdDefine(id)));

    button("btnFKVolUp")->click();
    QList<QList<int>> held;
    // 1234 is 0x4D2 and sits on the first line, hence ff04d2 in the files. Twenty frames at 200 ms
    // end at 3800 ms, so the frame after them, at 4000 ms, learns the key.
    for (int sample : samplesAround(1234, 20))
        held << QList<int>{ sample, 0xFFFF };
    hold(wheel ? 21 : 16, held, 200);
    feed(wheel ? 21 : 16, words(held.first()));
    if (wheel) {
        // The CAN key is learned by this single frame and goes to the Kanvio file: 21 00 2f 00,
        // lowest byte first, is 0x2f0021.
        button("btnFKNext")->click();
        feed(28, QByteArray("\x21\x00\x2f\x00", 4));
    }
    host()->received.clear();
    button("btnApply")->click();
    // Each variant sends its own reload notice exactly once, 0x5000 for the wheel and 0x5001 for
    // the panel, so that the main program reloads the right key map.
    QCOMPARE(reloadNotices(), QStringList{ notice });
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kApplied));
    if (wheel) {
        // The wheel window writes its own two files and leaves the factory file alone; the panel
        // window does the reverse and keeps RadioArea in the copy it creates.
        QCOMPARE(readFile(kUserSwc), QByteArray("[General]\nKeyMaps-21=\"1000072=ff04d2\"\nKeyMaps-26=@Invalid()\n"
                                                "KeyMaps-27=@Invalid()\nResistanceValue=1\n"));
        QCOMPARE(readFile(kUserKanvio), QByteArray("[General]\nKanvioKeyMaps-3=\"1000083=2f0021\"\n"));
        QVERIFY(!exists(kUserFactory));
    } else {
        QCOMPARE(readFile(kUserFactory), QByteArray("[General]\nRadioArea=2\nKeyMaps-16=\"1000072=ff04d2\"\n"));
        QVERIFY(!exists(kUserSwc));
    }
}

// A closed write gate: the failure tip, no reload, the pairs kept for
// another try.
void tst_FKLearnWindow::applyNotSaved()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    // Pairs are set directly, since how they were learned has no bearing on the save.
    m_window->setKeyPairs({ pair(kVolUp, 0xff04d2) });
    ZovIniConfig::setAccOff();
    host()->received.clear();
    button("btnApply")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kNotSaved));
    QVERIFY(reloadNotices().isEmpty());
    QVERIFY(!exists(kUserSwc));
    QCOMPARE(m_window->keyPairs().size(), 1);

    ZovIniConfig::setAccOn();
    // The failure tip is taken down first, so the text read next can come only from the second
    // Apply.
    DialogTestScreen::hideTip();
    button("btnApply")->click();
    QCOMPARE(DialogTestScreen::tipText(), QString::fromLatin1(kApplied));
    QCOMPARE(reloadNotices(), QStringList{ "5000 0" });
    QVERIFY(readFile(kUserSwc).contains("KeyMaps-21=\"1000072=ff04d2\"\n"));
}

void tst_FKLearnWindow::stateBits()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    QCOMPARE(stateNotices(), QStringList{ "add 1000" });
    FKLearnWindow *first = m_window;
    // Showing the same id again keeps the window object but sends the add notice once more;
    // closing still sends a single remove.
    FKLearnWindow::showFKLearningWindow(APP_ID_SWC_LEARN);   // the same window again
    QCOMPARE(FKLearnWindow::getInstance(), first);
    QPointer<FKLearnWindow> old = m_window;
    m_window->onBack();
    QTRY_VERIFY(!old);
    QCOMPARE(stateNotices(), (QStringList{ "add 1000", "add 1000", "remove 1000" }));
    QVERIFY(!FKLearnWindow::getInstance());

    host()->received.clear();
    QVERIFY(open(APP_ID_PANEL_LEARN));
    old = m_window;
    // The panel window is left with Home and the wheel window with Back, so both exits are shown
    // to release the state bit.
    m_window->onHome();
    QTRY_VERIFY(!old);
    QCOMPARE(stateNotices(), (QStringList{ "add 400", "remove 400" }));
}

// A wheel window replaced by a panel window takes its bit with it.
void tst_FKLearnWindow::replacedWindowReleasesBit()
{
    QVERIFY(open(APP_ID_SWC_LEARN));
    QPointer<FKLearnWindow> wheel = m_window;
    wheel->setKeyPairs({ pair(kVolUp, 0xff04d2) });
    QVERIFY(open(APP_ID_PANEL_LEARN));
    QVERIFY(m_window != wheel);
    QTRY_VERIFY(!wheel);
    // The order matters: the wheel bit is removed before the panel bit is added, so the two states
    // do not overlap.
    QCOMPARE(stateNotices(), (QStringList{ "add 1000", "remove 1000", "add 400" }));
    QVERIFY(!exists(kUserSwc));   // its pairs are gone unsaved
}

// Pictures: one key blinking, some learned (ZOV_SHOT_DIR).
void tst_FKLearnWindow::screenshots()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=\"1000072=ff04d2\", "
                                                        "\"1000083=3e8\"\nKeyMaps-26=\"1100004=1\"\n"));
    // Set before the window opens, so that the picture includes the resistor row.
    setSwitchHardware(true);
    QVERIFY(open(APP_ID_SWC_LEARN));
    button("btnFKHome")->click();
    feed(21, words({ 1234, 0xFFFF }));
    // Four steps from 1.0 bring the blinking button to an opacity of 0.6, which shows in the
    // picture as partly faded.
    for (int i = 0; i < 4; ++i)
        m_window->onTimeout();
    QVERIFY(button("btnFKVolUp")->isFlat());
    // A learned key shows green through its plate, the others do not.
    auto greenAt = [](QPushButton *b) {
        // One pixel, a quarter of the way across at half height, stands for the plate. Green has
        // to exceed red and blue by more than 40, so grey or white does not pass.
        const QColor c = b->grab().toImage().pixelColor(b->width() / 4, b->height() / 2);
        return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    };
    QVERIFY(greenAt(button("btnFKVolUp")));
    QVERIFY(!greenAt(button("btnFKVolDown")));
    // Gives pending paint events time to run before the whole window manager is pictured.
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("fklearn-304"));
    // Turned off again before the panel window opens, so the setting is not carried into the
    // second picture.
    setSwitchHardware(false);

    QVERIFY(open(APP_ID_PANEL_LEARN));
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("fklearn-305"));
}

ZOV_TEST_MAIN(tst_FKLearnWindow)

#include "tst_FKLearnWindow.moc"
