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

#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "PtyPair.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "carsetting/MCUAdapter_Orvan04.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <stdio.h>
#include <stdlib.h>

namespace {

const double kLineBytesPerSecond = 19200.0 / 10.0;   // 8N1

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan04BoxUpdate"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int kilobytes = atoi(argv[i]);
        if (kilobytes > 0 && kilobytes <= 8191)
            sizes << kilobytes;
    }
    if (sizes.isEmpty())
        sizes = { 256 };
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    const QString runtime = root.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    TestHostApp app(argc, argv);
    // The reboot at the end of each transfer stays locked.
    LockRebootSystem();

    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    QProcess sim;
    QByteArray output;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] { output += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("4"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    if (!sim.waitForStarted(10000) || !QTest::qWaitFor([&] { return output.contains("link: "); }, 10000)) {
        fprintf(stderr, "mcu-sim did not start: %s\n", output.constData());
        return 1;
    }

    MCUAdapter_Orvan04 adapter;
    if (!adapter.initAdapter()) {
        fprintf(stderr, "cannot open the box line\n");
        return 1;
    }
    QTest::qWait(500);   // start-up frames out of the way
    const QString disk = ZovTest::rootPath(QStringLiteral("/media/bench/"));
    QDir().mkpath(disk + QStringLiteral("flashwright4"));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });

    printf("19200 baud 8N1: %.0f bytes/s; a 1024-byte block is 1029 bytes (%.0f ms of line)\n\n",
           kLineBytesPerSecond, 1029 * 1000.0 / kLineBytesPerSecond);
    printf("file       blocks   measured s   line s   measured/line\n");
    for (int kilobytes : sizes) {
        const int size = kilobytes * 1024;
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + i / 4096);
        QFile file(disk + QStringLiteral("flashwright4/mcu_update.bin"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size) {
            fprintf(stderr, "cannot write the file\n");
            return 1;
        }
        file.close();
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
    sim.write("quit\n");
    sim.waitForFinished(10000);
    return 0;
}
