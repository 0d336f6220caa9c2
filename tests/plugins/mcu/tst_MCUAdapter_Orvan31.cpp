#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "KeyBoxFrame.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan31.h"
#include "PtyPair.h"
#include "SystemHelpers.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <termios.h>

// The Orvan31 box (McuType 31) with a pseudo-terminal as the box, the
// settings app (8) and the reversing camera (12) as stubs, and the recording
// fakes as "kmem", "fw_printenv", "change-vyrdata" and "reboot". Each
// scenario runs in its own process: the adapter, its first-data flags and
// its update state are process-wide.
class tst_MCUAdapter_Orvan31 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void cutting();
    void echoAndSetupWord();
    void power_data();
    void power();
    void volume();
    void headlights();
    void keys();
    void touches();
    void steering_data();
    void steering();
    void steeringWhileCameraOff();
    void radar();
    void climate_data();
    void climate();
    void dataSet_data();
    void dataSet();
    void shortFrames_data();
    void shortFrames();
    void updateText();
    void hexSearch_data();
    void hexSearch();
    void updateTransfer();
    void updateRequestsWithoutFile();
    void updateFileReadToItsEnd();
    void version();
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    // The bytes the box got from now on, up to a marker queued behind them.
    QByteArray toBox();
    // At least count bytes the box got, waited for; then nothing more.
    QByteArray fromLine(int count);
    // What the frames did: events to the main program ("main 0x<code>
    // <value>") and the stubs' event lines.
    QStringList feed(const QList<QByteArray> &frames);
    void clear();
    // A disk in slot 3 with these partitions mounted.
    void insertDisk(const QStringList &partitions);
    UpdateDialog *dialog() const { return m_adapter->updateDialog(); }
    QString dialogText() const;

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan31 *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

using namespace KanvioTest;

QByteArray frame(int type, int command, const QByteArray &data = QByteArray())
{
    return KeyBoxFrame::make55AA(quint8(type), quint8(command), data.constData(), data.size());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

QString camera(quint64 code, quint64 value, const QString &extra = QString())
{
    // The stub's line: the parameters, the empty text, then the extras.
    const QString line = QStringLiteral("Backsight event 51007 401 12 %1 %2 ").arg(code).arg(value);
    return extra.isEmpty() ? line.trimmed() : line + QLatin1Char(' ') + extra;
}

QString lights(bool on)
{
    return QStringLiteral("main 0x%1 8").arg(on ? 0x5004 : 0x5005, 0, 16);
}

// The climate overlay as the user sees it: on or off, A/C, the pictures of
// mode, fan and circulation, both temperatures, shown.
QString overlayState(const AirConditionDlg *dialog)
{
    auto image = [dialog](const char *name) {
        auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
        if (widget->isHidden())
            return QStringLiteral("hidden");
        const QRegularExpression file(QStringLiteral("([A-Za-z0-9_]+)\\.png"));
        return file.match(widget->styleSheet()).captured(1);
    };
    auto text = [dialog](const char *name) { return dialog->findChild<QLabel *>(QLatin1String(name))->text(); };
    QStringList parts;
    if (dialog->findChild<QWidget *>(QStringLiteral("horizontalLayoutWidget"))->isHidden()) {
        parts << QStringLiteral("off");
    } else {
        parts << QStringLiteral("on");
        if (!dialog->findChild<QWidget *>(QStringLiteral("txtACMode"))->styleSheet().isEmpty())
            parts << QStringLiteral("ac");
        parts << QStringLiteral("mode=") + image("imgMode") << QStringLiteral("fan=") + image("imgAirVolume");
    }
    parts << QStringLiteral("circ=") + image("imgCircMode") << text("txtLeftTemp") << text("txtRightTemp");
    if (dialog->isVisible())
        parts << QStringLiteral("shown");
    return parts.join(QLatin1Char(' '));
}

// Intel HEX records of 16 data bytes (CR LF line ends) holding payload.
QByteArray hexRecords(const QByteArray &payload)
{
    QByteArray text;
    for (int at = 0; at < payload.size(); at += 16) {
        const QByteArray chunk = payload.mid(at, 16);
        QByteArray record;
        record.append(char(chunk.size())).append(char(at >> 8)).append(char(at)).append('\0').append(chunk);
        quint8 sum = 0;
        for (char c : record)
            sum = quint8(sum + quint8(c));
        record.append(char(quint8(-sum)));
        text += ':' + record.toHex().toUpper() + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

// Firmware with the marker text somewhere in its data, 24 bytes long.
QByteArray firmware(const QByteArray &marker, int before = 40)
{
    QByteArray payload;
    for (int i = 0; i < before; ++i)
        payload.append(char(i * 7 + 3));
    QByteArray field = marker;
    field.append(QByteArray(qMax(0, 24 - marker.size()), '\0'));
    return hexRecords(payload + field + QByteArray(8, char(0x5A)));
}

// What a packet request for index asks, as the box sends it.
QByteArray packetRequest(quint32 index)
{
    return frame(0x07, 0x11, bytes({ int(index & 0xFF), int((index >> 8) & 0xFF), int((index >> 16) & 0xFF),
                                     int(index >> 24) }));
}

QByteArray low32(quint32 value)
{
    return bytes({ int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24) });
}

} // namespace

void tst_MCUAdapter_Orvan31::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan31::cleanupTestCase()
{
    delete m_keys;
}

bool tst_MCUAdapter_Orvan31::start()
{
    if (m_adapter)
        return true;
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    m_adapter = qobject_cast<MCUAdapter_Orvan31 *>(MCUAdapter::getAdapterInstance(31));
    if (!m_adapter || !m_adapter->isInited())
        return false;
    // The start frame is the start work's first step.
    QByteArray got;
    const bool started = QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.size() >= 7;
    }, 10000);
    return started && got == QByteArray::fromHex("55aa0301010005");
}

QByteArray tst_MCUAdapter_Orvan31::toBox()
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    m_adapter->writeDatas(marker);
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 10000));
    if (!got.endsWith(marker))
        return "marker not seen: " + got.toHex(' ');
    got.chop(marker.size());
    return got;
}

QByteArray tst_MCUAdapter_Orvan31::fromLine(int count)
{
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.size() >= count;
    }, 10000));
    return got + toBox();
}

QStringList tst_MCUAdapter_Orvan31::feed(const QList<QByteArray> &frames)
{
    app()->received.clear();
    ZovTest::clearStubLog();
    for (const QByteArray &bytes : frames)
        m_adapter->onRecvMcuProtocol(bytes);
    QStringList seen;
    for (const TestHostApp::Received &r : qAsConst(app()->received)) {
        if (r.source == APP_ID_MCU)
            seen << QStringLiteral("main 0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    for (const QString &line : ZovTest::stubLog()) {
        if (line.contains(QLatin1String(" event ")))
            seen << line.trimmed();
    }
    return seen;
}

void tst_MCUAdapter_Orvan31::clear()
{
    m_keys->takeUntilSentinel();
    app()->received.clear();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    ZovTest::injectedTouches();
    LogCapture::clear();
    m_pty.drain();
}

void tst_MCUAdapter_Orvan31::insertDisk(const QStringList &partitions)
{
    QStringList paths;
    for (const QString &partition : partitions) {
        QVERIFY(QDir().mkpath(ZovTest::rootPath(partition)));
        paths << ZovTest::rootPath(partition);
    }
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(3), paths);
    emit app()->diskDeviceStatusChange(3, 1);
}

QString tst_MCUAdapter_Orvan31::dialogText() const
{
    auto *label = dialog() ? dialog()->findChild<QLabel *>(QStringLiteral("txtContent")) : nullptr;
    return label ? label->text() : QStringLiteral("no dialog");
}

// 115200 8N1 and the start frame 55 AA 03 01 01 00 05.
void tst_MCUAdapter_Orvan31::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan31 31")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray());
    QCOMPARE(MCUAdapter_Orvan31::makeMCUPackage(1, 1, reinterpret_cast<const unsigned char *>("\0"), 1).toHex(' '),
             QByteArray("55 aa 03 01 01 00 05"));
}

// From the line: a frame without data is cut once a byte more has come; a
// bad sum and garbage are skipped.
void tst_MCUAdapter_Orvan31::cutting()
{
    QVERIFY(start());
    clear();
    const QByteArray home = frame(0x05, 0x12, bytes({ 0x19 }));
    const QByteArray bad = QByteArray(home).replace(6, 1, "\x00");
    QVERIFY(m_pty.write(QByteArray("\x55\x00\xAA", 3) + bad + home));
    QTRY_COMPARE(m_keys->entries.size(), 2);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Home));

    // The echo request without data: 6 bytes, answered after one more.
    const QByteArray echo = frame(0x01, 0x02);
    QCOMPARE(echo.size(), 6);
    QVERIFY(m_pty.write(echo));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(toBox().toHex(' '), QByteArray());
    QVERIFY(m_pty.write("\x55"));
    QCOMPARE(fromLine(echo.size()).toHex(' '), echo.toHex(' '));
}

// The echo goes back unchanged; the setup word goes out from notify 0x5042
// and comes in to tag 0x11029, low byte first.
void tst_MCUAdapter_Orvan31::echoAndSetupWord()
{
    QVERIFY(start());
    clear();
    const QByteArray echo = frame(0x01, 0x02, bytes({ 9, 8, 7 }));
    QVERIFY(m_pty.write(echo));
    QCOMPARE(fromLine(echo.size()).toHex(' '), echo.toHex(' '));

    ZovEvent notice(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    notice.setParams(APP_NOTIFY_MCU_SETUP, 258);
    m_adapter->zovAppNotify(&notice);
    QCOMPARE(toBox().toHex(' '), QByteArray("55 aa 06 01 75 02 01 00 00 7f"));
    notice.setParams(APP_NOTIFY_MCU_SETUP + 0x100000000ull, 258);
    m_adapter->zovAppNotify(&notice);
    QCOMPARE(toBox().toHex(' '), QByteArray());

    QVERIFY(m_pty.write(frame(0x01, 0x75, bytes({ 0x01, 0x02, 0xAB, 0x2C }))));
    QTRY_COMPARE(app()->getTag(APP_TAG_MCU_SETUP, 0).toUInt(), 0x2CAB0201u);
}

void tst_MCUAdapter_Orvan31::power_data()
{
    QTest::addColumn<bool>("unitOn");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("pressed");

    QTest::newRow("off while on") << true << 1 << true;
    QTest::newRow("on 2 while off") << false << 2 << true;
    QTest::newRow("on 3 while off") << false << 3 << true;
    QTest::newRow("off while off") << false << 1 << false;
    QTest::newRow("on while on") << true << 2 << false;
    QTest::newRow("request 0") << false << 0 << false;
    QTest::newRow("request 4") << true << 4 << false;
}

// The main program's power key, only where it changes the unit's state.
void tst_MCUAdapter_Orvan31::power()
{
    QFETCH(bool, unitOn);
    QFETCH(int, request);
    QFETCH(bool, pressed);
    QVERIFY(start());
    clear();
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(unitOn ? 3 : 2));
    QCOMPARE(feed({ frame(0x01, 0x03, bytes({ request })) }), QStringList());
    QCOMPARE(m_keys->takeUntilSentinel(false), pressed ? click(0x010000B7) : QStringList());
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
}

// The settings app's volume overlay: value in the low byte, scale 0x3F.
void tst_MCUAdapter_Orvan31::volume()
{
    QVERIFY(start());
    clear();
    QCOMPARE(feed({ frame(0x01, 0x0A, bytes({ 0x21 })) }),
             QStringList{ QStringLiteral("Setting event 51009 401 8 %1 %2").arg(0x1013).arg(0x3F21) });
}

// A notice per change of byte 0 bit 0 only.
void tst_MCUAdapter_Orvan31::headlights()
{
    QVERIFY(start());
    clear();
    auto status = [](int bits) { return frame(0x02, 0x30, bytes({ bits })); };
    QCOMPARE(feed({ status(0x00), status(0xFE) }), QStringList());
    QCOMPARE(feed({ status(0x01), status(0x01), status(0xFF) }), QStringList{ lights(true) });
    QCOMPARE(feed({ status(0x02) }), QStringList{ lights(false) });
    QCOMPARE(feed({ status(0x01), status(0x00) }), QStringList({ lights(true), lights(false) }));
}

// Each key frame is a click of its Qt key; unknown codes do nothing.
void tst_MCUAdapter_Orvan31::keys()
{
    QVERIFY(start());
    clear();
    const struct {
        int code;
        unsigned key;
    } table[] = {
        { 0x19, Qt::Key_Home },      { 0x20, 0x010000D7 },         { 0x23, Qt::Key_Call },
        { 0x24, Qt::Key_Hangup },    { 0x36, Qt::Key_Launch2 },    { 0x3B, Qt::Key_MediaNext },
        { 0x3C, Qt::Key_MediaPrevious }, { 0x3F, Qt::Key_Back },  { 0x40, Qt::Key_Enter },
        { 0x41, Qt::Key_Right },     { 0x42, Qt::Key_Left },       { 0x51, Qt::Key_Up },
        { 0x52, Qt::Key_Down },      { 0x53, Qt::Key_Launch5 },    { 0x54, Qt::Key_Launch6 },
        { 0xE3, 0x010000E3 },        { 0xF1, Qt::Key_VoiceDial },
    };
    QByteArray line;
    QStringList expected;
    for (const auto &row : table) {
        line += frame(0x05, 0x12, bytes({ row.code }));
        expected += click(int(row.key));
    }
    for (int unknown : { 0x00, 0x18, 0x1A, 0x55, 0xFF })
        line += frame(0x05, 0x12, bytes({ unknown }));
    line += frame(0x05, 0x12, bytes({ 0x40 }));
    expected += click(Qt::Key_Enter);
    QVERIFY(m_pty.write(line));
    QTRY_COMPARE(m_keys->entries.size(), expected.size());
    QCOMPARE(m_keys->takeUntilSentinel(false), expected);
}

// Press, move and release (any other state) at the box's coordinates.
void tst_MCUAdapter_Orvan31::touches()
{
    QVERIFY(start());
    clear();
    auto touch = [](int state, int x, int y) { return frame(0x05, 0x13, bytes({ state, x & 0xFF, x >> 8, y & 0xFF, y >> 8 })); };
    QVERIFY(m_pty.write(touch(1, 400, 240) + touch(2, 0x123, 0x101) + touch(3, 9, 9) + touch(1, 10, 20)
                        + touch(7, 0, 0)));
    QStringList records;
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 5);
    QCOMPARE(records, QStringList({ "press 400 240", "move 291 257", "release", "press 10 20", "release" }));
}

void tst_MCUAdapter_Orvan31::steering_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("angle");

    QTest::newRow("0x40") << 0x40 << 20;
    QTest::newRow("0xC0") << 0xC0 << -20;
    QTest::newRow("0x7F") << 0x7F << 40;
    QTest::newRow("0xFF") << 0xFF << -40;
    QTest::newRow("0x80") << 0x80 << 0;
    QTest::newRow("0x00") << 0x00 << 0;
    QTest::newRow("0x01") << 0x01 << 0;
    QTest::newRow("0x04") << 0x04 << 1;
    QTest::newRow("0x85") << 0x85 << -1;
}

// The angle as an int to the camera; the trajectory notice before the first
// angle of the process only.
void tst_MCUAdapter_Orvan31::steering()
{
    QFETCH(int, byte);
    QFETCH(int, angle);
    QCOMPARE(MCUAdapter_Orvan31::steeringAngle(quint8(byte)), angle);
    QVERIFY(start());
    clear();
    static bool first = true;
    m_adapter->zovAppStateChange(0x7, 0x4);
    QStringList expected;
    if (first)
        expected << camera(0x501E, 1);
    // The stub leaves out an int 0.
    expected << camera(0x501C, 0, angle ? QStringLiteral("variant=int:%1").arg(angle) : QString());
    first = false;
    QCOMPARE(feed({ frame(0x02, 0x09, bytes({ byte })) }), expected);
}

// Nothing while the camera is off, also not the trajectory notice; only a
// change of bit 0x4 alone moves the flag.
void tst_MCUAdapter_Orvan31::steeringWhileCameraOff()
{
    QVERIFY(start());
    clear();
    const QByteArray steer = frame(0x02, 0x09, bytes({ 0x40 }));
    QCOMPARE(feed({ steer }), QStringList());
    m_adapter->zovAppStateChange(0x7, 0xC);
    QCOMPARE(feed({ steer }), QStringList());
    m_adapter->zovAppStateChange(0x7, 0x4);
    QCOMPARE(feed({ steer, steer }), QStringList({ camera(0x501E, 1), camera(0x501C, 0, "variant=int:20"),
                                                   camera(0x501C, 0, "variant=int:20") }));
    m_adapter->zovAppStateChange(0x3, 0x6);
    QCOMPARE(feed({ steer }).size(), 1);
    m_adapter->zovAppStateChange(0x3, 0x4);
    QCOMPARE(feed({ steer }), QStringList());
}

// Radar on once, then the eight levels; shorter frames nothing.
void tst_MCUAdapter_Orvan31::radar()
{
    QVERIFY(start());
    clear();
    const QByteArray levels = bytes({ 1, 2, 3, 4, 5, 6, 7, 8 });
    QCOMPARE(feed({ frame(0x02, 0x0B, levels.left(7)) }), QStringList());
    QCOMPARE(feed({ frame(0x02, 0x0B, levels), frame(0x02, 0x0B, levels + bytes({ 9, 10 })) }),
             QStringList({ camera(0x501D, 1), camera(0x5017, 0, "bytes=0102030405060708"),
                           camera(0x5017, 0, "bytes=0102030405060708") }));
    QCOMPARE(feed({ frame(0x02, 0x0B, QByteArray(8, '\0')) }), QStringList{ camera(0x5017, 0, "bytes=0000000000000000") });
}

void tst_MCUAdapter_Orvan31::climate_data()
{
    QTest::addColumn<QByteArray>("earlier");   // a frame before, if any
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("overlay");

    // d0 ac/auto/inner | d1 d2 temperatures | d3 on, fan | d4 direction
    QTest::newRow("four bytes keep the direction shown")
            << bytes({ 0x81, 22, 0, 0x03, 0x02 }) << bytes({ 0x81, 24, 0, 0x02 })
            << QString::fromUtf8("on ac mode=dir2 fan=fengliang2 circ=nei 24°C LO shown");
    QTest::newRow("automatic, LO and HI")
            << QByteArray() << bytes({ 0x84, 0x00, 0xFF, 0x05, 0x03 })
            << QString::fromUtf8("on ac mode=auto fan=fengliangauto circ=autoxunhuan LO HI shown");
    QTest::newRow("automatic, fan and direction ignored")
            << QByteArray() << bytes({ 0x05, 22, 23, 0x07, 0x02 })
            << QString::fromUtf8("on mode=auto fan=fengliangauto circ=autoxunhuan 22°C 23°C shown");
    QTest::newRow("manual, inner air, fan 3, direction 2")
            << QByteArray() << bytes({ 0x81, 22, 0, 0x03, 0x02 })
            << QString::fromUtf8("on ac mode=dir2 fan=fengliang3 circ=nei 22°C LO shown");
    QTest::newRow("manual, outer air, direction bit 7")
            << QByteArray() << bytes({ 0x00, 0xFF, 18, 0x01, 0x82 })
            << QString::fromUtf8("on mode=auto fan=fengliang1 circ=wai HI 18°C shown");
    QTest::newRow("climate off")
            << QByteArray() << bytes({ 0x00, 20, 20, 0x00, 0x01 })
            << QString::fromUtf8("off circ=wai 20°C 20°C shown");
}

// The overlay's state and texts as the user sees them; it shows.
void tst_MCUAdapter_Orvan31::climate()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, data);
    QFETCH(QString, overlay);
    QVERIFY(start());
    auto *overlayDialog = const_cast<AirConditionDlg *>(m_adapter->airConditionDlg());
    if (!earlier.isEmpty())
        QCOMPARE(feed({ frame(0x02, 0x0E, earlier) }), QStringList());
    overlayDialog->setVisible(false);
    QCOMPARE(feed({ frame(0x02, 0x0E, data) }), QStringList());
    QCOMPARE(overlayState(overlayDialog), overlay);
}

void tst_MCUAdapter_Orvan31::dataSet_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("updateShown");
    QTest::addColumn<QString>("switchedTo");
    QTest::addColumn<bool>("reboots");

    const QByteArray other = "change-vyrdata-name=vyrdata_9.ini\n";
    QTest::newRow("set 2") << 2 << other << false << "vyrdata_2.ini" << true;
    QTest::newRow("set 1 writes the register first") << 1 << other << false << "vyrdata_1.ini" << true;
    QTest::newRow("set 12") << 12 << other << false << "vyrdata_12.ini" << true;
    QTest::newRow("already current") << 2 << QByteArray("change-vyrdata-name=vyrdata_2.ini\n") << false << ""
                                     << false;
    QTest::newRow("update dialog shown") << 2 << other << true << "vyrdata_2.ini" << false;
    QTest::newRow("no such set") << 3 << other << false << "" << false;
    QTest::newRow("only a directory") << 4 << other << false << "" << false;
    QTest::newRow("only a link") << 5 << other << false << "" << false;
}

// Only a regular file of the folder named exactly by the set; the reboot
// waits while the update dialog is on screen.
void tst_MCUAdapter_Orvan31::dataSet()
{
    QFETCH(int, set);
    QFETCH(QByteArray, current);
    QFETCH(bool, updateShown);
    QFETCH(QString, switchedTo);
    QFETCH(bool, reboots);
    QVERIFY(start());
    const QString folder = QStringLiteral("/zovprofile/vyrdata/");
    for (const char *name : { "vyrdata_1.ini", "vyrdata_2.ini", "vyrdata_12.ini", "vyrdata_2.ini.bak", "vyrdata_3.txt",
                              "vyrdata_30.ini", "vyrdata3.ini" })
        QVERIFY(ZovTest::writeFile(folder + QLatin1String(name), "lcd\n"));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(folder + QStringLiteral("vyrdata_4.ini"))));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/vyrdata_5.ini"), "lcd\n"));
    QFile::remove(ZovTest::rootPath(folder + QStringLiteral("vyrdata_5.ini")));
    QVERIFY(QFile::link(ZovTest::rootPath(QStringLiteral("/data/vyrdata_5.ini")),
                        ZovTest::rootPath(folder + QStringLiteral("vyrdata_5.ini"))));
    ZovTest::scriptFake(QStringLiteral("fw_printenv"), current);
    ZovTest::scriptFake(QStringLiteral("change-vyrdata"), QByteArray(), 1);
    clear();
    const int reboots0 = RebootSystemRunCount();
    // The dialog is the adapter's own: made by a packet request of the box.
    if (updateShown) {
        m_adapter->onRecvMcuProtocol(packetRequest(0));
        QVERIFY(m_adapter->updateDialog() && m_adapter->updateDialog()->isVisible());
        ZovTest::clearFakeCalls();
    }

    feed({ frame(0x01, 0x76, bytes({ set })) });
    QStringList calls;
    for (const QStringList &call : ZovTest::fakeCalls()) {
        if (call.value(0) != QLatin1String("fw_printenv"))
            calls << call.join(QLatin1Char(' '));
    }
    QStringList expected;
    if (set == 1)
        expected << QStringLiteral("kmem 0xe4900060 0x3100001");
    if (!switchedTo.isEmpty())
        expected << QStringLiteral("change-vyrdata ") + ZovTest::rootPath(folder + switchedTo);
    if (reboots)
        expected << QStringLiteral("sync") << QStringLiteral("reboot");
    QCOMPARE(calls, expected);
    QCOMPARE(RebootSystemRunCount() - reboots0, reboots ? 1 : 0);
    if (set == 2) {
        QVERIFY(LogCapture::contains(QStringLiteral("Recv change vyrdata name: \"vyrdata_2.ini\" \"%1\"")
                                             .arg(QString::fromLatin1(current.mid(20).trimmed()))));
    }
    if (m_adapter->updateDialog())
        m_adapter->updateDialog()->setVisible(false);
}

void tst_MCUAdapter_Orvan31::shortFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("power") << frame(0x01, 0x03);
    QTest::newRow("volume") << frame(0x01, 0x0A);
    QTest::newRow("setup word of 3") << frame(0x01, 0x75, bytes({ 1, 2, 3 }));
    QTest::newRow("data set") << frame(0x01, 0x76);
    QTest::newRow("steering") << frame(0x02, 0x09);
    QTest::newRow("radar of 7") << frame(0x02, 0x0B, QByteArray(7, 1));
    QTest::newRow("climate of 3") << frame(0x02, 0x0E, bytes({ 0x84, 20, 20 }));
    QTest::newRow("status") << frame(0x02, 0x30);
    QTest::newRow("key") << frame(0x05, 0x12);
    QTest::newRow("touch of 4") << frame(0x05, 0x13, bytes({ 1, 2, 3, 4 }));
    QTest::newRow("packet request of 3") << frame(0x07, 0x11, bytes({ 0, 0, 0 }));
    QTest::newRow("update state") << frame(0x07, 0x12);
    QTest::newRow("length byte 1") << QByteArray::fromHex("55aa01050512");
    QTest::newRow("length byte 0") << QByteArray::fromHex("55aa00050505");
    QTest::newRow("length past the end") << frame(0x05, 0x12, bytes({ 0x19 })).left(6);
    QTest::newRow("bytes only") << QByteArray::fromHex("55aa");
    QTest::newRow("empty") << QByteArray();
}

// A frame shorter than its decoder reads is dropped with a line and does
// nothing; the decoder reads nothing past it (AddressSanitizer runs this).
void tst_MCUAdapter_Orvan31::shortFrames()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(start());
    clear();
    m_adapter->zovAppStateChange(0x7, 0x4);
    const QVariant setup = app()->getTag(APP_TAG_MCU_SETUP, 0);
    auto *overlay = const_cast<AirConditionDlg *>(m_adapter->airConditionDlg());
    overlay->setVisible(false);
    // The copy keeps the frame's bytes where the adapter sees them alone.
    const QByteArray alone(bytes.constData(), bytes.size());
    QCOMPARE(feed({ alone }), QStringList());
    QVERIFY(LogCapture::anyContains(QStringLiteral("MCUAdapter_Orvan31: dropped")));
    QCOMPARE(m_keys->takeUntilSentinel(false), QStringList());
    QCOMPARE(ZovTest::injectedTouches(), QStringList());
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
    QCOMPARE(app()->getTag(APP_TAG_MCU_SETUP, 0), setup);
    QVERIFY(!overlay->isVisible());
    QVERIFY(!m_adapter->updateDialog());
    QCOMPARE(toBox().toHex(' '), QByteArray());
}

// The padding, the packet count and the check value of the worked examples.
void tst_MCUAdapter_Orvan31::updateText()
{
    QCOMPARE(MCUAdapter_Orvan31::updateCheckValue("AB"), 0x18Cu);
    QCOMPARE(MCUAdapter_Orvan31::updateCheckValue(QByteArray()), 0u);
    // Wraps at 32 bits: 0xFF << 15 many times over.
    const QByteArray ones(40000, char(0xFF));
    QCOMPARE(MCUAdapter_Orvan31::updateCheckValue(ones), quint32(40000 + quint64(40000) * (0xFFu << 15)));

    // 1000 bytes of lines of 40 characters (38 and CR LF): 8 packets, 24
    // ':' in front.
    QByteArray file;
    for (int i = 0; i < 25; ++i)
        file += ':' + QByteArray::number(1000000 + i).repeated(6).left(37) + "\r\n";
    QCOMPARE(file.size(), 1000);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    int packets = 0;
    const QByteArray text = MCUAdapter_Orvan31::loadUpdateText(buffer, file.size(), &packets);
    QCOMPARE(packets, 8);
    QCOMPARE(text, QByteArray(24, ':') + file);
    QCOMPARE(text.mid(7 * 128), file.right(128));

    // A line shorter than 13 characters ends the text.
    QByteArray cut = file.left(80) + ":0000000\r\n" + file.mid(80);
    QBuffer cutBuffer(&cut);
    QVERIFY(cutBuffer.open(QIODevice::ReadOnly));
    QCOMPARE(MCUAdapter_Orvan31::loadUpdateText(cutBuffer, cut.size(), &packets).right(80), file.left(80));
}

void tst_MCUAdapter_Orvan31::hexSearch_data()
{
    QTest::addColumn<QStringList>("files");     // "partition/name"
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<QString>("found");         // the file copied, empty: none
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged");

    const QByteArray good = firmware("#SW_UP#BOX31_V2#");
    QTest::newRow("valid") << QStringList{ "p1/box.hex" } << QList<QByteArray>{ good } << "p1/box.hex" << "BOX31_V2"
                           << "mcu update magic string: \"BOX31_V2\"";
    QTest::newRow("no marker") << QStringList{ "p1/box.hex" } << QList<QByteArray>{ firmware("#SW_DOWN#X#") } << ""
                               << "" << "is not valid update file: \"@/p1/box.hex\"";
    QTest::newRow("name without closing #") << QStringList{ "p1/box.hex" }
                                            << QList<QByteArray>{ firmware("#SW_UP#BOX31_V2") } << "" << ""
                                            << "find mcu update hex file: \"@/p1/box.hex\"";
    QByteArray big = good;
    big += QByteArray(524288 - big.size(), '\n');
    QTest::newRow("512 KiB") << QStringList{ "p1/box.hex" } << QList<QByteArray>{ big } << "" << ""
                             << "find mcu update hex file: \"@/p1/box.hex\"";
    QTest::newRow("just under 512 KiB") << QStringList{ "p1/box.hex" } << QList<QByteArray>{ big.left(524287) }
                                        << "p1/box.hex" << "BOX31_V2" << "";
    QTest::newRow("only on the second partition")
            << QStringList{ "p1/readme.txt", "p2/fw.hex" } << QList<QByteArray>{ "text", good } << "p2/fw.hex"
            << "BOX31_V2" << "";
    QTest::newRow("both partitions: the first")
            << QStringList{ "p1/a.hex", "p2/b.hex" }
            << QList<QByteArray>{ firmware("#SW_UP#FIRST#"), firmware("#SW_UP#SECOND#") } << "p1/a.hex" << "FIRST"
            << "";
    QTest::newRow("upper-case suffix") << QStringList{ "p1/box.HEX" } << QList<QByteArray>{ good } << "" << "" << "";
    QTest::newRow("marker far into the file") << QStringList{ "p1/box.hex" }
                                               << QList<QByteArray>{ firmware("#SW_UP#END#", 4000) } << "p1/box.hex"
                                               << "END" << "";
}

// A marked file is copied and the user asked; nothing goes to the box
// before OK, and Cancel lets the next disk ask again.
void tst_MCUAdapter_Orvan31::hexSearch()
{
    QFETCH(QStringList, files);
    QFETCH(QList<QByteArray>, texts);
    QFETCH(QString, found);
    QFETCH(QString, name);
    QFETCH(QString, logged);
    QVERIFY(start());
    const QString disk = QStringLiteral("/mnt/udisk3/");
    QDir(ZovTest::rootPath(disk)).removeRecursively();
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_update.hex")));
    for (int i = 0; i < files.size(); ++i)
        QVERIFY(ZovTest::writeFile(disk + files.at(i), texts.at(i)));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(disk + QStringLiteral("p1/folder.hex"))));
    clear();

    insertDisk({ disk + QStringLiteral("p1/"), disk + QStringLiteral("p2/") });
    if (!logged.isEmpty())
        QVERIFY2(LogCapture::contains(QString(logged).replace(QLatin1Char('@'), ZovTest::rootPath(disk.chopped(1)))),
                 qPrintable(LogCapture::lines().join(QLatin1Char('\n'))));
    QCOMPARE(toBox().toHex(' '), QByteArray());
    if (found.isEmpty()) {
        QVERIFY(m_adapter->updateFilePath().isEmpty());
        QVERIFY(!dialog() || dialog()->isHidden());
        QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_update.hex"))));
        return;
    }
    QCOMPARE(m_adapter->updateFilePath(), QStringLiteral("/tmp/mcu_update.hex"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_update.hex")), texts.at(files.indexOf(found)));
    QVERIFY(dialog() && dialog()->isVisible());
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    // A request of the box before OK is not served and leaves the question.
    m_adapter->onRecvMcuProtocol(packetRequest(0));
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x10));
    QCOMPARE(toBox().toHex(' '), QByteArray());
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->isVisible());
    QVERIFY(LogCapture::contains(QStringLiteral("mcu update magic string: \"%1\"").arg(name)));

    // Cancel: nothing sent; the disk again asks again.
    dialog()->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QVERIFY(dialog()->isHidden());
    QVERIFY(m_adapter->updateFilePath().isEmpty());
    emit app()->diskDeviceStatusChange(3, 1);
    QVERIFY(dialog()->isVisible());
    dialog()->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(toBox().toHex(' '), QByteArray());
}

// OK: the announcement; every packet as asked, to the end; the states
// shown; 255 removes the dialog and lets the next disk start anew.
void tst_MCUAdapter_Orvan31::updateTransfer()
{
    QVERIFY(start());
    const QByteArray hex = firmware("#SW_UP#BOX31_V2#", 1500);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk3/p1/box.hex"), hex));
    clear();
    insertDisk({ QStringLiteral("/mnt/udisk3/p1/") });
    QVERIFY(dialog() && dialog()->isVisible());
    const int packets = int((hex.size() + 127) / 128);
    const QByteArray text = QByteArray(packets * 128 - hex.size(), ':') + hex;
    dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    const QByteArray announcement = frame(0x07, 0x10, low32(quint32(text.size()))
                                          + low32(MCUAdapter_Orvan31::updateCheckValue(text)) + "BOX31_V2");
    QCOMPARE(toBox().toHex(' '), announcement.toHex(' '));
    // Asked again by the box; OK again loads nothing new.
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x10, bytes({ 1 })));
    m_adapter->onStartUpdateMCU();
    QCOMPARE(toBox().toHex(' '), announcement.toHex(' '));
    // Another disk with another update meanwhile: not looked at; the
    // copy, the screen and the announcement stay the first file's.
    const QString progress = dialogText();
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk3b/p1/other.hex"), firmware("#SW_UP#OTHER#")));
    LogCapture::clear();
    insertDisk({ QStringLiteral("/mnt/udisk3b/p1/") });
    QVERIFY(!LogCapture::anyContains(QStringLiteral("find mcu update hex file:")));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_update.hex")), hex);
    QCOMPARE(dialogText(), progress);
    QCOMPARE(toBox().toHex(' '), QByteArray());
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x10));
    QCOMPARE(toBox().toHex(' '), announcement.toHex(' '));

    // Every packet as the box pulls it, from the line; the last one short
    // when the text is not whole packets (it is here: padding).
    for (int index = 0; index < packets; ++index) {
        QVERIFY(m_pty.write(packetRequest(quint32(index))));
        const QByteArray expected = frame(0x07, 0x11, low32(quint32(index)) + text.mid(index * 128, 128));
        QCOMPARE(quint8(expected.at(2)), quint8(134));
        QCOMPARE(fromLine(expected.size()).toHex(' '), expected.toHex(' '));
        QTRY_VERIFY(LogCapture::contains(QStringLiteral("send update package index: %1").arg(index)));
        QCOMPARE(dialog()->findChild<QProgressBar *>()->value(), int(float(index) / packets * 100));
    }
    // Beyond the end: no packet, the dialog still follows.
    m_adapter->onRecvMcuProtocol(packetRequest(quint32(packets)));
    QCOMPARE(toBox().toHex(' '), QByteArray());
    QCOMPARE(dialog()->findChild<QProgressBar *>()->value(), 100);
    m_adapter->onRecvMcuProtocol(packetRequest(0xFFFFFFFFu));
    QCOMPARE(toBox().toHex(' '), QByteArray());

    const struct {
        int state;
        const char *text;
    } states[] = { { 0, "Bootloader" }, { 1, "Upgrading" }, { 2, "Upgrade failed, CRC error" },
                   { 3, "Upgrade failed, Can not find MagicString" }, { 7, "" } };
    for (const auto &row : states) {
        m_adapter->onRecvMcuProtocol(frame(0x07, 0x12, bytes({ row.state })));
        QCOMPARE(dialogText(), QString::fromLatin1(row.text));
    }
    // A failure leaves the update loaded: the box may ask again.
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x10));
    QCOMPARE(toBox().toHex(' '), announcement.toHex(' '));
    QVERIFY(GetRebootSystemLockCount() > 0);

    QPointer<UpdateDialog> done = dialog();
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x12, bytes({ 255 })));
    QVERIFY(!dialog());
    QTRY_VERIFY(done.isNull());
    QCOMPARE(GetRebootSystemLockCount(), 0);
    QVERIFY(m_adapter->updateFilePath().isEmpty());
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x10));
    QCOMPARE(toBox().toHex(' '), QByteArray());
    // 255 without a dialog changes nothing.
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x12, bytes({ 255 })));

    // The next disk asks again.
    emit app()->diskDeviceStatusChange(3, 1);
    QVERIFY(dialog() && dialog()->isVisible());
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
}

// Requests with no update: the dialog shows progress 0; its OK with no
// file known shows the read failure.
void tst_MCUAdapter_Orvan31::updateRequestsWithoutFile()
{
    QVERIFY(start());
    clear();
    m_adapter->onRecvMcuProtocol(packetRequest(5));
    QVERIFY(dialog() && dialog()->isVisible());
    QCOMPARE(dialog()->findChild<QProgressBar *>()->value(), 0);
    QCOMPARE(toBox().toHex(' '), QByteArray());
    m_adapter->onStartUpdateMCU();
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QCOMPARE(toBox().toHex(' '), QByteArray());
}

// A file read only in part (a record of 28 data bytes, 69 characters with
// its line end, ends the reading) is refused rather than sent under a
// matching size and check value.
void tst_MCUAdapter_Orvan31::updateFileReadToItsEnd()
{
    QVERIFY(start());
    QByteArray hex = firmware("#SW_UP#BOX31_V2#");
    hex.insert(hex.indexOf(":00000001FF"), ":1C010000" + QByteArray(56, 'A') + "C3\r\n");
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk3/p1/box.hex"), hex));
    clear();
    insertDisk({ QStringLiteral("/mnt/udisk3/p1/") });
    QVERIFY(dialog() && dialog()->isVisible());
    dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(toBox().toHex(' '), QByteArray());
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
}

// The two parts joined; the marker dropped from the file; quotes kept; no
// shell.
void tst_MCUAdapter_Orvan31::version()
{
    QVERIFY(start());
    clear();
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x20, "B2"));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version"))));
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x21, QByteArray("#SW_UP#A1", 10)));
    QVERIFY(LogCapture::contains(QStringLiteral("MCU version: #SW_UP#A1_B2")));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("A1_B2\n"));
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x20, " it's \"$(x)\" "));
    m_adapter->onRecvMcuProtocol(frame(0x07, 0x21, " #SW_UP#V'1 "));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V'1_it's \"$(x)\"\n"));
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

// mcu-sim --box 31 plays the box: frames by name, and the update pulled
// whole from a disk after OK, checked by the simulator, its version written.
// The climate overlay it drives is saved as a picture when
// $ZOV_SHOT_DIR is set.
void tst_MCUAdapter_Orvan31::drivenBySimulator()
{
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("31"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    m_pty.drain();
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    m_adapter = qobject_cast<MCUAdapter_Orvan31 *>(MCUAdapter::getAdapterInstance(31));
    QVERIFY(m_adapter);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("start"), 10000);
    clear();

    sim.write("key next\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_MediaNext));
    sim.write("tap 300 200\n");
    QStringList records;
    QTRY_COMPARE_WITH_TIMEOUT((records += ZovTest::injectedTouches()).size(), 2, 10000);
    QCOMPARE(records, QStringList({ "press 300 200", "release" }));
    sim.write("volume 12\n");
    QTRY_VERIFY_WITH_TIMEOUT(!logLines(QStringLiteral("Setting event 51009 401 8 4115 16140")).isEmpty(), 10000);
    sim.write("echo 01 02\n");
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok echo"), 10000);

    auto *overlay = const_cast<AirConditionDlg *>(m_adapter->airConditionDlg());
    sim.write("climate manual ac inner 22 HI fan 4 dir 2\n");
    QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 10000);
    QCOMPARE(overlayState(overlay),
             QString::fromUtf8("on ac mode=dir2 fan=fengliang4 circ=nei 22°C HI shown"));
    const QString shots = qEnvironmentVariable("ZOV_SHOT_DIR");
    if (!shots.isEmpty()) {
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(ZovWindowManager::instance()->grab().save(shots + QStringLiteral("/orvan31-climate.png")));
    }

    // The steering angle reaches the camera as the degrees asked for.
    m_adapter->zovAppStateChange(0x7, 0x4);
    sim.write("steer 7\nsteer -13\n");
    QTRY_VERIFY_WITH_TIMEOUT(!logLines(camera(0x501C, 0, QStringLiteral("variant=int:-13"))).isEmpty(), 10000);
    QVERIFY(!logLines(camera(0x501C, 0, QStringLiteral("variant=int:7"))).isEmpty());
    m_adapter->zovAppStateChange(0x3, 0x4);

    // The firmware update: the disk, the user's OK, the whole pull.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk3/p1/box31.hex"), firmware("#SW_UP#SIM_V7#", 3000)));
    insertDisk({ QStringLiteral("/mnt/udisk3/p1/") });
    QVERIFY(dialog() && dialog()->isVisible());
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(!output.contains("announce"));
    dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("update: done"), 30000);
    QVERIFY2(output.contains("ok announce SIM_V7"), output.constData());
    QVERIFY(!output.contains("bad"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM_V7_BOOT1\n"), 10000);

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens
    // it; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan31 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan31.moc"
