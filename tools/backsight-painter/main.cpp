// Draws the reversing camera's pictures as PNG files and the images.qrc
// that lists them:
//   backsight-painter OUTPUT_DIR
// The car, its doors and the radar sprites of the overlay under radar/, the
// settings dialog's icons and view-mode buttons at the top; each at the size
// it is shown at on an 800x480 screen, on a transparent ground.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kLine(0xf2, 0xf2, 0xf2);
const QColor kLit(0x4f, 0xc3, 0xff);
const QColor kDim(0x8a, 0x8a, 0x8a);
const QColor kNear(0xff, 0x3b, 0x30);
const QColor kMiddle(0xff, 0xb0, 0x00);
const QColor kFar(0x34, 0xc7, 0x59);

using Draw = std::function<void(QPainter &)>;

IconSheet *g_sheet = nullptr;

// Every picture starts with the light round-capped line and no fill.
void paint(const QString &name, const QSize &size, const Draw &draw)
{
    g_sheet->paint(name, size, [&draw](QPainter &p, const QSize &) {
        p.setPen(QPen(kLine, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
    });
}

// --- settings dialog icons, 42 x 42 -------------------------------------

void sun(QPainter &p)
{
    p.drawEllipse(QPointF(21, 21), 7, 7);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(21, 21);
        p.rotate(45 * i);
        p.drawLine(QPointF(0, -12), QPointF(0, -18));
        p.restore();
    }
}

void contrast(QPainter &p)
{
    p.drawEllipse(QPointF(21, 21), 16, 16);
    QPainterPath half;
    half.moveTo(21, 5);
    half.arcTo(QRectF(5, 5, 32, 32), 90, 180);
    half.closeSubpath();
    p.fillPath(half, kLine);
}

void saturation(QPainter &p)
{
    QPainterPath drop;
    drop.moveTo(21, 4);
    drop.cubicTo(28, 14, 35, 21, 35, 27);
    drop.arcTo(QRectF(7, 13, 28, 26), 0, -180);
    drop.cubicTo(7, 21, 14, 14, 21, 4);
    QLinearGradient fill(7, 39, 35, 13);
    fill.setColorAt(0, kNear);
    fill.setColorAt(0.5, kMiddle);
    fill.setColorAt(1, kLit);
    p.fillPath(drop, fill);
    p.drawPath(drop);
}

// --- switches, 80 x 50 ---------------------------------------------------

void radarIcon(QPainter &p)
{
    // The back of a car at the bottom, radar waves above it.
    p.drawRoundedRect(QRectF(24, 34, 32, 12), 4, 4);
    const QColor colours[3] = { kNear, kMiddle, kFar };
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i], 3.0, Qt::SolidLine, Qt::RoundCap));
        const qreal r = 10 + 8 * i;
        p.drawArc(QRectF(40 - 1.6 * r, 32 - r, 3.2 * r, 2 * r), 40 * 16, 100 * 16);
    }
}

void trackIcon(QPainter &p)
{
    // Two guide lines narrowing into the distance, cross bars by distance.
    const QColor colours[3] = { kNear, kMiddle, kFar };
    for (int i = 0; i < 3; ++i) {
        const qreal y0 = 46 - 13 * i, y1 = 46 - 13 * (i + 1);
        const qreal l0 = 14 + 7 * i, l1 = 14 + 7 * (i + 1);
        p.setPen(QPen(colours[i], 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(l0, y0), QPointF(l1, y1));
        p.drawLine(QPointF(80 - l0, y0), QPointF(80 - l1, y1));
        p.drawLine(QPointF(l0 + 1, y0), QPointF(l0 + 7, y0));
        p.drawLine(QPointF(80 - l0 - 1, y0), QPointF(80 - l0 - 7, y0));
    }
}

// --- view-mode buttons, 84 x 56 ------------------------------------------

void viewMode(QPainter &p, int mode, bool checked)
{
    const QColor ink = checked ? QColor(0x10, 0x20, 0x30) : kLine;
    p.setPen(QPen(checked ? kLit : kDim, 2.0));
    p.setBrush(checked ? kLit : QColor(0, 0, 0, 110));
    p.drawRoundedRect(QRectF(2, 2, 80, 52), 8, 8);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (mode == 1) {
        // Normal view: a screen with the guide lines.
        p.drawRect(QRectF(20, 12, 44, 32));
        p.drawLine(QPointF(28, 44), QPointF(36, 22));
        p.drawLine(QPointF(56, 44), QPointF(48, 22));
    } else if (mode == 2) {
        // Wide view: a fan wider than the screen.
        p.drawLine(QPointF(42, 44), QPointF(10, 14));
        p.drawLine(QPointF(42, 44), QPointF(74, 14));
        p.drawArc(QRectF(10, 6, 64, 40), 30 * 16, 120 * 16);
    } else {
        // Top-down view: the car from above with the ground below it.
        p.drawRoundedRect(QRectF(33, 8, 18, 28), 4, 4);
        p.drawLine(QPointF(22, 42), QPointF(62, 42));
        p.drawLine(QPointF(42, 38), QPointF(42, 48));
        p.drawLine(QPointF(38, 44), QPointF(42, 48));
        p.drawLine(QPointF(46, 44), QPointF(42, 48));
    }
}

// --- overlay ------------------------------------------------------------

// 148 x 230: the car from above, front at the top; the body leaves room at
// its sides for the open doors.
void car(QPainter &p)
{
    const QRectF body(26, 6, 96, 218);
    // Wheels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x22, 0x22));
    for (qreal y : { 36.0, 164.0 }) {
        p.drawRoundedRect(QRectF(20, y, 12, 32), 3, 3);
        p.drawRoundedRect(QRectF(116, y, 12, 32), 3, 3);
    }
    // Mirrors.
    p.setBrush(QColor(0xb8, 0xc0, 0xc8));
    p.drawRoundedRect(QRectF(16, 72, 12, 8), 3, 3);
    p.drawRoundedRect(QRectF(120, 72, 12, 8), 3, 3);
    // Body.
    QLinearGradient paint(body.left(), 0, body.right(), 0);
    paint.setColorAt(0, QColor(0x9a, 0xa4, 0xae));
    paint.setColorAt(0.5, QColor(0xe8, 0xec, 0xf0));
    paint.setColorAt(1, QColor(0x9a, 0xa4, 0xae));
    p.setBrush(paint);
    p.setPen(QPen(QColor(0x50, 0x58, 0x60), 2.0));
    p.drawRoundedRect(body, 26, 30);
    // Windscreen, roof, rear window.
    p.setBrush(QColor(0x2b, 0x3f, 0x55));
    QPolygonF screen;
    screen << QPointF(36, 92) << QPointF(112, 92) << QPointF(104, 64) << QPointF(44, 64);
    p.drawPolygon(screen);
    QPolygonF rear;
    rear << QPointF(40, 184) << QPointF(108, 184) << QPointF(102, 200) << QPointF(46, 200);
    p.drawPolygon(rear);
    p.setBrush(QColor(0xc6, 0xcd, 0xd4));
    p.drawRoundedRect(QRectF(40, 96, 68, 84), 8, 8);
    // Side windows.
    p.setPen(QPen(QColor(0x2b, 0x3f, 0x55), 3.0));
    p.drawLine(QPointF(33, 98), QPointF(33, 176));
    p.drawLine(QPointF(115, 98), QPointF(115, 176));
    // Lights.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf3, 0xb0));
    p.drawEllipse(QRectF(36, 10, 16, 8));
    p.drawEllipse(QRectF(96, 10, 16, 8));
    p.setBrush(kNear);
    p.drawRoundedRect(QRectF(34, 214, 18, 6), 2, 2);
    p.drawRoundedRect(QRectF(96, 214, 18, 6), 2, 2);
}

// 32 x 115: an open door swung out from the body's side, hinge at its front.
void door(QPainter &p, bool right, bool rear)
{
    if (right) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    const qreal top = rear ? 6 : 54;
    const QPointF hinge(27, top);
    const QPointF tip(5, top + 50);
    // The opening in the body, then the door panel.
    p.setPen(QPen(kNear, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(27, top), QPointF(27, top + 54));
    p.setPen(QPen(kMiddle, 6.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hinge, tip);
    p.setPen(QPen(QColor(0x2b, 0x3f, 0x55), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hinge + QPointF(-3, 8), tip + QPointF(4, -14));
}

QColor levelColour(int level)
{
    return level <= 2 ? kNear : (level <= 4 ? kMiddle : kFar);
}

// 74 x 80: one corner's two sensors, the first on the left half, the second
// on the right; the car lies below the sprite (front) or above it (rear).
// The bands are centred on the car's middle line, so the four sprites make
// one fan around each end of the car. Level 1 is the nearest band, 6 the
// farthest, 0 no obstacle.
void corner(QPainter &p, bool right, bool rear, int first, int second)
{
    if (rear) {
        p.translate(0, 80);
        p.scale(1, -1);
    }
    const int levels[2] = { first, second };
    const QPointF centre(right ? 0 : 74, 92);
    for (int half = 0; half < 2; ++half) {
        const int level = levels[half];
        if (level < 1 || level > 6)
            continue;
        p.save();
        p.setClipRect(QRectF(half == 0 ? 0 : 38, 0, 36, 80));
        for (int band = 1; band <= 6; ++band) {
            const qreal rx = 40 + band * 7;
            const qreal ry = 14 + band * 11.5;
            const QRectF ellipse(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
            if (band == level)
                p.setPen(QPen(levelColour(level), 8.0, Qt::SolidLine, Qt::FlatCap));
            else if (band > level)
                p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0, 90), 2.0, Qt::SolidLine, Qt::FlatCap));
            else
                continue;
            p.drawArc(ellipse, 0, 180 * 16);
        }
        p.restore();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("backsight-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    g_sheet = &sheet;

    paint(QStringLiteral("ld.png"), QSize(42, 42), sun);
    paint(QStringLiteral("dbd.png"), QSize(42, 42), contrast);
    paint(QStringLiteral("bhd.png"), QSize(42, 42), saturation);
    paint(QStringLiteral("radar.png"), QSize(80, 50), radarIcon);
    paint(QStringLiteral("track.png"), QSize(80, 50), trackIcon);
    for (int mode = 1; mode <= 3; ++mode) {
        paint(QStringLiteral("rearview_mode%1_u.png").arg(mode), QSize(84, 56),
              [mode](QPainter &p) { viewMode(p, mode, false); });
        paint(QStringLiteral("rearview_mode%1_d.png").arg(mode), QSize(84, 56),
              [mode](QPainter &p) { viewMode(p, mode, true); });
    }

    paint(QStringLiteral("radar/carbk.png"), QSize(148, 230), car);
    const char *doors[4] = { "fl", "fr", "rl", "rr" };
    for (int i = 0; i < 4; ++i) {
        paint(QStringLiteral("radar/car_door_%1.png").arg(QLatin1String(doors[i])), QSize(32, 115),
              [i](QPainter &p) { door(p, i & 1, i & 2); });
    }
    const char *corners[4] = { "FL", "FR", "RL", "RR" };
    for (int c = 0; c < 4; ++c) {
        for (int a = 0; a <= 6; ++a) {
            for (int b = 0; b <= 6; ++b) {
                if (a == 0 && b == 0)
                    continue;
                paint(QStringLiteral("radar/%1_%2%3.png").arg(QLatin1String(corners[c])).arg(a).arg(b),
                      QSize(74, 80), [c, a, b](QPainter &p) { corner(p, c & 1, c >= 2, a, b); });
            }
        }
    }

    return sheet.finish(QStringLiteral("images.qrc"), QStringLiteral("/images"), false) ? 0 : 1;
}
