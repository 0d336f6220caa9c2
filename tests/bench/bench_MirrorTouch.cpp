// Touch forwarding of the mirroring window: the GUI-thread time per
// forwarded mouse move (one blocking requestTouchAction call to the
// mirroring service) beside a bare blocking D-Bus round trip to the same
// service on the same bus.
//
//   scripts/bench.sh bench_MirrorTouch [moves]      (default 1000)
//
// (zov-test-run with --dbus-config build/tests/phonegate/linkbus/session.conf)
//
// The mirroring service is the link client tests' fake link service,
// activated on that private bus; the window's classes are built in.
#include "BenchWrapper.h"
#include "DialogTestScreen.h"
#include "MirrLinkWindow.h"
#include "TestHostApp.h"
#include "AppTagId.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

std::uint64_t nowNanos()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
}

void print(const char *what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-46s median %8.1f us   worst %8.1f us   (n=%zu)\n", what, us[us.size() / 2], us.back(),
                us.size());
}

template<typename F>
std::vector<double> measure(int count, F f)
{
    std::vector<double> us;
    us.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t start = nowNanos();
        f(i);
        us.push_back(double(nowNanos() - start) / 1000.0);
    }
    return us;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_MirrorTouch"))
        return 2;
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    if (qEnvironmentVariableIsEmpty("ZOV_ROOT") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "bench_MirrorTouch: run it through scripts/bench.sh bench_MirrorTouch (the link bus)\n");
        return 2;
    }
    TestHostApp app(argc, argv);
    if (!DialogTestScreen::setUp())
        return 1;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ZovWindowManager::instance()->show();

    app.setTag(APP_TAG_APP_STATE, 3 | APP_STATE_ANDROID_PHONE_USB);
    app.modeApp = 11;
    MirrLinkWindow window;
    window.setVisible(true);
    for (int i = 0; i < 500 && !(window.isAppForeground() && window.linkObject()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window.linkObject()) {
        std::fprintf(stderr, "bench_MirrorTouch: the window did not come up\n");
        return 1;
    }
    window.onLinkStatusChange(2, 4);
    QCoreApplication::processEvents();

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);   // starts the service when needed

    const auto forwarded = measure(moves, [&](int i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + i % 600, 100 + i % 300), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    });

    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto bare = measure(moves, [&](int i) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.zovrena.mirror"),
                QStringLiteral("/com/zovrena/mirror"), QStringLiteral("Local.DbusServer.ZOVMirror"),
                QStringLiteral("requestTouchAction"));
        call << uint(2) << uint(100 + i % 600) << uint(100 + i % 300);
        bus.call(call);
    });

    std::printf("mirroring touch forwarding, %d moves\n", moves);
    print("forwarded mouse move (GUI thread)", forwarded);
    print("bare D-Bus round trip (same call)", bare);
    return 0;
}
