// The Orvan04 box firmware update by YModem on a pseudo-terminal, the
// unit's adapter against mcu-sim playing the box's receiver (--box 4).
//
//   bench_Orvan04BoxUpdate [kilobytes...]     (default: 256)
//
// For each file size: the time from the user's OK to the simulator's
// "ymodem: done", beside the time the bytes of the transfer take on the
// box's 19200 baud 8N1 line (the unit's frames and blocks and the box's
// one-byte replies), and their ratio. A pty passes bytes at once: what the
// ratio shows is the cost of the replies' round trips and the writer.

#include "BenchUpdate.h"
#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "carsetting/MCUAdapter_Orvan04.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <stdio.h>

namespace {

const double kLineBytesPerSecond = 19200.0 / 10.0;   // 8N1

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan04BoxUpdate"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QList<int> sizes = updateSizes(argc, argv, 8191, { 256 });
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    TestHostApp app(argc, argv);
    // The reboot at the end of each transfer stays locked.
    LockRebootSystem();

    QProcess sim;
    QByteArray output;
    if (!startUpdateSimulator(&sim, &output, "/mcu-sim", { QStringLiteral("--box"), QStringLiteral("4") },
                              QStringLiteral("/dev/ttyS2")))
        return 1;

    MCUAdapter_Orvan04 adapter;
    if (!adapter.initAdapter()) {
        fprintf(stderr, "cannot open the box line\n");
        return 1;
    }
    QTest::qWait(500);   // start-up frames out of the way
    const QString disk = bindUpdateDisk();
    QDir().mkpath(disk + QStringLiteral("flashwright4"));

    printf("19200 baud 8N1: %.0f bytes/s; a 1024-byte block is 1029 bytes (%.0f ms of line)\n\n",
           kLineBytesPerSecond, 1029 * 1000.0 / kLineBytesPerSecond);
    printf("file       blocks   measured s   line s   measured/line\n");
    for (int kilobytes : sizes) {
        const int size = kilobytes * 1024;
        if (writeUpdateFile(disk + QStringLiteral("flashwright4/mcu_update.bin"), size).isEmpty())
            return 1;
        QMetaObject::invokeMethod(&adapter, "onDiskStatusChange", Q_ARG(int, DISK_TYPE_UDISK), Q_ARG(int, 1));
        output.clear();
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(&adapter, "onAcceptUpdate");
        const bool done = QTest::qWaitFor([&] { return output.contains("ymodem: done"); }, 3600 * 1000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!done) {
            fprintf(stderr, "the update of %d KiB did not finish\n", kilobytes);
            return 1;
        }
        const int blocks = (size + 1023) / 1024;
        // offer, agreement, start; block 0, the data blocks, two EOTs, the
        // closing block; the box's replies: 'C' and ACK around block 0, one
        // reply per data block, NAK and ACK for the EOTs, 'C' and ACK.
        const double lineBytes = 7 * 3 + 133 + double(blocks) * 1029 + 2 + 133 + 3 + blocks + 2 + 2;
        const double lineSeconds = lineBytes / kLineBytesPerSecond;
        printf("%5d KiB   %6d   %10.2f   %6.2f   %13.3f\n", kilobytes, blocks, seconds, lineSeconds,
               seconds / lineSeconds);
    }
    stopUpdateSimulator(&sim);
    return 0;
}
