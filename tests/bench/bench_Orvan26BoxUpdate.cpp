// The Orvan26 box firmware update on a pseudo-terminal, the unit's adapter
// against mcu-sim playing the box (--box 26 --update).
//
//   bench_Orvan26BoxUpdate [kilobytes...]     (default: 64 1024)
//
// For each file size: the time from the start of the update (the first
// announcement) to the box's "finished", beside the least time the same
// bytes take on a 38400 baud 8N1 line (the unit's packets of 134 bytes and
// the box's requests of 6) and the pacing of the unit's writer (one frame
// per 35 ms). A pty passes bytes at once, so the pacing is what remains.

#include "BenchUpdate.h"
#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "carsetting/BoxFirmwareUpdate.h"
#include "carsetting/MCUAdapter_Orvan26.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <stdio.h>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1
const int kWriteIntervalMs = 35;

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan26BoxUpdate"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QList<int> sizes = updateSizes(argc, argv, 8191, { 64, 1024 });
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    TestHostApp app(argc, argv);

    QProcess sim;
    QByteArray output;
    if (!startUpdateSimulator(&sim, &output, "/mcu-sim",
                              { QStringLiteral("--box"), QStringLiteral("26"), QStringLiteral("--update") },
                              QStringLiteral("/dev/ttyS2")))
        return 1;

    MCUAdapter_Orvan26 adapter;
    if (!adapter.initAdapter()) {
        fprintf(stderr, "cannot open the box line\n");
        return 1;
    }
    QTest::qWait(500);   // start-up frames out of the way
    BoxFirmwareUpdate *update = adapter.firmwareUpdate();
    const QString disk = bindUpdateDisk();

    printf("38400 baud 8N1: %.0f bytes/s; a packet is 134 bytes (%.1f ms of line), a request 6;\n"
           "the unit writes one frame per %d ms\n\n",
           kLineBytesPerSecond, 134 * 1000.0 / kLineBytesPerSecond, kWriteIntervalMs);
    printf("file        packets   measured s   KiB/s   line least s   pacing s\n");
    for (int kilobytes : sizes) {
        const int size = kilobytes * 1024;
        if (writeUpdateFile(disk + QStringLiteral("can_app.bin"), size).isEmpty())
            return 1;
        adapter.onDiskStatusChange(DISK_TYPE_UDISK, 1);
        if (update->updatePath().isEmpty()) {
            fprintf(stderr, "the file was not found\n");
            return 1;
        }
        const int packets = (size + 127) / 128;
        output.clear();
        QElapsedTimer clock;
        clock.start();
        adapter.onStartUpdateMCU();
        const bool done = QTest::qWaitFor([&] { return update->updatePath().isEmpty(); }, 3600 * 1000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!done || !output.contains("update: finished")) {
            fprintf(stderr, "the update of %d KiB did not finish\n", kilobytes);
            return 1;
        }
        const double lineBytes = 6 + 5 + double(packets) * (134 + 6) + 5;
        printf("%5d KiB   %7d   %10.1f   %5.2f   %12.1f   %8.1f\n", kilobytes, packets, seconds,
               kilobytes / seconds, lineBytes / kLineBytesPerSecond,
               double(packets + 1) * kWriteIntervalMs / 1000.0);
    }
    stopUpdateSimulator(&sim);
    return 0;
}
