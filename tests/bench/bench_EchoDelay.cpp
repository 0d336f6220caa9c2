// The echo-delay calibration's work beside its 2 ms period.
//
//   scripts/bench.sh bench_EchoDelay [rounds]
//
// Prints the analysis time of a 5 s recording (2501 periods of 32 frames,
// bursts on the playback schedule 25 periods late) and the CPU time of the
// capture loop's level computation per period, beside the period time.

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "factory/EchoCancellationWindow.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kPeriods = 2501;
const int kPeriodFrames = 32;
const int kPeriodUs = 2000;

bool burstAt(int p)
{
    int onset = 0;
    for (int k = 1; onset <= p; ++k) {
        if (p < onset + 10 * k)
            return true;
        onset += 10 * k + 20;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_EchoDelay"))
        return 2;
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 200;

    QList<int> levels, times, play{ 0 };
    for (int p = 0; p < kPeriods; ++p) {
        levels << (p >= 25 && burstAt(p - 25) ? 78 : 23);
        times << p * kPeriodUs;
        if (p > 0 && burstAt(p) && !burstAt(p - 1))
            play << p * kPeriodUs;
    }

    double wall = wallSeconds();
    double cpu = cpuSeconds();
    int delay = 0;
    for (int r = 0; r < rounds; ++r)
        delay += EchoCancellationWindow::analyseEchoDelay(levels, times, play).delayMs;
    wall = wallSeconds() - wall;
    cpu = cpuSeconds() - cpu;
    std::printf("analysis of a 5 s recording (%d periods): %.3f ms wall, %.3f ms CPU (delay %d ms)\n",
                kPeriods, wall * 1000 / rounds, cpu * 1000 / rounds, delay / rounds);

    // One period of the tone as the capture loop sees it.
    std::vector<qint16> samples(kPeriodFrames);
    for (int i = 0; i < kPeriodFrames; ++i)
        samples[size_t(i)] = qint16((i / 8) % 2 ? -8000 : 8000);
    const int periods = rounds * kPeriods;
    cpu = cpuSeconds();
    long sum = 0;
    for (int n = 0; n < periods; ++n) {
        samples[0] = qint16(8000 + (n & 7));
        sum += EchoCancellationWindow::periodLevel(samples.data(), kPeriodFrames);
    }
    cpu = cpuSeconds() - cpu;
    std::printf("capture level per period: %.3f us CPU beside a %d us period (%.4f %%) [%ld]\n",
                cpu * 1e6 / periods, kPeriodUs, cpu * 1e6 / periods * 100 / kPeriodUs, sum % 7);
    return 0;
}
