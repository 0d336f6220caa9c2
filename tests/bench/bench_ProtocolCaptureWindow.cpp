// The protocol capture window's cost per captured frame with recording on
// (the line on screen, the list trimmed to 101 rows and scrolled, the line
// written and flushed to the log on a disk):
//   - as fast as frames can be handed over, lines per second and CPU per
//     line;
//   - 300 frames a second offered for 2 s, the lines taken and the CPU share.
// Compare with `scripts/bench.sh bench_MCUAdapter`, whose "capture on" line
// is the rate the MCU plugin sends them.
//
//   scripts/bench.sh bench_ProtocolCaptureWindow [frames]      (default 20000)
//
// Runs in a root of its own (a temporary folder as ZOV_ROOT) on the
// offscreen platform.
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovFramebuffer.h"
#include "factory/ProtocolCaptureWindow.h"

#include "BenchClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool benchCaptureScreen(int, int *width, int *height)
{
    *width = 800;
    *height = 480;
    return true;
}

bool writeBenchFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray benchFrame(int i)
{
    QByteArray frame = QByteArray::fromHex("fa011323050100640000c863af");
    frame[8] = char(i);
    frame[9] = char(i >> 8);
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    qputenv("ZOV_ROOT", QFile::encodeName(root));
    SetFramebufferSizeQuery(benchCaptureScreen);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    TestHostApp app(argc, argv);

    if (!writeBenchFile(root + "/dev/fb0", "") || !QDir().mkpath(root + "/media/sd1")) {
        std::fprintf(stderr, "bench_ProtocolCaptureWindow: cannot prepare the root\n");
        return 1;
    }
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_SDISK, { root + "/media/sd1" });
    FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_SDISK, root + "/media/sd1");
    const QString log = root + "/media/sd1/protocol_capture/protocol_capture.log";

    ProtocolCaptureWindow window;
    window.onLoadUiSkin();
    window.startRecord();
    if (!window.isRecording()) {
        std::fprintf(stderr, "bench_ProtocolCaptureWindow: no record file\n");
        return 1;
    }

    // As fast as they come.
    double wall = wallSeconds();
    double cpu = cpuSeconds();
    for (int i = 0; i < frames; ++i)
        window.onCaptureDatas(APP_ID_MCU, APP_NOTIFY_CAPTURED_RECV, benchFrame(i));
    wall = wallSeconds() - wall;
    cpu = cpuSeconds() - cpu;

    // 300 a second through the event loop for 2 s.
    const int offered = 600;
    int sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(3);   // 1000 / 300, rounded down
    const double pacedCpuStart = cpuSeconds();
    const double pacedWallStart = wallSeconds();
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // Catch up to 300 per second of wall time.
        const int due = std::min(offered, int((wallSeconds() - pacedWallStart) * 300.0) + 1);
        for (; sent < due; ++sent)
            window.onCaptureDatas(APP_ID_MCU, APP_NOTIFY_CAPTURED_SENT, benchFrame(sent));
        if (sent >= offered) {
            pace.stop();
            app.quit();
        }
    });
    pace.start();
    app.exec();
    const double pacedWall = wallSeconds() - pacedWallStart;
    const double pacedCpu = cpuSeconds() - pacedCpuStart;
    window.stopRecord();

    QFile file(log);
    const qint64 lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    std::printf("protocol capture window, recording on, 800x480 offscreen\n");
    std::printf("  %-46s %10.0f lines/s  %8.1f us CPU per line\n", "frames handed over back to back", frames / wall,
                cpu * 1e6 / frames);
    std::printf("  %-46s %10.0f lines/s  %8.1f %% of one core\n", "300 frames/s offered for 2 s", sent / pacedWall,
                100.0 * pacedCpu / pacedWall);
    std::printf("  %-46s %10lld of %d\n", "lines in the log", lines, frames + offered);
    return lines == frames + offered ? 0 : 1;
}
