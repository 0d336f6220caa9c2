/*
 * Checks one MCU adapter in both directions over a pseudo-terminal: frames written to the port
 * must turn into events, overlay contents, log lines or program runs, and events dispatched to the
 * plugin must turn into frames read back from it. A test first writes the configuration it needs,
 * then start() sets the tags and loads the plugin, and the start-up frames have to be read before
 * anything else is compared. observe() sends frames and gathers what the unit did with them, while
 * toBoxUntilMarker() gathers what the unit sent. The loaded adapter keeps its state from one data
 * row to the next, so the order of the rows is part of the tests.
 */
#include "ClimateOverlay.h"
#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "SettingPages.h"
#include "SettingTestRoot.h"
#include "StatusBar.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "MarkingTranslator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <termios.h>

// The product libPelmora with McuType 16 in a test root: the decoder box is
// a pseudo-terminal at "/dev/ttyS2", the settings app the real libSetting,
// the launcher (10), the reversing camera (12) and the DVR views (25)
// recording stubs. One scenario per process: the adapter lives as long as
// the process.
class tst_MCUAdapter_ZovDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp();
    void startUpWithoutItems();
    void pickAndCancel();
    void everyItemType();
    void languageChange();
    void decoding_data();
    void decoding();
    void climate_data();
    void climate();
    void shortFrames_data();
    void shortFrames();
    void toTheBox();
    void dataSet_data();
    void dataSet();
    void versionText();
    void drivenBySimulator();

private:
    // The cast is unchecked: the application instance has to be a TestHostApp, whose calls and
    // received lists observe() reads.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // Pass false when something else provides "/dev/ttyS2", as the simulator does in
    // drivenBySimulator().
    bool start(bool linkPort = true);
    bool ensureStarted();
    // The internal frames the box got until count of them arrived.
    QList<QByteArray> readFrames(int count) const
    {
        // The length byte at offset 4 counts the data alone; five bytes stand before the data and
        // two after it. A frame with one data byte is therefore 8 bytes long.
        const auto size = [](const QByteArray &b, int start) { return quint8(b.at(start + 4)) + 7; };
        return readMcuFrames(m_pty, count, 7, size).frames;
    }
    // The same without the ready frames (19/89), as "cmd:data" of group 22.
    static QStringList toBox(const QList<QByteArray> &frames);
    QStringList toBoxUntilMarker() const;
    // What the unit did with the frames (see tst_MCUAdapter_Orvan26): "core
    // G/C DATA" frames handed to the main program, "main TYPE SOURCE CODE
    // VALUE" events the main program got, "app TYPE SOURCE->TARGET P1 P2"
    // events to other apps, the stub plugins' lines, "run PROGRAM ARGS" for
    // the fakes; a version frame behind them marks the end.
    QStringList observe(const QByteArray &frames);
    QStringList settingsPages() const { return SettingPages::titles(); }
    QListView *carSettingView() const { return SettingPages::carSettingView(); }
    QStringList rows() const { return SettingPages::carSettingRows(SettingPages::Icons::Ignored); }
    QStringList stubLines(const QString &prefix) const;
    static QString overlayState();

    // Bytes a test leaves unread stay here for the next read, so each check has to consume the
    // frames caused by the step before it.
    PtyPair m_pty;
    LogCapture m_log;
    McuEventLog m_eventLog{ APP_ID_MCU };
};

namespace {

// Builds a whole frame from its data. The length is cast to one byte, so data must not exceed 255
// bytes.
QByteArray internal(quint8 group, quint8 command, const QByteArray &data)
{
    return makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

// Group 22 carries the box's own commands; the data is written as hex digits, and an empty string
// gives a frame without data.
QByteArray box(quint8 command, const char *hex)
{
    return internal(22, command, QByteArray::fromHex(hex));
}

// Group 19 is the system group, used here for car signals, the clock and other frames that do not
// belong to the box's own commands.
QByteArray sys(quint8 command, const char *hex)
{
    return internal(19, command, QByteArray::fromHex(hex));
}

// The line the camera stub logs for a notice, with code and value in decimal: 0x501D appears as
// 20509. Extra fields in "more" bring their own two leading blanks. The source is 401 unless
// given; the door notice comes from 400.
QString camera(quint64 code, quint64 value, const QString &more = QString(), int source = 401)
{
    return QStringLiteral("Backsight event 51007 %1 12 %2 %3%4").arg(source).arg(code).arg(value).arg(more);
}

} // namespace

// Runs before any test starts the plugin, so the libraries, the stubs and the window are in place
// when start() loads it. The product id is written for everyItemType alone, recognised by its name
// on the command line.
void tst_MCUAdapter_ZovDecoder::initTestCase()
{
    // The product file is read once, on first use: written before anything starts.
    if (QCoreApplication::arguments().contains(QStringLiteral("everyItemType")))
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "ProductId=Orvan-L4B\n"));
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    for (const char *stub : { "Backsight", "Launcher", "Roadglass", "Kanvio", "ZovSound" })
        QVERIFY(ZovTest::installPlugin(QString::fromLatin1(stub)));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    // QFile::copy() does not overwrite, so a library left from an earlier run has to go first or
    // the copy fails.
    QFile::remove(to);
    QVERIFY(QFile::copy(ZovTest::pluginPath("/libPelmora.so"), to));
    // Settings are written to disk after a delay, which is why pickAndCancel() waits for
    // carsetting.ini instead of reading it at once.
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

// Loads the plugin after everything it depends on is set. FactoryConfig.ini has to be written
// before this call, since the items and their defaults are sent during start-up.
bool tst_MCUAdapter_ZovDecoder::start(bool linkPort)
{
    // The port must exist under its name before the plugin loads; a failed link ends the start
    // here instead of in a later timeout.
    if (linkPort && !m_pty.link(QStringLiteral("/dev/ttyS2")))
        return false;
    app()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // The tags go in before loadPlugin(): type 16 is what makes the unit choose this adapter, as
    // the log line checked in startUp() shows.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, 16);
    // Installed ahead of the load so that events sent while the plugin starts are recorded too.
    app()->installEventFilter(&m_eventLog);
    return app()->loadPlugin(APP_ID_MCU);
}

// Turns frames into short texts that can be compared as a list. Group 22 is left out of the text,
// so "160:00" is command 160 with one zero byte, while another group shows as
// "group/command:data".
QStringList tst_MCUAdapter_ZovDecoder::toBox(const QList<QByteArray> &frames)
{
    QStringList commands;
    for (const QByteArray &frame : frames) {
        // The size test comes first because the header bytes are indexed below. A broken frame
        // stays in the list as "bad" with its hex bytes, so it fails the comparison instead of
        // vanishing.
        if (frame.size() < 7 || !ZovFrameView(frame).isValid()) {
            commands << QStringLiteral("bad ") + QString::fromLatin1(frame.toHex());
            continue;
        }
        const quint8 group = quint8(frame.at(2));
        const quint8 command = quint8(frame.at(3));
        // Ready frames arrive spread among the others; without them the remaining order is fixed.
        // A test that wants to count them has to look at the raw frames, as startUp() does.
        if (group == 19 && command == 0x59)
            continue;
        const QString data = QString::fromLatin1(frame.mid(5, quint8(frame.at(4))).toHex());
        commands << (group == 22 ? QStringLiteral("%1:%2").arg(command).arg(data)
                                 : QStringLiteral("%1/%2:%3").arg(group).arg(command).arg(data));
    }
    return commands;
}

// Collects what the unit sent up to a marker, without knowing the number of frames beforehand.
// This makes silence testable: an empty list means that no frame but ready frames came.
QStringList tst_MCUAdapter_ZovDecoder::toBoxUntilMarker() const
{
    QByteArray bytes = ::lineUntilMarker(m_pty);
    QList<QByteArray> frames;
    // Cuts the byte run into frames by their length bytes. The first size test keeps at(4) inside
    // the array, the second stops at a frame whose end has not come.
    while (bytes.size() >= 7 && bytes.size() >= quint8(bytes.at(4)) + 7) {
        const int size = quint8(bytes.at(4)) + 7;
        frames << bytes.left(size);
        bytes.remove(0, size);
    }
    // A remainder that is no whole frame is kept as a last entry, so toBox() reports it as "bad"
    // or by its odd content.
    if (!bytes.isEmpty())
        frames << bytes;
    return toBox(frames);
}

// Called at the top of each data row, but only the first call in a process loads the plugin. It
// also reads the start-up frames away, so later reads begin with the answer to the row's own step.
bool tst_MCUAdapter_ZovDecoder::ensureStarted()
{
    if (app()->isPluginLoaded(APP_ID_MCU))
        return true;
    if (!start())
        return false;
    // 160, 112 twice, 155 and the three ready frames.
    return readFrames(7).size() == 7;
}

QStringList tst_MCUAdapter_ZovDecoder::stubLines(const QString &prefix) const
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            lines << line.trimmed();
    }
    return lines;
}

// Puts the overlay into one line, such as "on ac=on air=nei dir=dir5 fan=fengliang3
// 22.5°C|23.0°C", and adds " not shown" when its contents are set but it is not on screen. Without
// an overlay the result is "none".
QString tst_MCUAdapter_ZovDecoder::overlayState()
{
    const ClimateOverlay o = ClimateOverlay::read();
    if (!o.exists)
        return QStringLiteral("none");
    return QStringLiteral("%1 ac=%2 air=%3 dir=%4 fan=%5 %6|%7%8")
            .arg(o.on ? QStringLiteral("on") : QStringLiteral("off"), o.acOn ? QStringLiteral("on") : QStringLiteral("off"))
            .arg(o.circulation, o.mode, o.fan, o.left, o.right)
            .arg(o.shown ? QString() : QStringLiteral(" not shown"));
}

// The result is grouped by recorder, not by time: core calls, main program events, events to other
// apps, stub lines, then program runs. An expected list has to follow that order even where the
// unit acts in another.
QStringList tst_MCUAdapter_ZovDecoder::observe(const QByteArray &frames)
{
    // All recorders are emptied first, so the result holds nothing from start-up or an earlier
    // row.
    app()->calls.clear();
    app()->received.clear();
    m_eventLog.events.clear();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    const QByteArray mark = nextVersionMark();
    // The version frame goes out behind the tested frames, so once its mark is seen the frames
    // before it have been handled. On failure the message becomes the only entry, which then shows
    // up in the caller's comparison.
    const QString failed = writeUntilVersion(m_pty, frames + internal(19, 50, mark), mark);
    if (!failed.isEmpty())
        return { failed };
    // Posted events (the calibration request) are delivered by now too.
    QCoreApplication::sendPostedEvents();

    QStringList seen = coreLines(app()->calls);
    for (const TestHostApp::Received &r : app()->received) {
        // Events from other senders reach the main program as well; they are not the adapter's
        // doing and would make the lists unstable.
        if (r.source == APP_ID_MCU || r.source == APP_ID_MAIN)
            seen << QStringLiteral("main %1 %2 0x%3 %4").arg(r.type).arg(r.source).arg(r.p1, 0, 16).arg(r.p2);
    }
    seen << m_eventLog.events;
    // The sound processor's lines are the settings app's business.
    for (const QString &line : ZovTest::stubLog()) {
        // A stub's "create" line tells that it was loaded, which depends on what ran before and
        // not on the frames sent.
        if (!line.endsWith(QLatin1String(" create")) && !line.startsWith(QLatin1String("ZovSound ")))
            seen << line.trimmed();
    }
    for (const QStringList &call : ZovTest::fakeCalls())
        seen << QStringLiteral("run ") + call.join(QLatin1Char(' '));
    return seen;
}

// Items from SettingItemTypes with a default and an id outside the table:
// the ready frames, 160, every item in list order (seconds for the time
// items), 112 twice, 155 low byte first; the icons of the sub-apps whose
// items are listed; the track angle, then the notices of items 147 and 148.
void tst_MCUAdapter_ZovDecoder::startUp()
{
    // "word" is no number and must yield no frame, whereas 0xC0 is a number outside the table and
    // is still sent. Items without a default, here 0x87, 0x93 and 0xC0, start at 0.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x84, 0x85, 0x87, 0x88, word, 0x93, 0x94, 0xC0\n"
                               "CarSetDefValue=0x84=2, 0x85=1, 0x88=3, 0x94=1\nCarTrackImgMaxAngle=35\n"));
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_ZovDecoder 16")));
    termios tio;
    // On Linux the master side of a pseudo-terminal reports the settings made on the other side,
    // so this reads the speed and format the plugin chose: 8 data bits, no parity, one stop bit.
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    // 160, eight items, 112 twice, 155 and three ready frames make 14.
    const QList<QByteArray> frames = readFrames(14);
    QCOMPARE(frames.size(), 14);
    QCOMPARE(frames.first().toHex(' '), internal(19, 0x59, QByteArray::fromHex("0200")).toHex(' '));
    // Counted on the raw frames because toBox() leaves the ready frames out.
    int ready = 0;
    for (const QByteArray &frame : frames)
        ready += frame == internal(19, 0x59, QByteArray::fromHex("0200"));
    QCOMPARE(ready, 3);
    // The settings app keeps the MCU setup bytes: whatever they are, low byte first.
    const quint32 setup = app()->getTag(APP_TAG_MCU_SETUP).toUInt();
    // With equal outer bytes a reversed byte order could pass unnoticed, so the value has to be
    // one that tells the two orders apart.
    QVERIFY(setup >> 24 != (setup & 0xFF));
    const QString setupBytes = QStringLiteral("155:%1%2%3%4").arg(setup & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((setup >> 8) & 0xFF, 2, 16, QLatin1Char('0')).arg((setup >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg(setup >> 24, 2, 16, QLatin1Char('0'));
    // A time item is stored as a choice and sent as seconds in steps of five: default 2 of item
    // 132 goes out as 0a, default 3 of item 136 as 0f.
    QCOMPARE(toBox(frames), QStringList({ "160:00", "132:0a", "133:05", "135:00", "136:0f", "147:00", "148:01",
                                          "192:00", "112:", "112:", setupBytes }));
    QCOMPARE(stubLines(QStringLiteral("Backsight event 51007")),
             QStringList({ camera(0x5025, 35), camera(0x501E, 0), camera(0x501D, 1) }));
    QTRY_COMPARE(stubLines(QStringLiteral("Launcher event 51013")),
                 QStringList({ "Launcher event 51013 401 10 514 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png",
                               "Launcher event 51013 401 10 515 0 :/launcher/avin_di_n.png,:/launcher/avin_di_h.png",
                               "Launcher event 51013 401 10 513 0 :/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png" }));
    QCOMPARE(AppTitleFromAppId(514), QStringLiteral("Front View"));
    QCOMPARE(AppTitleFromAppId(515), QStringLiteral("Right View"));
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    // The last row belongs to item 192, which has neither a title nor a choice text but keeps its
    // place in the list.
    QCOMPARE(rows(), QStringList({ "Starting front view | 10S", "Steering front view | 5S",
                                   "Dedicated right view | Off", "Front view after right view | 15S",
                                   "Reverse track | Off", "Reverse radar | On", " | " }));
    // No more ready frames after the third.
    QVERIFY(ZovTest::passTimers(700));
    QCOMPARE(toBoxUntilMarker(), QStringList());
}

// Without items: no page, no item frame, no entry icons but 513; the
// right-hand frame still goes; product Orvan-L0 runs at 4800 baud.
void tst_MCUAdapter_ZovDecoder::startUpWithoutItems()
{
    // This one setting shows in the data of command 160, which is 01 here and 00 in the other
    // tests.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "RightHandCarDriver=1\n"));
    app()->setTag(APP_TAG_PRODUCT_ID, QStringLiteral("Orvan-L0"));
    QVERIFY(start());
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B4800));
    // The same frames as in startUp() less the items: 160, 112 twice, 155 and three ready frames.
    const QList<QByteArray> frames = readFrames(7);
    QCOMPARE(toBox(frames).mid(0, 3), QStringList({ "160:01", "112:", "112:" }));
    QVERIFY(toBox(frames).value(3).startsWith(QLatin1String("155:")));
    QTRY_COMPARE(stubLines(QStringLiteral("Launcher event 51013")),
                 QStringList({ "Launcher event 51013 401 10 513 0 :/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png" }));
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    // Without CarTrackImgMaxAngle the track angle is 40, the figure behind the steering values in
    // decoding_data().
    QCOMPARE(stubLines(QStringLiteral("Backsight event 51007")), QStringList({ camera(0x5025, 40) }));
    // The box asks for everything again: still only 160.
    QCOMPARE(observe(box(23, "")), QStringList());
    QCOMPARE(toBoxUntilMarker(), QStringList({ "160:01" }));
}

// The list view's clicks reach the adapter: a pick is stored and sent (time
// items in seconds, 147 with its notice); Cancel sends nothing.
void tst_MCUAdapter_ZovDecoder::pickAndCancel()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x86, 0x93\n"));
    QVERIFY(start());
    // Two items on top of the seven frames sent without any. They have to be read here, or they
    // would turn up in the comparison after the picks.
    QCOMPARE(readFrames(9).size(), 9);
    QListView *view = carSettingView();
    QVERIFY(view);
    ZovTest::clearStubLog();

    // The answer is arranged before the click that opens the dialog. Choice 6 of a time item
    // stands for 30 seconds, hence 1e on the wire.
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_ZovDecoder_options"), 6);
    emit view->clicked(view->model()->index(0, 0));
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_ZovDecoder_options"), 1);
    emit view->clicked(view->model()->index(1, 0));
    ZovTest::answerOptionDialog(this, QStringLiteral("MCUAdapter_ZovDecoder_options"), -1);
    emit view->clicked(view->model()->index(0, 0));
    // Two frames for three clicks: the cancelled dialog on row 0 adds none and leaves its 30
    // seconds in place.
    QCOMPARE(toBoxUntilMarker(), QStringList({ "134:1e", "147:01" }));
    QCOMPARE(rows(), QStringList({ "Reversing front view | 30S", "Reverse track | On" }));
    QCOMPARE(stubLines(QStringLiteral("Backsight event 51007")), QStringList({ camera(0x501E, 1) }));
    // The file keeps the index of the choice, 6, and not the 30 seconds sent to the box.
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")),
                 QByteArray("[General]\nSetItem134=6\nSetItem147=1\n"));
}

// The box, camera and mirror items with their defaults: the values on the
// wire and the rows; an Orvan-L4 product offers three choices for the side
// view; the option dialogs list the item's choices.
void tst_MCUAdapter_ZovDecoder::everyItemType()
{
    // Every item gets a default other than 0, so a default that is ignored or given to the wrong
    // item shows up both on the wire and in the rows.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x80, 0x81, 0x82, 0x83, 0x87, 0x89, 0x8A, 0x90, 0x91, 0x92\n"
                               "CarSetDefValue=0x80=7, 0x81=1, 0x82=5, 0x83=3, 0x87=2, 0x89=1, 0x8A=2, 0x90=3, "
                               "0x91=1, 0x92=2\n"));
    QVERIFY(start());
    const QList<QByteArray> frames = readFrames(17);
    QCOMPARE(frames.size(), 17);
    // The first 11 entries are 160 and the ten items, in the order in which the configuration
    // lists them.
    QCOMPARE(toBox(frames).mid(0, 11), QStringList({ "160:00", "128:07", "129:01", "130:05", "131:03", "135:02",
                                                     "137:01", "138:02", "144:03", "145:01", "146:02" }));
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    // The first three items show their value plus one: 7 is sent as 07 and shown as 8.
    QCOMPARE(rows(), QStringList({ "Car type | 8", "Display type | 2", "Sound type | 6",
                                   "Reverse camera | AfterMarket 360", "Dedicated right view | 12V Active",
                                   "Rear video format | VGA", "Reverse condition | Gear Position",
                                   "Front view mirror | Horizontal and vertical", "Right view mirror | Horizontal",
                                   "Rear view mirror | Vertical" }));

    QListView *view = carSettingView();
    QVERIFY(view);
    struct Pick { int row; int option; const char *wire; QStringList options; };
    // Each entry names a row of the list, the choice to take, the frame it must cause and the
    // complete choices offered. Positions count from 0, so choice 2 of the car type is the text
    // "3".
    const Pick picks[] = {
        { 0, 2, "128:02", { "1", "2", "3", "4", "5", "6", "7", "8" } },
        { 3, 1, "131:01", { "None", "AfterMarket Camera", "OE Camera", "AfterMarket 360" } },
        { 4, 1, "135:01", { "Off", "CAN Active", "12V Active" } },
        { 5, 0, "137:00", { "CVBS", "VGA" } },
        { 6, 1, "138:01", { "Parking Key", "Reverse State", "Gear Position" } },
        { 9, 0, "146:00", { "Off", "Horizontal", "Vertical", "Horizontal and vertical" } },
    };
    const QString dialogName = QStringLiteral("MCUAdapter_ZovDecoder_options");
    for (const Pick &pick : picks) {
        // Filled by reference from the callback while the dialog exists, so the dialog has to be
        // answered within the same pass of the loop.
        QStringList offered;
        ZovTest::answerOptionDialog(this, dialogName, pick.option, [&offered, dialogName] {
            auto *dialog = ZovWindowManager::instance()->findChild<ZovDialog *>(dialogName);
            const QAbstractItemModel *model = dialog->findChild<QListView *>()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                offered << model->index(row, 0).data().toString();
        });
        emit view->clicked(view->model()->index(pick.row, 0));
        QCOMPARE(toBoxUntilMarker(), QStringList{ QString::fromLatin1(pick.wire) });
        QCOMPARE(offered, pick.options);
    }
    // Rows 3 to 6 must show the new choices and not the defaults they started with.
    QCOMPARE(rows().mid(3, 4), QStringList({ "Reverse camera | AfterMarket Camera", "Dedicated right view | CAN Active",
                                             "Rear video format | CVBS", "Reverse condition | Reverse State" }));
}

// A language change retitles the page, the rows and the view apps; digits
// and seconds stay as they are; nothing goes to the box.
void tst_MCUAdapter_ZovDecoder::languageChange()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x80, 0x83, 0x84, 0x90\nCarSetDefValue=0x80=2, 0x84=1\n"));
    QVERIFY(start());
    QCOMPARE(readFrames(11).size(), 11);
    // The old title has to be there first; otherwise its absence further down would prove nothing.
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));

    // Puts "DE " in front of texts of this one context, so a text without the mark did not pass
    // through the translation.
    MarkingTranslator translator(QStringLiteral("DE "), { "MCUAdapter_ZovDecoder" });
    QCoreApplication::installTranslator(&translator);
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_RETRANSLATE, 0);
    app()->dispatchZovEvent(&event);

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("DE Car Setting")));
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "DE Car type | 3", "DE Reverse camera | DE None", "DE Starting front view | 5S",
                                   "DE Front view mirror | DE Off" }));
    QCOMPARE(AppTitleFromAppId(514), QStringLiteral("DE Front View"));
    QCOMPARE(AppTitleFromAppId(515), QStringLiteral("DE Right View"));
    QCOMPARE(toBoxUntilMarker(), QStringList());
    QCoreApplication::removeTranslator(&translator);
}

// The box's frames in, in order in one process (ranges, the volume byte and
// the headlight state carry from row to row).
void tst_MCUAdapter_ZovDecoder::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The app state in force when the frames arrive. Bit 3 (0x8) is the headlight, which decides
    // whether a car signal frame counts as a change.
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("seen");

    const QString radarOn = camera(0x501D, 0);
    const QString trackOn = camera(0x501E, 0);
    // Before the ranges: no radar, no angle.
    QTest::newRow("radar before the ranges") << box(16, "0001050a00000000") << 0ull << QStringList();
    // Without a known steering maximum there is nothing to scale against, so the frame is left
    // without a notice. The row has to stay ahead of "ranges".
    QTest::newRow("steering before the ranges") << box(17, "000200") << 0ull << QStringList();
    // Radar range 10 (d1 - d0 + 1), steering maximum 0x0400; the notices of
    // items 148 and 147 follow.
    QTest::newRow("ranges") << box(18, "00090400") << 0ull << QStringList{ radarOn, trackOn };
    // With range 10 the levels equal distance * 4 / 10 rounded up: 1 gives 1, 5 gives 2, 9 and 10
    // give 4. The distances 11, 20 and 255 lie beyond the range and give 0, as does 0 itself.
    QTest::newRow("radar by range") << box(16, "0001050a0b1409ff") << 0ull
                                    << QStringList{ camera(0x5017, 0, "  bytes=0001020400000400") };
    // Beyond the range is nothing in reach: no bar at all, whatever the
    // camera's radar word keeps of the level.
    QTest::newRow("radar beyond range") << box(16, "0b0f292a2d3314ff") << 0ull
                                        << QStringList{ camera(0x5017, 0, "  bytes=0000000000000000") };
    // The first byte is the direction, the next two the amount, high byte first. 0x0200 is 512 of
    // at most 1024, so half of the 40 degrees, and direction 0 makes it negative.
    QTest::newRow("steering left") << box(17, "000200") << 0ull
                                   << QStringList{ camera(0x501C, 0, "  variant=int:-20") };
    QTest::newRow("steering right") << box(17, "010200") << 0ull
                                    << QStringList{ camera(0x501C, 0, "  variant=int:20") };
    // 255 * 40 / 1024 is 9.96, and the fraction is cut off, not rounded.
    QTest::newRow("steering truncated") << box(17, "0100ff") << 0ull
                                        << QStringList{ camera(0x501C, 0, "  variant=int:9") };
    // Views of the DVR-view app.
    QTest::newRow("dvr views")
            << box(20, "00") + box(20, "01") + box(20, "02") + box(20, "05") << 0ull
            << QStringList{ "app 51003 401->25 0x0 0x0", "app 51001 401->25 0x2 0x202", "app 51001 401->25 0x1 0x203",
                            "app 51001 401->25 0x5 0x203", "Roadglass event 51003 401 25 0 0",
                            "Roadglass event 51001 401 25 2 514", "Roadglass event 51001 401 25 1 515",
                            "Roadglass event 51001 401 25 5 515" };
    QTest::newRow("touch calibration") << box(21, "") << 0ull << QStringList{ "main 51007 1 0x5021 0" };
    QTest::newRow("guides on and off") << box(22, "01") + box(22, "02") << 0ull
                                       << QStringList{ camera(0x5026, 1), camera(0x5026, 0) };
    // The outside temperature on the status bar: bit 7 set is above zero.
    QTest::newRow("outside 22") << box(32, "96") << 0ull << QStringList();
    // Same magnitude as the row before: 0x16 is 22, and only bit 7 differs. The result is checked
    // on the status bar in decoding(), since no event is sent.
    QTest::newRow("outside -22") << box(32, "16") << 0ull << QStringList();
    // The upper four bits of f3 do not reach the camera; 3 is left.
    QTest::newRow("doors") << box(48, "f3") << 0ull << QStringList{ camera(0x501A, 3, QString(), 400) };
    // The volume overlay once per new first byte; 0 at start counts as seen.
    QTest::newRow("volume first byte 0") << box(50, "0005") << 0ull << QStringList();
    // The event carries the second byte above the first: 15 02 becomes 0x215. Only the first byte
    // is compared with the last one seen, so 15 03 in the next row stays silent.
    QTest::newRow("volume") << box(50, "1502") << 0ull << QStringList{ "app 51009 401->8 0x1013 0x215" };
    QTest::newRow("volume repeated") << box(50, "1503") << 0ull << QStringList();
    // A missing second byte counts as 0, which leaves 0x7.
    QTest::newRow("volume one byte") << box(50, "07") << 0ull << QStringList{ "app 51009 401->8 0x1013 0x7" };
    // Taken, dropped, forwarded.
    QTest::newRow("command 19 taken") << box(19, "01") << 0ull << QStringList();
    QTest::newRow("unlisted command dropped") << box(99, "0102") << 0ull << QStringList();
    QTest::newRow("update count asked without a file") << box(1, "00") << 0ull << QStringList();
    QTest::newRow("other group forwarded") << internal(18, 5, QByteArray::fromHex("0102")) << 0ull
                                           << QStringList{ "core 18/5 0102" };
    QTest::newRow("system frame forwarded") << sys(33, "0111") << 0ull << QStringList{ "core 19/33 0111" };
    // The headlight bit mirrored into the app state; the frame goes on.
    QTest::newRow("headlight on") << sys(19, "09") << 0x3ull
                                  << QStringList{ "core 19/19 09", "main 51007 1 0x5004 8" };
    QTest::newRow("headlight still on") << sys(19, "01") << 0xbull << QStringList{ "core 19/19 01" };
    // The frame and the app state use different bits: bit 0 of the data is the headlight, bit 3
    // its place in the app state. 08 therefore means off, although it looks like the state bit.
    QTest::newRow("headlight off") << sys(19, "08") << 0xbull
                                   << QStringList{ "core 19/19 08", "main 51007 1 0x5005 8" };
    // Without a data byte the headlight is left as it is; an empty frame must not read as "off".
    QTest::newRow("car signals without data") << sys(19, "") << 0xbull << QStringList{ "core 19/19 " };
    // The clock: set without the hardware clock, never forwarded.
    QTest::newRow("clock") << sys(34, "1a0c0e0a141e") << 0x3ull
                           << QStringList{ "run date -s 2026-12-14 10:20:30 -u" };
    // The clock takes six plain binary bytes, year to second, with the year counted from 2000: in
    // the row above 1e is 30 seconds. With five bytes no program runs, and the frame is not
    // forwarded either.
    QTest::newRow("clock of five bytes") << sys(34, "1a0c0e0a14") << 0x3ull << QStringList();
}

void tst_MCUAdapter_ZovDecoder::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, seen);
    QVERIFY(ensureStarted());
    // Set again for each row, since the notices of the row before would otherwise decide what
    // counts as a change.
    app()->setTag(APP_TAG_APP_STATE, appState);
    // Compared as one text, so a failing row prints the lists as a whole and not just the first
    // entry that differs.
    QCOMPARE(observe(bytes).join(QLatin1Char('\n')), seen.join(QLatin1Char('\n')));

    StatusBar *bar = ZovWindowManager::getStatusBar();
    const QByteArray row = QTest::currentDataTag();
    if (row.startsWith("outside")) {
        QVERIFY(bar);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("txtTemp"))->text(),
                 QString::fromUtf8(row == "outside 22" ? "22°C" : "-22°C"));
    } else if (row == "clock") {
        // The first clock switches the status bar's clock on.
        QVERIFY(bar);
        // isHidden() asks for the label's own flag, so the answer does not depend on whether its
        // parent widgets are visible.
        QVERIFY(!bar->findChild<QLabel *>(QStringLiteral("txtTime"))->isHidden());
    }
}

// Worked example: e0 sets on, ac and inner air; a3 is 101 00011, direction 5 and fan 3; 2d and 2e
// are 45 and 46 half degrees, so 22.5 and 23.0.
void tst_MCUAdapter_ZovDecoder::climate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("overlay");

    // d0 on ac inner defrost auto - F - | d1 dir dir dir - - fan | d2 | d3
    QTest::newRow("22.5 C, inner air, fan 3") << QByteArray("e0a32d2e")
                                              << QString::fromUtf8("on ac=on air=nei dir=dir5 fan=fengliang3 22.5°C|23.0°C");
    // 82 is on plus the Fahrenheit bit. In this unit the temperature bytes are whole degrees: 46
    // is 70 and 48 is 72.
    QTest::newRow("Fahrenheit") << QByteArray("82014648")
                                << QString::fromUtf8("on ac=off air=wai dir=auto fan=fengliang1 70℉|72℉");
    // 00 and ff are not temperatures but the ends of the scale, shown as words without a unit.
    QTest::newRow("LO and HI") << QByteArray("800100ff")
                               << QString::fromUtf8("on ac=off air=wai dir=auto fan=fengliang1 LO|HI");
    QTest::newRow("automatic") << QByteArray("c8e72d2d")
                               << QString::fromUtf8("on ac=on air=autoxunhuan dir=auto fan=fengliangauto 22.5°C|22.5°C");
    // The defrost bit wins over the second byte: 21 alone would mean direction 1 and fan 1, yet
    // the overlay shows defrosting and hides the fan.
    QTest::newRow("defrost") << QByteArray("90212d2d")
                             << QString::fromUtf8("on ac=off air=wai dir=defrosting fan=hidden 22.5°C|22.5°C");
    QTest::newRow("off") << QByteArray("00012d2d")
                         << QString::fromUtf8("off ac=off air=wai dir=auto fan=fengliang1 22.5°C|22.5°C");
}

void tst_MCUAdapter_ZovDecoder::climate()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, overlay);
    QVERIFY(ensureStarted());
    // A climate frame changes the overlay and causes no event, so the empty list is expected and
    // the real check is the next one.
    QCOMPARE(observe(internal(22, 31, QByteArray::fromHex(data))), QStringList());
    QCOMPARE(overlayState(), overlay);
    if (QByteArray(QTest::currentDataTag()) == "22.5 C, inner air, fan 3")
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("zovdecoder-climate"));
}

// A frame shorter than its command reads is dropped with a debug line; the
// whole frame acts. The ranges need four bytes (the fourth was once the
// check byte).
void tst_MCUAdapter_ZovDecoder::shortFrames_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");

    // Has to stay the first row: the radar and steering rows below need the ranges it sets, or
    // their whole frames would cause no notice.
    QTest::newRow("ranges") << 18 << QByteArray("00090400");
    QTest::newRow("radar") << 16 << QByteArray("0001050a00000000");
    QTest::newRow("steering") << 17 << QByteArray("000200");
    QTest::newRow("dvr view") << 20 << QByteArray("01");
    QTest::newRow("guides") << 22 << QByteArray("01");
    QTest::newRow("climate") << 31 << QByteArray("e0a32d2e");
    QTest::newRow("outside temperature") << 32 << QByteArray("96");
    QTest::newRow("doors") << 48 << QByteArray("01");
    // A value other than 0 is needed here, because a first byte of 0 counts as already seen and
    // would show nothing.
    QTest::newRow("volume") << 50 << QByteArray("33");
}

void tst_MCUAdapter_ZovDecoder::shortFrames()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QVERIFY(ensureStarted());
    const QByteArray whole = QByteArray::fromHex(data);
    // Tries every length from no data up to one byte less than the whole. The log line names
    // command and length, so each pass looks for a text of its own.
    for (int n = 0; n < whole.size(); ++n) {
        const QString dropped = QStringLiteral("MCUAdapter_ZovDecoder: dropped command %1 of group 22 with %2 data bytes")
                                        .arg(command).arg(n);
        QCOMPARE(observe(internal(22, quint8(command), whole.left(n))), QStringList());
        QVERIFY2(LogCapture::contains(dropped), qPrintable(dropped));
    }
    if (command == 18) {
        // The two notices for items 148 and 147, as in the "ranges" row of decoding_data().
        QCOMPARE(observe(internal(22, quint8(command), whole)).size(), 2);
    } else if (command == 31) {
        // The overlay is the only trace of this command, so it has to be read to tell a frame that
        // acted from one that was dropped.
        QCOMPARE(observe(internal(22, quint8(command), whole)), QStringList());
        QCOMPARE(overlayState(), QString::fromUtf8("on ac=on air=nei dir=dir5 fan=fengliang3 22.5°C|23.0°C"));
    } else if (command == 32) {
        QCOMPARE(observe(internal(22, quint8(command), whole)), QStringList());
    } else {
        QVERIFY(!observe(internal(22, quint8(command), whole)).isEmpty());
    }
}

// What the plugin's events make the unit tell the box.
void tst_MCUAdapter_ZovDecoder::toTheBox()
{
    QVERIFY(ensureStarted());
    // Sends the plugin an event as if from the main program. It is dispatched directly, so the
    // frames are on their way when the next marker is read.
    auto toMcu = [](quint32 type, quint64 p1, quint64 p2, const QVariant &variant = QVariant()) {
        ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZovEventType(type));
        event.setParams(p1, p2);
        event.setVariantParam(variant);
        app()->dispatchZovEvent(&event);
    };

    // Sub-apps: 513 back to the car's screen, 514 and 515 the views at app 25.
    ZovTest::clearStubLog();
    // 516 and 204 are not among the adapter's sub-apps and must not cause a frame.
    for (unsigned id : { 513u, 514u, 515u, 516u, 204u })
        toMcu(ZOV_EVENT_SHOW_APP, id, 0);
    // The box and the view app number the views the other way round: 514 is 1 on the wire and 2 at
    // app 25, 515 is 2 on the wire and 1 at the app.
    QCOMPARE(toBoxUntilMarker(), QStringList({ "113:00", "151:01", "151:02" }));
    QCOMPARE(stubLines(QStringLiteral("Roadglass event")),
             QStringList({ "Roadglass event 51001 401 25 2 514", "Roadglass event 51001 401 25 1 515" }));

    // Mode apps: phone links 2, music and video 1, none 0, others nothing.
    for (unsigned modeApp : { 4u, 5u, 13u, 19u, 2u, 7u, 1u, 3u, 25u, 20u })
        emit app()->modeAppChanged(modeApp, 1);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "152:02", "152:02", "152:02", "152:02", "152:01", "152:01", "152:00" }));

    // Call states: one bit changing at a time.
    toMcu(ZOV_EVENT_APP_STATE, 0x1000003, 0x1000000);
    // The first parameter is the new state, the second the bits that changed. Here 0x1000000
    // changed and is no longer set, so the call has ended and 00 is sent.
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x1000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x2000003, 0x2000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x8000003, 0x8000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x3, 0x8000000);
    toMcu(ZOV_EVENT_APP_STATE, 0x4000003, 0x4000000);
    // Two bits changing at once give no frame, just like the 0x4000000 before and the headlight
    // bit after.
    toMcu(ZOV_EVENT_APP_STATE, 0x3000003, 0x3000000);
    toMcu(ZOV_EVENT_APP_STATE, 0xb, 0x8);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "153:01", "153:00", "153:02", "153:02", "153:00" }));

    // Notices.
    toMcu(ZOV_EVENT_NOTIFY, 0x5024, 1, 514u);
    // The variant names the view, with the same wire numbers as for the sub-apps above; value 0
    // needs no variant and goes back to 00.
    toMcu(ZOV_EVENT_NOTIFY, 0x5024, 1, 515u);
    toMcu(ZOV_EVENT_NOTIFY, 0x5024, 0);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "151:01", "151:02", "151:00" }));
    for (quint64 code : { 0x5009u, 0x500Bu, 0x500Eu, 0x500Cu, 0x500Au, 0x500Du }) {
        toMcu(ZOV_EVENT_NOTIFY, code, 1);
        toMcu(ZOV_EVENT_NOTIFY, code, 0);
    }
    // Twelve notices give ten frames, so one of the six codes is there to show that it sends
    // nothing.
    QCOMPARE(toBoxUntilMarker(), QStringList({ "154:01", "154:00", "154:02", "154:00", "154:03", "154:00", "154:04",
                                               "154:00", "154:05", "154:00" }));
    toMcu(ZOV_EVENT_NOTIFY, 0x5035, 0x100);
    toMcu(ZOV_EVENT_NOTIFY, 0x5035, 0x1);
    toMcu(ZOV_EVENT_NOTIFY, 0x502D, 1);
    toMcu(ZOV_EVENT_NOTIFY, 0x502D, 0);
    // Only the low 32 bits are sent, low byte first: 0xAA11223344 becomes 44 33 22 11 and the AA
    // is dropped.
    toMcu(ZOV_EVENT_NOTIFY, 0x5042, 0xAA11223344ull);
    toMcu(ZOV_EVENT_NOTIFY, 0x5099, 1);
    QCOMPARE(toBoxUntilMarker(), QStringList({ "114:01", "114:01", "114:01", "114:00", "114:00", "114:00", "153:03",
                                               "153:00", "155:44332211" }));
}

// The box asks for data set d0 * 256 + d1: "vyrdata_<id>.ini" of the profile
// is installed after the log line and the unit reboots, unless it is the set
// in use, missing, the frame is not two bytes, or the tool fails.
void tst_MCUAdapter_ZovDecoder::dataSet_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("toolRc");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("reboots");

    const QString printenv = QStringLiteral("run fw_printenv change-vyrdata-name");
    const QString tool = QStringLiteral("run change-vyrdata ")
            + ZovTest::rootPath(QStringLiteral("/zovprofile/vyrdata/vyrdata_258.ini"));
    // The name in use is asked for with fw_printenv, which answers vyrdata_3.ini; as that is the
    // set requested, nothing is installed.
    QTest::newRow("set in use") << QByteArray("0003") << 1 << QStringList{ printenv } << false;
    QTest::newRow("no such file") << QByteArray("0005") << 1 << QStringList() << false;
    // vyrdata_12.ini exists while vyrdata_1.ini does not, so a search by the start of the name
    // would wrongly find a file. No program runs, not even fw_printenv: the file is looked for
    // first.
    QTest::newRow("only the prefix matches") << QByteArray("0001") << 1 << QStringList() << false;
    QTest::newRow("three bytes") << QByteArray("010200") << 1 << QStringList() << false;
    // The tool's exit codes run against the usual convention: 0 counts as failure and 1 as
    // success. After a failure neither sync nor reboot may follow.
    QTest::newRow("tool fails") << QByteArray("0102") << 0 << QStringList{ printenv, tool } << false;
    // 01 02 is 1 * 256 + 2 = 258. The data is synced to disk before the reboot.
    QTest::newRow("new set") << QByteArray("0102") << 1 << QStringList{ printenv, tool, "run sync", "run reboot" }
                             << true;
}

void tst_MCUAdapter_ZovDecoder::dataSet()
{
    QFETCH(QByteArray, data);
    QFETCH(int, toolRc);
    QFETCH(QStringList, seen);
    QFETCH(bool, reboots);
    QVERIFY(ensureStarted());
    // Written anew for each row, so every row meets the same three sets whatever the row before
    // did.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata_3.ini"), "lcd 800x480\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata_258.ini"), "lcd 1024x600\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/vyrdata/vyrdata_12.ini"), "lcd 1280x720\n"));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), "change-vyrdata-name=vyrdata_3.ini\n");
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), toolRc);
    // The counter runs for the whole process, so the row compares the difference.
    const int reboots0 = RebootSystemRunCount();
    QCOMPARE(observe(internal(22, 4, QByteArray::fromHex(data))), seen);
    QCOMPARE(RebootSystemRunCount() - reboots0, reboots ? 1 : 0);
    // Rows that run no program stop before the log line, so there is nothing to look for in them.
    if (!seen.isEmpty()) {
        const QByteArray d = QByteArray::fromHex(data);
        QVERIFY(LogCapture::anyContains(QStringLiteral("Recv change vyrdata name: \"vyrdata_%1.ini\" \"vyrdata_3.ini\"")
                                                .arg(quint8(d.at(0)) * 256 + quint8(d.at(1)))));
    }
}

// The version text lands in "/tmp/mcu_version" as it came, quotes and the
// shell's characters included, and nothing runs.
void tst_MCUAdapter_ZovDecoder::versionText()
{
    QVERIFY(ensureStarted());
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1'; reboot; echo '$(touch /tmp/owned) `sync` \"x\" > /tmp/y";
    // Written straight to the port, since observe() would add a version frame of its own, and that
    // text would end up in the same file.
    QVERIFY(m_pty.write(internal(19, 50, text)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), text + '\n');
    // A shell that expanded the text would create the file under the real "/tmp", a program run
    // inside the test root under the root's own, so both places are checked.
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/owned")));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// mcu-sim --box 16 plays the box: its named events reach the camera, the
// DVR views and the main program, and it prints what the unit sends.
void tst_MCUAdapter_ZovDecoder::drivenBySimulator()
{
    // One item is enough here: it shows that the simulator names the item and its value in its
    // output.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "SettingItemTypes=0x93\n"));
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    // The output is gathered as it arrives, which happens while the waiting macros below run the
    // event loop.
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("16"), QStringLiteral("--link"), port,
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator creates the port's link itself. Loading the plugin before that would find no
    // port.
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    // No link from m_pty: the name already leads to the simulator.
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("decoder: mcu setup "), 10000);
    QVERIFY2(simOutput.contains("decoder: right-hand drive 0\n"), simOutput.constData());
    QVERIFY(simOutput.contains("decoder: setting item 147 = 0\n"));
    QVERIFY(simOutput.contains(" ok ready\n"));

    ZovTest::clearStubLog();
    // The same figures as in decoding_data(): "ranges 0 9 1024" gives range 10 and maximum 1024,
    // so -512 must come out as -20. The version goes last and marks the end of the batch.
    sim.write("ranges 0 9 1024\nradar 0 1 5 10 0 0 0 0\nsteer -512\ndoors 5\nview front\ncarsignal lights\n"
              "version SIM-DONE\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM-DONE\n"), 10000);
    // The name hides the camera() helper within this function, so the expected lines are written
    // out with decimal codes: 20503 is 0x5017, 20508 is 0x501C and 20506 is 0x501A.
    const QStringList camera = stubLines(QStringLiteral("Backsight event"));
    QVERIFY(camera.contains(QStringLiteral("Backsight event 51007 401 12 20503 0  bytes=0001020400000000")));
    QVERIFY(camera.contains(QStringLiteral("Backsight event 51007 401 12 20508 0  variant=int:-20")));
    QVERIFY(camera.contains(QStringLiteral("Backsight event 51007 400 12 20506 5")));
    QVERIFY(stubLines(QStringLiteral("Roadglass event")).contains(QStringLiteral("Roadglass event 51001 401 25 2 514")));

    // The way back: a notice to the plugin has to reach the simulator as a frame, which it prints
    // in its own words.
    ZovEvent link(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    link.setParams(0x5009, 1);
    app()->dispatchZovEvent(&link);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("decoder: phone link 1\n"), 10000);
    // With --stay the simulator keeps running until it is told to quit; waiting for its end keeps
    // the process from outliving the test.
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

ZOV_TEST_MAIN(tst_MCUAdapter_ZovDecoder)
#include "tst_MCUAdapter_ZovDecoder.moc"
