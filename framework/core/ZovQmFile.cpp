/*
 * Walks a translation file block by block, then checks the links between the blocks.
 * ZovQmFileSound() first collects where each block lies; messageStarts() then marks the message
 * beginnings that the hash entries must hit, and contextsWithin() tests the context offsets. The
 * block views point into the caller's bytes and copy nothing. The first violation ends the check
 * with false.
 */
#include "ZovQmFile.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

const uchar kMagic[16] = { 0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                           0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd };

// Block tags.
enum : uchar {
    kContexts = 0x2f,
    kHashes = 0x42,
    kMessages = 0x69,
    kNumerusRules = 0x88,
    kLanguage = 0xa7,
};

// Field tags of a message.
enum : uchar {
    kEnd = 0x01,
    kTranslation = 0x03,
    kObsolete = 0x05,
    kSourceText = 0x06,
    kContext = 0x07,
    kComment = 0x08,
};

// A view into the file's bytes; null data means the block has not been met.
struct Block {
    const uchar *data = nullptr;
    quint32 size = 0;
};

// Marks where each message begins; false when a field runs past the block,
// has an unknown tag, or the last message is not closed.
bool messageStarts(const Block &messages, std::vector<bool> *starts)
{
    // One flag per byte of the block, so that a hash entry's offset can index it directly.
    starts->assign(messages.size, false);
    quint32 pos = 0;
    bool open = false;
    while (pos < messages.size) {
        if (!open)
            (*starts)[pos] = true;
        open = true;
        const uchar tag = messages.data[pos++];
        if (tag == kEnd) {
            open = false;
            continue;
        }
        if (tag != kTranslation && tag != kObsolete && tag != kSourceText && tag != kContext
            && tag != kComment)
            return false;
        // pos never passes the size, so this subtraction cannot wrap below zero.
        if (messages.size - pos < 4)
            return false;
        const quint32 length = qFromBigEndian<quint32>(messages.data + pos);
        pos += 4;
        // Neither case has text to step over: the four bytes after 0x05 are its whole content and
        // no length, and 0xffffffff marks a missing translation.
        if (tag == kObsolete || (tag == kTranslation && length == 0xffffffffu))
            continue;
        if (length > messages.size - pos)
            return false;
        pos += length;
    }
    return !open;
}

bool contextsWithin(const Block &contexts)
{
    if (contexts.size < 2)
        return false;
    const quint32 count = qFromBigEndian<quint16>(contexts.data);
    const quint32 names = 2 + 2 * count;
    if (count == 0 || names > contexts.size)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 offset = qFromBigEndian<quint16>(contexts.data + 2 + 2 * i);
        // Offsets count two-byte units from the end of the table. With a count of 3, names is 8
        // and offset 5 means byte 18, so the block needs at least 19 bytes.
        if (offset != 0 && names + 2 * offset >= contexts.size)
            return false;
    }
    return true;
}

} // namespace

bool ZovQmFileSound(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 size = quint32(bytes.size());
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    if (size == sizeof kMagic)   // cut to its header
        return false;

    Block contexts;
    Block hashes;
    Block messages;
    Block numerusRules;
    Block language;
    quint32 pos = sizeof kMagic;
    while (pos < size) {
        if (size - pos < 5)
            return false;
        const uchar tag = data[pos];
        const quint32 length = qFromBigEndian<quint32>(data + pos + 1);
        pos += 5;
        // Compared with the bytes left, because pos + length could wrap in 32 bits and pass for a
        // small value.
        if (length == 0 || length > size - pos)
            return false;
        Block *block = tag == kContexts       ? &contexts
                     : tag == kHashes         ? &hashes
                     : tag == kMessages       ? &messages
                     : tag == kNumerusRules   ? &numerusRules
                     : tag == kLanguage       ? &language
                                              : nullptr;
        // Data already set means a second block with the same tag. The numerus rules and the
        // language are recorded only for this test.
        if (!block || block->data)
            return false;
        block->data = data + pos;
        block->size = length;
        pos += length;
    }

    // An untranslated file has neither messages nor hashes: nothing to look up.
    if (messages.data || hashes.data) {
        std::vector<bool> starts;
        if (!messages.data || !messageStarts(messages, &starts))
            return false;
        if (!hashes.data || hashes.size % 8 != 0)
            return false;
        for (quint32 entry = 0; entry < hashes.size; entry += 8) {
            const quint32 offset = qFromBigEndian<quint32>(hashes.data + entry + 4);
            // The range test comes first because it guards the index. An offset into the middle of
            // a message is in range but has no flag, so it is refused.
            if (offset >= messages.size || !starts[offset])
                return false;
        }
    }
    return !contexts.data || contextsWithin(contexts);
}
