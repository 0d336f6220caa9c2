/*
 * Drives the radio adapter against a modelled chip on a modelled I2C bus and checks what reaches
 * the chip's registers, which signals come back and when. Each test function starts from a new
 * bus, chip and adapter; makeChip can swap the chip for another id before power-up, and makeReady
 * runs the asynchronous power-up and then empties the records, so a test sees its own traffic.
 * Results are read from three places: the chip's register log, the bus transcript with its
 * millisecond times, and the events the host application received. Power-up, channel checks and
 * the delayed unmute run on timers, so the tests wait in the event loop for them. Some driver
 * state lives in globals that outlast the adapter.
 */
#include "FMAdapter_QN8035.h"

#include "FakeQn8035Chip.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The QN8035 driver against the modelled register file on the fake bus:
// initialisation per chip, tuning with its image-rejection side and the
// 85.50 MHz case, channel checks, thresholds, stereo and mute.
namespace {

// The unchecked cast holds because main builds a TestHostApp before any test runs, and that object
// is the one application instance.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kValuePath[] = "/sys/class/gpio/gpio36/value";
// The 8-bit form 0x20 includes the read/write bit; shifting it out gives the 7-bit address 0x10
// that the bus is attached with.
const int kAddress = 0x20 >> 1;

// Audio requests (51010) from the radio to the main program.
QStringList audioRequests()
{
    // Events from other sources or to other targets are left out, so tests can compare the whole
    // list. The code is printed in hex without padding, for example "0x1006".
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == 6 && r.target == 1)
            list << QStringLiteral("0x%1").arg(r.p1, 0, 16);
    }
    return list;
}

// The first value written to a register in the chip's log, or -1.
int firstWrite(const QStringList &writes, int reg)
{
    // Log entries have the form "0a=68", two lower-case hex digits for the register. The prefix is
    // therefore three characters long, which is why the value starts at position 3.
    const QString prefix = QStringLiteral("%1=").arg(reg, 2, 16, QLatin1Char('0'));
    for (const QString &w : writes) {
        if (w.startsWith(prefix))
            return w.mid(3).toInt(nullptr, 16);
    }
    // No register value is negative, so a register that was not written cannot be mistaken for one
    // written with zero.
    return -1;
}

} // namespace

// QTest runs init and cleanup around every data row, not just around every function, so no row
// inherits registers, timers or log entries from the row before. A slot ending in _data fills the
// table for the slot of the same name.
class tst_FMAdapter_QN8035 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialisation_data();
    void initialisation();
    void powerUpAgain();
    void imageRejection_data();
    void imageRejection();
    void channel_data();
    void channel();
    void stepCodes_data();
    void stepCodes();
    void scanRegisters_data();
    void scanRegisters();
    void thresholds_data();
    void thresholds();
    void localMode_data();
    void localMode();
    void stereo_data();
    void stereo();
    void checks_data();
    void checks();
    void muteThroughMainProgram();
    void unmuteAfterTune();
    void tuneDropsCheck();
    void nothingUnlessPowered();

private:
    void makeChip(int chipId, bool qn8035b = false);
    void makeReady(FMAdapter::PowerUpType band = FMAdapter::POWERUP_FM);

    // The test owns all three objects as raw pointers. They are created in init and deleted in
    // cleanup; makeChip may replace the chip in between.
    FakeI2cBus *m_bus = nullptr;
    FakeQn8035Chip *m_chip = nullptr;
    FMAdapter_QN8035 *m_adapter = nullptr;
};

void tst_FMAdapter_QN8035::init()
{
    // The initialisation test leaves a FIFO at this path. Opening a FIFO for writing blocks while
    // nobody reads it, so it must go before the plain file is written below.
    QFile::remove(ZovPath(QLatin1String(kValuePath)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QLatin1String(kValuePath), ""));
    // The host application lives for the whole run, so its events would otherwise pile up across
    // tests and break the exact list comparisons.
    host()->received.clear();
    // The bus comes first because makeChip attaches the chip to it, and the adapter is set up
    // last, when both exist.
    m_bus = new FakeI2cBus;
    makeChip(1);
    m_adapter = new FMAdapter_QN8035;
    m_adapter->initAdpater();
    // Area 4 is the default for tests that set none: 87.50 to 108.00 MHz with step code 1 for both
    // tuning and seeking, as the stepCodes row shows.
    m_adapter->onSetLocation(4);
    // This is a global, so a row that switched local mode on would leave it set for the next
    // adapter. The AM row of localMode expects it to be 0.
    IsLocMod = 0;
}

// Deletes in reverse order of use: the adapter first, since its timers may still want the bus,
// then the bus, then the chip that was attached to it.
void tst_FMAdapter_QN8035::cleanup()
{
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    // The null matters: the next init calls makeChip, which starts by deleting m_chip.
    m_chip = nullptr;
}

// Puts a new chip with the given id at the same address, with stations at 98.10 and 102.80 MHz
// (frequencies are in units of 10 kHz). It has to be called before power-up for the driver to
// identify the new chip.
void tst_FMAdapter_QN8035::makeChip(int chipId, bool qn8035b)
{
    // No transfer may happen between this delete and the attach below, as the address has no live
    // chip in that interval.
    delete m_chip;
    m_chip = new FakeQn8035Chip(chipId, qn8035b);
    m_chip->setStation(9810);
    m_chip->setStation(10280);
    m_bus->attach(2, kAddress, m_chip);
}

// Brings the adapter to the ready state in the given band. The spy is connected before powerUp so
// that the signal cannot be missed.
void tst_FMAdapter_QN8035::makeReady(FMAdapter::PowerUpType band)
{
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(band);
    QVERIFY(ready.wait(5000));
    // Initialisation itself writes registers such as 0x16, 0x17 and 0x00, which tests compare
    // later. Clearing both records here keeps those writes out of their expectations.
    m_bus->clearTranscript();
    m_chip->clearLog();
}

void tst_FMAdapter_QN8035::initialisation_data()
{
    QTest::addColumn<int>("chipId");
    QTest::addColumn<bool>("qn8035b");
    QTest::addColumn<QStringList>("writes");

    // The expected list is put together from pieces in the order the chip must see them: the
    // reset, the QN8035B extra, the common block, the id 2 extra, then the tail.
    const QStringList head = { "00=81" };
    const QStringList common = { "01=80", "15=01", "16=08", "17=5c", "54=47", "19=c4", "40=70",
                                 "33=9c", "2d=d6", "43=10", "34=0c", "35=33", "36=12" };
    // Receive mode (muted first), mute, volume 47, unmute.
    const QStringList tail1 = { "4c=0b", "00=11", "4c=0b", "14=07", "4c=00" };
    // The mute register follows the chip id: 0x4C for id 1 and 0x4A for ids 0, 2 and 3. The
    // QN8035B rows use the same split, so that variant does not change it.
    const QStringList tailOther = { "4a=20", "00=11", "4a=20", "14=07", "4a=00" };
    const QStringList b = { "58=13", "58=13" };
    QTest::newRow("chip id 0") << 0 << false << head + common + tailOther;
    QTest::newRow("chip id 1") << 1 << false << head + common + tail1;
    QTest::newRow("chip id 2") << 2 << false << head + common + QStringList("47=08") + tailOther;
    QTest::newRow("chip id 3") << 3 << false << head + common + tailOther;
    QTest::newRow("QN8035B, chip id 1") << 1 << true << head + b + common + tail1;
    QTest::newRow("QN8035B, chip id 2") << 2 << true << head + b + common + QStringList("47=08") + tailOther;
}

void tst_FMAdapter_QN8035::initialisation()
{
    QFETCH(int, chipId);
    QFETCH(bool, qn8035b);
    QFETCH(QStringList, writes);
    makeChip(chipId, qn8035b);
    m_chip->setRegister(0x14, 0xC5);   // volume bits to be replaced, bit 6 kept

    // A plain file would show just the last value of the reset line. A FIFO keeps each write, so
    // the order low then high can be checked.
    const QByteArray valuePath = ZovPathNative(QLatin1String(kValuePath));
    QFile::remove(QString::fromLocal8Bit(valuePath));
    QCOMPARE(::mkfifo(valuePath.constData(), 0600), 0);
    // The non-blocking open succeeds without a writer, and having this reader open lets the driver
    // open the FIFO for writing without blocking.
    const int fifo = ::open(valuePath.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    // powerUp only starts the sequence; the state stays 0 until the timers have run it through.
    QCOMPARE(m_adapter->powerState(), 0);
    QVERIFY(ready.wait(5000));
    const qint64 readyAt = m_bus->msecsNow();
    // A further 100 ms of event loop must bring no second signal.
    QVERIFY(!ready.wait(100));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_FM));
    QCOMPARE(m_adapter->powerState(), 3);

    char values[16] = {};
    const ssize_t got = ::read(fifo, values, sizeof values);
    ::close(fifo);
    // Each write is a digit followed by a null byte, so four bytes are expected. The literal is
    // split because "\01" would be read as one octal escape, and the length is given because of
    // the embedded nulls.
    QCOMPARE(QByteArray(values, int(got)), QByteArray("0\0" "1\0", 4));

    QStringList expected = writes;
    // The table assumes that register 0x14 starts at zero. From 0xC5 only bit 6 survives: 0xC5 &
    // 0x40 = 0x40, and with the volume bits 0x07 that makes 0x47.
    expected.replaceInStrings(QStringLiteral("14=07"), QStringLiteral("14=47"));
    QCOMPARE(m_chip->writes(), expected);
    QCOMPARE(qnd_ChipID, quint8(chipId));
    QCOMPARE(qnd_IsQN8035B, quint8(qn8035b ? 0x13 : 0x01));
    // These three values are what tuning later writes to 0x16, 0x17 and 0x46, except at 85.50 MHz;
    // the channel rows show both cases.
    QCOMPARE(qnd_div1, quint8(0x08));
    QCOMPARE(qnd_div2, quint8(0x5c));
    QCOMPARE(qnd_nco, quint8(0x5b));
    QVERIFY(!m_chip->muted());

    // 1 ms, then 10 ms for the reset's release (timers may fire up to 5 %
    // early); the two waits of 10 delay units and 10 ms before the signal.
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    // The nominal wait is 1 + 10 = 11 ms; 5 % less is 10.45 ms, hence the limit of 10.
    QVERIFY2(transfers.first().msecs - start >= 10, qPrintable(QString::number(transfers.first().msecs - start)));
    QVERIFY2(readyAt - transfers.last().msecs >= 10, qPrintable(QString::number(readyAt - transfers.last().msecs)));
}

// Powers up a chip that is already running. The driver must go through the reset again, ignore
// tuning meanwhile and report ready exactly once.
void tst_FMAdapter_QN8035::powerUpAgain()
{
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    // The reset is held: nothing is tuned until the chip is set up again.
    m_chip->clearLog();
    m_adapter->onSetFMFrequency(10280);
    // The log holds reads as well as writes, so an empty log means the tune did not touch the chip
    // at all.
    QVERIFY(m_chip->log().isEmpty());
    QVERIFY(ready.wait(5000));
    QVERIFY(!ready.wait(100));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(m_chip->writes().count(QStringLiteral("00=81")), 1);
    // Here the value is a plain file, so it shows the last write: the digit 1 with its null byte,
    // the reset line released.
    QCOMPARE(ZovTest::readFile(QLatin1String(kValuePath)), QByteArray("1", 2));
}

void tst_FMAdapter_QN8035::imageRejection_data()
{
    QTest::addColumn<int>("chipId");
    QTest::addColumn<bool>("qn8035b");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("high");   // bit 0x40 of register 1

    // The QN8035B rows use ids 0 to 3 on purpose: for this variant one list applies whatever the
    // id is.
    QTest::newRow("B 76.30") << 1 << true << 7630 << true;
    QTest::newRow("B 85.80") << 0 << true << 8580 << true;
    QTest::newRow("B 93.40") << 2 << true << 9340 << true;
    QTest::newRow("B 93.90") << 1 << true << 9390 << true;
    QTest::newRow("B 95.30") << 1 << true << 9530 << true;
    QTest::newRow("B 99.80") << 3 << true << 9980 << true;
    QTest::newRow("B 104.80") << 1 << true << 10480 << true;
    // 69.10 MHz is in the lists for ids 1 and 2, but a QN8035B with id 1 must not consult them.
    QTest::newRow("B 69.10: only the B list") << 1 << true << 6910 << false;
    QTest::newRow("id 1 69.10") << 1 << false << 6910 << true;
    QTest::newRow("id 1 72.90") << 1 << false << 7290 << true;
    QTest::newRow("id 1 84.30") << 1 << false << 8430 << true;
    // 78.60 MHz separates the two id lists: clear for id 1, set for id 2. Ids 0 and 3 have no
    // list, so 69.10 and 84.30 MHz stay clear there.
    QTest::newRow("id 1 78.60") << 1 << false << 7860 << false;
    QTest::newRow("id 2 78.60") << 2 << false << 7860 << true;
    QTest::newRow("id 2 107.10") << 2 << false << 10710 << true;
    QTest::newRow("id 2 69.10") << 2 << false << 6910 << true;
    QTest::newRow("id 0 69.10") << 0 << false << 6910 << false;
    QTest::newRow("id 3 84.30") << 3 << false << 8430 << false;
    QTest::newRow("id 1 98.10") << 1 << false << 9810 << false;
    QTest::newRow("id 1 76.30: B list only") << 1 << false << 7630 << false;
}

void tst_FMAdapter_QN8035::imageRejection()
{
    QFETCH(int, chipId);
    QFETCH(bool, qn8035b);
    QFETCH(int, frequency);
    QFETCH(bool, high);
    makeChip(chipId, qn8035b);
    makeReady();
    // The bit starts the other way round: the tune must set or clear it.
    m_chip->setRegister(0x01, quint8(high ? 0x80 : 0xC0));
    m_adapter->onSetFMFrequency(quint16(frequency));
    QCOMPARE(bool(m_chip->registerValue(0x01) & 0x40), high);
    // Bit 7 is set in both starting values and must survive, so the driver has to change bit 0x40
    // by read-modify-write.
    QCOMPARE(m_chip->registerValue(0x01) & 0x80, 0x80);
    QCOMPARE(m_chip->tuned(), quint16(frequency));
    QCOMPARE(m_chip->starts(), 1);
}

void tst_FMAdapter_QN8035::channel_data()
{
    QTest::addColumn<int>("chipId");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QStringList>("dividers");   // 0x16, 0x17, 0x46 as written
    QTest::addColumn<int>("index");

    // The usual index is (frequency - 6000) / 5, for example (8560 - 6000) / 5 = 512. For 8550
    // that would be 510 (0x1FE), but with this frequency's own dividers the driver uses 514
    // (0x202), and the chip still ends up on 85.50 MHz.
    QTest::newRow("85.50 MHz") << 1 << 8550 << QStringList({ "16=88", "17=3b", "46=69" }) << 0x202;
    QTest::newRow("85.60 MHz") << 1 << 8560 << QStringList({ "16=08", "17=5c", "46=5b" }) << 512;
    QTest::newRow("87.50 MHz") << 2 << 8750 << QStringList({ "16=08", "17=5c", "46=5b" }) << 550;
    QTest::newRow("108.00 MHz, index above 255") << 0 << 10800 << QStringList({ "16=08", "17=5c", "46=5b" }) << 960;
    QTest::newRow("65.00 MHz") << 1 << 6500 << QStringList({ "16=08", "17=5c", "46=5b" }) << 100;
}

void tst_FMAdapter_QN8035::channel()
{
    QFETCH(int, chipId);
    QFETCH(int, frequency);
    QFETCH(QStringList, dividers);
    QFETCH(int, index);
    makeChip(chipId);
    makeReady();
    m_adapter->onSetFMFrequency(quint16(frequency));
    // Collects just the divider writes, in order. Comparing the whole list also catches a register
    // written twice.
    QStringList written;
    for (const QString &w : m_chip->writes()) {
        if (w.startsWith(QLatin1String("16=")) || w.startsWith(QLatin1String("17="))
            || w.startsWith(QLatin1String("46=")))
            written << w;
    }
    QCOMPARE(written, dividers);
    // The index has ten bits: the low eight go to 0x07 and the top two to bits 1..0 of 0x0A. For
    // 960 (0x3C0) that is 0xC0 and 3.
    QCOMPARE(m_chip->registerValue(0x07), quint8(index));
    QCOMPARE(m_chip->registerValue(0x0A) & 0x03, index >> 8);
    QCOMPARE(m_chip->tuned(), quint16(frequency));
    // The reception is started: chip ids 1 and 2 by the check bit, the
    // others by a pulse on register 0x55.
    const QStringList writes = m_chip->writes();
    // Only the 108.00 MHz row has an id outside 1 and 2, so it is the one that must show the
    // pulse.
    QCOMPARE(writes.contains(QLatin1String("55=80")), chipId != 1 && chipId != 2);
    QCOMPARE(writes.last(), QStringLiteral("49=00"));
    QCOMPARE(writes.mid(writes.size() - 3, 2), QStringList({ "4f=80", "4f=40" }));
}

void tst_FMAdapter_QN8035::stepCodes_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("seekStep");
    QTest::addColumn<int>("chStep");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");

    // The two codes differ only in the 50 kHz areas, where seeking uses code 0 and tuning code 1.
    // Areas 1 and 2 are thus the rows that would show the codes being swapped.
    QTest::newRow("area 1, 50 kHz") << 1 << 0 << 1 << 6500 << 10800;
    QTest::newRow("area 2, 50 kHz") << 2 << 0 << 1 << 8750 << 10800;
    QTest::newRow("area 3, 100 kHz") << 3 << 1 << 1 << 7600 << 9000;
    QTest::newRow("area 4, 100 kHz") << 4 << 1 << 1 << 8750 << 10800;
    // The band ends at 107.90 MHz because 200 kHz steps from 87.50 reach it after 102 steps, while
    // 108.00 is not on that grid.
    QTest::newRow("area 5, 200 kHz") << 5 << 2 << 2 << 8750 << 10790;
    QTest::newRow("area 12, 100 kHz") << 12 << 1 << 1 << 6500 << 10800;
}

void tst_FMAdapter_QN8035::stepCodes()
{
    QFETCH(int, area);
    QFETCH(int, seekStep);
    QFETCH(int, chStep);
    QFETCH(int, start);
    QFETCH(int, stop);
    makeReady();
    m_adapter->onSetLocation(area);
    // Setting the area changes driver variables only; the chip learns of it with the next tune or
    // check.
    QVERIFY(m_bus->transcript().isEmpty());
    QCOMPARE(int(qnd_SEEK_STEP), seekStep);
    QCOMPARE(int(qnd_CH_STEP), chStep);
    QCOMPARE(int(qnd_CH_START), start);
    QCOMPARE(int(qnd_CH_STOP), stop);
    // The tune's scan set-up takes the tuning code, a check the seek code.
    m_adapter->onSetFMFrequency(9000);
    // The step code sits in bits 7..6 of register 0x0A. The first write is the scan set-up;
    // setting the channel may write the register again.
    QCOMPARE(firstWrite(m_chip->writes(), 0x0A) >> 6, chStep);
    m_chip->clearLog();
    m_adapter->onSearchFMStation(9000);
    QCOMPARE(firstWrite(m_chip->writes(), 0x0A) >> 6, seekStep);
}

void tst_FMAdapter_QN8035::scanRegisters_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QStringList>("scan");   // 0x08, 0x09, 0x0A as written by the set-up
    QTest::addColumn<int>("reg0a");          // after the channel is set

    // The index is (9810 - 6000) / 5 = 762 = 0x2FA. Its low byte FA goes to 0x08 and 0x09, its top
    // bits 2 twice into 0x0A beside step code 1: 01 10 10 00 = 0x68. Setting the channel then
    // fills bits 1..0 with 2, giving 0x6A.
    QTest::newRow("98.10 MHz, 100 kHz") << 4 << 9810 << QStringList({ "08=fa", "09=fa", "0a=68" }) << 0x6A;
    QTest::newRow("107.90 MHz, 200 kHz") << 5 << 10790 << QStringList({ "08=be", "09=be", "0a=bc" }) << 0xBF;
    QTest::newRow("65.00 MHz, 50 kHz") << 1 << 6500 << QStringList({ "08=64", "09=64", "0a=00" }) << 0x00;
    // The scan limits use index 0x1FE, top bits 1, so 0x0A starts as 0x14. The channel itself uses
    // the special index 0x202, so the low bits become 2 and the register ends as 0x16.
    QTest::newRow("85.50 MHz: the plain index") << 2 << 8550 << QStringList({ "08=fe", "09=fe", "0a=14" }) << 0x16;
}

void tst_FMAdapter_QN8035::scanRegisters()
{
    QFETCH(int, area);
    QFETCH(int, frequency);
    QFETCH(QStringList, scan);
    QFETCH(int, reg0a);
    makeReady();
    m_adapter->onSetLocation(area);
    m_adapter->onSearchFMStation(quint16(frequency));
    QCOMPARE(m_chip->writes().mid(0, 3), scan);
    QCOMPARE(int(m_chip->registerValue(0x0A)), reg0a);
    // Then the channel, the 0x4F pair and the check's start.
    const QStringList writes = m_chip->writes();
    // A check ends by writing 0x12 to register 0, where a plain tune ends with "49=00".
    QCOMPARE(writes.mid(writes.size() - 3), QStringList({ "4f=80", "4f=40", "00=12" }));
    QCOMPARE(m_chip->tuned(), quint16(frequency));
}

void tst_FMAdapter_QN8035::thresholds_data()
{
    QTest::addColumn<int>("rssi");
    QTest::addColumn<int>("snr");
    QTest::addColumn<int>("rssiSet");
    QTest::addColumn<int>("snrSet");

    QTest::newRow("in range") << 34 << 18 << 34 << 18;
    // RSSI is held between 10 and 63, while SNR has just the upper limit of 63, so a zero SNR
    // stays zero.
    QTest::newRow("rssi raised to 10") << 5 << 11 << 10 << 11;
    QTest::newRow("zeros") << 0 << 0 << 10 << 0;
    QTest::newRow("top") << 63 << 63 << 63 << 63;
    QTest::newRow("both cut to 63") << 200 << 64 << 63 << 63;
}

void tst_FMAdapter_QN8035::thresholds()
{
    QFETCH(int, rssi);
    QFETCH(int, snr);
    QFETCH(int, rssiSet);
    QFETCH(int, snrSet);
    // Both registers start with bits 7..6 set. Register 0x01 must keep them, as bit 0x40 holds the
    // image-rejection side; register 0x39 must lose them.
    m_chip->setRegister(0x01, 0xC0);
    m_chip->setRegister(0x39, 0xFF);
    // The expected message doubles as a check: QTest fails the test if it does not appear, and it
    // must carry the limited values, not the requested ones.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("QND_RXSetTH %1 %2").arg(rssiSet).arg(snrSet)));
    QND_RXSetTH(quint8(rssi), quint8(snr));
    QCOMPARE(m_chip->registerValue(0x01), quint8(0xC0 | rssiSet));
    QCOMPARE(m_chip->registerValue(0x39), quint8(snrSet));   // bits 7..6 cleared first
    QCOMPARE(m_chip->writes().mid(0, 2), QStringList({ "4f=00", "49=0a" }));
}

void tst_FMAdapter_QN8035::localMode_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("rssi");   // -1: nothing written
    QTest::addColumn<int>("snr");

    QTest::newRow("local") << 1 << true << 34 << 18;
    QTest::newRow("distant") << 1 << false << 24 << 11;
    QTest::newRow("local in AM") << 2 << true << -1 << -1;
}

void tst_FMAdapter_QN8035::localMode()
{
    QFETCH(int, band);
    QFETCH(bool, local);
    QFETCH(int, rssi);
    QFETCH(int, snr);
    makeReady(FMAdapter::PowerUpType(band));
    if (rssi >= 0)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("QND_RXSetTH %1 %2").arg(rssi).arg(snr)));
    m_adapter->onSetLocMode(local);
    // In AM the request must leave both the bus and the global flag alone.
    if (rssi < 0) {
        QVERIFY(m_bus->transcript().isEmpty());
        QCOMPARE(IsLocMod, quint8(0));
        return;
    }
    QCOMPARE(m_chip->registerValue(0x01) & 0x3F, rssi);
    QCOMPARE(m_chip->registerValue(0x39) & 0x3F, snr);
    QCOMPARE(IsLocMod, quint8(local ? 1 : 0));

    // A search applies the mode again before its first check.
    m_chip->clearLog();
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("QND_RXSetTH %1 %2").arg(rssi).arg(snr)));
    m_adapter->onStartSearch(8750, 1);
    // "4f=00" is the first write of the threshold routine, which shows that the thresholds are set
    // before the check begins.
    QCOMPARE(m_chip->writes().first(), QStringLiteral("4f=00"));
    QCOMPARE(m_chip->tuned(), quint16(8750));
}

void tst_FMAdapter_QN8035::stereo_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("stereoMode");
    QTest::addColumn<QStringList>("writes");

    QTest::newRow("stereo allowed") << 1 << true << QStringList("00=11");
    QTest::newRow("mono forced") << 1 << false << QStringList("00=15");
    QTest::newRow("in AM") << 2 << false << QStringList();
}

void tst_FMAdapter_QN8035::stereo()
{
    QFETCH(int, band);
    QFETCH(bool, stereoMode);
    QFETCH(QStringList, writes);
    makeReady(FMAdapter::PowerUpType(band));
    // The register starts with bit 0x04, the forced-mono bit, opposite to the requested mode, so a
    // missing write would show.
    m_chip->setRegister(0x00, stereoMode ? 0x15 : 0x11);
    m_adapter->onSetStereoMode(stereoMode);
    QCOMPARE(m_chip->writes(), writes);
}

void tst_FMAdapter_QN8035::checks_data()
{
    QTest::addColumn<int>("busyPolls");   // -1: never finishes
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("polls");       // reads of register 0 after the step

    // A check that is busy for two polls needs a third read to see that it has finished. The limit
    // is 21 reads: 20 busy polls still succeed, 21 do not, even though a station is there.
    QTest::newRow("station") << 2 << 9810 << true << 3;
    QTest::newRow("no station") << 0 << 9820 << false << 1;
    QTest::newRow("done on the 21st poll") << 20 << 10280 << true << 21;
    QTest::newRow("done too late") << 21 << 10280 << false << 21;
    QTest::newRow("never finished") << -1 << 9810 << false << 21;
}

void tst_FMAdapter_QN8035::checks()
{
    QFETCH(int, busyPolls);
    QFETCH(int, frequency);
    QFETCH(bool, found);
    QFETCH(int, polls);
    makeReady();
    m_chip->setBusyPolls(busyPolls);
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    QSignalSpy am(m_adapter, &FMAdapter::searchedAMStation);
    const qint64 start = m_bus->msecsNow();
    m_adapter->onSearchFMStation(quint16(frequency));
    QCOMPARE(m_adapter->pendingFrequency(), quint16(frequency));
    QCOMPARE(fm.size(), 0);
    bool valid = true, stereo = true;
    // While a check is pending, station states are refused.
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    // Cleared after the check has started, so that the reads counted below are polls alone.
    m_chip->clearLog();
    m_bus->clearTranscript();
    QVERIFY(fm.wait(2000));
    QCOMPARE(fm.size(), 1);
    QCOMPARE(am.size(), 0);
    QCOMPARE(fm.at(0).at(0).value<quint16>(), quint16(frequency));
    QCOMPARE(fm.at(0).at(1).toBool(), found);
    QCOMPARE(fm.at(0).at(2).toInt(), 0);
    int reads = 0;
    for (const QString &line : m_chip->log())
        reads += line.startsWith(QLatin1String("R 00="));
    QCOMPARE(reads, polls);
    // The result register is read once when the check finishes in time, also when no station is
    // found, and not at all after a timeout.
    QCOMPARE(m_chip->log().filter(QStringLiteral("R 04=")).size(), busyPolls < 0 || busyPolls >= 21 ? 0 : 1);
    QVERIFY(m_chip->writes().isEmpty());
    const qint64 firstPoll = m_bus->transfers().first().msecs;
    // The first poll is due after 50 ms; 5 % less is 47.5 ms.
    QVERIFY2(firstPoll - start >= 47, qPrintable(QString::number(firstPoll - start)));
}

void tst_FMAdapter_QN8035::muteThroughMainProgram()
{
    makeReady();
    m_adapter->onSetMute(true);
    m_adapter->onSetMute(false);
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007" }));
    // Muting goes through the main program by audio requests and leaves the chip's registers
    // alone.
    QVERIFY(m_bus->transcript().isEmpty());
    QVERIFY(!m_adapter->isSupportAM());
}

void tst_FMAdapter_QN8035::unmuteAfterTune()
{
    makeReady();
    m_adapter->onSetMute(true);
    // The adapter is muted already, so this tune sends no second mute request; it adds just the
    // request that gives the audio back.
    m_adapter->onSetFMFrequency(9810);
    const qint64 tunedAt = m_bus->msecsNow();
    // The main program takes the audio back at once; the chip stays muted.
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007" }));
    QVERIFY(m_chip->muted());
    m_chip->clearLog();
    m_bus->clearTranscript();
    QTRY_VERIFY_WITH_TIMEOUT(!m_chip->muted(), 2000);
    QCOMPARE(m_chip->writes(), QStringList("4c=00"));
    const qint64 unmutedAt = m_bus->transfers().last().msecs;
    // Timers may fire up to 5 % early.
    QVERIFY2(unmutedAt - tunedAt >= 90, qPrintable(QString::number(unmutedAt - tunedAt)));

    // A second tune within the 100 ms starts the wait again.
    m_adapter->onSetFMFrequency(10280);
    QVERIFY(m_chip->muted());
    // 60 ms into the first wait, a timer that was not restarted would fire about 40 ms after the
    // second tune, well short of the 90 ms demanded below.
    QTest::qWait(60);
    m_adapter->onSetFMFrequency(9810);
    const qint64 againAt = m_bus->msecsNow();
    m_bus->clearTranscript();
    QTRY_VERIFY_WITH_TIMEOUT(!m_chip->muted(), 2000);
    QVERIFY2(m_bus->transfers().last().msecs - againAt >= 90,
             qPrintable(QString::number(m_bus->transfers().last().msecs - againAt)));
}

// A tune while a channel check runs: the check is never reported.
void tst_FMAdapter_QN8035::tuneDropsCheck()
{
    makeReady();
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    // The check is on a real station, 102.80 MHz, so it would report a find if it were allowed to
    // finish.
    m_adapter->onSearchFMStation(10280);
    m_adapter->onSetFMFrequency(9810);
    QVERIFY(m_chip->muted());
    // The unmute comes 100 ms after the tune, past the check's 50 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!m_chip->muted(), 2000);
    QCOMPARE(fm.size(), 0);
    // The pending frequency follows the tune, not the dropped check.
    QCOMPARE(m_adapter->pendingFrequency(), quint16(9810));
}

void tst_FMAdapter_QN8035::nothingUnlessPowered()
{
    // The first group runs before any power-up, the second after powerDown. Both must leave the
    // bus silent, and powerDown itself sends nothing either.
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSearchFMStation(9810);
    m_adapter->onStartSearch(9810, 1);
    m_adapter->onSetStereoMode(true);
    m_adapter->onSetLocMode(true);
    QVERIFY(m_bus->transcript().isEmpty());
    makeReady();
    m_adapter->powerDown();
    QCOMPARE(m_adapter->powerState(), 0);
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSearchFMStation(9810);
    m_adapter->onSearchAMStation(999);
    m_adapter->onSetAMFrequency(999);
    QVERIFY(m_bus->transcript().isEmpty());
    // The timers are found by object name, so these names are part of what the test depends on.
    // Neither may be left running by ignored calls.
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("seekTimer"))->isActive());
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("unmuteTimer"))->isActive());
}

int main(int argc, char **argv)
{
    // The application must exist before the tests run: host() casts it, and timers and spies need
    // its event loop.
    TestHostApp app(argc, argv);
    tst_FMAdapter_QN8035 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMAdapter_QN8035.moc"
