// Painting of the head-up instrument window: paintEvent over a few hundred
// drive frames (0x22) while the window is shown, on an 800x480 and a
// 1280x720 screen, beside painting only the two background pictures. Each
// screen is a process of its own (the screen size is read once).
//
//   bench_HUDInstrumentWindow [frames]      (default 300)
#include "BenchWrapper.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "ZovFramebuffer.h"
#include "ZovWindowManager.h"
#include "carsetting/HUDInstrumentWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Set once in child() before the application exists; screenQuery() and report() both read it, so
// one process can measure only one screen.
QSize s_screen;

bool screenQuery(int, int *width, int *height)
{
    *width = s_screen.width();
    *height = s_screen.height();
    return true;
}

// Takes its own copy to sort, so the caller's order stays. It needs at least one sample; with an
// even count the median is the upper middle one, index 150 of 300.
void report(const char *what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%dx%d %-28s median %8.1f us   worst %8.1f us\n", s_screen.width(), s_screen.height(), what,
                us[us.size() / 2], us.back());
}

int child(int argc, char **argv, const QSize &screen, int frames)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/dev"));
    QFile(dir.path() + QStringLiteral("/dev/fb0")).open(QIODevice::WriteOnly);
    // The environment and the size query must be in place before TestHostApp is built, since Qt
    // chooses its platform plugin in the application's constructor.
    qputenv("ZOV_ROOT", QFile::encodeName(dir.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
    s_screen = screen;
    SetFramebufferSizeQuery(screenQuery);

    TestHostApp app(argc, argv);
    // The choice goes by height alone: 720 lines take the 1024x600 skin, 480 lines the 800x480
    // one.
    const QString skin = ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources/Dashhome-%1.rcc")
                                 .arg(screen.height() >= 600 ? QStringLiteral("1024x600") : QStringLiteral("800x480"));
    if (!QResource::registerResource(skin)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(skin));
        return 1;
    }
    ZovWindowManager::instance()->show();
    HUDInstrumentWindow window;
    window.onLoadUiSkin();
    window.setVisible(true);
    // Handles the events queued by showing the window here, so that they don't fall into the first
    // timed painting.
    QCoreApplication::processEvents();
    // Temperatures, fuel and range shown too.
    const QByteArray body(19, '\x50');
    window.onRecvProtocol(RaiseFrame::make(0x21, reinterpret_cast<const quint8 *>(body.constData()), 19));

    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paint, backgrounds;
    QElapsedTimer clock;
    const QPixmap top(QStringLiteral(":/launcher/speed_bg_top.png"));
    const QPixmap bottom(QStringLiteral(":/launcher/speed_bg_bottom.png"));
    for (int i = 0; i < frames; ++i) {
        // Every frame carries new values, high byte first: at i = 100, 9700 % 9000 = 700 goes out
        // as 0x02 0xBC, followed by 100.
        const unsigned rpm = (i * 97) % 9000;
        const quint8 data[3] = { quint8(rpm >> 8), quint8(rpm), quint8(i % 250) };
        window.onRecvProtocol(RaiseFrame::make(0x22, data, 3));
        // The clock starts after the frame is taken in, so its decoding isn't counted. render()
        // paints synchronously, and no event loop runs between samples to add a repaint.
        clock.start();
        window.render(&image);
        paint.push_back(clock.nsecsElapsed() / 1000.0);

        clock.start();
        QPainter p(&image);
        p.drawPixmap(0, 0, top);
        p.drawPixmap(0, image.height() - bottom.height(), bottom);
        p.end();
        backgrounds.push_back(clock.nsecsElapsed() / 1000.0);
    }
    report("paintEvent", paint);
    report("two backgrounds only", backgrounds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Tested ahead of the wrapper check and the header, so a child prints only its two rows.
    // "--child 1280x720 300" becomes QSize(1280, 720) and 300 frames.
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QList<QByteArray> size = QByteArray(argv[2]).split('x');
        return child(argc, argv, QSize(size.value(0).toInt(), size.value(1).toInt()), atoi(argv[3]));
    }
    if (!benchInTestWrapper("bench_HUDInstrumentWindow"))
        return 2;
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    std::printf("head-up instrument window, %d drive frames per screen\n", frames);
    // The child writes to the same stdout; unflushed, this heading could come out after the
    // child's rows when output goes to a pipe or file.
    std::fflush(stdout);
    for (const char *screen : { "800x480", "1280x720" }) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(argv[0]),
                  { QStringLiteral("--child"), QString::fromLatin1(screen), QString::number(frames) });
        // A child that can't start, runs past two minutes or returns non-zero ends the whole run,
        // leaving later screens unmeasured.
        if (!run.waitForFinished(120000) || run.exitCode() != 0)
            return 1;
    }
    return 0;
}
