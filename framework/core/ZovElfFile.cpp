/*
 * Checks a library's program headers against its real size before it is loaded. The identification
 * bytes are read first; they select the 32-bit or 64-bit header layout, and the segment table is
 * then walked.
 */
#include "ZovElfFile.h"

#include "ZovFdIo.h"

#include <QFile>
#include <QtGlobal>

#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exactly size bytes at offset, or false.
bool readAt(int fd, void *buffer, size_t size, quint64 offset)
{
    return ::lseek(fd, off_t(offset), SEEK_SET) == off_t(offset) && ZovReadFull(fd, buffer, size);
}

// Ehdr and Phdr of one ELF class. False only when a PT_LOAD segment reaches
// past fileSize.
template<typename Ehdr, typename Phdr>
bool loadSegmentsWithin(int fd, quint64 fileSize)
{
    Ehdr header;
    if (!readAt(fd, &header, sizeof header, 0) || header.e_phentsize != sizeof(Phdr))
        return true;
    const quint64 tableSize = quint64(header.e_phnum) * sizeof(Phdr);
    // Comparing with the space left after e_phoff, rather than adding offset and size, keeps a
    // huge offset from wrapping round.
    if (header.e_phoff > fileSize || tableSize > fileSize - header.e_phoff)
        return true;
    std::vector<Phdr> table(header.e_phnum);
    if (!readAt(fd, table.data(), size_t(tableSize), header.e_phoff))
        return true;
    for (const Phdr &segment : table) {
        if (segment.p_type != PT_LOAD)
            continue;
        // Uses p_filesz, as the zero-filled rest of p_memsz takes no file space. In a 1000-byte
        // file, a segment at 900 with 200 bytes exceeds the remaining 100 and fails.
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
            return false;
    }
    return true;
}

} // namespace

bool ZovElfSegmentsInFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // Header fields are used as read, without swapping, so only files in the machine's own byte
    // order can be judged.
    const unsigned char ownData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    bool within = true;
    struct stat st;
    unsigned char ident[EI_NIDENT];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, ident, sizeof ident, 0)
        && std::memcmp(ident, ELFMAG, SELFMAG) == 0 && ident[EI_DATA] == ownData) {
        const quint64 size = quint64(st.st_size);
        if (ident[EI_CLASS] == ELFCLASS32)
            within = loadSegmentsWithin<Elf32_Ehdr, Elf32_Phdr>(fd, size);
        else if (ident[EI_CLASS] == ELFCLASS64)
            within = loadSegmentsWithin<Elf64_Ehdr, Elf64_Phdr>(fd, size);
    }
    ::close(fd);
    return within;
}
