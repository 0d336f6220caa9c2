#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan11.h"
#include "Orvan11SettingWindow.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "SettingPages.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <termios.h>

// The Orvan11 box (McuType 11) with a pseudo-terminal as the box at
// "/dev/ttyS2", the launcher a stub and the settings app the real libSetting,
// which shows the box's two pages. One scenario per process: the adapter,
// its window, last key and version buffer are process-wide.
class tst_MCUAdapter_Orvan11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp();
    void calls_data();
    void calls();
    void keys_data();
    void keys();
    void splitReads_data();
    void splitReads();
    void touches_data();
    void touches();
    void version();
    void controlsFromStore();
    void controls_data();
    void controls();
    void cameraAndFmTogether();
    void pages();
    void noStore();
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start();
    McuWire readFrames(int count, int timeoutMs = 10000) const
    {
        const auto size = [](const QByteArray &b, int start) { return quint8(b.at(start + 2)) + 4; };
        return readMcuFrames(m_pty, count, 3, size, timeoutMs);
    }
    // The box acknowledges the start-up status; the line is quiet after.
    bool acknowledgeStatus();
    // Nothing more on the line for a while.
    QByteArray quietLine();
    QStringList coreFrames() const;
    QStringList settingsPages() const { return SettingPages::titles(); }
    // The window's controls by name, taken when its form was built: the
    // settings app takes them over as it shows the pages.
    template <typename T>
    T *control(const char *name) const
    {
        return qobject_cast<T *>(m_controls.value(QLatin1String(name)).data());
    }

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan11 *m_adapter = nullptr;
    Orvan11SettingWindow *m_window = nullptr;
    QHash<QString, QPointer<QWidget>> m_controls;
};

namespace {

// 0D 24 L CMD DATA SUM, SUM = ~(XOR of L, CMD, DATA)
QByteArray box(int command, const QByteArray &data)
{
    QByteArray frame = QByteArray::fromHex("0d24");
    frame.append(char(data.size() + 1)).append(char(command)).append(data);
    quint8 x = 0;
    for (int i = 2; i < frame.size(); ++i)
        x ^= quint8(frame.at(i));
    return frame.append(char(~x));
}

QByteArray hexFrames(const QList<QByteArray> &frames)
{
    QByteArray text;
    for (const QByteArray &frame : frames)
        text += (text.isEmpty() ? "" : "|") + frame.toHex(' ');
    return text;
}

QByteArray keyFrame(int bits)
{
    return box(0x05, QByteArray(1, 0) + char(bits));
}

QByteArray touchFrame(int action, int x, int y)
{
    QByteArray data(1, 0);
    data.append(char(action)).append(char(x)).append(char(x >> 8)).append(char(y)).append(char(y >> 8));
    return box(0x32, data);
}

QString coreKey(int action, int key)
{
    const quint8 data[2] = { quint8(action), quint8(key) };
    return QString::fromLatin1(makeProtocolPackage(0, 19, 33, data, 2).toHex());
}

QByteArray versionPiece(int command, const QByteArray &eightBytes)
{
    return box(command, eightBytes);
}

const char kStatus[] = "0d 24 03 00 01 ff 02";
const char kDefaultCamera[] = "0d 24 07 06 00 00 00 00 00 03 fd";

// German titles for the renaming check.
class PageTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "Orvan11SettingWindow") != 0)
            return QString();
        if (qstrcmp(sourceText, "Car setting") == 0)
            return QStringLiteral("Fahrzeug");
        if (qstrcmp(sourceText, "FM transmiter") == 0)
            return QStringLiteral("UKW-Sender");
        if (qstrcmp(sourceText, "Camera type") == 0)
            return QStringLiteral("Kameratyp");
        return QString();
    }
};

} // namespace

void tst_MCUAdapter_Orvan11::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    // The store of the controls scenario, there before the start work loads it.
    if (QCoreApplication::arguments().contains(QStringLiteral("controlsFromStore"))
        || QCoreApplication::arguments().contains(QStringLiteral("controls"))) {
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/SettingOrvan11.config"),
                                   "[General]\nCameraType=1\nReverseTrack=false\nReverseRader=true\n"
                                   "FMTransmiter=true\nTransmiterFreq=100100\n"));
    }
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

bool tst_MCUAdapter_Orvan11::start()
{
    if (m_adapter)
        return true;
    m_adapter = qobject_cast<MCUAdapter_Orvan11 *>(MCUAdapter::getAdapterInstance(11));
    if (!m_adapter || !m_adapter->isInited())
        return false;
    // The start work makes the window; 750 ms later it hands its pages over.
    if (!QTest::qWaitFor([] { return MCUAdapter_Orvan11::settingWindow() != nullptr; }))
        return false;
    m_window = MCUAdapter_Orvan11::settingWindow();
    if (!QTest::qWaitFor([this] { return m_window->hasForm(); }))
        return false;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty())
            m_controls.insert(widget->objectName(), widget);
    }
    return true;
}

bool tst_MCUAdapter_Orvan11::acknowledgeStatus()
{
    if (readFrames(1).frames.value(0).toHex(' ') != kStatus)
        return false;
    m_pty.write(box(0x00, QByteArray::fromHex("ffff")));
    // A status frame queued before the answer was read may still leave.
    if (!ZovTest::passTimers(500))
        return false;
    m_pty.drain();
    return quietLine().isEmpty();
}

QByteArray tst_MCUAdapter_Orvan11::quietLine()
{
    static_cast<void>(ZovTest::passTimers(700));
    return m_pty.drain().toHex(' ');
}

QStringList tst_MCUAdapter_Orvan11::coreFrames() const
{
    QStringList frames;
    for (const QString &call : app()->calls) {
        if (call.startsWith(QLatin1String("onRecvMessage ")))
            frames << call.mid(14);
    }
    return frames;
}

// 115200 8N1; the status frame every 200 ms until the exact answer (a near
// miss or another length does not stop it); the "Exit" icon and title.
void tst_MCUAdapter_Orvan11::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan11 11")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    // Two intervals of 200 ms, of which a busy machine may hide one in a
    // late read of the first frame.
    m_pty.drain();
    McuWire wire = readFrames(3);
    QCOMPARE(hexFrames(wire.frames), QByteArray("0d 24 03 00 01 ff 02|0d 24 03 00 01 ff 02|0d 24 03 00 01 ff 02"));
    QVERIFY2(wire.times.at(2) - wire.times.at(0) >= 200, qPrintable(QString::number(wire.times.at(2) - wire.times.at(0))));

    m_pty.write(box(0x00, QByteArray::fromHex("fffe")));
    m_pty.write(box(0x00, QByteArray::fromHex("ffffff")));
    m_pty.write(box(0x06, QByteArray::fromHex("ff")));
    m_pty.drain();
    wire = readFrames(2);
    QCOMPARE(hexFrames(wire.frames), QByteArray("0d 24 03 00 01 ff 02|0d 24 03 00 01 ff 02"));
    // A frame with a bad checksum is not the answer either.
    m_pty.write(QByteArray::fromHex("0d240300ffff00"));
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), QByteArray(kStatus));
    // The exact answer, split across two reads.
    m_pty.write(QByteArray::fromHex("0d2403"));
    QVERIFY(ZovTest::passTimers(50));
    m_pty.write(QByteArray::fromHex("00fffffc"));
    QVERIFY(ZovTest::passTimers(500));
    m_pty.drain();
    QCOMPARE(quietLine(), QByteArray());

    QTRY_COMPARE(KanvioTest::logLines(QStringLiteral("Launcher event 51013")),
                 QStringList("Launcher event 51013 401 10 513 0 :/launcher/mycar_di_n.png,:/launcher/mycar_di_h.png"));
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car setting")));
    QVERIFY(settingsPages().contains(QStringLiteral("FM transmiter")));

    // The box's own screen for 513 only.
    m_adapter->showApp(514);
    m_adapter->showApp(513);
    QCOMPARE(readFrames(1).frames.value(0).toHex(' '), QByteArray("0d 24 02 02 05 fa"));
    QCOMPARE(quietLine(), QByteArray());
}

void tst_MCUAdapter_Orvan11::calls_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<quint64>("changed");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("bluetooth call begins") << quint64(0x1000003) << quint64(0x1000000) << QByteArray("0d 24 02 02 30 cf");
    QTest::newRow("bluetooth call ends") << quint64(0x3) << quint64(0x1000000) << QByteArray("0d 24 02 02 31 ce");
    QTest::newRow("other call begins") << quint64(0x2000000) << quint64(0x2000000) << QByteArray("0d 24 02 02 30 cf");
    QTest::newRow("other call ends") << quint64(0) << quint64(0x2000000) << QByteArray("0d 24 02 02 31 ce");
    QTest::newRow("both call bits") << quint64(0x3000000) << quint64(0x3000000) << QByteArray();
    QTest::newRow("call bit with another") << quint64(0x1000008) << quint64(0x1000008) << QByteArray();
    QTest::newRow("another bit") << quint64(0x1000008) << quint64(0x8) << QByteArray();
}

// A call frame for exactly one changed call bit.
void tst_MCUAdapter_Orvan11::calls()
{
    QFETCH(quint64, states);
    QFETCH(quint64, changed);
    QFETCH(QByteArray, frame);
    QVERIFY(start());
    static bool quiet = false;
    if (!quiet)
        QVERIFY(quiet = acknowledgeStatus());
    m_adapter->zovAppStateChange(states, changed);
    if (!frame.isEmpty())
        QCOMPARE(readFrames(1).frames.value(0).toHex(' '), frame);
    QCOMPARE(quietLine(), QByteArray());
}

void tst_MCUAdapter_Orvan11::keys_data()
{
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QStringList>("frames");   // internal key frames (action, key)

    const struct {
        int bits;
        int key;
    } table[] = { { 0x01, 1 }, { 0x02, 2 }, { 0x04, 3 }, { 0x07, 23 }, { 0x08, 4 }, { 0x20, 5 }, { 0x40, 6 } };
    for (const auto &row : table) {
        QTest::addRow("bits %02x", row.bits) << QList<int>({ row.bits, 0 })
                                             << QStringList({ coreKey(1, row.key), coreKey(3, row.key) });
    }
    QTest::newRow("held") << QList<int>({ 0x01, 0x09, 0x10, 0x00 })
                          << QStringList({ coreKey(1, 1), coreKey(1, 1), coreKey(1, 1), coreKey(3, 1) });
    QTest::newRow("another key while held") << QList<int>({ 0x08, 0x40, 0x00 })
                                            << QStringList({ coreKey(1, 4), coreKey(1, 6), coreKey(3, 6) });
    QTest::newRow("lone release") << QList<int>({ 0x00 }) << QStringList();
    QTest::newRow("unknown bits without a key") << QList<int>({ 0x10, 0x03 }) << QStringList();
    QTest::newRow("release twice") << QList<int>({ 0x02, 0x00, 0x00 }) << QStringList({ coreKey(1, 2), coreKey(3, 2) });
}

// Key bits from the line to internal key frames for the main program.
void tst_MCUAdapter_Orvan11::keys()
{
    QFETCH(QList<int>, bits);
    QFETCH(QStringList, frames);
    QVERIFY(start());
    app()->calls.clear();
    for (int value : bits)
        QVERIFY(m_pty.write(keyFrame(value)));
    if (!frames.isEmpty())
        QTRY_COMPARE(coreFrames().size(), frames.size());
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(coreFrames(), frames);
}

void tst_MCUAdapter_Orvan11::splitReads_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    const QByteArray frame = keyFrame(0x01);
    const QByteArray noise = QByteArray::fromHex("11223344");
    QTest::newRow("whole") << QList<QByteArray>({ noise + frame });
    QTest::newRow("after 0D behind noise") << QList<QByteArray>({ noise + frame.left(1), frame.mid(1) });
    QTest::newRow("after 0D 24 behind noise") << QList<QByteArray>({ noise + frame.left(2), frame.mid(2) });
    QTest::newRow("0D alone") << QList<QByteArray>({ frame.left(1), frame.mid(1) });
}

// However the box's bytes fall into reads, its frame is cut out whole.
void tst_MCUAdapter_Orvan11::splitReads()
{
    QFETCH(QList<QByteArray>, reads);
    MCUAdapter_Orvan11 adapter;
    QSignalSpy frames(&adapter, &ProtocolUtils::recvProtocolData);
    for (const QByteArray &read : reads)
        adapter.onReadDeviceDatas(read);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.at(0).at(0).toByteArray(), keyFrame(0x01));
}

void tst_MCUAdapter_Orvan11::touches_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("touches");

    QTest::newRow("press") << QList<QByteArray>({ touchFrame(0x61, 400, 240) }) << QStringList("press 400 240");
    QTest::newRow("move") << QList<QByteArray>({ touchFrame(0xA1, 0x123, 0x1DF) }) << QStringList("move 291 479");
    QTest::newRow("release") << QList<QByteArray>({ touchFrame(0xE1, 799, 0) }) << QStringList("release");
    QTest::newRow("stroke") << QList<QByteArray>({ touchFrame(0x61, 10, 20), touchFrame(0xA1, 30, 40),
                                                   touchFrame(0xE1, 30, 40) })
                            << QStringList({ "press 10 20", "move 30 40", "release" });
    QTest::newRow("unknown action") << QList<QByteArray>({ touchFrame(0x21, 10, 20), touchFrame(0x60, 10, 20) })
                                    << QStringList();
    // Seven bytes of data are read: a shorter frame is not a touch.
    QTest::newRow("short") << QList<QByteArray>({ box(0x32, QByteArray::fromHex("00619001f0")) }) << QStringList();
}

// Touches in screen pixels, x and y little-endian, by the action byte.
void tst_MCUAdapter_Orvan11::touches()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, touches);
    QVERIFY(start());
    ZovTest::injectedTouches();
    for (const QByteArray &frame : frames)
        QVERIFY(m_pty.write(frame));
    // A key after them marks the end.
    app()->calls.clear();
    QVERIFY(m_pty.write(keyFrame(0)) && m_pty.write(keyFrame(0x01)) && m_pty.write(keyFrame(0)));
    QTRY_COMPARE(coreFrames().size(), 2);
    QCOMPARE(ZovTest::injectedTouches(), touches);
}

// The five pieces make the version: the file, then the camera settings at
// once and every 200 ms until the box takes them; a later version again.
// Pieces of another length are ignored; the text runs nothing.
void tst_MCUAdapter_Orvan11::version()
{
    QVERIFY(start());
    QVERIFY(acknowledgeStatus());
    ZovTest::clearFakeCalls();

    QVERIFY(m_pty.write(versionPiece(0x07, QByteArray("V1.2.3\0\0", 8))));
    QVERIFY(m_pty.write(versionPiece(0x0B, QByteArray(8, 0))));
    McuWire wire = readFrames(3);
    QCOMPARE(hexFrames(wire.frames), QByteArray(kDefaultCamera) + '|' + kDefaultCamera + '|' + kDefaultCamera);
    QVERIFY2(wire.times.at(2) - wire.times.at(0) >= 200, qPrintable(QString::number(wire.times.at(2) - wire.times.at(0))));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V1.2.3\n"));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("mcu version: \"V1.2.3\"")));

    // Another answer than FF does not stop it; 0D 24 02 06 FF 04 does.
    QVERIFY(m_pty.write(box(0x06, QByteArray::fromHex("fe"))));
    QCOMPARE(hexFrames(readFrames(2).frames), QByteArray(kDefaultCamera) + '|' + kDefaultCamera);
    QVERIFY(m_pty.write(QByteArray::fromHex("0d2402 06ff04")));
    QVERIFY(ZovTest::passTimers(500));
    m_pty.drain();
    QCOMPARE(quietLine(), QByteArray());

    // Pieces of eight data bytes but of another length: nothing.
    QVERIFY(m_pty.write(box(0x0B, QByteArray(7, 0))));
    QVERIFY(m_pty.write(box(0x0B, QByteArray(9, 0))));
    QCOMPARE(quietLine(), QByteArray());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V1.2.3\n"));

    // A later version of 40 characters with quotes and shell characters.
    const QByteArray text = "it's'$(reboot)`reboot`;reboot|x>y&\"z\"#!!";
    QCOMPARE(text.size(), 40);
    for (int piece = 0; piece < 5; ++piece)
        QVERIFY(m_pty.write(versionPiece(0x07 + piece, text.mid(piece * 8, 8))));
    QCOMPARE(hexFrames(readFrames(2).frames), QByteArray(kDefaultCamera) + '|' + kDefaultCamera);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), text + '\n');
    QVERIFY(ZovTest::fakeCalls().isEmpty());
    QVERIFY(m_pty.write(box(0x06, QByteArray::fromHex("ff"))));
    QVERIFY(ZovTest::passTimers(500));
    m_pty.drain();
    QCOMPARE(quietLine(), QByteArray());
}

// The stored values shown; the cameras this unit lacks hidden; showing them
// sends nothing.
void tst_MCUAdapter_Orvan11::controlsFromStore()
{
    QVERIFY(start());
    QVERIFY(acknowledgeStatus());
    QVERIFY(control<QAbstractButton>("radioAdd")->isChecked());
    QVERIFY(!control<QAbstractButton>("radioOriginal")->isChecked());
    QVERIFY(!control<QAbstractButton>("chkTrack")->isChecked());
    QVERIFY(control<QAbstractButton>("chkRader")->isChecked());
    QVERIFY(control<QAbstractButton>("chkTransmiter")->isChecked());
    QCOMPARE(control<QSlider>("sliderFrequency")->value(), 100100);
    QCOMPARE(control<QLabel>("txtFreq")->text(), QStringLiteral("100.1Mhz"));
    for (const char *name : { "radio360", "chkFront", "chkRight", "labFrontCam", "labRightCam" })
        QVERIFY2(control<QWidget>(name)->isHidden(), name);
    QCOMPARE(control<QTabWidget>("tabWidget")->currentIndex(), 0);
    QCOMPARE(quietLine(), QByteArray());
}

void tst_MCUAdapter_Orvan11::controls_data()
{
    QTest::addColumn<QString>("action");   // a button's name, or "slider=VALUE"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("frame");   // empty: nothing sent

    // In order, on one window, from the stored CameraType 1, ReverseTrack
    // off, ReverseRader on, transmitter on at 100100 kHz.
    QTest::newRow("original") << "radioOriginal" << "CameraType" << QVariant(0) << QByteArray("0d 24 07 06 00 00 00 00 00 02 fc");
    QTest::newRow("track on") << "chkTrack" << "ReverseTrack" << QVariant(true) << QByteArray("0d 24 07 06 00 00 00 00 00 03 fd");
    QTest::newRow("rader off") << "chkRader" << "ReverseRader" << QVariant(false) << QByteArray("0d 24 07 06 00 00 00 00 00 01 ff");
    QTest::newRow("360") << "radio360" << "CameraType" << QVariant(2) << QByteArray("0d 24 07 06 02 00 00 00 00 01 fd");
    QTest::newRow("front camera") << "chkFront" << "FrontCamera" << QVariant(true) << QByteArray("0d 24 07 06 02 00 00 01 00 01 fc");
    QTest::newRow("right camera") << "chkRight" << "RightCamera" << QVariant(true) << QByteArray("0d 24 07 06 02 00 00 03 00 01 fe");
    QTest::newRow("add camera") << "radioAdd" << "CameraType" << QVariant(1) << QByteArray("0d 24 07 06 01 00 00 03 00 01 fd");
    QTest::newRow("transmitter off") << "chkTransmiter" << "FMTransmiter" << QVariant(false) << QByteArray("0d 24 04 72 00 87 04 0a");
    QTest::newRow("<<") << "pushButton" << "TransmiterFreq" << QVariant(100000) << QByteArray("0d 24 04 72 00 86 a0 af");
    QTest::newRow(">>") << "pushButton_2" << "TransmiterFreq" << QVariant(100100) << QByteArray("0d 24 04 72 00 87 04 0a");
    QTest::newRow("top") << "slider=108000" << "TransmiterFreq" << QVariant(108000) << QByteArray("0d 24 04 72 00 a5 e0 cc");
    QTest::newRow(">> at the top") << "pushButton_2" << "TransmiterFreq" << QVariant(108000) << QByteArray();
    QTest::newRow("near the bottom") << "slider=87600" << "TransmiterFreq" << QVariant(87600) << QByteArray("0d 24 04 72 00 56 30 ef");
    QTest::newRow("bottom") << "pushButton" << "TransmiterFreq" << QVariant(87500) << QByteArray("0d 24 04 72 00 55 cc 10");
    QTest::newRow("<< at the bottom") << "pushButton" << "TransmiterFreq" << QVariant(87500) << QByteArray();
    QTest::newRow("transmitter on") << "chkTransmiter" << "FMTransmiter" << QVariant(true) << QByteArray("0d 24 04 72 01 55 cc 11");
}

// Each control writes its key at once; 500 ms after the change its group's
// frame goes out.
void tst_MCUAdapter_Orvan11::controls()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, frame);
    QVERIFY(start());
    static bool quiet = false;
    if (!quiet)
        QVERIFY(quiet = acknowledgeStatus());

    QElapsedTimer clock;
    clock.start();
    if (action.startsWith(QLatin1String("slider=")))
        control<QSlider>("sliderFrequency")->setValue(action.mid(7).toInt());
    else
        control<QAbstractButton>(action.toLatin1().constData())->click();
    QCOMPARE(m_adapter->config()->value(key).toString(), value.toString());
    if (key == QLatin1String("TransmiterFreq"))
        QCOMPARE(control<QLabel>("txtFreq")->text(), QString::number(value.toInt() / 1000.0, 'f', 1) + "Mhz");
    if (!frame.isEmpty()) {
        const McuWire wire = readFrames(1);
        QCOMPARE(hexFrames(wire.frames), frame);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(quietLine(), QByteArray());
}

// Without a store the controls show the defaults. A camera change and an
// FM change within 500 ms: both frames, the camera frame first, once.
void tst_MCUAdapter_Orvan11::cameraAndFmTogether()
{
    QVERIFY(start());
    QVERIFY(acknowledgeStatus());
    QVERIFY(control<QAbstractButton>("radioOriginal")->isChecked());
    QVERIFY(!control<QAbstractButton>("radioAdd")->isChecked());
    QVERIFY(control<QAbstractButton>("chkTrack")->isChecked());
    QVERIFY(control<QAbstractButton>("chkRader")->isChecked());
    QVERIFY(!control<QAbstractButton>("chkTransmiter")->isChecked());
    QCOMPARE(control<QSlider>("sliderFrequency")->value(), 97800);
    QCOMPARE(control<QLabel>("txtFreq")->text(), QStringLiteral("97.8Mhz"));
    QSignalSpy changes(m_window, &Orvan11SettingWindow::settingChange);
    control<QAbstractButton>("radioAdd")->click();
    control<QAbstractButton>("pushButton_2")->click();
    control<QAbstractButton>("chkTrack")->click();
    const McuWire wire = readFrames(2);
    QCOMPARE(hexFrames(wire.frames), QByteArray("0d 24 07 06 01 00 00 00 00 02 fd|0d 24 04 72 00 7e 6c 9b"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toInt(), 3);
    QCOMPARE(quietLine(), QByteArray());
}

// Both pages inside the settings app, renamed on a language change.
void tst_MCUAdapter_Orvan11::pages()
{
    QVERIFY(start());
    QVERIFY(acknowledgeStatus());
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("FM transmiter")));
    const QStringList before = settingsPages();
    QCOMPARE(before.count(QStringLiteral("Car setting")), 1);
    QCOMPARE(before.count(QStringLiteral("FM transmiter")), 1);

    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *list = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    // Text colours come from the product's style, as on the unit.
    qApp->setStyleSheet(QStringLiteral("#rightPanel QLabel,#rightPanel QRadioButton,#rightPanel QCheckBox"
                                       "{color:#e8edf2;}"));
    window->setVisible(true);
    const struct {
        const char *title;
        const char *control;
        const char *shot;
    } shown[] = {
        { "Car setting", "chkRader", "orvan11-car-setting" },
        { "FM transmiter", "sliderFrequency", "orvan11-fm-transmitter" },
    };
    for (const auto &page : shown) {
        emit list->clicked(list->model()->index(settingsPages().indexOf(QLatin1String(page.title)), 0));
        QWidget *inside = control<QWidget>(page.control);
        QTRY_VERIFY(inside->isVisible());
        // The page is the settings app's now.
        QVERIFY(window->isAncestorOf(inside));
        DialogTestScreen::shot(ZovWindowManager::instance(), QLatin1String(page.shot));
    }
    // The scale picture is there to draw.
    QVERIFY(!QPixmap(QStringLiteral(":mcuimages/kedu.png")).isNull());

    PageTranslator translator;
    QCoreApplication::installTranslator(&translator);
    m_adapter->translateApp();
    QStringList after = before;
    after.replaceInStrings(QRegularExpression(QStringLiteral("^Car setting$")), QStringLiteral("Fahrzeug"));
    after.replaceInStrings(QRegularExpression(QStringLiteral("^FM transmiter$")), QStringLiteral("UKW-Sender"));
    QTRY_COMPARE(settingsPages(), after);
    QCOMPARE(control<QLabel>("label")->text(), QStringLiteral("Kameratyp"));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(quietLine(), QByteArray());
}

// Without a store the window builds no form and hands over no pages.
void tst_MCUAdapter_Orvan11::noStore()
{
    Orvan11SettingWindow window;
    QSignalSpy changes(&window, &Orvan11SettingWindow::settingChange);
    QVERIFY(ZovTest::passTimers(1600));
    QVERIFY(!window.hasForm());
    QVERIFY(!window.findChild<QTabWidget *>());
    QVERIFY(!window.findChild<QLayout *>(QStringLiteral("layoutCarSetting")));
    window.retranslateUi();
    QVERIFY(settingsPages().isEmpty());
    QCOMPARE(changes.size(), 0);
}

// mcu-sim --box 11 plays the box: it answers the status and the camera
// frame, sends its version in pieces, a key and a touch, and prints what it
// got decoded.
void tst_MCUAdapter_Orvan11::drivenBySimulator()
{
    QProcess sim;
    QByteArray out;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { out += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("11"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return out.contains("link: "); }, 10000));
    QVERIFY(start());

    QTRY_VERIFY2_WITH_TIMEOUT(out.contains("recv 0D 24 03 00 01 FF 02 status (acknowledged)"), out.constData(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("ORVAN11-SIM-1.0\n"), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(out.contains("camera type=0 front=0 right=0 track=1 rader=1 (acknowledged)"),
                              out.constData(), 10000);

    app()->calls.clear();
    sim.write("key 1\n");
    QTRY_COMPARE_WITH_TIMEOUT(coreFrames(), QStringList({ coreKey(1, 1), coreKey(3, 1) }), 10000);
    ZovTest::injectedTouches();
    sim.write("tap 100 200\n");
    QStringList touches;
    QTRY_COMPARE_WITH_TIMEOUT((touches += ZovTest::injectedTouches()), QStringList({ "press 100 200", "release" }), 10000);

    control<QAbstractButton>("chkTransmiter")->click();
    QTRY_VERIFY2_WITH_TIMEOUT(out.contains("fm on=1 frequency=97800"), out.constData(), 10000);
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
    tst_MCUAdapter_Orvan11 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan11.moc"
