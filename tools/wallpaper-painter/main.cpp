// Draws the demo profile's wallpapers and boot logos:
//   wallpaper-painter OUTPUT_DIR [BOOTLOGO_DIR]
// writes OUTPUT_DIR/800x480/ and OUTPUT_DIR/1024x600/, each with four
// pictures of the screen's size (JPEG and PNG) and their thumbnails under
// thumb/ at the settings page's tile size; and BOOTLOGO_DIR/ with three
// 800x480 pictures and their thumbnails at the boot-logo window's tile.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QSizeF &)>;

// A sky fading to the horizon, a low sun and dark hills.
void dusk(QPainter &p, const QSizeF &s)
{
    QLinearGradient sky(0, 0, 0, s.height());
    sky.setColorAt(0, QColor(0x1d, 0x24, 0x4f));
    sky.setColorAt(0.6, QColor(0xe0, 0x6c, 0x4a));
    sky.setColorAt(1, QColor(0xf6, 0xc1, 0x6b));
    p.fillRect(QRectF(QPointF(0, 0), s), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe3, 0xa0));
    // Both radii come from the height, so the sun stays round on a screen of any shape. At 800 x
    // 480 it is centred at (560, 297.6) with radius 43.2, and it ends just above the hills.
    p.drawEllipse(QPointF(s.width() * 0.7, s.height() * 0.62), s.height() * 0.09, s.height() * 0.09);
    QPainterPath hills;
    hills.moveTo(0, s.height());
    hills.lineTo(0, s.height() * 0.72);
    hills.cubicTo(s.width() * 0.3, s.height() * 0.6, s.width() * 0.5, s.height() * 0.85, s.width(), s.height() * 0.7);
    // The outline runs down to the bottom right corner, and filling closes it along the bottom
    // edge.
    hills.lineTo(s.width(), s.height());
    p.setBrush(QColor(0x22, 0x1a, 0x2e));
    p.drawPath(hills);
}

// Deep water with light bands.
void sea(QPainter &p, const QSizeF &s)
{
    QLinearGradient water(0, 0, 0, s.height());
    water.setColorAt(0, QColor(0x0b, 0x3c, 0x5d));
    water.setColorAt(1, QColor(0x02, 0x12, 0x24));
    p.fillRect(QRectF(QPointF(0, 0), s), water);
    // The width follows the height, 8 pixels at 480, so bands look alike in the thumbnail. The
    // painter has no brush yet, so the waves are stroked and not filled.
    p.setPen(QPen(QColor(0x7f, 0xd4, 0xff, 90), s.height() / 60));
    for (int i = 1; i < 8; ++i) {
        QPainterPath wave;
        const qreal y = s.height() * i / 8;
        wave.moveTo(0, y);
        // The control points lie a twentieth of the height above and below y, so a band rises,
        // dips and ends at the level where it began. At 480 the first has y = 60 and control
        // points at 36 and 84.
        wave.cubicTo(s.width() / 3, y - s.height() / 20, s.width() * 2 / 3, y + s.height() / 20, s.width(), y);
        p.drawPath(wave);
    }
}

// Stars and a glow on a night sky.
void night(QPainter &p, const QSizeF &s)
{
    // Beyond the radius the gradient keeps its last colour, so the far corners are plain dark.
    QRadialGradient glow(QPointF(s.width() * 0.3, s.height() * 0.3), s.width() * 0.7);
    glow.setColorAt(0, QColor(0x3a, 0x2f, 0x6b));
    glow.setColorAt(1, QColor(0x06, 0x07, 0x12));
    p.fillRect(QRectF(QPointF(0, 0), s), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xf0, 0xff));
    // The fixed seed gives the same stars on each run. Positions are fractions of the size, so a
    // thumbnail shows the same sky as its full picture.
    quint32 seed = 12345;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The unsigned product wraps at 32 bits, as this generator needs, and the shift drops its
        // low bits, which vary least. The first step gives 3554416254, then 4438 after the shift
        // and remainder, so x is 0.4438 of the width.
        const qreal x = (seed >> 8) % 10000 / 10000.0 * s.width();
        seed = seed * 1103515245u + 12345u;
        const qreal y = (seed >> 8) % 10000 / 10000.0 * s.height();
        p.drawEllipse(QPointF(x, y), s.height() / 400 + (i % 3) * 0.5, s.height() / 400 + (i % 3) * 0.5);
    }
}

// Diagonal stripes in the accent colours.
void stripes(QPainter &p, const QSizeF &s)
{
    p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x11, 0x18, 0x21));
    const QColor colours[] = { QColor(0x1f, 0x8f, 0xd6), QColor(0x2a, 0x9d, 0x8f), QColor(0xe9, 0xc4, 0x6a) };
    p.setPen(Qt::NoPen);
    const qreal band = s.width() / 9;
    // The stripes lean right by 0.6 of the height, so they must start left of the picture to cover
    // its lower left. At 800 x 480 the first has its top at -266.7 but its bottom at 21.3.
    for (int i = -3; i < 12; ++i) {
        QPolygonF poly;
        poly << QPointF(i * band, 0) << QPointF(i * band + band / 2, 0)
             << QPointF(i * band + band / 2 + s.height() * 0.6, s.height()) << QPointF(i * band + s.height() * 0.6, s.height());
        // Adding 3 keeps the index from going negative, since -1 % 3 is -1 in C++.
        QColor c = colours[(i + 3) % 3];
        c.setAlpha(150);
        p.setBrush(c);
        p.drawPolygon(poly);
    }
}

bool write(const QString &path, const QSize &size, const Draw &draw)
{
    // A new QImage has undefined pixels, so a Draw function must first fill the whole area, as the
    // four above do.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QSizeF(size));
    // Painting has to be finished before the image is saved. save() then picks JPEG or PNG from
    // the file name's extension.
    p.end();
    if (!image.save(path)) {
        std::fprintf(stderr, "wallpaper-painter: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: wallpaper-painter OUTPUT_DIR [BOOTLOGO_DIR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char *name;
        Draw draw;
    } pictures[] = { { "dusk.jpg", dusk }, { "sea.jpg", sea }, { "night.png", night }, { "stripes.jpg", stripes } };
    bool ok = true;
    for (const QSize screen : { QSize(800, 480), QSize(1024, 600) }) {
        const QString dir = QStringLiteral("%1/%2x%3/").arg(out).arg(screen.width()).arg(screen.height());
        // mkpath() also creates the missing parents, so this one call makes both the screen's
        // directory and its thumb directory.
        if (!QDir().mkpath(dir + QLatin1String("thumb"))) {
            std::fprintf(stderr, "wallpaper-painter: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        // The tile of the page on that screen.
        const QSize thumb = screen.width() == 800 ? QSize(210, 126) : QSize(262, 157);
        for (const auto &picture : pictures) {
            // write() stands before "&& ok" so that it still runs after an earlier failure. The
            // other pictures get written, and the exit code is 1 in the end.
            ok = write(dir + QLatin1String(picture.name), screen, picture.draw) && ok;
            // The thumbnail is drawn anew at its own size instead of being scaled down.
            ok = write(dir + QLatin1String("thumb/") + QLatin1String(picture.name), thumb, picture.draw) && ok;
        }
    }
    if (argc == 3) {
        const QString dir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
        if (!QDir().mkpath(dir + QLatin1String("thumb"))) {
            std::fprintf(stderr, "wallpaper-painter: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        // The pictures are chosen by position: dusk, night and stripes, without sea. Reordering
        // the table above changes this choice.
        for (const auto &picture : { pictures[0], pictures[2], pictures[3] }) {
            ok = write(dir + QLatin1String(picture.name), QSize(800, 480), picture.draw) && ok;
            ok = write(dir + QLatin1String("thumb/") + QLatin1String(picture.name), QSize(166, 117), picture.draw)
                    && ok;
        }
    }
    return ok ? 0 : 1;
}
