/*
 * Drives a car-box adapter, loaded as a plugin into a host application, from the far end of its
 * serial line. Scenarios load the plugin through start or ensureStarted, then write A0 frames to
 * the pseudo-terminal and compare what the unit did (observe) or what it sent back (readFrames,
 * toBoxUntilMarker). Update scenarios first put files on bound disk slots, click the dialog, then
 * exchange raw block-transfer bytes on the same line. Two scenarios let the mcu-sim process play
 * the box instead. Adapter, event records and stub log outlive a data row, so each row must leave
 * no key held and no dialog open.
 */
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "DialogTestScreen.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "SettingPages.h"
#include "SettingTestRoot.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <termios.h>

// Update files: disk slot and file name.
using O4Files = QList<QPair<int, QString>>;

// The product libPelmora with McuType 4 in a test root: the box is a
// pseudo-terminal at "/dev/ttyS2", the settings app the real libSetting,
// the launcher (10) and the reversing camera (12) recording stubs. One
// scenario per process: the adapter, its held key and touch state live as
// long as the process.
class tst_MCUAdapter_Orvan04 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The two start-up scenarios call start themselves, because they check the first frames or
    // must write settings before the plugin loads. The others call ensureStarted, which returns at
    // once from the second data row on.
    void startUp();
    void startUpWithCarSettings();
    void cutting_data();
    void cutting();
    void decoding_data();
    void decoding();
    void keys();
    void touches();
    void shortFrames_data();
    void shortFrames();
    void toTheBox();
    void versionText();
    void drivenBySimulator();
    void updateTransfer_data();
    void updateTransfer();
    void updateChoice_data();
    void updateChoice();
    void updateAsked();
    void updateWithSimulator();

public:
    // Installed on the application object by start, to record the launcher's app orders as they
    // pass.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The cast is unchecked: it holds because main creates a TestHostApp as the application
    // object.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start(bool linkPort = true);
    bool ensureStarted();
    // The A0 frames the box got until count of them arrived.
    QList<QByteArray> readFrames(int count) const
    {
        // The length byte counts group, command, zero byte and data, so start byte, length byte
        // and sum add 3. The ready frame has length 04 and is 7 bytes long. A frame without data
        // has 6 bytes, the header size passed below.
        const auto size = [](const QByteArray &b, int start) { return quint8(b.at(start + 1)) + 3; };
        return readMcuFrames(m_pty, count, 6, size).frames;
    }
    // As "GG/CC:data", the ready frame included.
    static QStringList toBox(QByteArray bytes);
    QStringList toBoxUntilMarker() const { return toBox(::lineUntilMarker(m_pty)); }
    // What the unit did with the bytes: "core G/C DATA" frames handed to the
    // main program, "main TYPE SOURCE 0xCODE VALUE" events the main program
    // got, the stubs' lines and the keys injected; a version frame behind
    // them marks the end.
    QStringList observe(const QByteArray &bytes);
    QStringList settingsPages() const { return SettingPages::titles(); }
    QListView *carSettingView() const { return SettingPages::carSettingView(); }
    QStringList rows() const { return SettingPages::carSettingRows(SettingPages::Icons::Ignored); }
    QStringList stubLines(const QString &prefix) const;
    // Update files on disk slots (slot, file name), the disk announced.
    bool mountUpdate(const O4Files &files);
    // Raw bytes from the line, count of them.
    QByteArray readBytes(int count);
    // Sends one reply byte and returns up to the expected number of bytes that follow it.
    QByteArray exchange(char reply, int expected);

    PtyPair m_pty;
    // Bytes drained from the line but not yet asked for. Only readBytes uses this buffer;
    // readFrames and toBoxUntilMarker read the line itself, so an exchange must ask for the full
    // block before one of them is called.
    QByteArray m_rx;
    LogCapture m_log;
    // Null until initTestCase has run; observe uses it without a check.
    KanvioTest::KeyLog *m_keys = nullptr;
    // Grows by one entry per order for the life of the process, so comparing the whole list also
    // proves that no second order came.
    QStringList m_launcherOrders;
};

namespace {

// Builds a whole frame: A0, data size + 3, group, command, a zero byte, the data, then the sum.
// The sum is the low byte of all that stands between A0 and itself. Group 80, command 0C, data 01
// gives a0 04 80 0c 00 01 91, as 04 + 80 + 0C + 00 + 01 = 91.
QByteArray a0(quint8 group, quint8 command, const QByteArray &data)
{
    QByteArray frame;
    frame.append(char(0xA0)).append(char(data.size() + 3)).append(char(group)).append(char(command)).append('\0');
    frame.append(data);
    quint8 sum = 0;
    for (int i = 1; i < frame.size(); ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return frame.append(char(sum));
}

// The data as hex digits. A string literal picks this overload, so data given as raw bytes must be
// a QByteArray.
QByteArray a0(quint8 group, quint8 command, const char *hex)
{
    return a0(group, command, QByteArray::fromHex(hex));
}

// The frame that carries the box's version text. Besides its own scenario it serves as the end
// marker in observe, because the text can be found again once the unit has handled it.
QByteArray version(const QByteArray &text)
{
    return a0(0x00, 0x04, text);
}

// The expected line for a frame handed to the main program. The pair is in decimal, as in 19/48,
// while the data is in hex.
QString core(const char *groupCommand, const char *data)
{
    return QStringLiteral("core %1 %2").arg(QLatin1String(groupCommand), QLatin1String(data));
}

// State 1 is a press, 2 a repeat and 3 a release; both numbers are printed as two hex digits.
// key(3, 18) therefore gives "core 19/33 0312".
QString key(int state, int code)
{
    return QStringLiteral("core 19/33 %1%2").arg(state, 2, 16, QLatin1Char('0')).arg(code, 2, 16, QLatin1Char('0'));
}

// All injected keys of one observation share a single line, in the order they were injected.
QString keyLine(const QStringList &entries)
{
    return QStringLiteral("keys ") + entries.join(QLatin1Char(','));
}

} // namespace

// Runs once per process and does not load the plugin yet, so that a scenario can still write its
// own configuration before start.
void tst_MCUAdapter_Orvan04::initTestCase()
{
    // Installed first, so that lines logged while the plugin loads are kept; startUp looks for one
    // of them.
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    for (const char *stub : { "Backsight", "Launcher", "Kanvio", "ZovSound" })
        QVERIFY(ZovTest::installPlugin(QString::fromLatin1(stub)));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    // QFile::copy refuses to overwrite, so a library left in the root by an earlier run has to go
    // first.
    QFile::remove(to);
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to));
    // startUpWithCarSettings polls carsetting.ini for the stored pick, so the delayed write has to
    // come within the time QTRY_COMPARE waits.
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KanvioTest::KeyLog;
}

// The app order for the launcher, as its ids.
bool tst_MCUAdapter_Orvan04::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every event of the application object. The type range is checked before the
    // cast, because other events are not ZovEvents.
    if (watched == app() && ZovEvent::isZovEventType(event->type())) {
        auto *e = static_cast<ZovEvent *>(event);
        if (e->getTargetApp() == APP_ID_LAUNCHER && e->type() == QEvent::Type(ZOV_EVENT_NOTIFY)
                && e->getParam() == APP_NOTIFY_LAUNCHER_APP_ORDER) {
            QStringList ids;
            for (const QVariant &id : e->getVariantParam().toList())
                ids << QString::number(id.toInt());
            // One entry per order, as the source id, a colon and the app ids in order, for example
            // "401: 513 2 4".
            m_launcherOrders << QStringLiteral("%1: %2").arg(e->getSourceApp()).arg(ids.join(QLatin1Char(' ')));
        }
    }
    // The event is only noted and goes on to its receiver.
    return false;
}

// Pass false when another process has already put its own terminal at the port's path, as the
// simulator does with --link. Returns false if the link cannot be made or the plugin does not
// load.
bool tst_MCUAdapter_Orvan04::start(bool linkPort)
{
    // The port has to exist before the plugin loads, since loading it is what makes the unit open
    // the line and send its ready frame.
    if (linkPort && !m_pty.link(QStringLiteral("/dev/ttyS2")))
        return false;
    app()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // The tags come before loadPlugin, because the type 4 set here decides which adapter is
    // created. The state 3 is the plain one, with neither a call bit nor the headlight bit set.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, 4);
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    // Also before the load, otherwise an order sent while the plugin starts would be missed.
    app()->installEventFilter(this);
    return app()->loadPlugin(APP_ID_MCU);
}

bool tst_MCUAdapter_Orvan04::ensureStarted()
{
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    // The ready frame is taken off the line here. Left there, it would turn up as 00/00:01 in the
    // scenario's first toBoxUntilMarker.
    return start() && readFrames(1).size() == 1;
}

// Splits the bytes into frames and names each as group/command:data in hex. The ready frame
// becomes "00/00:01". Nothing is skipped: bytes that do not fit show up as a "bad" or "rest" entry
// and so fail the comparison.
QStringList tst_MCUAdapter_Orvan04::toBox(QByteArray bytes)
{
    QStringList frames;
    while (bytes.size() >= 6 && quint8(bytes.at(0)) == 0xA0 && bytes.size() >= quint8(bytes.at(1)) + 3) {
        const int size = quint8(bytes.at(1)) + 3;
        const QByteArray frame = bytes.left(size);
        bytes.remove(0, size);
        // The frame is built anew from its own group, command and data and compared as a whole.
        // This checks the zero byte and the sum in one step.
        if (a0(quint8(frame.at(2)), quint8(frame.at(3)), frame.mid(5, size - 6)) != frame) {
            frames << QStringLiteral("bad ") + QString::fromLatin1(frame.toHex());
            continue;
        }
        frames << QStringLiteral("%1/%2:%3")
                          .arg(quint8(frame.at(2)), 2, 16, QLatin1Char('0'))
                          .arg(quint8(frame.at(3)), 2, 16, QLatin1Char('0'))
                          .arg(QString::fromLatin1(frame.mid(5, size - 6).toHex()));
    }
    // An incomplete frame, or bytes that do not begin with A0, end the loop and are reported
    // instead of waited for.
    if (!bytes.isEmpty())
        frames << QStringLiteral("rest ") + QString::fromLatin1(bytes.toHex());
    return frames;
}

// The lines come grouped by kind and not by time: frames to the main program, events, stub lines,
// keys, touches. Expected lists must follow that order even if, say, a key was injected before a
// frame was passed on. When the marker does not come through, the failure text is the only entry.
QStringList tst_MCUAdapter_Orvan04::observe(const QByteArray &bytes)
{
    // Everything recorded so far is thrown away first, so the result belongs to these bytes alone.
    // What earlier writes caused before this call is lost with it.
    m_keys->takeUntilSentinel(false);
    static_cast<void>(ZovTest::injectedTouches());
    app()->calls.clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    // A new mark each time, sent behind the bytes in one write. The line keeps its order, so once
    // this version has been handled, the frames before it have been too, and an empty result
    // really means that nothing happened.
    const QByteArray mark = nextVersionMark();
    const QString failed = writeUntilVersion(m_pty, bytes + version(mark), mark);
    if (!failed.isEmpty())
        return { failed };

    QStringList seen = coreLines(app()->calls);
    for (const TestHostApp::Received &r : app()->received) {
        // Events from other sources are not the adapter's doing and are left out.
        if (r.source == APP_ID_MCU || r.source == APP_ID_MAIN)
            seen << QStringLiteral("main %1 %2 0x%3 %4").arg(r.type).arg(r.source).arg(r.p1, 0, 16).arg(r.p2);
    }
    for (const QString &line : ZovTest::stubLog()) {
        // Lines about stubs being created and lines of the sound stub depend on what ran before,
        // so they are not counted as an effect of the bytes.
        if (!line.endsWith(QLatin1String(" create")) && !line.startsWith(QLatin1String("ZovSound ")))
            seen << line.trimmed();
    }
    // Keys and touches get a line only when there were some, so that input without effect gives an
    // empty list.
    const QStringList injected = m_keys->takeUntilSentinel(false);
    if (!injected.isEmpty())
        seen << keyLine(injected);
    const QStringList touched = ZovTest::injectedTouches();
    if (!touched.isEmpty())
        seen << QStringLiteral("touches ") + touched.join(QLatin1Char(','));
    return seen;
}

// Unlike observe this clears nothing: it returns the matching lines since the stub log was last
// cleared.
QStringList tst_MCUAdapter_Orvan04::stubLines(const QString &prefix) const
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            lines << line.trimmed();
    }
    return lines;
}

// The defaults: 19200 baud, the ready frame and nothing else (the box has
// its own car-settings screen: no page, no item frame); the titles, the
// icons of 513, 515 and 514 and the order of the launcher's first apps.
void tst_MCUAdapter_Orvan04::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan04 4")));
    // On Linux the master side reports the settings made on the slave side, so this reads what the
    // unit set on its port.
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    // With size, parity and stop bits masked together, equality with CS8 means 8 data bits, no
    // parity and one stop bit.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const QList<QByteArray> frames = readFrames(1);
    QCOMPARE(frames.value(0).toHex(' '), QByteArray("a0 04 00 00 00 01 05"));
    QTRY_COMPARE(stubLines(QStringLiteral("Launcher event 51013")),
                 QStringList({ "Launcher event 51013 401 10 513 0 :/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png",
                               "Launcher event 51013 401 10 515 0 :/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png",
                               "Launcher event 51013 401 10 514 0 :/launcher/carset_di_n.png,:/launcher/carset_di_h.png" }));
    QTRY_COMPARE(m_launcherOrders, QStringList({ "401: 513 2 4 5 13 3 7 515 514 8" }));
    QCOMPARE(AppTitleFromAppId(513), QStringLiteral("My car"));
    QCOMPARE(AppTitleFromAppId(514), QStringLiteral("Car setting"));
    QCOMPARE(AppTitleFromAppId(515), AppTitleFromAppId(APP_ID_DVR));
    QCOMPARE(AppTitleFromAppId(516), AppTitleFromAppId(APP_ID_TPMS));

    // The checks below are for things that must not appear. They mean something only after timers
    // have had the chance to bring up a late page or frame.
    QVERIFY(ZovTest::passTimers(300));
    QVERIFY(!settingsPages().contains(QString::fromUtf8("车辆设置")));
    QVERIFY(!carSettingView());
    QCOMPARE(toBoxUntilMarker(), QStringList());
}

// With EnableMCUCarSet 0 the page "车辆设置" is the settings app's, item 2
// goes to the box at start with its stored or default index, a pick is
// shown, stored and sent, Cancel changes nothing. A valid MCUBaudSpeed
// replaces 19200; TPMS on and the my-car entry off change the launcher.
void tst_MCUAdapter_Orvan04::startUpWithCarSettings()
{
    // Written before start, as the values are taken while the plugin loads. CarSetDefValue=2=3
    // reads as item 2 with index 3, which is the frame 80/02:0203 expected below.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "EnableMCUCarSet=0\nEnableTPMS=1\nEnableBackToCar=0\nMCUBaudSpeed=38400\n"
                               "CarSetDefValue=2=3\n"));
    QVERIFY(start());
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(toBox(readFrames(2).join()), QStringList({ "00/00:01", "80/02:0203" }));
    QTRY_COMPARE(stubLines(QStringLiteral("Launcher event 51013")),
                 QStringList({ "Launcher event 51013 401 10 515 0 :/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png",
                               "Launcher event 51013 401 10 516 0 :/launcher/tpms_di_n.png,:/launcher/tpms_di_h.png" }));
    // 513 keeps its place in the order although the entry is switched off; what goes missing is
    // its icon event above. 516 stands where 514 stood by default.
    QTRY_COMPARE(m_launcherOrders, QStringList({ "401: 513 2 4 5 13 3 7 515 516 8" }));
    QTRY_VERIFY(settingsPages().contains(QString::fromUtf8("车辆设置")));
    QCOMPARE(rows(), QStringList({ QString::fromUtf8("后视选择 | 加装后视+前视") }));

    QListView *view = carSettingView();
    QVERIFY(view);
    // The answer is armed before the click, because the click is what opens the dialog. 8 picks
    // that index and -1 cancels.
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan04_options"), 8);
    emit view->clicked(view->model()->index(0, 0));
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_Orvan04_options"), -1);
    emit view->clicked(view->model()->index(0, 0));
    // Two clicks, one frame: the cancelled dialog sent nothing. The picked index 8 appears in all
    // three places, as data 0208 on the line, as the row's text and as SetItem2=8 in the stored
    // settings.
    QCOMPARE(toBoxUntilMarker(), QStringList({ "80/02:0208" }));
    QCOMPARE(rows(), QStringList({ QString::fromUtf8("后视选择 | 原车全景影像") }));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")),
                 QByteArray("[General]\nSetItem2=8\n"));
}

// The cutter: frames split over writes, joined, behind garbage full of
// 0xA0, with a bad sum, a length too small for the header.
void tst_MCUAdapter_Orvan04::cutting_data()
{
    // A row lists the writes in order. Only what the last write brings about is compared, so the
    // earlier ones must not complete a valid frame.
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("seen");

    const QByteArray play = a0(0x80, 0x0C, "01");
    const QByteArray pause = a0(0x80, 0x0C, "00");
    const QString played = core("19/48", "01");
    const QString paused = core("19/48", "00");
    QTest::newRow("whole") << QList<QByteArray>{ play } << QStringList{ played };
    QTest::newRow("split byte by byte") << [&] {
        QList<QByteArray> writes;
        for (char c : play)
            writes << QByteArray(1, c);
        return writes;
    }() << QStringList{ played };
    QTest::newRow("joined") << QList<QByteArray>{ play + pause + play } << QStringList{ played, paused, played };
    // Both A0 bytes are false starts with lengths too small for a header. The search has to go on
    // one byte behind each of them to find the real frame.
    QTest::newRow("garbage with A0 first") << QList<QByteArray>{ QByteArray::fromHex("a001a002ff00") + pause }
                                           << QStringList{ paused };
    // A false start with a long length holds the frames behind it until its
    // length has come; they are cut then.
    QTest::newRow("false start with a long length")
            << QList<QByteArray>{ QByteArray::fromHex("a0ff") + pause + play + QByteArray(260, '\0') }
            << QStringList{ paused, played };
    // The right sum would be 91. The frame is dropped silently and the one directly behind it must
    // still be found.
    QTest::newRow("bad sum dropped") << QList<QByteArray>{ play.left(6) + char(0x00) + pause }
                                     << QStringList{ paused };
    // Length 2 is below the 3 that group, command and zero byte need, so this start must be
    // rejected without waiting for more bytes.
    QTest::newRow("length below the header") << QList<QByteArray>{ QByteArray::fromHex("a00200") + play }
                                             << QStringList{ played };
    // Length 09 announces 12 bytes, but only 10 are in the row; the first two of the marker frame
    // complete it. After the sum fails, the search has to resume inside those 12 bytes, or the
    // pause frame and the marker would be lost with them.
    QTest::newRow("start in the data of a broken frame")
            << QList<QByteArray>{ QByteArray::fromHex("a00980") + pause }
            << QStringList{ paused };
}

void tst_MCUAdapter_Orvan04::cutting()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, seen);
    QVERIFY(ensureStarted());
    // The short waits let the unit read each piece by itself, so that the pieces do not arrive as
    // one. The last piece goes out through observe, together with the marker.
    for (int i = 0; i + 1 < writes.size(); ++i) {
        QVERIFY(m_pty.write(writes.at(i)));
        QTest::qWait(5);
    }
    QCOMPARE(observe(writes.last()), seen);
}

// The box's frames in, in order in one process (the app state for the
// phone keys per row).
void tst_MCUAdapter_Orvan04::decoding_data()
{
    // Each row gives the box's bytes, the app state set before they are sent, and the lines
    // observe must return.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("seen");

    using KanvioTest::click;
    QTest::newRow("play") << a0(0x80, 0x0C, "01") << 3ull << QStringList{ core("19/48", "01") };
    QTest::newRow("pause") << a0(0x80, 0x0C, "00") << 3ull << QStringList{ core("19/48", "00") };
    QTest::newRow("play/pause 2 ignored") << a0(0x80, 0x0C, "02") << 3ull << QStringList();
    QTest::newRow("previous") << a0(0x80, 0x13, "00") << 3ull << QStringList{ "beep", keyLine(click(Qt::Key_MediaPrevious)) };
    QTest::newRow("next") << a0(0x80, 0x13, "01") << 3ull << QStringList{ "beep", keyLine(click(Qt::Key_MediaNext)) };
    QTest::newRow("previous/next 2 ignored") << a0(0x80, 0x13, "02") << 3ull << QStringList();
    // The same box key means different things by state: a dial key when idle, a call/hang-up
    // toggle while the state has bit 0x1000000 or 0x2000000. The rows after this one set those
    // bits.
    QTest::newRow("phone key outside a call") << a0(0x80, 0x0D, "00") << 3ull
                                              << QStringList{ "beep", keyLine(click(Qt::Key_VoiceDial)) };
    QTest::newRow("phone key in a Bluetooth call") << a0(0x80, 0x0D, "00") << 0x1000003ull
                                                   << QStringList{ "beep", keyLine(click(Qt::Key_ToggleCallHangup)) };
    QTest::newRow("phone key in another call") << a0(0x80, 0x0D, "00") << 0x2000003ull
                                               << QStringList{ "beep", keyLine(click(Qt::Key_ToggleCallHangup)) };
    QTest::newRow("hang up") << a0(0x80, 0x0D, "02") << 0x1000003ull << QStringList{ "beep", keyLine(click(Qt::Key_Hangup)) };
    QTest::newRow("phone key 1 ignored") << a0(0x80, 0x0D, "01") << 0x1000003ull << QStringList();
    // The year byte + 48: 0xE9 gives 0x19 (2025 at the main program).
    QTest::newRow("clock") << a0(0x80, 0x0E, "00e90c0e0a141e") << 3ull << QStringList{ core("19/34", "190c0e0a141e") };
    // 0x5004 adds state bits, 0x5005 removes them, and 8 is the headlight's bit. The off rows
    // start from state 0xb, in which that bit is set, so there is something to remove. Only data
    // 01 counts as on.
    QTest::newRow("headlight on") << a0(0x80, 0x1E, "01") << 3ull << QStringList{ "main 51007 1 0x5004 8" };
    QTest::newRow("headlight off") << a0(0x80, 0x1E, "00") << 0xbull << QStringList{ "main 51007 1 0x5005 8" };
    QTest::newRow("headlight 2 is off") << a0(0x80, 0x1E, "02") << 0xbull << QStringList{ "main 51007 1 0x5005 8" };
    // Each of the four bytes stands for one door, open only at 01. Bytes 0 and 2 are the front
    // doors with bits 1 and 2, which makes 3; bytes 1 and 3 are the rear doors with bits 4 and 8,
    // which makes 12. In 02ff0100 only byte 2 is 01, hence 2.
    QTest::newRow("doors front left and right") << a0(0x81, 0x00, "01000100") << 3ull
                                                << QStringList{ "Backsight event 51007 400 12 20506 3" };
    QTest::newRow("doors rear left and right") << a0(0x81, 0x00, "00010001") << 3ull
                                               << QStringList{ "Backsight event 51007 400 12 20506 12" };
    QTest::newRow("doors other values") << a0(0x81, 0x00, "02ff0100") << 3ull
                                        << QStringList{ "Backsight event 51007 400 12 20506 2" };
    // Only the pair 14 06 acts, as a press of code 0x17 with no release behind it; 14 05 in the
    // next row must do nothing.
    QTest::newRow("voice key") << a0(0x82, 0x00, "1406") << 3ull << QStringList{ core("19/33", "0117") };
    QTest::newRow("other screen report") << a0(0x82, 0x00, "1405") << 3ull << QStringList();
    QTest::newRow("unknown group") << a0(0x83, 0x05, "07") << 3ull << QStringList();
    QTest::newRow("unknown command") << a0(0x80, 0x7F, "07") << 3ull << QStringList();
    // No update was offered, so the box's agreement must not start one.
    QTest::newRow("update answer left alone") << a0(0x02, 0x02, "01") << 3ull << QStringList();
}

void tst_MCUAdapter_Orvan04::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, seen);
    QVERIFY(ensureStarted());
    // Set before the bytes are sent, since the phone rows depend on the state at the moment the
    // frame is decoded.
    app()->setTag(APP_TAG_APP_STATE, appState);
    // Joined into one text, so that a failure shows both sides in full; comparing the lists would
    // report only the first entry that differs.
    QCOMPARE(observe(bytes).join(QLatin1Char('\n')), seen.join(QLatin1Char('\n')));
}

// Press, repeat and release of the held key; a release without a held key,
// a new key while another is held, codes outside the table.
void tst_MCUAdapter_Orvan04::keys()
{
    QVERIFY(ensureStarted());
    // The box sends one code per frame and FF for "no key". Press, repeat and release are worked
    // out by the unit from the code it holds.
    auto boxKey = [](quint8 code) { return a0(0x80, 0x05, QByteArray(1, char(code))); };
    QCOMPARE(observe(boxKey(0xFF)), QStringList());
    QCOMPARE(observe(boxKey(0x07) + boxKey(0x07) + boxKey(0xFF)), QStringList({ key(1, 5), key(2, 5), key(3, 5) }));
    QCOMPARE(observe(boxKey(0xFF)), QStringList());
    // A new code while another is held gives a press of the new key and no release of the old one:
    // 17 is never released here. The second FF finds nothing held and is ignored.
    QCOMPARE(observe(boxKey(0x12) + boxKey(0x13) + boxKey(0x13) + boxKey(0xFF) + boxKey(0xFF)),
             QStringList({ key(1, 17), key(1, 18), key(2, 18), key(3, 18) }));
    const struct {
        quint8 box;
        int code;
    } table[] = { { 0x00, 1 }, { 0x01, 2 }, { 0x02, 3 }, { 0x03, 4 }, { 0x04, 12 }, { 0x06, 13 },
                  { 0x07, 5 }, { 0x0C, 7 }, { 0x0F, 6 }, { 0x12, 17 }, { 0x13, 18 } };
    // Each row ends with FF, so the next starts with no key held. Without it a neighbouring code
    // would still give a press, but the last release would be missing.
    for (const auto &row : table)
        QCOMPARE(observe(boxKey(row.box) + boxKey(0xFF)), QStringList({ key(1, row.code), key(3, row.code) }));
    // These codes lie in the gaps and beyond the end of the table. Nothing is held at this point,
    // so an empty result shows that they start no press.
    for (quint8 code : { 0x05, 0x08, 0x0D, 0x10, 0x14, 0xFE })
        QVERIFY2(observe(boxKey(code)).isEmpty(), qPrintable(QString::number(code, 16)));
}

// Press, move, release at the box's coordinates (low byte first); a
// release first is a release; other states change nothing.
void tst_MCUAdapter_Orvan04::touches()
{
    QVERIFY(ensureStarted());
    // The expected positions equal the sent ones, which this scenario states only for a window of
    // 800 x 480.
    if (ZovApplication::getAppWindowSize() != QSize(800, 480))
        QSKIP("a screen size other than the box's");
    // State 1 is a finger down, 0 a finger up. An x of 300 is 0x012C and goes out as 2C 01.
    auto touch = [](int state, int x, int y) {
        return a0(0x00, 0x09, QByteArray() + char(state) + char(x & 0xFF) + char(x >> 8) + char(y & 0xFF) + char(y >> 8));
    };
    QCOMPARE(observe(touch(0, 10, 20)), QStringList({ "touches release" }));
    // The second state 1 frame becomes a move because the finger is already down. State 2 is
    // dropped together with its position, so no jump to 5,5 may show up.
    QCOMPARE(observe(touch(1, 300, 200) + touch(1, 310, 260) + touch(2, 5, 5) + touch(0, 310, 260)),
             QStringList({ "touches press 300 200,move 310 260,release" }));
    // The far corner of the screen: after the release above, this is a press again and not a move.
    QCOMPARE(observe(touch(1, 799, 479)), QStringList({ "touches press 799 479" }));
}

// A frame shorter than its command reads is dropped with a log line; the
// whole frame acts.
void tst_MCUAdapter_Orvan04::shortFrames_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");

    // The data is hex text, decoded in shortFrames. Each row's whole data has a visible effect,
    // otherwise the last check there could not hold; the touch row is a release, which is reported
    // even with no finger down.
    QTest::newRow("touch") << 0x00 << 0x09 << QByteArray("0001000100");
    QTest::newRow("key") << 0x80 << 0x05 << QByteArray("07");
    QTest::newRow("play/pause") << 0x80 << 0x0C << QByteArray("01");
    QTest::newRow("phone key") << 0x80 << 0x0D << QByteArray("02");
    QTest::newRow("clock") << 0x80 << 0x0E << QByteArray("00e90c0e0a141e");
    QTest::newRow("previous/next") << 0x80 << 0x13 << QByteArray("01");
    QTest::newRow("headlight") << 0x80 << 0x1E << QByteArray("01");
    QTest::newRow("doors") << 0x81 << 0x00 << QByteArray("01000100");
    QTest::newRow("voice key") << 0x82 << 0x00 << QByteArray("1406");
}

void tst_MCUAdapter_Orvan04::shortFrames()
{
    QFETCH(int, group);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QVERIFY(ensureStarted());
    const QByteArray whole = QByteArray::fromHex(data);
    // Tries each length from no data up to one byte short. Length byte and sum are right for the
    // cut data, so the cutter accepts the frame and the decoder for the command has to notice the
    // gap. The four door bytes give n = 0 to 3.
    for (int n = 0; n < whole.size(); ++n) {
        const QString dropped = QString::asprintf(
                "MCUAdapter_Orvan04: dropped a frame of group 0x%02X command 0x%02X with %d data bytes", group,
                command, n);
        QCOMPARE(observe(a0(quint8(group), quint8(command), whole.left(n))), QStringList());
        QVERIFY2(LogCapture::contains(dropped), qPrintable(dropped));
    }
    // The counter-check: complete, the same frame does act, so the empty results above come from
    // the missing bytes.
    QVERIFY(!observe(a0(quint8(group), quint8(command), whole)).isEmpty());
    // The held key is let go again for the next row.
    if (group == 0x80 && command == 0x05)
        QCOMPARE(observe(a0(0x80, 0x05, "ff")), QStringList({ key(3, 5) }));
}

// What the plugin's events make the unit tell the box.
void tst_MCUAdapter_Orvan04::toTheBox()
{
    QVERIFY(ensureStarted());
    // Hands an event from the main program directly to the plugin. For a state change p1 is the
    // new state and p2 holds the bits that changed.
    auto toMcu = [](quint32 type, quint64 p1, quint64 p2) {
        ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZovEventType(type));
        event.setParams(p1, p2);
        app()->dispatchZovEvent(&event);
    };
    // Seven ids but four frames: an app that means nothing to the box must send nothing, not even
    // an empty frame.
    for (unsigned id : { 513u, 514u, 515u, 516u, 517u, 512u, 8u })
        toMcu(ZOV_EVENT_SHOW_APP, id, 0);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "80/06:01", "82/05:01", "80/0a:0c", "80/18:01" }));

    // Ten changes of the mode app give six frames. 0d comes three times in a row, so a source
    // equal to the last one is still sent again.
    for (unsigned modeApp : { 1u, 2u, 4u, 5u, 13u, 7u, 6u, 3u, 19u, 25u })
        emit app()->modeAppChanged(modeApp, 1);
    QCOMPARE(toBoxUntilMarker(),
             QStringList({ "80/0a:00", "80/0a:03", "80/0a:0d", "80/0a:0d", "80/0a:0d", "80/0a:02" }));

    // Each of the two call bits gives 0d:00 when it is set and 0d:02 when it is cleared. The last
    // three events, with both call bits changing at once or with other bits, add no frame.
    toMcu(ZOV_EVENT_APP_STATE, 0x1000003, 0x1000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x1000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x2000003, 0x2000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x2000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x3000003, 0x3000000);
    toMcu(ZOV_EVENT_APP_STATE, 0xb, 0x8);
    toMcu(ZOV_EVENT_APP_STATE, 0x8000003, 0x8000000);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "80/0d:00", "80/0d:02", "80/0d:00", "80/0d:02" }));
}

// The version text up to its first zero byte lands in "/tmp/mcu_version"
// as it came, quotes and the shell's characters included, and nothing runs;
// a length byte that does not fit the frame is ignored.
void tst_MCUAdapter_Orvan04::versionText()
{
    QVERIFY(ensureStarted());
    // Emptied here so that the check further down sees only programs called because of this text.
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1'; reboot; echo '$(touch /tmp/owned) `sync` \"x\" > /tmp/y";
    // "tail" stands behind the zero byte and must not reach the file.
    QVERIFY(m_pty.write(version(text + '\0' + "tail")));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), text + '\n');
    // Looked for both in the test root and on the real system, as a shell run by mistake would not
    // know about the root.
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/owned")));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
    // Empty text: an empty line.
    QCOMPARE(observe(version(QByteArray())), QStringList());
    // The version is sent again without observe, whose marker is a version too and has just
    // replaced the empty line in the file.
    QVERIFY(m_pty.write(version(QByteArray())));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("\n"));
}

// mcu-sim --box 4 plays the box: keys, touches, the clock, the doors and
// the headlight by name reach the unit, and it prints what the unit sends.
void tst_MCUAdapter_Orvan04::drivenBySimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("4"), QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator creates the terminal and links it to the port's path. The plugin must not load
    // before that, and start(false) leaves the link alone.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("recv 00/00 data=01 ok ready"), 10000);

    // What start-up left in the records is dropped, so that the lists below hold only what the
    // simulator's commands cause.
    app()->calls.clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    static_cast<void>(ZovTest::injectedTouches());
    // The version command comes last and marks the end, as in observe: once SIM-DONE is in the
    // file, all commands before it have been handled.
    sim.write("key enter\nkey enter press\nkey enter press\nkey release\ntap 100 200\nclock 2026-12-14 10:20:30\ndoors fl rr\n"
              "lights on\nnext\nversion SIM-DONE\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM-DONE\n"), 10000);
    QStringList frames;
    for (const QString &call : app()->calls) {
        // The prefix has 14 characters including its space; the rest is the package in hex.
        if (call.startsWith(QLatin1String("onRecvMessage ")))
            frames << call.mid(14);
    }
    // Builds the package the main program should have received. Group and command are decimal, the
    // data is hex.
    auto internal = [](quint8 command, const char *hex) {
        const QByteArray data = QByteArray::fromHex(hex);
        return QString::fromLatin1(
                makeProtocolPackage(0, 19, command, reinterpret_cast<const quint8 *>(data.constData()),
                                    quint8(data.size()))
                        .toHex());
    };
    // "key enter" is a press and a release; two "key enter press" are a press and a repeat, ended
    // by "key release". In the clock data 1a is 26 for 2026, followed by 12, 14, 10, 20 and 30.
    // The "next" command sends no package and is missing here.
    QCOMPARE(frames, QStringList({ internal(33, "0105"), internal(33, "0305"), internal(33, "0105"),
                                   internal(33, "0205"), internal(33, "0305"), internal(34, "1a0c0e0a141e") }));
    QCOMPARE(ZovTest::injectedTouches(), QStringList({ "press 100 200", "release" }));
    // fl has bit 1 and rr bit 8, together 9.
    QVERIFY(stubLines(QStringLiteral("Backsight event")).contains(QStringLiteral("Backsight event 51007 400 12 20506 9")));
    bool lights = false;
    for (const TestHostApp::Received &r : app()->received)
        lights |= r.p1 == APP_NOTIFY_ADD_APP_STATES && r.p2 == APP_STATE_HEADLIGHT;
    QVERIFY(lights);

    // The other direction: a change of the mode app has to reach the simulator as a frame it can
    // name.
    emit app()->modeAppChanged(APP_ID_MUSIC, APP_ID_MAIN);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("recv 80/0a data=03 ok source music"), 10000);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

namespace {

// The plugin owns the dialog and gives out no pointer, so it is searched among all widgets. Null
// means it has not been created yet. A closed dialog is still found, which is why callers also ask
// isVisible.
UpdateDialog *o4UpdateDialog()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<UpdateDialog *>(widget))
            return dialog;
    }
    return nullptr;
}

// Clicks as a user could: a button that is missing or not on screen gives false, because click
// would also work on a hidden one.
bool o4ClickUpdate(const char *button)
{
    UpdateDialog *dialog = o4UpdateDialog();
    auto *widget = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    widget->click();
    return true;
}

// Gives the label's text even while the dialog is hidden, and an empty string when there is no
// dialog or label.
QString o4DialogText()
{
    UpdateDialog *dialog = o4UpdateDialog();
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("txtContent")) : nullptr;
    return label ? label->text() : QString();
}

// Content that differs from block to block. i * 11 alone repeats after 256 bytes, so i / 512 is
// added: with seed 4, byte 0 is 4 and byte 1024 is 6. A block sent twice or in the wrong place
// therefore shows in the data.
QByteArray o4Firmware(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 11 + seed + i / 512);
    return bytes;
}

// CRC-16/XMODEM from a table of the 256 byte values, apart from the
// adapter's bit loop.
quint16 o4Crc(const QByteArray &data)
{
    static quint16 table[256];
    static bool built = false;
    if (!built) {
        for (int value = 0; value < 256; ++value) {
            // Each entry is the remainder of one byte shifted through 8 bits. For value 1 the bit
            // reaches the top after seven shifts and the eighth leaves 0x1021.
            quint16 crc = quint16(value << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = quint16((crc << 1) ^ ((crc & 0x8000) ? 0x1021 : 0));
            table[value] = crc;
        }
        built = true;
    }
    quint16 crc = 0;
    // Start value 0 and no final inversion. The table index is the high byte of the remainder
    // combined with the next data byte.
    for (char byte : data)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(byte)) & 0xFF]);
    return crc;
}

// One block as the box must see it: kind, number, 255 - number, padded data, CRC with the high
// byte first. Up to 128 bytes give 133 bytes on the line, more give 1029. Data over 1024 bytes is
// not allowed. Number 0 with empty data is the closing block.
QByteArray o4Block(quint8 number, QByteArray data)
{
    const int size = data.size() <= 128 ? 128 : 1024;
    // Padded before the CRC is taken, since the sum covers the zeros as well.
    data.append(QByteArray(size - data.size(), '\0'));
    const quint16 crc = o4Crc(data);
    QByteArray block(1, char(size == 128 ? 0x01 : 0x02));
    block.append(char(number)).append(char(255 - number)).append(data);
    return block.append(char(crc >> 8)).append(char(crc & 0xFF));
}

const char kC = 0x43;
const char kAck = 0x06;
const char kNak = 0x15;

} // namespace

// Puts the files on their slots and announces one disk. Size and seed come from slot and name, so
// block 0 already tells which file was taken: mcu_update.bin on slot 3 has 300 + 14 = 314 bytes.
bool tst_MCUAdapter_Orvan04::mountUpdate(const O4Files &files)
{
    // All slots are unbound and the old files deleted first, or a file from the previous row on a
    // higher slot could be offered instead.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot)
        FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), {});
    QDir(ZovTest::rootPath(QStringLiteral("/media"))).removeRecursively();
    for (const auto &file : files) {
        const QString disk = QStringLiteral("/media/disk%1/").arg(file.first);
        if (!ZovTest::writeFile(disk + QStringLiteral("flashwright4/") + file.second,
                                o4Firmware(100 * file.first + file.second.size(), file.first)))
            return false;
        FileSystemService::BindDiskPartitionPaths(DiskDeviceType(file.first), { ZovTest::rootPath(disk) });
    }
    // The announcement names the same disk whichever slots hold files; it only sets off the search
    // across the bound slots.
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    return true;
}

QByteArray tst_MCUAdapter_Orvan04::readBytes(int count)
{
    // Running out of time is not reported here. The result is then shorter than count and the
    // caller's comparison fails on it.
    static_cast<void>(QTest::qWaitFor([&] {
        m_rx += m_pty.drain();
        return m_rx.size() >= count;
    }, 10000));
    const QByteArray got = m_rx.left(count);
    m_rx.remove(0, got.size());
    return got;
}

// The box's answer to a byte: the next block, or a single byte.
QByteArray tst_MCUAdapter_Orvan04::exchange(char reply, int expected)
{
    // A failed write returns a text instead of bytes, which then appears in the comparison that
    // fails.
    if (!m_pty.write(QByteArray(1, reply)))
        return QByteArrayLiteral("pty write failed");
    return readBytes(expected);
}

// Whole transfers of files of several sizes in one run, each offered,
// agreed, sent in blocks of the right kind, number, padding and CRC, a NAK
// answered with the same bytes, EOT repeated on NAK, the closing block (also
// sent again on NAK), and the reboot requested once after the last ACK: each
// update starts again at block 0.
void tst_MCUAdapter_Orvan04::updateTransfer_data()
{
    // The sizes lie on both sides of the two block lengths. 1500 gives two blocks of 1024, the
    // second with 476 bytes of content; 3132 gives three of 1024 and a last one of 128 for the
    // remaining 60.
    QTest::addColumn<int>("size");
    QTest::newRow("under 128") << 100;
    QTest::newRow("exactly 128") << 128;
    QTest::newRow("between") << 700;
    QTest::newRow("exactly 1024") << 1024;
    QTest::newRow("1500") << 1500;
    QTest::newRow("several blocks") << 3 * 1024 + 60;
}

void tst_MCUAdapter_Orvan04::updateTransfer()
{
    QFETCH(int, size);
    QVERIFY(ensureStarted());
    const QByteArray file = o4Firmware(size, size & 0xFF);
    QDir(ZovTest::rootPath(QStringLiteral("/media"))).removeRecursively();
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/flashwright4/mcu_update.bin"), file));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QTRY_VERIFY(o4UpdateDialog() && o4UpdateDialog()->isVisible());
    QCOMPARE(o4DialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    // The dialog's texts as the product's skin colours them.
    qApp->setStyleSheet(QStringLiteral("#UpdateDialog QLabel{color:#f0f0f0;}"));
    if (size == 100)
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan04-update-question"));
    // nothing on the line before the user's OK
    QCOMPARE(toBoxUntilMarker(), QStringList());

    // Rows share the process and each one ends in a reboot request, so the count is compared with
    // its value at this point.
    const int reboots = RebootSystemRunCount();
    QVERIFY(o4ClickUpdate("btnOk"));
    // The handshake in A0 frames: the unit offers target 1 with 02/01, the box agrees with 02/02,
    // the unit confirms with 02/03. From then on the line carries bare transfer bytes.
    QCOMPARE(readFrames(1), QList<QByteArray>{ a0(0x02, 0x01, "01") });
    QVERIFY(m_pty.write(a0(0x02, 0x02, "01")));
    QCOMPARE(readFrames(1), QList<QByteArray>{ a0(0x02, 0x03, "01") });

    // Block 0 holds the name, a zero byte and the size in decimal digits. The rest of its 128
    // bytes is padding.
    QByteArray info = "mcu_update.bin";
    info.append('\0').append(QByteArray::number(size));
    QCOMPARE(exchange(kC, 133), o4Block(0, info));
    QVERIFY(m_pty.write(QByteArray(1, kAck)));
    int number = 1;
    for (int offset = 0; offset < size; offset += 1024, ++number) {
        const QByteArray expected = o4Block(quint8(number), file.mid(offset, 1024));
        // The receiver asks for block 1 with C after it has acknowledged block 0. From then on the
        // ACK of one block brings the next.
        QCOMPARE(exchange(number == 1 ? kC : kAck, expected.size()), expected);
        // a NAK: the same bytes again
        QCOMPARE(exchange(kNak, expected.size()), expected);
        if (number == 1 && size == 1500)
            DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan04-update-progress"));
    }
    // The last ACK brings EOT. A NAK repeats it and an ACK ends it, after which C asks for the
    // closing block.
    QCOMPARE(exchange(kAck, 1), QByteArray(1, 0x04));
    QCOMPARE(exchange(kNak, 1), QByteArray(1, 0x04));
    QVERIFY(m_pty.write(QByteArray(1, kAck)));
    // no third EOT: the next bytes are the closing block
    QCOMPARE(exchange(kC, 133), o4Block(0, QByteArray()));
    // a NAK of it: the closing block again, not another EOT
    QCOMPARE(exchange(kNak, 133), o4Block(0, QByteArray()));
    // The request may come only after the closing block is acknowledged. Before that the box might
    // still want it again.
    QCOMPARE(RebootSystemRunCount(), reboots);
    QVERIFY(m_pty.write(QByteArray(1, kAck)));
    QTRY_COMPARE(RebootSystemRunCount(), reboots + 1);
    QVERIFY(!o4UpdateDialog()->isVisible());
    // the box's frames are decoded again
    QCOMPARE(observe(a0(0x80, 0x05, "07") + a0(0x80, 0x05, "ff")), QStringList({ key(1, 5), key(3, 5) }));
    // Checked again after more traffic, so that a second, late request would be noticed.
    QCOMPARE(RebootSystemRunCount(), reboots + 1);
}

// Which file is offered: target 1 before 2, the highest disk slot; another
// disk neither asks again nor stops the transfer; then the disk goes, or the
// file is cut short after block 0 gave its size: failure 2, box frames
// decoded again, and nothing more sent.
void tst_MCUAdapter_Orvan04::updateChoice_data()
{
    QTest::addColumn<O4Files>("files");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("cut");
    const QString one = QStringLiteral("mcu_update.bin");
    const QString two = QStringLiteral("mcu_update_02.bin");
    // A file's target counts before its slot: target 1 on slot 2 wins over target 2 on slot 6.
    // Among equal targets the highest slot wins, so of 3, 5 and 1 it is 5.
    QTest::newRow("target 1 over 2") << O4Files{ { 3, two }, { 3, one } } << 1 << 3 << false;
    QTest::newRow("target 2 alone") << O4Files{ { 4, two } } << 2 << 4 << false;
    QTest::newRow("highest slot") << O4Files{ { 3, one }, { 5, one }, { 1, one } } << 1 << 5 << false;
    QTest::newRow("target 1 on a lower slot") << O4Files{ { 2, one }, { 6, two } } << 1 << 2 << false;
    QTest::newRow("file cut after block 0") << O4Files{ { 3, one } } << 1 << 3 << true;
}

void tst_MCUAdapter_Orvan04::updateChoice()
{
    QFETCH(O4Files, files);
    QFETCH(int, target);
    QFETCH(int, slot);
    QFETCH(bool, cut);
    QVERIFY(ensureStarted());
    QVERIFY(mountUpdate(files));
    QTRY_VERIFY(o4UpdateDialog() && o4UpdateDialog()->isVisible());
    QVERIFY(o4ClickUpdate("btnOk"));
    // The target number is the data byte of all three handshake frames.
    const QByteArray t(1, char(target));
    QCOMPARE(readFrames(1), QList<QByteArray>{ a0(0x02, 0x01, t) });
    QVERIFY(m_pty.write(a0(0x02, 0x02, t)));
    QCOMPARE(readFrames(1), QList<QByteArray>{ a0(0x02, 0x03, t) });
    const QString name = target == 1 ? QStringLiteral("mcu_update.bin") : QStringLiteral("mcu_update_02.bin");
    QByteArray info = name.toLatin1();
    // The same formula as in mountUpdate, so a file taken from another slot would show here by its
    // size.
    info.append('\0').append(QByteArray::number(100 * slot + name.size()));
    QCOMPARE(exchange(kC, 133), o4Block(0, info));
    const QString path = QStringLiteral("/media/disk%1/flashwright4/").arg(slot) + name;
    if (cut) {
        // 200 of the announced bytes left: no block, no EOT, no reboot
        const int reboots = RebootSystemRunCount();
        // Cut after block 0 went out, so the promise of 314 bytes no longer holds. The read for
        // block 1 starts at 0 and gets 200.
        QVERIFY(QFile(ZovTest::rootPath(path)).resize(200));
        QVERIFY(m_pty.write(QByteArray(1, kC)));
        QTRY_COMPARE(o4DialogText(), QStringLiteral("Read upgrade file failed!"));
        QVERIFY(LogCapture::anyContains(QStringLiteral("update file changed: \"%1\" read 200 bytes of %2 at 0")
                                                .arg(ZovTest::rootPath(path))
                                                .arg(100 * slot + name.size())));
        // The transfer is over, so C and ACK are again just bytes before a frame, which the cutter
        // skips; only the key acts.
        QCOMPARE(observe(QByteArray(1, kC) + QByteArray(1, kAck) + a0(0x80, 0x05, "0c") + a0(0x80, 0x05, "ff")),
                 QStringList({ key(1, 7), key(3, 7) }));
        QCOMPARE(toBoxUntilMarker(), QStringList());
        QCOMPARE(RebootSystemRunCount(), reboots);
        // Hidden by hand, because the next row waits for a visible dialog and would accept this
        // one left over.
        o4UpdateDialog()->setVisible(false);
        return;
    }
    // The files of these rows have between 214 and 517 bytes, so one 1024 block holds all of the
    // content and the next ACK already brings EOT.
    QCOMPARE(exchange(kC, 1029), o4Block(1, o4Firmware(100 * slot + name.size(), slot).left(1024)));

    // another disk comes and goes meanwhile: no new question, the transfer
    // runs on to its EOT
    const QString progress = o4DialogText();
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 1);
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 0);
    QCOMPARE(o4DialogText(), progress);
    QCOMPARE(exchange(kAck, 1), QByteArray(1, 0x04));

    // the disk goes
    QDir(ZovTest::rootPath(QStringLiteral("/media"))).removeRecursively();
    // The files are deleted before the removal is announced, so that the unit finds the path gone
    // when it looks.
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
    QCOMPARE(o4DialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(LogCapture::contains(QStringLiteral("update file removed: \"%1\"").arg(ZovTest::rootPath(path))));
    // a late ACK and the box's frames: decoded as frames, nothing sent
    QCOMPARE(observe(QByteArray(1, kAck) + a0(0x80, 0x05, "0c") + a0(0x80, 0x05, "ff")),
             QStringList({ key(1, 7), key(3, 7) }));
    QCOMPARE(toBoxUntilMarker(), QStringList());
    o4UpdateDialog()->setVisible(false);
}

// Asked, never started unasked: a marker beside the file opens the question
// only; a declined offer clears the path (the box's agreement then starts
// nothing); an empty file is refused at OK with failure 2.
void tst_MCUAdapter_Orvan04::updateAsked()
{
    QVERIFY(ensureStarted());
    // A file for target 2, so the agreement sent later in this scenario carries 02.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/flashwright4/mcu_update_02.bin"), o4Firmware(300, 9)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/flashwright4/autoupdate"), "1\n"));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QTRY_VERIFY(o4UpdateDialog() && o4UpdateDialog()->isVisible());
    QCOMPARE(o4DialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(LogCapture::contains(QStringLiteral("autoupdate beside the update file: waiting for the user")));
    QCOMPARE(toBoxUntilMarker(), QStringList());

    // Cancel only hides the dialog; the file stays on the disk and can be offered again at the
    // next announcement.
    QVERIFY(o4ClickUpdate("btnCancel"));
    QVERIFY(!o4UpdateDialog()->isVisible());
    const QString path = ZovTest::rootPath(QStringLiteral("/media/usb1/flashwright4/mcu_update_02.bin"));
    QVERIFY(LogCapture::contains(QStringLiteral("update declined: \"%1\"").arg(path)));
    // the box agreeing anyway: ignored, its frames still decoded
    QCOMPARE(observe(a0(0x02, 0x02, "02") + QByteArray(1, kC) + a0(0x80, 0x05, "00") + a0(0x80, 0x05, "ff")),
             QStringList({ key(1, 1), key(3, 1) }));
    QCOMPARE(toBoxUntilMarker(), QStringList());

    // an empty file: refused at OK, nothing offered
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/flashwright4/mcu_update_02.bin"), QByteArray()));
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QTRY_VERIFY(o4UpdateDialog()->isVisible());
    QVERIFY(o4ClickUpdate("btnOk"));
    QCOMPARE(o4DialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(LogCapture::contains(QStringLiteral("update file refused: \"%1\" size 0").arg(path)));
    QCOMPARE(toBoxUntilMarker(), QStringList());
    o4UpdateDialog()->setVisible(false);
}

// The simulator as the box's YModem receiver: the file it writes is the
// source, byte for byte; a block it NAKs is sent again.
void tst_MCUAdapter_Orvan04::updateWithSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    const QString out = ZovTest::rootPath(QStringLiteral("/box-image.bin"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("4"), QStringLiteral("--update-out"), out,
                          QStringLiteral("--link"), port, QStringLiteral("--stay"), QStringLiteral("--delay"),
                          QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains(" ready\n"), 10000);
    // Ordered before the update is offered, so that the simulator already knows it has to refuse
    // block 3 once.
    sim.write("update nak 3\n");

    // 9293 bytes: nine full blocks and a tenth for the last 77 bytes, which explains the 10 blocks
    // in the message below.
    const QByteArray file = o4Firmware(9 * 1024 + 77, 4);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/sd/flashwright4/mcu_update.bin"), file));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(QStringLiteral("/media/sd/")) });
    const int reboots = RebootSystemRunCount();
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    QTRY_VERIFY(o4UpdateDialog() && o4UpdateDialog()->isVisible());
    QVERIFY(o4ClickUpdate("btnOk"));
    const QByteArray done = QByteArray("ymodem: done mcu_update.bin ") + QByteArray::number(file.size())
            + " bytes in 10 blocks, written to " + out.toLocal8Bit() + "\n";
    // On a timeout the end of the simulator's output is shown, which tells at which block the
    // transfer stopped.
    QTRY_VERIFY2_WITH_TIMEOUT(simOutput.contains(done), simOutput.right(600).constData(), 60000);
    // Equal to the last byte, so the padding of the tenth block has been cut off by the size from
    // block 0.
    QCOMPARE(ZovTest::readFile(QStringLiteral("/box-image.bin")), file);
    QVERIFY(simOutput.contains("ymodem: NAK block 3 on request\n"));
    // Block 3 was received twice, once refused and once accepted, and still counts once among the
    // 10.
    QCOMPARE(simOutput.count("ymodem: block 3 1024 crc "), 2);
    QTRY_COMPARE(RebootSystemRunCount(), reboots + 1);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()))
        return 1;
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Created after the application and so destroyed before it; its terminal, log capture and
    // event filter go while the application still exists.
    tst_MCUAdapter_Orvan04 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan04.moc"
