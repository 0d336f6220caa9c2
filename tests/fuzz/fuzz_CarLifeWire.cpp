// The CarLife vehicle library stand-in's wire format with the daemon's real
// channel handlers: the input is what the phone writes on one channel (the
// first byte picks command or video), framed or not. The channel's thread
// reads it to the end of the stream, calling the daemon's handlers, which
// answer the phone where the protocol expects it.
#include "FuzzWorld.h"

#include "CCarLifeLib.h"
#include "CarLifeFakePhone.h"
#include "CmdChannel.h"
#include "LinkEvent.h"
#include "VideoChannel.h"
#include "ZovRoot.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::condition_variable g_ended;
bool g_runEnded = false;

void onRunEnded()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_runEnded = true;
    g_ended.notify_all();
}

// Runs the channel's receive loop to its end (the stream closed), then joins.
template <typename Channel>
void runToEnd(Channel *channel)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_runEnded = false;
    }
    if (!channel->start(&onRunEnded))
        std::abort();
    std::unique_lock<std::mutex> lock(g_lock);
    g_ended.wait(lock, [] { return g_runEnded; });
    lock.unlock();
    channel->stop();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(ZovPath(path.left(path.lastIndexOf('/'))));
    QFile f(ZovPath(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    writeFile(QStringLiteral("/tmp/dev/memalloc"), QByteArray());
    writeFile(QStringLiteral("/dev/mem"), QByteArray());
    writeFile(QStringLiteral("/dev/fb0"), "800x480");
    createLinkEvents();
    eventSet(linkEvent(RestartGateEvent));
    unsetenv("CARLIFE_PHONE_SOCKET");
    CCarLifeLibH::CCarLifeLib::getInstance()->carLifeLibInit();
    VideoChannel::instance();
    CmdChannel::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // All of it must fit in the socket's buffer before the reader runs.
    if (size < 1 || size > 32768)
        return 0;
    CarLifeFakePhone::reset();
    CarLifeFakePhone::setPresent(true);
    if (CCarLifeLibH::CCarLifeLib::getInstance()->connectionSetup() != 0)
        std::abort();
    const bool video = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    if (!CarLifeFakePhone::sendRaw(video ? CarLifeFakePhone::Video : CarLifeFakePhone::Command, bytes))
        std::abort();
    CarLifeFakePhone::hangUp();

    if (video)
        runToEnd(VideoChannel::instance());
    else
        runToEnd(CmdChannel::instance());
    ZovFuzz::drainEvents();
    return 0;
}
