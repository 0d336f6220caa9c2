// Cost of the main program's audio-processing interface against real time.
//
//   bench_Webrtc [seconds of audio]
//
// 16 kHz mono frames of 10 ms (160 samples) of a tone in white noise go
// through a plain copy, FrameProcess (noise suppression and gain control)
// and WebRtcAecFrameProcess (echo cancellation, the near end an echo of the
// far end). Prints frames per second of CPU time and how many times faster
// than real time (100 frames a second) each runs.

#include "BenchClock.h"
#include "Webrtc.h"

#include <QVector>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kFrame = 160;

QVector<short> makeSignal(int frames, quint32 seed)
{
    QVector<short> samples(frames * kFrame);
    quint32 state = seed;
    for (int i = 0; i < samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const int noise = int((state >> 8) % 3001u) - 1500;
        samples[i] = short(3000 * std::sin(2 * M_PI * 440 * i / 16000.0) + noise);
    }
    return samples;
}

void report(const char *name, int frames, double cpu)
{
    const double perSecond = frames / cpu;
    std::printf("%-24s %8d frames %8.3f s CPU %12.0f frames/s %10.1f x real time\n", name, frames,
                cpu, perSecond, perSecond / 100.0);
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int frames = seconds * 100;
    const QVector<short> far = makeSignal(frames, 1);
    QVector<short> near(far.size());
    for (int i = 0; i < near.size(); ++i)
        near[i] = i >= 320 ? short(far[i - 320] / 2) : 0;
    QVector<short> work = far;
    QVector<short> out(kFrame);
    long checksum = 0;

    std::printf("%d s of 16 kHz mono audio in 10 ms frames\n", seconds);

    double start = cpuSeconds();
    for (int f = 0; f < frames; ++f) {
        std::memcpy(out.data(), far.constData() + f * kFrame, kFrame * sizeof(short));
        checksum += out[f % kFrame];
    }
    report("plain copy", frames, cpuSeconds() - start);

    Webrtc *instance = GetInstance();
    SetFrameParam(instance, 16000, 10, 1);
    start = cpuSeconds();
    for (int f = 0; f < frames; ++f)
        FrameProcess(instance, work.data() + f * kFrame, kFrame * int(sizeof(short)));
    report("FrameProcess", frames, cpuSeconds() - start);
    ReleaseInstance(instance);

    void *aec = WebRtcAecInit();
    SetWebRtcAecParam(aec, 16000, 16000, 0);
    start = cpuSeconds();
    for (int f = 0; f < frames; ++f) {
        WebRtcAecFrameProcess(aec, far.constData() + f * kFrame, near.constData() + f * kFrame,
                              out.data(), 40);
        checksum += out[0];
    }
    report("WebRtcAecFrameProcess", frames, cpuSeconds() - start);
    WebRtcAecRelease(aec);

    std::printf("(checksum %ld, %d)\n", checksum, work[frames * kFrame / 2]);
    return 0;
}
