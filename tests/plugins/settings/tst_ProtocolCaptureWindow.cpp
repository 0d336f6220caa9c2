/*
 * Clicks the window's buttons, or hands it frames through notify(), then compares what it did in
 * three places: its own line list and button texts, the notifies the stubs logged, and the record
 * file under the test root. Plugin and window live through the whole run, so initTestCase() has to
 * bring up the settings window first, and init() puts disks, tip, window, radio choice and stub
 * log back to a known state before each test or data row. A fixed clock makes every line's text
 * predictable, so lines and files are compared whole.
 */
#include "FileSystemService.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "WriterlessFifo.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "factory/ProtocolCaptureWindow.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

// The protocol capture window (app 310): capture switched on and off in the
// MCU stub (401) or the CAN stub (400), frames handed over by the settings
// window shown as lines, the record file on a bound SD card or USB disk,
// Back and Home stopping both.

namespace {

// Twelve bytes; a line shows them as upper-case hex without separators, FA0113230501006400C863AF.
const QByteArray kFrame = QByteArray::fromHex("fa0113230501006400c863af");

// The one time every line carries. Minute 3, second 7 and millisecond 45 are short on purpose to
// show the zero padding: 14:03:07.045.
QDateTime captureClock()
{
    return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 7, 45));
}

// Text of the tip on screen, or an empty string when there is no dialog, no label or the dialog is
// hidden. A hidden dialog's old text therefore never counts as a new tip.
QString tipText()
{
    auto *tips = ZovWindowManager::instance()->findChild<TipsDialog *>();
    auto *label = tips ? tips->findChild<QLabel *>(QStringLiteral("txtTips")) : nullptr;
    return label && tips->isVisible() ? label->text() : QString();
}

// Needed between two failures with the same text: without it the first tip would still be up and
// satisfy the second comparison.
void hideTip()
{
    if (auto *tips = ZovWindowManager::instance()->findChild<TipsDialog *>())
        tips->setVisible(false);
}

// The capture notifies (0x5037, 0x5038) the two stubs received from 310, as
// "<stub> <target> <code> <param2>".
QStringList captureNotices()
{
    QStringList notices;
    for (const QString &line : ZovTest::stubLog()) {
        // A log line "Pelmora event 51007 310 401 20535 0" becomes "Pelmora 401 5037 0": the code
        // is logged in decimal and turned to hex here. The size check comes first because fields
        // up to index 6 are read.
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() < 7 || f.at(1) != QLatin1String("event") || f.at(2) != QLatin1String("51007")
            || f.at(3) != QLatin1String("310"))
            continue;
        notices << QStringLiteral("%1 %2 %3 %4").arg(f.at(0), f.at(4))
                           .arg(f.at(5).toULongLong(), 0, 16).arg(f.at(6));
    }
    return notices;
}

// The bindings are static in FileSystemService and would outlast a test. Both the mounted path and
// the partition list are cleared, as bindDisk() sets both.
void unbindDisks()
{
    // Counts through the enum from the SD slot to the last USB slot, so it relies on these values
    // following one another.
    for (int slot = DISK_TYPE_SDISK; slot <= DISK_TYPE_UDISK8; ++slot) {
        FileSystemService::UnBindDiskMountedDiskPath(DiskDeviceType(slot));
        FileSystemService::BindDiskPartitionPaths(DiskDeviceType(slot), QStringList());
    }
}

// Makes each partition's folder under the test root and binds the list in the order given, the
// first one also as the mounted path. The list must not be empty, since paths.first() is taken.
void bindDisk(DiskDeviceType slot, const QStringList &parts)
{
    QStringList paths;
    for (const QString &part : parts) {
        QDir().mkpath(ZovTest::rootPath(part));
        paths << ZovTest::rootPath(part);
    }
    FileSystemService::BindDiskPartitionPaths(slot, paths);
    FileSystemService::BindDiskMountedDiskPath(slot, paths.first());
}

} // namespace

// Qt Test runs the slots in the order declared, with init() before every data row as well. The
// window is kept between them, so whatever a test leaves on is undone by the next init().
class tst_ProtocolCaptureWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void line_data();
    void line();
    void captureOnOff_data();
    void captureOnOff();
    void framesOfTheChosenDevice();
    void lineCap();
    void recordFolder_data();
    void recordFolder();
    void recordFailures();
    void secondRecordingEmpties();
    void linksOnTheDiskNotFollowed();
    void backAndHome_data();
    void backAndHome();
    void screenshots();

private:
    // Gives null for a child that does not exist yet, and callers use the result at once. init()
    // therefore waits for btnStartCapture before a test touches any child.
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    QRadioButton *radio(const char *name) const { return m_window->findChild<QRadioButton *>(QLatin1String(name)); }
    // A notify as the settings plugin gets it from the MCU or CAN plugin.
    void notify(unsigned source, quint64 code, const QByteArray &bytes);
    // True only with both radios enabled. Its negation would already hold with one of them
    // disabled, so captureOnOff() checks the two separately while capturing.
    bool radiosEnabled() const { return radio("radioMCUBtn")->isEnabled() && radio("radioKanvioBtn")->isEnabled(); }

    SettingPlugin m_plugin;
    // Not owned; taken from instance() in every init(). Null only before the first one, which then
    // skips the Back step.
    ProtocolCaptureWindow *m_window = nullptr;
};

void tst_ProtocolCaptureWindow::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    // The instance exists before its object name is set, so the name is waited for before any page
    // is opened.
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
    ProtocolCaptureWindow::setCurrentTimeSource(captureClock);
}

void tst_ProtocolCaptureWindow::init()
{
    // Disks and the /media tree go first, so no log or blocking file from an earlier test can
    // decide where the next recording lands.
    unbindDisks();
    QDir(ZovTest::rootPath(QStringLiteral("/media"))).removeRecursively();
    hideTip();
    // Back stops a capture or recording a failed test left running and empties the line list, so
    // the page opens with nothing in it.
    if (m_window && m_window->isVisible()) {
        m_window->back();
        QTRY_VERIFY(!m_window->isVisible());
    }
    ProtocolCaptureWindow::showWindow();
    m_window = ProtocolCaptureWindow::instance();
    QVERIFY(m_window);
    // Visible alone is not enough: the buttons must also be there before they are used.
    QTRY_VERIFY(m_window->isVisible() && button("btnStartCapture"));
    // An earlier test may have left the CAN box chosen; tests that don't pick a radio count on the
    // MCU.
    radio("radioMCUBtn")->setChecked(true);
    // Comes last, so a stop notify sent by the Back above is not counted as the test's own.
    ZovTest::clearStubLog();
}

void tst_ProtocolCaptureWindow::cleanupTestCase()
{
    ProtocolCaptureWindow::setCurrentTimeSource(nullptr);
    unbindDisks();
}

// Calls customEvent() directly instead of posting, so the line list and the record file can be
// compared right after the call without waiting.
void tst_ProtocolCaptureWindow::notify(unsigned source, quint64 code, const QByteArray &bytes)
{
    ZovEvent event(source, APP_ID_SETTING, ZOV_EVENT_NOTIFY);
    event.setParams(code, 0);
    event.setByteArrayParams(bytes);
    m_plugin.customEvent(&event);
}

void tst_ProtocolCaptureWindow::line_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("line");
    QTest::newRow("received") << quint64(APP_NOTIFY_CAPTURED_RECV) << kFrame
                              << QStringLiteral("[12-12 14:03:07.045] [RX] [FA0113230501006400C863AF]");
    QTest::newRow("sent, two bytes") << quint64(APP_NOTIFY_CAPTURED_SENT) << QByteArray::fromHex("010a")
                                     << QStringLiteral("[12-12 14:03:07.045] [TX] [010A]");
    // A frame without bytes still gives a line, with empty brackets.
    QTest::newRow("sent, empty") << quint64(APP_NOTIFY_CAPTURED_SENT) << QByteArray()
                                 << QStringLiteral("[12-12 14:03:07.045] [TX] []");
}

void tst_ProtocolCaptureWindow::line()
{
    QFETCH(quint64, code);
    QFETCH(QByteArray, frame);
    QFETCH(QString, line);
    QCOMPARE(ProtocolCaptureWindow::captureLine(captureClock(), code, frame), line);
    // The same through the settings plugin's hand-over.
    notify(APP_ID_MCU, code, frame);
    // init() chose the MCU and no capture was started: the window lists a frame of the chosen
    // device whether or not it is capturing.
    QCOMPARE(m_window->lines(), QStringList{ line });
}

void tst_ProtocolCaptureWindow::captureOnOff_data()
{
    QTest::addColumn<bool>("kanvio");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    // Each text is a whole entry of captureNotices(): stub, target, code in hex and second
    // parameter, which is 0 towards the MCU and 1 towards the CAN box.
    QTest::newRow("MCU") << false << "Pelmora 401 5037 0" << "Pelmora 401 5038 0";
    QTest::newRow("CAN box") << true << "Kanvio 400 5037 1" << "Kanvio 400 5038 1";
}

void tst_ProtocolCaptureWindow::captureOnOff()
{
    QFETCH(bool, kanvio);
    QFETCH(QString, on);
    QFETCH(QString, off);
    radio(kanvio ? "radioKanvioBtn" : "radioMCUBtn")->setChecked(true);
    // Puts a line in the list before the start, so that the empty list after it proves the start
    // cleared it.
    notify(kanvio ? APP_ID_CAN : APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, kFrame);
    QCOMPARE(m_window->lines().size(), 1);

    button("btnStartCapture")->click();
    QCOMPARE(captureNotices(), QStringList{ on });
    QVERIFY(m_window->isCapturing());
    QCOMPARE(button("btnStartCapture")->text(), QStringLiteral("Stop Capture"));
    QVERIFY(!radio("radioMCUBtn")->isEnabled());
    QVERIFY(!radio("radioKanvioBtn")->isEnabled());
    QVERIFY(m_window->lines().isEmpty());   // a start drops the old lines

    notify(kanvio ? APP_ID_CAN : APP_ID_MCU, APP_NOTIFY_CAPTURED_SENT, kFrame);
    button("btnStartCapture")->click();
    // The whole list is compared, so a second start or stop notify for one click would fail here.
    QCOMPARE(captureNotices(), (QStringList{ on, off }));
    QVERIFY(!m_window->isCapturing());
    QCOMPARE(button("btnStartCapture")->text(), QStringLiteral("Start Capture"));
    QVERIFY(radiosEnabled());
    QCOMPARE(m_window->lines().size(), 1);   // the lines stay
}

void tst_ProtocolCaptureWindow::framesOfTheChosenDevice()
{
    radio("radioKanvioBtn")->setChecked(true);
    button("btnStartCapture")->click();
    // With the CAN box chosen, frames from the MCU and from the main app are both dropped; the
    // sender's id decides, not the code.
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, kFrame);
    notify(APP_ID_MAIN, APP_NOTIFY_CAPTURED_RECV, kFrame);
    QVERIFY(m_window->lines().isEmpty());
    notify(APP_ID_CAN, APP_NOTIFY_CAPTURED_RECV, QByteArray::fromHex("2e0102"));
    QCOMPARE(m_window->lines(), QStringList{ "[12-12 14:03:07.045] [RX] [2E0102]" });

    // Hidden, nothing is taken; the list keeps what it had.
    m_window->setVisible(false);
    // Hidden with setVisible() and not with back(), which would end the capture and empty the
    // list, leaving nothing to compare.
    QTRY_VERIFY(!m_window->isVisible());
    notify(APP_ID_CAN, APP_NOTIFY_CAPTURED_RECV, kFrame);
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(m_window->lines().size(), 1);
    button("btnStartCapture")->click();
}

void tst_ProtocolCaptureWindow::lineCap()
{
    button("btnStartCapture")->click();
    for (int i = 0; i < 102; ++i)
        notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, QByteArray(1, char(i)));
    // Frames 0 to 101 are sent and 101 lines are kept, so only the oldest, [00], falls out: the
    // first line ends in [01] and the last in [65], which is 101 in hex.
    const QStringList lines = m_window->lines();
    QCOMPARE(lines.size(), 101);
    QVERIFY(lines.first().endsWith(QLatin1String("[01]")));
    QVERIFY(lines.last().endsWith(QLatin1String("[65]")));
    // Scrolled to the end.
    auto *view = m_window->findChild<QListView *>(QStringLiteral("listView"));
    // A list that fits its view has a maximum of 0, and the comparison below would then hold
    // without any scrolling.
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    button("btnStartCapture")->click();
}

void tst_ProtocolCaptureWindow::recordFolder_data()
{
    QTest::addColumn<QStringList>("sd");
    QTest::addColumn<QStringList>("usb");
    QTest::addColumn<QStringList>("blocked");   // a file where the folder would go
    // The partition expected to get the folder, written like the others without the test root.
    QTest::addColumn<QString>("target");
    QTest::newRow("SD before USB") << QStringList{ "/media/sd1" } << QStringList{ "/media/usb1" } << QStringList()
                                   << "/media/sd1";
    QTest::newRow("USB only") << QStringList() << QStringList{ "/media/usb1" } << QStringList() << "/media/usb1";
    QTest::newRow("first partition blocked") << QStringList{ "/media/sd1", "/media/sd1b" } << QStringList()
                                             << QStringList{ "/media/sd1" } << "/media/sd1b";
    // With no usable partition on the SD card the search goes on to the USB disk instead of
    // failing.
    QTest::newRow("SD blocked") << QStringList{ "/media/sd1" } << QStringList{ "/media/usb1" }
                                << QStringList{ "/media/sd1" } << "/media/usb1";
}

void tst_ProtocolCaptureWindow::recordFolder()
{
    QFETCH(QStringList, sd);
    QFETCH(QStringList, usb);
    QFETCH(QStringList, blocked);
    QFETCH(QString, target);
    // Empty lists are skipped because bindDisk() needs a first path. USB is bound before SD, so
    // the SD card is not chosen merely for being bound first.
    if (!usb.isEmpty())
        bindDisk(DISK_TYPE_UDISK, usb);
    if (!sd.isEmpty())
        bindDisk(DISK_TYPE_SDISK, sd);
    // A plain file named protocol_capture keeps a folder of that name from being made.
    for (const QString &part : blocked)
        QVERIFY(ZovTest::writeFile(part + QStringLiteral("/protocol_capture"), "file"));

    button("btnStartRecord")->click();
    QVERIFY(m_window->isRecording());
    QCOMPARE(button("btnStartRecord")->text(), QStringLiteral("Stop Record"));
    const QString log = target + QStringLiteral("/protocol_capture/protocol_capture.log");
    QVERIFY2(QFile::exists(ZovTest::rootPath(log)), qPrintable(log));
    QCOMPARE(ZovTest::readFile(log), QByteArray());   // flushed per line: read while recording

    // Recording and capture are independent; each line ends with a line feed.
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, kFrame);
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_SENT, QByteArray::fromHex("010a"));
    notify(APP_ID_CAN, APP_NOTIFY_CAPTURED_SENT, QByteArray::fromHex("ffff"));
    // Two lines for three frames: the CAN frame is missing since the MCU is chosen. No capture was
    // started, yet both MCU frames are recorded.
    QCOMPARE(ZovTest::readFile(log), QByteArray("[12-12 14:03:07.045] [RX] [FA0113230501006400C863AF]\n"
                                                "[12-12 14:03:07.045] [TX] [010A]\n"));
    // Disks passed over must not be left with an empty folder. Blocked partitions are left out, as
    // the name exists there as a file.
    for (const QString &part : sd + usb) {
        if (part != target && !blocked.contains(part))
            QVERIFY2(!QFile::exists(ZovTest::rootPath(part + QStringLiteral("/protocol_capture"))), qPrintable(part));
    }

    button("btnStartRecord")->click();
    QVERIFY(!m_window->isRecording());
    QCOMPARE(button("btnStartRecord")->text(), QStringLiteral("Start Record"));
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, kFrame);
    // Still two: the frame after the stop is not written.
    QCOMPARE(ZovTest::readFile(log).count('\n'), 2);
}

// The steps build on one another on the same USB disk, each clearing the obstacle of the one
// before, so their order matters.
void tst_ProtocolCaptureWindow::recordFailures()
{
    // No disk: the tip, nothing changes; the next press with a disk records.
    button("btnStartRecord")->click();
    QTRY_COMPARE(tipText(), QStringLiteral("SD card or USB device was not found!"));
    QVERIFY(!m_window->isRecording());
    QCOMPARE(button("btnStartRecord")->text(), QStringLiteral("Start Record"));

    // Every partition blocked by a file: no folder, the same tip.
    hideTip();
    bindDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb1") });
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/protocol_capture"), "file"));
    button("btnStartRecord")->click();
    QTRY_COMPARE(tipText(), QStringLiteral("SD card or USB device was not found!"));
    QVERIFY(!m_window->isRecording());

    // The folder is there but the file cannot be made (a folder in its place).
    hideTip();
    QVERIFY(QFile::remove(ZovTest::rootPath(QStringLiteral("/media/usb1/protocol_capture"))));
    // mkpath() makes a directory under the log's own name, so the folder step succeeds and only
    // opening the file fails, which gives the other tip.
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/media/usb1/protocol_capture/protocol_capture.log"))));
    button("btnStartRecord")->click();
    QTRY_COMPARE(tipText(), QStringLiteral("Create capture file failed!"));
    QVERIFY(!m_window->isRecording());
    QCOMPARE(button("btnStartRecord")->text(), QStringLiteral("Start Record"));

    // A FIFO in its place (a Linux-formatted disk): refused at once, the
    // screen not held.
    hideTip();
    QVERIFY(QDir(ZovTest::rootPath(QStringLiteral("/media/usb1/protocol_capture/protocol_capture.log"))).removeRecursively());
    {
        WriterlessFifo fifo(ZovTest::rootPath(QStringLiteral("/media/usb1/protocol_capture/protocol_capture.log")), 3000,
                            WriterlessFifo::ForWriting);
        QVERIFY(fifo.isValid());
        button("btnStartRecord")->click();
        // Asked right after the click, before the tip is waited for, so it speaks only of the
        // press itself.
        QVERIFY(!fifo.rescued());
        QTRY_COMPARE(tipText(), QStringLiteral("Create capture file failed!"));
        QVERIFY(!m_window->isRecording());
    }

    // Room again: the next press records.
    hideTip();
    button("btnStartRecord")->click();
    QVERIFY(m_window->isRecording());
    // The tip was hidden just before, so an empty text means this press raised none.
    QVERIFY(tipText().isEmpty());
    button("btnStartRecord")->click();
}

void tst_ProtocolCaptureWindow::secondRecordingEmpties()
{
    const QString log = QStringLiteral("/media/sd1/protocol_capture/protocol_capture.log");
    bindDisk(DISK_TYPE_SDISK, { QStringLiteral("/media/sd1") });
    QVERIFY(ZovTest::writeFile(log, "an older run\n"));
    button("btnStartRecord")->click();
    QCOMPARE(ZovTest::readFile(log), QByteArray());
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, QByteArray::fromHex("01"));
    button("btnStartRecord")->click();
    // The click above stops the first recording and this one starts the second, which empties the
    // file again: [01] is gone and only [02] is left.
    button("btnStartRecord")->click();
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, QByteArray::fromHex("02"));
    QCOMPARE(ZovTest::readFile(log), QByteArray("[12-12 14:03:07.045] [RX] [02]\n"));
    button("btnStartRecord")->click();
}

// A disk whose capture folder or log is a link into the unit: the unit's
// files stay as they are.
void tst_ProtocolCaptureWindow::linksOnTheDiskNotFollowed()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/Setting.config"), "Volume=9\n"));
    bindDisk(DISK_TYPE_SDISK, { QStringLiteral("/media/sd1") });
    bindDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb1") });
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/media/sd1"))));
    // The SD card would normally win; with its folder a link, the recording is expected on the USB
    // disk.
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/zovcfg")),
                        ZovTest::rootPath(QStringLiteral("/media/sd1/protocol_capture"))));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/media/usb1/protocol_capture"))));
    const QString usbLog = QStringLiteral("/media/usb1/protocol_capture/protocol_capture.log");
    // Here the folder is real and only the log is a link. The recording still starts, with the
    // link replaced by a regular file.
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config")), ZovTest::rootPath(usbLog)));

    button("btnStartRecord")->click();
    QVERIFY(m_window->isRecording());
    notify(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, QByteArray::fromHex("01"));
    button("btnStartRecord")->click();
    // Unchanged content shows the log's link was not written through; the next check shows the
    // same for the folder's link.
    QCOMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config")), QByteArray("Volume=9\n"));
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/protocol_capture.log"))));
    QVERIFY(!QFileInfo(ZovTest::rootPath(usbLog)).isSymLink());
    QCOMPARE(ZovTest::readFile(usbLog), QByteArray("[12-12 14:03:07.045] [RX] [01]\n"));
}

void tst_ProtocolCaptureWindow::backAndHome_data()
{
    QTest::addColumn<bool>("home");
    QTest::newRow("Back") << false;
    QTest::newRow("Home") << true;
}

void tst_ProtocolCaptureWindow::backAndHome()
{
    QFETCH(bool, home);
    const QString log = QStringLiteral("/media/usb1/protocol_capture/protocol_capture.log");
    bindDisk(DISK_TYPE_UDISK, { QStringLiteral("/media/usb1") });
    radio("radioKanvioBtn")->setChecked(true);
    button("btnStartCapture")->click();
    button("btnStartRecord")->click();
    notify(APP_ID_CAN, APP_NOTIFY_CAPTURED_RECV, kFrame);
    QCOMPARE(m_window->lines().size(), 1);

    if (home)
        m_window->home();
    else
        m_window->back();
    QTRY_VERIFY(!m_window->isVisible());
    // One start and one stop: leaving sends the stop itself, without a click on the capture
    // button.
    QCOMPARE(captureNotices(), (QStringList{ "Kanvio 400 5037 1", "Kanvio 400 5038 1" }));
    QVERIFY(!m_window->isCapturing());
    QVERIFY(!m_window->isRecording());
    // Unlike the stop button, which keeps the lines, leaving the page drops them.
    QVERIFY(m_window->lines().isEmpty());
    QVERIFY(radiosEnabled());
    QCOMPARE(button("btnStartRecord")->text(), QStringLiteral("Start Record"));
    // The line recorded before leaving stays in the file.
    QCOMPARE(ZovTest::readFile(log).count('\n'), 1);

    // The same window opens again.
    ProtocolCaptureWindow *before = m_window;
    ProtocolCaptureWindow::showWindow();
    // Leaving only hides the window, so the pointer held here stays valid and showWindow() brings
    // back the same object.
    QCOMPARE(ProtocolCaptureWindow::instance(), before);
    QTRY_VERIFY(m_window->isVisible());
}

void tst_ProtocolCaptureWindow::screenshots()
{
    button("btnStartCapture")->click();
    for (int i = 0; i < 14; ++i) {
        // Every third frame, from i = 0, is a sent one: 5 TX and 9 RX lines. The eighth byte
        // counts up, so the rows differ.
        notify(APP_ID_MCU, i % 3 ? APP_NOTIFY_CAPTURED_RECV : APP_NOTIFY_CAPTURED_SENT,
               QByteArray::fromHex("fa011323050100") + QByteArray(1, char(i)) + QByteArray::fromHex("00c863af"));
    }
    // Lets the event loop run so that the new rows are painted before the picture is taken.
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("protocolcapture-310"));
    button("btnStartCapture")->click();
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZOV_TEST_MAIN(tst_ProtocolCaptureWindow)
#include "tst_ProtocolCaptureWindow.moc"
