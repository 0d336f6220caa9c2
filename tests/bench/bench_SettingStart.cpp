// Start of the settings app at boot: the main program's hidden start (51004
// with "-Hide") loads libSetting.so by app id and builds the window, whose
// constructor reads the store, applies the backlight and the display layers
// and sends the sound set-up (the form follows 750 ms later from the skin
// and is not timed). Beside it the same start of an empty stub plugin under
// the same name.
//
//   scripts/bench.sh bench_SettingStart [runs]      (default 20)
//
// A library is loaded once per process, so every start runs in a child
// process of its own, in a root of its own (a temporary folder as ZOV_ROOT)
// on the offscreen platform; the figures are of the children. The status bar
// reads the hardware clock at start: like every benchmark it runs through
// scripts/bench.sh, whose recording fakes stand in for hwclock and the like.
#include "BenchWrapper.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double nowMicros()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The unit's files under the root: backlight level and GPIOs, the sound
// limits and a stored equaliser (so the whole set-up goes out), the skin,
// the plugin, and stubs of the sound processor (403) and the MCU plugin
// (401) that take the frames.
bool prepareRoot(const QString &root, bool real)
{
    const QString plugin = real ? ZovTest::pluginPath("/libSetting.so")
                                : ZovTest::testPluginPath("/libSetting.so");
    bool ok = writeFile(root + "/sys/devices/platform/pwm-backlight/backlight/pwm-backlight/brightness", "")
            && writeFile(root + "/tmp/platform-calls.log", "");
    for (const char *file : { "export", "gpio33/direction", "gpio33/value", "gpio38/direction", "gpio38/value" })
        ok = ok && writeFile(root + "/sys/class/gpio/" + file, "");
    ok = ok
            && writeFile(root + "/data/zovcfg/MaxSoundValue.config",
                         "Volume=20\nEQCount=10\nEQValue=14\nSoundField=14\nLoudness=10\nSubwoofer=14\nCode=26\n")
            && writeFile(root + "/data/zovcfg/Setting.config", "EQValues=1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n")
            && QDir().mkpath(root + "/usr/lib") && QDir().mkpath(root + "/zovprofile/resources")
            && QFile::copy(ZovTest::buildPath(ZOV_SETTING_RCC), root + "/zovprofile/resources/Setting.rcc")
            && QFile::copy(plugin, root + "/usr/lib/libSetting.so")
            && QFile::copy(ZovTest::testPluginPath("/libZovSound.so"), root + "/usr/lib/libZovSound.so")
            && QFile::copy(ZovTest::testPluginPath("/libPelmora.so"), root + "/usr/lib/libPelmora.so");
    return ok;
}

// One start in this process; prints the microseconds the hidden start took.
int child(int argc, char **argv, bool real)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    qputenv("ZOV_ROOT", QFile::encodeName(root));
    if (!prepareRoot(root, real)) {
        std::fprintf(stderr, "cannot prepare the root %s\n", qPrintable(root));
        return 1;
    }
    TestHostApp app(argc, argv);
    app.setTag(APP_TAG_PRODUCT_TYPE, 1);
    app.setTag(APP_TAG_SOUND_TYPE, 1);
    app.setTag(APP_TAG_APP_STATE, 3);
    ZovWindowManager::instance()->show();

    const double t0 = nowMicros();
    ZovEvent show(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    app.dispatchZovEvent(&show);
    ZovPlugin *plugin = app.getPlugin(APP_ID_SETTING);
    ZovMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    const double t1 = nowMicros();
    if (!plugin) {
        std::fprintf(stderr, "libSetting.so did not load\n");
        return 1;
    }
    if (real && !window) {
        std::fprintf(stderr, "no settings window\n");
        return 1;
    }
    std::printf("%.1f\n", t1 - t0);
    std::fflush(stdout);
    std::_Exit(0);   // the figures are taken; skip the teardown
}

void print(const char *what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-52s median %9.1f us   worst %9.1f us   best %9.1f us   (n=%zu)\n", what,
                us[us.size() / 2], us.back(), us.front(), us.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_SettingStart"))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;qt.qpa.*=false");
    if (argc > 1 && (qstrcmp(argv[1], "--real") == 0 || qstrcmp(argv[1], "--stub") == 0))
        return child(argc, argv, qstrcmp(argv[1], "--real") == 0);

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    std::vector<double> realWindow, stubWindow;
    for (int i = 0; i < runs; ++i) {
        for (const bool real : { true, false }) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QString::fromLocal8Bit(argv[0]), { real ? QStringLiteral("--real") : QStringLiteral("--stub") });
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                std::fprintf(stderr, "start %d (%s) failed\n", i, real ? "settings" : "stub");
                return 1;
            }
            bool ok = false;
            const double us = p.readAllStandardOutput().trimmed().toDouble(&ok);
            if (!ok)
                return 1;
            (real ? realWindow : stubWindow).push_back(us);
        }
    }
    std::printf("settings app start at boot over %d starts, each in a fresh process (offscreen)\n", runs);
    print("libSetting.so: load, hidden window, start-up", realWindow);
    print("empty stub plugin: load and create", stubWindow);
    return 0;
}
