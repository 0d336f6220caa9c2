// Draws the images of the air-conditioning overlay as PNG files:
//   can-painter OUTPUT_DIR
// White line pictures on a transparent ground at the size they are shown at
// on an 800x480 screen; the lit parts in the unit's blue.

#include "SavePicture.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kLine(0xf2, 0xf2, 0xf2);
const QColor kLit(0x4f, 0xc3, 0xff);
const QColor kDim(0x70, 0x70, 0x70, 170);

using Draw = std::function<void(QPainter &)>;

bool paint(const QString &dir, const QString &name, const QSize &size, const Draw &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QPen(kLine, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.end();
    const QString path = dir + QLatin1Char('/') + name;
    if (!savePicture(image, path)) {
        std::fprintf(stderr, "can-painter: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QFont boldFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// An arrow from a to b with a filled head, in the lit colour.
void arrow(QPainter &p, QPointF a, QPointF b)
{
    p.save();
    p.setPen(QPen(kLit, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    const QLineF line(b, a);
    QLineF l1 = line;
    l1.setLength(8);
    l1.setAngle(line.angle() + 30);
    QLineF l2 = line;
    l2.setLength(8);
    l2.setAngle(line.angle() - 30);
    QPolygonF head;
    head << b << l1.p2() << l2.p2();
    p.setBrush(kLit);
    p.drawPolygon(head);
    p.restore();
}

// 58 x 76: a seated person facing left, arrows to the face, the feet and
// the windscreen by bit (1 face, 2 feet, 4 windscreen).
void seated(QPainter &p, int flows)
{
    // Windscreen: a slanted bar at the top left.
    p.save();
    p.setPen(QPen(flows & 4 ? kLine : kDim, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 26), QPointF(22, 6));
    p.restore();
    // Person.
    p.drawEllipse(QPointF(38, 17), 6, 6);
    QPainterPath body;
    body.moveTo(40, 26);
    body.lineTo(44, 48);
    body.lineTo(26, 50);
    body.lineTo(24, 68);
    p.drawPath(body);
    p.drawLine(QPointF(24, 68), QPointF(16, 68));
    p.drawLine(QPointF(40, 32), QPointF(30, 40));
    if (flows & 1)
        arrow(p, QPointF(4, 34), QPointF(26, 22));
    if (flows & 2)
        arrow(p, QPointF(4, 52), QPointF(14, 62));
    if (flows & 4)
        arrow(p, QPointF(26, 34), QPointF(12, 18));
}

// 58 x 76: "A" for automatic air flow over a small fan arc.
void autoFlow(QPainter &p)
{
    p.setFont(boldFont(34));
    p.drawText(QRectF(0, 6, 58, 44), Qt::AlignCenter, QStringLiteral("A"));
    p.save();
    p.setPen(QPen(kLit, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(10, 44, 38, 24), 200 * 16, 140 * 16);
    p.restore();
    arrow(p, QPointF(40, 60), QPointF(46, 54));
}

// 58 x 58: front windscreen with three rising heat waves. The top rows stay
// empty: in the taller direction slot the picture's top repeats below it.
void defrost(QPainter &p)
{
    QPainterPath glass;
    glass.moveTo(6, 54);
    glass.quadTo(29, 46, 52, 54);
    glass.lineTo(46, 24);
    glass.quadTo(29, 19, 12, 24);
    glass.closeSubpath();
    p.drawPath(glass);
    p.save();
    p.setPen(QPen(kLit, 3.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal x = 19 + i * 10;
        QPainterPath wave;
        wave.moveTo(x, 47);
        wave.cubicTo(x - 4, 42, x + 4, 36, x, 30);
        p.drawPath(wave);
    }
    p.restore();
}

// A four-bladed fan centred at c.
void fan(QPainter &p, QPointF c, qreal r)
{
    p.save();
    p.setBrush(kLine);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 90);
        QPainterPath blade;
        blade.moveTo(0, 0);
        blade.cubicTo(r * 0.2, -r * 0.9, r * 0.9, -r * 0.9, r * 0.45, -r * 0.15);
        blade.closeSubpath();
        p.drawPath(blade);
        p.restore();
    }
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(c, r * 0.18, r * 0.18);
    p.restore();
}

// 172 x 69: fan with eight rising bars, the first level of them lit;
// level 0: "AUTO" instead of bars.
void fanLevel(QPainter &p, int level)
{
    fan(p, QPointF(30, 34.5), 24);
    if (level == 0) {
        p.save();
        p.setPen(kLit);
        p.setFont(boldFont(30));
        p.drawText(QRectF(60, 0, 112, 69), Qt::AlignCenter, QStringLiteral("AUTO"));
        p.restore();
        return;
    }
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        const qreal h = 14 + i * 6.5;
        p.setBrush(i < level ? kLit : kDim);
        p.drawRoundedRect(QRectF(64 + i * 13, 60 - h, 9, h), 2, 2);
    }
    p.restore();
}

// 96 x 52: a car seen from the side.
void car(QPainter &p)
{
    QPainterPath body;
    body.moveTo(8, 40);
    body.lineTo(8, 30);
    body.lineTo(22, 28);
    body.lineTo(32, 14);
    body.lineTo(64, 14);
    body.lineTo(76, 28);
    body.lineTo(88, 30);
    body.lineTo(88, 40);
    p.drawPath(body);
    p.drawEllipse(QPointF(26, 42), 6, 6);
    p.drawEllipse(QPointF(70, 42), 6, 6);
    p.drawLine(QPointF(32, 42), QPointF(64, 42));
}

// Inside air: a circling arrow inside the car.
void inside(QPainter &p)
{
    car(p);
    p.save();
    p.setPen(QPen(kLit, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(36, 18, 24, 18), 30 * 16, 300 * 16);
    p.restore();
    arrow(p, QPointF(57, 22), QPointF(59, 26));
}

// Outside air: an arrow from outside through the roof into the car.
void outside(QPainter &p)
{
    car(p);
    QPainterPath path;
    path.moveTo(2, 8);
    path.quadTo(36, 0, 44, 24);
    p.save();
    p.setPen(QPen(kLit, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
    p.restore();
    arrow(p, QPointF(43, 20), QPointF(45, 28));
}

// Automatic circulation: the car with an "A" in it.
void autoCirculation(QPainter &p)
{
    car(p);
    p.save();
    p.setPen(kLit);
    p.setFont(boldFont(16));
    p.drawText(QRectF(32, 14, 32, 24), Qt::AlignCenter, QStringLiteral("A"));
    p.restore();
}

// 35 x 35: a power symbol.
void powerOff(QPainter &p)
{
    p.drawArc(QRectF(6, 7, 23, 23), 125 * 16, 290 * 16);
    p.drawLine(QPointF(17.5, 3), QPointF(17.5, 17));
}

} // namespace

// The car seen from above for the tyre-pressure page, nose up, with its
// four wheels near the corners.
void carTop(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x9a, 0xa4, 0xae));
    p.setPen(QPen(kLine, 2));
    for (const QRectF &wheel : { QRectF(26, 42, 26, 52), QRectF(143, 42, 26, 52), QRectF(26, 168, 26, 52),
                                 QRectF(143, 168, 26, 52) })
        p.drawRoundedRect(wheel, 6, 6);
    p.setBrush(QColor(0x2b, 0x33, 0x3c));
    p.drawRoundedRect(QRectF(40, 10, 115, 240), 40, 30);
    p.setBrush(QColor(0x55, 0x6b, 0x80));
    p.drawRoundedRect(QRectF(54, 64, 87, 38), 10, 10);    // windscreen
    p.drawRoundedRect(QRectF(58, 190, 79, 26), 8, 8);     // rear window
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(58, 108, 79, 76), 6, 6);     // roof
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: can-painter OUTPUT_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "can-painter: cannot create %s\n", argv[1]);
        return 1;
    }

    // Flows of the directions 1..7: face, face+feet, feet, feet+windscreen,
    // windscreen, face+windscreen, all three.
    const int flows[7] = { 1, 3, 2, 6, 4, 5, 7 };
    struct Image { QString name; QSize size; Draw draw; };
    QList<Image> images;
    for (int i = 1; i <= 7; ++i) {
        const int f = flows[i - 1];
        images.append({ QStringLiteral("dir%1.png").arg(i), QSize(58, 76),
                        [f](QPainter &p) { seated(p, f); } });
    }
    images.append({ QStringLiteral("auto.png"), QSize(58, 76), autoFlow });
    // The direction slot's picture before any direction is set: to the face.
    images.append({ QStringLiteral("qian.png"), QSize(58, 76), [](QPainter &p) { seated(p, 1); } });
    images.append({ QStringLiteral("defrosting.png"), QSize(58, 58), defrost });
    for (int i = 1; i <= 8; ++i) {
        images.append({ QStringLiteral("fengliang%1.png").arg(i), QSize(172, 69),
                        [i](QPainter &p) { fanLevel(p, i); } });
    }
    images.append({ QStringLiteral("fengliangauto.png"), QSize(172, 69),
                    [](QPainter &p) { fanLevel(p, 0); } });
    images.append({ QStringLiteral("nei.png"), QSize(96, 52), inside });
    images.append({ QStringLiteral("wai.png"), QSize(96, 52), outside });
    images.append({ QStringLiteral("autoxunhuan.png"), QSize(96, 52), autoCirculation });
    images.append({ QStringLiteral("guanbi.png"), QSize(35, 35), powerOff });
    images.append({ QStringLiteral("taiya.png"), QSize(195, 260), carTop });

    for (const Image &image : images) {
        if (!paint(dir, image.name, image.size, image.draw))
            return 1;
    }
    return 0;
}
