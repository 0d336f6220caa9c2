/*
 * Checks the driver's command stream to a modelled chip, from single frames up to complete
 * sequences. Static helpers of the adapter (tables, frame building, coefficient splitting,
 * validity rules) are tested directly; the rest goes through a full asynchronous power-up, after
 * which makeReady sets the area and clears all records. The chip decodes what it receives into
 * command names, so most tests compare one whole ordered list. Mute requests go to the host
 * application instead of the bus, and TuneWatchChip ties the two together by noting how many had
 * arrived when a tune reached the chip.
 */
#include "FMAdapter_ST7703.h"

#include "FakeTda7703Chip.h"
#include "LogCapture.h"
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

// The TDA7703 driver (radio type 9) against the modelled chip on the fake
// bus: command bytes and checksums, the power-up stages with their times,
// band change, seek, the validity rule, forced mono and the mute around a tune.
namespace {

// Valid because the running application is a TestHostApp; the audio requests are read from its
// received events.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kValuePath[] = "/sys/class/gpio/gpio36/value";
// Expected as the first log line of a good power-up. It contains the signature bytes as hex, so a
// different signature gives a different line.
const char kSignatureLine[] = "Read 7708 Init Sucess data: AFFE4200  RadioType: 9";

using Operation = std::function<void(FMAdapter_ST7703 &)>;
using Figures = FMAdapter_ST7703::Figures;

// Lists the audio requests sent from source 6 to target 1 in order of arrival, in unpadded hex;
// 0x1006 asks for mute and 0x1007 for its end.
QStringList audioRequests()
{
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == 6 && r.target == 1)
            list << QStringLiteral("0x%1").arg(r.p1, 0, 16);
    }
    return list;
}

// The boot table's records as the writes a download must make.
QList<QByteArray> expectedBootWrites()
{
    // A record is a count byte, three address bytes and four bytes per word; a count of 0xFF ends
    // the table. Each record becomes one write with a three-byte header followed by its words.
    const QByteArray table = FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode);
    QList<QByteArray> writes;
    int at = 0;
    // The cast is needed because plain char may be signed, and 0xFF would then compare as -1.
    while (at < table.size() && quint8(table.at(at)) != 0xFF) {
        const int count = quint8(table.at(at));
        QByteArray w = table.mid(at + 1, 3);
        // The lowest bit of the address's top byte is merged into 0xE0; the other two bytes stay
        // as they are. Address 0x01AE00 thus becomes e1 ae 00.
        w[0] = char(0xE0 | (quint8(w.at(0)) & 1));
        writes << w + table.mid(at + 4, 4 * count);
        at += 4 + 4 * count;
    }
    return writes;
}

// Formats commands the way the chip's commandNames() does, so the two can be compared: the command
// number in decimal with two digits, then each parameter as six hex digits. A tune to 87.50 MHz
// reads "08 0155cc".
QStringList names(const QList<FMAdapter_ST7703::Command> &commands)
{
    QStringList list;
    for (const FMAdapter_ST7703::Command &c : commands) {
        QString line = QStringLiteral("%1").arg(c.command, 2, 10, QLatin1Char('0'));
        for (quint32 p : c.params)
            line += QStringLiteral(" %1").arg(p, 6, 16, QLatin1Char('0'));
        list << line;
    }
    return list;
}

// The argument order is field strength, multipath, adjacent channel, detuning, the order in which
// the validity rows list their numbers.
Figures figures(int s, int m, int a, int d)
{
    Figures f;
    f.fieldStrength = quint8(s);
    f.multipath = quint8(m);
    f.adjChannel = quint8(a);
    f.detuning = quint8(d);
    return f;
}

// Takes the same argument order as figures(), so a station and the figures expected from it can be
// written alike.
FakeTda7703Chip::Station station(int s, int m, int a, int d, bool stereo = false)
{
    FakeTda7703Chip::Station st;
    st.fieldStrength = quint8(s);
    st.multipath = quint8(m);
    st.adjChannel = quint8(a);
    st.detuning = quint8(d);
    st.stereo = stereo;
    return st;
}

// Records how many audio requests the main program had when each tune
// reached the chip.
class TuneWatchChip : public FakeTda7703Chip
{
public:
    // One entry per tune, in order. An entry of 1 means that the mute request had gone out before
    // the tune and the unmute had not.
    QList<int> requestsAtTune;
    bool write(const QByteArray &bytes) override
    {
        // The first three bytes address the chip's command area; 00 80 02 is the command word of a
        // tune with one parameter. The length is given explicitly because the literal contains
        // null bytes.
        if (bytes.startsWith(QByteArray("\xf1\x90\x00\x00\x80\x02", 6)))
            requestsAtTune << audioRequests().size();
        // The count is taken before the chip handles the bytes, and the write is passed on
        // unchanged, so the chip behaves like its base class.
        return FakeTda7703Chip::write(bytes);
    }
};

} // namespace

// QTest columns need registered types, and the macro has to stand at global scope, hence outside
// the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Figures)

class tst_FMAdapter_ST7703 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tableForms();
    void commandFrame_data();
    void commandFrame();
    void coefficientCommands();
    void tuneTransfers();
    void commands_data();
    void commands();

    void powerUp();
    void badSignatures();
    void readyPowerUpOnlyChangesBand();
    void secondPowerUpDownloadsAgain();
    void notReadyIgnoresTuning();

    void bandChange_data();
    void bandChange();
    void bandChangeAlignmentBounded();
    void seekStart_data();
    void seekStart();
    void averagedFigures_data();
    void averagedFigures();
    void fmValidity_data();
    void fmValidity();
    void amValidity_data();
    void amValidity();
    void areaCodes();
    void seekDebugText_data();
    void seekDebugText();
    void stationStates();
    void forceMono();
    void muteAroundTune();

private:
    // Defaults to area 4, so tests that name no area work with 87.50 to 108.00 MHz in 100 kHz
    // steps, or 530 to 1710 kHz in 10 kHz steps.
    void makeReady(FMAdapter::PowerUpType band = FMAdapter::POWERUP_FM, int area = 4);

    LogCapture m_log;
    FakeI2cBus *m_bus = nullptr;
    TuneWatchChip *m_chip = nullptr;
    FMAdapter_ST7703 *m_adapter = nullptr;
};

void tst_FMAdapter_ST7703::initTestCase()
{
    // Installed once for the whole run; init clears the captured lines before each test.
    m_log.install();
}

void tst_FMAdapter_ST7703::init()
{
    // The powerUp test leaves a FIFO here, and opening it for writing without a reader would
    // block, so it is removed before the plain file is made.
    QFile::remove(ZovPath(QLatin1String(kValuePath)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QLatin1String(kValuePath), ""));
    host()->received.clear();
    LogCapture::clear();
    m_bus = new FakeI2cBus;
    m_chip = new TuneWatchChip;
    // The chip gets the same boot table that the driver sends, so it can tell when the image is
    // complete.
    m_chip->setImage(FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode));
    // With two busy polls, every alignment takes three status reads: two busy and one done. That
    // is why "17" appears three times in a row in the expected lists.
    m_chip->setAlignBusyPolls(2);
    m_bus->attach(2, 0x61, m_chip);
    m_adapter = new FMAdapter_ST7703;
    m_adapter->initAdpater();
}

void tst_FMAdapter_ST7703::cleanup()
{
    // The adapter goes first because its timers may still use the bus; the chip goes last because
    // the bus has it attached.
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

// Powers up, then sets the area, then clears the records. The area comes after the ready signal
// because setting it sends the whole band-change sequence, which needs a running chip.
void tst_FMAdapter_ST7703::makeReady(FMAdapter::PowerUpType band, int area)
{
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(band);
    QVERIFY(ready.wait(10000));
    m_adapter->onSetLocation(area);
    m_bus->clearTranscript();
    m_chip->clearCommands();
    m_chip->requestsAtTune.clear();
    // The band change may have left events with the host; tests that compare audio requests need
    // an empty start.
    host()->received.clear();
}

// The data files: boot table 94 records (1939 words, 8133 bytes, the first
// one word at 0x1AE00), front-end tables of eight values, coefficient tables
// of 120 (135 values) and 10 records (14 values) in X and Y memory.
void tst_FMAdapter_ST7703::tableForms()
{
    const QByteArray boot = FMAdapter_ST7703::table(FMAdapter_ST7703::BootCode);
    // The size follows from the format: 94 records x 4 header bytes + 1939 words x 4 bytes + 1 end
    // byte = 8133.
    QCOMPARE(boot.size(), 8133);
    QCOMPARE(quint8(boot.at(boot.size() - 1)), quint8(255));
    const QList<QByteArray> writes = expectedBootWrites();
    QCOMPARE(writes.size(), 94);
    QCOMPARE(writes.first().toHex(), QByteArray("e1ae00") + boot.mid(4, 4).toHex());
    int words = 0;
    for (const QByteArray &w : writes) {
        // No record holds more than 32 words, so the longest write is 3 + 128 = 131 bytes.
        QVERIFY(w.size() <= 3 + 4 * 32);
        words += (w.size() - 3) / 4;
    }
    QCOMPARE(words, 1939);
    // Eight values of three bytes each, twice what one front-end command carries; the driver sends
    // them in two commands of four.
    QCOMPARE(FMAdapter_ST7703::table(FMAdapter_ST7703::FmFrontEnd).size(), 24);
    QCOMPARE(FMAdapter_ST7703::table(FMAdapter_ST7703::AmFrontEnd).size(), 24);

    struct Row {
        FMAdapter_ST7703::Table table;
        int records, values;
    };
    for (const Row &row : { Row{ FMAdapter_ST7703::FmCoefficients, 120, 135 },
                            Row{ FMAdapter_ST7703::AmCoefficients, 10, 14 } }) {
        const QByteArray t = FMAdapter_ST7703::table(row.table);
        int at = 0, records = 0, values = 0;
        while (quint8(t.at(at)) != 0xFF) {
            const quint32 address = (quint32(quint8(t.at(at + 1))) << 16) | (quint32(quint8(t.at(at + 2))) << 8)
                    | quint8(t.at(at + 3));
            // The whole record, not just its first address, must lie in the X or Y range, because
            // the driver chooses the command from the address.
            QVERIFY(address >= 0x1A000 && address + quint8(t.at(at)) <= 0x1C000);
            ++records;
            values += quint8(t.at(at));
            at += 4 + 4 * quint8(t.at(at));
        }
        // The end mark must be the last byte, with nothing after it.
        QCOMPARE(at + 1, t.size());
        QCOMPARE(records, row.records);
        QCOMPARE(values, row.values);
    }
}

void tst_FMAdapter_ST7703::commandFrame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<quint32>>("params");
    QTest::addColumn<QByteArray>("frame");

    // The first word is the command shifted left by 12 bits plus the number of words that follow:
    // 8 << 12 | 2 = 0x008002, for one parameter and the checksum. The checksum is the sum of the
    // words before it: 0x008002 + 0x0155CC = 0x01D5CE.
    QTest::newRow("tune 87.50 MHz") << 8 << QList<quint32>({ 87500 }) << QByteArray("0080020155cc01d5ce");
    QTest::newRow("tune 531 kHz") << 8 << QList<quint32>({ 531 }) << QByteArray("008002000213008215");
    // Without parameters the checksum is the one word that follows, so the count is 1 and the
    // checksum equals the command word.
    QTest::newRow("read TDSR, no parameter") << 17 << QList<quint32>() << QByteArray("011001011001");
    QTest::newRow("tenth seek status read") << 24 << QList<quint32>({ 1 }) << QByteArray("018002000001018003");
    QTest::newRow("DSP mode 1") << 4 << QList<quint32>({ 0x1A006, 1 }) << QByteArray("00400301a00600000101e00a");
    QTest::newRow("front end from 15") << 9 << QList<quint32>({ 15, 0 }) << QByteArray("00900300000f000000009012");
    // A downward step is negative: -100 in 24-bit two's complement is 0xFFFF9C. The sum 0x1014F9E
    // is cut to 24 bits, giving 0x014F9E.
    QTest::newRow("seek down 100 kHz") << 21 << QList<quint32>({ 0xFFFF9C }) << QByteArray("015002ffff9c014f9e");
    QTest::newRow("seek end") << 23 << QList<quint32>({ 3 }) << QByteArray("017002000003017005");
    QTest::newRow("band FM") << 10 << QList<quint32>({ 1, 87500, 108000 })
                             << QByteArray("00a0040000010155cc01a5e0039bb1");
    // 0x003004 + 0x01C000 + 2 x 0xFFFFFF exceeds 24 bits; each 0xFFFFFF acts as -1, so the
    // checksum is 0x01F004 - 2 = 0x01F002.
    QTest::newRow("memory write, checksum wraps at 24 bits")
            << 3 << QList<quint32>({ 0x1C000, 0xFFFFFF, 0xFFFFFF }) << QByteArray("00300401c000ffffffffffff01f002");
    QTest::newRow("forced mono") << 5 << QList<quint32>({ 0x1B05D, 0x7FFFFF })
                                 << QByteArray("00500301b05d7fffff82005f");
    // Bit 24 of the parameter is dropped before the sum is taken, so both the parameter and the
    // checksum are built from 1.
    QTest::newRow("parameter above 24 bits cut") << 11 << QList<quint32>({ 0x1000001 })
                                                 << QByteArray("00b00200000100b003");
}

void tst_FMAdapter_ST7703::commandFrame()
{
    QFETCH(int, command);
    QFETCH(QList<quint32>, params);
    QFETCH(QByteArray, frame);
    QCOMPARE(FMAdapter_ST7703::commandFrame(command, params).toHex(), frame);
}

// X and Y memory take at most seven values per command; other memory one
// command 3 per value; nothing above 0x1FFFF; a cut record ends the table.
void tst_FMAdapter_ST7703::coefficientCommands()
{
    // Each record tests one rule: nine values that need splitting, a Y record with more than 24
    // bits in a value, a record at the top of memory, one above the limit, and one that promises
    // five values but has only one.
    const QByteArray table = QByteArray::fromHex("0901a100" "00000001000000020000000300000004000000050000000600000007"
                                                 "0000000800000009"
                                                 "0201b010" "123456780000ffff"
                                                 "0201fffe" "aabbccdd11223344"
                                                 "01020000" "00000001"
                                                 "0501a000" "00000001"
                                                 "ff");
    // The nine values split into seven and two, and the second address is 0x1A100 + 7, so
    // addresses count values and not bytes. X and Y values keep their low 24 bits (12345678
    // becomes 345678). Command 3 keeps all 32 bits as two overlapping parameters: aabbccdd becomes
    // aabbcc and bbccdd.
    QCOMPARE(names(FMAdapter_ST7703::coefficientCommands(table)),
             QStringList({ "04 01a100 000001 000002 000003 000004 000005 000006 000007",
                           "04 01a107 000008 000009", "05 01b010 345678 00ffff",
                           "03 01fffe aabbcc bbccdd", "03 01ffff 112233 223344" }));

    // The real tables: 118 single values and two records cut in two (FM),
    // eight single values and two short records (AM).
    const QList<FMAdapter_ST7703::Command> fm =
            FMAdapter_ST7703::coefficientCommands(FMAdapter_ST7703::table(FMAdapter_ST7703::FmCoefficients));
    // 118 single-value commands plus two records sent in two parts each: 118 + 4 = 122.
    QCOMPARE(fm.size(), 122);
    int values = 0;
    for (const FMAdapter_ST7703::Command &c : fm) {
        QVERIFY(c.command == 4 || c.command == 5);
        // The first parameter is the address, so two to eight parameters mean one to seven values.
        QVERIFY(c.params.size() >= 2 && c.params.size() <= 8);
        values += c.params.size() - 1;
    }
    QCOMPARE(values, 135);
    QCOMPARE(FMAdapter_ST7703::coefficientCommands(FMAdapter_ST7703::table(FMAdapter_ST7703::AmCoefficients)).size(),
             10);
}

// A tune on the wire: the command write, the reply address, 100 us, the
// status word.
void tst_FMAdapter_ST7703::tuneTransfers()
{
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    // The tune is f19000, then the frame: 0x008002, 98100 kHz as 0x017F34, and the checksum
    // 0x01FF36. The adapter takes FM frequencies in units of 10 kHz, so 9810 is multiplied by ten
    // on the way.
    QCOMPARE(m_bus->transcript(),
             QStringList({ "W 61 f19000008002017f3401ff36", "W 61 71900a", "R 61 000800" }));
    const QList<FakeI2cTransfer> t = m_bus->transfers();
    QCOMPARE(m_chip->checksumErrors(), 0);
    QCOMPARE(m_chip->tunedKHz(), quint32(98100));
    QVERIFY(t.at(2).msecs >= t.at(1).msecs);
}

void tst_FMAdapter_ST7703::commands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("commands");

    // FM frequencies are scaled by ten to kHz (8750 becomes 87500 = 0x0155CC), while the AM setter
    // below sends its kHz value as it is (531 = 0x213).
    QTest::newRow("tune FM 87.50 MHz") << Operation([](FMAdapter_ST7703 &a) { a.onSetFMFrequency(8750); })
                                       << QStringList("08 0155cc");
    QTest::newRow("tune 531 kHz") << Operation([](FMAdapter_ST7703 &a) { a.onSetAMFrequency(531); })
                                  << QStringList("08 000213");
    // FM quality is read five times before the single stereo read; in AM it is three times, as
    // stationStates shows.
    QTest::newRow("station states FM: five quality reads, stereo")
            << Operation([](FMAdapter_ST7703 &a) {
                   bool valid = false, stereo = false;
                   a.onGetStationStates(valid, stereo);
               })
            << QStringList({ "01 01a03e 000002", "01 01a03e 000002", "01 01a03e 000002", "01 01a03e 000002",
                             "01 01a03e 000002", "01 01a0fa 000001" });
    // The requested frequency is not sent: the chip moves on by itself, and the command just tells
    // it to take the next step.
    QTest::newRow("next seek step") << Operation([](FMAdapter_ST7703 &a) { a.onSearchFMStation(9820); })
                                    << QStringList("23 000001");
    // The search for 98.10 MHz upwards tunes to 98.00 first (0x17ED0 = 98000), so that the first
    // step lands on the requested channel. The second end request finds no seek running and sends
    // nothing.
    QTest::newRow("seek ends once") << Operation([](FMAdapter_ST7703 &a) {
        a.onStartSearch(9810, 1);
        a.onEndSearch();
        a.onEndSearch();
    }) << QStringList({ "08 017ed0", "21 000064", "23 000003" });
    // Directions 0 and 2 start no seek, so the end request after them has nothing to end. Local
    // mode is kept in the driver, and muting goes to the host, so neither reaches the chip.
    QTest::newRow("nothing sent") << Operation([](FMAdapter_ST7703 &a) {
        a.onSetLocMode(true);
        a.onRecvProtocol(QByteArray::fromHex("0102"));
        a.onStartSearch(9810, 0);
        a.onStartSearch(9810, 2);
        a.onEndSearch();
        QVERIFY(!a.checkRadioErrorState());
        a.onSetMute(true);
    }) << QStringList();
}

void tst_FMAdapter_ST7703::commands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, commands);
    makeReady();
    operation(*m_adapter);
    // The whole list is compared, so an extra command fails the row just as a missing one does.
    QCOMPARE(m_chip->commandNames(), commands);
    QCOMPARE(m_chip->checksumErrors(), 0);
}

void tst_FMAdapter_ST7703::powerUp()
{
    // The reset line's value file as a FIFO: each write comes out in order.
    const QByteArray valuePath = ZovPathNative(QLatin1String(kValuePath));
    QFile::remove(QString::fromLocal8Bit(valuePath));
    QCOMPARE(::mkfifo(valuePath.constData(), 0600), 0);
    // The reader is opened before power-up so that the driver's open for writing does not block;
    // O_NONBLOCK lets this open return without a writer.
    const int fifo = ::open(valuePath.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fifo >= 0);

    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    LogCapture::clear();
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    // Nothing reaches the bus inside the call itself; the sequence begins when the reset timer
    // fires.
    QCOMPARE(m_adapter->powerState(), 0);
    QVERIFY(m_bus->transcript().isEmpty());
    QVERIFY(ready.wait(10000));
    const qint64 readyAt = m_bus->msecsNow();
    QTest::qWait(400);   // the timer stopped: no second signal
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_FM));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(m_adapter->powerState(), 0x3F);

    char values[16] = {};
    const ssize_t got = ::read(fifo, values, sizeof values);
    ::close(fifo);
    // Low then high, each digit followed by a null byte. Splitting the literal keeps "\0" and "1"
    // from merging into one octal escape.
    QCOMPARE(QByteArray(values, int(got)), QByteArray("0\0" "1\0", 4));

    QCOMPARE(LogCapture::lines(),
             QStringList({ kSignatureLine, "ST7703 VCO FE ALIGN", "ST7703 Wait VCO FE ALIGN",
                           "ST7703 Wait VCO FE ALIGN", "ST7703 Wait VCO FE ALIGN", "ST7703 VCO IR ALIGN",
                           "RADIO_FLAG_WAIT_IR_ALIGN_DONE: 3" }));

    // The image in 94 writes, then the signature, then the stages.
    QCOMPARE(m_chip->bootWrites(), expectedBootWrites());
    QVERIFY(m_chip->imageComplete());
    QCOMPARE(m_chip->downloads(), 1);
    const QByteArray fe = FMAdapter_ST7703::table(FMAdapter_ST7703::FmFrontEnd).toHex();
    // Each value is six hex digits. The first four values fill registers 0 to 3 and the next four
    // registers 4 to 7.
    const QString regs1 = QString::fromLatin1(fe.mid(0, 6) + ' ' + fe.mid(6, 6) + ' ' + fe.mid(12, 6) + ' ' + fe.mid(18, 6));
    const QString regs2 = QString::fromLatin1(fe.mid(24, 6) + ' ' + fe.mid(30, 6) + ' ' + fe.mid(36, 6) + ' ' + fe.mid(42, 6));
    // The stages in order: DSP mode 1, front-end alignment and its polls, the front-end registers,
    // IR alignment and its polls, then DSP mode back to 0. The band and its coefficients are
    // absent; they are sent when the area is set.
    QCOMPARE(m_chip->commandNames(),
             QStringList({ "04 01a006 000001", "12 000002", "17", "17", "17", "09 000000 " + regs1,
                           "09 000004 " + regs2, "09 00000f 000000", "25 000003", "17", "17", "17",
                           "04 01a006 000000" }));
    QCOMPARE(m_chip->checksumErrors(), 0);

    const QList<FakeI2cTransfer> t = m_bus->transfers();
    // The image takes transfers 0 to 93, so transfer 94 is the write of the signature address and
    // 95 the reply.
    const int boot = 94;
    QCOMPARE(t.at(boot).bytes.toHex(), QByteArray("01900a"));
    QCOMPARE(t.at(boot + 1).bytes.toHex(), QByteArray("affe4200"));
    // Finds the first transfer with these bytes, or -1. The ordering check below rejects -1
    // because each position must be greater than the one before.
    auto at = [&t](const QByteArray &hex, int from = 0) {
        for (int i = from; i < t.size(); ++i) {
            if (t.at(i).bytes.toHex() == hex)
                return i;
        }
        return -1;
    };
    const int dsp = at("f1900000400301a00600000101e00a");
    const int align = at("f19000" + FMAdapter_ST7703::commandFrame(12, { 2 }).toHex());
    const int firstPoll = at("f19000011001011001");
    QVERIFY(dsp > boot && align > dsp && firstPoll > align);
    // 1000 ms in reset, 200 ms to the image, 10 ms to the signature, 10 ms to
    // the FE alignment (5 ms inside it), 300 ms to its first poll. Timers
    // may fire up to 5 % early.
    auto gap = [&t](int from, int to) { return t.at(to).msecs - t.at(from).msecs; };
    // 1000 + 200 ms less 5 % is 1140 ms; the limit leaves a little more room.
    QVERIFY2(t.at(0).msecs - start >= 1130, qPrintable(QString::number(t.at(0).msecs - start)));
    QVERIFY2(gap(boot - 1, boot) >= 10, qPrintable(QString::number(gap(boot - 1, boot))));
    QVERIFY2(gap(boot, dsp) >= 9, qPrintable(QString::number(gap(boot, dsp))));
    QVERIFY2(gap(dsp, align) >= 5, qPrintable(QString::number(gap(dsp, align))));
    // 300 ms less 5 % is 285 ms.
    QVERIFY2(gap(align, firstPoll) >= 285, qPrintable(QString::number(gap(align, firstPoll))));
    QVERIFY2(readyAt - start >= 1450, qPrintable(QString::number(readyAt - start)));
}

// Four wrong signatures, one per 200 ms, each after a whole download.
void tst_FMAdapter_ST7703::badSignatures()
{
    // The last byte differs from the good signature, so a check of just the first bytes would not
    // pass this test.
    m_chip->setSignature(QByteArray::fromHex("AFFE4201"));
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    QSignalSpy failed(m_adapter, &FMAdapter::powerupFailed);
    const qint64 start = m_bus->msecsNow();
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    QVERIFY(failed.wait(10000));
    QVERIFY2(m_bus->msecsNow() - start >= 1650, qPrintable(QString::number(m_bus->msecsNow() - start)));
    // Longer than two more retry periods, which shows that the driver has given up and will not
    // signal failure again.
    QTest::qWait(500);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
    // A failed power-up also drops the requested band, so later calls find the adapter unpowered.
    QCOMPARE(m_adapter->poweredBand(), 0);
    QCOMPARE(m_adapter->powerState(), 0);
    QCOMPARE(m_chip->downloads(), 4);
    QCOMPARE(LogCapture::count("Read 7708 Init Sucess data: AFFE4201  RadioType: 9"), 4);
    // No command may be sent to a chip whose signature was not accepted.
    QVERIFY(m_chip->commandNames().isEmpty());

    // The count starts again: a good chip then comes up.
    m_chip->setSignature(QByteArray());
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    // Four failed downloads and one good one. If the failure count were not reset, a later bad
    // signature would end the attempts early.
    QCOMPARE(m_chip->downloads(), 5);
}

void tst_FMAdapter_ST7703::readyPowerUpOnlyChangesBand()
{
    makeReady();
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    // On a running chip, powerUp just changes the remembered band and signals at once, inside the
    // call. The chip's own band follows with the next onSetLocation, so a caller needs both.
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).toInt(), int(FMAdapter::POWERUP_AM));
    QCOMPARE(m_adapter->poweredBand(), int(FMAdapter::POWERUP_AM));
    QVERIFY(m_bus->transcript().isEmpty());
    QCOMPARE(m_chip->downloads(), 1);
}

// powerDown puts the chip in standby; the next power-up sends the whole
// image again from its first record.
void tst_FMAdapter_ST7703::secondPowerUpDownloadsAgain()
{
    makeReady();
    m_adapter->powerDown();
    // Standby is a single byte, not a framed command, so it has no checksum and is not followed by
    // a status read.
    QCOMPARE(m_bus->transcript(), QStringList("W 61 11"));
    QCOMPARE(m_chip->standbys(), 1);
    QCOMPARE(m_adapter->powerState(), 0);
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    // The chip is not assumed to keep its program in standby: the count goes from one to two.
    QCOMPARE(m_chip->downloads(), 2);
    QCOMPARE(m_chip->bootWrites(), expectedBootWrites());
}

void tst_FMAdapter_ST7703::notReadyIgnoresTuning()
{
    // Both start as true so that a refused call that still wrote to them would show.
    bool valid = true, stereo = true;
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    m_adapter->onSetFMFrequency(9810);
    m_adapter->onSetAMFrequency(999);
    m_adapter->onSearchFMStation(9810);
    m_adapter->onSearchAMStation(999);
    m_adapter->onStartSearch(9810, 1);   // no band: remembered only
    QVERIFY(m_bus->transcript().isEmpty());
    QVERIFY(valid && stereo);
    // The ignored tunes must not ask for a mute either, since no unmute would follow.
    QVERIFY(audioRequests().isEmpty());
}

void tst_FMAdapter_ST7703::bandChange_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("area");
    QTest::addColumn<QStringList>("head");   // DSP mode, band
    QTest::addColumn<QStringList>("tail");   // after the front end: IR type, ..., tune, dissipation
    QTest::addColumn<int>("minMs");

    // The sequence tunes to 87.50 MHz (0x0155CC) even in area 3, whose band starts at 76 MHz.
    const QStringList fmTail = { "25 000002", "17", "17", "17", "11 000001", "08 0155cc", "26 000001 000004",
                                 "26 000000" };
    QTest::newRow("FM area 4") << 1 << 4 << QStringList({ "04 01a006 000001", "10 000001 0155cc 01a5e0" }) << fmTail
                               << 155;
    // The band limits are sent in kHz: 0x0128E0 = 76000 and 0x015F90 = 90000.
    QTest::newRow("FM area 3, 76 to 90 MHz") << 1 << 3
                                            << QStringList({ "04 01a006 000001", "10 000001 0128e0 015f90" })
                                            << fmTail << 155;
    // The AM sequence tunes to 531 kHz (0x213) in every area, and its IR alignment has type 1
    // where FM has 2.
    const QStringList amTail = { "25 000001", "17", "17", "17", "11 000001", "08 000213", "26 00000a" };
    // Area codes 3, 2, 4, 0, 1: DSP mode 2 for codes 2 and 4, band 3 for 0 and 1.
    QTest::newRow("AM area 1 (code 3)") << 2 << 1 << QStringList({ "04 01a006 000003", "10 000002 00020a 000654" })
                                        << amTail << 55;
    QTest::newRow("AM area 2 (code 2)") << 2 << 2 << QStringList({ "04 01a006 000002", "10 000002 00020a 000654" })
                                        << amTail << 55;
    // The limits vary by area: 0x20A to 0x6AE is 522 to 1710 kHz here, while codes 3 and 2 end at
    // 0x654 = 1620 kHz.
    QTest::newRow("AM area 3 (code 4)") << 2 << 3 << QStringList({ "04 01a006 000002", "10 000002 00020a 0006ae" })
                                        << amTail << 55;
    QTest::newRow("AM area 4 (code 0)") << 2 << 4 << QStringList({ "04 01a006 000003", "10 000003 000212 0006ae" })
                                        << amTail << 55;
    QTest::newRow("AM area 8 (code 1)") << 2 << 8 << QStringList({ "04 01a006 000003", "10 000003 000208 000654" })
                                        << amTail << 55;
}

void tst_FMAdapter_ST7703::bandChange()
{
    QFETCH(int, band);
    QFETCH(int, area);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);
    QFETCH(int, minMs);
    // makeReady has already set area 4, so the rows for area 4 also show that setting the same
    // area again repeats the full sequence.
    makeReady(FMAdapter::PowerUpType(band));
    const qint64 start = m_bus->msecsNow();
    // The call blocks until the band change is complete, so it can be timed directly and the
    // commands compared without waiting.
    m_adapter->onSetLocation(area);
    QVERIFY2(m_bus->msecsNow() - start >= minMs, qPrintable(QString::number(m_bus->msecsNow() - start)));

    const bool fm = band == 1;
    const QByteArray fe = FMAdapter_ST7703::table(fm ? FMAdapter_ST7703::FmFrontEnd : FMAdapter_ST7703::AmFrontEnd)
                                  .toHex();
    QStringList expected = head;
    QString regs1 = "09 000000", regs2 = "09 000004";
    for (int i = 0; i < 4; ++i) {
        // Four values of six digits each; the second group starts at digit 24.
        regs1 += ' ' + QString::fromLatin1(fe.mid(6 * i, 6));
        regs2 += ' ' + QString::fromLatin1(fe.mid(24 + 6 * i, 6));
    }
    // The coefficients come last, after the tune.
    expected << regs1 << regs2 << "09 00000f 000000" << tail
             << names(FMAdapter_ST7703::coefficientCommands(
                        FMAdapter_ST7703::table(fm ? FMAdapter_ST7703::FmCoefficients : FMAdapter_ST7703::AmCoefficients)));
    QCOMPARE(m_chip->commandNames(), expected);
    QCOMPARE(m_chip->checksumErrors(), 0);
    // The mode is the last digit of the first expected command. It stays in memory, whereas the
    // power-up sequence ends by setting it to 0.
    QCOMPARE(m_chip->memory(0x1A006), quint32(head.first().right(1).toUInt()));
}

// A chip whose IR alignment never ends: 1000 polls, a warning, and the band
// change goes on.
void tst_FMAdapter_ST7703::bandChangeAlignmentBounded()
{
    makeReady();
    // Set after makeReady, so that power-up finishes normally and just the band change meets the
    // endless alignment.
    m_chip->setAlignBusyPolls(100000);
    // Power-up and the first band change have polled already, so the limit is checked as a
    // difference.
    const int before = m_chip->statusPolls();
    QTest::ignoreMessage(QtWarningMsg, "ST7703 band change: IR alignment still busy after 1000 polls");
    m_adapter->onSetLocation(4);
    QCOMPARE(m_chip->statusPolls() - before, 1000);
    // The commands after the alignment are still sent, up to the tune to 87.50 MHz, so a stuck
    // alignment does not leave the sequence half done.
    QVERIFY(m_chip->commandNames().contains(QStringLiteral("11 000001")));
    QCOMPARE(m_chip->tunedKHz(), quint32(87500));
}

void tst_FMAdapter_ST7703::seekStart_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("pending");

    // Area 4: FM 87.50 to 108.00 MHz by 100 kHz, AM 530 to 1710 kHz by 10.
    QTest::newRow("FM up at the band minimum starts at the maximum")
            << 1 << 8750 << 1 << QStringList({ "08 01a5e0", "21 000064" }) << 10800;
    QTest::newRow("FM down at the band maximum starts at the minimum")
            << 1 << 10800 << -1 << QStringList({ "08 0155cc", "21 ffff9c" }) << 8750;
    QTest::newRow("FM up") << 1 << 9810 << 1 << QStringList({ "08 017ed0", "21 000064" }) << 9800;
    // Going down, the step before 999 is 1009 (0x3F1); the step of -10 kHz is sent as 0xFFFFF6.
    QTest::newRow("AM down") << 2 << 999 << -1 << QStringList({ "08 0003f1", "21 fffff6" }) << 1009;
    QTest::newRow("AM up at the minimum") << 2 << 530 << 1 << QStringList({ "08 0006ae", "21 00000a" }) << 1710;
}

void tst_FMAdapter_ST7703::seekStart()
{
    QFETCH(int, band);
    QFETCH(int, frequency);
    QFETCH(int, direction);
    QFETCH(QStringList, commands);
    QFETCH(int, pending);
    makeReady(FMAdapter::PowerUpType(band));
    m_adapter->onStartSearch(quint16(frequency), direction);
    QCOMPARE(m_chip->commandNames(), commands);
    // The timer is found by its object name. It polls the seek every 50 ms and is running as soon
    // as the search starts.
    QTimer *seekTimer = m_adapter->findChild<QTimer *>(QStringLiteral("seekTimer"));
    QVERIFY(seekTimer->isActive());
    QCOMPARE(seekTimer->interval(), 50);
    // The chip took its first step from the start, wrapping at the edge.
    const bool fm = band == 1;
    QSignalSpy found(m_adapter, fm ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    QVERIFY(found.wait(5000));
    // The start is converted to kHz, the chip's unit, since FM values are in units of 10 kHz and
    // AM values already in kHz.
    const quint32 kHz = quint32(pending) * (fm ? 10 : 1);
    const qint64 stepped = qint64(kHz) + direction * (fm ? 100 : 10);
    // A step past one band edge continues at the other: 108000 + 100 becomes 87500, and 1710 + 10
    // becomes 530.
    const qint64 wrapped = stepped > (fm ? 108000 : 1710) ? (fm ? 87500 : 530)
                           : stepped < (fm ? 87500 : 530) ? (fm ? 108000 : 1710) : stepped;
    QCOMPARE(found.at(0).at(0).toInt(), int(fm ? wrapped / 10 : wrapped));
}

// Ten status reads per step (the tenth with 1); level, adjacent channel and
// detuning averaged, multipath the last read.
void tst_FMAdapter_ST7703::averagedFigures_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QList<int>>("result");   // frequency, valid, quality
    QTest::addColumn<QString>("text");

    // Level 200 to 209 averages 204.5, adjacent channel 14.5 and detuning 5.5; each is cut to a
    // whole number. The averaged level is also the quality passed with the signal.
    QTest::newRow("FM") << 1 << QList<int>({ 9820, 1, 204 })
                        << "Smeter:204/0\nDetuning:5/0\nMultipath:10/0\nAdjChannel:14/0\nGoodStation:1\nFrequency:9820\n";
    // The AM text has no multipath line.
    QTest::newRow("AM") << 2 << QList<int>({ 1009, 1, 204 })
                        << "Smeter:204/0\nDetuning:5/0\nAdjChannel:14/0\nGoodStation:1\nFrequency:1009\n";
}

void tst_FMAdapter_ST7703::averagedFigures()
{
    QFETCH(int, band);
    QFETCH(QList<int>, result);
    QFETCH(QString, text);
    makeReady(FMAdapter::PowerUpType(band));
    const bool fm = band == 1;
    m_adapter->onSetFMFrequency(fm ? 9810 : 999);
    m_adapter->onStartSearch(fm ? 9820 : 1009, 1);   // starts at 9810/999; the chip waits at the frequency
    // Drops the start-up commands, so that the list below holds the status reads of one step.
    m_chip->clearCommands();
    QList<FakeTda7703Chip::Station> readings;
    for (int i = 0; i < 10; ++i)
        readings << station(200 + i, 1 + i, 10 + i, i + 1);   // averages 204, 14, 5; multipath 10 last
    // Set after the search has started but before the event loop runs, so the first poll already
    // gets these readings.
    m_chip->setSeekReadings(readings);
    QSignalSpy found(m_adapter, fm ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    QVERIFY(found.wait(5000));
    QStringList reads;
    // The first nine reads carry 0 and the tenth 1, which marks the last read of the step.
    for (int i = 0; i < 9; ++i)
        reads << QStringLiteral("24 000000");
    reads << QStringLiteral("24 000001");
    QCOMPARE(m_chip->commandNames(), reads);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), result.at(0));
    QCOMPARE(found.at(0).at(1).toBool(), bool(result.at(1)));
    QCOMPARE(found.at(0).at(2).toInt(), result.at(2));
    QCOMPARE(m_adapter->getSeekDebugString(), text);
}

void tst_FMAdapter_ST7703::fmValidity_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<Figures>("in");   // s, m, a, d
    QTest::addColumn<bool>("valid");

    // s 210, a 40: c = 20 + 12 x 5 / 10 = 26; k = 10 + 25 + 3 = 38 is not
    // below c, so c stays 26.
    QTest::newRow("local s 210 m 5 a 40 d 3: c 26, not valid") << true << figures(210, 5, 40, 3) << false;
    // With c = 26 the figures fail local mode but pass distant mode, which accepts an adjacent
    // figure up to 45.
    QTest::newRow("distant, the same figures: valid") << false << figures(210, 5, 40, 3) << true;
    // a 60: c = 30 + 18 x 5 / 10 = 39; k = 10 + 15 + 3 = 28 < 39: c = 11.
    QTest::newRow("local s 210 m 5 a 60 d 3: c 11, valid") << true << figures(210, 5, 60, 3) << true;
    // s 215 is the top of the middle range: c = a x 0.5 = 45 (a x 0.6 above).
    QTest::newRow("distant s 215 a 91: c 45, valid") << false << figures(215, 0, 91, 0) << true;
    // s 204 is not eased: c = 60, k = 4 + 15 + 6 = 25: c 35.
    QTest::newRow("local s 204 a 60: c 35, not valid") << true << figures(204, 0, 60, 0) << false;
    // s above 215: c = a x 0.6; 220, a 50: c 30, k = 20 + 20 + 6 = 46 not below.
    QTest::newRow("local s 220 a 50: c 30, not valid") << true << figures(220, 0, 50, 0) << false;
    QTest::newRow("local s 220 a 80: c 48 - 31 = 17, valid") << true << figures(220, 0, 80, 1) << true;
    QTest::newRow("local a above 90: no margin") << true << figures(230, 0, 91, 0) << false;   // c 54
    // All four figures sit at the local limits: 198, 10, 25 and 6. The three rows after it each go
    // one past a limit: level 197, multipath 11, detuning 7.
    QTest::newRow("local s 198 takes a as it is") << true << figures(198, 10, 25, 6) << true;
    QTest::newRow("local s 197") << true << figures(197, 0, 0, 0) << false;
    QTest::newRow("local multipath 11") << true << figures(210, 11, 0, 0) << false;
    QTest::newRow("local detuning 7") << true << figures(210, 0, 0, 7) << false;
    // The distant limits are level 184, multipath 25, adjacent channel 45 and detuning 8; the rows
    // below each break one of them by one.
    QTest::newRow("distant at the limits") << false << figures(184, 25, 45, 8) << true;
    QTest::newRow("distant s 183") << false << figures(183, 0, 0, 0) << false;
    QTest::newRow("distant multipath 26") << false << figures(200, 26, 0, 0) << false;
    QTest::newRow("distant detuning 9") << false << figures(200, 0, 0, 9) << false;
    QTest::newRow("distant adjacent 46 at s 200") << false << figures(200, 0, 46, 0) << false;
}

void tst_FMAdapter_ST7703::fmValidity()
{
    QFETCH(bool, local);
    QFETCH(Figures, in);
    QFETCH(bool, valid);
    // The rule is a static function of the mode and the four figures, so it is tested without bus
    // traffic or power-up.
    QCOMPARE(FMAdapter_ST7703::fmChannelValid(local, in), valid);
}

void tst_FMAdapter_ST7703::amValidity_data()
{
    QTest::addColumn<Figures>("in");
    QTest::addColumn<bool>("valid");

    // Multipath and adjacent channel are at their highest value and still pass, so in AM just
    // field strength (at least 164) and detuning (at most 15) count.
    QTest::newRow("at the limits") << figures(164, 255, 255, 15) << true;
    QTest::newRow("field strength 163 never") << figures(163, 0, 0, 0) << false;
    QTest::newRow("detuning 16") << figures(255, 0, 0, 16) << false;
}

void tst_FMAdapter_ST7703::amValidity()
{
    QFETCH(Figures, in);
    QFETCH(bool, valid);
    QCOMPARE(FMAdapter_ST7703::amChannelValid(in), valid);
}

void tst_FMAdapter_ST7703::areaCodes()
{
    QList<int> codes;
    for (int area = 0; area <= 14; ++area)
        codes << FMAdapter_ST7703::zovRadioAreaToSTArea(area);
    // The position in the list is the area number. Areas 1 and 12 give 3, area 3 gives 4, areas 4
    // and 5 give 0, area 8 gives 1; the others, including 0, 13 and 14, give 2.
    QCOMPARE(codes, QList<int>({ 2, 3, 2, 4, 0, 0, 2, 2, 1, 2, 2, 2, 3, 2, 2 }));
}

void tst_FMAdapter_ST7703::seekDebugText_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("text");

    // 98.10 MHz: s 210, m 5, a 40, d 3 (the worked example).
    QTest::newRow("FM local") << 1 << true
                              << "Smeter:210/0\nDetuning:3/0\nMultipath:5/0\nAdjChannel:40/0\nGoodStation:0\n"
                                 "Frequency:9810\n";
    QTest::newRow("FM distant") << 1 << false
                                << "Smeter:210/0\nDetuning:3/0\nMultipath:5/0\nAdjChannel:40/0\nGoodStation:1\n"
                                   "Frequency:9810\n";
    // The station has multipath 5, but the AM text leaves that line out.
    QTest::newRow("AM") << 2 << false << "Smeter:170/0\nDetuning:9/0\nAdjChannel:0/0\nGoodStation:1\nFrequency:999\n";
}

void tst_FMAdapter_ST7703::seekDebugText()
{
    QFETCH(int, band);
    QFETCH(bool, local);
    QFETCH(QString, text);
    // Stations are keyed in kHz, so 98.10 MHz is 98100, unlike the adapter's 9810.
    m_chip->setStation(98100, station(210, 5, 40, 3));
    m_chip->setStation(999, station(170, 5, 0, 9));
    makeReady(FMAdapter::PowerUpType(band));
    m_adapter->onSetLocMode(!local);   // the last setting counts
    m_adapter->onSetLocMode(local);
    QSignalSpy found(m_adapter, band == 1 ? &FMAdapter::searchedFMStation : &FMAdapter::searchedAMStation);
    // The first step lands on the requested frequency, which is where the station was placed. Ten
    // equal readings average to themselves, so the text shows the station's own figures.
    m_adapter->onStartSearch(band == 1 ? 9810 : 999, 1);
    QVERIFY(found.wait(5000));
    QCOMPARE(m_adapter->getSeekDebugString(), text);
    QCOMPARE(m_adapter->getSeekDebugString(), text);   // rebuilt, not appended
}

void tst_FMAdapter_ST7703::stationStates()
{
    m_chip->setStation(98100, station(220, 3, 10, 2, true));
    m_chip->setStation(999, station(170, 0, 0, 5));
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    bool valid = false, stereo = false;
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid);
    QVERIFY(stereo);
    m_adapter->onSetFMFrequency(9820);
    // The return value says that the figures were read, not that a station is there: at 98.20 MHz
    // the call succeeds, with valid and stereo both false.
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(!valid);
    QVERIFY(!stereo);

    // AM: three reads of the AM figures.
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    // powerUp on a running chip sends nothing, so the area has to be set again to bring the chip
    // into AM before tuning.
    m_adapter->onSetLocation(4);
    m_adapter->onSetAMFrequency(999);
    m_chip->clearCommands();
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid);
    QCOMPARE(m_chip->commandNames(), QStringList({ "01 01a1c7 000002", "01 01a1c7 000002", "01 01a1c7 000002",
                                                    "01 01a0fa 000001" }));

    // While the seek timer runs: false, outputs untouched, nothing sent.
    m_adapter->onStartSearch(999, 1);
    m_chip->clearCommands();
    valid = stereo = true;
    // The running seek has the chip stepping through channels, so the caller keeps the values it
    // had before.
    QVERIFY(!m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(valid && stereo);
    QVERIFY(m_chip->commandNames().isEmpty());
}

// Mono writes 0x7FFFFF over the saved value; stereo puts the first saved
// value back, also after mono was asked twice.
void tst_FMAdapter_ST7703::forceMono()
{
    m_chip->setStation(98100, station(220, 3, 10, 2, true));
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    m_chip->clearCommands();
    m_adapter->onSetStereoMode(false);
    // The first read fetches the value that stereo will restore, so it has to come before the
    // write.
    QCOMPARE(m_chip->commandNames(), QStringList({ "02 01b05d 000001", "05 01b05d 7fffff", "02 01b05d 000001" }));
    QVERIFY(m_chip->mono());
    bool valid = false, stereo = true;
    QVERIFY(m_adapter->onGetStationStates(valid, stereo));
    QVERIFY(!stereo);
    // The memory now holds 0x7FFFFF. Saving it again here would lose the original value and leave
    // the radio in mono for good.
    m_adapter->onSetStereoMode(false);
    m_chip->clearCommands();
    m_adapter->onSetStereoMode(true);
    // The value restored is the one read before the first mono request, 0x2A0000.
    QCOMPARE(m_chip->commandNames(), QStringList("05 01b05d 2a0000"));
    QCOMPARE(m_chip->memory(0x1B05D), quint32(0x2A0000));
    // Nothing saved: stereo writes nothing; AM leaves the chip alone.
    m_chip->clearCommands();
    // Restoring used up the saved value, so a second stereo request has nothing to write.
    m_adapter->onSetStereoMode(true);
    m_adapter->powerUp(FMAdapter::POWERUP_AM);
    m_adapter->onSetStereoMode(false);
    QVERIFY(m_chip->commandNames().isEmpty());
}

// The main program mutes the radio around a tune; when muted already, the
// tune goes alone and the tune unmutes after.
void tst_FMAdapter_ST7703::muteAroundTune()
{
    makeReady();
    m_adapter->onSetFMFrequency(9810);
    QVERIFY(LogCapture::contains(QStringLiteral("TunerSetFreq 9810")));
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007" }));
    // One request had arrived when the tune reached the chip, so the mute comes before the tune
    // and the unmute after it.
    QCOMPARE(m_chip->requestsAtTune, QList<int>({ 1 }));

    host()->received.clear();
    m_chip->requestsAtTune.clear();
    m_adapter->onSetMute(true);
    QVERIFY(m_chip->commandNames().size() == 1);   // the tune before, nothing for the mute
    m_adapter->onSetFMFrequency(9820);
    // The mute request here comes from onSetMute and the unmute from the tune, which found the
    // radio muted and did not ask again.
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007" }));
    QCOMPARE(m_chip->requestsAtTune, QList<int>({ 1 }));
    m_adapter->onSetFMFrequency(9830);
    // The tune before ended the mute, so this one again sends its own pair.
    QCOMPARE(audioRequests(), QStringList({ "0x1006", "0x1007", "0x1006", "0x1007" }));
}

// host() depends on the main function made here running the tests under a TestHostApp.
ZOV_TEST_MAIN(tst_FMAdapter_ST7703)

#include "tst_FMAdapter_ST7703.moc"
