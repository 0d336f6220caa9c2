/*
 * Feeds text, settings files and raw bytes to CarSettingList, the CarSettingFamily table and the
 * framing of MCUAdapter_Orvan26, and compares what comes out. The list tests write their ini files
 * first and build the list afterwards, with TwoItems supplying names and value texts. Settings,
 * app titles and the stub log outlast a single row, so the tests that use them reset them before
 * building a list. The framing tests build frames with box() and pass them in chunks to an
 * adapter, whose recvProtocolData signal returns the frames it cut.
 */
#include "AppIdDefine.h"
#include "TestHostApp.h"
#include "ZovListView.h"
#include "ZovTestSupport.h"
#include "carsetting/CarSettingList.h"
#include "carsetting/MCUAdapter_Orvan26.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

// The car-setting list's parsing and row texts, the 2E frame of the
// car-setting adapters and the frame cutter with their hooks, without a
// serial line.
class tst_CarSettingList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultValues_data();
    void defaultValues();
    void itemList_data();
    void itemList();
    void itemListOr_data();
    void itemListOr();
    void factoryLists_data();
    void factoryLists();
    void rowTexts_data();
    void rowTexts();
    void family_data();
    void family();
    void frames_data();
    void frames();
    void cutter_data();
    void cutter();
};

namespace {

// The length travels in one byte, so data may hold at most 255 bytes; 256 would wrap to a length
// of 0.
QByteArray box(quint8 type, const QByteArray &data)
{
    return MCUAdapter_Orvan26::makeMCUProtocol(type, data.constData(), quint8(data.size()));
}

// Two items: 1 with a name and three values, 2 with values only.
class TwoItems : public CarSettingItems
{
public:
    // Id 2 has values but no name and id 5 has neither, which gives the row texts their two
    // special cases.
    QString setItemName(int id) const override { return id == 1 ? QStringLiteral("One") : QString(); }
    QStringList setItemValueTexts(int id) const override
    {
        if (id == 1)
            return { "a", "b", "c" };
        if (id == 2)
            return { "x", "y" };
        return {};
    }
    // Nothing is sent: these tests look only at parsing, texts and layout.
    void sendSettingToMcu(int, int) override {}
};

} // namespace

void tst_CarSettingList::initTestCase()
{
    // The launcher (app 10) records the entries it is given.
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
}

void tst_CarSettingList::defaultValues_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("table");   // "id:index ..."

    // Numbers are hexadecimal with or without 0x, so 0x12 becomes 18 and a plain 11 becomes 17.
    // The expected table is sorted by id, because the result is a QMap, and not by the order of
    // the entries.
    QTest::newRow("two entries") << QStringList({ "0x7=0x1", " 0x12=0x2" }) << "7:1 18:2";
    QTest::newRow("without 0x, blanks") << QStringList({ " 7 = 1 ", "11=3" }) << "7:1 17:3";
    QTest::newRow("hex digits") << QStringList({ "0x87=2", "a=F" }) << "10:15 135:2";
    QTest::newRow("word skipped") << QStringList({ "x=1", "7=y", "8=2" }) << "8:2";
    QTest::newRow("no equals") << QStringList({ "7", "", "8=1" }) << "8:1";
    // Empty parts keep their place. "7==1" has an empty value and "=8=1" an empty id, so neither
    // is read as a valid pair with the gap closed up.
    QTest::newRow("empty part kept: skipped") << QStringList({ "7==1", "=8=1", "9=" }) << "";
    QTest::newRow("third part ignored") << QStringList({ "7=1=5" }) << "7:1";
    // 7 and 0x07 are the same key, and the second entry overwrites the first.
    QTest::newRow("later wins") << QStringList({ "7=1", "0x07=2" }) << "7:2";
    // A minus sign on either side drops the entry, so the map holds no negative id or index.
    QTest::newRow("negative") << QStringList({ "-7=1", "7=-1" }) << "";
    QTest::newRow("none") << QStringList() << "";
}

void tst_CarSettingList::defaultValues()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, table);
    const QMap<int, int> map = CarSettingList::parseDefaultValues(entries);
    QStringList got;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        got << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    QCOMPARE(got.join(QLatin1Char(' ')), table);
}

void tst_CarSettingList::itemList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("default") << "0x0, 0x7, 0x8, 0x9, 0xB, 0x12, 0x11, 0x13" << QList<int>({ 0, 7, 8, 9, 11, 18, 17, 19 });
    QTest::newRow("words among") << "0x7, camera, 0x8" << QList<int>({ 7, 8 });
    // Both parts are hexadecimal: 12 gives 18 and 0x0c gives 12. Empty parts between commas add no
    // item.
    QTest::newRow("empty parts, blanks") << ",, 12 ,0x0c,," << QList<int>({ 18, 12 });
    QTest::newRow("order kept") << "0x13,0x0" << QList<int>({ 19, 0 });
    // Ids above 0xFF are dropped, not cut to their low byte: 0x100 does not turn into item 0, nor
    // 0x107 into item 7.
    QTest::newRow("above one byte") << "0x100, 0xFF, 0x107" << QList<int>({ 255 });
    QTest::newRow("nothing") << "" << QList<int>();
}

void tst_CarSettingList::itemList()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QCOMPARE(CarSettingList::parseItemList(text), ids);
}

// Only a missing or blank setting takes the defaults.
void tst_CarSettingList::itemListOr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("empty") << "" << QList<int>({ 1, 2, 3, 4 });
    QTest::newRow("blanks") << "  " << QList<int>({ 1, 2, 3, 4 });
    // The text is not blank, so it counts as a setting, and with no usable number in it the list
    // ends up empty.
    QTest::newRow("no number") << "zz" << QList<int>();
    QTest::newRow("commas only") << ",," << QList<int>();
    QTest::newRow("one number") << "zz,3" << QList<int>({ 3 });
}

void tst_CarSettingList::itemListOr()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QCOMPARE(CarSettingList::itemListOr(text, { 1, 2, 3, 4 }), ids);
}

// The factory lists as the file gives them, unquoted (a list to the reader)
// or quoted (one text): both read alike.
void tst_CarSettingList::factoryLists_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QList<int>>("items");   // family 26 takes its items from the factory
    QTest::addColumn<QString>("defaults");   // "id:index ..." of items 7, 0x12 and 0x87

    // What family 26 shows when the factory file has no SettingItemTypes, as in the rows that set
    // only CarSetDefValue.
    const QList<int> standard{ 0, 7, 8, 9, 11, 18, 17, 19 };
    QTest::newRow("defaults unquoted") << QByteArray("CarSetDefValue=0x7=0x1, 0x12=0x2\n") << standard
                                       << "7:1 18:2 135:0";
    QTest::newRow("defaults quoted") << QByteArray("CarSetDefValue=\"0x7=0x1, 0x12=0x2\"\n") << standard
                                     << "7:1 18:2 135:0";
    // 87 is read as hex, so the default belongs to item 0x87, printed as 135. Items without an
    // entry report index 0.
    QTest::newRow("one default quoted") << QByteArray("CarSetDefValue=\"87=3\"\n") << standard
                                        << "7:0 18:0 135:3";
    QTest::newRow("defaults quoted, trailing comma") << QByteArray("CarSetDefValue=\"7=1,87=2,\"\n") << standard
                                                     << "7:1 18:0 135:2";
    QTest::newRow("items unquoted") << QByteArray("SettingItemTypes=0x13, 0x7,0x0C\n") << QList<int>{ 19, 7, 12 }
                                    << "7:0 18:0 135:0";
    QTest::newRow("items quoted") << QByteArray("SettingItemTypes=\"0x13, 0x7,0x0C\"\n") << QList<int>{ 19, 7, 12 }
                                  << "7:0 18:0 135:0";
}

void tst_CarSettingList::factoryLists()
{
    QFETCH(QByteArray, factory);
    QFETCH(QList<int>, items);
    QFETCH(QString, defaults);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory));
    // The returned value is dropped. The call is made for its effect, so that the lists built
    // below see the factory file just written; it has to stay between the write and the first
    // list.
    ZovApplication::instance()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);

    TwoItems names;
    CarSettingList family(*CarSettingFamily::of(26), &names);
    QCOMPARE(family.itemList(), items);

    // The defaults are read once per class: one class per row.
    const QByteArray className = QByteArray("Defaults ") + QTest::currentDataTag();
    // The name is passed as a bare pointer. className is declared before the list and so outlives
    // it.
    CarSettingList list(className.constData(), &names);
    QStringList got;
    for (int id : { 7, 0x12, 0x87 })
        got << QStringLiteral("%1:%2").arg(id).arg(list.getSetItemDefValueIndex(id));
    // No widget takes over the layout and the view here, so the test deletes them itself. Deleting
    // a layout leaves its widgets alone, so the view is not freed twice, and delete on a null
    // pointer does nothing.
    delete family.pageLayout();
    delete family.listView();
    delete list.pageLayout();
    delete list.listView();
    // The other tests read no factory lists.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), QByteArray()));
    ZovApplication::instance()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // Compared only after the cleanup, because a failing QCOMPARE returns at once and would leave
    // this row's factory file to the tests that follow.
    QCOMPARE(got.join(QLatin1Char(' ')), defaults);
}

void tst_CarSettingList::rowTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("stored");   // empty: none
    QTest::addColumn<QStringList>("texts");

    // With nothing stored the index is 0, the first text. Indexes count from 0, so a stored 2 in
    // the next row shows "c".
    QTest::newRow("default index") << 1 << QString() << QStringList({ "One", "a" });
    QTest::newRow("stored") << 1 << "2" << QStringList({ "One", "c" });
    // Item 1 has three texts, so index 3 is the first one outside. The name stays and only the
    // value goes blank, as it does for -1 and 65535.
    QTest::newRow("beyond the texts") << 1 << "3" << QStringList({ "One", "" });
    QTest::newRow("negative") << 1 << "-1" << QStringList({ "One", "" });
    QTest::newRow("0xFFFF") << 1 << "65535" << QStringList({ "One", "" });
    // An item without a name shows its value in the first column and leaves the second one blank.
    QTest::newRow("no name") << 2 << "1" << QStringList({ "y", "" });
    QTest::newRow("unknown") << 5 << QString() << QStringList({ "", "" });
}

void tst_CarSettingList::rowTexts()
{
    QFETCH(int, id);
    QFETCH(QString, stored);
    QFETCH(QStringList, texts);
    // The file is written in every row, empty if nothing is stored, so that a value from the row
    // before cannot show up. It must be there before the list is built.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"),
                               stored.isEmpty() ? QByteArray() : QStringLiteral("[General]\nSetItem%1=%2\n").arg(id).arg(stored).toLatin1()));
    TwoItems items;
    CarSettingList list("TwoItems", &items);
    // Id 5 is listed although TwoItems knows nothing of it: it still gets a row, with blank texts
    // and its own id.
    list.setItemList({ 1, 2, 5 });
    list.initPage();
    QCOMPARE(list.getSetItemText(id), texts);
    // The row follows the position in the item list, not the id: id 5 sits in row 2.
    const int row = QList<int>({ 1, 2, 5 }).indexOf(id);
    QCOMPARE(list.listModel()->getItemDatas(row).at(0).toString(), texts.at(0));
    QCOMPARE(list.listModel()->getItemDatas(row).at(1).toString(), texts.at(1));
    QCOMPARE(list.listModel()->getItemDatas(row).getItemId(), long(id));
    delete list.pageLayout();
    delete list.listView();
}

void tst_CarSettingList::family_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("margins");   // left top right bottom
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QStringList>("launcher");   // the events to app 10, in order
    QTest::addColumn<QString>("title514");       // after translateApp
    QTest::addColumn<QString>("title612");

    const QStringList none;
    // An empty title means translateApp leaves that app untitled. Type 6 gives app 514 the title
    // of app 18, type 18 gives it that of app 23, and type 22 titles app 612 after app 6.
    QTest::newRow("6") << 6u << QList<int>({ 0, 7, 8, 9, 10, 11, 13, 15, 16, 17, 0x87 }) << "25 0 20 0"
                       << "50 40 10" << none << "Title 18" << "";
    QTest::newRow("18") << 18u << QList<int>({ 0, 7, 8, 9, 10, 11, 12, 13, 14 }) << "25 10 20 10"
                        << "55 35 10"
                        << QStringList({ "51014 9 ", "51013 514 :/launcher/dvr_di_n.png,:/launcher/dvr_di_h.png" })
                        << "Title 23" << "";
    QTest::newRow("22") << 22u << QList<int>({ 1, 0xFE, 0xFF }) << "25 10 20 10" << "50 40 10"
                        << QStringList({ "51013 612 :/launcher/radio_di_n.png,:/launcher/radio_di_h.png" })
                        << "" << "Title 6";
    QTest::newRow("24") << 24u << QList<int>({ 0xA0 }) << "25 10 20 10" << "50 40 10" << none << "" << "";
    QTest::newRow("26") << 26u << QList<int>({ 0, 7, 8, 9, 11, 18, 17, 19 }) << "25 0 20 0"
                        << "50 40 10" << none << "Title 18" << "";
    QTest::newRow("29") << 29u << QList<int>({ 7, 8 }) << "25 0 20 0" << "50 40 10" << none << "" << "";
}

// The rows of the family table as the page, the launcher and the titles show them.
void tst_CarSettingList::family()
{
    QFETCH(unsigned, type);
    QFETCH(QList<int>, items);
    QFETCH(QString, margins);
    QFETCH(QString, widths);
    QFETCH(QStringList, launcher);
    QFETCH(QString, title514);
    QFETCH(QString, title612);

    // The source apps get titles that differ from each other, so the result shows which one
    // translateApp took.
    for (unsigned app : { 6u, 18u, 23u })
        AppendAppTitle(app, QStringLiteral("Title %1").arg(app));
    // Titles outlast a row, so the two targets are blanked; otherwise the title set by one family
    // would still be there for the next.
    AppendAppTitle(514, QString());
    AppendAppTitle(612, QString());
    // Cleared before addLauncherEntry, so the events counted below come from this row.
    ZovTest::clearStubLog();

    TwoItems names;
    const CarSettingFamily *family = CarSettingFamily::of(type);
    QVERIFY(family);
    CarSettingList list(*family, &names);
    QCOMPARE(list.itemList(), items);
    list.addLauncherEntry();
    QCoreApplication::processEvents();   // the posted ones
    list.initPage();
    const QMargins m = list.pageLayout()->contentsMargins();
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()), margins);
    QStringList got;
    for (int column = 0; column < 3; ++column)
        got << QString::number(list.listModel()->index(0, column).data(Qt::SizeHintRole).toSize().width());
    QCOMPARE(got.join(QLatin1Char(' ')), widths);
    QCOMPARE(list.listModel()->rowCount(), items.size());

    // The titles change only in this call, which is why they are compared after it and not after
    // initPage.
    list.translateApp();
    QCOMPARE(AppTitleFromAppId(514), title514);
    QCOMPARE(AppTitleFromAppId(612), title612);
    if (type == 6 || type == 26)
        QCOMPARE(AppTitleFromAppId(515), QStringLiteral("Auto Meter"));
    QStringList events;
    const QString prefix = QStringLiteral("Launcher event ");
    for (const QString &line : ZovTest::stubLog()) {
        // Blank parts are kept by split, so a line ending in a space still yields a last, empty
        // word. That is how the expected "51014 9 " comes to end in a blank.
        const QStringList words = line.mid(prefix.size()).split(QLatin1Char(' '));
        // At least six words are needed because word 5 is read below. Words 0, 3 and 5 are kept,
        // and lines whose second word is not 401 are passed over.
        if (line.startsWith(prefix) && words.size() >= 6 && words.at(1) == QLatin1String("401"))
            events << QStringLiteral("%1 %2 %3").arg(words.at(0), words.at(3), words.at(5));
    }
    QCOMPARE(events, launcher);
    delete list.pageLayout();
    delete list.listView();
    QCOMPARE(CarSettingFamily::of(26)->writeInterval, 35);
}

void tst_CarSettingList::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("hex");

    // The layout is 2E, type, length, data, checksum. The checksum is the inverted low byte of the
    // sum from type to last data byte: 81 + 01 + 01 = 83, inverted 7C.
    QTest::newRow("start") << box(0x81, QByteArray(1, 1)) << QByteArray("2e8101017c");
    QTest::newRow("item 7 = 1") << box(0xA0, QByteArray("\x07\x01", 2)) << QByteArray("2ea002070155");
    QTest::newRow("no data") << box(0x7F, QByteArray()) << QByteArray("2e7f0080");
    // With a null pointer the given length of 3 is ignored and the frame carries length 0, the
    // same bytes as in the row before.
    QTest::newRow("null data") << MCUAdapter_Orvan26::makeMCUProtocol(0x7F, nullptr, 3) << QByteArray("2e7f0080");
}

void tst_CarSettingList::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, hex);
    QCOMPARE(frame.toHex(), hex);
    // Start 1 skips the 2E, and a count of size - 2 also leaves out the checksum itself. For the
    // five bytes 2E 81 01 01 7C that means the three bytes 81 01 01.
    QCOMPARE(MCUAdapter_Orvan26::getPackageCheckSum(frame, 1, frame.size() - 2), quint8(frame.at(frame.size() - 1)));
    QCOMPARE(MCUAdapter_Orvan26::getPackageCheckSum(frame, 1, 0), quint8(0xFF));
    // One byte past the end. Summing up to and including the checksum would give FF, inverted 00,
    // so the FF expected here shows that the range was rejected and not shortened.
    QCOMPARE(MCUAdapter_Orvan26::getPackageCheckSum(frame, 1, frame.size()), quint8(0xFF));
}

void tst_CarSettingList::cutter_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");

    const QByteArray a = box(0x7F, "V1");
    const QByteArray b = box(0x01, QByteArray("\x02\x00\x10", 3));
    const QByteArray empty = box(0x12, QByteArray());
    // Only the second data byte changes, 00 to 55. Start, type and length still look right, so
    // nothing but the checksum gives the frame away.
    QByteArray damaged = b;
    damaged[4] = char(0x55);

    QTest::newRow("one") << QList<QByteArray>({ a }) << QList<QByteArray>({ a });
    QTest::newRow("joined") << QList<QByteArray>({ a + b + empty }) << QList<QByteArray>({ a, b, empty });
    // No chunk holds a whole frame, so the adapter must keep the bytes of earlier calls. A frame
    // is complete once its checksum byte arrives.
    QTest::newRow("split byte by byte") << [&] {
        QList<QByteArray> bytes;
        for (char c : a + b)
            bytes << QByteArray(1, c);
        return bytes;
    }() << QList<QByteArray>({ a, b });
    // The first chunk ends after the type byte, before the length is known, and the second one
    // ends on the start byte of the next frame.
    QTest::newRow("split in the header") << QList<QByteArray>({ a.left(2), a.mid(2) + b.left(1), b.mid(1) })
                                         << QList<QByteArray>({ a, b });
    QTest::newRow("garbage around") << QList<QByteArray>({ QByteArray("\x00\xFF\x12", 3) + a + "zz" + b + "\x01" })
                                    << QList<QByteArray>({ a, b });
    QTest::newRow("damaged frame") << QList<QByteArray>({ damaged + a }) << QList<QByteArray>({ a });
    // The false frame claims one data byte and so takes in the first two bytes of the real one, 2E
    // as data and 7F as checksum. The sum 01 + 01 + 2E = 30 would need CF, so it fails. Skipping
    // all five bytes would lose the real frame; the search must resume right after the false 2E.
    QTest::newRow("false start, short length") << QList<QByteArray>({ QByteArray("\x2E\x01\x01", 3) + a })
                                               << QList<QByteArray>({ a });
    // A false start announcing 255 bytes holds the frames behind it until
    // that many bytes are there, then the search goes on from the next byte.
    QByteArray filler(255, '\x11');
    // The false frame needs 3 + 255 + 1 = 259 bytes. The first chunk has 3 + 6 + 7 = 16, so
    // nothing can come out until the filler brings the total to 271.
    QTest::newRow("false start, large length")
            << QList<QByteArray>({ QByteArray("\x2E\x7F\xFF", 3) + a + b, filler })
            << QList<QByteArray>({ a, b });
    // The length, not the next 2E, decides where a frame ends, so start bytes in the type or data
    // do not split it.
    QTest::newRow("0x2E inside a frame") << QList<QByteArray>({ box(0x2E, QByteArray("\x2E\x2E", 2)) + a })
                                         << QList<QByteArray>({ box(0x2E, QByteArray("\x2E\x2E", 2)), a });
    // The largest frame is 259 bytes: three of header, 255 of data and the checksum.
    QTest::newRow("longest frame") << QList<QByteArray>({ box(0x20, QByteArray(255, '\x2E')) })
                                   << QList<QByteArray>({ box(0x20, QByteArray(255, '\x2E')) });
}

void tst_CarSettingList::cutter()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);

    MCUAdapter_Orvan26 adapter;
    QList<QByteArray> got;
    // With a direct connection the lambda runs inside onReadDeviceDatas, so the list is complete
    // when the loop ends and no event loop is needed.
    connect(&adapter, &ProtocolUtils::recvProtocolData, this, [&](const QByteArray &f) { got << f; },
            Qt::DirectConnection);
    // All chunks of a row go to the same adapter, since the bytes of an unfinished frame are
    // carried from call to call.
    for (const QByteArray &chunk : chunks)
        adapter.onReadDeviceDatas(chunk);
    QCOMPARE(got, frames);
}

ZOV_TEST_MAIN(tst_CarSettingList)
#include "tst_CarSettingList.moc"
