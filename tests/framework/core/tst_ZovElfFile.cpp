/*
 * Feeds ZovElfSegmentsInFile with generated library files and checks whether it finds every load
 * segment inside the file. The rows are built once per ELF class: library() puts together a
 * header, two program headers and padding, and the test writes the bytes to a temporary file. A
 * false answer is expected only for a readable segment table that reaches beyond the file; input
 * that cannot be judged has to pass as true.
 */
#include "ZovElfFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <elf.h>

// The segment check on small made-up libraries of both ELF classes: the
// unit's own are 32-bit, the test machine's 64-bit.
class tst_ZovElfFile : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
};

namespace {

// An ELF header, its program header table (a PT_LOAD with the given file
// range, then a PT_DYNAMIC) and zero bytes up to fileSize.
template<typename Ehdr, typename Phdr>
QByteArray library(unsigned char elfClass, quint64 loadOffset, quint64 loadSize, int fileSize)
{
    // Zeroed first, so that fields not set below are 0 and the bytes are the same on each run.
    Ehdr header = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Phdr);
    header.e_phnum = 2;
    Phdr table[2] = {};
    table[0].p_type = PT_LOAD;
    // The field is 32 or 64 bits wide depending on the class, so the cast cuts the value to what
    // the header can hold.
    table[0].p_offset = decltype(table[0].p_offset)(loadOffset);
    table[0].p_filesz = decltype(table[0].p_filesz)(loadSize);
    table[1].p_type = PT_DYNAMIC;
    table[1].p_offset = sizeof header;
    QByteArray bytes(reinterpret_cast<const char *>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char *>(table), sizeof table);
    // The padding may not be negative: with a small fileSize the headers are already longer, and
    // left() then cuts into them.
    bytes.append(qMax(0, fileSize - bytes.size()), '\0');
    return bytes.left(fileSize);
}

QByteArray library(int bits, quint64 loadOffset, quint64 loadSize, int fileSize)
{
    // The explicit template arguments pick the template above, not this overload. A value other
    // than 32 gives a 64-bit file.
    return bits == 32 ? library<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32, loadOffset, loadSize, fileSize)
                      : library<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64, loadOffset, loadSize, fileSize);
}

} // namespace

void tst_ZovElfFile::segments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("within");

    for (int bits : { 32, 64 }) {
        const QByteArray tag = QByteArray::number(bits) + "-bit, ";
        // judged
        QTest::newRow(tag + "whole") << library(bits, 0, 4096, 4096) << true;
        // 1024 + 3072 = 4096, exactly the file size, is still inside; the next row is one byte
        // longer and is not.
        QTest::newRow(tag + "load ends at the end") << library(bits, 1024, 3072, 4096) << true;
        QTest::newRow(tag + "load one byte past the end") << library(bits, 1024, 3073, 4096) << false;
        QTest::newRow(tag + "cut to half") << library(bits, 0, 4096, 2048) << false;
        // The segment is empty, so its offset alone puts it outside the file.
        QTest::newRow(tag + "load starts past the end") << library(bits, 8192, 0, 4096) << false;
        // Added in the width of the field, 1024 plus the largest value wraps to 1023, which would
        // seem to fit in 4096 bytes. The check must not be misled by that.
        QTest::newRow(tag + "offset plus size wraps") << library(bits, 1024, bits == 32 ? 0xffffffffu : ~quint64(0), 4096)
                                                      << false;
        // left to dlopen
        QTest::newRow(tag + "cut within the program headers") << library(bits, 0, 4096, bits + 20) << true;
        // The file is cut to half like the failing row above, so the expected true shows that a
        // foreign byte order is not judged at all.
        QByteArray swapped = library(bits, 0, 4096, 2048);
        swapped[EI_DATA] = char(swapped.at(EI_DATA) == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB);
        QTest::newRow(tag + "other byte order") << swapped << true;
    }
    QTest::newRow("not ELF") << QByteArray(4096, 'x') << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void tst_ZovElfFile::segments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, within);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("libTest.so")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Closing flushes the buffered bytes; the check opens the file by name and has to see all of
    // them.
    file.close();
    QCOMPARE(ZovElfSegmentsInFile(file.fileName()), within);
}

QTEST_GUILESS_MAIN(tst_ZovElfFile)
#include "tst_ZovElfFile.moc"
