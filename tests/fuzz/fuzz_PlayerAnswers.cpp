// The player's answer lines: the input is what "mplayer" prints in slave
// mode, read by MediaPlayer from the real process (a stand-in that prints
// what the target writes to a FIFO). A marker line after the input shows
// when all of it was read; a fatal-error line ends the player, which the
// next input starts again.
#include "FuzzWorld.h"

#include "MediaPlayer.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

MediaPlayer *g_player = nullptr;
QTimer *g_wake = nullptr;
QString g_song;
int g_fifo = -1;
int g_marker = 1000000000;
int g_seen = 0;

bool playerGone()
{
    const MediaPlayerState state = g_player->getPlayState();
    return state == MEDIA_STATE_ERROR || state == MEDIA_STATE_QUIT;
}

void startPlayer()
{
    // Whatever the old player left unread is not for the new one.
    char junk[4096];
    while (::read(g_fifo, junk, sizeof junk) > 0) {
    }
    g_player->playMusicFile(g_song, 0);
    ZovFuzz::drainEvents();
}

// Writes all of the bytes while the player reads them.
bool feed(const std::string &bytes)
{
    size_t done = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < bytes.size()) {
        const ssize_t n = ::write(g_fifo, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (playerGone())
            return false;
        ZOV_FUZZ_CHECK(clock.elapsed() < 10000, "the player stopped reading");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    setenv("PATH", (std::string(ZOV_FUZZ_MPLAYER_DIR) + ":" + std::getenv("PATH")).c_str(), 1);
    const QByteArray fifo = ZovPathNative(QStringLiteral("/mplayer.fifo"));
    if (::mkfifo(fifo.constData(), 0600) != 0)
        std::abort();
    // Read and write: opening never blocks, and the player's reader never
    // sees the end of its input between two inputs.
    g_fifo = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (g_fifo < 0)
        std::abort();
    QDir().mkpath(ZovPath(QStringLiteral("/media")));
    g_song = ZovPath(QStringLiteral("/media/song.mp3"));
    QFile song(g_song);
    if (!song.open(QIODevice::WriteOnly))
        std::abort();
    song.close();

    g_player = new MediaPlayer;
    QObject::connect(g_player, &MediaPlayer::playTimeChange, [](int, int total) { g_seen = total; });
    g_wake = new QTimer;
    g_wake->setInterval(20);
    startPlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    if (playerGone())
        startPlayer();

    ++g_marker;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    bytes += "\nANS_LENGTH=" + std::to_string(g_marker) + "\n";

    g_wake->start();
    if (feed(bytes)) {
        QElapsedTimer clock;
        clock.start();
        while (g_seen != g_marker && !playerGone()) {
            ZOV_FUZZ_CHECK(clock.elapsed() < 10000, "the answer lines were not all read");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    g_wake->stop();
    ZovFuzz::drainEvents();
    return 0;
}
