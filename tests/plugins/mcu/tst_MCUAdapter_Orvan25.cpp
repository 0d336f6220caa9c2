#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan25.h"
#include "PtyPair.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <termios.h>

// The Orvan25 box (McuType 25) with a pseudo-terminal as the box, the
// launcher (app 10) as a stub, disks as folders under the root bound to a
// disk slot, and the test's clock behind GetTickCountMs(), which the hello
// and the update-ready repeats run on. Each scenario runs in its own
// process: the adapter is process-wide.
class tst_MCUAdapter_Orvan25 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void hello();
    void version_data();
    void version();
    void exitApp();
    void frames();
    void update();
    void updateRetries();
    void updateFileGone();
    void diskDuringUpdate_data();
    void diskDuringUpdate();
    void updateFromSecondPartition();
    void shortFrames();
    void drivenBySimulator();

private:
    bool start();
    bool startPresent();
    // The frames the box got so far (after the line has been quiet a while).
    QList<QByteArray> toBox();
    void tick(int ms);
    UpdateDialog *offerUpdate(const QByteArray &firmware);

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan25 *m_adapter = nullptr;
};

namespace {

using namespace KanvioTest;

QByteArray frame(quint8 type, quint8 command, const QByteArray &data = QByteArray())
{
    return MCUAdapter_Orvan25::makeMcuProtocol(type, command, data.constData(), quint8(data.size()));
}

QByteArray request(int index)
{
    return frame(0x01, 0x81, QByteArray() + char(index & 0xFF) + char(index >> 8));
}

const QByteArray kHello = QByteArray::fromHex("0280a00020");
const QByteArray kVersionRequest = QByteArray::fromHex("0280a50025");
const QByteArray kReady = QByteArray::fromHex("0280c2010142");

QByteArray packet(int index, const QByteArray &bytes)
{
    return frame(0x80, 0xC6, QByteArray() + char(index & 0xFF) + char(index >> 8) + bytes);
}

QByteArray firmwareOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

QString dialogText(UpdateDialog *dialog)
{
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("txtContent")) : nullptr;
    return label ? label->text() : QStringLiteral("no dialog");
}

bool clickOk(UpdateDialog *dialog)
{
    auto *button = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("btnOk")) : nullptr;
    if (!button || !button->isVisible())
        return false;
    button->click();
    return true;
}

const QString kDisk = QStringLiteral("/mnt/udisk/p1/");

} // namespace

void tst_MCUAdapter_Orvan25::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    ZovTest::useTickClock(true);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_MCUAdapter_Orvan25::cleanupTestCase()
{
    ZovTest::useTickClock(false);
}

bool tst_MCUAdapter_Orvan25::start()
{
    if (m_adapter)
        return true;
    m_adapter = qobject_cast<MCUAdapter_Orvan25 *>(MCUAdapter::getAdapterInstance(25));
    return m_adapter && m_adapter->isInited() && ZovTest::passTimers(200);
}

// Started, the hello answered and the version request taken off the line.
bool tst_MCUAdapter_Orvan25::startPresent()
{
    if (!start())
        return false;
    if (!m_adapter->isBoxPresent())
        m_adapter->onRecvMcuProtocol(kHello);
    toBox();
    return m_adapter->isBoxPresent();
}

QList<QByteArray> tst_MCUAdapter_Orvan25::toBox()
{
    QByteArray buffer;
    // Queued writes leave one per write interval: wait until a pass of the
    // timers brings nothing more.
    for (;;) {
        static_cast<void>(ZovTest::passTimers(150));
        const QByteArray got = m_pty.drain();
        if (got.isEmpty())
            break;
        buffer += got;
    }
    QList<QByteArray> frames;
    while (buffer.size() >= 4 && buffer.size() >= quint8(buffer.at(3)) + 5) {
        const int size = quint8(buffer.at(3)) + 5;
        frames << buffer.left(size);
        buffer.remove(0, size);
    }
    if (!buffer.isEmpty())
        frames << QByteArray("rest ") + buffer.toHex();
    return frames;
}

// The test's clock moves on; the send timer has its look.
void tst_MCUAdapter_Orvan25::tick(int ms)
{
    ZovTest::tickClockMs() += quint64(ms);
    QVERIFY(ZovTest::passTimers(3 * MCUAdapter_Orvan25::SendTickMs));
}

// The box present and a disk with the firmware: the dialog asks.
UpdateDialog *tst_MCUAdapter_Orvan25::offerUpdate(const QByteArray &firmware)
{
    if (!startPresent())
        return nullptr;
    if (!ZovTest::writeFile(kDisk + QStringLiteral("mcu_update.bin"), firmware))
        return nullptr;
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(kDisk) });
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    return m_adapter->updateDialog();
}

// 57600 8N1; the hello once; the "Exit" icon for the launcher and its title.
void tst_MCUAdapter_Orvan25::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan25 25")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B57600));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QList<QByteArray>({ kHello }));
    QTRY_COMPARE(logLines(QStringLiteral("Launcher event")),
                 QStringList({ "Launcher event 51013 401 10 513 0 :/launcher/exitcar_di_n.png,:/launcher/exitcar_di_h.png" }));
    QCOMPARE(AppTitleFromAppId(513), AppTitleFromAppId(APP_ID_EXIT));
    QVERIFY(!AppTitleFromAppId(513).isEmpty());
}

// The hello every second of the clock until the box answers; then the
// version request once, however often the answer comes, and no more hellos.
void tst_MCUAdapter_Orvan25::hello()
{
    QVERIFY(start());
    QCOMPARE(toBox(), QList<QByteArray>({ kHello }));
    tick(999);
    QCOMPARE(toBox(), QList<QByteArray>());
    tick(1);
    QCOMPARE(toBox(), QList<QByteArray>({ kHello }));
    tick(1000);
    QCOMPARE(toBox(), QList<QByteArray>({ kHello }));

    QVERIFY(m_pty.write(kHello + kHello));
    QTRY_VERIFY(m_adapter->isBoxPresent());
    QCOMPARE(toBox(), QList<QByteArray>({ kVersionRequest }));
    m_adapter->onRecvMcuProtocol(kHello);
    tick(1000);
    tick(5000);
    QCOMPARE(toBox(), QList<QByteArray>());
}

void tst_MCUAdapter_Orvan25::version_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("1.0") << QByteArray::fromHex("00312e30") << QByteArray("1.0\n");
    QTest::newRow("quotes kept") << QByteArray("\x07V2 'a' \"b\"; $(x)") << QByteArray("V2 'a' \"b\"; $(x)\n");
    QTest::newRow("Latin-1") << QByteArray("\x00" "caf\xe9", 5) << QByteArray("caf\xc3\xa9\n");
    QTest::newRow("first byte only") << QByteArray(1, '\x01') << QByteArray("\n");
}

// Data byte 0 skipped, the rest the text of "/tmp/mcu_version", replacing
// it, through no shell.
void tst_MCUAdapter_Orvan25::version()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, file);
    QVERIFY(start());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/mcu_version"), "an older and longer version text\n"));
    ZovTest::clearFakeCalls();
    m_adapter->onRecvMcuProtocol(frame(0x80, 0xA5, data));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), file);
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

// "Exit" (513) switches the display to the car; other ids do nothing.
void tst_MCUAdapter_Orvan25::exitApp()
{
    QVERIFY(startPresent());
    m_adapter->showApp(204);
    m_adapter->showApp(512);
    QCOMPARE(toBox(), QList<QByteArray>());
    m_adapter->showApp(513);
    QCOMPARE(toBox(), QList<QByteArray>({ QByteArray::fromHex("0280b0010a3b") }));
}

// From the line: bytes before a start, a bad check byte, a frame split over
// writes; the cutter keeps the good frames only.
void tst_MCUAdapter_Orvan25::frames()
{
    QVERIFY(start());
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/mcu_version")));
    QByteArray bad = frame(0x80, 0xA5, QByteArray::fromHex("0042414421"));
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
    const QByteArray good = frame(0x80, 0xA5, QByteArray::fromHex("00312e32"));
    QVERIFY(m_pty.write(QByteArray::fromHex("ff0080") + bad + good.left(3)));
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(m_pty.write(good.mid(3)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("1.2\n"));
    QVERIFY(ZovTest::passTimers(200));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("1.2\n"));
    QCOMPARE(MCUAdapter_Orvan25::getPackageCheckSum(kReady, 1, 4), quint8(0x42));
    QCOMPARE(MCUAdapter_Orvan25::getPackageCheckSum(kReady, 3, 4), quint8(0));
    QCOMPARE(MCUAdapter_Orvan25::getPackageCheckSum(kReady, 1, 0), quint8(0));
}

// Offer to the last packet: nothing sent before OK (a marker file starts
// nothing), the ready frame, each packet with its index and 128 bytes of
// the file (the last one short, unpadded), the progress; the request past
// the end shows 100 % and takes the dialog down with its reboot lock.
void tst_MCUAdapter_Orvan25::update()
{
    const QByteArray firmware = firmwareOf(300);
    QVERIFY(ZovTest::writeFile(kDisk + QStringLiteral("auto_upgrade.txt"), "1"));
    UpdateDialog *dialog = offerUpdate(firmware);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialogText(dialog), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"")
                                         .arg(ZovTest::rootPath(kDisk + QStringLiteral("mcu_update.bin")))));
    QCOMPARE(GetRebootSystemLockCount(), 1);
    tick(3000);
    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox(), QList<QByteArray>());
    QCOMPARE(m_adapter->packetCount(), 0);

    QVERIFY(clickOk(dialog));
    QCOMPARE(toBox(), QList<QByteArray>({ kReady }));
    QCOMPARE(m_adapter->packetCount(), 3);

    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox(), QList<QByteArray>({ packet(0, firmware.left(128)) }));
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 0")));
    m_adapter->onRecvMcuProtocol(request(1));
    QCOMPARE(toBox(), QList<QByteArray>({ packet(1, firmware.mid(128, 128)) }));
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 33")));
    // The same packet again when asked again.
    m_adapter->onRecvMcuProtocol(request(1));
    QCOMPARE(toBox(), QList<QByteArray>({ packet(1, firmware.mid(128, 128)) }));
    m_adapter->onRecvMcuProtocol(request(2));
    const QList<QByteArray> last = toBox();
    QCOMPARE(last, QList<QByteArray>({ packet(2, firmware.mid(256)) }));
    QCOMPARE(quint8(last.value(0).at(3)), quint8(46));
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 66")));
    QVERIFY(dialog->isVisible());

    QPointer<UpdateDialog> watched(dialog);
    m_adapter->onRecvMcuProtocol(request(3));
    QCOMPARE(toBox(), QList<QByteArray>());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(GetRebootSystemLockCount(), 0);
    // Nothing more: no ready frames, no packets.
    tick(1000);
    tick(1000);
    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox(), QList<QByteArray>());
    QVERIFY(watched);
}

// Without a request the ready frame goes five times, a second apart, then
// failure 1; a request in between starts the count again.
void tst_MCUAdapter_Orvan25::updateRetries()
{
    UpdateDialog *dialog = offerUpdate(firmwareOf(200));
    QVERIFY(clickOk(dialog));
    QCOMPARE(toBox(), QList<QByteArray>({ kReady }));
    tick(1000);
    tick(1000);
    QCOMPARE(toBox(), QList<QByteArray>({ kReady, kReady }));

    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox().size(), 1);
    for (int i = 0; i < 5; ++i)
        tick(1000);
    QCOMPARE(toBox(), QList<QByteArray>({ kReady, kReady, kReady, kReady, kReady }));
    QCOMPARE(dialogText(dialog), QStringLiteral("Upgrading MCU, please do not power off!"));
    tick(1000);
    QCOMPARE(toBox(), QList<QByteArray>());
    QCOMPARE(dialogText(dialog), QStringLiteral("Update failed, please reboot and try again!"));
    // No ready frame ever again, however long (the count does not wrap);
    // the file is closed: a late request gets nothing and stops the timer.
    for (int i = 0; i < 300; ++i) {
        ZovTest::tickClockMs() += 1000;
        m_adapter->onSendTimeout();
    }
    QCOMPARE(toBox(), QList<QByteArray>());
    QCOMPARE(dialogText(dialog), QStringLiteral("Update failed, please reboot and try again!"));
    m_adapter->onRecvMcuProtocol(request(1));
    tick(1000);
    tick(1000);
    QCOMPARE(toBox(), QList<QByteArray>());
}

// The disk goes during the update: failure 2, nothing read; the retries
// then end in failure 1. A file that cannot be opened at OK: failure 2.
void tst_MCUAdapter_Orvan25::updateFileGone()
{
    const QByteArray firmware = firmwareOf(256);
    UpdateDialog *dialog = offerUpdate(firmware);
    QVERIFY(clickOk(dialog));
    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox(), QList<QByteArray>({ kReady, packet(0, firmware.left(128)) }));

    QVERIFY(QFile::remove(ZovTest::rootPath(kDisk + QStringLiteral("mcu_update.bin"))));
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
    QCOMPARE(dialogText(dialog), QStringLiteral("Read upgrade file failed!"));
    for (int i = 0; i < 6; ++i)
        tick(1000);
    QCOMPARE(toBox().size(), 5);
    QCOMPARE(dialogText(dialog), QStringLiteral("Update failed, please reboot and try again!"));
    m_adapter->onRecvMcuProtocol(request(1));
    QCOMPARE(toBox(), QList<QByteArray>());

    // Inserted again without the file: the path is kept, the dialog asks,
    // OK finds nothing to open.
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QCOMPARE(dialogText(dialog), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(clickOk(dialog));
    QCOMPARE(dialogText(dialog), QStringLiteral("Read upgrade file failed!"));
    QCOMPARE(toBox(), QList<QByteArray>());
}

void tst_MCUAdapter_Orvan25::diskDuringUpdate_data()
{
    QTest::addColumn<int>("served");       // packets the box took before
    QTest::addColumn<bool>("readFails");   // then a request the file cannot be read for
    QTest::addColumn<bool>("asked");       // the disk brings the question back

    QTest::newRow("ready frame sent") << 0 << false << false;
    QTest::newRow("packets sent") << 2 << false << false;
    // The failure ends the update for the user; the file is still open.
    QTest::newRow("after a read failure") << 1 << true << true;
}

// Another disk (an SD card) mounted during an update: a running update is
// not offered again over its progress, and nothing goes to the box; after
// a failure the question comes back, and OK starts over.
void tst_MCUAdapter_Orvan25::diskDuringUpdate()
{
    QFETCH(int, served);
    QFETCH(bool, readFails);
    QFETCH(bool, asked);
    const QByteArray firmware = firmwareOf(300);
    UpdateDialog *dialog = offerUpdate(firmware);
    QVERIFY(clickOk(dialog));
    QCOMPARE(toBox(), QList<QByteArray>({ kReady }));
    for (int i = 0; i < served; ++i) {
        m_adapter->onRecvMcuProtocol(request(i));
        QCOMPARE(toBox(), QList<QByteArray>({ packet(i, firmware.mid(128 * i, 128)) }));
    }
    if (readFails) {
        // Packet 0 again: the seek back drops what QFile read ahead, so
        // the read reaches the broken descriptor.
        QVERIFY(failReadsOf(ZovTest::rootPath(kDisk + QStringLiteral("mcu_update.bin"))));
        m_adapter->onRecvMcuProtocol(request(0));
        QCOMPARE(dialogText(dialog), QStringLiteral("Read upgrade file failed!"));
        QCOMPARE(toBox(), QList<QByteArray>());
    }

    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/mnt/sdisk/p1"))));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(QStringLiteral("/mnt/sdisk/p1/")) });
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    QCOMPARE(toBox(), QList<QByteArray>());
    QVERIFY(dialog->isVisible());
    QCOMPARE(GetRebootSystemLockCount(), 1);
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOk"));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    if (asked) {
        QCOMPARE(dialogText(dialog), QStringLiteral("Find MCU upgrade file, will update MCU?"));
        QVERIFY(ok->isVisible() && cancel->isVisible());
        QVERIFY(clickOk(dialog));
        QCOMPARE(toBox(), QList<QByteArray>({ kReady }));
        served = 0;
    } else {
        QCOMPARE(dialogText(dialog), QStringLiteral("Upgrading MCU, please do not power off!"));
        QVERIFY(!ok->isVisible() && !cancel->isVisible());
    }
    m_adapter->onRecvMcuProtocol(request(served));
    QCOMPARE(toBox(), QList<QByteArray>({ packet(served, firmware.mid(128 * served, 128)) }));
    QCOMPARE(dialogText(dialog), QStringLiteral("Upgrading MCU, please do not power off!"));
    QCOMPARE(GetRebootSystemLockCount(), 1);

    m_adapter->onRecvMcuProtocol(request(3));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(GetRebootSystemLockCount(), 0);
}

// A disk before the box answered: the dialog made, hidden, nothing looked
// for. After the answer the first partition holding the file is used.
void tst_MCUAdapter_Orvan25::updateFromSecondPartition()
{
    QVERIFY(start());
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/a/readme.txt"), "x"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/b/mcu_update.bin"), firmwareOf(10)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/c/mcu_update.bin"), firmwareOf(20)));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK2, { ZovTest::rootPath(QStringLiteral("/mnt/udisk/a")),
                                                                  ZovTest::rootPath(QStringLiteral("/mnt/udisk/b/")),
                                                                  ZovTest::rootPath(QStringLiteral("/mnt/udisk/c/")) });
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 1);
    QVERIFY(m_adapter->updateDialog());
    QVERIFY(!m_adapter->updateDialog()->isVisible());
    QVERIFY(!LogCapture::anyContains(QStringLiteral("find update file:")));

    QVERIFY(startPresent());
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 2);
    QVERIFY(!m_adapter->updateDialog()->isVisible());
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 1);
    QVERIFY(m_adapter->updateDialog()->isVisible());
    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"")
                                         .arg(ZovTest::rootPath(QStringLiteral("/mnt/udisk/b/mcu_update.bin")))));
    QVERIFY(clickOk(m_adapter->updateDialog()));
    QCOMPARE(m_adapter->packetCount(), 1);
    m_adapter->onRecvMcuProtocol(request(0));
    QCOMPARE(toBox(), QList<QByteArray>({ kReady, packet(0, firmwareOf(10)) }));
}

// Frames shorter than what their decoder reads do nothing and are logged.
void tst_MCUAdapter_Orvan25::shortFrames()
{
    UpdateDialog *dialog = offerUpdate(firmwareOf(300));
    QVERIFY(clickOk(dialog));
    toBox();
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/mcu_version"), "kept\n"));
    LogCapture::clear();
    const QList<QByteArray> frames = {
        frame(0x80, 0xA5), frame(0x01, 0x81, QByteArray(1, '\x01')), frame(0x01, 0x81),
        request(1).left(6), frame(0x80, 0xA5, "\x00" "1.0").left(6), QByteArray(), QByteArray("\x02\x80"),
    };
    for (const QByteArray &bytes : frames)
        m_adapter->onRecvMcuProtocol(bytes);
    QCOMPARE(toBox(), QList<QByteArray>());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("kept\n"));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan25: dropped a version frame without data")));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan25: dropped a packet request with 1 data bytes")));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan25: dropped a frame of 6 bytes")));
    // The update runs on.
    m_adapter->onRecvMcuProtocol(request(1));
    QCOMPARE(toBox().size(), 1);
}

// mcu-sim --box 25 --update answers the hello and the version request and,
// once the user agreed, pulls every packet into a file.
void tst_MCUAdapter_Orvan25::drivenBySimulator()
{
    const QString image = ZovTest::rootPath(QStringLiteral("/sim-image.bin"));
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("25"), QStringLiteral("--update"),
                          QStringLiteral("--update-out"), image, QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());
    QTRY_VERIFY_WITH_TIMEOUT(m_adapter->isBoxPresent(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("1.0\n"), 10000);
    QVERIFY(output.contains("ok hello"));
    QVERIFY(output.contains("ok request version"));

    const QByteArray firmware = firmwareOf(1000);
    UpdateDialog *dialog = offerUpdate(firmware);
    QVERIFY(clickOk(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("image written to"), 20000);
    QCOMPARE(QFile(image).size(), qint64(firmware.size()));
    QFile written(image);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), firmware);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
    QCOMPARE(GetRebootSystemLockCount(), 0);

    m_adapter->showApp(513);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("display to the car"), 10000);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    if (!QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    TestHostApp app(argc, argv);
    tst_MCUAdapter_Orvan25 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_MCUAdapter_Orvan25.moc"
