// Translation files before QTranslator: a file the check passes is loaded
// from memory where the file and its slack end at a page the process may not
// read, then searched for every message it holds and for texts it does not
// hold. A lookup that reads past the slack ends the run.
#include "FuzzWorld.h"

#include "ZovQmFile.h"

#include <QByteArray>
#include <QTranslator>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Message {
    std::string context;
    std::string source;
    std::string comment;
};

// The context, source text and comment of each message of a sound file.
std::vector<Message> messagesOf(const QByteArray &bytes)
{
    std::vector<Message> messages;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (quint32 pos = 16; pos < quint32(bytes.size());) {
        const uchar tag = data[pos];
        const quint32 length = qFromBigEndian<quint32>(data + pos + 1);
        pos += 5;
        Message message;
        for (quint32 at = 0; tag == 0x69 && at < length;) {
            const uchar field = data[pos + at++];
            if (field == 0x01) {
                messages.push_back(message);
                message = Message();
                continue;
            }
            const quint32 size = qFromBigEndian<quint32>(data + pos + at);
            at += 4;
            if (field == 0x05 || size == 0xffffffffu)
                continue;
            const std::string text(reinterpret_cast<const char *>(data + pos + at), size);
            if (field == 0x06)
                message.source = text;
            else if (field == 0x07)
                message.context = text;
            else if (field == 0x08)
                message.comment = text;
            at += size;
        }
        pos += length;
    }
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!ZovQmFileSound(bytes))
        return 0;

    // Anonymous pages are zero: the slack needs no filling.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t used = size + ZovQmFileSlack;
    const size_t readable = (used + page - 1) / page * page;
    void *map = ::mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED || ::mprotect(static_cast<uchar *>(map) + readable, page, PROT_NONE) != 0)
        std::abort();
    uchar *file = static_cast<uchar *>(map) + readable - used;
    std::memcpy(file, data, size);
    {
        QTranslator translator;
        if (translator.load(file, int(size))) {
            for (const Message &m : messagesOf(bytes)) {
                translator.translate(m.context.c_str(), m.source.c_str(), m.comment.c_str());
                translator.translate(m.context.c_str(), m.source.c_str(), m.comment.c_str(), 1);
                for (const char *context : { "", "QObject", "SettingWindow", "ZovHub", "Unknown" })
                    translator.translate(context, m.source.c_str());
            }
        }
    }
    ::munmap(map, readable + page);
    return 0;
}
