/*
 * Takes the box firmware update from the mounting of a disk to the last answer of the box, and
 * checks the frames sent, the dialog, the log and the copied file. What the box says goes straight
 * into handleFrame(), while what the component sends passes through the paced writer into one end
 * of a pseudo-terminal and is read back at the other by frames(). init() makes the writer, the
 * timer and clean folders; a test then calls makeUpdate() before mount(), and cleanup() deletes
 * the objects. The terminal and the log capture last for the whole run, so init() empties both.
 */
#include "FileSystemService.h"
#include "LogCapture.h"
#include "ProtocolUtils.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "WriterlessFifo.h"
#include "UpdateDialog.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/BoxFirmwareUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// The box firmware update on its own: frames on a pseudo-terminal through a
// paced writer, disks as folders under the root, the real update dialog.
class tst_BoxFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row, with init() and cleanup() around every run.
    void exchange_data();
    void exchange();
    void requests_data();
    void requests();
    void announcement();
    void fileNames_data();
    void fileNames();
    void markerAsksFirst();
    void decline();
    void removal_data();
    void removal();
    void refusedSizes_data();
    void refusedSizes();
    void vanishedFile();
    void grownBeforeStart_data();
    void grownBeforeStart();
    void notRegularAtStart_data();
    void notRegularAtStart();
    void readErrorReopens();
    void secondDiskIgnored();

private:
    // The component for the names, the file put on partition 2 of slot 3.
    void makeUpdate(const QStringList &names = { QStringLiteral("can_app.bin") });
    void mount(int slot = DISK_TYPE_UDISK);
    // Mounts a disk holding content as "can_app.bin", says OK and reads E1.
    bool offerAndAccept(const QByteArray &content);
    // The next count 2E frames the box got, as hex.
    QStringList frames(int count);
    // Nothing more reaches the box while the timers due run.
    bool nothingSent();
    void fromBox(quint8 type, const QByteArray &data);
    bool click(const char *button);
    QString dialogText() const;
    int progress() const;

    PtyPair m_pty;
    // The writing end of the terminal, opened once in initTestCase() and handed to the new writer
    // of each test; -1 until then.
    int m_slave = -1;
    ProtocolUtils *m_writer = nullptr;
    QTimer *m_timer = nullptr;
    // Null until makeUpdate() and again after cleanup(), so a test that fails early leaves nothing
    // to delete twice.
    BoxFirmwareUpdate *m_update = nullptr;
    LogCapture m_log;
    // Bytes read from the terminal but not yet taken as a frame. They are kept between calls of
    // frames(), so a frame cut in two by a read is not lost.
    QByteArray m_pending;
};

namespace {

QByteArray frame(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QString hexFrame(quint8 type, const QByteArray &data)
{
    return QString::fromLatin1(frame(type, data).toHex(' '));
}

// Byte i is i * 7 + i / 256 + 1, cut to 8 bits: 1, 8, 15 and so on. The term i * 7 alone repeats
// after 256 bytes; i / 256 shifts each such block, so packet 0 starts with 1 but packet 2 with 2,
// and a packet sent in place of another is noticed.
QByteArray firmware(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 256 + 1);
    return bytes;
}

// The E3 frame expected for one packet: its number in two bytes, high byte first, then 128 bytes
// of the file, filled up with FF. In a 300-byte file packet 2 starts at byte 256, so it holds 44
// bytes of the file and 84 of filling.
QString packet(const QByteArray &file, int number)
{
    QByteArray data = file.mid(number * 128, 128);
    data.append(QByteArray(128 - data.size(), char(0xFF)));
    return hexFrame(0xE3, QByteArray(1, char(number >> 8)) + char(number & 0xFF) + data);
}

// The E1 frame expected for a packet count, high byte first: 3 packets give the data 00 03, and
// 65535 gives FF FF, the most that two bytes hold.
QString count(int packets)
{
    return hexFrame(0xE1, QByteArray(1, char(packets >> 8)) + char(packets & 0xFF));
}

// These paths are relative to the test root. ZovTest::writeFile() and readFile() take them as they
// stand; Qt's own file classes and the paths the component reports need ZovTest::rootPath().
const QString kPartition1 = QStringLiteral("/media/udisk/p1/");
const QString kPartition2 = QStringLiteral("/media/udisk/p2/");
const QString kCopy = QStringLiteral("/tmp/flashwright/can_app.bin");

} // namespace

void tst_BoxFirmwareUpdate::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process, and
    // O_NONBLOCK keeps a write to a full terminal from blocking the thread that also has to read
    // it.
    m_slave = ::open(m_pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(m_slave >= 0);
    termios tio;
    QCOMPARE(tcgetattr(m_slave, &tio), 0);
    // Raw mode switches off the terminal's own processing of output. Without it a 0A byte inside a
    // frame could arrive as 0D 0A and no longer match the expected hex.
    cfmakeraw(&tio);
    QCOMPARE(tcsetattr(m_slave, TCSANOW, &tio), 0);
    // A child widget counts as visible only while its parents are shown, and click() and
    // dialogText() both ask isVisible(), so the window given to the component must be up before
    // the first test.
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_BoxFirmwareUpdate::init()
{
    QDir(ZovTest::rootPath(QStringLiteral("/media/udisk"))).removeRecursively();
    QDir(ZovTest::rootPath(QStringLiteral("/media/sd"))).removeRecursively();
    // Two tests put a plain file where this folder belongs. This call removes such a file and
    // fails harmlessly on a folder, which the next line then clears.
    QFile::remove(ZovTest::rootPath(QStringLiteral("/tmp/flashwright")));
    QDir(ZovTest::rootPath(QStringLiteral("/tmp/flashwright"))).removeRecursively();
    // The order matters: fileNames() expects the first path to be searched before the second.
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(kPartition1),
                                                                 ZovTest::rootPath(kPartition2) });
    // The interval is set on the class, not on an object, so a test that shortened it to 60 ms
    // would pass that on to the next. With 2000 ms a repeated E1 stays out of the short exchanges
    // that the other tests compare frame by frame.
    BoxFirmwareUpdate::setReadyInterval(2000);
    m_writer = new ProtocolUtils;
    m_writer->setWriteFileDescription(m_slave);
    m_writer->setWritePackageIntval(2);
    m_timer = new QTimer;
    // Bytes and log lines of the previous test would count as this one's, so the kept bytes, the
    // terminal and the log are all emptied, after the new writer is set up.
    m_pending.clear();
    m_pty.drain();
    LogCapture::clear();
}

void tst_BoxFirmwareUpdate::cleanup()
{
    // The dialog can be reached only through the component, so it goes first; the component goes
    // before the timer and the writer whose pointers it was given. Deleting a null dialog does
    // nothing, which covers tests where no file was offered.
    if (m_update)
        delete m_update->dialog();
    delete m_update;
    m_update = nullptr;
    delete m_timer;
    delete m_writer;
}

// Call it once in a test and before mount(), which uses m_update unchecked. cleanup() deletes only
// the object made last.
void tst_BoxFirmwareUpdate::makeUpdate(const QStringList &names)
{
    m_update = new BoxFirmwareUpdate(m_writer, m_timer, names, ZovWindowManager::instance());
    // As the adapters wire it: OK starts, the timer announces.
    connect(m_update, &BoxFirmwareUpdate::accepted, m_update, &BoxFirmwareUpdate::start);
    connect(m_timer, &QTimer::timeout, m_update, &BoxFirmwareUpdate::sendReady);
}

// Status 1 reports the slot as mounted, as status 0 in removal() reports it gone. The files must
// be in place before the call, because the search is done by the time it returns.
void tst_BoxFirmwareUpdate::mount(int slot)
{
    m_update->diskStatusChanged(slot, 1);
}

bool tst_BoxFirmwareUpdate::offerAndAccept(const QByteArray &content)
{
    if (!ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), content))
        return false;
    mount();
    if (!click("btnOk"))
        return false;
    // Rounds up to whole packets: 300 bytes give 427 / 128 = 3, and 256 bytes give 383 / 128 = 2.
    const int packets = (content.size() + 127) / 128;
    // Reading the first E1 here means that the next frame the caller reads is the answer to its
    // own request.
    return frames(1) == QStringList{ count(packets) };
}

// Waits up to 5 seconds and returns what has come, so a missing frame shows up as a shorter list
// in the caller's comparison. One read can bring several frames, and all whole ones are returned,
// so a surplus frame that is already there makes the comparison fail too.
QStringList tst_BoxFirmwareUpdate::frames(int count)
{
    QStringList got;
    static_cast<void>(QTest::qWaitFor([&] {
        m_pending += m_pty.drain();
        // The length is asked for only once MinSize bytes are there, and a frame is taken only
        // when it is whole. The rest waits in m_pending for the next pass.
        while (m_pending.size() >= RaiseFrame::MinSize && m_pending.size() >= RaiseFrame::packageSize(m_pending, 0)) {
            const int size = RaiseFrame::packageSize(m_pending, 0);
            got << QString::fromLatin1(m_pending.left(size).toHex(' '));
            m_pending.remove(0, size);
        }
        return got.size() >= count;
    }, 5000));
    return got;
}

bool tst_BoxFirmwareUpdate::nothingSent()
{
    if (!ZovTest::passTimers(100))
        return false;
    // What is read is kept, so a frame that made this false can still be fetched with frames().
    // Bytes left over from an earlier frames() call also count as sent, even part of a frame.
    m_pending += m_pty.drain();
    return m_pending.isEmpty();
}

// Usable only for frames the component takes as its own. A failed QVERIFY returns from this helper
// alone: the test is marked as failed but goes on with its next line.
void tst_BoxFirmwareUpdate::fromBox(quint8 type, const QByteArray &data)
{
    QVERIFY(m_update->handleFrame(frame(type, data)));
}

// False when the component, the dialog or the button is missing, or when the button is hidden. The
// click runs the directly connected slots before it returns, so the caller can check their effect
// at once.
bool tst_BoxFirmwareUpdate::click(const char *button)
{
    UpdateDialog *dialog = m_update ? m_update->dialog() : nullptr;
    auto *widget = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    widget->click();
    return true;
}

// Puts the dialog's state and its text into one string, so a failed comparison tells which it was.
// "no dialog" means that none exists, "hidden" that one exists but is closed, as after the end of
// an update.
QString tst_BoxFirmwareUpdate::dialogText() const
{
    UpdateDialog *dialog = m_update->dialog();
    if (!dialog)
        return QStringLiteral("no dialog");
    if (!dialog->isVisible())
        return QStringLiteral("hidden");
    return dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text();
}

// -1 stands for a hidden bar, which keeps it apart from a visible one at 0. The dialog must exist.
int tst_BoxFirmwareUpdate::progress() const
{
    auto *bar = m_update->dialog()->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    return bar->isVisible() ? bar->value() : -1;
}

// One percentage for each packet, so the length of the list is also the expected packet count.
// Entry n is n * 100 / packets, rounded down: packet 3 of seven gives 300 / 7 = 42, and the last
// gives 600 / 7 = 85, so 100 is not reached while sending.
void tst_BoxFirmwareUpdate::exchange_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("percents");

    QTest::newRow("300 bytes, last packet padded") << 300 << QList<int>{ 0, 33, 66 };
    QTest::newRow("256 bytes, whole packets") << 256 << QList<int>{ 0, 50 };
    QTest::newRow("one byte") << 1 << QList<int>{ 0 };
    QTest::newRow("one whole packet") << 128 << QList<int>{ 0 };
    // 891 bytes: the seventh packet holds 123 of them and 5 bytes of filling.
    QTest::newRow("seven packets") << 7 * 128 - 5 << QList<int>{ 0, 14, 28, 42, 57, 71, 85 };
}

// Found, copied, asked; announced; every packet on request; the end.
void tst_BoxFirmwareUpdate::exchange()
{
    QFETCH(int, size);
    QFETCH(QList<int>, percents);
    const QByteArray file = firmware(size);
    const int packets = percents.size();
    makeUpdate();
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), file));
    mount();

    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"")
                                         .arg(ZovTest::rootPath(kPartition2 + QStringLiteral("can_app.bin")))));
    QCOMPARE(ZovTest::readFile(kCopy), file);
    QCOMPARE(m_update->updatePath(), ZovTest::rootPath(kCopy));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(nothingSent());

    QVERIFY(click("btnOk"));
    QCOMPARE(frames(1), QStringList{ count(packets) });
    QVERIFY(LogCapture::contains(QStringLiteral("send update package count: %1").arg(packets)));
    QCOMPARE(m_update->packetCount(), packets);

    // E2 with 01 is the box's go-ahead and brings packet 0 without a request that names it.
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(LogCapture::contains(QStringLiteral("Start send update packaget 0")));
    QCOMPARE(frames(1), QStringList{ packet(file, 0) });
    QCOMPARE(progress(), 0);
    for (int n = 1; n < packets; ++n) {
        // E4 carries the number before the one to be sent: n - 1 brings packet n, so 00 00 asks
        // for packet 1.
        fromBox(0xE4, QByteArray(1, char((n - 1) >> 8)) + char((n - 1) & 0xFF));
        QCOMPARE(frames(1), QStringList{ packet(file, n) });
        QCOMPARE(progress(), percents.at(n));
        QVERIFY(LogCapture::contains(QStringLiteral("recv update packageid: %1").arg(n)));
        QVERIFY(LogCapture::contains(QStringLiteral("update percent: %1").arg(percents.at(n))));
    }
    QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));

    // E2 with 02 ends the exchange. It is answered by one 81 frame, and the path, the count, the
    // timer and the copy must all be cleared, or the next mount would not offer the file again.
    fromBox(0xE2, QByteArray(1, 0x02));
    QCOMPARE(frames(1), QStringList{ hexFrame(0x81, QByteArray(1, 0x01)) });
    QVERIFY(LogCapture::contains(QStringLiteral("End Update Mcu!")));
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    QCOMPARE(m_update->updatePath(), QString());
    QCOMPARE(m_update->packetCount(), 0);
    QVERIFY(!m_timer->isActive());
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(kCopy)));
    // finished: the next mount looks again
    LogCapture::clear();
    mount();
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
}

void tst_BoxFirmwareUpdate::requests_data()
{
    QTest::addColumn<QByteArray>("request");   // type, data
    QTest::addColumn<QString>("sent");          // "packet N", "" for nothing
    QTest::addColumn<bool>("failure");
    QTest::addColumn<int>("left");              // bytes of the file left after the count

    // 300 bytes make packets 0 to 2. Since a request brings the packet after the number it
    // carries, 1 is the highest number that can be served.
    QTest::newRow("next packet") << QByteArray::fromHex("e40000") << "packet 1" << false << 300;
    QTest::newRow("last packet") << QByteArray::fromHex("e40001") << "packet 2" << false << 300;
    // Number 2 asks for packet 3, the first that does not exist.
    QTest::newRow("at the count") << QByteArray::fromHex("e40002") << "" << true << 300;
    QTest::newRow("past the count") << QByteArray::fromHex("e40010") << "" << true << 300;
    // The edge for the added 1: held in 16 bits, FFFF + 1 would wrap to 0 and bring packet 0
    // again. The row expects the failure instead.
    QTest::newRow("highest number") << QByteArray::fromHex("e4ffff") << "" << true << 300;
    QTest::newRow("extra bytes ignored") << QByteArray::fromHex("e4000099") << "packet 1" << false << 300;
    // A frame without enough data, like an unknown status, is taken but changes nothing: no packet
    // and no failure in the dialog.
    QTest::newRow("request too short") << QByteArray::fromHex("e400") << "" << false << 300;
    QTest::newRow("box refuses") << QByteArray::fromHex("e200") << "" << true << 300;
    QTest::newRow("unknown status") << QByteArray::fromHex("e207") << "" << false << 300;
    QTest::newRow("status without data") << QByteArray::fromHex("e2") << "" << false << 300;
    // packet 1 holds 72 of its 128 bytes
    QTest::newRow("file cut after the count") << QByteArray::fromHex("e40000") << "" << true << 200;
}

// A three-packet file being sent: what one frame of the box brings.
void tst_BoxFirmwareUpdate::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, sent);
    QFETCH(bool, failure);
    QFETCH(int, left);
    const QByteArray file = firmware(300);
    makeUpdate();
    QVERIFY(offerAndAccept(file));
    // Cut after E1 has announced three packets. Packet 0 needs only bytes 0 to 127, so with 200
    // bytes left it still goes out whole.
    if (left < file.size())
        QVERIFY(QFile(m_update->updatePath()).resize(left));
    fromBox(0xE2, QByteArray(1, 0x01));
    QCOMPARE(frames(1), QStringList{ packet(file, 0) });

    // The first byte of the row is the frame type, the rest its data.
    fromBox(quint8(request.at(0)), request.mid(1));
    // mid(7) drops "packet " with its space, so "packet 2" gives the number 2.
    if (sent.isEmpty())
        QVERIFY(nothingSent());
    else
        QCOMPARE(frames(1), QStringList{ packet(file, sent.mid(7).toInt()) });
    QCOMPARE(dialogText(), failure ? QStringLiteral("Read upgrade file failed!")
                                   : QStringLiteral("Upgrading MCU, please do not power off!"));
    // a failure keeps the update: the box may ask again
    QCOMPARE(m_update->updatePath(), ZovTest::rootPath(kCopy));
    fromBox(0xE4, QByteArray::fromHex("0001"));
    // Packet 2 would start at byte 256, past the 200 bytes left, so this request fails like the
    // one before it. That makes two log lines, one for each request.
    if (left < file.size()) {
        QCOMPARE(LogCapture::lines().filter(QStringLiteral("update file changed:")).size(), 2);
        QVERIFY(nothingSent());
        return;
    }
    // Whatever the row's request did, packet 2 can still be fetched: neither an ignored nor a
    // failed request ends the update.
    QCOMPARE(frames(1), QStringList{ packet(file, 2) });
}

// E1 on the timer until the box is ready, nothing after; other types are
// not the update's.
void tst_BoxFirmwareUpdate::announcement()
{
    BoxFirmwareUpdate::setReadyInterval(60);
    makeUpdate();
    QVERIFY(offerAndAccept(firmware(1000)));
    QCOMPARE(m_timer->interval(), 60);
    // 1000 bytes give 1127 / 128 = 8 packets. offerAndAccept() has already read the E1 sent on OK,
    // so these three come from the timer.
    QCOMPARE(frames(3), QStringList({ count(8), count(8), count(8) }));
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(!m_timer->isActive());
    // what was queued before the answer leaves within the first timers
    QVERIFY(ZovTest::passTimers(100));
    m_pty.drain();
    m_pending.clear();
    QVERIFY(ZovTest::passTimers(300));
    QVERIFY(nothingSent());
    // handleFrame() returns false for a type that is not the update's, which leaves the frame to
    // others. The bare bytes in the next check are refused as well, although E4 is a type the
    // update takes.
    QVERIFY(!m_update->handleFrame(frame(0x30, QByteArray::fromHex("0c04"))));
    QVERIFY(!m_update->handleFrame(QByteArray::fromHex("2ee401")));
}

void tst_BoxFirmwareUpdate::fileNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("files");   // under /media/udisk/
    QTest::addColumn<QString>("taken");       // "" for none

    const QStringList one{ "can_app.bin" };
    const QStringList two{ "can_app.bin", "can_app_sub.bin" };
    QTest::newRow("one name, second partition") << one << QStringList{ "p2/can_app.bin" } << "p2/can_app.bin";
    QTest::newRow("one name, first partition first") << one << QStringList{ "p1/can_app.bin", "p2/can_app.bin" }
                                                     << "p1/can_app.bin";
    QTest::newRow("one name, none") << one << QStringList{ "p1/can_app_sub.bin", "p2/readme.txt" } << "";
    // The name decides before the partition, and the later name in the list wins: can_app_sub.bin
    // on the second partition beats can_app.bin on the first. Only for the same name does the
    // first partition win.
    QTest::newRow("two names, sub wins") << two << QStringList{ "p1/can_app.bin", "p2/can_app_sub.bin" }
                                         << "p2/can_app_sub.bin";
    QTest::newRow("two names, both on one") << two << QStringList{ "p1/can_app_sub.bin", "p1/can_app.bin" }
                                            << "p1/can_app_sub.bin";
    QTest::newRow("two names, main only") << two << QStringList{ "p2/can_app.bin" } << "p2/can_app.bin";
    QTest::newRow("two names, sub on both") << two << QStringList{ "p2/can_app_sub.bin", "p1/can_app_sub.bin" }
                                            << "p1/can_app_sub.bin";
}

// The component with its file names: which file is offered and copied.
void tst_BoxFirmwareUpdate::fileNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, files);
    QFETCH(QString, taken);
    makeUpdate(names);
    // Each file holds its own path as content, so reading the copy tells which one was taken even
    // when two share a name.
    for (const QString &file : files)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/media/udisk/") + file, file.toLatin1()));
    mount();
    if (taken.isEmpty()) {
        // Without a match the dialog is not even created, so this is checked on the pointer rather
        // than on a text.
        QVERIFY(!m_update->dialog());
        QCOMPARE(m_update->updatePath(), QString());
        return;
    }
    // Drops the partition folder: "p2/can_app_sub.bin" gives "can_app_sub.bin". The copy keeps the
    // name of the file it was made from.
    const QString name = taken.section(QLatin1Char('/'), 1);
    QCOMPARE(m_update->updatePath(), ZovTest::rootPath(QStringLiteral("/tmp/flashwright/") + name));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/flashwright/") + name), taken.toLatin1());
    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"")
                                         .arg(ZovTest::rootPath(QStringLiteral("/media/udisk/") + taken))));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
}

// "auto_upgrade.txt" starts nothing: the dialog asks at once, E1 follows OK.
void tst_BoxFirmwareUpdate::markerAsksFirst()
{
    makeUpdate();
    QVERIFY(ZovTest::writeFile(kPartition1 + QStringLiteral("can_app.bin"), firmware(300)));
    QVERIFY(ZovTest::writeFile(kPartition1 + QStringLiteral("auto_upgrade.txt"), "1"));
    mount();
    QVERIFY(LogCapture::contains(QStringLiteral("auto_upgrade.txt beside the update file: waiting for the user")));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(nothingSent());
    // Checked apart from nothingSent(), which would miss a timer that is running but has not yet
    // reached its first 2000 ms.
    QVERIFY(!m_timer->isActive());
    QVERIFY(click("btnOk"));
    QCOMPARE(frames(1), QStringList{ count(3) });
}

// Cancel: nothing pending, the copy removed; the next mount offers the
// file again.
void tst_BoxFirmwareUpdate::decline()
{
    makeUpdate();
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), firmware(300)));
    mount();
    // The copy is made before the question is answered, so Cancel has a file to clear away.
    QCOMPARE(ZovTest::readFile(kCopy), firmware(300));
    QVERIFY(click("btnCancel"));
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    QCOMPARE(m_update->updatePath(), QString());
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(kCopy)));
    QVERIFY(nothingSent());
    LogCapture::clear();
    // Cancel removes just the copy. The file on the partition stays, and being declined once does
    // not keep it from being offered.
    mount();
    QVERIFY(LogCapture::anyContains(QStringLiteral("find update file:")));
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
    QVERIFY(click("btnOk"));
    QCOMPARE(frames(1), QStringList{ count(3) });
}

void tst_BoxFirmwareUpdate::removal_data()
{
    QTest::addColumn<bool>("copied");
    QTest::newRow("copied file") << true;
    QTest::newRow("file on the disk") << false;
}

// A removed disk: the copy carries on; a file read from the disk fails and
// leaves nothing pending, its announcement stopped.
void tst_BoxFirmwareUpdate::removal()
{
    QFETCH(bool, copied);
    if (!copied)   // "/tmp/flashwright" cannot be a folder: the copy fails
        QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/flashwright"), "in the way"));
    BoxFirmwareUpdate::setReadyInterval(60);
    makeUpdate();
    const QByteArray file = firmware(300);
    QVERIFY(offerAndAccept(file));
    const QString onDisk = ZovTest::rootPath(kPartition2 + QStringLiteral("can_app.bin"));
    // Proves that the row has set up its case: with no copy possible, the path points to the file
    // on the disk itself.
    QCOMPARE(m_update->updatePath(), copied ? ZovTest::rootPath(kCopy) : onDisk);
    // Removed in both rows, so in the copied case nothing but the copy can carry the update on.
    QVERIFY(QFile::remove(onDisk));
    m_update->diskStatusChanged(DISK_TYPE_UDISK, 0);
    if (copied) {
        QCOMPARE(dialogText(), QStringLiteral("Upgrading MCU, please do not power off!"));
        QVERIFY(m_timer->isActive());
        return;
    }
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QCOMPARE(m_update->updatePath(), QString());
    QVERIFY(!m_timer->isActive());
    // The 60 ms timer may have queued E1 frames before the removal. They are let out and thrown
    // away first, so that nothingSent() judges only what comes later.
    m_pending.clear();
    QVERIFY(ZovTest::passTimers(300));
    m_pty.drain();
    QVERIFY(nothingSent());
    // The frame is still taken as the update's own, which fromBox() checks, but with nothing
    // pending it brings no packet.
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(nothingSent());

    // the disk back: offered again
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), file));
    mount();
    QCOMPARE(dialogText(), QStringLiteral("Find MCU upgrade file, will update MCU?"));
}

void tst_BoxFirmwareUpdate::refusedSizes_data()
{
    QTest::addColumn<qint64>("size");     // -1: a FIFO
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << qint64(0) << true;
    // 8388480 bytes is the largest file whose count fits. One byte more needs 65536 packets, which
    // cut to two bytes would be announced as 0.
    QTest::newRow("65535 packets") << qint64(65535) * 128 << false;
    QTest::newRow("one byte more") << qint64(65535) * 128 + 1 << true;
    QTest::newRow("1 GiB") << (qint64(1) << 30) << true;
    QTest::newRow("FIFO") << qint64(-1) << true;
}

// The count is 16 bits: an empty file, one of more than 65535 packets and
// anything but a regular file are neither copied to /tmp nor offered: the
// dialog says so with Cancel only; nothing is pending and the box hears
// nothing.
void tst_BoxFirmwareUpdate::refusedSizes()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    makeUpdate();
    const QString onDisk = ZovTest::rootPath(kPartition2 + QStringLiteral("can_app.bin"));
    QVERIFY(QDir().mkpath(QFileInfo(onDisk).absolutePath()));
    // Only the FIFO row fills this. It lives until the end of the test because rescued() is asked
    // last.
    std::unique_ptr<WriterlessFifo> fifo;
    if (size < 0) {
        fifo.reset(new WriterlessFifo(onDisk));
        QVERIFY(fifo->isValid());
    } else {
        QFile file(onDisk);   // sparse: resized, never written
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    mount();
    if (!refused) {
        QCOMPARE(QFileInfo(ZovTest::rootPath(kCopy)).size(), size);
        QVERIFY(click("btnOk"));
        QCOMPARE(frames(1), QStringList{ count(65535) });
        return;
    }
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(!m_update->dialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->isVisible());
    QVERIFY(click("btnCancel"));
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(kCopy)));
    QVERIFY(LogCapture::anyContains(QStringLiteral("update file refused: \"%1\"").arg(onDisk)));
    QCOMPARE(m_update->updatePath(), QString());
    QVERIFY(nothingSent());
    // Calls the timer's slot directly: even then a refused file must not be announced.
    m_update->sendReady();
    QVERIFY(nothingSent());
    // A FIFO opened for reading blocks until a writer comes. rescued() must be false, which means
    // that the search did not get stuck in such an open.
    QVERIFY(!fifo || !fifo->rescued());
}

// The file gone before OK: the failure, nothing sent.
void tst_BoxFirmwareUpdate::vanishedFile()
{
    makeUpdate();
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), firmware(300)));
    mount();
    // Only the copy goes. The file on the partition is still there, and the update must fail
    // rather than turn to it.
    QVERIFY(QFile::remove(ZovTest::rootPath(kCopy)));
    QVERIFY(click("btnOk"));
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(!m_timer->isActive());
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(nothingSent());
}

void tst_BoxFirmwareUpdate::grownBeforeStart_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("65535 packets") << qint64(65535) * 128 << false;
    QTest::newRow("one byte more") << qint64(65535) * 128 + 1 << true;
}

// The copy grown between the question and OK: a count the two bytes of E1
// cannot carry is refused (the failure, nothing sent, nothing pending).
void tst_BoxFirmwareUpdate::grownBeforeStart()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    makeUpdate();
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), firmware(300)));
    mount();
    // The mount saw 300 bytes and accepted them, so the refusal expected below can come only from
    // a second look at the size on OK.
    QCOMPARE(m_update->updatePath(), ZovTest::rootPath(kCopy));
    QVERIFY(QFile(ZovTest::rootPath(kCopy)).resize(size));   // sparse
    QVERIFY(click("btnOk"));
    if (!refused) {
        QCOMPARE(frames(1), QStringList{ count(65535) });
        return;
    }
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(!m_timer->isActive());
    QVERIFY(nothingSent());
    QCOMPARE(m_update->updatePath(), QString());
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(kCopy)));
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(nothingSent());
}

void tst_BoxFirmwareUpdate::notRegularAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a character device") << "link to device";
}

// The file read from the disk (no copy) has become something else by OK: a
// FIFO without a writer does not hold the open; the failure, nothing sent.
void tst_BoxFirmwareUpdate::notRegularAtStart()
{
    QFETCH(QString, kind);
    // A plain file in place of the folder makes the copy fail, so the update reads from the disk,
    // where the file can be exchanged under it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/flashwright"), "in the way"));
    makeUpdate();
    const QString onDisk = ZovTest::rootPath(kPartition2 + QStringLiteral("can_app.bin"));
    QVERIFY(ZovTest::writeFile(kPartition2 + QStringLiteral("can_app.bin"), firmware(300)));
    mount();
    QCOMPARE(m_update->updatePath(), onDisk);
    QVERIFY(QFile::remove(onDisk));
    // Made in both rows. In the link row it lies at a path the update is not given, so the
    // rescued() check below holds there without a special case.
    WriterlessFifo fifo(kind == QLatin1String("fifo") ? onDisk : ZovTest::rootPath(QStringLiteral("/tmp/box-fifo")));
    QVERIFY(fifo.isValid());
    if (kind == QLatin1String("link to device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), onDisk));

    QVERIFY(click("btnOk"));
    QVERIFY2(!fifo.rescued(), "the open waited for a writer");
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(LogCapture::anyContains(QStringLiteral("not a regular file, not opened: \"%1\"").arg(onDisk)));
    QVERIFY(!m_timer->isActive());
    fromBox(0xE2, QByteArray(1, 0x01));
    QVERIFY(nothingSent());
    QFile::remove(onDisk);
}

// A read that fails (the open file's descriptor turned into a folder's):
// the failure, nothing sent, and the next request reads a fresh file.
void tst_BoxFirmwareUpdate::readErrorReopens()
{
    makeUpdate();
    const QByteArray file = firmware(300);
    QVERIFY(offerAndAccept(file));
    // The links in /proc/self/fd show paths with symbolic links resolved, so the copy's path is
    // resolved too before the two are compared.
    const QString copy = QFileInfo(ZovTest::rootPath(kCopy)).canonicalFilePath();
    int fd = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == copy)
            fd = entry.toInt();
    }
    // Finding it shows that the copy is held open from OK onwards; the test needs that open
    // descriptor.
    QVERIFY(fd >= 0);
    const int folder = ::open(qPrintable(ZovTest::rootPath(QStringLiteral("/tmp"))), O_RDONLY | O_DIRECTORY);
    QVERIFY(folder >= 0);
    // dup2 puts the folder under the number the component already holds. Its file object still
    // counts as open, but the next read fails, because a folder cannot be read like a file.
    QVERIFY(::dup2(folder, fd) == fd);
    ::close(folder);

    fromBox(0xE2, QByteArray(1, 0x01));
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(nothingSent());
    QVERIFY(LogCapture::anyContains(QStringLiteral("read update file failed:")));
    // The same frame again. Packet 0 can come only from a newly opened file, since the old
    // descriptor would fail once more, and the E4 after it shows that the exchange then goes on.
    fromBox(0xE2, QByteArray(1, 0x01));
    QCOMPARE(frames(1), QStringList{ packet(file, 0) });
    fromBox(0xE4, QByteArray::fromHex("0000"));
    QCOMPARE(frames(1), QStringList{ packet(file, 1) });
}

// Another disk while an update is pending is not searched.
void tst_BoxFirmwareUpdate::secondDiskIgnored()
{
    makeUpdate();
    QVERIFY(offerAndAccept(firmware(300)));
    // 900 bytes would make 8 packets against the 3 of the pending file, so a wrong switch would
    // show in the content and in the count.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/media/sd/can_app.bin"), firmware(900)));
    // init() binds only DISK_TYPE_UDISK. Without this path the second mount would find nothing
    // anyway, and the test would prove nothing.
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(QStringLiteral("/media/sd/")) });
    LogCapture::clear();
    mount(DISK_TYPE_SDISK);
    QVERIFY(!LogCapture::anyContains(QStringLiteral("find update file:")));
    QCOMPARE(m_update->updatePath(), ZovTest::rootPath(kCopy));
    QCOMPARE(ZovTest::readFile(kCopy), firmware(300));
    QCOMPARE(m_update->packetCount(), 3);
}

ZOV_TEST_MAIN(tst_BoxFirmwareUpdate)
#include "tst_BoxFirmwareUpdate.moc"
