// The Orvan26 car-setting box on a pseudo-terminal, as the unit runs it.
//
//   bench_Orvan26Box [keys]
//
// First table: the latency of a key frame from the moment its last byte is
// written into the pty master to the internal key frame the adapter hands
// the main program (through the serial reader thread, the 2E cutter and the
// decoder on the GUI thread), median, 99th percentile and worst; the frames
// are written at the pace of the 38400 baud line, clean and with false 0x2E
// starts (announcing 0xF0 to 0xFF data bytes) mixed in before every third
// key. Second table: how long a mute frame, queued as the adapter starts,
// waits behind the start-up frames (the start frame and one setting frame
// per item, 35 ms apart) before it reaches the line, with the default item
// list and with 256 items. bench_CarSetFrame measures the cutter alone.

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "carsetting/MCUAdapter_Orvan26.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdio.h>
#include <stdlib.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1

// Box keys and the protocol codes the main program gets for them.
const quint8 kKeys[][2] = { { 0x01, 0x11 }, { 0x02, 0x12 }, { 0x03, 0x09 }, { 0x04, 0x08 }, { 0x06, 0x13 },
                            { 0x0A, 0x01 }, { 0x0B, 0x02 }, { 0x0C, 0x07 }, { 0x0D, 0x05 }, { 0x10, 0x06 } };
const int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

QByteArray box(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

void sleepSeconds(double seconds)
{
    struct timespec ts;
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long((seconds - double(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Key i is kKeys[i % kKeyCount] with state 1 or 2 by (i / kKeyCount) % 2.
void keyLatency(const char *name, MCUAdapter_Orvan26 *adapter, const PtyPair &pty, int count, bool falseStarts)
{
    std::unique_ptr<std::atomic<double>[]> written(new std::atomic<double>[size_t(count)]);
    std::vector<double> millis;
    int next = 0;
    int lost = 0;
    const QMetaObject::Connection sink = QObject::connect(
            adapter, &MCUAdapter::sendProtocolToCoreApp, [&](const QByteArray &frame) {
                const double now = wallSeconds();
                const ZovFrameView view(frame);
                if (!view.isValid() || view.dataLength() != 2)
                    return;
                const quint8 state = quint8(view.data().at(0));
                const quint8 code = quint8(view.data().at(1));
                while (next < count) {
                    const int i = next++;
                    if (kKeys[i % kKeyCount][1] == code && ((i / kKeyCount) % 2 ? 2 : 1) == state) {
                        millis.push_back((now - written[size_t(i)].load()) * 1000.0);
                        break;
                    }
                    ++lost;
                }
                if (next >= count)
                    QCoreApplication::exit(0);
            });

    std::thread writer([&] {
        QRandomGenerator rng(2026);
        for (int i = 0; i < count; ++i) {
            QByteArray bytes;
            if (falseStarts && i % 3 == 0) {
                bytes.append(char(0x2E)).append(char(rng.bounded(256))).append(char(0xF0 + rng.bounded(16)));
                bytes.append(char(rng.bounded(256)));
            }
            const char data[2] = { char(kKeys[i % kKeyCount][0]), char((i / kKeyCount) % 2 ? 2 : 1) };
            bytes += box(0x02, QByteArray(data, 2));
            written[size_t(i)].store(wallSeconds());
            pty.write(bytes);
            sleepSeconds(double(bytes.size()) / kLineBytesPerSecond);
        }
        // Bytes of line after the last key, so a false start near the end
        // lets go of what it holds.
        const QByteArray tail(260, '\0');
        pty.write(tail);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(int(count * 4 + 10000));
    QCoreApplication::exec();
    writer.join();
    QObject::disconnect(sink);
    lost += count - next;
    printf("%-20s %7zu  %5d   %7.2f  %7.2f  %7.2f\n", name, millis.size(), lost, percentile(millis, 0.5),
           percentile(millis, 0.99), millis.empty() ? 0.0 : *std::max_element(millis.begin(), millis.end()));
}

// Starts a fresh adapter on the pty, queues a mute frame the moment the
// start frame is on the line and returns how long it waited (ms) and how
// many frames went before it; -1 when it never came.
double muteWait(const PtyPair &pty, int *before)
{
    pty.drain();
    MCUAdapter_Orvan26 adapter;
    if (!adapter.initAdapter())
        return -1;
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (!got.startsWith(box(0x81, QByteArray(1, 1))) && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        got += pty.drain();
        sleepSeconds(0.0002);
    }
    const quint8 on = 1;
    const double queued = wallSeconds();
    adapter.onRecvAppProtocol(makeProtocolPackage(0, 19, 83, &on, 1));
    const QByteArray mute = box(0x84, QByteArray::fromHex("a00000"));
    while (!got.contains(mute) && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        got += pty.drain();
        sleepSeconds(0.0002);
    }
    if (!got.contains(mute))
        return -1;
    const double waited = (wallSeconds() - queued) * 1000.0;
    *before = 0;
    for (int at = 0; at < got.indexOf(mute); at += RaiseFrame::packageSize(got, at))
        ++*before;
    return waited;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan26Box"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int keys = argc > 1 ? qMax(100, atoi(argv[1])) : 2000;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Plugins the decoder sends to are missing here: their load warnings too.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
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

    printf("38400 baud 8N1: %.0f bytes/s; a key frame (6 bytes) is %.2f ms of line, a false start holds\n"
           "what follows it for up to 259 bytes (%.1f ms of line)\n\n",
           kLineBytesPerSecond, 6 * 1000.0 / kLineBytesPerSecond, 259 * 1000.0 / kLineBytesPerSecond);
    printf("key frame, pty -> main program  keys   lost   ms: median     p99    worst\n");
    {
        MCUAdapter_Orvan26 adapter;
        if (!adapter.initAdapter()) {
            fprintf(stderr, "cannot open the box line\n");
            return 1;
        }
        QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();   // start-up frames out of the way
        pty.drain();
        keyLatency("clean", &adapter, pty, keys, false);
        app.calls.clear();
        keyLatency("false 0x2E starts", &adapter, pty, keys, true);
        app.calls.clear();
    }

    printf("\nmute frame queued at start-up      items  frames before  waited ms  (35 ms per frame)\n");
    int before = 0;
    double waited = muteWait(pty, &before);
    printf("%-34s %5d  %13d  %9.0f\n", "default item list", 8, before, waited);
    QString ids;
    for (int id = 0; id < 256; ++id)
        ids += QStringLiteral("0x%1,").arg(id, 0, 16);
    ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "SettingItemTypes=\"" + ids.toLatin1() + "\"\n");
    app.getFactorySetting(QStringLiteral("SettingItemTypes"), QVariant(), QString(), true);
    waited = muteWait(pty, &before);
    printf("%-34s %5d  %13d  %9.0f\n", "256 items", 256, before, waited);
    printf("\nsee bench_CarSetFrame for the 2E cutter alone (frames per second, held-back latency)\n");
    return 0;
}
