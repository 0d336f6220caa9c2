/*
 * Each test drives the adapter through its public calls and judges it by three records: the raw
 * transfers kept by the fake bus, the commands and read count kept by the chip model, and the
 * signals the adapter emits. init() builds a new bus, chip and adapter for every data row, and
 * cleanup() takes them down again. Tests that need a powered radio go through makeReady(), which
 * empties both logs so that later comparisons see just the operation under test. Delays are
 * measured on the bus's own clock and checked against lower bounds.
 */
#include "FMAdapter_Zov4730.h"

#include "FakeSi47xxChip.h"
#include "TestHostApp.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// The Si47xx driver against the modelled chip on the fake bus: power-up with
// its times and the reset line, the bytes of every command, the clear-to-send
// poll, search steps and the received-signal status.
namespace {

// The cast is unchecked. It holds because main() builds a TestHostApp before any test runs.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// powerUp() puts a FIFO in place of the file init() writes here. Where the tests touch the file
// directly they map this path with ZovPath() or ZovPathNative() first, so both must lead to the
// same file.
const char kValuePath[] = "/sys/class/gpio/gpio36/value";
// The 8-bit form of an I2C address carries the read/write bit at the bottom; shifting it off gives
// the 7-bit address 0x11, which is the "11" in transcript lines such as "W 11 2201".
const int kAddress = 0x22 >> 1;

using Operation = std::function<void(FMAdapter_Zov4730 &)>;

} // namespace

// addColumn() and QFETCH need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class tst_FMAdapter_Zov4730 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every row, not just every function, so no
    // row inherits chip or adapter state from the one before.
    void init();
    void cleanup();

    void powerUp_data();
    void powerUp();
    void nothingBeforePowerUp();
    void commands_data();
    void commands();
    void clearToSend_data();
    void clearToSend();
    void searchStep_data();
    void searchStep();
    void tuneDropsSearchStep_data();
    void tuneDropsSearchStep();
    void pendingFrequency();
    void stationStates_data();
    void stationStates();
    void noAudioRequests();

private:
    void makeReady(FMAdapter::PowerUpType band);

    // The fixture owns all three objects. Attaching the chip to the bus hands over nothing, since
    // cleanup() deletes each of them itself.
    FakeI2cBus *m_bus = nullptr;
    FakeSi47xxChip *m_chip = nullptr;
    FMAdapter_Zov4730 *m_adapter = nullptr;
};

void tst_FMAdapter_Zov4730::init()
{
    // powerUp() leaves a FIFO at this path. Without the removal the write below would open that
    // FIFO, and a writer can block there while nobody reads.
    QFile::remove(ZovPath(QLatin1String(kValuePath)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QLatin1String(kValuePath), ""));
    // The host application outlives the single tests, so requests from an earlier one would
    // otherwise still be in the list that noAudioRequests() expects to be empty.
    host()->received.clear();
    m_bus = new FakeI2cBus;
    m_chip = new FakeSi47xxChip;
    // FM frequencies count in 10 kHz, so 9810 is 98.10 MHz, while AM counts in kHz. The snr given
    // here comes back as the quality of a search step: 25 for this station and 12 for the mono
    // one.
    FakeSi47xxChip::Station stereo;
    stereo.snr = 25;
    m_chip->setStation(FakeSi47xxChip::FM, 9810, stereo);
    FakeSi47xxChip::Station mono;
    mono.stereo = false;
    mono.snr = 12;
    m_chip->setStation(FakeSi47xxChip::FM, 10280, mono);
    // stationStates() expects this station to count as stereo, so the adapter must go by the pilot
    // and not by the amount of blend.
    FakeSi47xxChip::Station unblended;   // the pilot found, no blend yet
    unblended.blend = 0;
    m_chip->setStation(FakeSi47xxChip::FM, 9900, unblended);
    m_chip->setStation(FakeSi47xxChip::AM, 999);
    m_bus->attach(2, kAddress, m_chip);
    // Bringing the adapter up must not touch the chip: nothingBeforePowerUp() finds the transcript
    // empty without ever clearing it.
    m_adapter = new FMAdapter_Zov4730;
    m_adapter->initAdpater();
}

void tst_FMAdapter_Zov4730::cleanup()
{
    // The adapter goes first because it works on the bus, and the bus goes before the chip
    // attached to it.
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

// Powers the given band up and returns once the adapter has reported ready. The spy is made before
// powerUp() so the signal can't be missed, and the 5 s are just an upper limit for a sequence that
// takes some 61 ms.
void tst_FMAdapter_Zov4730::makeReady(FMAdapter::PowerUpType band)
{
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(band);
    QVERIFY(ready.wait(5000));
    m_bus->clearTranscript();
    m_chip->clearLog();
}

void tst_FMAdapter_Zov4730::powerUp_data()
{
    QTest::addColumn<int>("first");    // band powered before, 0 none
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("command");

    // The low digit of the second byte follows the band but starts at 0: band 1 (FM) gives d0 and
    // band 2 (AM) gives d1.
    QTest::newRow("FM") << 0 << 1 << "01d005";
    QTest::newRow("AM") << 0 << 2 << "01d105";
    // A radio that is already powered must go through the whole sequence again, reset pulse and
    // delays included, even for the same band.
    QTest::newRow("again while powered, FM") << 1 << 1 << "01d005";
    QTest::newRow("again while powered, to AM") << 1 << 2 << "01d105";
}

void tst_FMAdapter_Zov4730::powerUp()
{
    QFETCH(int, first);
    QFETCH(int, band);
    QFETCH(QString, command);
    if (first)
        makeReady(FMAdapter::PowerUpType(first));

    // The reset line's value file as a FIFO: each write comes out in order.
    const QByteArray valuePath = ZovPathNative(QLatin1String(kValuePath));
    // mkfifo() fails if the path exists, so the plain file from init() has to go first.
    QFile::remove(QString::fromLocal8Bit(valuePath));
    QCOMPARE(::mkfifo(valuePath.constData(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer; O_NONBLOCK avoids that. The reader
    // must be open before powerUp(), so that the adapter's writes find a reader and their bytes
    // stay in the pipe until they are read below.
    const int fifo = ::open(valuePath.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_bus->clearTranscript();
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::PowerUpType(band));
    // The sequence runs on timers, so directly after the call, before the event loop has turned,
    // the state must be 0 even if the radio was at 3 before.
    QCOMPARE(m_adapter->powerState(), 0);
    QVERIFY(ready.wait(5000));
    const qint64 readyAt = m_bus->msecsNow();
    // wait() returns false when the time passes without a signal, so this demands 200 ms of
    // silence after the first one.
    QVERIFY(!ready.wait(200));   // exactly one
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), band);
    QCOMPARE(m_adapter->powerState(), 3);

    char values[16] = {};
    const ssize_t got = ::read(fifo, values, sizeof values);
    ::close(fifo);
    // Each write is a digit with its zero byte: 0 holds the chip in reset, 1 releases it. The
    // literal is split because "\01" would be read as one octal escape, and the length 4 is given
    // because the text contains zero bytes.
    QCOMPARE(QByteArray(values, int(got)), QByteArray("0\0" "1\0", 4));

    // The power-up command alone, no clear-to-send poll after it.
    QCOMPARE(m_bus->transcript(), QStringList(QStringLiteral("W 11 ") + command));
    // The cast relies on the chip model numbering its bands like the adapter: 1 for FM, 2 for AM.
    QCOMPARE(m_chip->band(), FakeSi47xxChip::Band(band));
    // 1 ms to the reset's release, 50 ms to the command (timers may fire up
    // to 5 % early), then 10 ms for the chip.
    const qint64 commandAt = m_bus->transfers().at(0).msecs;
    // 1 ms and 50 ms make 51 ms; 5 % less is 48.45 ms, hence 48. No upper bound is set, so a slow
    // machine doesn't fail the test.
    QVERIFY2(commandAt - start >= 48, qPrintable(QString::number(commandAt - start)));
    QVERIFY2(readyAt - commandAt >= 10, qPrintable(QString::number(readyAt - commandAt)));
}

void tst_FMAdapter_Zov4730::nothingBeforePowerUp()
{
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    // Makes one round of calls that would reach the chip or start a search step if the radio were
    // powered. The status call must still return true, since no search step is pending, and leave
    // valid at false.
    auto everything = [this]() {
        m_adapter->onSetLocation(4);
        m_adapter->onSetStereoMode(false);
        m_adapter->onSetLocMode(true);
        m_adapter->onSetMute(true);
        m_adapter->onSetFMFrequency(9810);
        m_adapter->onSearchFMStation(9810);
        m_adapter->onStartSearch(9810, 1);
        bool valid = false, stereo = false;
        QVERIFY(m_adapter->onGetStationStates(valid, stereo));
        QVERIFY(!valid);
    };
    everything();
    // Also while the reset is being released.
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    // Runs the first timer step by hand instead of waiting for it. This takes the state from 0 to
    // 1, where the chip is not ready for commands yet.
    QVERIFY(QMetaObject::invokeMethod(m_adapter, "onTimer"));
    QCOMPARE(m_adapter->powerState(), 1);
    everything();
    QVERIFY(m_bus->transcript().isEmpty());
    // The timer is looked up by its object name, so that name is part of what the adapter has to
    // keep.
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("seekTimer"))->isActive());
    QCOMPARE(fm.size(), 0);
}

void tst_FMAdapter_Zov4730::commands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("commands");

    // The tuned frequency sits in the third and fourth byte, high byte first: 0x2652 is 9810, and
    // 0x03e7 in the AM row is 999.
    QTest::newRow("FM tune 98.10 MHz") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetFMFrequency(9810); })
                                       << QStringList("2000265200");
    QTest::newRow("AM tune 999 kHz") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetAMFrequency(999); })
                                     << QStringList("400003e700");
    QTest::newRow("FM tune while in AM") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetFMFrequency(9810); })
                                         << QStringList();
    QTest::newRow("AM tune while in FM") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetAMFrequency(999); })
                                         << QStringList();
    // The unmute follows the first tune (0x222e is 8750) and not the second (0x2238 is 8760),
    // because by then the adapter no longer counts itself as muted.
    QTest::newRow("muted tune unmutes after") << 1 << Operation([](FMAdapter_Zov4730 &a) {
        a.onSetMute(true);
        a.onSetFMFrequency(8750);
        a.onSetFMFrequency(8760);
    }) << QStringList({ "120040010003", "2000222e00", "120040010000", "2000223800" });
    QTest::newRow("mute in AM") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetMute(true); a.onSetMute(false); })
                                << QStringList({ "120040010003", "120040010000" });
    // Stereo and mono write the same two properties and differ in the value alone: 0 for stereo,
    // 0x7f for mono.
    QTest::newRow("stereo") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetStereoMode(true); })
                            << QStringList({ "120011050000", "120011060000" });
    QTest::newRow("mono") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetStereoMode(false); })
                          << QStringList({ "12001105007f", "12001106007f" });
    QTest::newRow("stereo in AM") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetStereoMode(false); })
                                  << QStringList();
    // Local reception puts higher values into the same two properties than distant: 5 and 18
    // against 2 and 12.
    QTest::newRow("local") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocMode(true); })
                           << QStringList({ "120014030005", "120014040012" });
    QTest::newRow("distant") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocMode(false); })
                             << QStringList({ "120014030002", "12001404000c" });
    QTest::newRow("local in AM") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocMode(true); })
                                 << QStringList();
    QTest::newRow("area 4: 75 us") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocation(4); })
                                   << QStringList("120011000002");
    QTest::newRow("area 5: 75 us") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocation(5); })
                                   << QStringList("120011000002");
    QTest::newRow("area 2: 50 us") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocation(2); })
                                   << QStringList("120011000001");
    QTest::newRow("area in AM") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onSetLocation(4); })
                                << QStringList();
    // A search step sends the frequency it was given, with direction -1 here and 1 in the AM row.
    // The status request of the step is not in the list because it waits for a timer.
    QTest::newRow("FM search step") << 1 << Operation([](FMAdapter_Zov4730 &a) { a.onStartSearch(8750, -1); })
                                    << QStringList("2000222e00");
    QTest::newRow("AM search step") << 2 << Operation([](FMAdapter_Zov4730 &a) { a.onStartSearch(531, 1); })
                                    << QStringList("4000021300");
    QTest::newRow("power down keeps the powered mark") << 1 << Operation([](FMAdapter_Zov4730 &a) {
        a.powerDown();
        a.onSetFMFrequency(9810);
    }) << QStringList({ "11", "2000265200" });
    QTest::newRow("station states") << 1 << Operation([](FMAdapter_Zov4730 &a) {
        bool valid = false, stereo = false;
        a.onGetStationStates(valid, stereo);
    }) << QStringList("2301");
    QTest::newRow("nothing sent") << 1 << Operation([](FMAdapter_Zov4730 &a) {
        a.onEndSearch();
        a.onRecvProtocol(QByteArray::fromHex("0102"));
    }) << QStringList();
}

// Runs the operation and compares at once, without turning the event loop, so just what the
// adapter sends inside the call is seen.
void tst_FMAdapter_Zov4730::commands()
{
    QFETCH(int, band);
    QFETCH(Operation, operation);
    QFETCH(QStringList, commands);
    makeReady(FMAdapter::PowerUpType(band));
    operation(*m_adapter);
    QCOMPARE(m_chip->commands(), commands);
    // Every command but the status read is followed by one poll read here.
    int polls = 0;
    for (const QString &line : m_bus->transcript())
        polls += line == QLatin1String("R 11 80");
    // The stereo row, for example, sends two commands and must show two poll reads. The status
    // command counts none because its answer is fetched by a read of its own.
    QCOMPARE(polls, commands.contains(QLatin1String("2301")) ? 0 : commands.size());
}

void tst_FMAdapter_Zov4730::clearToSend_data()
{
    QTest::addColumn<int>("busy");     // busy reads after each command, -1 never ready
    QTest::addColumn<int>("fails");    // failed tries (30 make one failed read)
    QTest::addColumn<int>("tries");    // read tries of the poll
    QTest::addColumn<int>("minMsecs");
    QTest::addColumn<int>("busyStatus");   // the status byte of a busy read

    QTest::newRow("ready at once") << 0 << 0 << 1 << 0 << 0;
    // Five busy answers and the ready one make six tries.
    QTest::newRow("five busy reads") << 5 << 0 << 6 << 0 << 0;
    // The poll gives up after 256 rounds. 12 ms spread over the 255 gaps between them means some
    // 47 us or more per round on average, so a loop without a pause would fail here.
    QTest::newRow("never ready: 256 rounds") << -1 << 0 << 256 << 12 << 0;
    // 60 failed tries are two failed reads of 30; try 61 succeeds and ends the poll.
    QTest::newRow("two failed reads, then ready") << 0 << 60 << 61 << 0 << 0;
    // Three failed reads of 30 tries each make 90, far below the 10000 failures on offer.
    QTest::newRow("the third failed read ends it") << 0 << 10000 << 90 << 0 << 0;
    // 59 failures are one whole failed read of 30 and 29 tries of another, whose 30th gets
    // through. Just one read has failed, so the poll goes on: 59 + 3 busy + 1 ready = 63.
    QTest::newRow("failed reads among busy ones") << 3 << 59 << 63 << 0 << 0;
    // Clear-to-send with another bit is not the plain 0x80: polled on.
    QTest::newRow("clear-to-send with tune complete") << 5 << 0 << 6 << 0 << 0x81;
    QTest::newRow("clear-to-send with error") << 2 << 0 << 3 << 0 << 0xC0;
}

void tst_FMAdapter_Zov4730::clearToSend()
{
    QFETCH(int, busy);
    QFETCH(int, fails);
    QFETCH(int, tries);
    QFETCH(int, minMsecs);
    QFETCH(int, busyStatus);
    makeReady(FMAdapter::POWERUP_FM);
    // Set after makeReady(), so that the troubled reads belong to the poll of the tune below.
    m_chip->setBusyReads(busy);
    m_chip->setBusyStatus(quint8(busyStatus));
    m_chip->failReads(fails);
    m_adapter->onSetFMFrequency(9810);
    // However the poll ends, the command is sent once and not repeated.
    QCOMPARE(m_chip->commands(), QStringList("2000265200"));
    QCOMPARE(m_chip->reads(), tries);
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    // Covers the time from the command's write, the first transfer, to the last poll read.
    const qint64 span = transfers.last().msecs - transfers.first().msecs;
    QVERIFY2(span >= minMsecs, qPrintable(QString::number(span)));
}

void tst_FMAdapter_Zov4730::searchStep_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("step");     // "fm" or "am"
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("zeroReply");   // the chip reports frequency 0
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<QString>("signal");   // "fm" or "am"
    QTest::addColumn<int>("reported");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("quality");

    QTest::newRow("FM station") << 1 << "fm" << 9810 << false << false << "fm" << 9810 << true << 25;
    QTest::newRow("FM mono station") << 1 << "fm" << 10280 << false << false << "fm" << 10280 << true << 12;
    QTest::newRow("FM nothing") << 1 << "fm" << 9820 << false << false << "fm" << 9820 << false << 1;
    QTest::newRow("reply of 0: the pending frequency") << 1 << "fm" << 9810 << true << false << "fm" << 9810 << true
                                                      << 25;
    // A failed status read still ends the step with a signal, so a search can go on: the pending
    // frequency, not found, quality 0.
    QTest::newRow("status read fails") << 1 << "fm" << 9810 << false << true << "fm" << 9810 << false << 0;
    QTest::newRow("AM station") << 2 << "am" << 999 << false << false << "am" << 999 << true << 20;
    // Refused in the wrong band: the AM status answers, the chip still on 999.
    QTest::newRow("FM step while in AM") << 2 << "fm" << 9810 << false << false << "am" << 999 << true << 20;
}

void tst_FMAdapter_Zov4730::searchStep()
{
    QFETCH(int, band);
    QFETCH(QString, step);
    QFETCH(int, frequency);
    QFETCH(bool, zeroReply);
    QFETCH(bool, readFails);
    QFETCH(QString, signal);
    QFETCH(int, reported);
    QFETCH(bool, found);
    QFETCH(int, quality);
    makeReady(FMAdapter::PowerUpType(band));
    // Gives the chip an AM frequency to report in the row where an FM step is refused.
    if (band == FMAdapter::POWERUP_AM)
        m_adapter->onSetAMFrequency(999);
    m_chip->setReportZeroFrequency(zeroReply);
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    QSignalSpy am(m_adapter, &FMAdapter::searchedAMStation);
    // References, because a spy can't be copied. The other band's spy has to stay empty.
    QSignalSpy &expected = signal == QLatin1String("fm") ? fm : am;
    QSignalSpy &other = signal == QLatin1String("fm") ? am : fm;

    m_bus->clearTranscript();
    const qint64 start = m_bus->msecsNow();
    if (step == QLatin1String("fm"))
        m_adapter->onSearchFMStation(quint16(frequency));
    else
        m_adapter->onSearchAMStation(quint16(frequency));
    // The result must not be emitted from inside the call; it comes from the timer.
    QCOMPARE(expected.size(), 0);
    bool valid = true, stereo = true;
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));   // the step is not done
    // Reads fail from here on, after the step's own tune and poll, so the failure hits the status
    // read alone.
    if (readFails)
        m_chip->failReads(100000);
    QVERIFY(expected.wait(2000));
    QCOMPARE(expected.size(), 1);
    QCOMPARE(other.size(), 0);
    QCOMPARE(expected.at(0).at(0).value<quint16>(), quint16(reported));
    QCOMPARE(expected.at(0).at(1).toBool(), found);
    QCOMPARE(expected.at(0).at(2).toInt(), quality);

    // The status request 50 ms after the step.
    const QString status = band == FMAdapter::POWERUP_FM ? QStringLiteral("W 11 2201") : QStringLiteral("W 11 4201");
    qint64 statusAt = -1;
    for (const FakeI2cTransfer &t : m_bus->transfers()) {
        // mid(5) drops "W 11 " and leaves the hex bytes, such as 2201. If the request never went
        // out, statusAt stays at -1 and fails the check below.
        if (t.kind == FakeI2cTransfer::Write && t.bytes.toHex() == status.mid(5).toLatin1())
            statusAt = t.msecs;
    }
    QVERIFY(statusAt >= 0);
    // 50 ms less the 5 % a timer may be early is 47.5 ms.
    QVERIFY2(statusAt - start >= 47, qPrintable(QString::number(statusAt - start)));
}

// A tune while a search step waits for its status: the step is dropped and
// the station state is read at once.
void tst_FMAdapter_Zov4730::tuneDropsSearchStep_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("valid");   // outputs start as false, true
    QTest::addColumn<bool>("stereo");

    QTest::newRow("FM: the mono station read") << 1 << true << false;
    QTest::newRow("AM: untouched") << 2 << false << true;
}

void tst_FMAdapter_Zov4730::tuneDropsSearchStep()
{
    QFETCH(int, band);
    QFETCH(bool, valid);
    QFETCH(bool, stereo);
    makeReady(FMAdapter::PowerUpType(band));
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    QSignalSpy am(m_adapter, &FMAdapter::searchedAMStation);
    if (band == FMAdapter::POWERUP_FM) {
        // The step goes to the stereo station and the tune to the mono one, so a mono result
        // proves that the state was read on the new frequency.
        m_adapter->onSearchFMStation(9810);
        m_adapter->onSetFMFrequency(10280);
    } else {
        m_adapter->onSearchAMStation(531);
        m_adapter->onSetAMFrequency(999);
    }
    // The start values are the opposite of what FM must deliver, so both outputs have to be
    // written there, while in AM both have to survive.
    bool isValid = false, isStereo = true;
    QVERIFY(m_adapter->onGetStationStates(isValid, isStereo));
    QCOMPARE(isValid, valid);
    QCOMPARE(isStereo, stereo);
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("seekTimer"))->isActive());
    // The event loop has not run since the step, so this count alone would miss a late signal; the
    // stopped timer above is what rules it out.
    QCOMPARE(fm.size() + am.size(), 0);
}

void tst_FMAdapter_Zov4730::pendingFrequency()
{
    // Asked for before power-up: remembered, nothing written.
    m_adapter->onSetFMFrequency(9810);
    QCOMPARE(m_adapter->pendingFrequency(), quint16(9810));
    QVERIFY(m_bus->transcript().isEmpty());
    makeReady(FMAdapter::POWERUP_FM);
    // A tune in the other band is not remembered.
    m_adapter->onSetAMFrequency(999);
    QCOMPARE(m_adapter->pendingFrequency(), quint16(9810));
    QVERIFY(m_chip->commands().isEmpty());

    // The next status that reads 0 reports it.
    m_chip->setReportZeroFrequency(true);
    QSignalSpy fm(m_adapter, &FMAdapter::searchedFMStation);
    // Runs the status step directly, with no search started and no 50 ms wait. The chip answers 0,
    // so the reported 9810 can come from the remembered frequency alone.
    QVERIFY(QMetaObject::invokeMethod(m_adapter, "onSeekTimer"));
    QCOMPARE(fm.size(), 1);
    QCOMPARE(fm.at(0).at(0).value<quint16>(), quint16(9810));
    QCOMPARE(m_chip->commands(), QStringList("2201"));
}

void tst_FMAdapter_Zov4730::stationStates_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("valid");    // outputs start as true, true
    QTest::addColumn<bool>("stereo");

    QTest::newRow("stereo station") << 1 << 9810 << false << true << true;
    QTest::newRow("stereo station, blend 0") << 1 << 9900 << false << true << true;
    QTest::newRow("mono station") << 1 << 10280 << false << true << false;
    QTest::newRow("nothing") << 1 << 9820 << false << false << false;
    QTest::newRow("read fails: untouched") << 1 << 9820 << true << true << true;
    QTest::newRow("AM: untouched") << 2 << 999 << false << true << true;
}

void tst_FMAdapter_Zov4730::stationStates()
{
    QFETCH(int, band);
    QFETCH(int, frequency);
    QFETCH(bool, readFails);
    QFETCH(bool, valid);
    QFETCH(bool, stereo);
    makeReady(FMAdapter::PowerUpType(band));
    if (band == FMAdapter::POWERUP_FM)
        m_adapter->onSetFMFrequency(quint16(frequency));
    else
        m_adapter->onSetAMFrequency(quint16(frequency));
    // Removes the tune command, so that the comparison at the end covers the status request alone.
    m_chip->clearLog();
    // Set after the tune, whose poll would otherwise run into the failing reads.
    m_chip->failReads(readFails ? 100000 : 0);
    // Both start as true so that a written false can be told from an untouched output: an empty
    // frequency turns both to false, a failed read leaves them.
    bool isValid = true, isStereo = true;
    QVERIFY(m_adapter->onGetStationStates(isValid, isStereo));
    QCOMPARE(isValid, valid);
    QCOMPARE(isStereo, stereo);
    QCOMPARE(m_chip->commands(), band == FMAdapter::POWERUP_FM ? QStringList("2301") : QStringList());
}

// Muting works inside the chip: the mute is seen there and lifted by the next tune, while the host
// application gets no request.
void tst_FMAdapter_Zov4730::noAudioRequests()
{
    makeReady(FMAdapter::POWERUP_FM);
    m_adapter->onSetMute(true);
    QVERIFY(m_chip->hardMuted());
    m_adapter->onSetFMFrequency(9810);
    QVERIFY(!m_chip->hardMuted());
    QVERIFY(host()->received.isEmpty());
}

int main(int argc, char **argv)
{
    // The tests need this application class, since host() casts the running instance to it, so a
    // main() that creates a plain QCoreApplication won't do.
    TestHostApp app(argc, argv);
    tst_FMAdapter_Zov4730 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_FMAdapter_Zov4730.moc"
