// Reverse-entry latency of the reversing camera: from the state byte written
// into the driver's FIFO to the entry request the driver stand-in records
// (CARBACK_IOCTL_APP_ENTER_DONE) and to the window being shown, over a
// number of switches into reverse and out again; beside it the bare round
// trip of one byte through a pipe and a QSocketNotifier on the same loop.
//
//   scripts/bench.sh bench_BacksightEntry [switches]      (default 200)
//
// It loads build/plugins/libBacksight.so by app id in a root of its own
// (a temporary folder as ZOV_ROOT) on the offscreen platform. The stand-ins
// append every call to <root>/tmp/platform-calls.log, which is part of what
// is measured.
#include "BenchWrapper.h"
#include "CarbackStandIn.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::uint64_t nowNanos()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
}

void print(const char *what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-42s median %8.1f us   worst %8.1f us   best %8.1f us   (n=%zu)\n", what,
                us[us.size() / 2], us.back(), us.front(), us.size());
}

bool waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 100000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

std::uint64_t lastEntryRequest()
{
    std::uint64_t when = 0;
    for (const CarbackStandIn::Call &call : CarbackStandIn::calls()) {
        if (call.request == 0x9A01)
            when = call.nanos;
    }
    return when;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_BacksightEntry"))
        return 2;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    qputenv("ZOV_ROOT", QFile::encodeName(root));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
    for (const char *sub : { "/tmp", "/proc", "/dev", "/usr/lib", "/data/zovcfg" })
        QDir().mkpath(root + QLatin1String(sub));
    QFile(root + QStringLiteral("/proc/display")).open(QIODevice::WriteOnly);
    const QByteArray fifo = QFile::encodeName(root + QStringLiteral("/dev/carback"));
    if (::mkfifo(fifo.constData(), 0600) != 0
        || !QFile::copy(ZovTest::pluginPath("/libBacksight.so"), root + QStringLiteral("/usr/lib/libBacksight.so"))) {
        std::fprintf(stderr, "cannot prepare the root %s\n", qPrintable(root));
        return 1;
    }

    TestHostApp app(argc, argv);
    const int switches = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    ZovWindowManager::instance()->show();

    ZovEvent first(APP_ID_MAIN, APP_ID_BACKSIGHT, ZOV_EVENT_APP_STATE);
    first.setParams(3, 3);
    app.dispatchZovEvent(&first);
    ZovPlugin *plugin = app.getPlugin(APP_ID_BACKSIGHT);
    ZovMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    if (!window) {
        std::fprintf(stderr, "libBacksight.so did not load\n");
        return 1;
    }
    // The hand-shake, then the driver's side of the FIFO.
    waitFor([] { return CarbackStandIn::calls().size() >= 3; });
    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0)
        return 1;

    std::vector<double> toRequest, toShown;
    double firstShown = 0;
    for (int i = 0; i < switches; ++i) {
        const char in = 1, out = 0;
        const std::uint64_t t0 = nowNanos();
        if (::write(writer, &in, 1) != 1)
            return 1;
        if (!waitFor([window] { return window->isVisible(); }))
            return 1;
        const std::uint64_t shown = nowNanos();
        toRequest.push_back((lastEntryRequest() - t0) / 1000.0);
        toShown.push_back((shown - t0) / 1000.0);
        if (i == 0)
            firstShown = toShown.back();
        if (::write(writer, &out, 1) != 1 || !waitFor([window] { return !window->isVisible(); }))
            return 1;
        CarbackStandIn::clear();
    }
    ::close(writer);

    // The bare round trip: a byte through a pipe to a notifier's slot.
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK) != 0)
        return 1;
    std::uint64_t readAt = 0;
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&](int fd) {
        char byte;
        if (::read(fd, &byte, 1) == 1)
            readAt = nowNanos();
    });
    std::vector<double> bare;
    for (int i = 0; i < switches; ++i) {
        readAt = 0;
        const char byte = 1;
        const std::uint64_t t0 = nowNanos();
        if (::write(fds[1], &byte, 1) != 1 || !waitFor([&readAt] { return readAt != 0; }))
            return 1;
        bare.push_back((readAt - t0) / 1000.0);
    }

    std::printf("reverse entry over %d switches (offscreen, stand-in driver and display library)\n", switches);
    print("state byte -> entry request (0x9A01)", toRequest);
    print("state byte -> window shown, sequence done", toShown);
    std::printf("%-42s %8.1f us (first showing: skin and settings dialog built)\n", "first entry -> window shown", firstShown);
    print("bare socket-notifier round trip", bare);
    return 0;
}
