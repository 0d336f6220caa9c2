// Draws the launchers' skin pictures as PNG files and a .qrc listing them
// under the prefix "/launcher":
//   launcher-painter Dashhome|Cratehome|Clockhome|Pagehome|Tunehome OUTPUT_DIR WxH
//                                                        skin of a screen class
//   launcher-painter OUTPUT_DIR                          item-row icons (icn_*)
// Dashhome: flat tiles with the glyph and name in the top-left corner, so a
// picture shown on a smaller button than it was drawn for still reads well.
// Cratehome: portrait cards with a large glyph, the title is drawn below.
// Pagehome, Tunehome: flat tiles with the glyph only (the buttons draw their
// titles), drawn as large as the largest button of the class so that no
// picture repeats. Clockhome: the mini-player's controls, the clock's
// backdrop and the item-row icons scaled to the class.
// Every skin also carries the head-up instrument window's pictures.

#include "SavePicture.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The pictures that drawGlyph can stroke. The skins' tables pick them by value, and one glyph may
// serve several entries: Link stands for both "carlife" and "hicar", Plug for "avin" and "av". The
// switch in drawGlyph has no default branch, so a value added here without a case there draws
// nothing.
enum Glyph { Music, Bluetooth, Phone, Car, Radio, Video, Gear, Plug, Mirror, Picture, Camera,
             Key, Tv, Media, Back, Link, Equaliser };

// One glyph in a square box, stroked with the painter's pen.
void drawGlyph(QPainter &p, Glyph glyph, const QRectF &box)
{
    // The width alone gives the scale for both directions, so the box has to be square. A box of
    // 58 at (16, 16) puts pt(0.5, 0.5) at (45, 45).
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    auto pt = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    auto rc = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(pt(x, y), QSizeF(w * s, h * s)); };
    QPainterPath path;
    switch (glyph) {
    case Music:
        p.drawEllipse(rc(0.15, 0.62, 0.26, 0.22));
        p.drawEllipse(rc(0.58, 0.52, 0.26, 0.22));
        path.moveTo(pt(0.41, 0.72)); path.lineTo(pt(0.41, 0.16)); path.lineTo(pt(0.84, 0.08));
        path.lineTo(pt(0.84, 0.62));
        p.drawPath(path);
        break;
    case Bluetooth:
        path.moveTo(pt(0.28, 0.3)); path.lineTo(pt(0.72, 0.68)); path.lineTo(pt(0.5, 0.88));
        path.lineTo(pt(0.5, 0.12)); path.lineTo(pt(0.72, 0.32)); path.lineTo(pt(0.28, 0.7));
        p.drawPath(path);
        break;
    case Phone:
        p.drawRoundedRect(rc(0.28, 0.08, 0.44, 0.84), 0.08 * s, 0.08 * s);
        p.drawLine(pt(0.44, 0.8), pt(0.56, 0.8));
        break;
    case Car:
        path.moveTo(pt(0.08, 0.68)); path.lineTo(pt(0.08, 0.5)); path.lineTo(pt(0.22, 0.46));
        path.lineTo(pt(0.32, 0.28)); path.lineTo(pt(0.68, 0.28)); path.lineTo(pt(0.78, 0.46));
        path.lineTo(pt(0.92, 0.5)); path.lineTo(pt(0.92, 0.68)); path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(rc(0.2, 0.6, 0.16, 0.16));
        p.drawEllipse(rc(0.64, 0.6, 0.16, 0.16));
        break;
    case Radio:
        p.drawRoundedRect(rc(0.1, 0.34, 0.8, 0.52), 0.06 * s, 0.06 * s);
        p.drawLine(pt(0.24, 0.34), pt(0.7, 0.1));
        p.drawEllipse(rc(0.56, 0.48, 0.22, 0.22));
        p.drawLine(pt(0.2, 0.5), pt(0.44, 0.5));
        p.drawLine(pt(0.2, 0.62), pt(0.44, 0.62));
        p.drawLine(pt(0.2, 0.74), pt(0.44, 0.74));
        break;
    case Video:
        p.drawRoundedRect(rc(0.1, 0.22, 0.8, 0.56), 0.06 * s, 0.06 * s);
        path.moveTo(pt(0.42, 0.36)); path.lineTo(pt(0.64, 0.5)); path.lineTo(pt(0.42, 0.64));
        path.closeSubpath();
        p.drawPath(path);
        break;
    case Gear:
        p.drawEllipse(rc(0.36, 0.36, 0.28, 0.28));
        // Eight spokes, 45 degrees apart, each drawn straight up in a system whose origin is the
        // gear's centre. They run from 0.2 to 0.4 of the box, crossing the outer circle of radius
        // 0.28 so that the ends stick out as teeth. The save and restore in each round keep the
        // rotations from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(pt(0.5, 0.5));
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -0.2 * s), QPointF(0, -0.4 * s));
            p.restore();
        }
        p.drawEllipse(rc(0.22, 0.22, 0.56, 0.56));
        break;
    case Plug:
        p.drawRoundedRect(rc(0.3, 0.3, 0.4, 0.36), 0.05 * s, 0.05 * s);
        p.drawLine(pt(0.4, 0.3), pt(0.4, 0.12));
        p.drawLine(pt(0.6, 0.3), pt(0.6, 0.12));
        p.drawLine(pt(0.5, 0.66), pt(0.5, 0.9));
        break;
    case Mirror:
        p.drawRoundedRect(rc(0.06, 0.22, 0.5, 0.36), 0.04 * s, 0.04 * s);
        p.drawRoundedRect(rc(0.62, 0.3, 0.3, 0.56), 0.04 * s, 0.04 * s);
        p.drawLine(pt(0.3, 0.72), pt(0.5, 0.72));
        break;
    case Picture:
        p.drawRoundedRect(rc(0.1, 0.18, 0.8, 0.64), 0.05 * s, 0.05 * s);
        path.moveTo(pt(0.16, 0.74)); path.lineTo(pt(0.4, 0.46)); path.lineTo(pt(0.56, 0.62));
        path.lineTo(pt(0.68, 0.52)); path.lineTo(pt(0.84, 0.74));
        p.drawPath(path);
        p.drawEllipse(rc(0.64, 0.26, 0.12, 0.12));
        break;
    case Camera:
        p.drawRoundedRect(rc(0.1, 0.3, 0.56, 0.42), 0.05 * s, 0.05 * s);
        path.moveTo(pt(0.66, 0.44)); path.lineTo(pt(0.9, 0.32)); path.lineTo(pt(0.9, 0.7));
        path.lineTo(pt(0.66, 0.58));
        p.drawPath(path);
        break;
    case Key:
        p.drawEllipse(rc(0.12, 0.12, 0.76, 0.76));
        p.drawEllipse(rc(0.4, 0.4, 0.2, 0.2));
        p.drawLine(pt(0.14, 0.46), pt(0.4, 0.5));
        p.drawLine(pt(0.86, 0.46), pt(0.6, 0.5));
        p.drawLine(pt(0.5, 0.6), pt(0.5, 0.88));
        break;
    case Tv:
        p.drawRoundedRect(rc(0.1, 0.26, 0.8, 0.54), 0.05 * s, 0.05 * s);
        p.drawLine(pt(0.36, 0.1), pt(0.5, 0.26));
        p.drawLine(pt(0.64, 0.1), pt(0.5, 0.26));
        break;
    case Media:
        p.drawEllipse(rc(0.12, 0.12, 0.76, 0.76));
        path.moveTo(pt(0.42, 0.34)); path.lineTo(pt(0.66, 0.5)); path.lineTo(pt(0.42, 0.66));
        path.closeSubpath();
        p.drawPath(path);
        break;
    case Back:
        path.moveTo(pt(0.24, 0.4)); path.lineTo(pt(0.62, 0.4));
        // Qt counts arc angles anticlockwise from three o'clock, so 90 is the top of the ellipse,
        // at (0.62, 0.4), just where the line before it ended. The sweep of -180 runs clockwise
        // over the right side to (0.62, 0.8), from where the path goes back to the left.
        path.arcTo(rc(0.44, 0.4, 0.36, 0.4), 90, -180);
        path.lineTo(pt(0.3, 0.8));
        p.drawPath(path);
        p.drawLine(pt(0.24, 0.4), pt(0.38, 0.26));
        p.drawLine(pt(0.24, 0.4), pt(0.38, 0.54));
        break;
    case Link:
        p.drawRoundedRect(rc(0.08, 0.36, 0.46, 0.28), 0.14 * s, 0.14 * s);
        p.drawRoundedRect(rc(0.46, 0.36, 0.46, 0.28), 0.14 * s, 0.14 * s);
        break;
    case Equaliser:   // three sliders, each knob at its own height
        // Each pair holds the slider's x and the knob's y as fractions of the box. As y grows
        // downwards, the middle knob at 0.32 is the highest.
        for (const QPointF &knob : { QPointF(0.22, 0.62), QPointF(0.5, 0.32), QPointF(0.78, 0.52) }) {
            p.drawLine(pt(knob.x(), 0.12), pt(knob.x(), 0.88));
            p.drawLine(pt(knob.x() - 0.09, knob.y()), pt(knob.x() + 0.09, knob.y()));
        }
        break;
    }
}

// Writes one picture and records its bare file name, without the directory, because the .qrc is
// written into the same directory and names its files relative to itself. A name is added after
// the picture was written, so a failed one is never listed. The bool lets callers chain calls with
// && and stop at the first failure.
bool save(const QImage &image, const QString &dir, const QString &name, QStringList &files)
{
    const QString file = name + QStringLiteral(".png");
    if (!savePicture(image, dir + QLatin1Char('/') + file)) {
        std::fprintf(stderr, "launcher-painter: cannot write %s/%s\n", qPrintable(dir), qPrintable(file));
        return false;
    }
    files << file;
    return true;
}

// Called as the last step of each skin, once its pictures are written, so a run that fails on a
// picture leaves no new .qrc. A listed "menu_bt_u.png" becomes the resource
// ":/launcher/menu_bt_u.png". The names go into the XML unescaped, so they must not hold
// characters such as & or <.
bool writeQrc(const QString &dir, const QString &name, const QStringList &files)
{
    QFile qrc(dir + QLatin1Char('/') + name + QStringLiteral(".qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Declared after the file, so it is destroyed first and flushes its buffered text while the
    // file is still open.
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/launcher\">\n";
    for (const QString &file : files)
        out << "    <file>" << file << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return true;
}

// Round caps and joins make open strokes end softly, but they also reach half the pen's width
// beyond the end points. A glyph coordinate near 0 or 1 would therefore spill out of its box.
QPen glyphPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A flat tile: base colour, a lighter top edge, glyph and name at the top left.
QImage dashTile(const QSize &size, const QColor &base, Glyph glyph, const QString &label,
                bool pressed, qreal scale)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // darker(150) divides the colour's brightness by 1.5: a base with a brightness of 138 is
    // pressed at 92. The gradient and the top edge are derived from this colour, so they darken
    // with it.
    const QColor fill = pressed ? base.darker(150) : base;
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, fill.lighter(118));
    gradient.setColorAt(1, fill);
    p.fillRect(image.rect(), gradient);
    // The edge is at least 2 pixels high so that it stays visible on small tiles: scale 0.45 gives
    // int(1.35) = 1 and is raised to 2, scale 1.15 gives 3.
    p.fillRect(QRect(0, 0, size.width(), qMax(2, int(3 * scale))), fill.lighter(150));
    const qreal pad = 16 * scale;
    const qreal glyphSize = 58 * scale;
    p.setPen(glyphPen(QColor(255, 255, 255, pressed ? 190 : 245), 4.5 * scale));
    p.setBrush(Qt::NoBrush);
    drawGlyph(p, glyph, QRectF(pad, pad, glyphSize, glyphSize));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Truncated to whole pixels: scale 1.15 gives 23, scale 0.5 gives 10. The lower bound also
    // keeps the size positive, which setPixelSize requires.
    font.setPixelSize(qMax(8, int(20 * scale)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, pressed ? 190 : 255));
    // The text line starts below the glyph: at scale 1 the glyph covers 16 to 74 and the text 84
    // to 114, inside the 142-pixel tile. An empty label draws nothing, which is how paintTiles
    // gets tiles with the glyph only.
    p.drawText(QRectF(pad, pad + glyphSize + 10 * scale, size.width() - pad, 30 * scale),
               Qt::AlignLeft | Qt::AlignVCenter, label);
    return image;
}

// A portrait card: rounded, a vertical gradient, a large centred glyph; the
// pressed card is lit with an orange rim.
QImage crateCard(const QSize &size, const QColor &base, Glyph glyph, bool pressed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal radius = w * 0.1;
    // A pen strokes half its width outside the rectangle; the inset leaves two pixels on each side
    // for that half.
    const QRectF card(2, 2, w - 4, h - 4);
    QLinearGradient gradient(0, 0, 0, h);
    // Pressed cards get brighter at both ends of the gradient, while pressed tiles of dashTile get
    // darker.
    gradient.setColorAt(0, base.lighter(pressed ? 150 : 130));
    gradient.setColorAt(1, base.darker(pressed ? 110 : 140));
    p.setBrush(gradient);
    p.setPen(pressed ? glyphPen(QColor(255, 150, 30), qMax(2.0, w * 0.025))
                     : glyphPen(QColor(255, 255, 255, 60), 1.5));
    p.drawRoundedRect(card, radius, radius);
    const qreal glyphSize = w * 0.56;
    p.setPen(glyphPen(Qt::white, qMax(2.0, w * 0.035)));
    // Without this the card's gradient would still be the brush and fill the glyph's closed
    // shapes.
    p.setBrush(Qt::NoBrush);
    // Centred across and lifted by 4% of the height. On a 172x230 card the glyph is 96.3 wide and
    // starts at about (37.8, 57.6).
    drawGlyph(p, glyph, QRectF((w - glyphSize) / 2, (h - glyphSize) / 2 - h * 0.04, glyphSize, glyphSize));
    return image;
}

// ------------------------------------------------------------ meter
// The head-up instrument window's pictures, in every launcher skin: two
// backgrounds, the two gauge dials (transparent in the middle, where the
// window paints its speed arc), fuel levels 0..10, coolant and oil levels
// 0..6 and three icons.

// A dial: a dark rim, ticks and numbers 0..maximum in steps, over 240
// degrees from lower left to lower right; clear inside the tick ring.
QImage meterDial(int size, int maximum, int step, qreal numberScale, const QColor &redFrom, int redValue)
{
    QImage image(QSize(size, size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QPointF c(size / 2.0, size / 2.0);
    // Two pixels inside the picture, so that the outer half of the rim's stroke fits: at 340
    // pixels the pen is 3.4 wide and needs 1.7.
    const qreal outer = size / 2.0 - 2;
    p.setPen(QPen(QColor(120, 140, 160), qMax(2.0, size / 100.0)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, outer, outer);
    p.setPen(QPen(QColor(60, 80, 100, 200), qMax(1.0, size / 150.0)));
    p.drawEllipse(c, outer - size * 0.05, outer - size * 0.05);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(7, int(size * 0.05)));
    font.setBold(true);
    p.setFont(font);
    const int minorSteps = 5;
    // Five ticks for each numbered step: 240 in steps of 20 gives 60 ticks, 8000 in steps of 1000
    // gives 40. This is an integer division, so `step` has to divide `maximum` for the numbers to
    // fall on multiples of it, and it must not be larger than `maximum`, as the loop divides by
    // `ticks`.
    const int ticks = maximum / step * minorSteps;
    for (int i = 0; i <= ticks; ++i) {
        // Multiplied before it is divided, so that whole values come out exact and the comparison
        // with redValue meets its tick: on the speed dial tick 50 is 240 * 50 / 60 = 200, the
        // first red one.
        const qreal value = qreal(maximum) * i / ticks;
        // Angles fall from 210 degrees at zero to -30 at the maximum, which runs clockwise over
        // the top. Half the range sits at 90 degrees, straight up: 120 on the speed dial.
        const qreal angle = qDegreesToRadians(210.0 - 240.0 * i / ticks);
        // The sine is negated because picture coordinates grow downwards while the angle is
        // counted upwards.
        const QPointF dir(std::cos(angle), -std::sin(angle));
        const bool major = i % minorSteps == 0;
        const QColor color = value >= redValue ? redFrom : QColor(235, 240, 245);
        p.setPen(QPen(color, major ? qMax(2.0, size / 90.0) : qMax(1.0, size / 220.0), Qt::SolidLine, Qt::RoundCap));
        // Ticks end on a common outer radius and differ in how far they reach inwards. At 280
        // pixels `outer` is 138 and r1 is 118.4; a major tick starts at 98.8, a minor one at
        // 108.6.
        const qreal r1 = outer - size * 0.07;
        const qreal r0 = r1 - (major ? size * 0.07 : size * 0.035);
        p.drawLine(c + dir * r0, c + dir * r1);
        if (major) {
            // Numbers stay outside the window's speed ring (radius 70 at 280 pixels).
            const qreal rText = r0 - size * 0.045;
            // The box is centred on the number's point by taking off half its width and height, so
            // numbers of one and three digits sit at the same distance from the ticks. At 280
            // pixels that distance from the centre is 86.2.
            const QRectF box(c + dir * rText - QPointF(size * 0.06, size * 0.035), QSizeF(size * 0.12, size * 0.07));
            p.setPen(QPen(color, 1));
            // numberScale changes the printed number and not the position: with 0.001 the tick at
            // 6000 reads "6".
            p.drawText(box, Qt::AlignCenter, QString::number(value * numberScale, 'f', 0));
        }
    }
    return image;
}

// The top half ends in the colour the bottom half begins with, (14, 21, 34), so no seam shows
// where they meet; change the two together. The picture needs no clearing first, as the opaque
// gradient covers each pixel.
QImage meterBackground(const QSize &size, bool top)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top ? QColor(8, 14, 26) : QColor(14, 21, 34));
    gradient.setColorAt(1, top ? QColor(14, 21, 34) : QColor(4, 8, 14));
    p.fillRect(image.rect(), gradient);
    return image;
}

// A vertical bar of `count` segments, the lowest `lit` lit from blue to red.
QImage meterLevel(const QSize &size, int count, int lit)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal gap = 2;
    // The height left after the gaps, shared out evenly: 150 pixels with 6 segments give (150 -
    // 10) / 6 = 23.3 each.
    const qreal h = (size.height() - gap * (count - 1)) / count;
    for (int i = 0; i < count; ++i) {
        // Segments are counted from the bottom: segment 0 ends at the lower edge and the last one
        // starts at y = 0. One pixel is kept free at each side for the outline.
        const QRectF seg(1, size.height() - (i + 1) * h - i * gap, size.width() - 2, h);
        // The hue goes from 210, blue, to 0, red, in equal steps: 210, 168, 126, 84, 42 and 0 for
        // six segments. `count` must be at least 2, or this divides by zero.
        const QColor on = QColor::fromHsv(qMax(0, 210 - i * 210 / (count - 1)), 220, 240);
        p.setPen(QPen(QColor(90, 110, 130), 1));
        // With `lit` at 0 the whole bar is dark, with `lit` equal to `count` it is full. Unlit
        // segments are still drawn, so the bar keeps its outline at each level.
        p.setBrush(i < lit ? on : QColor(30, 38, 50));
        p.drawRoundedRect(seg, 2, 2);
    }
    return image;
}

// A horizontal bar of 10 segments with `lit` of them lit, under "E" and "F".
QImage meterFuel(const QSize &size, int lit)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The upper 35% is kept for the letters and the segments share the rest. At a height of 48
    // that is 16.8 pixels with a 13-pixel font; at 28 it is 9.8 with a 7-pixel font.
    const qreal label = size.height() * 0.35;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(7, int(label * 0.8)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(QColor(220, 60, 50), 1));
    p.drawText(QRectF(0, 0, size.width() / 2.0, label), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("E"));
    p.setPen(QPen(QColor(235, 240, 245), 1));
    p.drawText(QRectF(size.width() / 2.0, 0, size.width() / 2.0, label), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("F"));
    const qreal gap = 2;
    // Nine gaps between ten segments: a width of 120 gives 10.2 each, and the last one starts at
    // 109.8 and ends exactly at 120.
    const qreal w = (size.width() - gap * 9) / 10;
    for (int i = 0; i < 10; ++i) {
        // Starts 2 pixels below the letters and ends 1 pixel above the lower edge, which leaves
        // room for the outline.
        const QRectF seg(i * (w + gap), label + 2, w, size.height() - label - 3);
        // The colour belongs to the place and not to the level: the two segments next to "E" are
        // red whenever they are lit, so levels 1 and 2 show red alone and level 3 adds the first
        // green one.
        const QColor on = i < 2 ? QColor(230, 70, 50) : QColor(60, 200, 110);
        p.setPen(QPen(QColor(90, 110, 130), 1));
        p.setBrush(i < lit ? on : QColor(30, 38, 50));
        p.drawRoundedRect(seg, 2, 2);
    }
    return image;
}

// Chooses the picture in meterIcon. The saved names differ from these: paintMeter stores FuelIcon
// as "ic_oil_quantity" and CoolantIcon as "ic_water_temperature".
enum MeterIcon { FuelIcon, CoolantIcon, OilIcon };

// Drawn in fractions of `size`, as drawGlyph does with its box, so the 16, 32 and 40 pixel icons
// share one description. The pen is size / 14 but at least 1.5, which takes effect at 16 pixels,
// where the quotient would be 1.14.
QImage meterIcon(int size, MeterIcon kind)
{
    QImage image(QSize(size, size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size;
    p.setPen(glyphPen(QColor(235, 240, 245), qMax(1.5, s / 14)));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (kind) {
    case FuelIcon:   // a pump
        p.drawRoundedRect(QRectF(s * 0.18, s * 0.14, s * 0.42, s * 0.74), s * 0.05, s * 0.05);
        p.drawLine(QPointF(s * 0.18, s * 0.42), QPointF(s * 0.6, s * 0.42));
        // The hose stays an open path: it leaves the pump's side, goes down, and comes up again at
        // the right.
        path.moveTo(s * 0.6, s * 0.3); path.lineTo(s * 0.78, s * 0.42); path.lineTo(s * 0.78, s * 0.76);
        path.lineTo(s * 0.86, s * 0.76); path.lineTo(s * 0.86, s * 0.34);
        p.drawPath(path);
        break;
    case CoolantIcon:   // a thermometer in waves
        p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.6));
        p.drawLine(QPointF(s * 0.5, s * 0.25), QPointF(s * 0.66, s * 0.25));
        p.drawLine(QPointF(s * 0.5, s * 0.4), QPointF(s * 0.66, s * 0.4));
        path.moveTo(s * 0.1, s * 0.75);
        // Two equal curves, each with one control point above the water line at 0.75 and one below
        // it, so each half swings up and then down and they join smoothly at the middle.
        path.cubicTo(s * 0.3, s * 0.62, s * 0.3, s * 0.88, s * 0.5, s * 0.75);
        path.cubicTo(s * 0.7, s * 0.62, s * 0.7, s * 0.88, s * 0.9, s * 0.75);
        p.drawPath(path);
        break;
    case OilIcon:   // an oil can with a drop
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.4, s * 0.5, s * 0.34), s * 0.04, s * 0.04);
        path.moveTo(s * 0.62, s * 0.5); path.lineTo(s * 0.86, s * 0.36);
        p.drawPath(path);
        p.drawLine(QPointF(s * 0.3, s * 0.4), QPointF(s * 0.3, s * 0.3));
        p.drawEllipse(QRectF(s * 0.8, s * 0.56, s * 0.1, s * 0.14));
        break;
    }
    return image;
}

// Sizes per screen class; the window places them at fixed offsets, so the
// 1024x600 class (also shown on 1280x720) gets larger dials only.
bool paintMeter(const QString &dir, const QSize &screen, QStringList &files)
{
    // Start values for the middle class, such as 800x480; the tests below replace them for the
    // other two. The width is tested first: 400x240 gets dials of 140 pixels, 1024x600 gets 340.
    int dial = 280;
    QSize fuel(120, 48);
    QSize level(20, 150);
    int icon = 32;
    if (screen.width() <= 400) {
        dial = 140; fuel = QSize(70, 28); level = QSize(10, 50); icon = 16;
    } else if (screen.height() >= 600) {
        dial = 340; fuel = QSize(170, 68); level = QSize(22, 180); icon = 40;
    }
    // As wide as the widest screen of the class (800x480 serves 1280x480 too).
    const int width = screen.width() <= 400 ? screen.width() : 1280;
    // Each half as high as half the tallest screen of the class, so the two
    // meet (or overlap) on every screen the class serves.
    const int half = screen.height() >= 600 ? 360 : screen.height() / 2;
    // The && chain stops at the first picture that cannot be written, and save has then already
    // printed the reason. The speed dial carries numbers from 0 to 240 and turns red at 200; the
    // engine dial counts to 8000, prints 0 to 8 and turns red at 6000.
    bool ok = save(meterBackground(QSize(width, half), true), dir, QStringLiteral("speed_bg_top"), files)
            && save(meterBackground(QSize(width, half), false), dir,
                    QStringLiteral("speed_bg_bottom"), files)
            && save(meterDial(dial, 240, 20, 1, QColor(240, 70, 60), 200), dir, QStringLiteral("speed_bk"), files)
            && save(meterDial(dial, 8000, 1000, 0.001, QColor(240, 70, 60), 6000), dir,
                    QStringLiteral("engine_speed_bk"), files)
            && save(meterIcon(icon, FuelIcon), dir, QStringLiteral("ic_oil_quantity"), files)
            && save(meterIcon(icon, CoolantIcon), dir, QStringLiteral("ic_water_temperature"), files)
            && save(meterIcon(icon, OilIcon), dir, QStringLiteral("ic_oil_temperature"), files);
    // Eleven pictures, since the empty bar counts as a level of its own. `ok` in the condition
    // skips both loops after an earlier failure.
    for (int i = 0; ok && i <= 10; ++i)
        ok = save(meterFuel(fuel, i), dir, QStringLiteral("fuel_levl%1").arg(i), files);
    // Coolant and oil get the same bar under two names, seven levels each.
    for (int i = 0; ok && i <= 6; ++i)
        ok = save(meterLevel(level, 6, i), dir, QStringLiteral("water_level%1").arg(i), files)
                && save(meterLevel(level, 6, i), dir, QStringLiteral("oil_level%1").arg(i), files);
    return ok;
}

// "800x480" becomes QSize(800, 480); the separator is a lower-case x. Text that does not split
// into exactly two parts gives a default QSize, which is invalid, and main turns that into an
// error message.
QSize parseSize(const char *text)
{
    const QList<QByteArray> parts = QByteArray(text).split('x');
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

// Returns the program's exit status, as the other skin functions do: 0 when the pictures and the
// .qrc are written, 1 at the first failure. Pictures written before a failure stay in the
// directory.
int paintDashhome(const QString &dir, const QSize &screen)
{
    // Sizes of the form the screen class gets: the 720-pixel form's on the
    // 1024x600 class (shared with 1280x720), the 1280x480 form's below, at
    // half size on the 400x240 class.
    const bool large = screen.height() >= 600;
    const bool half = screen.width() <= 400;
    QSize big = large ? QSize(456, 364) : QSize(293, 318);
    QSize wide = large ? QSize(456, 160) : QSize(157, 142);
    QSize small = large ? QSize(180, 160) : QSize(157, 142);
    qreal scale = large ? 1.15 : 1.0;
    // Whole-number halves, rounded down: 293x318 becomes 146x159 and 157x142 becomes 78x71. The
    // scale is halved as well, so that glyph, margin and text keep their proportion to the tile.
    if (half) {
        big = QSize(big.width() / 2, big.height() / 2);
        wide = QSize(wide.width() / 2, wide.height() / 2);
        small = QSize(small.width() / 2, small.height() / 2);
        scale = 0.5;
    }
    // One row for each tile. `name` goes into the file name and `label` is the text painted on the
    // picture, so a label can change without touching the resource names.
    struct Tile { const char *name; QSize size; QColor color; Glyph glyph; const char *label; };
    const Tile tiles[] = {
        { "carplay", big, QColor(0x1f, 0x8a, 0x4c), Phone, "CarPlay" },
        { "carlife", wide, QColor(0x1f, 0x5f, 0xbf), Link, "CarLife" },
        { "auto", small, QColor(0x2e, 0x7d, 0x32), Car, "Android Auto" },
        { "bt", small, QColor(0x15, 0x65, 0xc0), Bluetooth, "Bluetooth" },
        { "radio", small, QColor(0xc6, 0x28, 0x28), Radio, "Radio" },
        { "music", small, QColor(0xd8, 0x4a, 0x15), Music, "Music" },
        { "set", small, QColor(0x54, 0x5e, 0x6a), Gear, "Settings" },
        { "mirror", small, QColor(0x00, 0x83, 0x8f), Mirror, "Mirroring" },
        { "video", small, QColor(0x6a, 0x1b, 0x9a), Video, "Video" },
        { "image", small, QColor(0xad, 0x14, 0x57), Picture, "Photos" },
        { "avin", small, QColor(0x4e, 0x34, 0x2e), Plug, "AV In" },
        { "dvr", small, QColor(0x37, 0x47, 0x4f), Camera, "DVR" },
        { "car", small, QColor(0x00, 0x69, 0x5c), Car, "Vehicle" },
        { "fklearn", small, QColor(0x5d, 0x40, 0x37), Key, "Wheel keys" },
    };
    QStringList files;
    // Each row gives two files, for instance menu_bt_u.png as the normal state and menu_bt_d.png
    // as the pressed one.
    for (const Tile &tile : tiles) {
        const QString name = QStringLiteral("menu_%1").arg(QLatin1String(tile.name));
        const QString label = QString::fromLatin1(tile.label);
        if (!save(dashTile(tile.size, tile.color, tile.glyph, label, false, scale), dir, name + "_u", files)
            || !save(dashTile(tile.size, tile.color, tile.glyph, label, true, scale), dir, name + "_d", files))
            return 1;
    }
    if (!paintMeter(dir, screen, files))
        return 1;
    return writeQrc(dir, QStringLiteral("Dashhome"), files) ? 0 : 1;
}

// All cards of a skin have one size, and the names end in "n" for normal and "h" for pressed,
// unlike the "_u" and "_d" of the tile skins.
int paintCratehome(const QString &dir, const QSize &screen)
{
    // The tile less the title band below the picture.
    QSize card(172, 230);
    // 400x240 gets cards of 86x115, 1024x600 gets 220x263, and what lies between, such as 800x480,
    // keeps 172x230.
    if (screen.width() <= 400)
        card = QSize(86, 115);
    else if (screen.height() >= 600)
        card = QSize(220, 263);
    // The prefixes are part of the resource paths: "phote_di_" gives ":/launcher/phote_di_n.png".
    // A changed spelling here changes the path the picture is found under.
    struct Card { const char *prefix; QColor color; Glyph glyph; };
    const Card cards[] = {
        { "music_di_", QColor(0xe0, 0x5a, 0x1c), Music },
        { "bt_di_", QColor(0x1e, 0x6f, 0xd0), Bluetooth },
        { "carplay_di_", QColor(0x22, 0x9a, 0x55), Phone },
        { "hulian_di_", QColor(0x1f, 0x5f, 0xbf), Link },
        { "radio_di_", QColor(0xc6, 0x30, 0x30), Radio },
        { "video_di_", QColor(0x7b, 0x2c, 0xb0), Video },
        { "set_di_", QColor(0x5a, 0x66, 0x74), Gear },
        { "avin_di_", QColor(0x6d, 0x4c, 0x41), Plug },
        { "mirror_di_", QColor(0x00, 0x8c, 0x99), Mirror },
        { "androidauto_di_", QColor(0x2e, 0x7d, 0x32), Car },
        { "dtv_di_", QColor(0x45, 0x5a, 0x64), Tv },
        { "phote_di_", QColor(0xb0, 0x1c, 0x5c), Picture },
        { "dvr_di_", QColor(0x37, 0x47, 0x4f), Camera },
        { "media_di_", QColor(0xd8, 0x8c, 0x10), Media },
        { "hicar_di_", QColor(0xc4, 0x1e, 0x3a), Link },
        { "mycar_di_", QColor(0x00, 0x79, 0x6b), Back },
    };
    QStringList files;
    for (const Card &c : cards) {
        const QString prefix = QString::fromLatin1(c.prefix);
        if (!save(crateCard(card, c.color, c.glyph, false), dir, prefix + "n", files)
            || !save(crateCard(card, c.color, c.glyph, true), dir, prefix + "h", files))
            return 1;
    }
    if (!paintMeter(dir, screen, files))
        return 1;
    return writeQrc(dir, QStringLiteral("Cratehome"), files) ? 0 : 1;
}


// Tiles without a label: the launcher's button draws its title.
// `kind` gives each image name its size and glyph scale.
struct TileKind { QSize size; qreal scale; };
// Shared by Pagehome and Tunehome. `pattern` must hold %1, which is replaced by the tile's name:
// "main_%1" and "eq" give main_eq_u.png and main_eq_d.png. Names are added to `files`, but the
// .qrc is left to the caller, which has more pictures to add.
bool paintTiles(const QString &dir, const QString &pattern,
                const std::function<TileKind(const QString &)> &kind, QStringList &files)
{
    struct Tile { const char *name; QColor color; Glyph glyph; };
    const Tile tiles[] = {
        { "carplay", QColor(0x1f, 0x8a, 0x4c), Phone }, { "carlife", QColor(0x1f, 0x5f, 0xbf), Link },
        { "auto", QColor(0x2e, 0x7d, 0x32), Car },      { "hicar", QColor(0xc4, 0x1e, 0x3a), Link },
        { "bt", QColor(0x15, 0x65, 0xc0), Bluetooth },  { "radio", QColor(0xc6, 0x28, 0x28), Radio },
        { "music", QColor(0xd8, 0x4a, 0x15), Music },   { "set", QColor(0x54, 0x5e, 0x6a), Gear },
        { "mirror", QColor(0x00, 0x83, 0x8f), Mirror }, { "video", QColor(0x6a, 0x1b, 0x9a), Video },
        { "image", QColor(0xad, 0x14, 0x57), Picture }, { "pic", QColor(0xe9, 0x1e, 0x63), Picture },
        { "avin", QColor(0x4e, 0x34, 0x2e), Plug },     { "av", QColor(0x4e, 0x34, 0x2e), Plug },
        { "dvr", QColor(0x37, 0x47, 0x4f), Camera },    { "car", QColor(0x00, 0x69, 0x5c), Car },
        { "eq", QColor(0x8e, 0x24, 0xaa), Equaliser },
    };
    for (const Tile &tile : tiles) {
        const QString image = QString::fromLatin1(tile.name);
        // Asked with the bare name from the table, before the pattern is applied, so the callers'
        // name lists hold "carplay" and not "menu_carplay".
        const TileKind k = kind(image);
        const QString name = pattern.arg(image);
        if (!save(dashTile(k.size, tile.color, tile.glyph, QString(), false, k.scale), dir, name + "_u", files)
            || !save(dashTile(k.size, tile.color, tile.glyph, QString(), true, k.scale), dir, name + "_d", files))
            return false;
    }
    return true;
}

// Twelve tiles on two pages, each page as wide as the screen: the
// 1280-pixel-wide layout's tiles on the 1024x600 class (also shown on
// 1280x720), the shrunk form's on the smaller classes, each as large as on
// the largest screen of its class.
int paintPagehome(const QString &dir, const QSize &screen)
{
    // Sizes for screens 600 pixels high or more; the tests below replace them for the smaller
    // classes. Of these tiles, the ones in tallNames take the tall size and the others the small
    // one.
    QSize tall(300, 470), small(300, 230);
    qreal scale = 1.3;
    if (screen.width() <= 400) {
        tall = QSize(96, 146); small = QSize(96, 72); scale = 0.45;
    } else if (screen.height() < 600) {
        tall = QSize(310, 300); small = QSize(310, 146); scale = 0.9;
    }
    QStringList files;
    const QStringList tallNames = { "carplay", "carlife", "auto", "hicar", "mirror", "video" };
    // Captures by reference, which holds because paintTiles calls it before it returns, while
    // these locals still exist.
    auto kind = [&](const QString &image) { return TileKind{ tallNames.contains(image) ? tall : small, scale }; };
    if (!paintTiles(dir, QStringLiteral("menu_%1"), kind, files)
        || !paintMeter(dir, screen, files))
        return 1;
    return writeQrc(dir, QStringLiteral("Pagehome"), files) ? 0 : 1;
}

// The 1280x720 layout on the 1024x600 class (also shown on 1280x720), the
// shrunk form's on the smaller classes: the clock tile's backdrop, the
// tiles and the small buttons.
int paintTunehome(const QString &dir, const QSize &screen)
{
    // One factor shrinks the measures of the largest layout. The 540x240 backdrop becomes 360x160
    // with 0.667 and 169x75 with 0.3125, rounded to whole pixels.
    qreal fit = 1.0;
    if (screen.width() <= 400)
        fit = 0.3125;
    else if (screen.height() < 600)
        fit = 0.667;
    QStringList files;
    const QSize timeSize(qRound(540 * fit), qRound(240 * fit));
    QImage time(timeSize, QImage::Format_ARGB32_Premultiplied);
    // The gradient painted next is slightly transparent (alpha 235) and blends with what is below
    // it, so the undefined pixels of a new image have to be cleared first.
    time.fill(Qt::transparent);
    {
        // Light, so that the clock's dark text reads on it.
        QPainter p(&time);
        QLinearGradient gradient(0, 0, 0, timeSize.height());
        gradient.setColorAt(0, QColor(236, 241, 247, 235));
        gradient.setColorAt(1, QColor(196, 208, 224, 235));
        p.fillRect(time.rect(), gradient);
        p.fillRect(QRect(0, 0, timeSize.width(), qMax(2, int(4 * fit))), QColor(120, 160, 210));
    }
    // The four small buttons (settings, vehicle, AV in, EQ) have no text.
    const QStringList smallNames = { "set", "car", "av", "eq" };
    // At full size 250x230 with a glyph scale of 1.4; with `fit` at 0.3125 it is 78x72 and the
    // scale 0.4375, so the glyph shrinks along with the tile.
    const TileKind tile{ QSize(qRound(250 * fit), qRound(230 * fit)), 1.4 * fit };
    // The glyph stays whole on the 1024x600 screen, where the buttons shrink.
    const TileKind button{ QSize(qRound(94 * fit), qRound(92 * fit)), fit < 1.0 ? fit : 0.8 };
    // Matches whole names: "av" is a small button, while "avin" gets the large tile.
    auto kind = [&](const QString &image) { return smallNames.contains(image) ? button : tile; };
    // The backdrop's painter went out of scope with the block above, so painting has ended before
    // the image is saved.
    if (!save(time, dir, QStringLiteral("main_time_u"), files)
        || !paintTiles(dir, QStringLiteral("main_%1"), kind, files))
        return 1;
    if (!paintMeter(dir, screen, files))
        return 1;
    return writeQrc(dir, QStringLiteral("Tunehome"), files) ? 0 : 1;
}

// A round control button: a ring with a glyph drawn by `draw`.
template <typename Draw>
QImage roundControl(int size, bool pressed, Draw draw)
{
    QImage image(QSize(size, size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = size;
    p.setPen(glyphPen(QColor(255, 255, 255, pressed ? 140 : 230), qMax(1.5, s / 20)));
    // Half-transparent in both states, so what the button lies on shows through the disc.
    p.setBrush(pressed ? QColor(255, 150, 30, 160) : QColor(255, 255, 255, 30));
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setBrush(QColor(255, 255, 255, pressed ? 160 : 240));
    // `draw` gets a painter without a pen and with a white brush, so its shapes come out filled,
    // the reverse of drawGlyph's outlines. It also gets the size, to place them in fractions of
    // it.
    p.setPen(Qt::NoPen);
    draw(p, s);
    return image;
}

// The mini-player's controls, cover tiles and clock backdrop; the item-row
// and link icons, by the class's icon size.
int paintClockhome(const QString &dir, const QSize &screen)
{
    // 0.5 for 400x240, 1.0 for 800x480 and 1.25 for 1024x600, which makes the control buttons 20,
    // 40 and 50 pixels.
    const qreal scale = screen.width() <= 400 ? 0.5 : (screen.height() >= 600 ? 1.25 : 1.0);
    QStringList files;
    const int control = qRound(40 * scale);
    // x0 is the upright side and x1 the tip, so their order sets the direction: 0.56 to 0.3 points
    // left for "previous", 0.44 to 0.7 points right for "next". In both the tip ends at the outer
    // edge of the bar.
    auto triangle = [](QPainter &p, qreal s, qreal x0, qreal x1) {
        QPainterPath path;
        path.moveTo(s * x0, s * 0.32); path.lineTo(s * x1, s * 0.5); path.lineTo(s * x0, s * 0.68);
        path.closeSubpath();
        p.drawPath(path);
    };
    for (bool pressed : { false, true }) {
        const QString suffix = pressed ? QStringLiteral("h") : QStringLiteral("n");
        // Four controls in each state, chained so that the first failed write ends the skin.
        const bool ok =
            save(roundControl(control, pressed, [&](QPainter &p, qreal s) {
                     triangle(p, s, 0.56, 0.3);
                     p.drawRect(QRectF(s * 0.3, s * 0.32, s * 0.06, s * 0.36));
                 }), dir, "music_pre_" + suffix, files)
            && save(roundControl(control, pressed, [&](QPainter &p, qreal s) {
                        triangle(p, s, 0.44, 0.7);
                        p.drawRect(QRectF(s * 0.64, s * 0.32, s * 0.06, s * 0.36));
                    }), dir, "music_next_" + suffix, files)
            && save(roundControl(control, pressed, [&](QPainter &p, qreal s) { triangle(p, s, 0.4, 0.7); }),
                    dir, "music_play_" + suffix, files)
            && save(roundControl(control, pressed, [&](QPainter &p, qreal s) {
                        p.drawRect(QRectF(s * 0.36, s * 0.32, s * 0.1, s * 0.36));
                        p.drawRect(QRectF(s * 0.54, s * 0.32, s * 0.1, s * 0.36));
                    }), dir, "music_pause_" + suffix, files);
        if (!ok)
            return 1;
    }
    // The cover: a record, lit while playing.
    const QSize cover(qRound(112 * scale), qRound(104 * scale));
    for (bool playing : { false, true }) {
        QImage image(cover, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The height is used for both diameters, so the disc stays round in a cover that is wider
        // than high. At scale 1 the cover is 112x104 and the disc 91.5 across, starting at x =
        // 11.2.
        const QRectF disc(cover.width() * 0.1, cover.height() * 0.06, cover.height() * 0.88, cover.height() * 0.88);
        p.setBrush(playing ? QColor(0xe0, 0x5a, 0x1c) : QColor(60, 66, 76));
        p.setPen(glyphPen(QColor(255, 255, 255, 120), 2));
        p.drawEllipse(disc);
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(QRectF(disc.center() - QPointF(disc.width() * 0.12, disc.height() * 0.12),
                             QSizeF(disc.width() * 0.24, disc.height() * 0.24)));
        // Ends the painting before the image is saved; otherwise the painter would stay active
        // until the end of the loop's body.
        p.end();
        if (!save(image, dir, playing ? QStringLiteral("music_cover_play") : QStringLiteral("music_cover_noplay"), files))
            return 1;
    }
    // The clock's backdrop: a soft glow at the top.
    QImage time(QSize(qRound(260 * scale), qRound(160 * scale)), QImage::Format_ARGB32_Premultiplied);
    time.fill(Qt::transparent);
    {
        QPainter p(&time);
        // Centred on the middle of the upper edge, with half the width as its radius. At scale 1
        // it fades out 130 pixels down in a picture 160 high; beyond the radius the last colour
        // goes on, which is fully transparent.
        QRadialGradient glow(time.width() / 2.0, 0, time.width() / 2.0);
        glow.setColorAt(0, QColor(120, 170, 230, 110));
        glow.setColorAt(1, QColor(120, 170, 230, 0));
        p.fillRect(time.rect(), glow);
    }
    if (!save(time, dir, QStringLiteral("time_bk"), files))
        return 1;
    // Item-row and link icons, as the row's icon area is high.
    struct Icon { const char *prefix; Glyph glyph; QColor color; };
    const Icon icons[] = {
        { "icn_music_", Music, QColor(0xe0, 0x5a, 0x1c) }, { "icn_bt_", Bluetooth, QColor(0x1e, 0x6f, 0xd0) },
        { "icn_carplay_", Phone, QColor(0x22, 0x9a, 0x55) }, { "icn_carlife_", Link, QColor(0x1f, 0x5f, 0xbf) },
        { "icn_radio_", Radio, QColor(0xc6, 0x30, 0x30) }, { "icn_video_", Video, QColor(0x7b, 0x2c, 0xb0) },
        { "icn_set_", Gear, QColor(0x5a, 0x66, 0x74) }, { "icn_avin_", Plug, QColor(0x6d, 0x4c, 0x41) },
        { "icn_phonehulian_", Mirror, QColor(0x00, 0x8c, 0x99) }, { "icn_aa_", Car, QColor(0x2e, 0x7d, 0x32) },
        { "icn_dtv_", Tv, QColor(0x45, 0x5a, 0x64) }, { "icn_dvd_", Media, QColor(0xd8, 0x8c, 0x10) },
        { "icn_doc_", Picture, QColor(0x8d, 0x6e, 0x63) }, { "icn_photo_", Picture, QColor(0xb0, 0x1c, 0x5c) },
        { "icn_dvr_", Camera, QColor(0x37, 0x47, 0x4f) },
    };
    // Icons are 4:3, and the three heights divide evenly: 60 gives 80x60, 48 gives 64x48 and 24
    // gives 32x24.
    const int iconHeight = screen.height() >= 600 ? 60 : (screen.width() <= 400 ? 24 : 48);
    const QSize iconSize(iconHeight * 4 / 3, iconHeight);
    for (const Icon &icon : icons) {
        for (bool pressed : { false, true }) {
            QImage image(iconSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setBrush(pressed ? icon.color.darker(160) : icon.color);
            // The rounded background is filled without an outline; the pen for the glyph is set
            // after it.
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(iconSize)), iconHeight * 0.2, iconHeight * 0.2);
            p.setPen(glyphPen(Qt::white, qMax(1.5, iconHeight / 16.0)));
            // With the background colour still as brush, closed shapes would cover strokes drawn
            // before them, such as the car's lower line where the wheels cross it.
            p.setBrush(Qt::NoBrush);
            const qreal g = iconHeight * 0.9;
            // A square of 0.9 of the height, centred both ways: on an 80x60 icon it is 54 wide and
            // starts at (13, 3).
            drawGlyph(p, icon.glyph, QRectF((iconSize.width() - g) / 2, (iconHeight - g) / 2, g, g));
            p.end();
            if (!save(image, dir, QString::fromLatin1(icon.prefix) + (pressed ? "h" : "n"), files))
                return 1;
        }
    }
    if (!paintMeter(dir, screen, files))
        return 1;
    return writeQrc(dir, QStringLiteral("Clockhome"), files) ? 0 : 1;
}

// The item row's icons, 48 pixels high: normal light, pressed dark.
int paintItems(const QString &dir)
{
    struct Icon { const char *prefix; Glyph glyph; QColor color; };
    // The same rows as the table in paintClockhome; an icon that both outputs should carry has to
    // be entered in both. The file names and the resource prefix are the same as well, so the two
    // sets go by the same resource paths.
    const Icon icons[] = {
        { "icn_music_", Music, QColor(0xe0, 0x5a, 0x1c) }, { "icn_bt_", Bluetooth, QColor(0x1e, 0x6f, 0xd0) },
        { "icn_carplay_", Phone, QColor(0x22, 0x9a, 0x55) }, { "icn_carlife_", Link, QColor(0x1f, 0x5f, 0xbf) },
        { "icn_radio_", Radio, QColor(0xc6, 0x30, 0x30) }, { "icn_video_", Video, QColor(0x7b, 0x2c, 0xb0) },
        { "icn_set_", Gear, QColor(0x5a, 0x66, 0x74) }, { "icn_avin_", Plug, QColor(0x6d, 0x4c, 0x41) },
        { "icn_phonehulian_", Mirror, QColor(0x00, 0x8c, 0x99) }, { "icn_aa_", Car, QColor(0x2e, 0x7d, 0x32) },
        { "icn_dtv_", Tv, QColor(0x45, 0x5a, 0x64) }, { "icn_dvd_", Media, QColor(0xd8, 0x8c, 0x10) },
        { "icn_doc_", Picture, QColor(0x8d, 0x6e, 0x63) }, { "icn_photo_", Picture, QColor(0xb0, 0x1c, 0x5c) },
        { "icn_dvr_", Camera, QColor(0x37, 0x47, 0x4f) },
    };
    QStringList files;
    for (const Icon &icon : icons) {
        const QString prefix = QString::fromLatin1(icon.prefix);
        for (bool pressed : { false, true }) {
            QImage image(QSize(64, 48), QImage::Format_ARGB32_Premultiplied);
            // Fills the whole rectangle with an opaque colour, so these icons have square corners
            // where Clockhome's are rounded and clear outside.
            image.fill(pressed ? icon.color.darker(160) : icon.color);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(glyphPen(Qt::white, 3));
            // Centred in 64x48: (64 - 44) / 2 = 10 and (48 - 44) / 2 = 2. A new painter has no
            // brush, so the shapes stay outlines without setting one.
            drawGlyph(p, icon.glyph, QRectF(10, 2, 44, 44));
            p.end();
            if (!save(image, dir, prefix + (pressed ? "h" : "n"), files))
                return 1;
        }
    }
    // This list holds the row icons alone; the meter's pictures come with the skins.
    return writeQrc(dir, QStringLiteral("launcheritems"), files) ? 0 : 1;
}

} // namespace

// The number of arguments picks the mode: one for the row icons, three for a skin. The exit status
// is 2 for a wrong call (argument count, size or skin name) and 1 when a directory or file cannot
// be written, so a build can tell them apart.
int main(int argc, char **argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: launcher-painter Dashhome|Cratehome|Clockhome|Pagehome|Tunehome OUTPUT_DIR WxH\n"
                             "       launcher-painter OUTPUT_DIR\n");
        return 2;
    }
    // Has to be set before the QGuiApplication is built, since its constructor loads the platform
    // plugin. "offscreen" lets the tool run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not used by name, but it has to exist while the pictures are painted, because Qt's fonts
    // need the application object.
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[argc == 2 ? 1 : 2]);
    // Creates missing parents too and succeeds when the directory is already there. It runs before
    // the skin's name and size are looked at, so a call refused for those may still leave the
    // directory behind.
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "launcher-painter: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    if (argc == 2)
        return paintItems(dir);
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QSize screen = parseSize(argv[3]);
    if (!screen.isValid()) {
        std::fprintf(stderr, "launcher-painter: bad screen size %s\n", argv[3]);
        return 2;
    }
    // Skin names are compared exactly, upper and lower case included. A new skin needs a branch
    // here and its name in the usage text.
    if (kind == QLatin1String("Dashhome"))
        return paintDashhome(dir, screen);
    if (kind == QLatin1String("Cratehome"))
        return paintCratehome(dir, screen);
    if (kind == QLatin1String("Clockhome"))
        return paintClockhome(dir, screen);
    if (kind == QLatin1String("Pagehome"))
        return paintPagehome(dir, screen);
    if (kind == QLatin1String("Tunehome"))
        return paintTunehome(dir, screen);
    std::fprintf(stderr, "launcher-painter: unknown skin %s\n", argv[1]);
    return 2;
}
