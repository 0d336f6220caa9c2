// The Ulvenka box firmware update on a pseudo-terminal: the unit's adapter
// (CAN type 6) against can-sim playing the box (--profile ulvenka, "update
// accept").
//
//   bench_UlvenkaUpdate [kilobytes...]     (default: 256)
//
// For each file size: blocks per second and the time from the user's OK to
// the end frame, beside the bound the writer's 30 ms interval sets (one
// frame per 30 ms: request, header, every block, end) and the least time the
// bytes take on a 38400 baud 8N1 line; the ratio of measured to pacing. A
// pty passes bytes at once, so the pacing and the round trips remain.

#include "BenchUpdate.h"
#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ulvenka/Kanvio_Ulvenka.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <stdio.h>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1
const int kWriteIntervalMs = 30;
const int kBlockFrame = 4 + 66;    // 2E, type, length, data, check
const int kAckFrame = 4 + 2 + 1;   // the box's 0x84 and the unit's 0xFF

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_UlvenkaUpdate"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QList<int> sizes = updateSizes(argc, argv, 4096, { 256 });
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    TestHostApp app(argc, argv);

    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), "CanType=6\n"))
        return 1;
    ZovApplication::instance()->setTag(APP_TAG_CAN_TYPE, 6);
    QProcess sim;
    QByteArray output;
    if (!startUpdateSimulator(&sim, &output, "/can-sim", { QStringLiteral("--profile"), QStringLiteral("ulvenka") },
                              QStringLiteral("/dev/ttyHS0")))
        return 1;
    auto *adapter = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(6));
    if (!adapter || !QTest::qWaitFor([&] { return output.contains("box: car functions"); }, 10000)) {
        fprintf(stderr, "the adapter did not start: %s\n", output.constData());
        return 1;
    }
    QTest::qWait(500);   // start-up frames out of the way
    sim.write("update accept\n");
    if (!QTest::qWaitFor([&] { return output.contains("box: update mode accept"); }, 10000)) {
        fprintf(stderr, "can-sim took no update mode: %s\n", output.constData());
        return 1;
    }
    const QString disk = bindUpdateDisk();

    printf("38400 baud 8N1: %.0f bytes/s; a block frame is %d bytes (%.1f ms of line), its answer %d;\n"
           "the unit writes one frame per %d ms\n\n",
           kLineBytesPerSecond, kBlockFrame, kBlockFrame * 1000.0 / kLineBytesPerSecond, kAckFrame,
           kWriteIntervalMs);
    printf("file       blocks   measured s   blocks/s   pacing s   line least s   measured/pacing\n");
    for (int kilobytes : sizes) {
        const int size = kilobytes * 1024;
        if (writeUpdateFile(disk + QStringLiteral("KVT_ARMG2.bin"), size).isEmpty())
            return 1;
        adapter->onDiskStatusChange(DISK_TYPE_UDISK, 1);
        if (adapter->updatePath().isEmpty() || !adapter->updateDialog()) {
            fprintf(stderr, "the file was not found\n");
            return 1;
        }
        const int blocks = qMax(1, (size - 16 + 63) / 64);
        output.clear();
        QElapsedTimer clock;
        clock.start();
        adapter->onStartUpdateMCU();
        const bool done = QTest::qWaitFor([&] { return output.contains("box: update end"); },
                                          30000 + blocks * 1000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!done) {
            fprintf(stderr, "the update of %d KiB did not finish; the box printed:\n%s\n", kilobytes,
                    output.right(2000).constData());
            return 1;
        }
        const double pacing = double(blocks + 3) * kWriteIntervalMs / 1000.0;
        const double lineBytes = 5 + 5 + 20 + 5 + double(blocks) * (kBlockFrame + kAckFrame) + 5;
        printf("%5d KiB   %6d   %10.1f   %8.1f   %8.1f   %12.1f   %15.2f\n", kilobytes, blocks, seconds,
               blocks / seconds, pacing, lineBytes / kLineBytesPerSecond, seconds / pacing);
    }
    stopUpdateSimulator(&sim);
    return 0;
}
