#include "ulvenka/Kanvio_Ulvenka.h"
#include "FileSystemService.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"

#include <QProgressBar>
#include <QPushButton>

using namespace RaiseTest;

// The Ulvenka box's firmware update: "KVT_ARMG2.bin" on a disk (folders
// bound as its partitions), the update dialog, and the exchange with the box
// behind a pseudo-terminal. Each function is a process of its own.
class tst_UlvenkaUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void searchAndAsk();
    void exchange_data();
    void exchange();
    void blockAfterAcknowledged();
    void failures_data();
    void failures();
    void diskRemovedDuringUpdate();
    void answersIgnoredWhenIdle();
    void drivenBySimulator();
    void fileShortened_data();
    void fileShortened();

private:
    Kanvio_Ulvenka *adapter();
    // The start-up frames are read and the stub log is empty.
    bool started();
    bool clickOk();
    QString dialogText();
    int progress();
    bool accept(const QByteArray &file, const QString &partition);

    Harness m_box{ KANVIO_ULVENKA };
    Kanvio_Ulvenka *m_adapter = nullptr;
};

namespace {

const QString kPartition1 = QStringLiteral("/media/udisk/p1/");
const QString kPartition2 = QStringLiteral("/media/udisk/p2/");
const QString kSdPartition = QStringLiteral("/media/sd/p1/");
const QString kFileName = QStringLiteral("KVT_ARMG2.bin");
const QString kAsk = QStringLiteral("Find MCU upgrade file, will update MCU?");
const QString kUpgrading = QStringLiteral("Upgrading MCU, please do not power off!");
const QString kReadFailed = QStringLiteral("Read upgrade file failed!");

const QByteArray kRequest = raiseHex(0x82, "aa");
const QByteArray kEnd = raiseHex(0x8C, "bb");

void mount(int slot)
{
    emit ZovApplication::instance()->diskDeviceStatusChange(slot, 1);
}

void unmount(int slot)
{
    emit ZovApplication::instance()->diskDeviceStatusChange(slot, 0);
}

// An image whose bytes all differ from the padding.
QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k)
        bytes[k] = char(k * 7 % 251);
    return bytes;
}

QByteArray block(const QByteArray &file, int number)
{
    QByteArray data(2, '\0');
    data[0] = char(number >> 8);
    data[1] = char(number & 0xFF);
    QByteArray payload = file.mid(16 + 64 * number, 64);
    payload.append(QByteArray(64 - payload.size(), char(0xFF)));
    return raise(0x8B, data + payload);
}

QByteArray ack(int number)
{
    QByteArray data(2, '\0');
    data[0] = char(number >> 8);
    data[1] = char(number & 0xFF);
    return raise(0x84, data);
}

} // namespace

void tst_UlvenkaUpdate::initTestCase()
{
    QVERIFY(m_box.setUp());
    for (const QString &folder : { kPartition1, kPartition2, kSdPartition })
        QVERIFY(QDir().mkpath(ZovTest::rootPath(folder)));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(kPartition1),
                                                                 ZovTest::rootPath(kPartition2) });
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { ZovTest::rootPath(kSdPartition) });
}

Kanvio_Ulvenka *tst_UlvenkaUpdate::adapter()
{
    if (!m_adapter)
        m_adapter = m_box.create<Kanvio_Ulvenka>();
    return m_adapter;
}

// Start-up frames read, the version given (no more ready frames); once per
// process, as rows share the adapter.
bool tst_UlvenkaUpdate::started()
{
    static bool done = false;
    if (!done) {
        if (!adapter() || m_box.written(3).size() != 3)
            return false;
        Harness::feed(adapter(), { raise(0x40, "ULV 1") });
        if (!QTest::qWaitFor([this] { return !adapter()->isReadyTimerActive(); }))
            return false;
        done = true;
    }
    m_box.written(10, 300);   // ready frames on their way, the settings
    return m_box.nothingWritten();
}

bool tst_UlvenkaUpdate::clickOk()
{
    UpdateDialog *dialog = adapter()->updateDialog();
    auto *button = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("btnOk")) : nullptr;
    if (!button || !button->isVisible())
        return false;
    button->click();
    return true;
}

QString tst_UlvenkaUpdate::dialogText()
{
    UpdateDialog *dialog = adapter()->updateDialog();
    if (!dialog)
        return QStringLiteral("no dialog");
    if (!dialog->isVisible())
        return QStringLiteral("hidden");
    return dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text();
}

int tst_UlvenkaUpdate::progress()
{
    auto *bar = adapter()->updateDialog()->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    return bar->isVisible() ? bar->value() : -1;
}

// The file on the partition, the disk mounted, OK: the request is on the wire.
bool tst_UlvenkaUpdate::accept(const QByteArray &file, const QString &partition)
{
    if (!ZovTest::writeFile(partition + kFileName, file))
        return false;
    mount(partition == kSdPartition ? DISK_TYPE_SDISK : DISK_TYPE_UDISK);
    if (dialogText() != kAsk || !m_box.nothingWritten() || !clickOk())
        return false;
    return m_box.written(1) == QList<QByteArray>{ kRequest };
}

// The first partition holding the file wins; one dialog, connected once,
// asking again on the next mount for the kept path; nothing before OK.
void tst_UlvenkaUpdate::searchAndAsk()
{
    QVERIFY(started());
    mount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), QStringLiteral("no dialog"));
    QVERIFY(adapter()->updatePath().isEmpty());

    QVERIFY(ZovTest::writeFile(kPartition2 + kFileName, image(100)));
    QVERIFY(ZovTest::writeFile(kSdPartition + kFileName, image(200)));
    mount(DISK_TYPE_UDISK);
    const QString found = ZovTest::rootPath(kPartition2 + kFileName);
    QCOMPARE(adapter()->updatePath(), found);
    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"").arg(found)));
    QCOMPARE(dialogText(), kAsk);
    UpdateDialog *dialog = adapter()->updateDialog();
    QVERIFY(m_box.nothingWritten());

    // Another disk is not searched while the path is set; status 2 does nothing.
    dialog->setVisible(false);
    emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_SDISK, 2);
    QCOMPARE(dialogText(), QStringLiteral("hidden"));
    mount(DISK_TYPE_SDISK);
    QCOMPARE(adapter()->updatePath(), found);
    QCOMPARE(adapter()->updateDialog(), dialog);
    QCOMPARE(dialogText(), kAsk);
    QVERIFY(m_box.nothingWritten());

    QVERIFY(clickOk());
    QCOMPARE(m_box.written(2, 500), QList<QByteArray>{ kRequest });

    // While the update runs another disk offers nothing.
    mount(DISK_TYPE_SDISK);
    QCOMPARE(dialogText(), kUpgrading);
    // The disk goes with the file: a kept path whose file is gone is
    // dropped, and the next disk is searched.
    QVERIFY(QFile::remove(found));
    unmount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    mount(DISK_TYPE_SDISK);
    QCOMPARE(adapter()->updatePath(), ZovTest::rootPath(kSdPartition + kFileName));
    QCOMPARE(dialogText(), kAsk);
}

void tst_UlvenkaUpdate::exchange_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("percents");   // after the header, then after each block

    QTest::newRow("header only: one block of padding") << 16 << QList<int>{ 100, 100 };
    QTest::newRow("two whole blocks") << 16 + 64 * 2 << QList<int>{ 11, 55, 100 };
    QTest::newRow("one byte into a third block") << 16 + 64 * 2 + 1 << QList<int>{ 11, 55, 99, 100 };
    QTest::newRow("300 bytes") << 300 << QList<int>{ 5, 26, 48, 69, 90, 100 };
}

// Header after ready, each block only after the box acknowledged the one
// before, the last one padded; the end frame closes the dialog and forgets
// the path, so a later disk without the file asks nothing.
void tst_UlvenkaUpdate::exchange()
{
    QFETCH(int, size);
    QFETCH(QList<int>, percents);
    const QByteArray file = image(size);
    QVERIFY(started());
    QVERIFY(accept(file, kPartition1));

    Harness::feed(adapter(), { raiseHex(0x82, "01") });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ raise(0x8A, file.left(16)) });
    QCOMPARE(dialogText(), kUpgrading);
    QCOMPARE(progress(), percents.at(0));
    QVERIFY(m_box.nothingWritten());

    Harness::feed(adapter(), { raiseHex(0x83, "01") });
    const int blocks = percents.size() - 1;
    for (int n = 0; n < blocks; ++n) {
        if (n > 0)
            Harness::feed(adapter(), { ack(n - 1) });
        QCOMPARE(m_box.written(1), QList<QByteArray>{ block(file, n) });
        QCOMPARE(progress(), percents.at(n + 1));
        QVERIFY(m_box.nothingWritten());
    }
    Harness::feed(adapter(), { ack(blocks - 1) });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ kEnd });
    QVERIFY(adapter()->updatePath().isEmpty());
    QTRY_VERIFY(!adapter()->updateDialog());
    QVERIFY(m_box.nothingWritten());

    // The disk goes and another one without the file comes: nothing asked.
    QVERIFY(QFile::remove(ZovTest::rootPath(kPartition1 + kFileName)));
    unmount(DISK_TYPE_UDISK);
    mount(DISK_TYPE_SDISK);
    QCOMPARE(dialogText(), QStringLiteral("no dialog"));
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01"), ack(0) });
    QVERIFY(m_box.nothingWritten());
}

// The box names the block it got: the next one follows, whatever was last.
void tst_UlvenkaUpdate::blockAfterAcknowledged()
{
    const QByteArray file = image(16 + 64 * 10);
    QVERIFY(started());
    QVERIFY(accept(file, kPartition2));
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01") });
    QCOMPARE(m_box.written(2), QList<QByteArray>({ raise(0x8A, file.left(16)), block(file, 0) }));
    Harness::feed(adapter(), { ack(5) });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ block(file, 6) });
    Harness::feed(adapter(), { ack(2) });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ block(file, 3) });
    // Another byte 0 than "ready" is no answer.
    Harness::feed(adapter(), { raiseHex(0x82, "00"), raiseHex(0x82, "02") });
    QVERIFY(m_box.nothingWritten());
    // "Ready" once more (our header lost on the line): the header again.
    Harness::feed(adapter(), { raiseHex(0x82, "01") });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ raise(0x8A, file.left(16)) });
    QCOMPARE(dialogText(), kUpgrading);
}

void tst_UlvenkaUpdate::failures_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("headerAnswer");   // empty: refused before anything is sent

    QTest::newRow("shorter than the header") << qint64(15) << QByteArray();
    QTest::newRow("empty") << qint64(0) << QByteArray();
    QTest::newRow("larger than 65536 blocks") << Kanvio_Ulvenka::MaxUpdateFileSize + 1 << QByteArray();
    QTest::newRow("gone by the time of OK") << qint64(200) << QByteArray("gone");
    QTest::newRow("header refused") << qint64(200) << QByteArray("00");
    QTest::newRow("header answer 2") << qint64(200) << QByteArray("02");
}

// The failure text, and nothing more to the box, whatever it answers next.
void tst_UlvenkaUpdate::failures()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, headerAnswer);
    QVERIFY(started());
    const QString path = kPartition1 + kFileName;
    QVERIFY(ZovTest::writeFile(path, QByteArray()));
    QFile big(ZovTest::rootPath(path));
    QVERIFY(big.open(QIODevice::ReadWrite));
    QVERIFY(big.resize(size));
    big.close();
    mount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), kAsk);
    if (headerAnswer == "gone")
        QVERIFY(QFile::remove(ZovTest::rootPath(path)));
    QVERIFY(clickOk());
    if (headerAnswer.isEmpty() || headerAnswer == "gone") {
        QCOMPARE(dialogText(), kReadFailed);
        QVERIFY(m_box.nothingWritten());
    } else {
        QCOMPARE(m_box.written(1), QList<QByteArray>{ kRequest });
        Harness::feed(adapter(), { raiseHex(0x82, "01") });
        QCOMPARE(m_box.written(1).size(), 1);
        Harness::feed(adapter(), { raiseHex(0x83, headerAnswer.constData()) });
        QCOMPARE(dialogText(), kReadFailed);
    }
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01"), ack(0) });
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(dialogText(), kReadFailed);
    QCOMPARE(adapter()->updatePath(), ZovTest::rootPath(path));
}

// The disk goes during the update: the failure, the file closed; the box's
// later answers go nowhere.
void tst_UlvenkaUpdate::diskRemovedDuringUpdate()
{
    const QByteArray file = image(16 + 64 * 4);
    QVERIFY(started());
    QVERIFY(accept(file, kPartition1));
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01") });
    QCOMPARE(m_box.written(2).size(), 2);
    // The disk with the file still there: nothing happens.
    unmount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), kUpgrading);
    QVERIFY(QFile::remove(ZovTest::rootPath(kPartition1 + kFileName)));
    unmount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), kReadFailed);
    Harness::feed(adapter(), { ack(0), ack(1) });
    QVERIFY(m_box.nothingWritten());
}

// Answers of the box with no update running are ignored.
void tst_UlvenkaUpdate::answersIgnoredWhenIdle()
{
    QVERIFY(started());
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01"), ack(0), raiseHex(0x84, "00") });
    QVERIFY(m_box.nothingWritten());
    // Asked but not accepted: still nothing.
    QVERIFY(ZovTest::writeFile(kPartition1 + kFileName, image(300)));
    mount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), kAsk);
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01"), ack(0) });
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(dialogText(), kAsk);
}

// The simulator plays the box and keeps what it received: the file, the
// last block padded.
void tst_UlvenkaUpdate::drivenBySimulator()
{
    QVERIFY(m_box.prepare());
    QProcess sim;
    QVERIFY(m_box.startSimulator(sim, { "--profile", "ulvenka" }));
    m_adapter = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
    QVERIFY(m_adapter);
    QString printed;
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: car functions 0x28" }), qPrintable(printed));
    const QString received = ZovTest::rootPath(QStringLiteral("/tmp/received.bin"));
    sim.write(QStringLiteral("update accept %1\n").arg(received).toLocal8Bit());
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: update mode accept" }), qPrintable(printed));

    const QByteArray file = image(16 + 64 * 20 + 5);
    QVERIFY(ZovTest::writeFile(kPartition2 + kFileName, file));
    mount(DISK_TYPE_UDISK);
    QCOMPARE(dialogText(), kAsk);
    QVERIFY(clickOk());
    QVERIFY2(Harness::waitPrinted(sim, printed, { "box: update end, 21 blocks, 1360 bytes" }),
             qPrintable(printed));
    QTRY_VERIFY(!adapter()->updateDialog());
    QCOMPARE(ZovTest::readFile(QStringLiteral("/tmp/received.bin")), file + QByteArray(59, char(0xFF)));
    QVERIFY(adapter()->updatePath().isEmpty());
    sim.kill();
    sim.waitForFinished();
}

void tst_UlvenkaUpdate::fileShortened_data()
{
    QTest::addColumn<int>("size");     // the file when the update starts
    QTest::addColumn<int>("cutTo");    // its size after block 0 went out

    // Block 0 read first: QFile reads ahead 16 KiB, so blocks 299 and 300
    // come from the disk.
    QTest::newRow("cut inside a block") << 16 + 64 * 400 << 16 + 64 * 300 + 10;
    QTest::newRow("cut at a block boundary") << 16 + 64 * 400 << 16 + 64 * 300;
    QTest::newRow("short last block, file unchanged") << 16 + 64 * 300 + 1 << 16 + 64 * 300 + 1;
}

// The file gets shorter on its disk during the update: a block it no longer
// holds in full is a read failure, never 0xFF sent as firmware, and the
// update does not end as a success. The true last block stays padded.
void tst_UlvenkaUpdate::fileShortened()
{
    QFETCH(int, size);
    QFETCH(int, cutTo);
    const QByteArray file = image(size);
    QVERIFY(started());
    QVERIFY(accept(file, kPartition1));
    Harness::feed(adapter(), { raiseHex(0x82, "01"), raiseHex(0x83, "01") });
    QCOMPARE(m_box.written(2), QList<QByteArray>({ raise(0x8A, file.left(16)), block(file, 0) }));
    const QString path = ZovTest::rootPath(kPartition1 + kFileName);
    if (cutTo < size)
        QVERIFY(QFile::resize(path, cutTo));
    Harness::feed(adapter(), { ack(298) });
    QCOMPARE(m_box.written(1), QList<QByteArray>{ block(file, 299) });

    LogCapture::clear();
    Harness::feed(adapter(), { ack(299) });
    if (cutTo == size) {
        QCOMPARE(m_box.written(1), QList<QByteArray>{ block(file, 300) });
        Harness::feed(adapter(), { ack(300) });
        QCOMPARE(m_box.written(1), QList<QByteArray>{ kEnd });
        QVERIFY(adapter()->updatePath().isEmpty());
        QTRY_VERIFY(!adapter()->updateDialog());
        QVERIFY(m_box.nothingWritten());
        return;
    }
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(dialogText(), kReadFailed);
    const int offset = 16 + 64 * 300;
    QVERIFY(LogCapture::contains(QStringLiteral("update file changed: \"%1\" read %2 bytes of 64 at %3")
                                     .arg(path).arg(cutTo - offset).arg(offset)));
    // The box acknowledges once more: still nothing, no end frame.
    Harness::feed(adapter(), { ack(299), ack(300) });
    QVERIFY(m_box.nothingWritten());
    QCOMPARE(dialogText(), kReadFailed);
    QCOMPARE(adapter()->updatePath(), path);
}

int main(int argc, char **argv)
{
    TestHostApp app(argc, argv);
    tst_UlvenkaUpdate tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_UlvenkaUpdate.moc"
