/*
 * Checks how raw key presses, given as type, group, code and default key, turn into Qt key events.
 * Each scenario writes or removes the key file, loads it for a CAN type, sends presses and
 * releases, and compares them with what the key log collected. The manager is shared by the whole
 * process and keeps its map between scenarios, so each one sets up the file and loads again before
 * it sends keys.
 */
#include "KanvioKeyManager.h"
#include "KanvioTestSupport.h"
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace KanvioTest;

using KeyFile = QMap<QString, QStringList>;   // "KanvioKeyMaps-<type>" -> entries
// Makes the map usable as a test data column. The alias is needed because the comma in
// QMap<QString, QStringList> would split the macro's argument.
Q_DECLARE_METATYPE(KeyFile)

// Raw CAN keys to Qt keys: learned keys from the user-data key file, default
// keys, the media-key swap (run again with "ReveseMediaKey=1"), and key
// learning. Injected keys are seen as an application-wide filter sees them.
class tst_KanvioKeyManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyFile_data();
    void keyFile();
    void canTypeZeroKeepsLearnedKeys();
    void defaultKeys_data();
    void defaultKeys();
    void learnedKeysNeverSwapped();
    void heldKeyAutoRepeats();
    void learningSendsFramesOnly();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    void writeKeyFile(const KeyFile &keys);
    void load(unsigned canType);
    QStringList pressAndRelease(quint8 type, quint16 group, quint16 code, unsigned defaultKey);

    KeyLog *m_keys = nullptr;
    bool m_reverse = false;
};

void tst_KanvioKeyManager::initTestCase()
{
    // The factory config has to be written first: m_reverse is read from it, and
    // defaultKeys_data() picks its expected keys by m_reverse.
    QVERIFY(ZovTest::writeFactoryConfigFromEnv());
    m_reverse = ZovTest::factoryConfigHas("ReveseMediaKey=1");
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
    // State 3 has the 0x1000 bit clear, so keys are injected; learningSendsFramesOnly() sets that
    // bit and later puts 3 back.
    app()->setTag(APP_TAG_APP_STATE, quint64(3));
}

void tst_KanvioKeyManager::writeKeyFile(const KeyFile &keys)
{
    const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/KanvioKey.config"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Removing the old file keeps an earlier row's entries out of the new one. With no keys given,
    // the loader then meets a missing file.
    QFile::remove(path);
    if (keys.isEmpty())
        return;
    ZovIniConfig config(path, 0);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        config.setValue(it.key(), it.value());
    QVERIFY(config.saveFile(path));
}

void tst_KanvioKeyManager::load(unsigned canType)
{
    app()->setTag(APP_TAG_CAN_TYPE, canType);
    KanvioKeyManager::instance()->loadConfigs();
}

QStringList tst_KanvioKeyManager::pressAndRelease(quint8 type, quint16 group, quint16 code, unsigned defaultKey)
{
    KanvioKeyManager::instance()->simulateKey(type, group, code, defaultKey, true, false);
    KanvioKeyManager::instance()->simulateKey(type, group, code, defaultKey, false, false);
    return m_keys->takeUntilSentinel();
}

void tst_KanvioKeyManager::keyFile_data()
{
    QTest::addColumn<KeyFile>("file");
    QTest::addColumn<uint>("canType");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("expected");   // 0: nothing injected

    // An entry is "Qt key=group and code" in hex: 1000012 is Qt::Key_Left, and 200003 is group
    // 0x20 in the high 16 bits with code 3 in the low 16.
    const KeyFile leftAt20_3 = { { "KanvioKeyMaps-5", { "1000012=200003" } } };
    // Learned keys
    QTest::newRow("learned key") << leftAt20_3 << 5u << 0x20u << 3u << int(Qt::Key_Left);
    // One learned key turns off the default keys for all other codes: code 4 has no entry, and
    // Key_Up isn't injected either.
    QTest::newRow("learned map, other code: no default") << leftAt20_3 << 5u << 0x20u << 4u << 0;
    QTest::newRow("learned map, other group: no default") << leftAt20_3 << 5u << 0x21u << 3u << 0;
    // 0x1200200003 cut to 32 bits is 0x00200003, again group 0x20 code 3.
    QTest::newRow("value kept in its low 32 bits")
            << KeyFile{ { "KanvioKeyMaps-5", { "1000012=1200200003" } } } << 5u << 0x20u << 3u << int(Qt::Key_Left);
    QTest::newRow("empty parts dropped")
            << KeyFile{ { "KanvioKeyMaps-5", { "=1000012==200003=" } } } << 5u << 0x20u << 3u << int(Qt::Key_Left);
    QTest::newRow("later duplicate wins")
            << KeyFile{ { "KanvioKeyMaps-5", { "1000012=200003", "1000014=200003" } } } << 5u << 0x20u << 3u
            << int(Qt::Key_Right);
    QTest::newRow("malformed entries skipped, the rest loads")
            << KeyFile{ { "KanvioKeyMaps-5", { "junk", "1000013=200003=1", "", "1000014=200003" } } } << 5u
            << 0x20u << 3u << int(Qt::Key_Right);
    // One entry holding commas is written quoted: one text to the reader
    QTest::newRow("quoted entries")
            << KeyFile{ { "KanvioKeyMaps-5", { "1000013=200004, 1000012=200003" } } } << 5u << 0x20u << 3u
            << int(Qt::Key_Left);
    // No learned keys: the default key (Key_Up)
    QTest::newRow("entry without '='")
            << KeyFile{ { "KanvioKeyMaps-5", { "1000012" } } } << 5u << 0x20u << 3u << int(Qt::Key_Up);
    QTest::newRow("entry with three parts")
            << KeyFile{ { "KanvioKeyMaps-5", { "1000012=200003=1" } } } << 5u << 0x20u << 3u << int(Qt::Key_Up);
    QTest::newRow("another CAN type's keys")
            << KeyFile{ { "KanvioKeyMaps-6", { "1000012=200003" } } } << 5u << 0x20u << 3u << int(Qt::Key_Up);
    QTest::newRow("no key file") << KeyFile() << 5u << 0x20u << 3u << int(Qt::Key_Up);
    // Type 0 leaves the map as it is, so this row depends on the load of type 1 in keyFile() for
    // the empty map that gives the default key.
    QTest::newRow("CanType 0 reads nothing")
            << KeyFile{ { "KanvioKeyMaps-0", { "1000012=200003" } } } << 0u << 0x20u << 3u << int(Qt::Key_Up);
}

void tst_KanvioKeyManager::keyFile()
{
    QFETCH(KeyFile, file);
    QFETCH(uint, canType);
    QFETCH(uint, group);
    QFETCH(uint, code);
    QFETCH(int, expected);

    writeKeyFile(file);
    load(1);   // a type without keys in any row's file: starts each row empty
    load(canType);
    QCOMPARE(pressAndRelease(2, quint16(group), quint16(code), Qt::Key_Up),
             expected ? click(expected) : QStringList());
}

// Learns Left for type 5, removes the file, then loads type 0. Getting Left instead of the default
// Up shows that the last load didn't clear the map.
void tst_KanvioKeyManager::canTypeZeroKeepsLearnedKeys()
{
    writeKeyFile({ { "KanvioKeyMaps-5", { "1000012=200003" } } });
    load(5);
    writeKeyFile({});
    load(0);
    QCOMPARE(pressAndRelease(1, 0x20, 3, Qt::Key_Up), click(Qt::Key_Left));
}

void tst_KanvioKeyManager::defaultKeys_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("defaultKey");
    QTest::addColumn<int>("expected");

    const int next = Qt::Key_MediaNext;
    const int previous = Qt::Key_MediaPrevious;
    QTest::newRow("wheel next") << 1u << uint(next) << (m_reverse ? previous : next);
    QTest::newRow("wheel previous") << 1u << uint(previous) << (m_reverse ? next : previous);
    QTest::newRow("wheel other key") << 1u << uint(Qt::Key_VolumeUp) << int(Qt::Key_VolumeUp);
    QTest::newRow("panel next") << 2u << uint(next) << next;
    // 0x1FFFFFF is Qt::Key_unknown, which counts as no default.
    QTest::newRow("no default") << 1u << 0x1FFFFFFu << 0;
}

void tst_KanvioKeyManager::defaultKeys()
{
    QFETCH(uint, type);
    QFETCH(uint, defaultKey);
    QFETCH(int, expected);

    writeKeyFile({});
    load(5);
    QCOMPARE(pressAndRelease(quint8(type), 0x7E80, 0x11, defaultKey), expected ? click(expected) : QStringList());
}

// The learned key is MediaNext (1000083) and the default is MediaPrevious. In the plain run,
// MediaNext shows that the learned key beats the default. In the reversed run a swapped default
// would give MediaNext too, but a swapped learned key would give MediaPrevious, so there the test
// shows that learned keys stay as they are.
void tst_KanvioKeyManager::learnedKeysNeverSwapped()
{
    writeKeyFile({ { "KanvioKeyMaps-5", { "1000083=7e800011" } } });
    load(5);
    QCOMPARE(pressAndRelease(1, 0x7E80, 0x11, Qt::Key_MediaPrevious), click(Qt::Key_MediaNext));
}

// The last argument marks the key as held. A press with it set gives an auto-repeat, so the four
// calls give one press, two repeats and one release.
void tst_KanvioKeyManager::heldKeyAutoRepeats()
{
    writeKeyFile({});
    load(5);
    KanvioKeyManager *manager = KanvioKeyManager::instance();
    manager->simulateKey(1, 0x20, 1, Qt::Key_VolumeUp, true, false);
    manager->simulateKey(1, 0x20, 1, Qt::Key_VolumeUp, true, true);
    manager->simulateKey(1, 0x20, 1, Qt::Key_VolumeUp, true, true);
    manager->simulateKey(1, 0x20, 1, Qt::Key_VolumeUp, false, false);
    QCOMPARE(m_keys->takeUntilSentinel(false),
             QStringList({ press(Qt::Key_VolumeUp), repeat(Qt::Key_VolumeUp), repeat(Qt::Key_VolumeUp),
                           release(Qt::Key_VolumeUp) }));
}

void tst_KanvioKeyManager::learningSendsFramesOnly()
{
    writeKeyFile({ { "KanvioKeyMaps-5", { "1000012=200103" } } });
    load(5);
    QVERIFY(app()->loadPlugin(APP_ID_SETTING));
    ZovTest::clearStubLog();

    // The 0x1000 bit turns learning on: press and release each send a frame to Setting, and no key
    // is injected although this code already has a learned key.
    app()->setTag(APP_TAG_APP_STATE, quint64(0x1000 | 3));
    QCOMPARE(pressAndRelease(1, 0x20, 0x103, Qt::Key_Up), QStringList());
    // Group 19 command 28: code low, code high, group low, group high.
    const QString frame = QStringLiteral("Setting event 51005 400 8 0 0  bytes=fa00131c0403012000d3af");
    // In the frame, 13 1c is group 19 command 28, 04 the data length, 03 01 code 0x0103 and 20 00
    // group 0x0020.
    QCOMPARE(ZovTest::stubLog(), QStringList({ frame, frame }));

    app()->setTag(APP_TAG_APP_STATE, quint64(3));
    QCOMPARE(pressAndRelease(1, 0x20, 0x103, Qt::Key_Up), click(Qt::Key_Left));
    QCOMPARE(ZovTest::stubLog().size(), 2);
}

ZOV_TEST_MAIN(tst_KanvioKeyManager)
#include "tst_KanvioKeyManager.moc"
