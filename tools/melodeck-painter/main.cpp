// Draws the music player's skin images as PNG files into one folder:
//   melodeck-painter OUTPUT_DIR
// Control buttons are line icons on a transparent 100 x 90 ground, centred
// where an 800x480 button shows them (the style sheets place them top left);
// "_h" is the pressed look.

#include "SavePicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Light grey ink for resting buttons and for the info icons; kPressed inks the pressed buttons and
// also edges button_h.
const QColor kNormal(0xee, 0xee, 0xee);
const QColor kPressed(0x3d, 0xb8, 0xff);
// button() moves the painter's origin here, so glyph coordinates count from the ring's centre. The
// ring's radius 27 plus half of the 3 wide pen spans 7.5 to 64.5 on both axes.
const QPointF kCentre(36, 36);

using Draw = std::function<void(QPainter &, const QColor &)>;

// Reports the failing path on stderr and returns false without stopping the program, so the caller
// can go on with the next picture.
bool save(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!savePicture(image, path)) {
        std::fprintf(stderr, "melodeck-painter: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Hands the callback a painter with a round 3 wide pen in the wanted colour and no brush, then
// saves the result. The colour is passed as well because filled shapes need it directly, not
// through the pen.
bool paint(const QString &dir, const QString &name, const QSize &size, const QColor &color, const Draw &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and format starts with undefined pixels, so without this fill the
    // ground would show leftover memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p, color);
    // Painting has to be finished before the image is read for saving; otherwise the painter would
    // stay active on it until the function returns.
    p.end();
    return save(image, dir, name);
}

// A control button: a ring with a glyph inside, both states.
bool button(const QString &dir, const QString &name, const Draw &glyph)
{
    // Both states are drawn even if the first fails: the paint() call stands left of "&& ok", so
    // short-circuiting cannot skip it.
    bool ok = true;
    for (const bool pressed : { false, true }) {
        const QColor color = pressed ? kPressed : kNormal;
        // Taller than any button it backs (up to 1.5 times the 800x480
        // size), so that the style sheet never draws it twice.
        ok = paint(dir, name + (pressed ? QStringLiteral("_h") : QStringLiteral("_n")), QSize(100, 170), color,
                   [&](QPainter &p, const QColor &c) {
                       // The pressed ring gets a faint blue fill, alpha 50 of 255. The brush is
                       // cleared again after the ring, or outline glyphs such as the shuffle
                       // curves would be filled too.
                       if (pressed)
                           p.setBrush(QColor(61, 184, 255, 50));
                       p.drawEllipse(kCentre, 27, 27);
                       p.setBrush(Qt::NoBrush);
                       p.translate(kCentre);
                       glyph(p, c);
                   }) && ok;
    }
    return ok;
}

// x is the upright edge, half is half its height, and the tip lies 1.6 times half away on the
// chosen side. With x -6 and half 12 the tip is at -6 + 19.2 = 13.2. The path is filled without an
// outline, so the pen width adds nothing.
void triangle(QPainter &p, const QColor &c, qreal x, qreal half, bool right)
{
    QPainterPath path;
    const qreal tip = right ? x + half * 1.6 : x - half * 1.6;
    path.moveTo(x, -half);
    path.lineTo(tip, 0);
    path.lineTo(x, half);
    path.closeSubpath();
    p.fillPath(path, c);
}

// Draws two strokes from the tip, each going 5 back and 5 up or down; for a right arrow "back"
// means negative x.
void arrowHead(QPainter &p, const QPointF &at, bool right)
{
    const qreal d = right ? -5 : 5;
    p.drawLine(at, at + QPointF(d, -5));
    p.drawLine(at, at + QPointF(d, 5));
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");   // text needs fonts, not a display
    QGuiApplication app(argc, argv);
    // Counted after QGuiApplication has taken out the options it knows, so exactly one argument of
    // our own must remain.
    if (argc != 2) {
        std::fprintf(stderr, "usage: melodeck-painter OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Collects the result of every picture. A failed one does not stop the rest; it only turns the
    // exit code into 1.
    bool ok = true;

    ok = button(dir, QStringLiteral("btn_bofang"), [](QPainter &p, const QColor &c) {
        triangle(p, c, -6, 12, true);
    }) && ok;
    ok = button(dir, QStringLiteral("btn_zanting"), [](QPainter &p, const QColor &c) {
        p.fillRect(QRectF(-10, -12, 7, 24), c);
        p.fillRect(QRectF(3, -12, 7, 24), c);
    }) && ok;
    ok = button(dir, QStringLiteral("btn_shangyiqu"), [](QPainter &p, const QColor &c) {
        // Bar from -13 to -9, triangle from its edge at 11 to its tip at 11 - 16 = -5. btn_xiayiqu
        // is the exact mirror image, so change both together.
        p.fillRect(QRectF(-13, -10, 4, 20), c);
        triangle(p, c, 11, 10, false);
    }) && ok;
    ok = button(dir, QStringLiteral("btn_xiayiqu"), [](QPainter &p, const QColor &c) {
        triangle(p, c, -11, 10, true);
        p.fillRect(QRectF(9, -10, 4, 20), c);
    }) && ok;
    // Order: a straight line of arrows.
    ok = button(dir, QStringLiteral("btn_shunxu"), [](QPainter &p, const QColor &) {
        p.drawLine(QPointF(-13, -6), QPointF(13, -6));
        arrowHead(p, QPointF(13, -6), true);
        p.drawLine(QPointF(-13, 6), QPointF(13, 6));
        arrowHead(p, QPointF(13, 6), true);
    }) && ok;
    // Shuffle: two crossing arrows.
    ok = button(dir, QStringLiteral("btn_suiji"), [](QPainter &p, const QColor &) {
        QPainterPath a;
        a.moveTo(-14, -8);
        // Each control point shares the y of its nearer end, so the curve leaves and arrives level
        // and the level arrow heads fit. The second curve mirrors this one, and they cross at the
        // origin.
        a.cubicTo(-2, -8, 2, 8, 14, 8);
        QPainterPath b;
        b.moveTo(-14, 8);
        b.cubicTo(-2, 8, 2, -8, 14, -8);
        p.drawPath(a);
        p.drawPath(b);
        arrowHead(p, QPointF(14, 8), true);
        arrowHead(p, QPointF(14, -8), true);
    }) && ok;
    // Repeat one: a loop with a "1".
    ok = button(dir, QStringLiteral("btn_danqu"), [](QPainter &p, const QColor &c) {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
        // runs from 30 to 330 degrees and leaves a gap at the right; its start, about (13, -5.5),
        // is where the arrow head goes.
        p.drawArc(QRectF(-15, -11, 30, 22), 30 * 16, 300 * 16);
        arrowHead(p, QPointF(13, -6), true);
        QFont font;
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(c);
        p.drawText(QRectF(-8, -8, 16, 16), Qt::AlignCenter, QStringLiteral("1"));
    }) && ok;
    // File list: lines with bullets.
    ok = button(dir, QStringLiteral("btn_wenjianliulan"), [](QPainter &p, const QColor &c) {
        for (int i = -1; i <= 1; ++i) {
            // Taking off 1.5 centres the 3 high bullet on its line: for i = -1 it covers -9.5 to
            // -6.5 around y = -8.
            p.fillRect(QRectF(-13, i * 8 - 1.5, 3, 3), c);
            p.drawLine(QPointF(-6, i * 8), QPointF(13, i * 8));
        }
    }) && ok;
    // Equaliser: three sliders.
    ok = button(dir, QStringLiteral("btn_eq"), [](QPainter &p, const QColor &c) {
        // Knob heights relative to the slider's middle; y grows downwards, so 4 sits below it and
        // -6 above.
        const qreal knob[] = { 4, -6, 2 };
        for (int i = 0; i < 3; ++i) {
            const qreal x = -10 + i * 10;
            p.drawLine(QPointF(x, -13), QPointF(x, 13));
            p.setBrush(c);
            p.drawEllipse(QPointF(x, knob[i]), 3, 3);
            p.setBrush(Qt::NoBrush);
        }
    }) && ok;
    // Video: a film frame with a play mark.
    ok = button(dir, QStringLiteral("btn_shipin"), [](QPainter &p, const QColor &c) {
        p.drawRoundedRect(QRectF(-15, -10, 30, 20), 3, 3);
        triangle(p, c, -3, 6, true);
    }) && ok;

    // The cover frame: a dark panel with a record and a note.
    {
        QImage image(213, 146, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The gradient ends at the image height, 146, so a new height has to be changed here as
        // well.
        QLinearGradient ground(0, 0, 0, 146);
        ground.setColorAt(0, QColor(0x2a, 0x3a, 0x4f));
        ground.setColorAt(1, QColor(0x12, 0x1a, 0x26));
        p.setPen(QPen(QColor(100, 156, 215), 2));
        p.setBrush(ground);
        // Inset by 1 so that the 2 wide edge just fits: its outer side runs from 0 to 213 and from
        // 0 to 146.
        p.drawRoundedRect(QRectF(1, 1, 211, 144), 8, 8);
        p.setPen(QPen(QColor(255, 255, 255, 60), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(73, 73), 50, 50);
        p.drawEllipse(QPointF(73, 73), 14, 14);
        p.setPen(QPen(QColor(255, 255, 255, 90), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(160, 40), QPointF(160, 96));
        p.drawLine(QPointF(160, 40), QPointF(182, 48));
        p.setBrush(QColor(255, 255, 255, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(152, 98), 9, 7);
        p.end();
        ok = save(image, dir, QStringLiteral("tu")) && ok;
    }

    // The source buttons of the wide layout.
    for (const bool pressed : { false, true }) {
        QImage image(220, 63, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(pressed ? kPressed : QColor(0x70, 0x80, 0x90), 2));
        p.setBrush(pressed ? QColor(12, 123, 233, 160) : QColor(0x20, 0x28, 0x34, 200));
        // With half the pen added the edge reaches from 1 to 219 and 1 to 62, leaving a one pixel
        // clear margin in the 220 x 63 image.
        p.drawRoundedRect(QRectF(2, 2, 216, 59), 10, 10);
        p.end();
        ok = save(image, dir, pressed ? QStringLiteral("button_h") : QStringLiteral("button_n")) && ok;
    }

    // Info icons, 42 x 42: a note, a singer, an album.
    ok = paint(dir, QStringLiteral("ico_music"), QSize(42, 42), kNormal, [](QPainter &p, const QColor &c) {
        // paint() does not move the origin, so the info icons use coordinates from the top left
        // corner, unlike the button glyphs.
        p.drawLine(QPointF(26, 8), QPointF(26, 29));
        p.drawLine(QPointF(26, 8), QPointF(34, 12));
        p.setBrush(c);
        p.drawEllipse(QPointF(20, 30), 6, 5);
    }) && ok;
    ok = paint(dir, QStringLiteral("ico_gexin"), QSize(42, 42), kNormal, [](QPainter &p, const QColor &) {
        p.drawEllipse(QPointF(21, 14), 7, 7);
        // Half a turn from three o'clock gives the upper half of the ellipse: shoulders that rise
        // from y = 35 to y = 24.
        p.drawArc(QRectF(8, 24, 26, 22), 0, 180 * 16);
    }) && ok;
    ok = paint(dir, QStringLiteral("ico_zhuanji"), QSize(42, 42), kNormal, [](QPainter &p, const QColor &c) {
        p.drawEllipse(QPointF(21, 21), 14, 14);
        p.setBrush(c);
        p.drawEllipse(QPointF(21, 21), 3, 3);
    }) && ok;

    return ok ? 0 : 1;
}
