// The Raise 2E frame through a Raise adapter's hooks, beside the internal
// frame cutter and the 38400 baud line of the CAN box.
//
//   scripts/bench.sh bench_RaiseFrame [megabytes] [acks]
//
// Part 1 feeds a stream of 2E frames to the Honda adapter's
// onReadDeviceDatas in reader-sized chunks, clean and as garbage full of 0x2E
// bytes and damaged frames, and prints frames per second and CPU time per
// megabyte; the internal cutter (ProtocolUtils' own hooks) runs the same
// amount of its frames. Part 2 opens the adapter on a pseudo-terminal and
// measures the acknowledgement: last byte of a frame written by the "box" to
// the 0xFF read back, median and worst.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "BenchCutter.h"
#include "KanvioAdapter.h"
#include "Kanvio_Raise_Honda.h"
#include "RaiseFrame.h"
#include "ZovProtocol.h"

#include "TestHostApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {


// 2E frames of 0..15 data bytes; with garbage about a third is noise, half of
// it 0x2E bytes, plus damaged frames.
BenchStream raiseStream(int targetBytes, bool garbage)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(int(rng.bounded(16)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        const QByteArray frame = RaiseFrame::make(quint8(0x20 + rng.bounded(16)),
                                                  reinterpret_cast<const quint8 *>(data.constData()),
                                                  data.size());
        if (garbage) {
            const int noise = int(rng.bounded(8));
            for (int i = 0; i < noise; ++i)
                stream.bytes.append(rng.bounded(2) == 0 ? char(0x2E) : char(rng.bounded(256)));
            if (rng.bounded(4) == 0) {
                QByteArray bad = frame;
                bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x33);
                stream.bytes.append(bad);
            }
        }
        stream.bytes.append(frame);
        ++stream.goodFrames;
    }
    return stream;
}

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1

// The unit's root with the box on a pseudo-terminal; the master end, or -1.
int prepareRoot(const QString &root)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    char slave[128];
    if (ptsname_r(master, slave, sizeof slave) != 0)
        return -1;
    qputenv("ZOV_ROOT", QFile::encodeName(root));
    QDir().mkpath(root + QStringLiteral("/data/zovcfg"));
    QDir().mkpath(root + QStringLiteral("/dev"));
    if (!QFile::link(QString::fromLocal8Bit(slave), root + QStringLiteral("/dev/ttyCAN")))
        return -1;
    QFile product(root + QStringLiteral("/data/zovcfg/ZovProductInfo.ini"));
    if (!product.open(QIODevice::WriteOnly))
        return -1;
    product.write("CanType=7\nCANPortName=/dev/ttyCAN\n");
    return master;
}

void acknowledgementLatency(int master, int count)
{
    if (master < 0)
        return;
    KanvioAdapter *adapter = KanvioAdapter::getAdapterInstance(7);
    if (!adapter)
        return;
    // The handshake (ack bytes set, ready commands, clock) first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    char drain[4096];
    while (::read(master, drain, sizeof drain) > 0) {
    }

    const QByteArray frame = RaiseFrame::make(0x7E, nullptr, 0);
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        const double t0 = wallSeconds();
        if (::write(master, frame.constData(), size_t(frame.size())) != frame.size())
            break;
        bool acked = false;
        while (!acked && wallSeconds() - t0 < 1.0) {
            struct pollfd pfd = { master, POLLIN, 0 };
            if (::poll(&pfd, 1, 100) <= 0)
                continue;
            char byte;
            while (::read(master, &byte, 1) == 1)
                acked = acked || quint8(byte) == 0xFF;
        }
        if (!acked)
            break;
        micros.push_back((wallSeconds() - t0) * 1e6);
        QCoreApplication::processEvents();
    }
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) {
        printf("acknowledgement: none seen\n");
        return;
    }
    printf("acknowledgement on a pty over %zu frames: median %.0f us, worst %.0f us "
           "(the frame itself takes %.0f us on the line)\n",
           micros.size(), micros[micros.size() / 2], micros.back(), frame.size() * 1e6 / kLineBytesPerSecond);
    ::close(master);
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_RaiseFrame"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    const int master = prepareRoot(root.path());
    TestHostApp app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 8;
    const int acks = argc > 2 ? qMax(1, atoi(argv[2])) : 200;

    const BenchStream clean = raiseStream(megabytes * 1024 * 1024, false);
    const BenchStream noisy = raiseStream(megabytes * 1024 * 1024, true);
    const BenchStream internal = internalBenchStream(megabytes * 1024 * 1024, 0, 16);
    printCutterHeader("CAN line", clean, kLineBytesPerSecond);
    for (int chunk : { 64, 4096 }) {
        // The hooks alone: each run a fresh adapter with its decoding unhooked.
        Kanvio_Raise_Honda clean2E;
        Kanvio_Raise_Honda noisy2E;
        ProtocolUtils internalCutter;
        unhookDecoder(&clean2E);
        unhookDecoder(&noisy2E);
        benchCutter("2E clean", &clean2E, clean, chunk, kLineBytesPerSecond);
        benchCutter("2E garbage", &noisy2E, noisy, chunk, kLineBytesPerSecond);
        benchCutter("internal clean", &internalCutter, internal, chunk, kLineBytesPerSecond);
    }
    printf("\n");
    acknowledgementLatency(master, acks);
    return 0;
}
