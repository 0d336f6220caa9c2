/*
 * Drives one running hub through its key handling: config text is written under a test root, a
 * notice makes the hub reload it, and the resulting maps, held keys or injected key events are
 * compared. prepareRoot() supplies the start-up files, initTestCase() starts the hub and hooks in
 * the recorder, and the data-driven tests then feed frames built by frame() or rawFrame(). The
 * hub, its key maps, the control keys and the tick clock outlive a single test, so tests that
 * replace a panel map or the factory settings put them back. The first test relies on the maps
 * being as start-up left them.
 */
#include "KeyTestHelpers.h"
#include "SimulateCtrlKey.h"
#include "ZovProtocol.h"

#include <QTest>

// Key maps of the main program: the steering-wheel maps of "DoziDeve.config"
// with their tolerance, the panel and knob maps of the factory settings, the
// IR map of "IRKey.config", and the ADC and IR frames matched against them.
using namespace HubTest;
using namespace KeyTest;

namespace {

const unsigned kHome = 0x01000010;
const unsigned kEnd = 0x01000011;
const unsigned kUp = 0x01000013;
const unsigned kDown = 0x01000015;
const unsigned kModeKey = 0x0100117E;

// One code is too few for Knob-22, so start-up falls back to its default pair, while the blank
// Knob-20 leaves channel 20 with no codes. startupLoadsMaps() checks both outcomes.
const char kStartFactory[] = "Knob-22=1000070\nKnob-20=\n";

bool prepareRoot()
{
    // Steering-wheel values are hexadecimal but IR values are decimal: "300" in DoziDeve.config is
    // read as 0x300, whereas "255" and "256" in IRKey.config come back as 0xff and 0x100. The &&
    // chain stops at the first failed write, and that false is what the caller gets.
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nCanType=1\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), kStartFactory)
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/DoziDeve.config"),
                                  "ResistanceValue=2\nKeyMaps-21=1000010=FF0200, 1000011=300\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/IRKey.config"),
                                  "1000013=255\n1000015=256\n");
    // The plugins must be installed before the hub starts, because the tests read the notices that
    // the Setting and Kanvio stubs log.
    for (const char *name : { "Launcher", "Setting", "Pelmora", "Kanvio" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

QByteArray frame(quint8 command, const QList<int> &words)
{
    // Each word becomes two bytes, high byte first, so 300 (0x012C) is sent as 01 2C. Two words
    // make a frame for the two-line decoder and three words one for the three-line decoder.
    QByteArray data;
    for (int word : words)
        data.append(char(word >> 8)).append(char(word & 0xFF));
    return makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

QByteArray rawFrame(quint8 command, const QByteArray &data)
{
    // Takes the data bytes as they are, for IR codes and for payloads of odd or short length that
    // frame() cannot build.
    return makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

// Five samples: enough for the simulated control key to take the key.
void feed(int channel, const QList<int> &words, int times = 5)
{
    // The clock moves 40 ms before each frame, so the five default samples span 200 ms of test
    // time. The number of words picks the decoder, which lets a test send three words to a
    // two-line channel on purpose.
    for (int i = 0; i < times; ++i) {
        ZovTest::tickClockMs() += 40;
        if (words.size() == 3)
            hub()->processCtrlButtonProtocol2(channel, frame(quint8(channel), words));
        else
            hub()->processCtrlButtonProtocol(channel, frame(quint8(channel), words));
    }
}

SimulateCtrlKey *ctrlKey(int channel)
{
    // Gives null for a channel that has no control key yet, so a test that cannot be sure of one
    // has to check before using the result.
    return SimulateCtrlKeyMap.value(channel);
}

// Releases every line of the channel and forgets what that injected.
void releaseAll(int channel)
{
    // Both keys are released because the first line's key is held as the high key and the second
    // line's as the low key. Settling before the clear lets the release events arrive and be
    // dropped here, not in the next test's log.
    if (SimulateCtrlKey *key = ctrlKey(channel)) {
        key->releaseHightKey();
        key->releaseLowKey();
    }
    settle();
    log().clear();
}

void setKeyMap(unsigned channel, const QList<CtrlKeyPair> &pairs)
{
    // The list travels as a bare address inside the QVariant, and a braced list at the call site
    // lives only until the call ends. The notice therefore has to be handled before notify()
    // returns. The const_cast is needed because QVariant stores a plain void pointer.
    notify(APP_ID_SETTING, 0x5010, channel, QVariant::fromValue(const_cast<void *>(
                                                    static_cast<const void *>(&pairs))));
}

void writeFactory(const QByteArray &text)
{
    // A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test
    // carries on with its next line.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), text));
    // Called for the read itself; the value it returns is dropped. It follows the write so that
    // the tests which reload afterwards work from the new text.
    hub()->getFactorySetting(QStringLiteral("SWCKeyVoltageRange"), QVariant(), QString(), true);
}

QString pairsText(const QList<CtrlKeyPair> &pairs)
{
    // Keeps list order and prints hex without leading zeros, so one string comparison covers the
    // keys, the values, their count and their order. Key 0x01000010 with value 255 becomes
    // "1000010=ff".
    QStringList text;
    for (const CtrlKeyPair &pair : pairs)
        text << QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
    return text.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters:
// startupLoadsMaps() must see the maps before another test replaces them, and panelDefaults()
// needs channel 16 as the tests ahead of it restored it.
class tst_ZovHubKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startupLoadsMaps();
    void steeringWheelFile_data();
    void steeringWheelFile();
    void tolerance_data();
    void tolerance();
    void twoLineFrames_data();
    void twoLineFrames();
    void injectedThroughWindowSystem();
    void threeLineFrames_data();
    void threeLineFrames();
    void silentLineReleased();
    void panelDefaults();
    void panelFromFactorySettings();
    void panelFactoryList_data();
    void panelFactoryList();
    void knobMaps_data();
    void knobMaps();
    void irKeys_data();
    void irKeys();
    void irMapReload();
    void protocolKeyMaps_data();
    void protocolKeyMaps();

private:
    QWidget m_window;
    KeyRecorder m_recorder;
    // Holds the notice logged during start-up, since init() clears the stub log before the first
    // test gets to look at it.
    QStringList m_startupStub;
};

void tst_ZovHubKeys::initTestCase()
{
    // The tick clock is switched on before the hub starts, so the times in the key log are the
    // ones the tests set by hand.
    ZovTest::useTickClock(true);
    // Expected messages have to be announced before startHub(), and one that never appears fails
    // the test. The numbers in these lines are hexadecimal: "10" is channel 16, "18" is channel
    // 24, and the knob maps 16 and 17 are channels 22 and 23.
    QTest::ignoreMessage(QtDebugMsg, "Use Default NavKey Map, Key Channel:0x10!");
    QTest::ignoreMessage(QtDebugMsg, "Read CtrlKeyMap: \"10\" Size: 22");
    QTest::ignoreMessage(QtDebugMsg, "Use Default KnobMap: 16");
    QTest::ignoreMessage(QtDebugMsg, "Use Default KnobMap: 17");
    QTest::ignoreMessage(QtDebugMsg, "Reload IRKeyMap: \"18\" Size: 2");
    QVERIFY(startHub());
    m_startupStub = stubLines(QStringLiteral("Setting event 51007"));
    QVERIFY(showKeyWindow(&m_window));
    // The recorder sits on the application object, so it sees the key events of the whole program;
    // cleanupTestCase() has to take it off again.
    hub()->installEventFilter(&m_recorder);
}

void tst_ZovHubKeys::init()
{
    // Runs before every test and every data row. Events still queued are delivered first and the
    // log is cleared after them, so nothing left by the previous row is counted.
    ZovTest::clearStubLog();
    settle();
    log().clear();
}

void tst_ZovHubKeys::cleanupTestCase()
{
    hub()->removeEventFilter(&m_recorder);
    ZovTest::useTickClock(false);
}

void tst_ZovHubKeys::startupLoadsMaps()
{
    // The resistor setting goes to the settings app, from the learning tool's id.
    QCOMPARE(m_startupStub, QStringList{ "Setting event 51007 304 8 20534 2 " });
    QCOMPARE(pairsText(hub()->ctrlKeyMap(21)), QStringLiteral("1000010=ff0200 1000011=300"));
    QCOMPARE(hub()->swcTolerance(), 40u);   // no SWCKeyVoltageRange
    QCOMPARE(hub()->ctrlKeyMap(16).size(), 22);
    // The start-up factory text has no KeyMaps-17 and channel 17 gets no built-in map, unlike
    // channel 16 with its 22 default pairs.
    QVERIFY(hub()->ctrlKeyMap(17).isEmpty());
    // These are the defaults: the single code 1000070 given for Knob-22 is not used at all, and
    // Knob-23 is absent from the settings.
    QCOMPARE(hub()->knobKeyMap(22), QList<unsigned>({ 0x01000082, 0x01000083 }));
    QCOMPARE(hub()->knobKeyMap(23), QList<unsigned>({ 0x01000070, 0x01000072 }));
    QVERIFY(hub()->knobKeyMap(20).isEmpty());
    QCOMPARE(pairsText(hub()->ctrlKeyMap(24)), QStringLiteral("1000013=ff 1000015=100"));
}

void tst_ZovHubKeys::steeringWheelFile_data()
{
    QTest::addColumn<QByteArray>("userData");   // "-" for no file
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("resistance");
    QTest::addColumn<QStringList>("maps");      // channels 21, 26, 27

    // The files are not merged. Once the user-data file exists, channel 21 stays empty even though
    // the profile lists a key for it. The value C80064012C packs three lines of 16 bits: 0x12C
    // (300) for the first, 0x64 (100) for the second and 0xC8 (200) for the third.
    QTest::newRow("user data before the profile")
            << QByteArray("ResistanceValue=0\nKeyMaps-26=1000010=C80064012C\n")
            << QByteArray("ResistanceValue=3\nKeyMaps-21=1000011=5\n")
            << "0" << QStringList{ "", "1000010=c80064012c", "" };
    QTest::newRow("profile when user data has none")
            << QByteArray("-") << QByteArray("ResistanceValue=3\nKeyMaps-21=1000011=5, 1000010=FF0010\n"
                                             "KeyMaps-27=1000013=1\n")
            << "3" << QStringList{ "1000011=5 1000010=ff0010", "", "1000013=1" };
    // With no file to read, the resistance sent is 1 and all three maps are emptied; keys from the
    // row before do not survive.
    QTest::newRow("no file anywhere")
            << QByteArray("-") << QByteArray("-") << "1" << QStringList{ "", "", "" };
    QTest::newRow("lists quoted")
            << QByteArray("KeyMaps-21=\"1000011=5, 1000010=FF0010\"\nKeyMaps-27=\"1000013=1\"\n") << QByteArray("-")
            << "1" << QStringList{ "1000011=5 1000010=ff0010", "", "1000013=1" };
    // A part is kept when it splits at "=" into exactly two pieces. "1000013=" gives value 0 and
    // "zz=12" gives key 0, while "1000013=FF0200=1" and "1000015" are dropped. The last value
    // shows that 48 bits are kept.
    QTest::newRow("empty value part, extra part, text")
            << QByteArray("KeyMaps-21=1000013=, 1000013=FF0200=1, 1000015, zz=12, 1000012=FFFFFFFFFFFF\n")
            << QByteArray("-") << "1"
            << QStringList{ "1000013=0 0=12 1000012=ffffffffffff", "", "" };
}

void tst_ZovHubKeys::steeringWheelFile()
{
    QFETCH(QByteArray, userData);
    QFETCH(QByteArray, profile);
    QFETCH(QString, resistance);
    QFETCH(QStringList, maps);

    const QString userPath = ZovTest::rootPath(QStringLiteral("/data/zovcfg/DoziDeve.config"));
    const QString profilePath = ZovTest::rootPath(QStringLiteral("/zovprofile/DoziDeve.config"));
    // Both copies are removed first because the files of the previous row, or of start-up, would
    // otherwise still be found in a row marked "-".
    QFile::remove(userPath);
    QFile::remove(profilePath);
    if (userData != "-")
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DoziDeve.config"), userData));
    if (profile != "-")
        QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/DoziDeve.config"), profile));

    notify(APP_ID_SETTING, 0x5000, 0);
    // The whole list is compared, so a reload has to send exactly one event to the settings app,
    // with the resistance as its last number.
    QCOMPARE(stubLines(QStringLiteral("Setting event")),
             QStringList{ QStringLiteral("Setting event 51007 304 8 20534 %1 ").arg(resistance) });
    QCOMPARE(pairsText(hub()->ctrlKeyMap(21)), maps.at(0));
    QCOMPARE(pairsText(hub()->ctrlKeyMap(26)), maps.at(1));
    QCOMPARE(pairsText(hub()->ctrlKeyMap(27)), maps.at(2));
    // The CAN plugin reloads its keys too.
    QCOMPARE(stubLines(QStringLiteral("Kanvio event 51007")).size(), 1);
}

void tst_ZovHubKeys::tolerance_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("offset");   // sample minus the learned value
    QTest::addColumn<bool>("matches");

    const QByteArray none;
    // The match is strict: a sample counts when its distance from the learned value is below the
    // tolerance, so with 40 a distance of 39 matches and 40 does not, on either side.
    QTest::newRow("absent setting: 40, 39 away") << none << 21 << 39 << true;
    QTest::newRow("absent setting: 40, 40 away") << none << 21 << 40 << false;
    QTest::newRow("absent setting: 40, 40 below") << none << 21 << -40 << false;
    QTest::newRow("330 kept: 329 away") << QByteArray("SWCKeyVoltageRange=330\n") << 21 << -329 << true;
    QTest::newRow("330 kept: 330 away") << QByteArray("SWCKeyVoltageRange=330\n") << 21 << 330 << false;
    // 330 is the largest setting these rows see kept; 331 is replaced by 80, not cut down to 330,
    // so 79 away matches and 80 away does not.
    QTest::newRow("331 gives 80: 79 away") << QByteArray("SWCKeyVoltageRange=331\n") << 21 << 79 << true;
    QTest::newRow("331 gives 80: 80 away") << QByteArray("SWCKeyVoltageRange=331\n") << 21 << 80 << false;
    // Channels 16 and 17 ignore the setting in both directions: 79 away still matches under a
    // setting of 20, and 80 away does not under a setting of 200.
    QTest::newRow("panel 16 always 80") << QByteArray("SWCKeyVoltageRange=20\n") << 16 << 79 << true;
    QTest::newRow("panel 17 always 80") << QByteArray("SWCKeyVoltageRange=200\n") << 17 << 80 << false;
    QTest::newRow("three lines use the setting") << QByteArray("SWCKeyVoltageRange=20\n") << 26 << 19 << true;
    QTest::newRow("three lines, at the setting") << QByteArray("SWCKeyVoltageRange=20\n") << 27 << 20 << false;
    QTest::newRow("three lines, 331") << QByteArray("SWCKeyVoltageRange=331\n") << 26 << 79 << true;
}

void tst_ZovHubKeys::tolerance()
{
    QFETCH(QByteArray, factory);
    QFETCH(int, channel);
    QFETCH(int, offset);
    QFETCH(bool, matches);

    // Taken before the reload below, which empties the steering-wheel maps, so the channel can be
    // given its old keys back at the end.
    const QList<CtrlKeyPair> before = hub()->ctrlKeyMap(unsigned(channel));
    writeFactory(factory);
    if (factory.contains("331"))
        QTest::ignoreMessage(QtDebugMsg, "\nRead SWC key voltage range invalidate, reset to 80mv!\n");
    // An empty file makes the reload pick up the tolerance without bringing any keys. The map
    // under test has to be set after this notice, because a reload replaces what is stored for
    // channels 21, 26 and 27.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/DoziDeve.config"), ""));
    notify(APP_ID_SETTING, 0x5000, 0);

    const int learned = 1000;
    if (channel == 26 || channel == 27) {
        // Only the second line is off; the others sit on their values.
        setKeyMap(unsigned(channel), { { kHome, (quint64(2000) << 32) | (quint64(learned) << 16) | 500 } });
        feed(channel, { 500, learned + offset, 2000 });
        QCOMPARE(ctrlKey(channel)->lowKey(), matches ? kHome : 0u);
    } else {
        // 0xFF above the 16-bit value marks a pair for the first line, so 1000 is stored as
        // 0xFF03E8 and its match shows up as the high key. The second sample, 0, has no pair to
        // match.
        setKeyMap(unsigned(channel), { { kHome, 0xFF0000 | learned } });
        feed(channel, { learned + offset, 0 });
        QCOMPARE(ctrlKey(channel)->hightKey(), matches ? kHome : 0u);
    }
    releaseAll(channel);
    setKeyMap(unsigned(channel), before);
    writeFactory(kStartFactory);
}

void tst_ZovHubKeys::twoLineFrames_data()
{
    QTest::addColumn<QList<int>>("held");     // five frames first
    QTest::addColumn<QList<int>>("next");     // then five of these
    QTest::addColumn<uint>("high");
    QTest::addColumn<uint>("low");

    const QList<int> none;
    // 0x500 (1280) is far from every value in the map, so it serves as a reading that presses
    // nothing on its line.
    QTest::newRow("first line") << none << QList<int>{ 300, 0x500 } << uint(kHome) << 0u;
    QTest::newRow("second line") << none << QList<int>{ 0x500, 300 } << 0u << uint(kEnd);
    // 0xFFFF on a line means released. The rows after this one show that each line is judged by
    // itself: one can be released while the other is pressed or stays held in the same frame.
    QTest::newRow("both lines released")
            << QList<int>{ 300, 300 } << QList<int>{ 0xFFFF, 0xFFFF } << 0u << 0u;
    QTest::newRow("first released, second pressed in the same frame")
            << QList<int>{ 300, 0x500 } << QList<int>{ 0xFFFF, 300 } << 0u << uint(kEnd);
    QTest::newRow("second released, first still held")
            << QList<int>{ 300, 300 } << QList<int>{ 300, 0xFFFF } << uint(kHome) << 0u;
    // 700 is exactly the value of Up (0x2BC) and only 4 away from Down (0x2C0). Down still wins
    // because it comes later in the map; the closest value is not searched for.
    QTest::newRow("later entry wins") << none << QList<int>{ 700, 0x500 } << uint(kDown) << 0u;
    // 0x0010 against 0xFFF0: far apart, not 32 through unsigned wrap-around.
    QTest::newRow("no wrap-around") << none << QList<int>{ 0xFFF0, 0x500 } << 0u << 0u;
}

void tst_ZovHubKeys::twoLineFrames()
{
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, next);
    QFETCH(uint, high);
    QFETCH(uint, low);

    // Tolerance 40 on channel 21.
    setKeyMap(21, { { kHome, 0xFF012C }, { kEnd, 0x12C }, { kUp, 0xFF02BC }, { kDown, 0xFF02C0 },
                    { 0x01000012, 0xFF0010 } });
    if (!held.isEmpty())
        feed(21, held);
    feed(21, next);
    QCOMPARE(ctrlKey(21)->hightKey(), high);
    QCOMPARE(ctrlKey(21)->lowKey(), low);
    releaseAll(21);
}

void tst_ZovHubKeys::injectedThroughWindowSystem()
{
    setKeyMap(21, { { kHome, 0xFF012C } });
    // Frames are sent directly here, not through feed(), so the clock stands still and the press
    // must carry exactly the time set.
    ZovTest::tickClockMs() = 200000;
    // Four matching samples are one short of what the control key needs, so nothing may be logged
    // yet. The fifth reads 310, which is 10 off and still counts as the same key.
    for (int i = 0; i < 4; ++i)
        hub()->processCtrlButtonProtocol(21, frame(21, { 300, 0xFFFF }));
    settle();
    QCOMPARE(log(), QStringList());
    hub()->processCtrlButtonProtocol(21, frame(21, { 310, 0xFFFF }));
    settle();
    ZovTest::tickClockMs() = 200100;
    hub()->processCtrlButtonProtocol(21, frame(21, { 0xFFFF, 0xFFFF }));
    settle();
    QCOMPARE(log(), QStringList({ "200000 key press 1000010", "200100 key release 1000010" }));

    // Frames too short to carry two lines are ignored, also one cut short
    // behind a length byte that promises more.
    log().clear();
    // Seven bytes whose length byte says six data bytes although two follow. Those two are 01 2C,
    // the learned 300, so a decoder that trusted the start of the data would find a key. The size
    // is given explicitly because the literal contains a zero byte.
    const QByteArray cut("\xFA\x00\x13\x15\x06\x01\x2C", 7);
    // Six rounds are more than the five samples a press needs, so a decoder that accepted these
    // frames would leave a press in the log.
    for (int i = 0; i < 6; ++i) {
        hub()->processCtrlButtonProtocol(21, rawFrame(21, QByteArray("\x01\x2C\x00", 3)));
        hub()->processCtrlButtonProtocol(21, QByteArray("\xFA\x00\x13\x15\x04\x01", 6));
        hub()->processCtrlButtonProtocol(21, cut);
        hub()->processCtrlButtonProtocol2(26, cut);
        hub()->processIRKeyProtocol(24, cut);
    }
    hub()->processCtrlButtonProtocol(21, frame(21, { 0xFFFF, 0xFFFF }));
    settle();
    QCOMPARE(log(), QStringList());
}

void tst_ZovHubKeys::threeLineFrames_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QList<int>>("next");
    QTest::addColumn<uint>("low");

    // Learned: 100 / 200 / 300; samples 30 off match, 100 off do not (tolerance 40 or 80).
    QTest::newRow("all three match") << 26 << QList<int>{ 110, 190, 330 } << uint(kHome);
    QTest::newRow("one line off: nothing happens, the key stays")
            << 26 << QList<int>{ 110, 250, 300 } << uint(kHome);
    // All three lines have to match together: the first two are exact here, but the third is 100
    // away, so no key is taken.
    QTest::newRow("one line off, nothing held") << 27 << QList<int>{ 100, 200, 400 } << 0u;
    QTest::newRow("channel 27") << 27 << QList<int>{ 100, 200, 300 } << uint(kHome);
    QTest::newRow("all released") << 26 << QList<int>{ 0xFFFF, 0xFFFF, 0xFFFF } << 0u;
    // Release needs 0xFFFF on all three lines. With only two idle, the frame is compared like any
    // other, matches nothing, and the held key stays.
    QTest::newRow("two released: matched normally, nothing released")
            << 26 << QList<int>{ 0xFFFF, 0xFFFF, 300 } << uint(kHome);
    QTest::newRow("not a three-line channel") << 21 << QList<int>{ 100, 200, 300 } << 0u;
}

void tst_ZovHubKeys::threeLineFrames()
{
    QFETCH(int, channel);
    QFETCH(QList<int>, next);
    QFETCH(uint, low);

    const quint64 learned = (quint64(300) << 32) | (quint64(200) << 16) | 100;
    // The End pair is learned as 0xFFFF on all three lines, the same as a frame with everything
    // released. The "all released" row expects 0 and not End, which shows that the release check
    // comes before the matching.
    setKeyMap(unsigned(channel), { { kHome, learned }, { kEnd, (quint64(0xFFFF) << 32) | 0xFFFF0000 | 0xFFFF } });
    if (channel == 26)
        feed(26, { 100, 200, 300 });   // held before the frames of the row
    feed(channel, next);
    // A channel without a control key is fine as long as the row expects no key; the second check
    // keeps null from being dereferenced.
    if (low != 0 || ctrlKey(channel))
        QCOMPARE(ctrlKey(channel) ? ctrlKey(channel)->lowKey() : 0u, low);
    if (channel == 26)
        QCOMPARE(ctrlKey(26)->hightKey(), 0u);
    releaseAll(channel);
}

void tst_ZovHubKeys::silentLineReleased()
{
    // The decoders' control keys run their release timers: a tap whose
    // line then stays silent is pressed and released 750 ms later.
    setKeyMap(27, { { kEnd, (quint64(300) << 32) | (quint64(200) << 16) | 100 } });
    // Two samples are too few for a press at once, which the empty log confirms. The press and the
    // release both come later, out of the timer.
    feed(27, { 100, 200, 300 }, 2);
    settle();
    QCOMPARE(log(), QStringList());
    QTest::ignoreMessage(QtDebugMsg, "onLowKeyTimeout 0");
    // The wait keeps the event loop running, which the release timer needs, and ends as soon as
    // both events are in the log. The leading time is then cut off each line, as only the key and
    // the order matter.
    QTRY_COMPARE_WITH_TIMEOUT(log().size(), 2, 5000);
    QCOMPARE(log().at(0).section(QLatin1Char(' '), 1), QStringLiteral("key press 1000011"));
    QCOMPARE(log().at(1).section(QLatin1Char(' '), 1), QStringLiteral("key release 1000011"));
    QCOMPARE(ctrlKey(27)->lowKey(), 0u);
}

void tst_ZovHubKeys::panelDefaults()
{
    const QList<unsigned> first{ 0x0100010F, 0x0100010B, 0x01000071, 0x01000082, 0x01000083, 0x0100117E,
                                 0x010000A5, 0x01100008, 0x01000010, 0x01000061, 0x01000086 };
    const QList<unsigned> second{ 0x0100117E, 0x010000A2, 0x010000FF, 0x01000072, 0x01000070, 0x010000A3,
                                  0x01000082, 0x01000083, 0x010000A5, 0x01000086, 0x01000071 };
    const QList<CtrlKeyPair> pairs = hub()->ctrlKeyMap(16);
    QCOMPARE(pairs.size(), 22);
    // The defaults hold 11 first-line pairs followed by 11 second-line pairs, both in steps of
    // 300. Index 5 of the first line is therefore 1500, and index 10 is 3000, or 0xBB8.
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(pairs.at(i).key, first.at(i));
        QCOMPARE(pairs.at(i).value, quint64(0xFF0000 + i * 300));
        QCOMPARE(pairs.at(11 + i).key, second.at(i));
        QCOMPARE(pairs.at(11 + i).value, quint64(i * 300));
    }
    QCOMPARE(pairs.at(10).value, quint64(0xFF0BB8));

    // 1510 is 10 away from 1500 and matches. 1590 further down is 90 above 1500 and 210 below
    // 1800, outside the panel tolerance of 80 on both sides. 0x2000 lies beyond the last step of
    // 3000, so the second line stays out of it.
    feed(16, { 1510, 0x2000 });
    QCOMPARE(ctrlKey(16)->hightKey(), kModeKey);
    releaseAll(16);
    feed(16, { 1590, 0x2000 });
    QCOMPARE(ctrlKey(16)->hightKey(), 0u);
    releaseAll(16);
}

void tst_ZovHubKeys::panelFromFactorySettings()
{
    const QList<CtrlKeyPair> before = hub()->ctrlKeyMap(16);
    writeFactory("KeyMaps-16=1000010=FF0064, 1000011=64, 1000013=FF00C8, 1000015=C8, 1000012=FF012C\n"
                 "KeyMaps-17=1000010=FF0064, bad\n");

    // Each reload appends the factory pairs once more.
    QTest::ignoreMessage(QtDebugMsg, "Reload CtrlKeyMap: \"10\" Size: 27");
    notify(APP_ID_SETTING, 0x5001, 0);
    QTest::ignoreMessage(QtDebugMsg, "Reload CtrlKeyMap: \"10\" Size: 32");
    notify(APP_ID_SETTING, 0x5001, 0);
    const QList<CtrlKeyPair> after = hub()->ctrlKeyMap(16);
    QCOMPARE(after.mid(0, 22).size(), before.size());
    QCOMPARE(pairsText(after.mid(27)), pairsText(after.mid(22, 5)));
    QCOMPARE(pairsText(after.mid(27)),
             QStringLiteral("1000010=ff0064 1000011=64 1000013=ff00c8 1000015=c8 1000012=ff012c"));
    // 100 on the first line was 0 ... 300 of the defaults: the factory pair decides.
    feed(16, { 100, 0x2000 });
    QCOMPARE(ctrlKey(16)->hightKey(), kHome);
    releaseAll(16);

    // The start-up reader adds channel 17 from the settings, on top of what is stored.
    setKeyMap(17, { { kEnd, 0x500 } });
    QTest::ignoreMessage(QtDebugMsg, "Read CtrlKeyMap: \"10\" Size: 37");
    // "11" is channel 17 in hex. Its size is the one stored pair plus one from the settings, since
    // "bad" has no "=" and is left out.
    QTest::ignoreMessage(QtDebugMsg, "Read CtrlKeyMap: \"11\" Size: 2");
    QTest::ignoreMessage(QtDebugMsg, "Use Default KnobMap: 16");
    QTest::ignoreMessage(QtDebugMsg, "Use Default KnobMap: 17");
    // Invoked by name and, within one thread, run before the call returns, so the maps can be
    // compared on the next line.
    QMetaObject::invokeMethod(hub(), "onReadNavKeyMaps");
    QCOMPARE(pairsText(hub()->ctrlKeyMap(17)), QStringLiteral("1000011=500 1000010=ff0064"));

    setKeyMap(16, before);
    writeFactory(kStartFactory);
}

// The factory key map unquoted (a list to the reader) or quoted (one text).
void tst_ZovHubKeys::panelFactoryList_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::newRow("unquoted") << QByteArray("KeyMaps-16=1000010=FF0064, 1000011=64\n");
    QTest::newRow("quoted") << QByteArray("KeyMaps-16=\"1000010=FF0064, 1000011=64\"\n");
    QTest::newRow("quoted, no blank") << QByteArray("KeyMaps-16=\"1000010=FF0064,1000011=64\"\n");
}

void tst_ZovHubKeys::panelFactoryList()
{
    QFETCH(QByteArray, factory);
    const QList<CtrlKeyPair> before = hub()->ctrlKeyMap(16);
    writeFactory(factory);
    notify(APP_ID_SETTING, 0x5001, 0);
    const QList<CtrlKeyPair> after = hub()->ctrlKeyMap(16);
    // The map and the settings are restored before the comparison, because a failed QCOMPARE
    // returns at once and would leave the added pairs to the tests that follow.
    setKeyMap(16, before);
    writeFactory(kStartFactory);
    QCOMPARE(pairsText(after.mid(before.size())), QStringLiteral("1000010=ff0064 1000011=64"));
}

void tst_ZovHubKeys::knobMaps_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QList<unsigned>>("knob20");
    QTest::addColumn<QList<unsigned>>("knob22");
    QTest::addColumn<QList<unsigned>>("knob23");
    QTest::addColumn<QStringList>("lines");

    const QList<unsigned> def22{ 0x01000082, 0x01000083 };
    const QList<unsigned> def23{ 0x01000070, 0x01000072 };
    QTest::newRow("single code gives the default")
            << QByteArray("Knob-22=1000070\n") << QList<unsigned>() << def22 << def23
            << QStringList{ "Use Default KnobMap: 16", "Use Default KnobMap: 17" };
    // Codes are hexadecimal with or without a blank after the comma, and only the first two are
    // used: "a,b,c" gives 0xA and 0xB.
    QTest::newRow("two codes")
            << QByteArray("Knob-20=1000013,1000015\nKnob-22=1000072, 1000070\nKnob-23=a,b,c\n")
            << QList<unsigned>{ kUp, kDown } << QList<unsigned>{ 0x01000072, 0x01000070 }
            << QList<unsigned>{ 0xA, 0xB }
            << QStringList{ "Read KnobMap: 20", "Read KnobMap: 22", "Read KnobMap: 23" };
    QTest::newRow("two codes quoted")
            << QByteArray("Knob-20=\"1000013,1000015\"\nKnob-22=\"1000072, 1000070\"\nKnob-23=\"a,b,c\"\n")
            << QList<unsigned>{ kUp, kDown } << QList<unsigned>{ 0x01000072, 0x01000070 }
            << QList<unsigned>{ 0xA, 0xB }
            << QStringList{ "Read KnobMap: 20", "Read KnobMap: 22", "Read KnobMap: 23" };
    // Two parts are enough even when neither is a number, so ",x" counts as a pair of zeros and is
    // not replaced. No line is expected for channel 20 in the first row, as it has no default to
    // announce.
    QTest::newRow("empty parts and text read as 0")
            << QByteArray("Knob-20=\",x\"\n") << QList<unsigned>{ 0, 0 } << def22 << def23
            << QStringList{ "Read KnobMap: 20", "Use Default KnobMap: 16", "Use Default KnobMap: 17" };
}

void tst_ZovHubKeys::knobMaps()
{
    QFETCH(QByteArray, factory);
    QFETCH(QList<unsigned>, knob20);
    QFETCH(QList<unsigned>, knob22);
    QFETCH(QList<unsigned>, knob23);
    QFETCH(QStringList, lines);

    // Channel 20 keeps a list it has when the setting gives none.
    static const QList<unsigned> none;
    notify(APP_ID_SETTING, 0x5013, 20, QVariant::fromValue(const_cast<void *>(
                                               static_cast<const void *>(&none))));
    writeFactory(factory);
    QTest::ignoreMessage(QtDebugMsg, "Read CtrlKeyMap: \"10\" Size: 22");
    // The numbers differ in base between the two messages: "Read KnobMap: 22" and "Use Default
    // KnobMap: 16" both speak of channel 22, the second one in hex.
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    const QList<CtrlKeyPair> panel = hub()->ctrlKeyMap(16);
    QMetaObject::invokeMethod(hub(), "onReadNavKeyMaps");
    QCOMPARE(hub()->knobKeyMap(20), knob20);
    QCOMPARE(hub()->knobKeyMap(22), knob22);
    QCOMPARE(hub()->knobKeyMap(23), knob23);
    setKeyMap(16, panel);
    writeFactory(kStartFactory);
}

void tst_ZovHubKeys::irKeys_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("keys");

    // The code is four bytes, high byte first: 00 00 00 FF is 255 and 00 00 01 00 is 256, written
    // in decimal in the file. Fewer than four bytes are ignored, and bytes after the fourth are
    // not looked at.
    QTest::newRow("learned code") << QByteArray("\x00\x00\x00\xFF", 4)
                                  << QStringList{ "key press 1000013", "key release 1000013" };
    QTest::newRow("later pair wins") << QByteArray("\x00\x00\x01\x00", 4)
                                     << QStringList{ "key press 1000012", "key release 1000012" };
    QTest::newRow("value that is no number reads as 0") << QByteArray("\x00\x00\x00\x00", 4)
                                                        << QStringList{ "key press 1000011",
                                                                        "key release 1000011" };
    QTest::newRow("unknown code") << QByteArray("\x00\x00\x00\x01", 4) << QStringList();
    QTest::newRow("three data bytes") << QByteArray("\x00\x00\xFF", 3) << QStringList();
    QTest::newRow("extra bytes after the code") << QByteArray("\x00\x00\x00\xFF\x55", 5)
                                                << QStringList{ "key press 1000013", "key release 1000013" };
}

void tst_ZovHubKeys::irKeys()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, keys);

    // The user-data copy shadows the profile's.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/IRKey.config"),
                               "1000013=255\n1000015=256\nzz12=7\n1000011=none\n1000012=256\n"));
    // Five lines give four pairs: "zz12" is no hex key and is skipped, unlike in the
    // steering-wheel list, where such a key is stored as 0. The value "none" does become 0, which
    // the all-zero code then matches.
    QTest::ignoreMessage(QtDebugMsg, "Reload IRKeyMap: \"18\" Size: 4");
    notify(APP_ID_SETTING, 0x5014, 0);

    hub()->processIRKeyProtocol(24, rawFrame(24, data));
    // Carries the learned code 255 under channel 21. If the channel were not checked, an extra
    // stroke of 1000013 would show up in the log.
    hub()->processIRKeyProtocol(21, rawFrame(24, QByteArray("\x00\x00\x00\xFF", 4)));   // wrong channel
    settle();
    QStringList seen;
    for (const QString &line : log())
        seen << line.section(QLatin1Char(' '), 1);
    QCOMPARE(seen, keys);
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/IRKey.config")));
}

void tst_ZovHubKeys::irMapReload()
{
    // A file that yields nothing leaves the previous map in place.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/IRKey.config"), "zz=1\n1000013=4294967295\n"));
    const QString before = pairsText(hub()->ctrlKeyMap(24));
    notify(APP_ID_SETTING, 0x5014, 0);
    QCOMPARE(pairsText(hub()->ctrlKeyMap(24)), before);

    // Back to the profile's file once the user copy is gone.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/data/zovcfg/IRKey.config")));
    QTest::ignoreMessage(QtDebugMsg, "Reload IRKeyMap: \"18\" Size: 2");
    notify(APP_ID_SETTING, 0x5014, 0);
    QCOMPARE(pairsText(hub()->ctrlKeyMap(24)), QStringLiteral("1000013=ff 1000015=100"));

    // An IR frame is one complete stroke; no filter is asked.
    RecordingFilter filter(QStringLiteral("swc"));
    hub()->registerZovKeyFilterForSWC(&filter);
    hub()->registerZovKeyFilterForPanel(&filter);
    // The same code twice in a row has to give two full strokes; the second is not swallowed as a
    // repeat.
    hub()->processIRKeyProtocol(24, rawFrame(24, QByteArray("\x00\x00\x01\x00", 4)));
    hub()->processIRKeyProtocol(24, rawFrame(24, QByteArray("\x00\x00\x01\x00", 4)));
    settle();
    // The filter is a local object, so it must be unregistered before the function returns or the
    // hub would keep a dangling pointer.
    hub()->unRegisterZovKeyFilterForSWC(&filter);
    hub()->unRegisterZovKeyFilterForPanel(&filter);
    QStringList seen;
    for (const QString &line : log())
        seen << line.section(QLatin1Char(' '), 1);
    QCOMPARE(seen, QStringList({ "key press 1000015", "key release 1000015",
                                 "key press 1000015", "key release 1000015" }));
}

void tst_ZovHubKeys::protocolKeyMaps_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("key");   // 0: no row

    const QList<QPair<int, uint>> rows{
        { 1, 0x01000013 }, { 2, 0x01000015 }, { 3, 0x01000012 }, { 4, 0x01000014 },
        { 5, 0x01000005 }, { 6, 0x01000061 }, { 7, 0x01000010 }, { 8, 0x01000082 },
        { 9, 0x01000083 }, { 10, 0x01000080 }, { 11, 0x01000085 }, { 12, 0x010000A7 },
        { 13, 0x010000A8 }, { 16, 0x01000086 }, { 17, 0x01000072 }, { 18, 0x01000070 },
        { 19, 0x01000071 }, { 20, 0x0100117E }, { 21, 0x01100004 }, { 22, 0x01100005 },
        { 23, 0x01100008 }, { 24, 0x01100007 }, { 32, 0x010000FD }, { 33, 0x010000F3 },
        { 48, 0x010000D9 }, { 49, 0x010000B8 },
    };
    for (const auto &row : rows)
        QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
    // The codes on either side of the gaps in the table, such as 14 and 15 between 13 and 16, plus
    // both ends of the byte range.
    for (int code : { 0, 14, 15, 25, 31, 34, 47, 50, 255 })
        QTest::newRow(qPrintable(QStringLiteral("%1, no key").arg(code))) << code << 0u;
}

void tst_ZovHubKeys::protocolKeyMaps()
{
    QFETCH(int, code);
    QFETCH(uint, key);

    // A lookup of a missing code also yields 0, so contains() is checked separately to tell "no
    // row" from a row holding 0. The size check catches an added row that the data above does not
    // list.
    QCOMPARE(ProtocolKeyMaps.contains(quint8(code)), key != 0);
    QCOMPARE(ProtocolKeyMaps.value(quint8(code)), key);
    QCOMPARE(ProtocolKeyMaps.size(), 26);
    QCOMPARE(uint(Qt::Key_Up), 0x01000013u);   // the table is in Qt's own codes
    QCOMPARE(ProtocolKeyMaps.value(48), uint(Qt::Key_LogOff));
    QCOMPARE(ProtocolKeyMaps.value(24), uint(Qt::Key_ToggleCallHangup));
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubKeys>(argc, argv, prepareRoot);
}

#include "tst_ZovHubKeys.moc"
