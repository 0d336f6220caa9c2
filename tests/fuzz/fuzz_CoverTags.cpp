// The music player's tag reader with its covers: the first byte picks the
// file type (TagLib goes by the name), the rest is the file, read the way
// the music window reads it (texts, then the cover for a 200x200 frame).
// A cover never comes back above the picture reader's cap, and one larger
// than its frame on both sides comes back at the frame's size on one.
// The reading runs on a thread with a small stack: a nesting check that
// lets hundreds of levels through runs it out there, where the main
// thread's 8 MB would let it pass.
#include "FuzzWorld.h"

#include "BoundedImageReader.h"
#include "MusicMetaInfo.h"
#include "ZovRoot.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>

#include <cstdlib>
#include <pthread.h>

namespace {

const char *const kTypes[] = { "mp3", "m4a", "flac", "ape", "wv", "mpc", "wma", "wav", "ogg" };

const size_t kReaderStack = 256 * 1024;

void *readTags(void *arg)
{
    const QString &path = *static_cast<const QString *>(arg);
    const QSize shown(200, 200);
    MusicMetaInfo info(path);
    info.getMusicTitle();
    info.getMusicArtist();
    info.getMusicAlbum();
    QImage cover;
    if (info.getMusicCover(cover, shown) && !cover.isNull()) {
        ZOV_FUZZ_CHECK(qint64(cover.width()) * cover.height() <= BoundedImageReader::kMaxPixels,
                       "a cover above the cap was decoded");
        ZOV_FUZZ_CHECK(cover.sizeInBytes() <= BoundedImageReader::kMaxBytes,
                       "a cover above the byte cap was decoded");
        ZOV_FUZZ_CHECK(cover.width() <= shown.width() || cover.height() <= shown.height(),
                       "a cover was decoded larger than its frame");
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    // A line per refused cover would drown the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("zov.media.picture.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = ZovPath(QStringLiteral("/song.%1")
                                         .arg(QLatin1String(kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)])));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }

    pthread_attr_t attr;
    pthread_t reader;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kReaderStack) != 0
        || pthread_create(&reader, &attr, &readTags, const_cast<QString *>(&path)) != 0)
        std::abort();
    pthread_attr_destroy(&attr);
    pthread_join(reader, nullptr);
    return 0;
}
