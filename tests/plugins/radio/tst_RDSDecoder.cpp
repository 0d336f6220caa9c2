/*
 * Feeds written-out RDS groups to RDS::decodeGroup and checks the state left in RDS::Data along
 * with the results returned. Builders turn names and AF pairs into hex text, and feed() parses
 * that text, decodes the groups in order into one state and sums up their results. freshAt()
 * supplies a state already reset to a tuned frequency, which the AF checks need because entry 0 of
 * the list stands for it. State carries over from group to group, so the order and repetition of
 * groups within a row are what decide the outcome.
 */
#include "RDSDecoder.h"

#include <QTest>

// The radio window's RDS group decoding on its own: PI confirmation, the
// flags per group type, the programme service name, the AF list and the
// clock time. A group is written "PPPP BBBB CCCC DDDD" (blocks A to D).
namespace {

using Groups = QStringList;
using Pairs = QList<QPair<int, int>>;

// Sums up the per-group results of one feed() call, because decodeGroup reports drops, new AF
// codes and the clock just for the group it was given.
struct Fed {
    int dropped = 0;
    int accepted = 0;
    QList<int> added;
    QDateTime clock;
};

// Decodes into the caller's state, so what was learned before the call still counts. All groups of
// a call share one reception time.
Fed feed(RDS::Data &data, const Groups &groups, quint64 now = 1000)
{
    Fed fed;
    for (const QString &group : groups) {
        const QStringList blocks = group.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Q_ASSERT(blocks.size() == 4);
        // With nullptr for the ok flag, toUInt gives 0 for text that is not hex, so a mistyped
        // block is decoded as 0000 instead of being reported.
        const RDS::GroupResult r = RDS::decodeGroup(data, blocks.at(0).toUInt(nullptr, 16),
                                                    blocks.at(1).toUInt(nullptr, 16),
                                                    blocks.at(2).toUInt(nullptr, 16),
                                                    blocks.at(3).toUInt(nullptr, 16), now);
        fed.dropped += r.dropped ? 1 : 0;
        fed.accepted += r.nameAccepted ? 1 : 0;
        for (quint8 code : r.afAdded)
            fed.added << code;
        // A group without a time leaves the clock of an earlier group in place; of several valid
        // clocks the last one wins.
        if (r.clock.isValid())
            fed.clock = r.clock;
    }
    return fed;
}

// Four 0A groups (segments 0..3) sending name with PI C201, block C given.
Groups nameGroups(const QByteArray &name, const QString &type = QStringLiteral("0A"))
{
    Groups groups;
    // Padding and cutting to exactly 8 characters keeps the index 2 * segment + 1, at most 7,
    // inside the text.
    const QByteArray text = name.leftJustified(8, ' ', true);
    for (int segment = 0; segment < 4; ++segment) {
        // The two lowest bits of block B carry the segment number and bit 11 marks version B, so
        // segment 2 is 0002 in 0A and 0802 in 0B.
        const int b = (type == QLatin1String("0B") ? 0x0800 : 0x0000) | segment;
        // The quint8 casts stop a character above 0x7F from being sign-extended over the other
        // byte. For "ZOV POP" segment 0 is 5a4f and segment 1, "V" and a blank, is 5620.
        const int d = (quint8(text.at(2 * segment)) << 8) | quint8(text.at(2 * segment + 1));
        // CDCD in block C is the AF filler code 205 twice, so name groups add nothing to the AF
        // list.
        groups << QStringLiteral("C201 %1 CDCD %2").arg(b, 4, 16, QLatin1Char('0')).arg(d, 4, 16, QLatin1Char('0'));
    }
    return groups;
}

// Two 15A groups (characters 0..3, then 4..7).
Groups name15A(const QByteArray &name)
{
    const QByteArray text = name.leftJustified(8, ' ', true);
    Groups groups;
    for (int half = 0; half < 2; ++half) {
        const QByteArray part = text.mid(4 * half, 4);
        // A 15A group carries four characters, two in block C and two in D, and bit 0 of block B
        // tells the halves apart. "RADIO 1" starts with "f000 5241 4449".
        groups << QStringLiteral("C201 %1 %2 %3")
                          .arg(0xF000 | half, 4, 16, QLatin1Char('0'))
                          .arg(QString::fromLatin1(part.left(2).toHex()))
                          .arg(QString::fromLatin1(part.mid(2).toHex()));
    }
    return groups;
}

// 0A groups carrying the AF pairs in block C.
Groups afGroups(const Pairs &pairs, const QString &pi = QStringLiteral("C201"))
{
    Groups groups;
    // Counts on across the pairs and is masked to 0..3 below, as a 0A group has just four segment
    // numbers. The AF pairs follow the order of the groups, not these numbers.
    int segment = 0;
    for (const auto &pair : pairs) {
        groups << QStringLiteral("%1 %2 %3%4 2020")
                          .arg(pi)
                          .arg(segment++ & 3, 4, 16, QLatin1Char('0'))
                          .arg(pair.first, 2, 16, QLatin1Char('0'))
                          .arg(pair.second, 2, 16, QLatin1Char('0'));
    }
    return groups;
}

// Entry 0 comes first and belongs to the tuned frequency. Codes convert as 8750 + 10 * code, so
// 106 gives 9810, that is 98.10 MHz in steps of 10 kHz.
QList<int> afFrequencies(const RDS::Data &data)
{
    QList<int> list;
    for (int i = 0; i < data.afCount; ++i)
        list << RDS::frequencyOfCode(data.afList[i]);
    return list;
}

// The reset puts the tuned frequency into AF entry 0, so afCount starts at 1 and not at 0.
RDS::Data freshAt(quint16 frequency)
{
    RDS::Data data;
    RDS::reset(data, frequency, 0);
    return data;
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(Pairs)

class tst_RDSDecoder : public QObject
{
    Q_OBJECT

private slots:
    void piConfirmation_data();
    void piConfirmation();
    void flagsPerGroupType_data();
    void flagsPerGroupType();
    void programmeServiceName_data();
    void programmeServiceName();
    void afList_data();
    void afList();
    void clockTime_data();
    void clockTime();
    void publicDecoderVectors_data();
    void publicDecoderVectors();
    void resetKeepsNameAndBase();
    void anyBlocksAreSafe();
};

// The same PI has to arrive twice in a row to be confirmed. Until then nothing counts as dropped;
// afterwards the first group with another PI is dropped and a second one in a row takes over.
void tst_RDSDecoder::piConfirmation_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<uint>("pi");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("dropped");

    const QString a = QStringLiteral("C201 0000 0000 2020");
    const QString b = QStringLiteral("D3A2 0000 0000 2020");
    QTest::newRow("one group") << Groups{ a } << 0u << false << 0;
    QTest::newRow("same PI twice") << Groups{ a, a } << 0xC201u << true << 0;
    QTest::newRow("other programme once") << Groups{ a, a, b } << 0xC201u << true << 1;
    QTest::newRow("other programme twice takes over") << Groups{ a, a, b, b } << 0xD3A2u << true << 1;
    // Each return of the confirmed PI cancels the candidate, so both D3A2 groups count as a first
    // sighting and both are dropped.
    QTest::newRow("alternating never takes over") << Groups{ a, a, b, a, b, a } << 0xC201u << true << 2;
    QTest::newRow("two programmes before any confirmation") << Groups{ a, b } << 0u << false << 0;
}

void tst_RDSDecoder::piConfirmation()
{
    QFETCH(Groups, groups);
    QFETCH(uint, pi);
    QFETCH(bool, valid);
    QFETCH(int, dropped);

    RDS::Data data = freshAt(9810);
    const Fed fed = feed(data, groups);
    QCOMPARE(data.pi, quint32(pi));
    QCOMPARE(data.valid, valid);
    QCOMPARE(fed.dropped, dropped);
}

// Each row is a single group, so the flags must be taken before the PI is confirmed. 0550 is 0000
// 0 1 01010 1 0000 in binary: type 0A, TP set, PTY 10, TA set.
void tst_RDSDecoder::flagsPerGroupType_data()
{
    QTest::addColumn<bool>("taBefore");
    QTest::addColumn<QString>("blockB");
    QTest::addColumn<bool>("ta");
    QTest::addColumn<bool>("tp");
    QTest::addColumn<int>("pty");

    // Block B: type in 15..11, TP bit 10, PTY 9..5, TA bit 4 (0A, 0B, 15B).
    QTest::newRow("0A TA TP PTY 10") << false << "0550" << true << true << 10;
    QTest::newRow("0A neither") << true << "0140" << false << false << 10;
    QTest::newRow("0B TA") << false << "0810" << true << false << 0;
    QTest::newRow("15B TA TP") << false << "FC30" << true << true << 1;
    QTest::newRow("15A bit 4 is a name bit") << false << "F010" << false << false << 0;
    // Group types without a TA bit must leave the flag alone. It is therefore preset to true here,
    // and in the next row bit 4 is set while the flag must stay false.
    QTest::newRow("2A keeps TA on") << true << "2400" << true << true << 0;
    QTest::newRow("2A bit 4 is no TA") << false << "2010" << false << false << 0;
    QTest::newRow("4A alarm") << false << "43E0" << false << false << 31;
}

void tst_RDSDecoder::flagsPerGroupType()
{
    QFETCH(bool, taBefore);
    QFETCH(QString, blockB);
    QFETCH(bool, ta);
    QFETCH(bool, tp);
    QFETCH(int, pty);

    RDS::Data data = freshAt(9810);
    data.ta = taBefore;
    feed(data, { QStringLiteral("C201 %1 0000 2020").arg(blockB) });
    QCOMPARE(data.ta, ta);
    QCOMPARE(data.tp, tp);
    QCOMPARE(int(data.pty), pty);
}

// A name is shown once each of its segments has come twice with the same characters; until then
// the text is empty or the earlier name stays.
void tst_RDSDecoder::programmeServiceName_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<QString>("name");

    const Groups zov = nameGroups("ZOV POP");
    const Groups news = nameGroups("NEWS 24");
    QTest::newRow("one reception") << zov << "";
    QTest::newRow("two receptions") << zov + zov << "ZOV POP";
    // Segments are placed by their number, so the second reception may come in any order.
    QTest::newRow("segments out of order") << zov + Groups{ zov[2], zov[0], zov[3], zov[1] } << "ZOV POP";
    // The blanks around the name are sent as characters and must be trimmed from the result.
    QTest::newRow("0B") << nameGroups("  KRKA  ", "0B") + nameGroups("  KRKA  ", "0B") << "KRKA";
    QTest::newRow("15A") << name15A("RADIO 1") + name15A("RADIO 1") << "RADIO 1";
    QTest::newRow("two different names") << zov + news << "";
    QTest::newRow("a new name after two receptions") << zov + zov + news + news << "NEWS 24";
    QTest::newRow("one new reception keeps the name") << zov + zov + news << "ZOV POP";
    Groups control = zov;
    control[1] = QStringLiteral("C201 0001 CDCD 0D50");   // carriage return in segment 1
    QTest::newRow("byte below 0x20 refused") << zov + control << "";
    // A refused segment spoils just itself: the other three keep their second reception, and
    // sending segment 1 again completes the name.
    QTest::newRow("refused segment sent again") << zov + control + Groups{ zov[1] } << "ZOV POP";
    // The first D000 group is dropped before that PI takes over, so at most segments 1 to 3 of one
    // reception get in, too little to replace the name.
    QTest::newRow("another programme's groups") << zov + zov + nameGroups("NEWS 24").replaceInStrings("C201", "D000")
                                                    << "ZOV POP";
}

void tst_RDSDecoder::programmeServiceName()
{
    QFETCH(Groups, groups);
    QFETCH(QString, name);

    RDS::Data data = freshAt(9810);
    feed(data, groups);
    // Both forms are compared, as displayText() can be empty while psName still holds an older
    // name. For an empty expectation just the displayed text is checked.
    QCOMPARE(RDS::displayText(data), name);
    if (!name.isEmpty())
        QCOMPARE(data.psName, name);
}

void tst_RDSDecoder::afList_data()
{
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<QList<int>>("frequencies");   // entry 0 first
    QTest::addColumn<bool>("methodB");

    using P = Pairs;
    // Tuned to 98.10 MHz (code 106).
    QTest::newRow("method A") << P{ { 227, 12 }, { 60, 106 }, { 1, 205 } }
                              << QList<int>{ 9810, 8870, 9350, 8760 } << false;
    // Code 250 takes its partner with it, so 30 (9050) must be missing while 12 (8870) and 40
    // (9150) stay.
    QTest::newRow("code 250 drops the pair") << P{ { 226, 12 }, { 250, 30 }, { 40, 205 } }
                                             << QList<int>{ 9810, 8870, 9150 } << false;
    // 205 comes back in the first pairs just as a repeated frequency would in method B, yet filler
    // must not set that flag.
    QTest::newRow("filler pairs decide nothing") << P{ { 205, 205 }, { 205, 205 }, { 226, 12 }, { 60, 205 } }
                                                 << QList<int>{ 9810, 8870, 9350 } << false;
    // 204 is the highest code that names a frequency: 8750 + 2040 = 10790. The 0 beside it is
    // skipped as well.
    QTest::newRow("codes above 204 never added") << P{ { 226, 205 }, { 224, 255 }, { 204, 0 } }
                                                 << QList<int>{ 9810, 10790 } << false;
    // 12 leads the first pair and returns in the later ones, which is enough for the method B
    // flag, although the tuned code 106 does not occur.
    QTest::newRow("repeated codes once") << P{ { 226, 12 }, { 12, 30 }, { 30, 12 } }
                                         << QList<int>{ 9810, 8870, 9050 } << true;
    // Method B: the tuned frequency in every pair; lower second = regional.
    QTest::newRow("method B, same first codes") << P{ { 106, 120 }, { 106, 130 } }
                                                << QList<int>{ 9810, 9950, 10050 } << true;
    // The pair 130, 106 descends, so 130 (10050) is a regional variant and left out. The pair 50,
    // 106 ascends, so 50 (9250) is kept.
    QTest::newRow("method B, regional dropped") << P{ { 229, 106 }, { 106, 120 }, { 130, 106 }, { 50, 106 } }
                                                << QList<int>{ 9810, 9950, 9250 } << true;
    // Joined mid-list: the second pair names the first pair's first code.
    QTest::newRow("method B, joined mid-list") << P{ { 106, 120 }, { 130, 106 }, { 50, 106 } }
                                               << QList<int>{ 9810, 9950, 9250 } << true;
    // Sends the codes 1 to 39, more than the list can hold, to check that it stops when full.
    P many{ { 249, 1 } };
    for (int code = 2; code < 40; code += 2)
        many.append({ code, code + 1 });
    // The expected list is the tuned frequency plus codes 1 to 24, that is 8760 to 8990; codes 25
    // to 39 find no room. Code 106 is not among those sent, so no entry is lost as a duplicate.
    QList<int> first25;
    first25 << 9810;
    for (int code = 1; first25.size() < 25; ++code)
        first25 << 8750 + 10 * code;
    QTest::newRow("full list of 25") << many << first25 << false;
}

void tst_RDSDecoder::afList()
{
    QFETCH(Pairs, pairs);
    QFETCH(QList<int>, frequencies);
    QFETCH(bool, methodB);

    RDS::Data data = freshAt(9810);
    feed(data, afGroups(pairs));
    QCOMPARE(afFrequencies(data), frequencies);
    QCOMPARE(data.afMethodB, methodB);
    // The base frequency must stay the tuned one, whatever codes the list brings.
    QCOMPARE(data.afBaseFrequency, quint16(9810));
}

// The day number is spread over two blocks: 01 from the end of 4001, then the upper 15 bits of
// D4C0, 0x6A60, give 32768 + 27232 = 60000. The last bit of block C is the top bit of the hour,
// followed by four hour bits, six minute bits, the offset's sign and five bits of half hours.
void tst_RDSDecoder::clockTime_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("offset");

    // MJD 60000 is 2023-02-25.
    QTest::newRow("UTC noon") << "C201 4001 D4C0 C000" << "2023-02-25 12:00" << 0;
    QTest::newRow("plus one hour") << "C201 4001 D4C0 C002" << "2023-02-25 13:00" << 3600;
    // 0021 is 00:00 UTC with the sign bit and one half hour, so the local date falls back to the
    // day before.
    QTest::newRow("minus half an hour before midnight")
            << "C201 4001 D4C0 0021" << "2023-02-24 23:30" << -1800;
}

void tst_RDSDecoder::clockTime()
{
    QFETCH(QString, group);
    QFETCH(QString, local);
    QFETCH(int, offset);

    RDS::Data data = freshAt(9810);
    const Fed fed = feed(data, { group });
    QVERIFY(fed.clock.isValid());
    QCOMPARE(fed.clock.toString(QStringLiteral("yyyy-MM-dd hh:mm")), local);
    QCOMPARE(fed.clock.offsetFromUtc(), offset);
}

// Groups received off the air and the values redsea decodes from them, taken
// from its own tests (test/components-hex.cc, github.com/windytan/redsea,
// MIT licence, copyright Oona Räisänen). Only what those tests assert is
// checked (-1 and an empty text: not asserted there). Names are fed twice,
// as this decoder takes a name after two identical receptions; of a method-B
// list only the same-programme frequencies are kept.
void tst_RDSDecoder::publicDecoderVectors_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<quint16>("tuned");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pty");
    QTest::addColumn<int>("ta");
    QTest::addColumn<int>("tp");
    QTest::addColumn<QList<int>>("afs");   // after entry 0; {-1}: not asserted
    QTest::addColumn<QString>("clock");

    const QList<int> any{ -1 };
    // The last group ends in 7, not 3: just the two lowest bits are the segment number, so 0137
    // still carries segment 3.
    const Groups x3m{ "6204 0130 966B 594C", "6204 0131 93CD 4520", "6204 0132 E472 5833",
                      "6204 0137 966B 4D20" };
    QTest::newRow("YLE X3M, 0A") << x3m + x3m << quint16(9810) << "YLE X3M" << 9 << 1 << 0 << any << "";
    const Groups krka{ "9423 0800 0000 2020", "9423 0801 0000 4B52", "9423 0802 0000 4B41",
                       "9423 0807 0000 2020" };
    QTest::newRow("Radio Krka, 0B") << krka + krka << quint16(9810) << "KRKA" << -1 << -1 << -1 << any << "";
    QTest::newRow("15B") << Groups{ "7827 F928 7827 F928" } << quint16(9810) << "" << 9 << -1 << 0 << any << "";
    QTest::newRow("YLE Yksi, AF method A")
            << Groups{ "6201 00F7 E704 5349", "6201 00F0 2217 594C", "6201 00F1 1139 4520", "6201 00F2 0A14 594B" }
            << quint16(9810) << "" << -1 << -1 << -1 << QList<int>{ 8790, 9090, 8980, 8920, 9320, 8850, 8950 } << "";
    // Tuned to 94.00 MHz, code 65 or 41 in hex. 415F ascends and adds 95 (9700); 4441 descends
    // from 68 to 65 and is left out as regional.
    QTest::newRow("YLE Helsinki, AF method B")
            << Groups{ "6403 0447 F741 4920", "6403 0440 415F 594C", "6403 0441 4441 4520", "6403 0442 5541 484B",
                       "6403 0447 1C41 4920", "6403 0440 6841 594C", "6403 0441 5E41 4520", "6403 0442 414B 484B",
                       "6403 0447 4156 4920", "6403 0440 CB41 594C", "6403 0441 B741 4520", "6403 0442 4174 484B" }
            << quint16(9400) << "" << -1 << -1 << -1 << QList<int>{ 9700, 9030, 9500, 9610, 9910 } << "";
    QTest::newRow("BR-KLASSIK clock, summer time") << Groups{ "D314 41C1 C3EF 5AC4" } << quint16(9810) << "" << -1
                                                   << -1 << -1 << any << "2017-04-04T23:43:00+02:00";
    QTest::newRow("104.6RTL clock") << Groups{ "D42A 4541 C86E D482" } << quint16(9810) << "" << -1 << -1 << -1
                                    << any << "2018-11-01T14:18:00+01:00";
    // 3BAE ends in the sign bit and 14 half hours, so 03:46 UTC on the 20th becomes 20:46 on the
    // 19th.
    QTest::newRow("KUFX clock, negative offset") << Groups{ "4569 40DD CD92 3BAE" } << quint16(9810) << "" << -1
                                                 << -1 << -1 << any << "2020-08-19T20:46:00-07:00";
    QTest::newRow("Vikerraadio clock, UTC") << Groups{ "22E1 4581 C1E7 4280" } << quint16(9810) << "" << -1 << -1
                                            << -1 << any << "2016-07-18T20:10:00Z";
    QTest::newRow("clock before local midnight") << Groups{ "F201 441D D299 5EC4" } << quint16(9810) << "" << -1
                                                 << -1 << -1 << any << "2022-05-25T23:59:00+02:00";
    // From the row before, block C goes from D299 to D29A: the day rises by one while the top bit
    // of the hour clears, so hour and date must be split at that bit.
    QTest::newRow("clock across UTC midnight") << Groups{ "F201 441D D29A 0004" } << quint16(9810) << "" << -1
                                               << -1 << -1 << any << "2022-05-26T02:00:00+02:00";
}

void tst_RDSDecoder::publicDecoderVectors()
{
    QFETCH(Groups, groups);
    QFETCH(quint16, tuned);
    QFETCH(QString, name);
    QFETCH(int, pty);
    QFETCH(int, ta);
    QFETCH(int, tp);
    QFETCH(QList<int>, afs);
    QFETCH(QString, clock);

    RDS::Data data = freshAt(tuned);
    const Fed fed = feed(data, groups);
    // Each row keeps to one PI, so a dropped group would mean that the PI check refused a recorded
    // group.
    QCOMPARE(fed.dropped, 0);
    if (!name.isEmpty())
        QCOMPARE(data.psName, name);
    if (pty >= 0)
        QCOMPARE(int(data.pty), pty);
    if (ta >= 0)
        QCOMPARE(data.ta, ta == 1);
    if (tp >= 0)
        QCOMPARE(data.tp, tp == 1);
    // mid(1) skips the tuned frequency in entry 0, which is not one of the values listed in the
    // rows.
    if (afs != QList<int>{ -1 })
        QCOMPARE(afFrequencies(data).mid(1), afs);
    if (!clock.isEmpty()) {
        QVERIFY(fed.clock.isValid());
        QCOMPARE(fed.clock.toString(Qt::ISODate), clock);
    }
}

// A reset starts over for the new frequency, but the last accepted name
// stays for the seeks that return to it; a frequency no AF code names keeps
// code 0 in entry 0 and its exact value beside it.
void tst_RDSDecoder::resetKeepsNameAndBase()
{
    RDS::Data data = freshAt(9810);
    const Groups zov = nameGroups("ZOV POP");
    feed(data, zov + zov + afGroups({ { 226, 12 } }));
    QCOMPARE(data.afCount, quint8(2));
    // No code names 76.00 MHz, since code 1 is already 87.60. The list still counts one entry, and
    // the time given becomes the time of the last group.
    RDS::reset(data, 7600, 5000);
    QCOMPARE(data.psName, QStringLiteral("ZOV POP"));
    QCOMPARE(RDS::displayText(data), QString());
    QCOMPARE(data.afCount, quint8(1));
    QCOMPARE(int(data.afList[0]), 0);
    QCOMPARE(data.afBaseFrequency, quint16(7600));
    QCOMPARE(data.lastGroupTime, quint64(5000));
    QVERIFY(!data.valid);
    QCOMPARE(data.pi, 0u);
    // 9815 lies between two codes: (9815 - 8750) / 10 is 106.5 and is cut to 106, so the exact
    // frequency survives just in afBaseFrequency.
    RDS::reset(data, 9815, 6000);
    QCOMPARE(int(data.afList[0]), 106);
    QCOMPARE(data.afBaseFrequency, quint16(9815));
}

// Every block value decodes without leaving the state's bounds.
void tst_RDSDecoder::anyBlocksAreSafe()
{
    RDS::Data data = freshAt(9810);
    // The fixed seed gives the same blocks in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int i = 0; i < 20000; ++i) {
        // Two of three groups carry C201, one right after the other, so the PI keeps getting
        // confirmed and random blocks get past the PI check. The third group brings a random PI.
        const quint32 a = (i % 3) ? 0xC201 : next();
        RDS::decodeGroup(data, a, next(), next(), next(), quint64(i));
        QVERIFY(data.afCount <= RDS::kMaxAF);
        // One bit for each of the four name segments, so a higher value would mean a segment
        // number outside 0..3.
        QVERIFY(data.psMask <= 0x0F);
        QVERIFY(RDS::displayText(data).size() <= 8);
    }
}

// Runs on a QCoreApplication without a GUI, so tests added here cannot create widgets.
QTEST_GUILESS_MAIN(tst_RDSDecoder)
#include "tst_RDSDecoder.moc"
