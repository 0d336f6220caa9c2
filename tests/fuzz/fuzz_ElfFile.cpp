// Plugin files before dlopen: the bytes as a library file, judged for
// loadable segments past its end. The answer must match a plain reading of
// the same bytes in memory, and only an ELF file is ever refused.
#include "FuzzWorld.h"

#include "ZovElfFile.h"
#include "ZovRoot.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>

#include <elf.h>

namespace {

std::string g_path;

template<typename Ehdr, typename Phdr>
bool expectedWithin(const uint8_t *data, size_t size)
{
    Ehdr header;
    if (size < sizeof header)
        return true;
    std::memcpy(&header, data, sizeof header);
    if (header.e_phentsize != sizeof(Phdr) || header.e_phoff > size
        || quint64(header.e_phnum) * sizeof(Phdr) > size - header.e_phoff)
        return true;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        std::memcpy(&segment, data + header.e_phoff + i * sizeof segment, sizeof segment);
        // Not offset + size, which may wrap.
        if (segment.p_type == PT_LOAD
            && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    QDir().mkpath(ZovPath(QStringLiteral("/usr/lib")));
    g_path = ZovPathNative(QStringLiteral("/usr/lib/libFuzz.so")).toStdString();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    if (!ZovFuzz::writeBytes(g_path, data, size))
        std::abort();
    const bool within = ZovElfSegmentsInFile(QString::fromStdString(g_path));

    const bool elf = size >= EI_NIDENT && std::memcmp(data, ELFMAG, SELFMAG) == 0
            && data[EI_DATA] == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB);
    bool expected = true;
    if (elf && data[EI_CLASS] == ELFCLASS32)
        expected = expectedWithin<Elf32_Ehdr, Elf32_Phdr>(data, size);
    else if (elf && data[EI_CLASS] == ELFCLASS64)
        expected = expectedWithin<Elf64_Ehdr, Elf64_Phdr>(data, size);
    ZOV_FUZZ_CHECK(within == expected, "the file's answer differs from the bytes' own reading");
    return 0;
}
