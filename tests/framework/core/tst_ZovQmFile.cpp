/*
 * Hands byte arrays to ZovQmFileSound() and compares its verdict with the one each row expects.
 * sound_data() loads the .qm fixtures, splits them into tagged blocks, edits, drops or appends a
 * block and joins the rest again with qmFile(), which works out the lengths afresh. The framing
 * therefore stays right and only the content of the row is wrong. Rows about the framing itself
 * change the raw bytes instead. sound() then runs once for each row.
 */
#include "ZovQmFile.h"

#include "ZovTestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QTest>
#include <QtEndian>

// The translation-file check on files lrelease made from data/lang_forms.ts
// (plain, and compressed with a context table), whole and damaged, and from
// the untranslated data/lang_en.ts.
class tst_ZovQmFile : public QObject
{
    Q_OBJECT

private slots:
    void sound_data();
    void sound();
};

namespace {

const int kMagicSize = 16;

// In the file a block is one tag byte, a four-byte big-endian length and the data. The length is
// not kept here, because qmFile() derives it from data.
struct QmBlock {
    char tag;
    QByteArray data;
};

// A file that cannot be opened gives an empty array, so callers have to check for that before they
// take blocks from it.
QByteArray fixture(const char *name)
{
    QFile file(ZovTest::buildPath(ZOV_TEST_QM_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The blocks of a whole file.
QList<QmBlock> blocks(const QByteArray &file)
{
    QList<QmBlock> list;
    // Five bytes are the block header. A block with 2 bytes of data at position 16 takes 7, so the
    // next one starts at 23.
    for (int pos = kMagicSize; pos + 5 <= file.size();) {
        const int length = int(qFromBigEndian<quint32>(file.constData() + pos + 1));
        list.append({ file.at(pos), file.mid(pos + 5, length) });
        pos += 5 + length;
    }
    return list;
}

QByteArray qmFile(const QByteArray &magic, const QList<QmBlock> &list)
{
    QByteArray file = magic;
    for (const QmBlock &block : list) {
        char length[4];
        qToBigEndian<quint32>(quint32(block.data.size()), length);
        // The explicit 4 is needed because the length contains zero bytes: 2 is stored as 00 00 00
        // 02, which would end a C string at once.
        file += block.tag + QByteArray(length, 4) + block.data;
    }
    return file;
}

// Overwrites four bytes in place, so at + 4 must not exceed the size. data() detaches first, which
// leaves other copies of the array as they were.
void put32(QByteArray &data, int at, quint32 value)
{
    qToBigEndian<quint32>(value, data.data() + at);
}

// file with one block changed by edit, or without it when edit is null.
template<typename Edit>
QByteArray withBlock(const QByteArray &file, char tag, Edit edit)
{
    QList<QmBlock> list = blocks(file);
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).tag == tag)
            edit(list[i].data);
    }
    return qmFile(file.left(kMagicSize), list);
}

QByteArray withoutBlock(const QByteArray &file, char tag)
{
    QList<QmBlock> list = blocks(file);
    // Runs backwards so that a removal does not shift the blocks still to be looked at.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).tag == tag)
            list.removeAt(i);
    }
    return qmFile(file.left(kMagicSize), list);
}

// Appends without looking for a block of the same tag, which is how the row with messages twice
// gets its duplicate.
QByteArray withExtraBlock(const QByteArray &file, char tag, const QByteArray &data)
{
    QList<QmBlock> list = blocks(file);
    list.append({ tag, data });
    return qmFile(file.left(kMagicSize), list);
}

const char kHashes = 0x42;
const char kMessages = 0x69;
const char kContexts = 0x2f;

} // namespace

void tst_ZovQmFile::sound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sound");

    const QByteArray plain = fixture("lang_forms.qm");
    const QByteArray compressed = fixture("lang_forms-compressed.qm");
    // Stops before at(1) below would index the empty block list of a fixture that failed to load.
    QVERIFY(!plain.isEmpty() && !compressed.isEmpty());
    const QByteArray hashes = blocks(plain).at(1).data;
    QCOMPARE(blocks(plain).at(1).tag, kHashes);
    const QByteArray messages = blocks(plain).at(2).data;
    QCOMPARE(blocks(plain).at(2).tag, kMessages);

    // as lrelease makes them: empty translations, a plural, a comment
    QTest::newRow("plain") << plain << true;
    QTest::newRow("compressed, with a context table") << compressed << true;
    // nothing translated: no messages, no hash table
    const QByteArray untranslated = fixture("lang_en.qm");
    const QByteArray untranslatedCompressed = fixture("lang_en-compressed.qm");
    // Pins the fixture to its untranslated form. The next rows add a hash table or messages on the
    // ground that it has neither.
    QCOMPARE(untranslated.size(), 33);
    QVERIFY(!untranslatedCompressed.isEmpty());
    QTest::newRow("untranslated") << untranslated << true;
    QTest::newRow("untranslated, compressed, with an empty context table") << untranslatedCompressed << true;
    QTest::newRow("untranslated, with a hash table")
            << withExtraBlock(untranslated, kHashes, hashes) << false;
    QTest::newRow("untranslated, with messages") << withExtraBlock(untranslated, kMessages, messages) << false;
    // The first two bytes are the entry count. 0xffff asks for 65535 entries of two bytes, 131070
    // bytes in all.
    QTest::newRow("untranslated, context table past its block")
            << withBlock(untranslatedCompressed, kContexts, [](QByteArray &data) { data[0] = data[1] = char(0xff); })
            << false;

    // the file and its blocks
    QByteArray magic = plain;
    magic[3] = char(magic.at(3) ^ 0x01);
    QByteArray zeroTail = plain;
    // The file keeps its size and only its second half becomes zeros, so comparing sizes would not
    // show the damage.
    zeroTail.replace(plain.size() / 2, plain.size() - plain.size() / 2,
                     QByteArray(plain.size() - plain.size() / 2, '\0'));
    QByteArray pastEnd = plain;
    // The length field sits before the 2 data bytes, hence size - 2 - 4. Claiming 3 puts the end
    // of the block one byte past the file.
    put32(pastEnd, pastEnd.size() - 2 - 4, 3);   // the last block, 2 bytes long
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not a translation") << QByteArray("not a translation") << false;
    QTest::newRow("magic damaged") << magic << false;
    QTest::newRow("cut to the header") << plain.left(kMagicSize) << false;
    QTest::newRow("cut inside the last block") << plain.chopped(1) << false;
    QTest::newRow("zero tail") << zeroTail << false;
    // Three bytes are too few for the five-byte block header.
    QTest::newRow("bytes after the last block") << plain + QByteArray("\x69\0\0", 3) << false;
    QTest::newRow("block past the end") << pastEnd << false;
    // The existing block of this tag is taken out first, so that the row tests an empty block and
    // not a duplicate.
    QTest::newRow("empty block") << withExtraBlock(withoutBlock(plain, char(0xa7)), char(0xa7), QByteArray())
                                 << false;
    QTest::newRow("unknown block") << withExtraBlock(plain, 0x55, "x") << false;
    QByteArray dependencies;
    QDataStream stream(&dependencies, QIODevice::WriteOnly);
    stream << QStringLiteral("lang_en");
    QTest::newRow("dependencies") << withExtraBlock(plain, char(0x96), dependencies) << false;
    QTest::newRow("messages twice") << withExtraBlock(plain, kMessages, messages) << false;

    // the messages and their hash table
    QTest::newRow("no messages") << withoutBlock(plain, kMessages) << false;
    QTest::newRow("no hash table") << withoutBlock(plain, kHashes) << false;
    QTest::newRow("hash table cut inside an entry")
            << withBlock(plain, kHashes, [](QByteArray &data) { data.chop(4); }) << false;
    // Bytes 4 to 7 are the offset of the first entry, after its hash. The size of the messages is
    // the smallest offset that lies outside them.
    QTest::newRow("hash offset past the messages")
            << withBlock(plain, kHashes, [&](QByteArray &data) { put32(data, 4, quint32(messages.size())); })
            << false;
    QTest::newRow("hash offset inside a message")
            << withBlock(plain, kHashes, [](QByteArray &data) {
                   put32(data, 4, qFromBigEndian<quint32>(data.constData() + 4) + 1);
               })
            << false;
    // A field is a tag byte, a four-byte length and its data. A length equal to the whole block
    // overshoots by those 5 bytes.
    QTest::newRow("field past the messages")
            << withBlock(plain, kMessages, [&](QByteArray &data) { put32(data, 1, quint32(data.size())); })
            << false;
    // Adds 2^31 to the length, which turns negative when it is held in a signed 32-bit integer.
    QTest::newRow("field length's top bit flipped")
            << withBlock(plain, kMessages, [](QByteArray &data) { data[1] = char(data.at(1) ^ 0x80); }) << false;
    QTest::newRow("unknown field") << withBlock(plain, kMessages, [](QByteArray &data) { data[0] = 0x09; })
                                   << false;
    QTest::newRow("last message not closed")
            << withBlock(plain, kMessages, [](QByteArray &data) { data.chop(1); }) << false;

    // the context table
    QTest::newRow("context table of no entries")
            << withBlock(compressed, kContexts, [](QByteArray &data) { data[0] = data[1] = 0; }) << false;
    QTest::newRow("context table past its block")
            << withBlock(compressed, kContexts, [](QByteArray &data) { data[0] = data[1] = char(0xff); })
            << false;
    QTest::newRow("context offset past its block")
            << withBlock(compressed, kContexts, [](QByteArray &data) {
                   const int count = qFromBigEndian<quint16>(data.constData());
                   for (int i = 0; i < count; ++i) {
                       // Slots follow the two-byte count, and a zero slot holds no offset, so the
                       // first nonzero one is changed. With 0x7f as its high byte the offset
                       // becomes at least 32512.
                       if (qFromBigEndian<quint16>(data.constData() + 2 + 2 * i) != 0) {
                           data[2 + 2 * i] = char(0x7f);
                           break;
                       }
                   }
               })
            << false;
}

void tst_ZovQmFile::sound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sound);

    QCOMPARE(ZovQmFileSound(bytes), sound);
}

QTEST_GUILESS_MAIN(tst_ZovQmFile)
#include "tst_ZovQmFile.moc"
