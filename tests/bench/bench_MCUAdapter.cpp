// Frames per second through the MCU adapter base: from the master of a
// pseudo-terminal, through the serial reader thread and the frame cutter, to
// onRecvMcuProtocol on the GUI thread, with protocol capture off and on
// (reports to a settings app that only takes them). Beside them, the cutter
// alone on the same stream (as bench_ProtocolUtils measures it) and what a
// 115200 baud line carries.
//
//   scripts/bench.sh bench_MCUAdapter [frames]

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "MCUAdapter.h"
#include "ProtocolUtils.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Counts the frames it is handed and ends the event loop at the target.
class CountingAdapter : public MCUAdapter
{
public:
    qint64 frames = 0;
    qint64 target = 0;
    double lastFrameAt = 0;

    void onRecvMcuProtocol(const QByteArray &) override
    {
        if (++frames == target) {
            lastFrameAt = wallSeconds();
            QCoreApplication::exit(0);
        }
    }
    void onRecvAppProtocol(const QByteArray &) override {}
};

// Internal frames of 0..31 data bytes.
QByteArray makeStream(int count, double *meanSize)
{
    QRandomGenerator rng(4711);
    QByteArray stream;
    for (int i = 0; i < count; ++i) {
        QByteArray data(int(rng.bounded(32)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        stream += makeProtocolPackage(quint8(i), 0x13, quint8(rng.bounded(256)),
                                      reinterpret_cast<const quint8 *>(data.constData()), quint8(data.size()));
    }
    *meanSize = double(stream.size()) / count;
    return stream;
}

// Writes the stream into the master as fast as the pty takes it.
void writeAll(int fd, const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(qMin(4096, bytes.size() - done)));
        if (n > 0) {
            done += int(n);
            continue;
        }
        struct pollfd pfd = { fd, POLLOUT, 0 };
        ::poll(&pfd, 1, 100);
    }
}

bool runThroughAdapter(CountingAdapter &adapter, const PtyPair &pty, const QByteArray &stream, int count,
                       double *seconds)
{
    adapter.frames = 0;
    adapter.target = count;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(120000);

    const double start = wallSeconds();
    std::thread writer([&] { writeAll(pty.master(), stream); });
    const int rc = QCoreApplication::exec();
    writer.join();
    *seconds = adapter.lastFrameAt - start;
    return rc == 0;
}

double cutterSeconds(const QByteArray &stream, int chunk, qint64 *frames)
{
    ProtocolUtils cutter;
    *frames = 0;
    QObject::connect(&cutter, &ProtocolUtils::recvProtocolData, [frames](const QByteArray &) { ++*frames; });
    const double start = wallSeconds();
    for (int off = 0; off < stream.size(); off += chunk)
        cutter.onReadDeviceDatas(QByteArray::fromRawData(stream.constData() + off, qMin(chunk, stream.size() - off)));
    return wallSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_MCUAdapter"))
        return 2;
    const int count = argc > 1 ? qMax(1000, atoi(argv[1])) : 200000;

    // A root of its own: the MCU at "/dev/ttyS2", the sink as app 8.
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(root.path() + QStringLiteral("/usr/lib"));
    if (!QFile::copy(ZovTest::testPluginPath("/libBenchCaptureSink.so"), root.path() + QStringLiteral("/usr/lib/libSetting.so"))) {
        fprintf(stderr, "cannot install %s\n", qPrintable(ZovTest::testPluginPath("/libBenchCaptureSink.so")));
        return 1;
    }
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    const QString runtime = root.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    TestHostApp app(argc, argv);
    PtyPair pty;
    if (!pty.isValid() || !pty.link(QStringLiteral("/dev/ttyS2"))) {
        fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    CountingAdapter adapter;
    if (!adapter.initAdapter()) {
        fprintf(stderr, "the adapter did not open the line\n");
        return 1;
    }

    double meanSize = 0;
    const QByteArray stream = makeStream(count, &meanSize);
    const double lineBytes = 115200.0 / 10.0;   // 8N1: ten bits a byte
    const double lineFrames = lineBytes / meanSize;
    printf("%d frames, %.1f bytes on average; a 115200 baud line carries %.0f bytes/s = %.0f frames/s\n\n",
           count, meanSize, lineBytes, lineFrames);
    printf("path                                     frames/s      MB/s   x line\n");

    qint64 cut = 0;
    for (int chunk : { 64, 4096 }) {
        const double s = cutterSeconds(stream, chunk, &cut);
        printf("cutter alone, %4d-byte reads          %10.0f  %8.2f  %7.0fx\n", chunk, cut / s,
               stream.size() / s / 1048576.0, cut / s / lineFrames);
    }

    // App 8 loaded before the clock runs.
    if (!app.loadPlugin(APP_ID_SETTING)) {
        fprintf(stderr, "cannot load the capture sink\n");
        return 1;
    }
    double seconds = 0;
    for (bool capture : { false, true }) {
        adapter.setCaptureEnable(capture);
        if (!runThroughAdapter(adapter, pty, stream, count, &seconds)) {
            fprintf(stderr, "frames lost: %lld of %d arrived\n", adapter.frames, count);
            return 1;
        }
        printf("pty -> onRecvMcuProtocol, capture %-3s  %10.0f  %8.2f  %7.0fx\n", capture ? "on" : "off",
               count / seconds, stream.size() / seconds / 1048576.0, count / seconds / lineFrames);
    }
    return 0;
}
