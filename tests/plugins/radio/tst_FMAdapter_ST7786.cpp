/*
 * Drives the radio adapter through its public calls and compares what reaches a simulated bus and
 * chip, and which signals come back, with literal expectations. init() builds the bus, chip and
 * adapter anew; makeReady() then runs a whole power-up and wipes the records, so that later
 * comparisons see just what the test itself caused. The evidence comes in two forms: raw bytes in
 * the bus transcript, filtered by commandWrites(), and decoded commands from the chip's
 * commandNames(). The driver's timers run in real time, so asynchronous results are awaited with
 * QSignalSpy, which must exist before the call that leads to the signal.
 */
#include "FMAdapter_ST7786.h"

#include "FakeTda7786Chip.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// The TDA7786 driver against the modelled chip on the fake bus: the bytes of
// every command, power-up with its times and the reset line, band change,
// seek and the station figures. GPIO 36 lives as files under the test root.
namespace {

TestHostApp *host()
{
    // The cast is unchecked: it holds only while the application object running the tests is a
    // TestHostApp.
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// ZovTest::writeFile() and readFile() get this path as it stands, whereas QFile and mkfifo() need
// it mapped by ZovPath() or ZovPathNative() first.
const char kValuePath[] = "/sys/class/gpio/gpio36/value";

// Command frames as written (address bytes F1 90 00 first).
const char kTdsr[] = "f19000011001011001";
// Header 003004, three parameters, then the checksum: 003004 + 00f80a + 0 + 0 = 01280e.
const char kRdsInit[] = "f1900000300400f80a00000000000001280e";
const char kCsr7[] = "f1900001c00200000701c009";

using Operation = std::function<void(FMAdapter_ST7786 &)>;

// Audio requests (51010) from the radio to the main program.
QStringList audioRequests()
{
    // Entries keep the order of arrival and read "0x1006 0": p1 in hex, p2 in decimal. The host's
    // list is emptied in init(), so requests posted during makeReady() would show up here too.
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == 6 && r.target == 1)
            list << QStringLiteral("0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    return list;
}

// The image's records as the driver must write them.
QList<QByteArray> imageRecords()
{
    QList<QByteArray> records;
    const QByteArray image = FMAdapter_ST7786::bootImage();
    int at = 0;
    // Each record is a count byte, three leading bytes and four bytes per counted word; a count of
    // 0xFF ends the image. With count 1, len is 3 + 4 = 7 and the next record begins 8 bytes
    // further on.
    while (at < image.size() && quint8(image.at(at)) != 0xFF) {
        const int len = 3 + 4 * quint8(image.at(at));
        QByteArray record = image.mid(at + 1, len);
        // Only the lowest bit of the first byte survives; the rest becomes E0, so the bus must
        // carry E0 or E1 here. The count byte itself is not sent.
        record[0] = char(0xE0 | (record.at(0) & 1));
        records << record;
        at += 1 + len;
    }
    return records;
}

} // namespace

// Needed so that QTest::addColumn() and QFETCH can carry an Operation through QVariant. The macro
// has to stand at global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Operation)

class tst_FMAdapter_ST7786 : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this pair around every test function and again around every data row, so no chip
    // or adapter state passes from one row to the next.
    void init();
    void cleanup();

    void bootImageForm();
    void commandFrame_data();
    void commandFrame();
    void commands_data();
    void commands();

    void powerUp();
    void badSignatures();
    void readyPowerUpOnlyChangesBand();
    void stuckChipDownloadsAgain();
    void notReadyIgnoresTuning();

    void bandChange_data();
    void bandChange();
    void busyWaitsAreBounded();
    void seekStart_data();
    void seekStart();
    void nextStepNeedsDirection();
    void averagedFigures_data();
    void averagedFigures();
    void validity_data();
    void validity();
    void stationStates();
    void mute();

private:
    // The defaults give FM in area 2, the band 87.50 to 108.00 MHz that most expected frames below
    // are worked out for.
    void makeReady(FMAdapter::PowerUpType band = FMAdapter::POWERUP_FM, int area = 2);
    QStringList commandWrites() const;

    // All three are owned by the fixture: made in init(), deleted in cleanup(). The bus is only
    // lent the chip by attach().
    FakeI2cBus *m_bus = nullptr;
    FakeTda7786Chip *m_chip = nullptr;
    FMAdapter_ST7786 *m_adapter = nullptr;
};

void tst_FMAdapter_ST7786::init()
{
    // powerUp() leaves a FIFO at this path. It has to go before the value file is written, so that
    // the next test starts from an ordinary empty file.
    QFile::remove(ZovPath(QLatin1String(kValuePath)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QLatin1String(kValuePath), ""));
    host()->received.clear();
    m_bus = new FakeI2cBus;
    m_chip = new FakeTda7786Chip;
    m_bus->attach(2, 0x61, m_chip);
    m_adapter = new FMAdapter_ST7786;
    m_adapter->initAdpater();
}

void tst_FMAdapter_ST7786::cleanup()
{
    // Users go before what they use: first the adapter, then the bus, then the chip attached to
    // it.
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

void tst_FMAdapter_ST7786::makeReady(FMAdapter::PowerUpType band, int area)
{
    // A failed QVERIFY in here returns from this helper only; the calling test carries on, though
    // it is already marked as failed.
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    // Has to be registered before the power-up. It also acts as a check, since QtTest fails a test
    // whose announced message never appears.
    QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4200");
    m_adapter->powerUp(band);
    QVERIFY(ready.wait(10000));
    // The area is set once the chip is ready, and its band commands are then wiped with those of
    // the power-up. Clearing any earlier would leave them in the records that the tests compare.
    m_adapter->onSetLocation(area);
    m_bus->clearTranscript();
    m_chip->clearCommands();
}

QStringList tst_FMAdapter_ST7786::commandWrites() const
{
    QStringList writes;
    for (const QString &line : m_bus->transcript()) {
        // Keeps writes to device 61 that open with the command address. Image records (E0 or E1
        // first), the signature's address write and reads drop out. The five characters "W 61 "
        // are cut off, so the results compare directly with the frame constants.
        if (line.startsWith(QLatin1String("W 61 f19000")))
            writes << line.mid(5);
    }
    return writes;
}

void tst_FMAdapter_ST7786::bootImageForm()
{
    const QByteArray image = FMAdapter_ST7786::bootImage();
    // The three figures hang together: 134 records of 1 + 3 bytes make 536, 2601 words of four
    // bytes make 10404, and the end byte brings the total to 10941. A changed image means changing
    // them together.
    QCOMPARE(image.size(), 10941);
    const QList<QByteArray> records = imageRecords();
    QCOMPARE(records.size(), 134);
    int words = 0;
    for (const QByteArray &r : records)
        words += (r.size() - 3) / 4;
    QCOMPARE(words, 2601);
    QCOMPARE(quint8(image.at(0)), quint8(1));   // the first record carries one word
    QCOMPARE(quint8(image.at(image.size() - 1)), quint8(0xFF));
}

void tst_FMAdapter_ST7786::commandFrame_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<quint32>>("params");
    QTest::addColumn<QByteArray>("frame");

    // A frame is a row of 24-bit words: a header, the parameters and a checksum. The header holds
    // the id shifted left by 12 bits plus the number of words that follow, checksum included, so
    // 1B without parameters gives 01b001. The checksum is the sum of all words before it; with
    // nothing to add it repeats the header.
    QTest::newRow("block buffer read") << 0x1B << QList<quint32>() << QByteArray("01b00101b001");
    QTest::newRow("change frequency 98.10 MHz") << 0x24 << QList<quint32>({ 98100 })
                                                << QByteArray("024002017f3403bf36");
    // Here the sum overflows: 015002 + ffff9c = 1014f9e, of which the low 24 bits, 014f9e, are
    // sent.
    QTest::newRow("seek down 100 kHz, two's complement") << 0x15 << QList<quint32>({ quint32(-100) })
                                                         << QByteArray("015002ffff9c014f9e");
    QTest::newRow("checksum wraps at 24 bits") << 0x1F << QList<quint32>({ 0x1B05D, 0x7FFFFF })
                                               << QByteArray("01f00301b05d7fffff83a05f");
    QTest::newRow("parameter above 24 bits cut") << 0x1C << QList<quint32>({ 0x1000007 })
                                                 << QByteArray("01c00200000701c009");
    QTest::newRow("four parameters") << 0x23 << QList<quint32>({ 1, 87500, 108000, 87500 })
                                     << QByteArray("0230050000010155cc01a5e00155cc06817e");
}

void tst_FMAdapter_ST7786::commandFrame()
{
    QFETCH(int, id);
    QFETCH(QList<quint32>, params);
    QFETCH(QByteArray, frame);
    QCOMPARE(FMAdapter_ST7786::commandFrame(quint8(id), params).toHex(), frame);
}

void tst_FMAdapter_ST7786::commands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("writes");

    // Tuning calls take FM in units of 10 kHz and the chip gets kHz, so 9810 becomes 98100 =
    // 017f34. The poll with command 11 comes before the tune, and the two RDS frames follow it on
    // FM; the AM row has neither of them.
    QTest::newRow("tune FM 98.10 MHz, RDS set up again")
            << Operation([](FMAdapter_ST7786 &a) { a.onSetFMFrequency(9810); })
            << QStringList({ kTdsr, "f19000024002017f3403bf36", kRdsInit, kCsr7 });
    QTest::newRow("tune AM 999 kHz")
            << Operation([](FMAdapter_ST7786 &a) { a.onSetAMFrequency(999); })
            << QStringList({ kTdsr, "f190000240020003e70243e9" });
    QTest::newRow("stereo") << Operation([](FMAdapter_ST7786 &a) { a.onSetStereoMode(true); })
                            << QStringList("f1900001f00301b05d01000004a060");
    QTest::newRow("forced mono") << Operation([](FMAdapter_ST7786 &a) { a.onSetStereoMode(false); })
                                 << QStringList("f1900001f00301b05d7fffff83a05f");
    QTest::newRow("AF on") << Operation([](FMAdapter_ST7786 &a) { a.onSetAFEnable(true); })
                           << QStringList(kCsr7);
    QTest::newRow("AF off, RDS interrupt off")
            << Operation([](FMAdapter_ST7786 &a) { a.onSetAFEnable(false); })
            << QStringList({ "f1900001c00200000a01c00c", "f190000030040140030c0c030c0300197f0a" });
    QTest::newRow("station states") << Operation([](FMAdapter_ST7786 &a) {
        bool valid = false, stereo = false;
        a.onGetStationStates(valid, stereo);
    }) << QStringList("f19000025002000000025002");
    QTest::newRow("chip check") << Operation([](FMAdapter_ST7786 &a) { a.checkRadioErrorState(); })
                                << QStringList({ "f1900001e00301a0f90000010380fd", "f19000000003014001000002014006" });
    QTest::newRow("band FM area 2")
            << Operation([](FMAdapter_ST7786 &a) { a.onSetLocation(2); })
            << QStringList({ "f190000230050000010155cc01a5e00155cc06817e", kTdsr, kTdsr, "f19000020002000001020003" });
    // The chip is first tuned one step behind the start, to 98.00 MHz (017ed0), so that the first
    // step of 100 kHz (000064) lands on 98.10 MHz itself.
    QTest::newRow("seek up from 98.10 MHz")
            << Operation([](FMAdapter_ST7786 &a) { a.onStartSearch(9810, 1); })
            << QStringList({ kTdsr, "f19000024002017ed003bed2", kRdsInit, kCsr7, kTdsr, "f19000015002000064015066" });
    // Downwards the tune goes one step above, to 98.20 MHz. onEndSearch() is called twice but only
    // one closing frame is expected: the second call finds no seek to end.
    QTest::newRow("seek ends")
            << Operation([](FMAdapter_ST7786 &a) { a.onStartSearch(9810, -1); a.onEndSearch(); a.onEndSearch(); })
            << QStringList({ kTdsr, "f19000024002017f9803bf9a", kRdsInit, kCsr7, kTdsr, "f19000015002ffff9c014f9e",
                             "f19000017002000003017005" });
    QTest::newRow("RDS block buffer read")
            << Operation([](FMAdapter_ST7786 &a) { QMetaObject::invokeMethod(&a, "onRDSTimer"); })
            << QStringList("f1900001b00101b001");
    QTest::newRow("nothing sent")
            << Operation([](FMAdapter_ST7786 &a) {
                   a.onSetLocMode(true);
                   a.powerDown();
                   a.onRecvProtocol(QByteArray::fromHex("0102"));
                   a.onSetTAEnable(true);
                   a.onSetREGEnable(true);
                   a.onSetPTYSelect(3);
                   // Inside the lambda a failing QVERIFY returns from the lambda only. commands()
                   // still compares the writes afterwards.
                   QVERIFY(!a.onIsGoodRDSStation());
               })
            << QStringList();
}

void tst_FMAdapter_ST7786::commands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, writes);
    makeReady();
    operation(*m_adapter);
    QCOMPARE(commandWrites(), writes);
    // The chip checks the frames on its own side, which also covers commands whose bytes a row
    // does not spell out.
    QCOMPARE(m_chip->checksumErrors(), 0);
}

void tst_FMAdapter_ST7786::powerUp()
{
    // The reset line's value file as a FIFO: each write the driver makes
    // comes out in order.
    const QByteArray valuePath = ZovPathNative(QLatin1String(kValuePath));
    QFile::remove(QString::fromLocal8Bit(valuePath));
    QCOMPARE(::mkfifo(valuePath.constData(), 0600), 0);
    // The reading end must be open before the driver writes, because opening a FIFO for writing
    // blocks while it has no reader. O_NONBLOCK lets this open return without a writer, and the
    // read further down return without waiting for more data.
    const int fifo = ::open(valuePath.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    m_bus->clearTranscript();
    m_chip->clearCommands();
    QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4200");
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    // powerUp() only starts the sequence. The state stays 0 until the timers have run in the event
    // loop, and is 7 by the time powerupInited arrives.
    QCOMPARE(m_adapter->powerState(), 0);
    QVERIFY(ready.wait(10000));
    const qint64 readyAt = m_bus->msecsNow();
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_FM));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(m_adapter->powerState(), 7);

    char values[16] = {};
    const ssize_t got = ::read(fifo, values, sizeof values);
    ::close(fifo);
    // The driver writes each digit with its terminating NUL, two bytes a time: low first, then
    // high. The literal is split because "\01" in one piece would be read as a single octal
    // escape.
    QCOMPARE(QByteArray(values, int(got)), QByteArray("0\0" "1\0", 4));

    // The whole image, record by record, then the signature read.
    QCOMPARE(m_chip->bootWrites(), imageRecords());
    QCOMPARE(m_chip->downloads(), 1);
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    const int records = imageRecords().size();
    // The transcript was cleared just before powerUp(), so index 0 is the first image record and
    // index records is the transfer right after the last one: the address write for the signature,
    // followed by the read.
    QCOMPARE(transfers.at(records).bytes.toHex(), QByteArray("0190eb"));
    QCOMPARE(transfers.at(records + 1).kind, FakeI2cTransfer::Read);
    QCOMPARE(transfers.at(records + 1).bytes.toHex(), QByteArray("affe4200"));
    // The chip names a command by its id in hex and its parameters as six-digit words, leaving out
    // header and checksum. "11" is the same poll as kTdsr.
    QCOMPARE(m_chip->commandNames(), QStringList({ "22 000002", "11", "1f 01b552 000108" }));

    // Times: reset released after 100 ms, image 50 ms later, signature read
    // 300 ms after that, ready 150 ms after the start-up command. Timers may
    // fire up to 5 % early.
    const qint64 firstBoot = transfers.at(0).msecs;
    const qint64 lastBoot = transfers.at(records - 1).msecs;
    const qint64 signature = transfers.at(records).msecs;
    qint64 startup = -1;
    for (const FakeI2cTransfer &t : transfers) {
        if (t.bytes.toHex().startsWith("f19000022002"))
            startup = t.msecs;
    }
    // The lower bounds are the nominal times less 5 %: 100 + 50 ms gives 142.5, rounded down to
    // 142, and 300 ms gives 285. The last check has no such allowance and asks for the full 150
    // ms.
    QVERIFY2(firstBoot - start >= 142, qPrintable(QString::number(firstBoot - start)));
    QVERIFY2(signature - lastBoot >= 285, qPrintable(QString::number(signature - lastBoot)));
    QVERIFY2(readyAt - startup >= 150, qPrintable(QString::number(readyAt - startup)));
}

void tst_FMAdapter_ST7786::badSignatures()
{
    m_chip->setSignature(QByteArray::fromHex("AFFE4201"));
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    // One message is announced for each of the four expected attempts. A missing read leaves an
    // announced message unused and fails the test.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4201");
    m_bus->clearTranscript();
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
    QCOMPARE(m_adapter->poweredBand(), 0);
    QCOMPARE(m_adapter->powerState(), 0);
    // Found by object name, so the driver has to go on naming its timer "powerTimer". Were it
    // still running after the failure signal, further signature reads would follow.
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("powerTimer"))->isActive());
    // Four reads on the 300 ms timer armed after the boot image; nothing
    // started. Measured from the arming: a late tick's successor keeps the
    // timer's phase, so two reads may come closer on a busy machine.
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    QList<qint64> reads;
    qint64 armed = -1;
    for (int i = 0; i < transfers.size(); ++i) {
        if (transfers.at(i).kind != FakeI2cTransfer::Read)
            continue;
        // At the first read, i - 1 is the signature's address write and i - 2 the last image
        // record, whose time stands for the arming of the timer.
        if (reads.isEmpty() && i >= 2)
            armed = transfers.at(i - 2).msecs;   // the image's last write, before the address
        reads << transfers.at(i).msecs;
    }
    QCOMPARE(reads.size(), 4);
    QVERIFY(armed >= 0);
    // Each read is held against the arming and not against the read before it: at least 285, 570,
    // 855 and 1140 ms.
    for (int i = 0; i < reads.size(); ++i)
        QVERIFY2(reads.at(i) - armed >= (i + 1) * 285, qPrintable(QString::number(reads.at(i) - armed)));
    QVERIFY(!m_chip->commandNames().contains(QStringLiteral("22 000002")));

    // Tuning stays ignored; a second power-up counts its failures afresh.
    m_adapter->onSetFMFrequency(9810);
    // The chip's command list has not been cleared since init(), so this proves that no tune to
    // 98.10 MHz was sent at any point so far.
    QVERIFY(!m_chip->commandNames().join(' ').contains(QLatin1String("24 017f34")));
    m_chip->setSignature(QByteArray());
    QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4200");
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    QVERIFY(ready.wait(10000));
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_AM));
}

void tst_FMAdapter_ST7786::readyPowerUpOnlyChangesBand()
{
    makeReady(FMAdapter::POWERUP_FM);
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    // The signal comes from within powerUp(), before it returns. QSignalSpy::wait() would be wrong
    // here, as it counts only signals that arrive while it waits.
    QCOMPARE(ready.size(), 1);   // at once, after its pause
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_AM));
    QCOMPARE(m_adapter->poweredBand(), int(FMAdapter::POWERUP_AM));
    // A chip that is already running gets no traffic from this call. The commands for the new band
    // go out with the next onSetLocation().
    QVERIFY(m_bus->transcript().isEmpty());
    // The length of 2 takes in the NUL that is written along with the digit.
    QCOMPARE(ZovTest::readFile(QLatin1String(kValuePath)), QByteArray("1", 2));
}

void tst_FMAdapter_ST7786::stuckChipDownloadsAgain()
{
    makeReady();
    QVERIFY(!m_adapter->checkRadioErrorState());
    m_chip->setStuck(true);
    QTest::ignoreMessage(QtDebugMsg, "checkRadioErrorState:true!");
    // True means that the chip is stuck. The call also drops power state and band to 0, and this
    // is what makes the next powerUp() load the image again instead of merely changing the band.
    QVERIFY(m_adapter->checkRadioErrorState());
    QCOMPARE(m_adapter->powerState(), 0);
    QCOMPARE(m_adapter->poweredBand(), 0);

    // The window powers up again: the whole image goes down once more.
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4200");
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    QCOMPARE(m_chip->downloads(), 2);
    // Although two downloads are counted, the record must hold one complete image, not two in a
    // row.
    QCOMPARE(m_chip->bootWrites(), imageRecords());
    QVERIFY(!m_adapter->checkRadioErrorState());
}

void tst_FMAdapter_ST7786::notReadyIgnoresTuning()
{
    m_bus->clearTranscript();
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSetAMFrequency(999);
    m_adapter->onSearchFMStation(9810);
    m_adapter->onSearchAMStation(999);
    QVERIFY(m_bus->transcript().isEmpty());
    // The others send whatever the power state.
    m_adapter->onSetLocation(1);
    QVERIFY(!commandWrites().isEmpty());
}

void tst_FMAdapter_ST7786::bandChange_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("change");   // the band command as the chip saw it
    QTest::addColumn<bool>("musica");

    // After command 23 come a code, the lower limit, the upper limit and the lower limit again,
    // all as kHz in hex. Area 1 on FM is 00fde8 = 65000 to 01a5e0 = 108000; AM area 1 is 00020a =
    // 522 to 000654 = 1620. The code in a row's name need not equal the one sent: area 3 on AM
    // says 4 and sends 000002.
    QTest::newRow("FM area 1") << 1 << 1 << "23 000001 00fde8 01a5e0 00fde8" << true;
    QTest::newRow("FM area 3") << 1 << 3 << "23 000001 0128e0 015f90 0128e0" << true;
    QTest::newRow("AM area 1, code 3") << 2 << 1 << "23 000003 00020a 000654 00020a" << false;
    QTest::newRow("AM area 2, code 2") << 2 << 2 << "23 000002 00020a 000654 00020a" << false;
    QTest::newRow("AM area 3, code 4") << 2 << 3 << "23 000002 00020a 0006ae 00020a" << false;
    QTest::newRow("AM area 4, code 0") << 2 << 4 << "23 000003 000212 0006ae 000212" << false;
    QTest::newRow("AM area 5, code 0") << 2 << 5 << "23 000003 000212 0006ae 000212" << false;
    QTest::newRow("AM area 6 keeps code 3") << 2 << 6 << "23 000003 000208 000640 000208" << false;
}

void tst_FMAdapter_ST7786::bandChange()
{
    QFETCH(int, band);
    QFETCH(int, area);
    QFETCH(QString, change);
    QFETCH(bool, musica);
    makeReady(FMAdapter::PowerUpType(band), area);
    m_chip->setPendingReads(3);
    // makeReady() has already set this very area. The full command has to go out again, so an
    // unchanged area is no reason for the driver to skip it.
    m_adapter->onSetLocation(area);
    QStringList expected = { change, "11", "11", "11", "11" };   // pending three reads, clear on the fourth
    if (musica)
        expected << QStringLiteral("20 000001");
    QCOMPARE(m_chip->commandNames(), expected);
}

void tst_FMAdapter_ST7786::busyWaitsAreBounded()
{
    makeReady();
    // 1000 lies far above the driver's limit of 200 polls, so the wait can end only by that limit
    // and not because the chip became free.
    m_chip->setPendingReads(1000);
    m_adapter->onSetLocation(2);
    QCOMPARE(m_chip->commandNames().count(QStringLiteral("11")), 200);
    QCOMPARE(m_chip->commandNames().last(), QStringLiteral("20 000001"));   // goes on as if ready

    m_chip->clearCommands();
    m_chip->setBusyReads(1000);
    m_adapter->onSetFMFrequency(9810);   // one poll, then the chip stays busy
    m_adapter->onSetFMFrequency(9820);   // 200 polls, then tuned all the same
    // One poll from the first tune plus 200 from the second. The command list was cleared in
    // between, so the polls of the band change do not count.
    QCOMPARE(m_chip->commandNames().count(QStringLiteral("11")), 201);
    QVERIFY(m_chip->commandNames().contains(QStringLiteral("24 017f98")));
}

void tst_FMAdapter_ST7786::seekStart_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("tune");   // where the chip is put first
    QTest::addColumn<QString>("seek");   // the step command

    // Area 2: FM 87.50-108.00 MHz, step 5 raised to 10 for seeking; AM 522-1620 kHz step 9.
    QTest::newRow("FM up from the band minimum starts at the maximum")
            << 1 << 8750 << 1 << "24 01a5e0" << "15 000064";
    // At a band edge there is no room for one step back, so the tune goes to the opposite edge and
    // the step wraps round to the start. Going down from 108.00 MHz, the chip is put on 0155cc =
    // 87500 and steps by -100 kHz (ffff9c).
    QTest::newRow("FM down from the band maximum starts at the minimum")
            << 1 << 10800 << -1 << "24 0155cc" << "15 ffff9c";
    // Away from the edges the tune is simply one step against the direction: 98000 = 017ed0
    // upwards, 98200 = 017f98 downwards.
    QTest::newRow("FM up inside the band") << 1 << 9810 << 1 << "24 017ed0" << "15 000064";
    QTest::newRow("FM down inside the band") << 1 << 9810 << -1 << "24 017f98" << "15 ffff9c";
    QTest::newRow("AM up from the band minimum starts at the maximum")
            << 2 << 522 << 1 << "24 000654" << "15 000009";
    QTest::newRow("AM down from the band maximum starts at the minimum")
            << 2 << 1620 << -1 << "24 00020a" << "15 fffff7";
}

void tst_FMAdapter_ST7786::seekStart()
{
    QFETCH(int, band);
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(QString, tune);
    QFETCH(QString, seek);
    makeReady(FMAdapter::PowerUpType(band), 2);
    FakeTda7786Chip::Station station;
    station.level = 210;
    station.a = 3;
    station.b = 10;
    station.c = 2;
    // The model keys its stations by kHz. FM values are in units of 10 kHz and need the factor, AM
    // values are in kHz already.
    m_chip->setStation(band == 1 ? from * 10u : quint32(from), station);

    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    QSignalSpy am(m_adapter, &FMAdapter::searchedAMStation);
    m_adapter->onStartSearch(quint16(from), direction);
    // Taken before the event loop runs again, so the step command is still the last one; the
    // readings with command 18 follow later, from within wait().
    const QStringList names = m_chip->commandNames();
    QVERIFY2(names.contains(tune), qPrintable(names.join(", ")));
    QCOMPARE(names.last(), seek);

    // The first frequency the chip examines is the one the seek began at.
    QSignalSpy &spy = band == 1 ? fm : am;
    QVERIFY(spy.wait(5000));
    QCOMPARE((band == 1 ? am : fm).size(), 0);
    QCOMPARE(spy.at(0).at(0).toInt(), from);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(spy.at(0).at(2).toInt(), 210);
    // One result is made from ten readings on FM and five on AM.
    const int readings = m_chip->commandNames().filter(QRegularExpression(QStringLiteral("^18 "))).size();
    QCOMPARE(readings, band == 1 ? 10 : 5);
}

void tst_FMAdapter_ST7786::nextStepNeedsDirection()
{
    makeReady();
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    m_adapter->onSearchFMStation(9810);   // no seek started
    QVERIFY(commandWrites().isEmpty());
    // Lets the event loop run for a while, so that a measurement started by mistake would have
    // time to report.
    QTest::qWait(120);
    QCOMPARE(fm.size(), 0);

    m_adapter->onStartSearch(9810, 1);
    QVERIFY(fm.wait(5000));
    m_chip->clearCommands();
    m_adapter->onSearchFMStation(9810);
    // Going on with a seek needs only this short command: the chip keeps direction and step from
    // the start. The next result is therefore 9820, one step of 100 kHz higher.
    QCOMPARE(m_chip->commandNames(), QStringList("17 000001"));
    QVERIFY(fm.wait(5000));
    QCOMPARE(fm.last().at(0).toInt(), 9820);

    // Ended: the next step is ignored again.
    m_adapter->onEndSearch();
    m_chip->clearCommands();
    m_adapter->onSearchFMStation(9820);
    QVERIFY(m_chip->commandNames().isEmpty());
}

void tst_FMAdapter_ST7786::averagedFigures_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<int>("quality");

    // The sum is 2045, so the mean of 204.5 must come out as 204 and not be rounded up.
    QTest::newRow("FM ten readings, truncated") << 1 << QList<int>({ 200, 201, 202, 203, 204, 205, 206, 207, 208, 209 })
                                                << 204;
    QTest::newRow("FM one low reading") << 1 << QList<int>({ 210, 210, 210, 210, 210, 210, 210, 210, 210, 0 }) << 189;
    // 4 x 255 + 254 = 1274, and a fifth of that is 254.8, cut to 254. The sum does not fit in
    // eight bits, so it has to be kept in a wider type than the single readings.
    QTest::newRow("AM five readings") << 2 << QList<int>({ 255, 255, 255, 255, 254 }) << 254;
}

void tst_FMAdapter_ST7786::averagedFigures()
{
    QFETCH(int, band);
    QFETCH(QList<int>, levels);
    QFETCH(int, quality);
    makeReady(FMAdapter::PowerUpType(band), 2);
    QList<FakeTda7786Chip::Figures> readings;
    for (int level : levels)
        readings << FakeTda7786Chip::Figures{ quint8(level), 2, 10, 1 };
    m_chip->setSeekReadings(readings);
    // Choosing the signal with a conditional compiles only as long as both signals have the same
    // parameter list.
    QSignalSpy spy(m_adapter, band == 1 ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    m_adapter->onStartSearch(band == 1 ? 9810 : 999, 1);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.at(0).at(2).toInt(), quality);
    // Only the last reading of the series says so.
    const QStringList reads = m_chip->commandNames().filter(QRegularExpression(QStringLiteral("^18 ")));
    QCOMPARE(reads.count(QStringLiteral("18 000001")), 1);
    QCOMPARE(reads.last(), QStringLiteral("18 000001"));
}

void tst_FMAdapter_ST7786::validity_data()
{
    QTest::addColumn<bool>("am");
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("good");

    // AM: level and C only.
    QTest::newRow("AM level 164, C 15") << true << false << 164 << 99 << 99 << 15 << true;
    QTest::newRow("AM level 163") << true << false << 163 << 0 << 0 << 0 << false;
    QTest::newRow("AM C 16") << true << false << 200 << 0 << 0 << 16 << false;
    // FM distant, level below 200: B as it is.
    QTest::newRow("distant level 183 never") << false << false << 183 << 0 << 0 << 0 << false;
    // All four distant limits are met exactly: level 184, A 25, B 45, C 8. In each of the three
    // rows that follow, a single figure is one too high.
    QTest::newRow("distant level 184") << false << false << 184 << 25 << 45 << 8 << true;
    QTest::newRow("distant B 46") << false << false << 190 << 0 << 46 << 0 << false;
    QTest::newRow("distant A 26") << false << false << 190 << 26 << 0 << 0 << false;
    QTest::newRow("distant C 9") << false << false << 190 << 0 << 0 << 9 << false;
    // Level exactly 200: B' = c = 0.5 B + 0.3 B (15 / 15) = 0.8 B.
    QTest::newRow("level 200, B 56 gives 44") << false << false << 200 << 0 << 56 << 0 << true;
    // 0.8 x 57 = 45.6 counts as 45 and just passes, while 0.8 x 58 = 46.4 counts as 46 and fails.
    // Rounding to the nearest number would turn this row round.
    QTest::newRow("level 200, B 57 gives 45") << false << false << 200 << 0 << 57 << 0 << true;
    QTest::newRow("level 200, B 58 gives 46") << false << false << 200 << 0 << 58 << 0 << false;
    // Level 201 to 215: c less d when d is below c.
    QTest::newRow("local worked example: level 210 B 40 A 5 C 3") << false << true << 210 << 5 << 40 << 3 << true;
    // At level 210 the 0.3 part is weighted by 5 / 15: c = 22.5 + 4.5 = 27, too much for local
    // mode.
    QTest::newRow("local level 210 B 45: B' 27 fails") << false << true << 210 << 5 << 45 << 3 << false;
    // A higher B can pass where a lower one fails: c = 30 + 6 = 36, and taking off d = 28 leaves
    // 8.
    QTest::newRow("local level 210 B 60: B' 8 passes") << false << true << 210 << 5 << 60 << 3 << true;
    QTest::newRow("local level 197") << false << true << 197 << 0 << 0 << 0 << false;
    QTest::newRow("local A 11") << false << true << 210 << 11 << 0 << 0 << false;
    QTest::newRow("local C 7") << false << true << 210 << 0 << 0 << 7 << false;
    // B above 90: B' = c.
    QTest::newRow("level 215, B 91: c 45") << false << false << 215 << 0 << 91 << 0 << true;
    QTest::newRow("level 215, B 92: c 46") << false << false << 215 << 0 << 92 << 0 << false;
    // Level 216 and above: c = 0.6 B.
    QTest::newRow("level 230, B 200: c 120") << false << false << 230 << 0 << 200 << 0 << false;
    // 48 alone would exceed the distant limit of 45; less 41 it is 7 and passes.
    QTest::newRow("level 230, B 80, C 0: c 48 less d 41") << false << false << 230 << 0 << 80 << 0 << true;
    // d is not below c, so nothing is taken off and 54 stands, over the limit.
    QTest::newRow("level 255, B 90: c 54, d 61") << false << false << 255 << 0 << 90 << 0 << false;
}

void tst_FMAdapter_ST7786::validity()
{
    QFETCH(bool, am);
    QFETCH(bool, local);
    QFETCH(int, level);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(bool, good);
    // The casts keep only eight bits, so the figures in the rows must stay within 0 to 255.
    QCOMPARE(FMAdapter_ST7786::stationValid(am, local, quint8(level), quint8(a), quint8(b), quint8(c)), good);
}

void tst_FMAdapter_ST7786::stationStates()
{
    FakeTda7786Chip::Station station;
    station.level = 210;
    station.a = 5;
    station.b = 40;
    station.c = 3;
    station.stereo = true;
    m_chip->setStation(98100, station);
    makeReady(FMAdapter::POWERUP_FM);
    m_adapter->onSetFMFrequency(9810);

    bool valid = false, stereo = false;
    // Local mode sends nothing to the chip; it only changes how the driver judges the figures it
    // reads.
    m_adapter->onSetLocMode(true);
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid);
    QVERIFY(stereo);

    // The same figures with B 45 fail in local mode, pass when distant.
    station.b = 45;
    station.stereo = false;
    m_chip->setStation(98100, station);
    // The return value tells whether the figures could be taken at all, the first output whether
    // they are good enough. Here the call succeeds and the station still fails, as B 45 at level
    // 210 gives 27.
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(!valid);
    QVERIFY(!stereo);
    m_adapter->onSetLocMode(false);
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid);

    // Not while a seek step is measured, nor on AM: outputs left alone.
    m_adapter->onStartSearch(9810, 1);
    // Both are preset to true so that a driver clearing its outputs on refusal would be noticed.
    valid = stereo = true;
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid && stereo);
    m_adapter->onEndSearch();
    // The chip is already running, so this switches the band at once and needs no wait.
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    m_chip->clearCommands();
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(m_chip->commandNames().isEmpty());
    m_adapter->onSetStereoMode(true);   // FM only
    QVERIFY(m_chip->commandNames().isEmpty());
}

void tst_FMAdapter_ST7786::mute()
{
    makeReady();
    m_bus->clearTranscript();
    m_adapter->onSetMute(true);
    // The exact comparison also shows that powering up and setting the area posted no audio
    // request of their own.
    QCOMPARE(audioRequests(), QStringList("0x1006 0"));
    QVERIFY(m_bus->transcript().isEmpty());   // the chip is not touched
    // A tune while muted unmutes once.
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSetFMFrequency(9820);
    // Two tunes but a single 0x1007: the first one ends the mute, and the second finds nothing
    // left to undo.
    QCOMPARE(audioRequests(), QStringList({ "0x1006 0", "0x1007 0" }));
}

// The .moc include at the end is needed because the Q_OBJECT class is defined in a source file:
// its generated code has to be compiled here, after the class.
ZOV_TEST_MAIN(tst_FMAdapter_ST7786)

#include "tst_FMAdapter_ST7786.moc"
