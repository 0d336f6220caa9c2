// Touch forwarding of the HiCar window: the cost of building one touch XML
// text (QtXml's DOM at indent 1) beside the same text built by plain string
// appends, and the GUI-thread time per forwarded touch move (a TouchUpdate
// delivered to the linked window, XML built and handed to the link client),
// beside a mouse move going to the adapter as its touch record (the path a
// touch on the unit's screen takes).
//
//   scripts/bench.sh bench_HiCarTouch [events]      (default 20000)
//
// The window's classes are built in; it runs in a root of its own (a
// temporary folder as ZOV_ROOT) on the offscreen platform with the adapter
// stand-in, which appends every call to <root>/tmp/platform-calls.log.
#include "BenchWrapper.h"
#include "DialogTestScreen.h"
#include "HICarWindow.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTouchEvent>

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
    double sum = 0;
    for (double v : us)
        sum += v;
    std::printf("%-44s mean %7.2f us   median %7.2f us   p99 %7.2f us   (n=%zu)\n", what,
                sum / us.size(), us[us.size() / 2], us[us.size() * 99 / 100], us.size());
}

// The same text as translateTouchEvent, appended by hand.
QString appendedXml(const QList<TouchEvent> &points)
{
    QString text;
    text.reserve(64 + 80 * points.size());
    text += QLatin1String("<TouchEvent>\n <TouchPoint>\n");
    for (int i = 0; i < points.size(); ++i) {
        const QString index = QString::number(i);
        text += QLatin1String("  <Index:") + index + QLatin1String(">\n   <State>")
                + QString::number(points.at(i).state) + QLatin1String("</State>\n   <X>")
                + QString::number(points.at(i).x) + QLatin1String("</X>\n   <Y>")
                + QString::number(points.at(i).y) + QLatin1String("</Y>\n  </Index:") + index
                + QLatin1String(">\n");
    }
    text += QLatin1String(" </TouchPoint>\n</TouchEvent>\n");
    return text;
}

template<typename F>
std::vector<double> measure(int count, F f)
{
    std::vector<double> us;
    us.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t start = nowNanos();
        f(i);
        us.push_back((nowNanos() - start) / 1000.0);
    }
    return us;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_HiCarTouch"))
        return 2;
    const int events = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir(root.path()).mkpath(QStringLiteral("tmp"));
    QDir(root.path()).mkpath(QStringLiteral("dev"));

    TestHostApp app(argc, argv);
    if (!DialogTestScreen::setUp())
        return 1;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ZovWindowManager::instance()->show();

    // XML of one and two points: DOM against appends; the texts must agree.
    for (int n : { 1, 2 }) {
        QList<TouchEvent> points;
        for (int i = 0; i < n; ++i)
            points.append({ 100 + 37 * i, 200 - 11 * i, 2 });
        if (HICarWindow::translateTouchEvent(points) != appendedXml(points)) {
            std::fprintf(stderr, "bench_HiCarTouch: the two texts differ\n");
            return 1;
        }
        QString sink;
        char label[64];
        std::snprintf(label, sizeof label, "touch XML, %d point%s, DOM", n, n > 1 ? "s" : "");
        print(label, measure(events, [&](int i) {
            points[0].x = i & 1023;
            sink = HICarWindow::translateTouchEvent(points);
        }));
        std::snprintf(label, sizeof label, "touch XML, %d point%s, string appends", n, n > 1 ? "s" : "");
        print(label, measure(events, [&](int i) {
            points[0].x = i & 1023;
            sink = appendedXml(points);
        }));
    }

    // A linked window that takes touch events, as on a platform delivering them.
    app.setTag(APP_TAG_BT_MAC, QStringLiteral("00:1a:7d:da:71:13"));
    auto *window = new HICarWindow;
    window->setVisible(true);
    for (int i = 0; i < 200 && !window->isAdvertising(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window->onLinkStatusChange(9, 4);
    window->setAttribute(Qt::WA_AcceptTouchEvents);
    QTouchDevice *device = QTest::createTouchDevice();

    QTouchEvent::TouchPoint point(0);
    point.setState(Qt::TouchPointPressed);
    point.setPos(QPointF(10, 10));
    QTouchEvent begin(QEvent::TouchBegin, device, Qt::NoModifier, Qt::TouchPointPressed, { point });
    QCoreApplication::sendEvent(window, &begin);
    int delivered = 0;
    print("GUI time per forwarded touch move", measure(events, [&](int i) {
        QTouchEvent::TouchPoint moved(0);
        moved.setState(Qt::TouchPointMoved);
        moved.setPos(QPointF(10 + (i % 700), 10 + (i % 400)));
        QTouchEvent update(QEvent::TouchUpdate, device, Qt::NoModifier, Qt::TouchPointMoved, { moved });
        delivered += QCoreApplication::sendEvent(window, &update) ? 1 : 0;
    }));
    if (delivered != events) {
        std::fprintf(stderr, "bench_HiCarTouch: %d of %d moves delivered\n", delivered, events);
        return 1;
    }
    print("GUI time per mouse move to the adapter", measure(std::min(events, 5000), [&](int i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(10 + (i % 700), 10 + (i % 400)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }));
    delete window;
    return 0;
}
