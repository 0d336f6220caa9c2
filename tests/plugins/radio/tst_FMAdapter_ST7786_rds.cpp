/*
 * Drives FMAdapter_ST7786 against a simulated TDA7786 on a fake I2C bus and checks both the RDS
 * groups it emits and the exact commands it sends. init() builds bus, chip, adapter and signal spy
 * afresh for every test and data row. Tests queue blocks on the chip, call the adapter's timer
 * slot by hand through tick(), and compare the signal arguments, which groups() turns into text.
 * Tests that need a powered-up receiver call makeReady() first. The command log is cleared before
 * the step under test, so comparisons see only what that step sent.
 */
#include "FMAdapter_ST7786.h"

#include "FakeTda7786Chip.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// The TDA7786's RDS side on the modelled chip: the block buffer read, the
// queue and the group assembler (one timer tick takes one block), the RDS
// set-up after tunes, and the alternative-frequency measurements.
namespace {

using Block = FakeTda7786Chip::Block;
using Blocks = QList<Block>;
using Operation = std::function<void(FMAdapter_ST7786 &)>;

// Group g: A 10gg, B 11gg, C 12gg, D 13gg.
Block blk(int position, int group, Block::Kind kind = Block::Good)
{
    // The value names its own origin: position 2 of group 1 is 0x1000 + 0x200 + 1 = 0x1201. A
    // mixed group in an expected result therefore shows which group each block came from.
    return Block{ position, quint16(0x1000 + 0x100 * position + group), kind };
}

Blocks group(int g)
{
    return { blk(0, g), blk(1, g), blk(2, g), blk(3, g) };
}

QString groupText(int g)
{
    // Must match the format of groups(), lower-case hex joined by single spaces. No fill character
    // is needed because every value is at least 0x1000 and so has four digits.
    return QStringLiteral("%1 %2 %3 %4").arg(0x1000 + g, 4, 16).arg(0x1100 + g, 4, 16).arg(0x1200 + g, 4, 16)
            .arg(0x1300 + g, 4, 16);
}

quint32 afKHz(int code)
{
    // A code counts 100 kHz steps from 87.50 MHz: code 10 gives 8750 + 100 = 8850 in units of 10
    // kHz, so 88500 kHz, which appears in the commands as 0159b4.
    return quint32(10 * (8750 + 10 * code));
}

} // namespace

// Needed to carry these types through QTest::addColumn and QFETCH. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Blocks)
Q_DECLARE_METATYPE(Operation)

class tst_FMAdapter_ST7786_rds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneGroupPerNextA();
    void assembler_data();
    void assembler();
    void overflowEmptiesQueue();
    void endlessMoreIsBounded();
    void timerDelivers();
    void setUpAgain_data();
    void setUpAgain();
    void seekStepStretchesOneTick();
    void enableAndAf();

    void betterAf_data();
    void betterAf();
    void sortAfList_data();
    void sortAfList();

private:
    void tick(int count = 1);
    void makeReady();
    QStringList groups() const;

    // All four are owned here, created in init() and deleted in cleanup().
    FakeI2cBus *m_bus = nullptr;
    FakeTda7786Chip *m_chip = nullptr;
    FMAdapter_ST7786 *m_adapter = nullptr;
    QSignalSpy *m_spy = nullptr;
};

void tst_FMAdapter_ST7786_rds::init()
{
    // The GPIO files are put in place before the adapter is constructed and initialised.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/direction"), ""));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio36/value"), ""));
    m_bus = new FakeI2cBus;
    m_chip = new FakeTda7786Chip;
    m_bus->attach(2, 0x61, m_chip);
    m_adapter = new FMAdapter_ST7786;
    m_adapter->initAdpater();
    // The spy is attached after initAdpater(), and the command log is cleared next, so neither
    // holds anything from the start-up.
    m_spy = new QSignalSpy(m_adapter, &FMAdapter::rdsDataRecvice);
    m_chip->clearCommands();
}

void tst_FMAdapter_ST7786_rds::cleanup()
{
    // Users go before what they use: the spy watches the adapter, the adapter talks over the bus,
    // and the bus has the chip attached. Resetting the pointers leaves nothing dangling if the
    // next init() stops at an early QVERIFY.
    delete m_spy;
    m_spy = nullptr;
    delete m_adapter;
    m_adapter = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

void tst_FMAdapter_ST7786_rds::tick(int count)
{
    // The slot is called by name through the meta-object. Adapter and test share a thread, so the
    // call is direct and its effects are visible when tick() returns. A failing QVERIFY leaves
    // only this helper, not the calling test.
    for (int i = 0; i < count; ++i)
        QVERIFY(QMetaObject::invokeMethod(m_adapter, "onRDSTimer"));
}

void tst_FMAdapter_ST7786_rds::makeReady()
{
    // The spy exists before powerUp() so that the signal cannot be missed; wait() then runs the
    // event loop until it arrives or ten seconds pass.
    QSignalSpy ready(m_adapter, &FMAdapter::powerupInited);
    // Registers the message as expected; Qt Test fails the test if it never comes.
    QTest::ignoreMessage(QtDebugMsg, "Read 7786 Init Sucess data: AFFE4200");
    m_adapter->powerUp(FMAdapter::POWERUP_FM);
    QVERIFY(ready.wait(10000));
    m_adapter->onSetLocation(2);
    m_chip->clearCommands();
}

QStringList tst_FMAdapter_ST7786_rds::groups() const
{
    QStringList list;
    for (const QList<QVariant> &args : *m_spy) {
        // One emission becomes one string. Zero fill matters here, as a missing block is sent as 0
        // and must read "0000".
        QStringList values;
        for (const QVariant &v : args)
            values << QStringLiteral("%1").arg(v.toUInt(), 4, 16, QLatin1Char('0'));
        list << values.join(' ');
    }
    return list;
}

void tst_FMAdapter_ST7786_rds::oneGroupPerNextA()
{
    // Ticks 1 to 4 take A to D of group 1, and only tick 5, which takes A of group 2, sends it.
    // Ticks 6 to 8 complete group 2, which stays unsent because no further A follows.
    m_chip->queueBlocks(group(1) + group(2));
    tick(4);
    QVERIFY(m_spy->isEmpty());
    tick();
    QCOMPARE(groups(), QStringList(groupText(1)));
    tick(3);
    QCOMPARE(groups().size(), 1);
    // The buffer was read once a tick; the first read took all eight blocks.
    QCOMPARE(m_chip->commandNames(), QVector<QString>(8, QStringLiteral("1b")).toList());
    QCOMPARE(m_chip->blocksHandedOver(), 8);
}

void tst_FMAdapter_ST7786_rds::assembler_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("bad C sent as 0, D kept")
            << (Blocks{ blk(0, 1), blk(1, 1), blk(2, 1, Block::Bad), blk(3, 1) } + group(2))
            << QStringList("1001 1101 0000 1301");
    // The closing A would send a group if one were held, so silence proves that nothing was
    // collected.
    QTest::newRow("all bad: nothing")
            << (Blocks{ blk(0, 1, Block::Bad), blk(1, 1, Block::Bad), blk(2, 1, Block::Bad), blk(3, 1, Block::Bad),
                        blk(0, 2) })
            << QStringList();
    // C of group 2 sends group 1 before it is stored. A and B were not replaced, so the next group
    // goes out with 1001 and 1101.
    QTest::newRow("lost A and B keep earlier values")
            << (group(1) + Blocks{ blk(2, 2), blk(3, 2), blk(0, 3) })
            << QStringList({ groupText(1), "1001 1101 1202 1302" });
    // Values are not cleared after sending: A, B and D are overwritten by group 2, while C is
    // still 1201 when A of group 3 arrives.
    QTest::newRow("missing C keeps earlier C")
            << (group(1) + Blocks{ blk(0, 2), blk(1, 2), blk(3, 2), blk(0, 3) })
            << QStringList({ groupText(1), "1002 1102 1201 1302" });
    QTest::newRow("bad D drops the group")
            << (Blocks{ blk(0, 1), blk(1, 1), blk(2, 1), blk(3, 1, Block::Bad) } + Blocks{ blk(0, 2) })
            << QStringList();
    QTest::newRow("D with a bad status drops the group")
            << (Blocks{ blk(0, 1), blk(1, 1), blk(2, 1), blk(3, 1, Block::BadStatus) } + Blocks{ blk(0, 2) })
            << QStringList();
    QTest::newRow("C not flagged correct sent as 0")
            << (Blocks{ blk(0, 1), blk(1, 1), blk(2, 1, Block::Unflagged), blk(3, 1) } + group(2))
            << QStringList("1001 1101 0000 1301");
    // D of group 2 overwrites 1301 in the group still being held, so a single mixed group goes out
    // at the next A.
    QTest::newRow("D never starts a group")
            << (group(1) + Blocks{ blk(3, 2), blk(0, 3) })
            << QStringList("1001 1101 1201 1302");
    // B of group 2 is enough to send group 1; it need not be an A.
    QTest::newRow("first block after a loss sends the group")
            << (group(1) + Blocks{ blk(1, 2) })
            << QStringList(groupText(1));
    // Group 1 is sent before B of group 2 can replace 1101. The bad A leaves 1001 in place, and
    // the second group goes out with it.
    QTest::newRow("bad A clears the flags, values stay")
            << (group(1) + Blocks{ blk(0, 2, Block::Bad), blk(1, 2), blk(2, 2), blk(3, 2), blk(0, 3) })
            << QStringList({ groupText(1), "1001 1102 1202 1302" });
    // C arrives after the flags were cleared, and that alone makes the next A send. B and D were
    // never received and show 0000.
    QTest::newRow("bad B clears the flags")
            << (Blocks{ blk(0, 1), blk(1, 1, Block::Bad), blk(2, 1), blk(0, 2) })
            << QStringList("1001 0000 1201 0000");
}

void tst_FMAdapter_ST7786_rds::assembler()
{
    QFETCH(Blocks, blocks);
    QFETCH(QStringList, emitted);
    m_chip->queueBlocks(blocks);
    // One tick for each block and two on an empty queue, which must not send anything more.
    tick(blocks.size() + 2);
    QCOMPARE(groups(), emitted);
}

void tst_FMAdapter_ST7786_rds::overflowEmptiesQueue()
{
    // 30 blocks, 14 a reply: the second reply would overflow the queue of 25,
    // which is emptied; the "more waiting" flag makes the third read.
    Blocks blocks;
    // Seven groups make 28 blocks, and A and B of group 7 bring them to 30. The replies hold 14,
    // 14 and 2 blocks; the second starts with C of group 3.
    for (int g = 0; g < 7; ++g)
        blocks += group(g);
    blocks += Blocks{ blk(0, 7), blk(1, 7) };
    m_chip->queueBlocks(blocks);
    tick();
    QCOMPARE(m_chip->commandNames(), QVector<QString>(3, QStringLiteral("1b")).toList());
    QCOMPARE(m_chip->bufferedBlocks(), 0);
    // 16 blocks survive the overflow and the first tick took one, so 16 more ticks drain the
    // queue. A of group 7 is what sends group 6.
    tick(16);
    // Blocks 1 to 14 are lost: the first group out has only C and D of group 3.
    QCOMPARE(groups(), QStringList({ "0000 0000 1203 1303", groupText(4), groupText(5), groupText(6) }));
}

void tst_FMAdapter_ST7786_rds::endlessMoreIsBounded()
{
    // A chip that keeps saying "more waiting" (here: one block a reply out of
    // many) holds the GUI thread for at most eight reads a tick.
    Blocks blocks;
    for (int g = 0; g < 10; ++g)
        blocks += group(g);
    m_chip->setBlocksPerReply(1);
    m_chip->queueBlocks(blocks);
    tick();
    QCOMPARE(m_chip->commandNames().size(), 8);
    // Eight reads less one block taken leave 7 queued, and eight more make 15, so the queue of 25
    // does not overflow here.
    tick();
    QCOMPARE(m_chip->commandNames().size(), 16);
    QCOMPARE(m_chip->blocksHandedOver(), 16);
}

void tst_FMAdapter_ST7786_rds::timerDelivers()
{
    m_chip->queueBlocks(group(1) + group(2));
    m_adapter->onSetRDSEnable(true);
    // Here the adapter's own timer does the work while wait() runs the event loop. Group 2 has no
    // following A, so only group 1 can come out.
    QVERIFY(m_spy->wait(5000));
    QCOMPARE(groups(), QStringList(groupText(1)));
    m_adapter->onSetRDSEnable(false);
    QVERIFY(!m_adapter->findChild<QTimer *>(QStringLiteral("rdsTimer"))->isActive());
}

void tst_FMAdapter_ST7786_rds::setUpAgain_data()
{
    // The operation is stored as a callable, so one test body can serve all three kinds of tuning.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("commands");   // what the operation sent
    QTest::addColumn<QStringList>("emitted");

    // The two commands of an RDS set-up, expected after an FM tune and an AF switch but not after
    // an AM tune.
    const QStringList setUp = { "03 00f80a 000000 000000", "1c 000007" };
    // After a set-up the queued blocks are gone and the next A starts afresh.
    QTest::newRow("FM tune") << Operation([](FMAdapter_ST7786 &a) { a.onSetFMFrequency(9810); })
                             << (QStringList({ "11", "24 017f34" }) + setUp) << QStringList(groupText(5));
    QTest::newRow("AF switch") << Operation([](FMAdapter_ST7786 &a) { a.onSetRDSFreq(10); })
                               << (QStringList("10 0159b4") + setUp) << QStringList(groupText(5));
    // An AM tune leaves RDS alone: the queued blocks go on.
    QTest::newRow("AM tune") << Operation([](FMAdapter_ST7786 &a) { a.onSetAMFrequency(999); })
                             << QStringList({ "11", "24 0003e7" }) << QStringList({ groupText(1), groupText(5) });
}

void tst_FMAdapter_ST7786_rds::setUpAgain()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, emitted);
    makeReady();
    m_chip->queueBlocks(group(1) + Blocks{ blk(0, 2) });
    tick();   // all five queued, A of group 1 taken
    // Drops the buffer read made by the tick, leaving only the operation's own commands to
    // compare.
    m_chip->clearCommands();
    operation(*m_adapter);
    QCOMPARE(m_chip->commandNames(), commands);
    m_chip->queueBlocks(group(5) + Blocks{ blk(0, 6) });
    // After an AM tune nine blocks are waiting, four old and five new, so 12 ticks are ample. A of
    // group 2 sends group 1, and A of group 5 then replaces it without sending anything.
    tick(12);
    QCOMPARE(groups(), emitted);
}

void tst_FMAdapter_ST7786_rds::seekStepStretchesOneTick()
{
    makeReady();
    QTimer *timer = m_adapter->findChild<QTimer *>(QStringLiteral("rdsTimer"));
    m_adapter->onSetRDSEnable(true);
    QCOMPARE(timer->interval(), 20);
    QVERIFY(timer->isActive());
    m_adapter->onStartSearch(9810, 1);
    QCOMPARE(timer->interval(), 20);   // the start is no step
    m_adapter->onSearchFMStation(9810);
    QCOMPARE(timer->interval(), 500);
    QVERIFY(timer->isActive());
    // No event loop runs after makeReady(), so this manual call stands in for the long tick and
    // must bring the interval back to 20.
    tick();
    QCOMPARE(timer->interval(), 20);
    QVERIFY(timer->isActive());
    m_adapter->onEndSearch();
    // No step stretches a stopped timer.
    m_adapter->onSetRDSEnable(false);
    m_adapter->onStartSearch(9810, 1);
    m_adapter->onSearchFMStation(9810);
    // The check matters because QTimer::start() with a new interval would also start a stopped
    // timer.
    QVERIFY(!timer->isActive());
}

void tst_FMAdapter_ST7786_rds::enableAndAf()
{
    m_adapter->onSetAFEnable(false);
    QCOMPARE(m_chip->csrStatus(), 10);
    QCOMPARE(m_chip->memory(0x14003), 0x0C0C0300u);
    m_chip->queueBlocks(group(1) + group(2));
    // Five ticks would bring out group 1 from a running receiver, so six without a signal show
    // that no blocks came through.
    tick(6);
    QVERIFY(m_spy->isEmpty());   // a stopped receiver hands over nothing
    m_adapter->onSetAFEnable(true);
    QCOMPARE(m_chip->csrStatus(), 7);
    QVERIFY(m_adapter->isSupportRDS());
}

void tst_FMAdapter_ST7786_rds::betterAf_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("multipath");
    QTest::addColumn<int>("adjacent");
    QTest::addColumn<int>("detuning");
    QTest::addColumn<bool>("better");

    // 195 passes the limit of 190 but must also be above the current level.
    QTest::newRow("equal level 195 is not better") << 195 << 195 << 5 << 10 << 2 << false;
    QTest::newRow("stronger and usable") << 150 << 200 << 5 << 10 << 2 << true;
    // The last accepted values: level 191, multipath 20, adjacent channel 70, detuning 10. Each
    // row below pushes one of them one step too far.
    QTest::newRow("at the limits") << 150 << 191 << 20 << 70 << 10 << true;
    QTest::newRow("level 190 is not above 190") << 150 << 190 << 5 << 10 << 2 << false;
    QTest::newRow("multipath 21") << 150 << 200 << 21 << 10 << 2 << false;
    QTest::newRow("adjacent channel 71") << 150 << 200 << 5 << 71 << 2 << false;
    QTest::newRow("detuning 11") << 150 << 200 << 5 << 10 << 11 << false;
}

void tst_FMAdapter_ST7786_rds::betterAf()
{
    QFETCH(int, current);
    QFETCH(int, level);
    QFETCH(int, multipath);
    QFETCH(int, adjacent);
    QFETCH(int, detuning);
    QFETCH(bool, better);
    FakeTda7786Chip::Station now;
    now.level = quint8(current);
    m_chip->setStation(afKHz(5), now);
    FakeTda7786Chip::Station af;
    af.level = quint8(level);
    af.multipath = quint8(multipath);
    af.adjacent = quint8(adjacent);
    af.detuning = quint8(detuning);
    m_chip->setStation(afKHz(10), af);
    // Tunes to code 5, 88000 kHz, so there is a current station to compare with; the commands this
    // sends are cleared next.
    m_adapter->onSetRDSFreq(5);
    m_chip->clearCommands();

    // The call does more than answer: on true it has already switched to the new frequency and set
    // RDS up again. On false the tuner must still be on code 5.
    QCOMPARE(m_adapter->onIsBetterRDSStation(10), better);
    QStringList expected = { "01 01a03e 000002", "07 0159b4", "13" };
    if (better)
        expected << QStringLiteral("10 0159b4") << QStringLiteral("03 00f80a 000000 000000")
                 << QStringLiteral("1c 000007");
    QCOMPARE(m_chip->commandNames(), expected);
    QCOMPARE(m_chip->tunedKHz(), better ? afKHz(10) : afKHz(5));
}

void tst_FMAdapter_ST7786_rds::sortAfList_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("sorted");
    QTest::addColumn<bool>("found");

    // Strongest first: levels 200, 180 and 150 give the codes 20, 30, 10.
    QTest::newRow("best above 190 leads") << QList<int>({ 10, 20, 30 }) << QList<int>({ 150, 200, 180 })
                                          << QList<int>({ 20, 30, 10 }) << true;
    // By level the order would be 30, 10, 20. As even 180 is not above 190, code 10 returns to the
    // front and the others keep their sorted order.
    QTest::newRow("none above 190: first code back in front")
            << QList<int>({ 10, 20, 30 }) << QList<int>({ 150, 120, 180 }) << QList<int>({ 10, 30, 20 }) << false;
    QTest::newRow("equal levels keep their order")
            << QList<int>({ 10, 20, 30 }) << QList<int>({ 195, 195, 195 }) << QList<int>({ 10, 20, 30 }) << true;
    QTest::newRow("one code, strong") << QList<int>({ 40 }) << QList<int>({ 200 }) << QList<int>({ 40 }) << true;
    QTest::newRow("one code, weak") << QList<int>({ 40 }) << QList<int>({ 100 }) << QList<int>({ 40 }) << false;
    QTest::newRow("no codes") << QList<int>() << QList<int>() << QList<int>() << false;
}

void tst_FMAdapter_ST7786_rds::sortAfList()
{
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, sorted);
    QFETCH(bool, found);
    for (int i = 0; i < codes.size(); ++i) {
        FakeTda7786Chip::Station s;
        s.level = quint8(levels.at(i));
        m_chip->setStation(afKHz(codes.at(i)), s);
    }
    // The list is sorted in place. The 0xEE filler shows any write beyond the codes, so a row may
    // have at most seven of them.
    uchar list[8] = { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE };
    for (int i = 0; i < codes.size(); ++i)
        list[i] = uchar(codes.at(i));
    m_bus->clearTranscript();

    QCOMPARE(bool(m_adapter->onSortAFList(list, uchar(codes.size()))), found);
    QList<int> after;
    for (int i = 0; i < codes.size(); ++i)
        after << list[i];
    QCOMPARE(after, sorted);
    QCOMPARE(int(list[codes.size()]), 0xEE);   // nothing written past the list

    // An empty list must cause no bus traffic at all. Returning here also keeps sorted.at(0) below
    // from being called on an empty list.
    if (codes.isEmpty()) {
        QVERIFY(m_bus->transcript().isEmpty());
        return;
    }
    // Each start sets RDS up again; the tuner ends on the first of the list.
    const QStringList setUp = { "03 00f80a 000000 000000", "1c 000007" };
    QStringList expected;
    for (int i = 0; i < codes.size(); ++i) {
        expected << QStringLiteral("0d %1").arg(afKHz(codes.at(i)), 6, 16, QLatin1Char('0')) << setUp;
        // No "13" follows the first start. With three codes the loop gives two and the one after
        // "0e" makes three, so there is one for each code.
        if (i >= 1)
            expected << QStringLiteral("13");
    }
    expected << QStringLiteral("0e") << QStringLiteral("13");
    expected << QStringLiteral("0f %1").arg(afKHz(sorted.at(0)), 6, 16, QLatin1Char('0')) << setUp;
    QCOMPARE(m_chip->commandNames(), expected);
    QCOMPARE(m_chip->tunedKHz(), afKHz(sorted.at(0)));
}

// The class is declared in a .cpp file, so the moc output has to be included below for its
// meta-object code to be built.
ZOV_TEST_MAIN(tst_FMAdapter_ST7786_rds)

#include "tst_FMAdapter_ST7786_rds.moc"
