// The XinHang box firmware update on a pseudo-terminal: the unit's adapter
// against can-sim playing the box (--profile xinhang, "update FILE").
//
//   bench_XinHangUpdate [kilobytes...]     (default: 256)
//
// For each file size: the time from OK (the start frame) to the box's copy
// written, beside the least time the same frames take on the box's
// 115200 baud 8N1 line (per block the box's request of 10 bytes and the
// unit's answer of 138), and the ratio. A pty passes bytes at once; the
// unit's writer keeps its frames 10 ms apart.

#include "BenchUpdate.h"
#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "xinhang/Kanvio_XinHang.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <stdio.h>

namespace {

const double kXinHangLineBytesPerSecond = 115200.0 / 10.0;   // 8N1

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_XinHangUpdate"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QList<int> sizes = updateSizes(argc, argv, 1024, { 256 });
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    TestHostApp app(argc, argv);

    QProcess sim;
    QByteArray output;
    if (!startUpdateSimulator(&sim, &output, "/can-sim",
                              { QStringLiteral("--profile"), QStringLiteral("xinhang"),
                                QStringLiteral("--car-type"), QStringLiteral("4") },
                              QStringLiteral("/dev/ttyHS0")))
        return 1;
    auto *adapter = qobject_cast<Kanvio_XinHang *>(KanvioAdapter::getAdapterInstance(KANVIO_XINHANG));
    if (!adapter || !QTest::qWaitFor([&] { return adapter->carType() == 4; }, 10000)) {
        fprintf(stderr, "the box did not tell its car type\n");
        return 1;
    }
    QTest::qWait(500);   // start-up frames out of the way
    const QString disk = bindUpdateDisk();
    const QString got = ZovTest::rootPath(QStringLiteral("/tmp/got.bin"));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp")));

    printf("115200 baud 8N1: %.0f bytes/s; per block a request of 10 bytes and an answer of 138\n"
           "(%.2f ms of line); the unit writes one frame per 10 ms at most\n\n",
           kXinHangLineBytesPerSecond, 148 * 1000.0 / kXinHangLineBytesPerSecond);
    printf("file        blocks   measured s   line alone s   ratio\n");
    for (int kilobytes : sizes) {
        const int size = kilobytes * 1024;
        const QByteArray bytes = writeUpdateFile(disk + QStringLiteral("can_xinhang_4.bin"), size);
        if (bytes.isEmpty())
            return 1;
        QFile::remove(got);
        sim.write(QStringLiteral("update %1\n").arg(got).toLocal8Bit());
        if (!QTest::qWaitFor([&] { return output.contains("update armed"); }, 10000)) {
            fprintf(stderr, "can-sim did not take the update\n");
            return 1;
        }
        adapter->onDiskStatusChange(DISK_TYPE_UDISK, 1);
        if (adapter->updateFilePath().isEmpty()) {
            fprintf(stderr, "the file was not found\n");
            return 1;
        }
        const int blocks = (size + 127) / 128;
        output.clear();
        QElapsedTimer clock;
        clock.start();
        adapter->onStartUpdateMCU();
        const int limitMs = 60000 + blocks * 60;
        const bool done = QTest::qWaitFor([&] { return output.contains("update done"); }, limitMs);
        const double seconds = clock.nsecsElapsed() / 1e9;
        QFile copy(got);
        if (!done || !copy.open(QIODevice::ReadOnly) || copy.readAll() != bytes) {
            fprintf(stderr, "the update of %d KiB did not finish whole; can-sim said:\n%s\n", kilobytes,
                    output.right(2000).constData());
            return 1;
        }
        // Start 6, count request 5 and answer 10, the blocks, end 5 and 6.
        const double lineBytes = 6 + 5 + 10 + double(blocks) * (10 + 138) + 5 + 6;
        const double line = lineBytes / kXinHangLineBytesPerSecond;
        printf("%5d KiB   %6d   %10.2f   %12.2f   %5.2f\n", kilobytes, blocks, seconds, line, seconds / line);
    }
    stopUpdateSimulator(&sim);
    return 0;
}
