/*
 * Measures the hosting program's noise suppressor and echo canceller from inside its process.
 * Constructing the plugin only queues a timer; once the event loop runs, the probe looks up the C
 * functions, feeds them synthetic signals from a fixed seed and returns text lines for the timer
 * callback to save. No figure is judged here: the lines give energies before and after processing,
 * and 0 or 1 for edge cases.
 */
#include "Webrtc.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"

#include <webrtc/modules/interface/module_common_types.h>

#include <QSaveFile>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>

// Loaded into the real main program in place of an app, this plugin finds
// the program's audio-processing interface by name, runs it and writes what
// it measured to "/tmp/webrtc-probe.txt" in the root, one figure a line.
namespace {

using GetInstanceFn = Webrtc *(*)();
using ReleaseInstanceFn = void (*)(Webrtc *);
using SetFrameParamFn = void (*)(Webrtc *, int, int, int);
using FrameProcessFn = void (*)(Webrtc *, short *, int);
using AecInitFn = void *(*)();
using AecReleaseFn = void (*)(void *);
using SetAecParamFn = void (*)(void *, int, int, int);
using AecFrameProcessFn = void (*)(void *, const short *, const short *, short *, short);

// Used for the report's symbol lines alone. runProbe spells the names again for its lookups, so a
// renamed function has to change in both places.
const char *const kNames[] = { "GetInstance", "ReleaseInstance", "SetFrameParam", "FrameProcess",
                               "WebRtcAecInit", "WebRtcAecRelease", "SetWebRtcAecParam",
                               "WebRtcAecFrameProcess" };

// Gives null for a name the process has not loaded. The cast is unchecked, so Fn must match the
// real signature.
template <typename Fn>
Fn find(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

// Deterministic white noise in -amplitude..amplitude.
struct Noise {
    quint32 state = 12345;
    int next(int amplitude)
    {
        // The state wraps modulo 2^32, and the shift drops the low bits, which repeat soonest in
        // such a generator. For amplitude 1500 the remainder by 3001 is 0..3000, less 1500 gives
        // -1500..1500.
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(2 * amplitude + 1)) - amplitude;
    }
};

// A sum of squares, not a mean, so compare blocks of equal length. It is kept in double because
// 16000 squares of up to 2^30 would overflow an int.
double energy(const QVector<short> &samples, int from, int count)
{
    double sum = 0;
    for (int i = from; i < from + count; ++i)
        sum += double(samples.at(i)) * samples.at(i);
    return sum;
}

// Power of the tone at frequency (Hz) and of everything else, in a block.
void split(const QVector<short> &samples, int from, int count, double frequency,
           double *tone, double *rest)
{
    // Correlating with both cosine and sine makes the tone's phase irrelevant. A sine of amplitude
    // 3000 over 16000 samples gives re near 0 and im = 3000 * 8000 = 2.4e7, so the tone is 2 * im
    // * im / 16000 = 7.2e10, the sine's own sum of squares. This needs a whole number of cycles in
    // the block, as with 440 Hz over one second.
    double re = 0, im = 0;
    for (int i = 0; i < count; ++i) {
        const double phase = 2 * M_PI * frequency * (from + i) / 16000.0;
        re += samples.at(from + i) * std::cos(phase);
        im += samples.at(from + i) * std::sin(phase);
    }
    *tone = 2 * (re * re + im * im) / count;
    *rest = energy(samples, from, count) - *tone;
}

QStringList runProbe()
{
    QStringList out;
    for (const char *name : kNames)
        out << QStringLiteral("symbol %1 %2").arg(QLatin1String(name)).arg(dlsym(RTLD_DEFAULT, name) ? 1 : 0);

    const auto getInstance = find<GetInstanceFn>("GetInstance");
    const auto release = find<ReleaseInstanceFn>("ReleaseInstance");
    const auto setFrameParam = find<SetFrameParamFn>("SetFrameParam");
    const auto frameProcess = find<FrameProcessFn>("FrameProcess");
    const auto aecInit = find<AecInitFn>("WebRtcAecInit");
    const auto aecRelease = find<AecReleaseFn>("WebRtcAecRelease");
    const auto setAecParam = find<SetAecParamFn>("SetWebRtcAecParam");
    const auto aecProcess = find<AecFrameProcessFn>("WebRtcAecFrameProcess");
    // With a function missing, the report ends after the symbol lines, which tell which one it
    // was.
    if (!getInstance || !release || !setFrameParam || !frameProcess || !aecInit || !aecRelease
        || !setAecParam || !aecProcess)
        return out;

    // Frame set-up: samples per channel, rate, channels.
    const int params[][3] = { { 16000, 10, 1 }, { 48000, 10, 1 }, { 8000, 20, 2 } };
    // The values passed are rate, frame length in ms and channels; those after the arrow are read
    // back from the frame, before the instance is released.
    for (const auto &p : params) {
        Webrtc *instance = getInstance();
        setFrameParam(instance, p[0], p[1], p[2]);
        out << QStringLiteral("frame %1 %2 %3 -> %4 %5 %6").arg(p[0]).arg(p[1]).arg(p[2])
                        .arg(instance->frame()->samples_per_channel_)
                        .arg(instance->frame()->sample_rate_hz_)
                        .arg(instance->frame()->num_channels_);
        release(instance);
    }
    release(nullptr);

    // Noise suppression, 16 kHz mono, 10 ms: 4 s of white noise with a 440 Hz
    // tone in seconds 0 and 2. Second 3 is noise only; second 2 holds the tone.
    {
        Webrtc *instance = getInstance();
        setFrameParam(instance, 16000, 10, 1);
        const int frames = 400;
        QVector<short> in(frames * 160), processed(frames * 160);
        Noise noise;
        for (int i = 0; i < in.size(); ++i) {
            const int tone = (i / 16000) % 2 == 0 ? 3000 : 0;
            in[i] = short(tone * std::sin(2 * M_PI * 440 * i / 16000.0) + noise.next(1500));
        }
        // FrameProcess works in place, so it gets a copy and the input stays as reference. Offsets
        // count samples, the last argument bytes: 160 samples are 320 bytes.
        processed = in;
        for (int f = 0; f < frames; ++f)
            frameProcess(instance, processed.data() + f * 160, 320);
        double toneIn, restIn, toneOut, restOut;
        split(in, 32000, 16000, 440, &toneIn, &restIn);
        split(processed, 32000, 16000, 440, &toneOut, &restOut);
        out << QStringLiteral("noise-only in %1 out %2").arg(energy(in, 48000, 16000), 0, 'g', 6)
                        .arg(energy(processed, 48000, 16000), 0, 'g', 6);
        out << QStringLiteral("tone in %1 out %2").arg(toneIn, 0, 'g', 6).arg(toneOut, 0, 'g', 6);

        // Outside the frame's bounds nothing is copied or processed.
        QVector<short> big(3842, short(0x1234));
        const QVector<short> before = big;
        // 7682 bytes are 3841 samples, one fewer than the buffer holds, so even a call that used
        // the full length would stay inside it.
        frameProcess(instance, big.data(), 7682);
        out << QStringLiteral("over-long unchanged %1").arg(big == before ? 1 : 0);
        frameProcess(instance, big.data(), -2);
        out << QStringLiteral("negative unchanged %1").arg(big == before ? 1 : 0);
        // A crash here would end the program before the report is saved, so the next line's
        // presence is itself the result.
        frameProcess(instance, nullptr, 320);
        out << QStringLiteral("null buffer survived 1");
        release(instance);
    }

    // Echo canceller: the near end is the far end 20 ms later at half level.
    {
        void *aec = aecInit();
        setAecParam(aec, 16000, 16000, 0);
        std::fflush(stdout);
        const int frames = 600;   // 6 s
        const int delay = 320;
        QVector<short> far(frames * 160), near(frames * 160, 0), cleaned(frames * 160);
        Noise noise;
        for (int i = 0; i < far.size(); ++i) {
            // Speech-like: noise under a slow envelope.
            const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * i / 16000.0);
            far[i] = short(envelope * noise.next(6000));
            if (i >= delay)
                near[i] = short(far[i - delay] / 2);
        }
        for (int f = 0; f < frames; ++f)
            aecProcess(aec, far.constData() + f * 160, near.constData() + f * 160,
                       cleaned.data() + f * 160, 40);
        // Leaves the canceller 500 frames, 5 s, to adapt and measures the last second, samples
        // 80000 to 95999.
        const int last = (frames - 100) * 160;
        out << QStringLiteral("echo near %1 out %2").arg(energy(near, last, 16000), 0, 'g', 6)
                        .arg(energy(cleaned, last, 16000), 0, 'g', 6);

        QVector<short> untouched(160, short(0x5a5a));
        aecProcess(nullptr, far.constData(), near.constData(), untouched.data(), 40);
        out << QStringLiteral("null handle untouched %1")
                        .arg(untouched == QVector<short>(160, short(0x5a5a)) ? 1 : 0);
        aecRelease(aec);
    }
    return out;
}

class ProbeWindow : public ZovMainWindow
{
public:
    explicit ProbeWindow(unsigned appId) : ZovMainWindow(appId) {}
    void onLoadUiSkin() override {}
    void onHomeEvent() override {}
    void onBackEvent() override {}
};

class ProbePlugin : public ZovPlugin
{
public:
    ProbePlugin()
    {
        // Runs once the constructor has returned, and not at all if the plugin is destroyed first.
        // QSaveFile puts the report in place only at commit, so a crash during the probe leaves no
        // half-written one.
        QTimer::singleShot(0, this, [] {
            QSaveFile file(ZovPath(QStringLiteral("/tmp/webrtc-probe.txt")));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(runProbe().join(QLatin1Char('\n')).toUtf8() + '\n');
                file.commit();
            }
        });
    }
    ZovMainWindow *createMainWindow() override { return new ProbeWindow(APP_ID_SETTING); }
};

} // namespace

ZOV_PLUGIN_EXPORT ZovPlugin *create() { return new ProbePlugin; }
ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *p) { delete p; }
