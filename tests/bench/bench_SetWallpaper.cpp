// The wallpaper page's costs on an 854x480 screen (class 800x480, so every
// choice goes through the copy scaled to the window):
//   - a tap on a full-size picture (1600x960 JPEG): load, scale, the safe
//     save of "wallpaper.jpg" and the store;
//   - the first paint of a list of 30 tiles with thumbnails and with full
//     pictures and no thumbnails, beside a plain QImage load of the same
//     files.
//
//   scripts/bench.sh bench_SetWallpaper [runs]      (default 10)
//
// Runs in a root of its own (a temporary folder as ZOV_ROOT) on the
// offscreen platform.
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovFramebuffer.h"
#include "pages/SetWallpaper.h"
#include "pages/WallpaperItemDelegate.h"
#include "pages/WallpaperListModel.h"

#include "BenchClock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QSize kScreen(854, 480);

bool benchScreen(int, int *width, int *height)
{
    *width = kScreen.width();
    *height = kScreen.height();
    return true;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool drawPicture(const QString &path, const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 160, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 53 + seed * 7) % size.width(), (i * 31) % size.height(), size.width() / 10,
                         size.height() / 12),
                   QColor::fromHsv((i * 17 + seed) % 360, 180, 220));
    p.end();
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "jpg");
}

struct Figures {
    std::vector<double> ms;
    void add(double seconds) { ms.push_back(seconds * 1000.0); }
    void print(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-52s median %8.2f ms  min %8.2f  max %8.2f\n", what, ms[ms.size() / 2], ms.front(),
                    ms.back());
    }
};

// First paint of 30 tiles from a fresh model (empty cache) on the folder.
double firstPaint(const QString &folder, const QStringList &names)
{
    QListView view;
    view.resize(800, 480);
    view.setFlow(QListView::LeftToRight);
    view.setWrapping(true);
    view.setSpacing(25);
    WallpaperListModel model;
    WallpaperItemDelegate delegate;
    delegate.setItemSize(QSize(210, 126));
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    model.setPixmapPath(folder);
    model.setThumbPath(folder + QLatin1String("thumb/"));
    model.setStringList(names);
    // Every tile painted: a picture as tall as the whole grid.
    view.resize(800, 12 * 151 + 50);
    const double start = wallSeconds();
    view.grab();
    return wallSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path();
    qputenv("ZOV_ROOT", QFile::encodeName(root));
    SetFramebufferSizeQuery(benchScreen);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    TestHostApp app(argc, argv);

    bool ok = writeFile(root + "/dev/fb0", "") && QDir().mkpath(root + "/data/zovcfg")
            && writeFile(root + "/sys/devices/platform/pwm-backlight/backlight/pwm-backlight/brightness", "")
            && writeFile(root + "/tmp/platform-calls.log", "");
    for (const char *file : { "export", "gpio33/direction", "gpio33/value", "gpio38/direction", "gpio38/value" })
        ok = ok && writeFile(root + "/sys/class/gpio/" + file, "");
    // 30 full pictures with thumbnails in the screen class's folder, the same
    // 30 without thumbnails beside it.
    const QString withThumbs = root + "/zovprofile/wallpaper/800x480/";
    const QString fullOnly = root + "/bench/full/";
    QStringList names{ QString() };
    ok = ok && QDir().mkpath(fullOnly);
    for (int i = 0; i < 30 && ok; ++i) {
        const QString name = QStringLiteral("w%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        names << name;
        ok = drawPicture(withThumbs + name, QSize(1600, 960), i)
                && drawPicture(withThumbs + "thumb/" + name, QSize(210, 126), i)
                && QFile::copy(withThumbs + name, fullOnly + name);
    }
    if (!ok) {
        std::fprintf(stderr, "bench_SetWallpaper: cannot prepare the root\n");
        return 1;
    }

    auto *window = new SettingWindow;
    SetWallpaper page;
    page.resize(784, 412);
    page.onFirstEventShow();
    QListView *list = page.findChild<QListView *>(QStringLiteral("listView"));

    Figures tap;
    for (int i = 0; i < runs; ++i) {
        // Two pictures in turn, so that each tap is a change.
        const QModelIndex index = list->model()->index(1 + i % 2, 0);
        const double start = wallSeconds();
        page.on_listView_clicked(index);
        tap.add(wallSeconds() - start);
    }
    const bool copied = window->getSettingValue(QStringLiteral("Wallpaper")).toString().endsWith("wallpaper.jpg");

    Figures thumbs, full, plainThumbs, plainFull;
    for (int i = 0; i < runs; ++i) {
        thumbs.add(firstPaint(withThumbs, names));
        full.add(firstPaint(fullOnly, names));
        for (const bool thumb : { true, false }) {
            const double start = wallSeconds();
            for (const QString &name : names.mid(1))
                QImage(thumb ? withThumbs + "thumb/" + name : fullOnly + name);
            (thumb ? plainThumbs : plainFull).add(wallSeconds() - start);
        }
    }

    std::printf("wallpaper page on %dx%d (class 800x480), %d runs, offscreen\n", kScreen.width(), kScreen.height(),
                runs);
    tap.print(copied ? "tap on a 1600x960 JPEG (load, scale, safe save)" : "tap (NO COPY MADE)");
    thumbs.print("first paint, 30 tiles from thumbnails (210x126)");
    plainThumbs.print("  plain QImage load of the 30 thumbnails");
    full.print("first paint, 30 tiles from full pictures");
    plainFull.print("  plain QImage load of the 30 full pictures");
    delete window;
    return copied ? 0 : 1;
}
