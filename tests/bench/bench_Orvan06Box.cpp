// The Orvan06 camera box on a pseudo-terminal and through its decoder.
//
//   scripts/bench.sh bench_Orvan06Box [megabytes]
//
// First table: a fresh adapter on the pty at "/dev/ttyS2": from initAdapter()
// to the ready frame on the line, and from the ready frame to the last
// setting frame, beside items x 35 ms (the write interval the start-up
// settings keep), with the box's default item list and with longer ones.
// Second table: a stream of the box's frames (keys, car status, radar,
// doors, track) fed to the adapter's onReadDeviceDatas in reader-sized
// chunks: frames per second cut and decoded, and the cutter alone on the
// same stream, beside the 38400 baud line. bench_CarSetFrame has the cutter's
// latency behind false starts.

#include "BenchClock.h"
#include "BenchCutter.h"
#include "BenchWrapper.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "carsetting/MCUAdapter_Orvan06.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <stdio.h>
#include <stdlib.h>

namespace {

const double kLineBytesPerSecond = 38400.0 / 10.0;   // 8N1
const int kWriteIntervalMs = 35;

// Box frames the decoder takes without opening a window: keys (press and
// release of next/previous), car status, rear and front radar, doors and
// the track. With falseStarts, about every third frame follows "2E xx N"
// with N from 0xF0 to 0xFF.
BenchStream boxStream(int targetBytes, bool falseStarts)
{
    struct Kind {
        quint8 type;
        int length;
    };
    static const Kind kinds[] = { { 0x02, 2 }, { 0x01, 3 }, { 0x04, 4 }, { 0x05, 4 }, { 0x06, 1 }, { 0x0A, 3 } };
    QRandomGenerator rng(2026);
    BenchStream stream;
    quint8 key = 0;
    while (stream.bytes.size() < targetBytes) {
        if (falseStarts && rng.bounded(3) == 0) {
            stream.bytes.append(char(0x2E));
            stream.bytes.append(char(rng.bounded(256)));
            stream.bytes.append(char(0xF0 + rng.bounded(16)));
        }
        const Kind &kind = kinds[rng.bounded(int(sizeof(kinds) / sizeof(kinds[0])))];
        QByteArray data(kind.length, '\0');
        if (kind.type == 0x02) {
            data[0] = char(3 + (key >> 1) % 2);
            data[1] = char(key++ % 2 ? 0 : 1);
        } else {
            for (char &c : data)
                c = char(rng.bounded(4));
        }
        stream.bytes.append(RaiseFrame::make(kind.type, reinterpret_cast<const quint8 *>(data.constData()),
                                             data.size()));
        ++stream.goodFrames;
    }
    return stream;
}

// One start-up on the pty: prints the items sent and the three times. The
// line is read as its bytes arrive (a notifier on the master side); the run
// ends when it stays quiet for ten write intervals after the ready frame.
bool startUp(const char *name, const PtyPair &pty)
{
    pty.drain();
    MCUAdapter_Orvan06 adapter;
    double ready = -1;
    double last = -1;
    int settings = 0;
    QByteArray pending;
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    QSocketNotifier notifier(pty.master(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        const double now = wallSeconds();
        pending += pty.drain();
        while (pending.size() >= RaiseFrame::MinSize && pending.size() >= RaiseFrame::packageSize(pending, 0)) {
            const int size = RaiseFrame::packageSize(pending, 0);
            const quint8 type = quint8(pending.at(1));
            pending.remove(0, size);
            if (type == 0x81 && ready < 0) {
                ready = now;
            } else if (type == 0xA0) {
                ++settings;
                last = now;
            }
        }
        if (ready >= 0)
            quiet.start(10 * kWriteIntervalMs);
    });
    const double start = wallSeconds();
    if (!adapter.initAdapter())
        return false;
    quiet.start(10000);
    loop.exec();
    if (ready < 0 || last < 0) {
        printf("%-22s no start-up frames\n", name);
        return false;
    }
    printf("%-22s %5d  %9.1f  %13.1f  %13d\n", name, settings, (ready - start) * 1000.0, (last - ready) * 1000.0,
           settings * kWriteIntervalMs);
    return true;
}

// Both kinds of stream through a fresh adapter per row, so nothing one row
// leaves in the cutter counts in the next.
void benchRows(const char *name, const char *noisyName, bool decoder, const BenchStream &clean,
               const BenchStream &noisy)
{
    for (int chunk : { 16, 256 }) {
        for (const BenchStream *stream : { &clean, &noisy }) {
            MCUAdapter_Orvan06 adapter;
            if (!decoder)
                unhookDecoder(&adapter);
            benchCutter(stream == &clean ? name : noisyName, &adapter, *stream, chunk, kLineBytesPerSecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan06Box"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const double megabytes = argc > 1 ? qMax(0.1, atof(argv[1])) : 2.0;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The apps the decoder sends to are missing here: their warnings too.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    const QString runtime = root.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    TestHostApp app(argc, argv);
    app.setTag(APP_TAG_MCU_TYPE, 6);

    PtyPair pty;
    if (!pty.isValid() || !pty.link(QStringLiteral("/dev/ttyS2"))) {
        fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }

    printf("start-up on the pty      items  ready ms  last item ms  items x 35 ms\n");
    if (!startUp("default item list", pty))
        return 1;
    for (int count : { 32, 64 }) {
        QString ids;
        for (int id = 0; id < count; ++id)
            ids += QStringLiteral("0x%1,").arg(id, 0, 16);
        ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                           "SettingItemTypes=\"" + ids.toLatin1() + "\"\n");
        app.getFactorySetting(QStringLiteral("SettingItemTypes"), QVariant(), QString(), true);
        const QByteArray name = QByteArray::number(count) + " item ids";
        if (!startUp(name.constData(), pty))
            return 1;
    }

    const int bytes = int(megabytes * 1024 * 1024);
    const BenchStream clean = boxStream(bytes, false);
    const BenchStream noisy = boxStream(bytes, true);
    printf("\n");
    printCutterHeader("box frames (keys, status, radar, doors, track) in the adapter;", clean,
                      kLineBytesPerSecond);
    benchRows("cut+decoded", "cut+decoded noisy", true, clean, noisy);
    benchRows("cutter alone", "cutter noisy", false, clean, noisy);
    printf("\nA false start whose check byte happens to match (1 in 256) is taken as a frame and the\n"
           "frames inside it are lost; see bench_CarSetFrame for the cutter's latency behind false starts\n");
    return 0;
}
