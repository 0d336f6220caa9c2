#include "AppIdDefine.h"
#include "AppTagId.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/MCUAdapter_Orvan18.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan18 car-setting box (McuType 18) with a pseudo-terminal as the
// box, the settings app (8) and the launcher (10) as recording stubs and
// the recording fakes first on PATH. Each scenario runs in its own process
// with its own root: the adapter is process-wide.
class tst_MCUAdapter_Orvan18 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void keys_data();
    void keys();
    void touches_data();
    void touches();
    void dvrEntry();
    void settingPicks();
    void settingOutsideTheList();
    void version_data();
    void version();
    void shortFrames();
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // The adapter made once; takeStartFrames: its start-up frames (the
    // start frame and the nine settings) read off the line.
    bool start(bool takeStartFrames = true);
    McuWire readFrames(int count) const
    {
        return readMcuFrames(m_pty, count, RaiseFrame::MinSize, &RaiseFrame::packageSize);
    }
    void clear();
    // The internal frames the main program got since clear(), as hex.
    QStringList coreFrames() const;

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan18 *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

using namespace KanvioTest;

QByteArray box(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

QByteArray keyFrame(int code, int state)
{
    return box(0x02, bytes({ code, state }));
}

//   x, y low byte first, then the state
QByteArray touchFrame(int x, int y, int state)
{
    return box(0x20, bytes({ x & 0xFF, x >> 8, y & 0xFF, y >> 8, state }));
}

QByteArray setting(int id, int value)
{
    return box(0xA0, bytes({ id, value }));
}

// The main program's touch frame: group 19, command 35, state, x high, x
// low, y high, y low.
QString coreTouch(int state, int x, int y)
{
    const quint8 data[5] = { quint8(state), quint8(x >> 8), quint8(x), quint8(y >> 8), quint8(y) };
    return QString::fromLatin1(makeProtocolPackage(0, 19, 35, data, 5).toHex());
}

} // namespace

void tst_MCUAdapter_Orvan18::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan18::cleanupTestCase()
{
    delete m_keys;
}

bool tst_MCUAdapter_Orvan18::start(bool takeStartFrames)
{
    if (m_adapter)
        return true;
    // A box product: the store writes 100 ms after a change.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    m_adapter = qobject_cast<MCUAdapter_Orvan18 *>(MCUAdapter::getAdapterInstance(18));
    // The start work ends with the rows filled.
    if (!m_adapter || !QTest::qWaitFor([this] { return m_adapter->settingList()->listModel()->rowCount() == 9; }))
        return false;
    return !takeStartFrames || readFrames(10).frames.size() == 10;
}

void tst_MCUAdapter_Orvan18::clear()
{
    m_keys->takeUntilSentinel();
    ZovTest::clearFakeCalls();
    ZovTest::clearStubLog();
    app()->calls.clear();
    app()->received.clear();
    m_pty.drain();
}

QStringList tst_MCUAdapter_Orvan18::coreFrames() const
{
    QStringList frames;
    for (const QString &call : app()->calls) {
        if (call.startsWith(QLatin1String("onRecvMessage ")))
            frames << call.mid(14);
    }
    return frames;
}

// 38400 8N1; the launcher's AV-in entry removed and the DVR entry added,
// both after the adapter was made, in that order, the entry titled like
// the DVR app; the start frame, then the nine settings in list order 35 ms
// apart with their values (factory defaults: item 0 at 1, item 12 at 2);
// the page in the settings; a language change renames it.
void tst_MCUAdapter_Orvan18::startUp()
{
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    m_adapter = qobject_cast<MCUAdapter_Orvan18 *>(MCUAdapter::getAdapterInstance(18));
    QVERIFY(m_adapter);
    QCOMPARE(logLines(QStringLiteral("Launcher event")), QStringList());
    QCOMPARE(AppTitleFromAppId(514), AppTitleFromAppId(APP_ID_DVR));
    QVERIFY(!AppTitleFromAppId(514).isEmpty());
    QTRY_COMPARE(logLines(QStringLiteral("Launcher event")),
                 QStringList({ "Launcher event 51014 401 10 9 0 ",
                               "Launcher event 51013 401 10 514 0 :/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png" }));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan18 18")));
    QCOMPARE(m_adapter->qt_metacast("MCUAdapter_Orvan18"), static_cast<void *>(m_adapter));
    QVERIFY(!m_adapter->parent());
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const McuWire wire = readFrames(10);
    QCOMPARE(wire.frames.size(), 10);
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e 81 01 01 7c"));
    const int ids[] = { 0, 7, 8, 9, 10, 11, 12, 13, 14 };
    // "360 camera" sends index + 1, "Front camera time" the seconds.
    const int values[] = { 1, 0, 0, 0, 1, 0, 15, 0, 0 };
    for (int i = 0; i < 9; ++i)
        QCOMPARE(wire.frames.at(i + 1).toHex(' '), setting(ids[i], values[i]).toHex(' '));
    // Ten frames span nine intervals of 35 ms, of which a busy machine may
    // hide up to two in a late read of the first ones.
    QVERIFY2(wire.times.at(9) - wire.times.at(0) >= 7 * 35,
             qPrintable(QStringLiteral("ten frames in %1 ms").arg(wire.times.at(9) - wire.times.at(0))));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
    QTRY_COMPARE(m_adapter->settingList()->listModel()->rowCount(), 9);

    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);
    CarSettingList *list = m_adapter->settingList();
    QCOMPARE(list->pageTitle(), QStringLiteral("Car Setting"));
    QCOMPARE(list->pageLayout()->contentsMargins(), QMargins(25, 10, 20, 10));
    const QStringList rows[] = {
        { "Reversing camera", "Original Camera" }, { "Radar", "Off" }, { "Trajectory", "Off" },
        { "Reversing mode", "CAN Active" }, { "360 camera", "1" }, { "Front camera", "Off" },
        { "Front camera time", "15 s" }, { "Speech button", "Off" }, { "DVR", "Off" },
    };
    for (int i = 0; i < 9; ++i)
        QCOMPARE(list->getSetItemText(ids[i]), rows[i]);
    QCOMPARE(list->getSetItemValueTexts(0), QStringList({ "Retrofit Camera", "Original Camera", "360" }));
    QCOMPARE(list->getSetItemValueTexts(9), QStringList({ "CAN Active", "12V Active", "P Key Active" }));
    QCOMPARE(list->getSetItemValueTexts(10).size(), 15);
    QCOMPARE(list->getSetItemValueTexts(10).last(), QStringLiteral("15"));
    QCOMPARE(list->getSetItemValueTexts(12), QStringList({ "5 s", "10 s", "15 s" }));
    QCOMPARE(list->getSetItemValueTexts(15), QStringList());

    // The class's one slot of its own.
    const QMetaObject *meta = m_adapter->metaObject();
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
    QCOMPARE(meta->method(meta->methodOffset()).methodSignature(), QByteArray("onItemListViewClicked(QModelIndex)"));

    // A language change renames the page and titles the entry again;
    // nothing goes to the box.
    ZovTest::clearStubLog();
    AppendAppTitle(514, QStringLiteral("old"));
    m_adapter->translateApp();
    QCOMPARE(AppTitleFromAppId(514), AppTitleFromAppId(APP_ID_DVR));
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 2 ")).size(), 1);
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

void tst_MCUAdapter_Orvan18::keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    const struct {
        int code;
        unsigned key;
    } table[] = {
        { 1, Qt::Key_VolumeUp }, { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaNext },
        { 4, Qt::Key_MediaPrevious }, { 5, Qt::Key_Mode_switch }, { 6, Qt::Key_VolumeMute },
        { 7, Qt::Key_Phone }, { 8, Qt::Key_Call }, { 9, Qt::Key_Hangup }, { 10, Qt::Key_Up },
        { 11, Qt::Key_Down }, { 12, Qt::Key_Home }, { 13, Qt::Key_Enter }, { 14, Qt::Key_Right },
        { 15, Qt::Key_Left }, { 16, Qt::Key_Back }, { 25, Qt::Key_VoiceDial }, { 28, Qt::Key_Music },
    };
    for (const auto &row : table) {
        QTest::addRow("code %d", row.code) << QList<QByteArray>{ keyFrame(row.code, 1), keyFrame(row.code, 0) }
                                           << click(int(row.key));
    }
    // States: 2 a press with auto-repeat, above 2 nothing.
    QTest::newRow("held with repeat") << QList<QByteArray>{ keyFrame(1, 1), keyFrame(1, 2), keyFrame(1, 2),
                                                            keyFrame(1, 0) }
                                      << QStringList{ press(Qt::Key_VolumeUp), repeat(Qt::Key_VolumeUp),
                                                      repeat(Qt::Key_VolumeUp), release(Qt::Key_VolumeUp) };
    QTest::newRow("state 3") << QList<QByteArray>{ keyFrame(3, 3) } << QStringList();
    QTest::newRow("state 255") << QList<QByteArray>{ keyFrame(12, 255) } << QStringList();
    QTest::newRow("release alone") << QList<QByteArray>{ keyFrame(16, 0) } << QStringList{ release(Qt::Key_Back) };
    // Codes without a key.
    for (int code : { 0, 17, 20, 24, 26, 27, 29, 45, 63, 0x42, 0x80, 255 })
        QTest::addRow("no key %d", code) << QList<QByteArray>{ keyFrame(code, 1), keyFrame(code, 0) } << QStringList();
    // The knob: that many presses, no release.
    QTest::newRow("knob left 3") << QList<QByteArray>{ keyFrame(0x40, 3) }
                                 << QStringList{ press(Qt::Key_Left), press(Qt::Key_Left), press(Qt::Key_Left) };
    QTest::newRow("knob right 1") << QList<QByteArray>{ keyFrame(0x41, 1) } << QStringList{ press(Qt::Key_Right) };
    QTest::newRow("knob 0 steps") << QList<QByteArray>{ keyFrame(0x40, 0), keyFrame(0x41, 0) } << QStringList();
    QTest::newRow("knob both ways") << QList<QByteArray>{ keyFrame(0x41, 2), keyFrame(0x40, 1) }
                                    << QStringList{ press(Qt::Key_Right), press(Qt::Key_Right), press(Qt::Key_Left) };
}

// From the line.
void tst_MCUAdapter_Orvan18::keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QVERIFY(start());
    clear();
    QByteArray line;
    for (const QByteArray &frame : frames)
        line += frame;
    // A key frame of its own ends the row.
    QVERIFY(m_pty.write(line + keyFrame(28, 0)));
    const QStringList expected = keys + QStringList{ release(Qt::Key_Music) };
    QTRY_COMPARE(m_keys->entries.size(), expected.size());
    QCOMPARE(m_keys->takeUntilSentinel(false), expected);
    QCOMPARE(coreFrames(), QStringList());
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

void tst_MCUAdapter_Orvan18::touches_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("core");

    QTest::newRow("press, move, lift")
            << QList<QByteArray>{ touchFrame(400, 240, 1), touchFrame(0x1234, 0x0257, 2), touchFrame(1023, 599, 0) }
            << QStringList{ coreTouch(1, 400, 240), coreTouch(2, 0x1234, 0x0257), coreTouch(3, 1023, 599) };
    QTest::newRow("corners") << QList<QByteArray>{ touchFrame(0, 0, 1), touchFrame(0xFFFF, 0xFFFF, 0) }
                             << QStringList{ coreTouch(1, 0, 0), coreTouch(3, 0xFFFF, 0xFFFF) };
    QTest::newRow("states above 2") << QList<QByteArray>{ touchFrame(10, 10, 3), touchFrame(10, 10, 255) }
                                    << QStringList();
    // Bytes past the five are not looked at.
    QTest::newRow("six bytes") << QList<QByteArray>{ box(0x20, bytes({ 0x90, 0x01, 0xF0, 0x00, 0x01, 0x07 })) }
                               << QStringList{ coreTouch(1, 400, 240) };
}

// Touches go to the main program as its internal frames; nothing is
// injected here.
void tst_MCUAdapter_Orvan18::touches()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, core);
    QVERIFY(start());
    clear();
    QByteArray line;
    for (const QByteArray &frame : frames)
        line += frame;
    QVERIFY(m_pty.write(line + keyFrame(28, 0)));
    QTRY_COMPARE(m_keys->entries.size(), 1);
    QTRY_COMPARE(coreFrames(), core);
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList{ release(Qt::Key_Music) });
}

// Only the DVR entry (514) sends the DVR frame, every time it is opened.
void tst_MCUAdapter_Orvan18::dvrEntry()
{
    QVERIFY(start());
    clear();
    for (unsigned id : { 0u, 9u, 23u, 401u, 513u, 515u, 612u, 0xFFFFFFFFu })
        m_adapter->showApp(id);
    m_adapter->showApp(514);
    m_adapter->showApp(514);
    const McuWire wire = readFrames(2);
    QCOMPARE(wire.frames.size(), 2);
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e 82 04 01 0a 00 00 6e"));
    QCOMPARE(wire.frames.at(1).toHex(' '), QByteArray("2e 82 04 01 0a 00 00 6e"));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

// A pick goes to the box at once with its value rule and into the store;
// Cancel sends nothing.
void tst_MCUAdapter_Orvan18::settingPicks()
{
    QVERIFY(start());
    clear();
    ZovListView *view = m_adapter->settingList()->listView();
    QVERIFY(view);
    const QString options = QStringLiteral("MCUAdapter_Orvan18_options");
    const QString store = QStringLiteral("/data/zovcfg/carsetting.ini");

    // "Front camera time" (row 6) at 10 s.
    ZovTest::answerOptionDialog(this, options, 1);
    emit view->clicked(view->model()->index(6, 0));
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), QByteArray("2e a0 02 0c 0a 47"));
    QCOMPARE(m_adapter->settingList()->getSetItemText(12), QStringList({ "Front camera time", "10 s" }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem12=1\n"));

    // "360 camera" (row 4) at its last value, 15 cameras.
    ZovTest::answerOptionDialog(this, options, 14);
    emit view->clicked(view->model()->index(4, 0));
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), setting(10, 15).toHex(' '));
    // "Reversing camera" (row 0) at "360".
    ZovTest::answerOptionDialog(this, options, 2);
    emit view->clicked(view->model()->index(0, 0));
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), setting(0, 2).toHex(' '));
    // "DVR" (row 8) on.
    ZovTest::answerOptionDialog(this, options, 1);
    emit view->clicked(view->model()->index(8, 0));
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), setting(14, 1).toHex(' '));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem12=1\nSetItem10=14\nSetItem0=2\nSetItem14=1\n"));

    // Cancel: nothing.
    ZovTest::answerOptionDialog(this, options, -1);
    emit view->clicked(view->model()->index(1, 0));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
    QCOMPARE(m_adapter->settingList()->getSetItemText(7), QStringList({ "Radar", "Off" }));

    // A restart would send the stored values: the list sends them again.
    for (int id : { 10, 12 })
        m_adapter->syncSettingDataToMcu(id);
    const McuWire again = readFrames(2);
    QCOMPARE(again.frames.size(), 2);
    QCOMPARE(again.frames.at(0).toHex(' '), setting(10, 15).toHex(' '));
    QCOMPARE(again.frames.at(1).toHex(' '), setting(12, 10).toHex(' '));
}

// Ids outside the nine send nothing; a stored index outside the texts is
// sent as stored, by the item's rule.
void tst_MCUAdapter_Orvan18::settingOutsideTheList()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem12=7\nSetItem1=1\n"));
    QVERIFY(start(false));
    const McuWire wire = readFrames(10);
    QCOMPARE(wire.frames.size(), 10);
    QCOMPARE(wire.frames.at(7).toHex(' '), setting(12, 40).toHex(' '));
    QCOMPARE(m_adapter->settingList()->getSetItemText(12), QStringList({ "Front camera time", "" }));
    clear();
    for (int id : { 1, 2, 6, 15, 18, 0xA0, -1 })
        m_adapter->syncSettingDataToMcu(id);
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

void tst_MCUAdapter_Orvan18::version_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("plain") << QByteArray("ORVAN18_V1.02");
    QTest::newRow("empty") << QByteArray();
    // Quotes and shell words land in the file as they stand; nothing runs.
    QTest::newRow("quotes") << QByteArray("V1 'a' \"b\" $(reboot) `date -s 1` ; sync");
    QTest::newRow("latin-1") << QByteArray("V\xe9rsion 2");
    QTest::newRow("255 bytes") << QByteArray(255, 'v');
}

// The version text replaces "/tmp/mcu_version", with a line break.
void tst_MCUAdapter_Orvan18::version()
{
    QFETCH(QByteArray, text);
    QVERIFY(start());
    clear();
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/mcu_version"), "old text that is longer\n"));
    QVERIFY(m_pty.write(box(0x7F, text) + keyFrame(28, 0)));
    QTRY_COMPARE(m_keys->entries.size(), 1);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")),
             QString::fromLatin1(text).toUtf8() + '\n');
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

// Key and touch frames shorter than their data, frames whose length byte
// promises more than they hold and types the box does not send do
// nothing; the line goes on.
void tst_MCUAdapter_Orvan18::shortFrames()
{
    QVERIFY(start());
    clear();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    const QList<QByteArray> frames = {
        box(0x02, QByteArray()), box(0x02, bytes({ 1 })), box(0x02, bytes({ 0x40 })),
        box(0x20, QByteArray()), box(0x20, bytes({ 1, 2, 3, 4 })),
        keyFrame(1, 1).left(5), touchFrame(1, 2, 1).left(7), box(0x7F, "V1").left(5),
        box(0x81, bytes({ 1 })), box(0x82, bytes({ 1, 10, 0, 0 })), box(0xA0, bytes({ 12, 1 })),
        box(0x01, bytes({ 1, 1 })), box(0x05, bytes({ 1, 2, 3, 4, 5 })),
        QByteArray(), QByteArray("\x2e"), QByteArray("\x2e\x02"), QByteArray("\x2e\x02\x02"),
    };
    for (const QByteArray &frame : frames)
        m_adapter->onRecvMcuProtocol(frame);
    // The same on the line, between good frames: the cutter drops the
    // damaged ones, the adapter the short ones.
    QVERIFY(m_pty.write(box(0x02, bytes({ 3 })) + keyFrame(3, 1) + box(0x20, bytes({ 1, 2 }))
                        + keyFrame(3, 1).left(4) + keyFrame(3, 0)));
    QTRY_COMPARE(m_keys->entries.size(), 2);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_MediaNext));
    QVERIFY(LogCapture::lines().contains(
            QStringLiteral("MCUAdapter_Orvan18: dropped a frame of type 0x20 with 4 data bytes")));
    QCOMPARE(coreFrames(), QStringList());
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version"))));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(m_pty.drain().toHex(' '), QByteArray());
}

// mcu-sim --box 18 plays the box: it prints the start frame and the nine
// settings decoded, the DVR frame, and sends keys, the knob, touches and
// its version.
void tst_MCUAdapter_Orvan18::drivenBySimulator()
{
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("18"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start(false));

    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok setting 14 DVR = Off"), 10000);
    const QList<QByteArray> seen = {
        "recv type=81 len=1 data=01 check=7C ok start",
        "ok setting 0 Reversing camera = Original Camera",
        "ok setting 7 Radar = Off",
        "ok setting 8 Trajectory = Off",
        "ok setting 9 Reversing mode = CAN Active",
        "ok setting 10 360 camera = 1",
        "ok setting 11 Front camera = Off",
        "recv type=A0 len=2 data=0C0F check=42 ok setting 12 Front camera time = 15 s",
        "ok setting 13 Speech button = Off",
        "ok setting 14 DVR = Off",
    };
    int from = 0;
    for (const QByteArray &line : seen) {
        const int at = output.indexOf(line, from);
        QVERIFY2(at >= 0, line.constData());
        from = at;
    }
    m_adapter->showApp(514);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("recv type=82 len=4 data=010A0000 check=6E ok dvr"), 10000);
    clear();

    sim.write("key next\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_MediaNext));
    sim.write("key volup held\nkey volup release\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false),
             QStringList({ repeat(Qt::Key_VolumeUp), release(Qt::Key_VolumeUp) }));
    sim.write("knob right 3\nknob left\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 4, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList({ press(Qt::Key_Right), press(Qt::Key_Right),
                                                             press(Qt::Key_Right), press(Qt::Key_Left) }));

    sim.write("tap 400 240\n");
    QTRY_COMPARE_WITH_TIMEOUT(coreFrames(), QStringList({ coreTouch(1, 400, 240), coreTouch(3, 400, 240) }), 10000);

    sim.write("version V2.0 'x'\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V2.0 'x'\n"), 10000);

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // The factory defaults of items 0 and 12, there before the application
    // object reads the factory settings; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0x0=0x1, 0xC=0x2\n")
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan18 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan18.moc"
