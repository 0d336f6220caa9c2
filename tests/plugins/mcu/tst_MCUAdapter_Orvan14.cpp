/*
 * Drives the Orvan14 adapter from both ends. Bytes written to a pseudo-terminal must come out as
 * keys and touches, and calls into the adapter must come out as frames on that terminal. Each
 * scenario calls start() to get the one process-wide adapter, acts, then compares what KeyLog, the
 * injected touch records or wireFrames() collected. The cutting rows use an adapter of their own
 * and no line, and the last scenario puts the mcu-sim program in the box's place. State left in
 * the shared adapter carries over between data rows, so rows have to end or begin in a known
 * state.
 */
#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "carsetting/MCUAdapter_Orvan14.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan14 key and touch box (McuType 14) with a pseudo-terminal as the
// box and the settings app (8) as a stub. One scenario per process: the
// adapter, its key and touch state are process-wide.
class tst_MCUAdapter_Orvan14 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first and cleanupTestCase last, also when one scenario is named on
    // the command line. Two scenarios in one process would share the adapter: startWithAmpStored
    // after startUp would write its file too late, since start() returns early once an adapter is
    // there.
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void startWithAmpStored();
    void cutting_data();
    void cutting();
    void keys_data();
    void keys();
    void touches();
    void speaker_data();
    void speaker();
    void drivenBySimulator();

private:
    // The cast holds because main() builds a TestHostApp as the application object.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    // What the box got up to a marker written behind the frames (the same
    // write queue), in 2E frames.
    QStringList wireFrames();
    // Every reason for the amplifier gone, mode app none, the wire drained.
    void resetSpeakerState();

    LogCapture m_log;
    PtyPair m_pty;
    // Set by the first start() and not deleted here; getAdapterInstance() hands out the
    // process-wide object.
    MCUAdapter_Orvan14 *m_adapter = nullptr;
    // Owned by the test: made at the end of initTestCase, deleted in cleanupTestCase. It stays
    // null if the set-up fails earlier, which delete accepts.
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

using namespace KanvioTest;

// fromHex skips characters that are not hex digits, so the rows can put spaces between frames.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Five bytes each; the last is the inverted low byte of the sum of the second to fourth. Here 2F +
// 01 + 80 = B0, inverted 4F; for the path in use 3F + 01 + 01 = 41, inverted BE. A changed payload
// needs a new last byte.
const char kAmpOnOff[] = "2e2f0180 4f";   // AMP off: amplifier on with 0x80
const char kAmpOnAmp[] = "2e2f0140 8f";   // AMP on: amplifier on with 0x40
const char kAmpOff[] = "2e2f0100 cf";
const char kPathUsed[] = "2e3f0101 be";
const char kPathIdle[] = "2e3f0100 bf";

// The adapter writes each of these frames three times in a row. The space is taken out so that the
// text equals the toHex() form wireFrames() returns, "2e2f0100 cf" becoming "2e2f0100cf".
QStringList thrice(const char *frame)
{
    const QString text = QString::fromLatin1(frame).remove(QLatin1Char(' '));
    return { text, text, text };
}

} // namespace

void tst_MCUAdapter_Orvan14::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    // The link has to exist before start() creates the adapter that uses this line.
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan14::cleanupTestCase()
{
    delete m_keys;
}

bool tst_MCUAdapter_Orvan14::start()
{
    if (m_adapter)
        return true;
    // The cast gives null for an adapter of another class, and start() then fails without waiting.
    // The list view appears only while events run, hence the wait of up to 5 s.
    m_adapter = qobject_cast<MCUAdapter_Orvan14 *>(MCUAdapter::getAdapterInstance(14));
    return m_adapter && QTest::qWaitFor([this] { return m_adapter->settingList()->listView() != nullptr; }, 5000);
}

QStringList tst_MCUAdapter_Orvan14::wireFrames()
{
    // No expected frame contains 7E, so the marker cannot be mistaken for the end of one.
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    m_adapter->writeDatas(marker);
    QByteArray got;
    // The result is dropped because the check below looks at the bytes themselves. drain() is
    // added up over the polls, since frames and marker may arrive in pieces.
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return { QStringLiteral("marker not seen: ") + QString::fromLatin1(got.toHex()) };
    got.chop(marker.size());
    QStringList frames;
    // Cuts at fixed steps of 5 without looking at the content: 15 bytes give three entries, none
    // give an empty list. A stray or missing byte shifts the later entries or leaves a short last
    // one, so the comparison fails with the bytes in view.
    for (int at = 0; at < got.size(); at += 5)
        frames << QString::fromLatin1(got.mid(at, 5).toHex());
    return frames;
}

void tst_MCUAdapter_Orvan14::resetSpeakerState()
{
    // The rows of speaker() share one adapter, so a call or voice left on by one row would change
    // the frames of the next. Each reason is ended by itself, the call bits one at a time, because
    // a change naming two bits at once has no effect (see the row "two bits at once").
    m_adapter->sendSettingToMcu(16, 0);
    ZovEvent voice(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    voice.setParams(APP_NOTIFY_LINK_VOICE, 0);
    m_adapter->zovAppNotify(&voice);
    for (quint64 bit : { APP_STATE_BT_CALL, APP_STATE_BT_CALL_TALKING, APP_STATE_OTHER_CALL,
                         APP_STATE_OTHER_CALL_TALKING })
        m_adapter->zovAppStateChange(3, bit);
    emit app()->modeAppChanged(1, 2);
    // Called for its side effect: the frames sent by the steps above are read away, so the next
    // wireFrames() holds only what the row causes.
    wireFrames();
}

// 9600 8N1; the page in the settings with its one row; the amplifier-off
// frame three times for the AMP default (0 when CarSetDefValue does not
// name it), and no speaker-path frame before the first change.
void tst_MCUAdapter_Orvan14::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan14 14")));
    termios tio;
    // On Linux, termios calls on the master side report the settings of the slave, so this sees
    // what the adapter set on its port.
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    // Equal to CS8 alone means eight data bits with the parity and second stop bit flags both
    // clear.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    QCOMPARE(wireFrames(), thrice(kAmpOff));
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);
    CarSettingList *list = m_adapter->settingList();
    QCOMPARE(list->itemList(), QList<int>({ 16 }));
    QCOMPARE(m_adapter->getSetItemText(16), QStringList({ "AMP", "Off" }));
    QCOMPARE(list->pageLayout()->contentsMargins(), QMargins(25, 10, 20, 10));
    QCOMPARE(list->listModel()->rowCount(), 1);

    // The slots in their order; the list view's clicks reach the adapter.
    const QMetaObject *meta = m_adapter->metaObject();
    // Starting at methodOffset() leaves out inherited methods. The order is that of the
    // declarations in the adapter's header, so moving or adding a slot there changes this list.
    QStringList slotNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slotNames << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(slotNames, QStringList({ "onModeAppChange(uint,uint)", "onRecvMcuProtocol(QByteArray)",
                                  "onRecvAppProtocol(QByteArray)", "onKeyEvent(uint,bool,bool)",
                                  "onItemListViewClicked(QModelIndex)" }));
    // disconnect() returns true only if it removed a connection, which makes it a probe for one.
    // It also cuts the clicks off, so nothing after it may rely on them. The second call must find
    // nothing: the list does not handle the clicks itself.
    QVERIFY(QObject::disconnect(list->listView(), SIGNAL(clicked(QModelIndex)), m_adapter,
                                SLOT(onItemListViewClicked(QModelIndex))));
    QVERIFY(!QObject::disconnect(list->listView(), SIGNAL(clicked(QModelIndex)), list,
                                 SLOT(onItemListViewClicked(QModelIndex))));
}

// "On" stored for AMP: the amplifier-on frame with 0x40 at start.
void tst_MCUAdapter_Orvan14::startWithAmpStored()
{
    // The file has to be written before start(), as the frames checked below are those sent at the
    // adapter's start.
    const QString path = FileSystemService::GetUserDataAbsolutePath(QStringLiteral("carsetting.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile store(path);
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write("SetItem16=1\n");
    store.close();
    QVERIFY(start());
    QCOMPARE(wireFrames(), thrice(kAmpOnAmp));
    QCOMPARE(m_adapter->getSetItemText(16), QStringList({ "AMP", "On" }));
    // Ending the phone voice keeps it on while AMP is on.
    ZovEvent voice(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    voice.setParams(APP_NOTIFY_LINK_VOICE, 0);
    m_adapter->zovAppNotify(&voice);
    // Only the path frames: an amplifier-off frame here would silence an amplifier the user has
    // switched on.
    QCOMPARE(wireFrames(), thrice(kPathIdle));
}

void tst_MCUAdapter_Orvan14::cutting_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");

    using L = QList<QByteArray>;
    // several frames in one read, in their order
    QTest::newRow("touch, key, release, up") << L{ hex("55ff8080 00ff05fa ff0000ff ff550000") }
                                            << L{ hex("55ff8080"), hex("00ff05fa"), hex("ff0000ff"), hex("ff550000") };
    // Frames come out by position on the line, not by kind. A cutter looking for one kind first
    // would swap the frames in this row or the next.
    QTest::newRow("touch down before a later up") << L{ hex("55ff1020 ff550000") }
                                                  << L{ hex("55ff1020"), hex("ff550000") };
    QTest::newRow("key before a later touch") << L{ hex("00ff0efe 55ff0102") } << L{ hex("00ff0efe"), hex("55ff0102") };
    // false starts
    QTest::newRow("refused key, then a key") << L{ hex("00ff0101 00ff01fe") } << L{ hex("00ff01fe") };
    QTest::newRow("key 0 with FF") << L{ hex("00ff00ff") } << L{ hex("00ff00ff") };
    // Read from its fourth byte, this line is also 00 FF 00 00, a press of key 0 with bit 0 of the
    // last byte clear. The expected list has no such frame, only the release starting one byte
    // later.
    QTest::newRow("release without FF") << L{ hex("ff000000 ff0000ff") } << L{ hex("ff0000ff") };
    QTest::newRow("garbage around") << L{ hex("1234 55ff0102 9911 ff550000 77") } << L{ hex("55ff0102"), hex("ff550000") };
    // frames split across reads
    QTest::newRow("release awaiting its last byte") << L{ hex("00ff05fa77ff0000"), hex("ff") }
                                                    << L{ hex("00ff05fa"), hex("ff0000ff") };
    // 00 FF 00 at the end of a read may still become a key frame, so these three bytes are held
    // while the noise before them is dropped.
    QTest::newRow("key awaiting its last byte") << L{ hex("12345600ff00"), hex("ff") } << L{ hex("00ff00ff") };
    QTest::newRow("touch split after 55") << L{ hex("ff0000ff55"), hex("ff8080") } << L{ hex("ff0000ff"), hex("55ff8080") };
    // a start byte ending a read with no frame before it is kept
    QTest::newRow("touch split after 55, noise before") << L{ hex("12345655"), hex("ff8080") } << L{ hex("55ff8080") };
    // The last 00 stands behind a refused frame. Dropping the whole read along with the refused
    // key would lose the start of the next one.
    QTest::newRow("key split after 00, refused key before") << L{ hex("00ff010100"), hex("ff05fa") }
                                                           << L{ hex("00ff05fa") };
    QTest::newRow("up split after ff, noise before") << L{ hex("77777777ff"), hex("550000") } << L{ hex("ff550000") };
    // An incomplete frame must survive several reads, with 55, then 55 FF, then 55 FF 90 held
    // until the fourth byte completes it.
    QTest::newRow("byte by byte") << L{ hex("55"), hex("ff"), hex("90"), hex("80"), hex("ff"), hex("55"), hex("00"), hex("00") }
                                  << L{ hex("55ff9080"), hex("ff550000") };
    QTest::newRow("only garbage") << L{ hex("0102030405060708") } << L{};
}

// The framing hooks under the framework's cutter, without a line.
void tst_MCUAdapter_Orvan14::cutting()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    // A fresh adapter for each row, so that bytes held back by one row cannot join the next. It is
    // not the process-wide one and start() is not called.
    MCUAdapter_Orvan14 adapter;
    // Takes the adapter's own slots off the signal, so the frames are only recorded by the spy and
    // do not act as keys or touches.
    QObject::disconnect(&adapter, SIGNAL(recvProtocolData(QByteArray)), &adapter, nullptr);
    QSignalSpy spy(&adapter, SIGNAL(recvProtocolData(QByteArray)));
    for (const QByteArray &chunk : chunks)
        adapter.onReadDeviceDatas(chunk);
    QList<QByteArray> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(0).toByteArray();
    QCOMPARE(got, frames);
}

void tst_MCUAdapter_Orvan14::keys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("keys");

    // Several numbers share a key, such as 5 and 11 for Home, so a row is named by its number.
    const struct {
        int number;
        int key;
    } table[] = {
        { 1, Qt::Key_VolumeMute }, { 2, Qt::Key_Call }, { 3, Qt::Key_Hangup }, { 4, Qt::Key_VoiceDial },
        { 13, Qt::Key_VoiceDial }, { 5, Qt::Key_Home }, { 11, Qt::Key_Home }, { 6, Qt::Key_Go },
        { 14, Qt::Key_MediaPrevious }, { 15, Qt::Key_MediaNext }, { 18, Qt::Key_VolumeUp }, { 19, Qt::Key_Back },
        { 20, Qt::Key_VolumeDown }, { 22, Qt::Key_Enter }, { 23, Qt::Key_Left }, { 34, Qt::Key_Left },
        { 25, Qt::Key_Up }, { 32, Qt::Key_Up }, { 26, Qt::Key_Right }, { 35, Qt::Key_Right },
        { 28, Qt::Key_Down }, { 33, Qt::Key_Down },
    };
    // Every row ends with the release, because the adapter outlives the row and a key still held
    // would be released in the next one.
    const QByteArray up = hex("ff0000ff");
    for (const auto &row : table) {
        // Number 18 gives 00 FF 12 FE. FE has bit 0 clear, which the framing accepts for all
        // numbers in the table.
        const QByteArray press = QByteArray::fromHex("00ff") + char(row.number) + char(0xFE);
        QTest::addRow("key %d", row.number) << press + up << click(row.key);
    }
    // Well-framed numbers without a key: neither the press nor the release may produce anything.
    for (int number : { 0, 7, 12, 16, 21, 24, 36, 0x80 }) {
        // All presses in this test fit one rule: refused when the number equals bit 0 of the
        // fourth byte. Key 0 with FE would be 0 against 0 and refused as a frame; FF gives 0
        // against 1, so it gets through and tests the missing key instead.
        const QByteArray press = QByteArray::fromHex("00ff") + char(number) + char(number == 0 ? 0xFF : 0xFE);
        QTest::addRow("no key %d", number) << press + up << QStringList();
    }
    QTest::newRow("second release does nothing") << hex("00ff05fa") + up + up << click(Qt::Key_Home);
    // Number 0 is a valid frame without a key, and it makes the adapter forget Home. The release
    // then has nothing to release, so only the press is seen.
    QTest::newRow("no key clears the last") << hex("00ff05fa 00ff00ff") + up << QStringList{ press(Qt::Key_Home) };
    // 0x12 is 18, volume up, and 0x14 is 20, volume down. Only the last pressed key is remembered,
    // so volume up gets no release.
    QTest::newRow("press over press, one release")
            << hex("00ff12fe 00ff14fe") + up << QStringList{ press(Qt::Key_VolumeUp), press(Qt::Key_VolumeDown),
                                                             release(Qt::Key_VolumeDown) };
    QTest::newRow("refused press") << hex("00ff0101") + up << QStringList();
    // only bit 0 of the fourth byte is weighed against the key number
    QTest::newRow("key 3, fourth byte 3") << hex("00ff0303") + up << click(Qt::Key_Hangup);
    // Number 0 against bit 0 of 02, also 0, is refused. Unlike the valid 00 FF 00 FF above, it
    // leaves Home remembered, and the release still comes.
    QTest::newRow("key 0, fourth byte 2, refused") << hex("00ff05fa 00ff0002") + up << click(Qt::Key_Home);
}

void tst_MCUAdapter_Orvan14::keys()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    // Throws away keys recorded before this row.
    m_keys->takeUntilSentinel();
    QVERIFY(m_pty.write(line));
    // A row that expects no keys passes here at once with 0 entries, so the timer run below is
    // what gives a wrong key time to show up.
    QTRY_COMPARE(m_keys->entries.size(), keys.size());
    // A late key would show before the sentinel.
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
}

// Press, move and release scaled to the window (read once), the release at
// the last point.
void tst_MCUAdapter_Orvan14::touches()
{
    // The screen of this run (ZOV_TEST_SCREEN), before the box scales to it.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start());
    // Reading the records also takes them, so this call empties the list before the frames are
    // written, and the loop below adds up what each poll returns.
    ZovTest::injectedTouches();
    // Seven frames for seven records. The repeated up gives a second release, and the first touch
    // after an up is a press while a further one is a move. The 12 34 of the last up has no
    // effect.
    QVERIFY(m_pty.write(hex("55ff8080 55ff9080 ff550000 ff550000 55ff00ff 55ffff00 ff551234")));
    QStringList records;
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 7);
    const QSize size = ZovApplication::getAppWindowSize();
    // Scales 0..255 to 0..size and cuts the fraction off: 128 / 255 * 800 = 401.57 gives 401. The
    // value 255 gives the full width, one past the last pixel.
    auto at = [size](const char *what, int x, int y) {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(int(x / 255.0 * size.width()))
                .arg(int(y / 255.0 * size.height()));
    };
    QStringList expected{ at("press", 0x80, 0x80), at("move", 0x90, 0x80), "release", "release",
                          at("press", 0, 0xFF), at("move", 0xFF, 0), "release" };
    // Fixed numbers to hold the formula above against, since expected is computed by the test
    // itself. Another screen size needs its own pair here.
    if (size == QSize(800, 480))
        QCOMPARE(expected.first(), QStringLiteral("press 401 240"));
    else if (size == QSize(1024, 600))
        QCOMPARE(expected.first(), QStringLiteral("press 514 301"));
    else
        QFAIL("a screen size without a table");
    QCOMPARE(records, expected);
}

void tst_MCUAdapter_Orvan14::speaker_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("frames");

    // Each frame stands for three on the wire, so a row lists what is sent once per change.
    auto join = [](std::initializer_list<const char *> frames) {
        QStringList all;
        for (const char *frame : frames)
            all += thrice(frame);
        return all;
    };
    QTest::newRow("AMP on") << QStringList{ "amp 1" } << join({ kAmpOnAmp });
    QTest::newRow("AMP off, nothing else") << QStringList{ "amp 1", "amp 0" } << join({ kAmpOnAmp, kAmpOff });
    QTest::newRow("phone voice") << QStringList{ "voice 1", "voice 0" }
                                 << join({ kAmpOnOff, kPathUsed, kAmpOff, kPathIdle });
    // With AMP on, the voice sends the 0x40 form again instead of 0x80, and its end sends no
    // amplifier-off frame, only the idle path.
    QTest::newRow("voice ends, AMP on") << QStringList{ "amp 1", "voice 1", "voice 0" }
                                        << join({ kAmpOnAmp, kAmpOnAmp, kPathUsed, kPathIdle });
    // Only the value 1 counts as voice on; 2 is handled like 0 and sends the off and idle frames.
    QTest::newRow("voice value 2 is off") << QStringList{ "voice 2" } << join({ kAmpOff, kPathIdle });
    QTest::newRow("Bluetooth call") << QStringList{ "state 1000000 1000000", "state 0 1000000" }
                                    << join({ kAmpOnOff, kPathUsed, kAmpOff, kPathIdle });
    QTest::newRow("Bluetooth talking") << QStringList{ "state 4000000 4000000" } << join({ kAmpOnOff, kPathUsed });
    QTest::newRow("other call") << QStringList{ "state 2000000 2000000", "state 0 2000000" }
                                << join({ kAmpOnOff, kPathUsed, kAmpOff, kPathIdle });
    QTest::newRow("other talking") << QStringList{ "state 8000000 8000000" } << join({ kAmpOnOff, kPathUsed });
    // Three steps: the voice sends on and used, the call sends both again, and the end of the call
    // sends only used. The voice still needs the amplifier, so no off frame may appear.
    QTest::newRow("call ends, voice holds") << QStringList{ "voice 1", "state 1000000 1000000", "state 0 1000000" }
                                            << join({ kAmpOnOff, kPathUsed, kAmpOnOff, kPathUsed, kPathUsed });
    // The second number is the mask of changed bits. With two call bits in it the adapter sends
    // nothing, although each bit alone would.
    QTest::newRow("two bits at once") << QStringList{ "state 3000000 3000000" } << QStringList();
    QTest::newRow("other bit") << QStringList{ "state 10 10" } << QStringList();
    // The end of this link also ends the voice, with no voice 0 event needed. Without a voice or
    // call the same event sends nothing, as the row "link end without voice" shows.
    QTest::newRow("CarLife ends during voice") << QStringList{ "voice 1", "link 500b 0" }
                                               << join({ kAmpOnOff, kPathUsed, kAmpOff, kPathIdle });
    QTest::newRow("Android Auto ends in a muting call")
            << QStringList{ "state 2000000 2000000", "link 500e 0" }
            << join({ kAmpOnOff, kPathUsed, kAmpOff, kPathIdle });
    QTest::newRow("link end without voice") << QStringList{ "link 500b 0" } << QStringList();
    QTest::newRow("link up") << QStringList{ "voice 1", "link 500e 1" } << join({ kAmpOnOff, kPathUsed });
    // 500c is not one of the links that end the voice, so only the frames of the first step
    // appear.
    QTest::newRow("other link") << QStringList{ "voice 1", "link 500c 0" } << join({ kAmpOnOff, kPathUsed });
    // A mode app moves the speaker path alone; no amplifier frame is sent.
    QTest::newRow("mode app") << QStringList{ "mode 2", "mode 1" } << join({ kPathUsed, kPathIdle });
    // Leaving the mode app keeps the path in use while the call lasts.
    QTest::newRow("mode app none in a call") << QStringList{ "state 1000000 1000000", "mode 1" }
                                             << join({ kAmpOnOff, kPathUsed, kPathUsed });
}

// The amplifier and speaker-path frames, three of each, for each change.
void tst_MCUAdapter_Orvan14::speaker()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, frames);
    QVERIFY(start());
    resetSpeakerState();
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        if (parts.at(0) == QLatin1String("amp")) {
            // The list's value is set first, as the sync call is given only the item number and no
            // value.
            m_adapter->settingList()->setSetItemValueIndex(16, parts.at(1).toInt());
            m_adapter->syncSettingDataToMcu(16);
        } else if (parts.at(0) == QLatin1String("voice")) {
            ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
            event.setParams(APP_NOTIFY_LINK_VOICE, parts.at(1).toULongLong());
            m_adapter->zovAppNotify(&event);
        } else if (parts.at(0) == QLatin1String("link")) {
            ZovEvent event(27, 0, ZOV_EVENT_NOTIFY);
            event.setParams(parts.at(1).toULongLong(nullptr, 16), parts.at(2).toULongLong());
            m_adapter->zovAppNotify(&event);
        } else if (parts.at(0) == QLatin1String("state")) {
            // Bits 0 and 1 stay set as in resetSpeakerState(), so only the tested bit differs.
            // "state 1000000 1000000" passes 0x1000003 with the mask 0x1000000, and "state 0
            // 1000000" passes 3 with the same mask.
            m_adapter->zovAppStateChange(3 | parts.at(1).toULongLong(nullptr, 16), parts.at(2).toULongLong(nullptr, 16));
        } else if (parts.at(0) == QLatin1String("mode")) {
            emit app()->modeAppChanged(parts.at(1).toUInt(), 1);
        }
    }
    QCOMPARE(wireFrames(), frames);
    // Puts the list back to Off for the next row, as resetSpeakerState() makes no call on the
    // list.
    m_adapter->settingList()->setSetItemValueIndex(16, 0);
}

// mcu-sim --box 14 plays the box: the start frames it prints, its keys and
// touches injected, the speaker path printed after a mode-app change.
void tst_MCUAdapter_Orvan14::drivenBySimulator()
{
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    // Puts the simulator's error output into the same text, so a failure message of its own is
    // seen there too.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("14"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator is given the path that initTestCase linked to the test's own terminal. The
    // adapter may start only after the simulator reports its link, or the start frames would not
    // reach it.
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());
    // Waits for all three copies of the start frame before any input is sent.
    QTRY_COMPARE_WITH_TIMEOUT(output.count("recv 2E 2F 01 00 CF amplifier off"), 3, 10000);
    m_keys->takeUntilSentinel();

    sim.write("key home\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Home));
    ZovTest::injectedTouches();
    // 255 scales to the full width and 0 to 0, so the expected press is at the window's width,
    // followed by the release.
    sim.write("tap 255 0\n");
    QStringList records;
    QTRY_COMPARE_WITH_TIMEOUT((records += ZovTest::injectedTouches()).size(), 2, 10000);
    const QSize size = ZovApplication::getAppWindowSize();
    QCOMPARE(records, QStringList({ QStringLiteral("press %1 0").arg(size.width()), QStringLiteral("release") }));

    emit app()->modeAppChanged(2, 1);
    QTRY_COMPARE_WITH_TIMEOUT(output.count("recv 2E 3F 01 01 BE speaker path in use"), 3, 10000);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()))
        return 1;
    // Comes after the event file is written and before the test object, which is then destroyed
    // while the application still exists.
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_MCUAdapter_Orvan14 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_MCUAdapter_Orvan14.moc"
