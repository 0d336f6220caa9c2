/*
 * Runs a real FMAdapter_ST7708 and compares what went over the fake bus, what the chip model
 * recorded and which signals came back. For each data row init() builds a new bus, chip model and
 * type 3 adapter. makeReady() then takes the adapter through power-up and its first band command
 * and empties the transcript and the command list, so that a test sees just its own traffic. The
 * expected downloads are rebuilt from the driver's own boot image, so they check how it is split
 * and addressed, not what it contains. The validity and frame tests call static functions and need
 * no power-up.
 */
#include "FMAdapter_ST7708.h"

#include "FakeTda7708Chip.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// The TDA7708 family driver (radio types 3, 6, 7) against the modelled chip
// on the fake bus: command bytes, power-up with its times, the three boot
// downloads, band change, seek, the signal figures and the chip check.
namespace {

// The cast is unchecked, so the running application object must be a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kValuePath[] = "/sys/class/gpio/gpio36/value";
// QTest::ignoreMessage compares the whole text, so this must match the driver's debug line to the
// letter, spelling and double space included. %1 takes the radio type.
const char kSignatureLine[] = "Read 7708 Init Sucess data: AFFE4200  RadioType: %1";

using Operation = std::function<void(FMAdapter_ST7708 &)>;
using Figures = FMAdapter_ST7708::Figures;

// Picks the audio requests sent from source 6 to target 1 out of what the host received, as
// "0x1006 0": p1 in hex, p2 in decimal. init() empties the received list, so the result covers one
// test row.
QStringList audioRequests()
{
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == 6 && r.target == 1)
            list << QStringLiteral("0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    return list;
}

// One entry of a boot image with its five header bytes taken off. Counting in words matters
// wherever an entry is split: four bytes of data move the address by one.
struct Record {
    quint32 address;   // in 32-bit words
    QByteArray data;
};

// Walks the image entry by entry: three address bytes, of which the low 21 bits count, two length
// bytes with the high one first, then the data. A header of E0 12 34 00 08 gives address 0x1234
// and 8 data bytes, and the next header is 13 bytes further on. The walk ends at a first byte of
// 0xFF or when fewer than five bytes are left, so an empty image gives an empty list.
QList<Record> imageRecords(const QByteArray &image)
{
    QList<Record> records;
    int at = 0;
    while (at + 5 <= image.size() && quint8(image.at(at)) != 0xFF) {
        const quint32 address = ((quint32(quint8(image.at(at))) & 0x1F) << 16) | (quint32(quint8(image.at(at + 1))) << 8)
                | quint8(image.at(at + 2));
        const int len = (quint8(image.at(at + 3)) << 8) | quint8(image.at(at + 4));
        records << Record{ address, image.mid(at + 5, len) };
        at += 5 + len;
    }
    return records;
}

// Builds the bytes of one boot write: 0xE0 with address bits 16 to 20 in its low five bits, then
// the middle and low address bytes, then the data. Address 0x012345 becomes E1 23 45. Each char()
// keeps just the low eight bits, so the shifts need no mask.
QByteArray bootWrite(quint32 address, const QByteArray &data)
{
    QByteArray out;
    out.append(char(0xE0 | ((address >> 16) & 0x1F)));
    out.append(char(address >> 8));
    out.append(char(address));
    return out + data;
}

// The writes a download must make: whole records for type 3, 64-byte chunks
// with word addresses for types 6 and 7.
QList<QByteArray> expectedBootWrites(int type)
{
    QList<QByteArray> writes;
    for (const Record &r : imageRecords(FMAdapter_ST7708::bootImage(type))) {
        if (type == 3) {
            writes << bootWrite(r.address, r.data);
            continue;
        }
        // The address grows by done / 4 because it counts 32-bit words, while done counts bytes. A
        // record of 152 bytes at 0x100 gives writes at 0x100, 0x110 and 0x120 with 64, 64 and 24
        // bytes.
        for (int done = 0; done < r.data.size(); done += 64)
            writes << bootWrite(r.address + quint32(done / 4), r.data.mid(done, 64));
    }
    return writes;
}

// Level and adjacent channel are signed bytes, the other figures unsigned ones. Test values must
// stay within -128 to 127 and 0 to 255, or the casts change them without notice.
Figures figures(int smeter, int detuning, int multipath, int mpx, int snr, int adj)
{
    Figures f;
    f.smeter = qint8(smeter);
    f.detuning = quint8(detuning);
    f.multipath = quint8(multipath);
    f.mpxNoise = quint8(mpx);
    f.snr = quint8(snr);
    f.adjChannel = qint8(adj);
    return f;
}

// Takes its values in the same order as figures(), with the same byte ranges, but fills the chip
// model's side. It leaves the stereo flag alone; a test that needs stereo sets it afterwards.
FakeTda7708Chip::Station station(int smeter, int detuning, int multipath, int mpx, int snr, int adj)
{
    FakeTda7708Chip::Station s;
    s.smeter = qint8(smeter);
    s.detuning = quint8(detuning);
    s.multipath = quint8(multipath);
    s.mpxNoise = quint8(mpx);
    s.snr = quint8(snr);
    s.adjChannel = qint8(adj);
    return s;
}

} // namespace

// Needed so that these types can be data columns and be read with QFETCH. The macro has to stand
// at global scope, outside the anonymous namespace, and before the first use of the types in a
// column.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Figures)

class tst_FMAdapter_ST7708 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and does so again for
    // each data row. No adapter, bus or chip state passes from one row to the next. A slot whose
    // name ends in _data supplies the rows of the slot without that ending.
    void init();
    void cleanup();

    void bootImageForm_data();
    void bootImageForm();
    void commandFrame_data();
    void commandFrame();
    void protocolTransfers();
    void commands_data();
    void commands();

    void powerUp();
    void downloads_data();
    void downloads();
    void badSignatures();
    void readyPowerUpOnlyChangesBand();
    void notReadyIgnoresTuning();

    void bandChange_data();
    void bandChange();
    void seekStart_data();
    void seekStart();
    void seekSteps_data();
    void seekSteps();
    void averagedFigures_data();
    void averagedFigures();
    void fmValidity_data();
    void fmValidity();
    void amValidity_data();
    void amValidity();
    void seekDebugText_data();
    void seekDebugText();
    void stationStates();
    void chipCheck();
    void mute();

private:
    // Replaces the adapter; init() has already made one of type 3, so only tests of another type
    // call this themselves.
    void makeAdapter(int type);
    // The default area 2 gives FM from 87.5 to 108 MHz in 100 kHz steps and AM from 522 to 1620
    // kHz in 9 kHz steps. Expected frames in tests that use the default depend on this.
    void makeReady(FMAdapter::PowerUpType band = FMAdapter::POWERUP_FM, int area = 2);
    QStringList commandWrites() const;

    // Owned by the fixture and deleted in cleanup(). The bus holds a pointer to the chip model,
    // and the adapter works over the bus.
    FakeI2cBus *m_bus = nullptr;
    FakeTda7708Chip *m_chip = nullptr;
    FMAdapter_ST7708 *m_adapter = nullptr;
};

void tst_FMAdapter_ST7708::init()
{
    // The powerUp test leaves a FIFO at this path. It has to go before the plain file is written
    // again, since opening a FIFO for writing blocks while nobody reads it.
    QFile::remove(ZovPath(QLatin1String(kValuePath)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QLatin1String(kValuePath), ""));
    host()->received.clear();
    m_bus = new FakeI2cBus;
    m_chip = new FakeTda7708Chip;
    m_bus->attach(2, 0x61, m_chip);
    // Comes last because makeAdapter() hands the boot image to m_chip, and because traffic from
    // setting up the adapter should already meet the new bus.
    makeAdapter(3);
}

void tst_FMAdapter_ST7708::cleanup()
{
    // The user goes before what it uses: adapter, then bus, then chip model. An adapter that
    // outlived the bus could still have a timer running that leads to a transfer.
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

void tst_FMAdapter_ST7708::makeAdapter(int type)
{
    // Deleting a null pointer is harmless, so this also works for the first adapter after
    // cleanup() has cleared the field.
    delete m_adapter;
    m_adapter = new FMAdapter_ST7708(FMAdapter::FMAdapterType(type));
    m_adapter->initAdpater();
    // The model needs the image of the same type as the adapter, as imageComplete() is later
    // checked against that download.
    m_chip->setImage(FMAdapter_ST7708::bootImage(type));
}

// Brings the adapter from off to ready and sets the area. Power-up ends with the ready signal but
// without a band command; that one goes out in onSetLocation(), so both calls are needed before a
// tuning test. It can be called again after a failed power-up or chip check, as downloads() and
// badSignatures() do.
void tst_FMAdapter_ST7708::makeReady(FMAdapter::PowerUpType band, int area)
{
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    // Has to be registered before powerUp(), and the test fails if the line never appears. This
    // makes it a check that the signature was read, not just a way to keep the log quiet.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString::fromLatin1(kSignatureLine).arg(m_adapter->radioType())));
    m_adapter->powerUp(band);
    QVERIFY(ready.wait(10000));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("TunerChangeBand 1 %1").arg(int(band))));
    m_adapter->onSetLocation(area);
    // Clears the transfers and the command list but not the boot writes or the download count,
    // which downloads() still reads after this call.
    m_bus->clearTranscript();
    m_chip->clearCommands();
}

// Keeps the writes that begin with f20180, which are the command frames, and drops the 720180
// address writes and the reads. mid(5) cuts off "W 61 ", so the expected strings start at f20180.
QStringList tst_FMAdapter_ST7708::commandWrites() const
{
    QStringList writes;
    for (const QString &line : m_bus->transcript()) {
        if (line.startsWith(QLatin1String("W 61 f20180")))
            writes << line.mid(5);
    }
    return writes;
}

void tst_FMAdapter_ST7708::bootImageForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("largest");

    // The column "largest" is checked only when positive; -1 switches the check off for a type.
    // For type 3 it also bounds the longest single write, since that type sends whole records.
    QTest::newRow("type 3") << 3 << 6328 << 33 << 3588;
    QTest::newRow("type 6") << 6 << 2081 << 26 << -1;
    QTest::newRow("type 7") << 7 << 1857 << 26 << -1;
}

void tst_FMAdapter_ST7708::bootImageForm()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, records);
    QFETCH(int, largest);
    const QByteArray image = FMAdapter_ST7708::bootImage(type);
    QCOMPARE(image.size(), size);
    QVERIFY(image.endsWith("\xff\xff\xff"));
    const QList<Record> list = imageRecords(image);
    QCOMPARE(list.size(), records);
    int biggest = 0;
    for (const Record &r : list) {
        // Addresses count 32-bit words, so a record whose length is no multiple of four could not
        // be split by done / 4 without losing its place.
        QCOMPARE(r.data.size() % 4, 0);
        biggest = qMax(biggest, r.data.size());
    }
    if (largest > 0)
        QCOMPARE(biggest, largest);
    // A type without an image gives an empty array, not the image of another type.
    QVERIFY(FMAdapter_ST7708::bootImage(9).isEmpty());
}

// A frame is a row of 24-bit words with the high byte first: a header of zero, command id and
// parameter count, then the parameters, then the sum of the words before it. For the first row
// 000803 + 000001 + 017f34 + 000000 = 018738.
void tst_FMAdapter_ST7708::commandFrame_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<quint32>>("params");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("tune 98.10 MHz") << 0x08 << QList<quint32>({ 1, 98100, 0 })
                                    << QByteArray("000803000001017f34000000018738");
    QTest::newRow("reception quality") << 0x12 << QList<quint32>({ 1 }) << QByteArray("001201000001001202");
    // 000001 + ffffff is 0x1000000, and cutting that to 24 bits leaves a checksum of 000000.
    QTest::newRow("ping, checksum wraps at 24 bits") << 0x00 << QList<quint32>({ 0xFFFFFF })
                                                     << QByteArray("000001ffffff000000");
    // The parameter is cut to 000001 before it is summed, so the checksum is 001702.
    QTest::newRow("parameter above 24 bits cut") << 0x17 << QList<quint32>({ 0x1000001 })
                                                 << QByteArray("001701000001001702");
    QTest::newRow("six parameters") << 0x0A << QList<quint32>({ 1, 1, 0, 87500, 108000, 100 })
                                    << QByteArray("000a060000010000010000000155cc01a5e0000064030618");
}

void tst_FMAdapter_ST7708::commandFrame()
{
    QFETCH(int, id);
    QFETCH(QList<quint32>, params);
    QFETCH(QByteArray, frame);
    QCOMPARE(FMAdapter_ST7708::commandFrame(quint8(id), params).toHex(), frame);
}

// A command with reply words reads header, words and checksum; one without
// reads the header only; each read 1 ms after its address.
void tst_FMAdapter_ST7708::protocolTransfers()
{
    makeReady();
    FakeTda7708Chip::Station s = station(40, 3, 10, 100, 45, -2);
    s.stereo = true;
    m_chip->setStation(98100, s);
    m_adapter->onSetFMFrequency(9810);
    bool valid = false, stereo = false;
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(stereo);
    // The last read holds the station set above: 002803 is level 0x28 = 40 and detuning 3, 0a642d
    // is multipath 10, noise 100 and SNR 45, and fe0001 is adjacent channel -2 with the stereo
    // flag. The final word is the sum of the four before it, cut to 24 bits: 0x1089e34 becomes
    // 089e34. The tune command returns no words, so its read stops after the header 000800.
    const QStringList expected = {
        "W 61 f20180000803000001017f34000000018738", "W 61 720180", "R 61 000800",
        "W 61 f20180001201000001001202", "W 61 720180",
        "R 61 001203002803" "0a642d" "fe0001" "089e34",
    };
    QCOMPARE(m_bus->transcript(), QStringList(expected));
    const QList<FakeI2cTransfer> t = m_bus->transfers();
    // Transfer 4 sets the read address and transfer 5 is the read that follows it.
    QVERIFY2(t.at(5).msecs - t.at(4).msecs >= 1, qPrintable(QString::number(t.at(5).msecs - t.at(4).msecs)));
    QCOMPARE(m_chip->checksumErrors(), 0);
}

void tst_FMAdapter_ST7708::commands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("writes");

    // The adapter takes FM frequencies in units of 10 kHz and the chip takes kHz: 9810 goes out as
    // 98100, which is 017f34. AM is in kHz on both sides, so 999 goes out unchanged as 0003e7.
    QTest::newRow("tune FM 98.10 MHz") << Operation([](FMAdapter_ST7708 &a) { a.onSetFMFrequency(9810); })
                                       << QStringList("f20180000803000001017f34000000018738");
    QTest::newRow("tune AM 999 kHz") << Operation([](FMAdapter_ST7708 &a) { a.onSetAMFrequency(999); })
                                     << QStringList("f201800008030000010003e7000000000beb");
    QTest::newRow("stereo") << Operation([](FMAdapter_ST7708 &a) { a.onSetStereoMode(true); })
                            << QStringList("f20180001701000000001701");
    QTest::newRow("forced mono") << Operation([](FMAdapter_ST7708 &a) { a.onSetStereoMode(false); })
                                 << QStringList("f20180001701000001001702");
    QTest::newRow("station states") << Operation([](FMAdapter_ST7708 &a) {
        bool valid = false, stereo = false;
        a.onGetStationStates(valid, stereo);
    }) << QStringList("f20180001201000001001202");
    QTest::newRow("chip check") << Operation([](FMAdapter_ST7708 &a) { a.checkRadioErrorState(); })
                                << QStringList("f20180000001000000000001");
    // The driver first tunes one step behind the start, to 98000 kHz (017ed0), so that the first
    // step up lands on 98.10 MHz itself. The second frame starts the seek: 0 for up, then the step
    // of 100 kHz.
    QTest::newRow("seek up from 98.10 MHz")
            << Operation([](FMAdapter_ST7708 &a) { a.onStartSearch(9810, 1); })
            << QStringList({ "f20180000803000001017ed00000000186d4", "f20180002603000001000000000064002668" });
    // Seeking down starts one step above, at 98200 kHz (017f98), with direction word 2. The second
    // onEndSearch() finds no seek to end and sends nothing, so there is a single 27 frame.
    QTest::newRow("seek ends once")
            << Operation([](FMAdapter_ST7708 &a) { a.onStartSearch(9810, -1); a.onEndSearch(); a.onEndSearch(); })
            << QStringList({ "f20180000803000001017f9800000001879c", "f2018000260300000100000200006400266a",
                             "f20180002702000001000000002703" });
    QTest::newRow("next step") << Operation([](FMAdapter_ST7708 &a) { a.onSearchFMStation(9820); })
                               << QStringList("f20180002601000001002602");
    // Direction 0 starts no seek, so the onEndSearch() after it has nothing to stop either.
    QTest::newRow("nothing sent") << Operation([](FMAdapter_ST7708 &a) {
        a.onSetLocMode(true);
        a.onRecvProtocol(QByteArray::fromHex("0102"));
        a.onStartSearch(9810, 0);
        a.onEndSearch();
    }) << QStringList();
}

void tst_FMAdapter_ST7708::commands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, writes);
    makeReady();
    operation(*m_adapter);
    QCOMPARE(commandWrites(), writes);
    QCOMPARE(m_chip->checksumErrors(), 0);
}

void tst_FMAdapter_ST7708::powerUp()
{
    // The reset line's value file as a FIFO: each write comes out in order.
    const QByteArray valuePath = ZovPathNative(QLatin1String(kValuePath));
    QFile::remove(QString::fromLocal8Bit(valuePath));
    QCOMPARE(::mkfifo(valuePath.constData(), 0600), 0);
    // The read end must be open before the driver writes the value file, or that open would block.
    // O_NONBLOCK lets this open return although no writer exists yet.
    const int fifo = ::open(valuePath.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    m_bus->clearTranscript();
    QTest::ignoreMessage(QtDebugMsg, "Read 7708 Init Sucess data: AFFE4200  RadioType: 3");
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    // powerUp() returns at once with the state still 0; the remaining steps run from the event
    // loop, which ready.wait() keeps going.
    QCOMPARE(m_adapter->powerState(), 0);
    QVERIFY(ready.wait(10000));
    const qint64 readyAt = m_bus->msecsNow();
    // 600 ms is longer than the 500 ms wait before a signature read, so a timer left running would
    // show up here.
    QTest::qWait(600);   // no second signature read, no second signal
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_AM));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(m_adapter->powerState(), 7);

    char values[16] = {};
    const ssize_t got = ::read(fifo, values, sizeof values);
    ::close(fifo);
    // First 0, then 1: the line goes low and is then released, and each write carries its
    // terminating NUL. The literal is split because "\01" in one string would be read as a single
    // octal escape. The buffer has room for 16 bytes, so a surplus write would make the comparison
    // fail.
    QCOMPARE(QByteArray(values, int(got)), QByteArray("0\0" "1\0", 4));

    // The image, the signature read, then the BB/IF set-up.
    QCOMPARE(m_chip->bootWrites(), expectedBootWrites(3));
    QVERIFY(m_chip->imageComplete());
    const QList<FakeI2cTransfer> t = m_bus->transfers();
    const int records = expectedBootWrites(3).size();
    // After the records come five transfers: the address write and read for the signature, then
    // the frame, address write and header read of command 04.
    QCOMPARE(t.size(), records + 5);
    QCOMPARE(t.at(records).bytes.toHex(), QByteArray("620180"));
    QCOMPARE(t.at(records + 1).bytes.toHex(), QByteArray("affe4200"));
    // The only command before ready is 04, so the band command is not part of power-up.
    QCOMPARE(m_chip->commandNames(), QStringList("04 000000"));

    // 1000 ms in reset, 500 ms to the image, 500 ms to the signature, 20 ms
    // to ready. Timers may fire up to 5 % early.
    const qint64 firstBoot = t.at(0).msecs;
    const qint64 lastBoot = t.at(records - 1).msecs;
    // 1000 + 500 ms less 5 % is 1425 ms. In the same way 500 ms gives 475 below, and the full 2000
    // ms gives 1900.
    QVERIFY2(firstBoot - start >= 1425, qPrintable(QString::number(firstBoot - start)));
    QVERIFY2(t.at(records).msecs - lastBoot >= 475, qPrintable(QString::number(t.at(records).msecs - lastBoot)));
    QVERIFY2(readyAt - t.at(records + 2).msecs >= 20, qPrintable(QString::number(readyAt - t.at(records + 2).msecs)));
    QVERIFY2(readyAt - start >= 1900, qPrintable(QString::number(readyAt - start)));
}

// Each type sends its image; a second power-up (a failed chip check) sends
// the whole image again from its first record.
void tst_FMAdapter_ST7708::downloads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("writes");

    QTest::newRow("type 3, whole records") << 3 << 33;
    // 51 writes come from 26 records, as each record longer than 64 bytes is split.
    QTest::newRow("type 6, 64-byte chunks") << 6 << 51;
    QTest::newRow("type 7, 64-byte chunks") << 7 << 51;
}

void tst_FMAdapter_ST7708::downloads()
{
    QFETCH(int, type);
    QFETCH(int, writes);
    makeAdapter(type);
    makeReady();
    QCOMPARE(m_chip->bootWrites(), expectedBootWrites(type));
    QCOMPARE(m_chip->bootWrites().size(), writes);
    // The 3 is the address in front of the data: whole records reach 3588 bytes in type 3, chunks
    // stop at 64.
    for (const QByteArray &w : m_chip->bootWrites())
        QVERIFY(w.size() <= (type == 3 ? 3 + 3588 : 3 + 64));

    m_chip->setStuck(true);
    QTest::ignoreMessage(QtDebugMsg, "checkRadioErrorState:true!");
    QVERIFY(m_adapter->checkRadioErrorState());
    // The failed check has put the adapter back to the off state. Without that the next powerUp()
    // would only signal ready and send no image.
    QCOMPARE(m_adapter->poweredBand(), 0);
    makeReady();
    QCOMPARE(m_chip->downloads(), 2);
    // The model's list holds the second download alone, so a driver that resumed in the middle of
    // the image would fail here.
    QCOMPARE(m_chip->bootWrites(), expectedBootWrites(type));
    QVERIFY(m_chip->imageComplete());
}

void tst_FMAdapter_ST7708::badSignatures()
{
    m_chip->setSignature(QByteArray::fromHex("AFFE4201"));
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    // One expected line for each signature read; the fourth wrong answer ends the attempt with a
    // single failed signal.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtDebugMsg, "Read 7708 Init Sucess data: AFFE4201  RadioType: 3");
    m_bus->clearTranscript();
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(failed.wait(15000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
    QCOMPARE(m_adapter->poweredBand(), 0);
    QCOMPARE(m_adapter->powerState(), 0);
    // Found by object name, so the driver's timer has to keep the name "powerTimer". If it were
    // still running, the reads would go on after the failure.
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("powerTimer"))->isActive());
    QList<qint64> reads;
    for (const FakeI2cTransfer &t : m_bus->transfers()) {
        if (t.kind == FakeI2cTransfer::Read)
            reads << t.msecs;
    }
    // No command follows a wrong signature, so the only reads in the transcript are the four
    // signature reads.
    QCOMPARE(reads.size(), 4);
    QVERIFY(m_chip->commandNames().isEmpty());

    // Tuning stays ignored; the next power-up starts with a fresh count.
    m_adapter->onSetFMFrequency(9810);
    QVERIFY(m_chip->commandNames().isEmpty());
    m_chip->setSignature(QByteArray());
    makeReady();
    QCOMPARE(m_adapter->powerState(), 7);
}

void tst_FMAdapter_ST7708::readyPowerUpOnlyChangesBand()
{
    makeReady();
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    QCOMPARE(ready.size(), 1);   // at once
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_AM));
    QCOMPARE(m_adapter->poweredBand(), int(FMAdapter::POWERUP_AM));
    // Stereo or mono is an FM setting: nothing goes to the chip in AM.
    m_adapter->onSetStereoMode(false);
    m_adapter->onSetStereoMode(true);
    // The transcript has been empty since makeReady(), so the second powerUp() itself sent nothing
    // either. It records the band and signals; the chip hears of the new band at the next
    // onSetLocation().
    QVERIFY(m_bus->transcript().isEmpty());
    QCOMPARE(m_chip->downloads(), 1);
}

void tst_FMAdapter_ST7708::notReadyIgnoresTuning()
{
    bool valid = true, stereo = true;
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSetAMFrequency(999);
    m_adapter->onSearchFMStation(9810);
    m_adapter->onSearchAMStation(999);
    // The transcript is not cleared in this test, so this also shows that creating the adapter and
    // calling initAdpater() cause no bus traffic.
    QVERIFY(m_bus->transcript().isEmpty());
    QVERIFY(valid && stereo);
    // powerDown puts the chip in standby.
    m_adapter->powerDown();
    // Standby is a single byte without the command frame, and it is sent even though the chip was
    // never powered up.
    QCOMPARE(m_bus->transcript(), QStringList("W 61 11"));
    QCOMPARE(m_chip->standbys(), 1);
}

// The command's words are 1, the mode, 0, then lowest frequency, highest frequency and seek step
// in kHz. For FM area 1 that reads 00fde8 = 65000, 01a5e0 = 108000 and 000064 = 100. In these rows
// FM uses mode 1, AM with 9 kHz steps mode 5, and AM with 10 or 5 kHz steps mode 6.
void tst_FMAdapter_ST7708::bandChange_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("mode");

    // FM steps of 50 kHz seek by 100 kHz.
    QTest::newRow("FM area 1, 50 kHz step") << 1 << 1 << "0a 000001 000001 000000 00fde8 01a5e0 000064" << 1;
    QTest::newRow("FM area 2") << 1 << 2 << "0a 000001 000001 000000 0155cc 01a5e0 000064" << 1;
    QTest::newRow("FM area 5, 200 kHz") << 1 << 5 << "0a 000001 000001 000000 0155cc 01a57c 0000c8" << 1;
    QTest::newRow("AM area 1 (code 3)") << 2 << 1 << "0a 000001 000005 000000 00020a 000654 000009" << 5;
    QTest::newRow("AM area 2 (code 2)") << 2 << 2 << "0a 000001 000005 000000 00020a 000654 000009" << 5;
    QTest::newRow("AM area 3 (code 4)") << 2 << 3 << "0a 000001 000005 000000 00020a 0006ae 000009" << 5;
    QTest::newRow("AM area 4 (code 0)") << 2 << 4 << "0a 000001 000006 000000 000212 0006ae 00000a" << 6;
    // Expects mode 6 again, the mode set for area 4 before the change, but with limits of its own:
    // 520 to 1600 kHz in steps of 5.
    QTest::newRow("AM area 6 keeps code 0") << 2 << 6 << "0a 000001 000006 000000 000208 000640 000005" << 6;
}

void tst_FMAdapter_ST7708::bandChange()
{
    QFETCH(int, band);
    QFETCH(int, area);
    QFETCH(QString, command);
    QFETCH(int, mode);
    // Area 4 gives each row the same starting point, which the row for area 6 depends on.
    makeReady(FMAdapter::PowerUpType(band), 4);   // area 4: code 0
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("TunerChangeBand 1 %1").arg(band)));
    const qint64 start = m_bus->msecsNow();
    m_adapter->onSetLocation(area);
    // onSetLocation() blocks for at least 10 ms, so callers get control back only after the pause
    // that goes with the band change.
    QVERIFY(m_bus->msecsNow() - start >= 10);
    QCOMPARE(m_chip->commandNames(), QStringList(command));
    QCOMPARE(m_chip->bandMode(), mode);
}

void tst_FMAdapter_ST7708::seekStart_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("commands");

    // One step below 87.5 MHz would lie outside the band, so the driver tunes to the far end,
    // 108000 kHz (01a5e0), before it starts the seek.
    QTest::newRow("FM up at the band minimum starts at the maximum")
            << 1 << 8750 << 1 << QStringList({ "08 000001 01a5e0 000000", "26 000001 000000 000064" });
    QTest::newRow("FM down at the band maximum starts at the minimum")
            << 1 << 10800 << -1 << QStringList({ "08 000001 0155cc 000000", "26 000001 000002 000064" });
    QTest::newRow("FM up") << 1 << 9810 << 1 << QStringList({ "08 000001 017ed0 000000", "26 000001 000000 000064" });
    // 999 plus the 9 kHz step is 1008, or 0003f0; AM needs no factor of ten.
    QTest::newRow("AM down") << 2 << 999 << -1
                             << QStringList({ "08 000001 0003f0 000000", "26 000001 000002 000009" });
    QTest::newRow("direction 0 ignored") << 1 << 9810 << 0 << QStringList();
    QTest::newRow("direction 2 ignored") << 1 << 9810 << 2 << QStringList();
}

void tst_FMAdapter_ST7708::seekStart()
{
    QFETCH(int, band);
    QFETCH(int, frequency);
    QFETCH(int, direction);
    QFETCH(QStringList, commands);
    makeReady(FMAdapter::PowerUpType(band), 2);
    const qint64 start = m_bus->msecsNow();
    m_adapter->onStartSearch(quint16(frequency), direction);
    QCOMPARE(m_chip->commandNames(), commands);
    QTimer *seekTimer = m_adapter->findChild<QTimer *>(QStringLiteral("seekTimer"));
    QCOMPARE(seekTimer->isActive(), !commands.isEmpty());
    if (!commands.isEmpty()) {
        // Adds up to 10 + 50 + 50 ms, spent inside onStartSearch() itself.
        QVERIFY(m_bus->msecsNow() - start >= 110);   // 10 after the tune, 50 around the start
        QCOMPARE(seekTimer->interval(), 50);
    }
}

// The chip takes a step, the driver reads the figures and reports the
// frequency reached; the window asks for the next step.
void tst_FMAdapter_ST7708::seekSteps_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("reached");   // frequency, good, quality per step
    QTest::addColumn<int>("minMs");

    // FM: 98.10 a station (SNR 45 corrected up), 98.20 noise.
    QTest::newRow("FM") << 1 << 9810 << QList<int>({ 9810, 1, 58, 9820, 0, 8 }) << 14;
    // AM ranks by level: 999 good (level 45), 1008 noise (level 5).
    QTest::newRow("AM") << 2 << 999 << QList<int>({ 999, 1, 45, 1008, 0, 5 }) << 70;
}

void tst_FMAdapter_ST7708::seekSteps()
{
    // The list is flat with three numbers per step, so step i begins at index 3 * i.
    QFETCH(int, band);
    QFETCH(int, from);
    QFETCH(QList<int>, reached);
    QFETCH(int, minMs);
    m_chip->setStation(98100, station(40, 3, 10, 100, 45, -2));
    m_chip->setStation(999, station(45, 10, 0, 0, 0, 20));
    makeReady(FMAdapter::PowerUpType(band), 2);
    const bool fm = band == 1;
    QSignalSpy found(m_adapter, fm ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    QSignalSpy other(m_adapter, fm ? &FMAdapter::searchedAMStation : &FMAdapter::searchedFMStation);
    m_adapter->onStartSearch(quint16(from), 1);
    QVERIFY(found.wait(5000));
    m_bus->clearTranscript();
    // The argument does not choose the next frequency: 9811 is passed and 9820 is reached, because
    // the chip moves by its own step. The same method serves the AM row, where the powered band
    // decides which signal is sent.
    m_adapter->onSearchFMStation(quint16(from + 1));
    QVERIFY(found.wait(5000));
    QCOMPARE(found.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(found.at(i).at(0).toInt(), reached.at(3 * i));
        QCOMPARE(found.at(i).at(1).toBool(), bool(reached.at(3 * i + 1)));
        QCOMPARE(found.at(i).at(2).toInt(), reached.at(3 * i + 2));
    }
    QCOMPARE(other.size(), 0);
    // One step's status reads: ten, after the settling pause.
    QStringList statusReads;
    qint64 first = -1, next = -1;
    // The transcript was cleared after the first step, so the 26 frame found here belongs to the
    // second. "next" is when the step was asked for and "first" when the first of its 28 status
    // frames went out.
    for (const FakeI2cTransfer &t : m_bus->transfers()) {
        if (t.bytes.toHex() == "f20180002801000001002802") {
            statusReads << QString();
            if (first < 0)
                first = t.msecs;
        } else if (t.bytes.toHex() == "f20180002601000001002602") {
            next = t.msecs;
        }
    }
    QCOMPARE(statusReads.size(), 10);
    QVERIFY2(first - next >= minMs, qPrintable(QString::number(first - next)));
}

void tst_FMAdapter_ST7708::averagedFigures_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("text");

    // Ten readings: level -3 .. -30 and adjacent channel -1 .. -10 average
    // toward zero (-16, -5); the step reached 98.20 MHz or 1008 kHz.
    QTest::newRow("FM") << 1
                        << "Smeter:-16/15\nDetuning:5/27\nMultipath:15/96\nMpxNoise:25/200\nSNR:35/40\n"
                           "AdjChannel:-5/100\nGoodStation:0\nFrequency:9820\n";
    QTest::newRow("AM") << 2 << "Smeter:-16/30\nDetuning:5/40\nAdjChannel:-5/70\nGoodStation:0\nFrequency:1008\n";
}

void tst_FMAdapter_ST7708::averagedFigures()
{
    QFETCH(int, band);
    QFETCH(QString, text);
    makeReady(FMAdapter::PowerUpType(band), 2);
    QList<FakeTda7708Chip::Station> readings;
    // The sums leave the range of a byte: the levels add up to -165 and the SNR values to 355.
    // Averaging needs wider totals, or the results would not be -16 and 35. With a negative
    // average level the SNR is printed as averaged, without a correction.
    for (int i = 1; i <= 10; ++i)
        readings << station(-3 * i, i, i + 10, i + 20, i + 30, -i);
    // Sets the starting point, so that the one step below ends on 98.20 MHz or 1008 kHz. No seek
    // is started; onSearchFMStation() works without it.
    if (band == 1)
        m_adapter->onSetFMFrequency(9810);
    else
        m_adapter->onSetAMFrequency(999);
    m_chip->setSeekReadings(readings);
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    QSignalSpy am(m_adapter, &FMAdapter::searchedAMStation);
    m_adapter->onSearchFMStation(band == 1 ? 9810 : 999);
    QVERIFY((band == 1 ? fm : am).wait(5000));
    QCOMPARE(m_adapter->getSeekDebugString(), text);
}

// The figures are judged after the correction, which works on the caller's copy. The x in the
// notes fits (level - reference) / 3, rounded down: level 45 against 15 gives 10, level 21 gives
// 2. A level below the reference skips the correction and is not good, however high the SNR.
void tst_FMAdapter_ST7708::fmValidity_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<Figures>("in");
    QTest::addColumn<bool>("good");
    QTest::addColumn<int>("mpx");   // after the correction
    QTest::addColumn<int>("snr");

    // Distant: level reference 15, noise 200, SNR 40.
    QTest::newRow("distant level 30 noise 150 SNR 30: SNR 38, not good")
            << false << figures(30, 0, 0, 150, 30, 0) << false << 150 << 38;
    QTest::newRow("distant level 15: no correction, good") << false << figures(15, 29, 95, 199, 41, 99) << true
                                                           << 199 << 41;
    QTest::newRow("distant level 14: not good, figures kept") << false << figures(14, 0, 0, 150, 90, 0) << false
                                                              << 150 << 90;
    QTest::newRow("level 0 never good") << false << figures(0, 0, 0, 0, 200, 0) << false << 0 << 200;
    QTest::newRow("negative level never good") << false << figures(-20, 0, 0, 0, 200, 0) << false << 0 << 200;
    // The SNR of 60 is 20 above its reference of 40, which takes 220 down to 200; half of x takes
    // off another 5. The SNR itself rises by x to 70. With a noise of 195 the station now passes.
    QTest::newRow("distant noise above reference, SNR above: noise pulled down")
            << false << figures(45, 0, 0, 220, 60, 0) << true << 195 << 70;   // x 10: 220-60+40=200, -5
    // An SNR below the reference gives no such reduction: only half of x = 2 comes off, so 210
    // becomes 209, and the SNR rises by 2 to 32.
    QTest::newRow("distant noise above reference, SNR low") << false << figures(21, 0, 0, 210, 30, 0) << false
                                                            << 209 << 32;      // x 2
    // The SNR is an unsigned byte, so an addition without the cap would wrap to a small value and
    // turn a strong station into a bad one.
    QTest::newRow("SNR capped at 255") << false << figures(120, 0, 0, 0, 250, 0) << true << 0 << 255;
    QTest::newRow("distant detuning 30 fails") << false << figures(15, 30, 0, 0, 60, 0) << false << 0 << 60;
    QTest::newRow("distant multipath 96 fails") << false << figures(15, 0, 96, 0, 60, 0) << false << 0 << 60;
    QTest::newRow("distant adjacent 100 fails") << false << figures(15, 0, 0, 0, 60, 100) << false << 0 << 60;
    QTest::newRow("distant adjacent negative passes") << false << figures(15, 0, 0, 0, 60, -100) << true << 0 << 60;
    // Local: 25, 192, 50.
    QTest::newRow("local level 24: not good, figures kept") << true << figures(24, 0, 0, 100, 90, 0) << false
                                                            << 100 << 90;
    QTest::newRow("local level 25 at the limits") << true << figures(25, 27, 95, 199, 50, 99) << true << 199 << 50;
    QTest::newRow("local detuning 28 fails") << true << figures(25, 28, 0, 0, 60, 0) << false << 0 << 60;
    // The SNR of 46 passes only through the correction, which lifts it to 50, the lowest value
    // accepted in the row at the limits.
    QTest::newRow("local correction lifts SNR") << true << figures(31, 0, 0, 152, 46, 0) << true << 152 << 50;
}

void tst_FMAdapter_ST7708::fmValidity()
{
    QFETCH(bool, local);
    QFETCH(Figures, in);
    QFETCH(bool, good);
    QFETCH(int, mpx);
    QFETCH(int, snr);
    Figures f = in;
    QCOMPARE(FMAdapter_ST7708::fmStationValid(local, &f), good);
    QCOMPARE(int(f.mpxNoise), mpx);
    QCOMPARE(int(f.snr), snr);
    // The correction may change noise and SNR but must leave the level alone.
    QCOMPARE(int(f.smeter), int(in.smeter));
}

void tst_FMAdapter_ST7708::amValidity_data()
{
    QTest::addColumn<Figures>("in");
    QTest::addColumn<bool>("good");

    // The last passing values: level counts from 30 up, detuning up to 39, adjacent channel up to
    // 69. A negative adjacent channel passes, as the comparison is signed and has no lower bound.
    // SNR, noise and multipath are zero in each row and play no part in AM.
    QTest::newRow("at the limits") << figures(30, 39, 0, 0, 0, 69) << true;
    QTest::newRow("level 29") << figures(29, 0, 0, 0, 0, 0) << false;
    QTest::newRow("detuning 40") << figures(60, 40, 0, 0, 0, 0) << false;
    QTest::newRow("adjacent 70") << figures(60, 0, 0, 0, 0, 70) << false;
    QTest::newRow("adjacent negative") << figures(60, 0, 0, 0, 0, -90) << true;
    QTest::newRow("negative level") << figures(-60, 0, 0, 0, 0, 0) << false;
}

void tst_FMAdapter_ST7708::amValidity()
{
    QFETCH(Figures, in);
    QFETCH(bool, good);
    QCOMPARE(FMAdapter_ST7708::amStationValid(in), good);
}

void tst_FMAdapter_ST7708::seekDebugText_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("text");

    // 98.10: level 40, detuning 3, multipath 10, noise 100, SNR 45, adjacent -2;
    // distant x = 8, y = 13: SNR 58; local x = 5, y = 10: SNR 55.
    QTest::newRow("FM distant") << 1 << false
                                << "Smeter:40/15\nDetuning:3/27\nMultipath:10/96\nMpxNoise:100/200\nSNR:58/40\n"
                                   "AdjChannel:-2/100\nGoodStation:1\nFrequency:9810\n";
    QTest::newRow("FM local") << 1 << true
                              << "Smeter:40/25\nDetuning:3/17\nMultipath:10/96\nMpxNoise:100/200\nSNR:55/56\n"
                                 "AdjChannel:-2/100\nGoodStation:1\nFrequency:9810\n";
    QTest::newRow("AM") << 2 << false << "Smeter:45/30\nDetuning:10/40\nAdjChannel:20/70\nGoodStation:1\nFrequency:999\n";
}

void tst_FMAdapter_ST7708::seekDebugText()
{
    QFETCH(int, band);
    QFETCH(bool, local);
    QFETCH(QString, text);
    // Both stations are set whatever the row's band is; the seek reaches only the one in the
    // powered band.
    m_chip->setStation(98100, station(40, 3, 10, 100, 45, -2));
    m_chip->setStation(999, station(45, 10, 0, 0, 0, 20));
    makeReady(FMAdapter::PowerUpType(band), 2);
    m_adapter->onSetLocMode(!local);   // the last setting counts
    m_adapter->onSetLocMode(local);
    QSignalSpy found(m_adapter, band == 1 ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    m_adapter->onStartSearch(band == 1 ? 9810 : 999, 1);
    QVERIFY(found.wait(5000));
    QCOMPARE(m_adapter->getSeekDebugString(), text);
    QCOMPARE(m_adapter->getSeekDebugString(), text);   // rebuilt, not appended
}

void tst_FMAdapter_ST7708::stationStates()
{
    FakeTda7708Chip::Station s = station(40, 3, 10, 100, 45, -2);
    s.stereo = true;
    m_chip->setStation(98100, s);
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    bool valid = false, stereo = false;
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid);
    QVERIFY(stereo);
    m_adapter->onSetFMFrequency(9820);
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(!valid);
    QVERIFY(!stereo);

    // While the seek timer runs: false, outputs untouched, nothing sent.
    m_adapter->onStartSearch(9810, 1);
    m_chip->clearCommands();
    valid = true;
    stereo = true;
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid && stereo);
    QVERIFY(m_chip->commandNames().isEmpty());
}

void tst_FMAdapter_ST7708::chipCheck()
{
    makeReady();
    QVERIFY(!m_adapter->checkRadioErrorState());
    QVERIFY(!m_adapter->checkRadioErrorState());
    // Each check sends the counter and then adds one. Starting two below the 24-bit limit shows
    // the wrap: fffffe, ffffff, then 000000.
    m_adapter->setPingCounter(0xFFFFFE);
    QVERIFY(!m_adapter->checkRadioErrorState());
    QVERIFY(!m_adapter->checkRadioErrorState());
    QVERIFY(!m_adapter->checkRadioErrorState());
    QCOMPARE(m_chip->commandNames(), QStringList({ "00 000000", "00 000001", "00 fffffe", "00 ffffff", "00 000000" }));
    QCOMPARE(m_adapter->powerState(), 7);

    // A chip that echoes the value has stopped.
    m_chip->setStuck(true);
    QTest::ignoreMessage(QtDebugMsg, "checkRadioErrorState:true!");
    QVERIFY(m_adapter->checkRadioErrorState());
    // A failed check clears state and band together, so the next powerUp() runs a full download.
    QCOMPARE(m_adapter->powerState(), 0);
    QCOMPARE(m_adapter->poweredBand(), 0);
}

void tst_FMAdapter_ST7708::mute()
{
    makeReady();
    m_bus->clearTranscript();
    m_adapter->onSetMute(true);
    // Muting goes to the host as request 0x1006 and not to the chip. The exact list also shows
    // that power-up and the band command in makeReady() sent no audio request.
    QCOMPARE(audioRequests(), QStringList("0x1006 0"));
    QVERIFY(m_bus->transcript().isEmpty());
    // A tune while muted unmutes once.
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSetFMFrequency(9820);
    // The first tune sends 0x1007 and clears the mute; the second finds the sound on and adds
    // nothing.
    QCOMPARE(audioRequests(), QStringList({ "0x1006 0", "0x1007 0" }));
}

// The .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file, not in
// a header.
ZOV_TEST_MAIN(tst_FMAdapter_ST7708)

#include "tst_FMAdapter_ST7708.moc"
