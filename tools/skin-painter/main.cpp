// Draws the status bar's skin images as PNG files into one folder:
//   skin-painter OUTPUT_DIR
// Line icons on a transparent ground, drawn at twice the size they are shown
// at on an 800x480 screen so they stay sharp when scaled up. The bundle is
// registered at ":/images/" for every window, so it also carries the busy
// dialog's animation.

#include "SavePicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// A table in main pairs file names with a size, a colour and a drawing function, and paint() turns
// one such entry into a PNG. It prepares a cleared image and a painter with the default stroke,
// lets the drawing function add its shapes, then hands the result to savePicture. The drawing
// functions hold fixed pixel coordinates, so a shape and the size passed with it have to change
// together. The spinner frames go the same way from a loop of their own, and the first failed
// write ends the run with exit code 1.
const QColor kWhite(0xf2, 0xf2, 0xf2);
const QColor kPressed(0x3d, 0xb8, 0xff);
const QColor kActive(0x4f, 0xc3, 0xff);
const QColor kIdle(0x8a, 0x8a, 0x8a, 150);
const QColor kMute(0xff, 0x5a, 0x4e);
const QColor kSun(0xff, 0xcf, 0x40);
const QColor kMoon(0xc9, 0xd6, 0xff);

using Draw = std::function<void(QPainter &, const QColor &)>;

// Pen, brush or transform changes made by a drawing function end with this call, because the
// painter is local. The colour reaches the drawing function twice, as the current pen and as an
// argument for fills.
bool paint(const QString &dir, const QString &name, const QSize &size, const QColor &color,
           const Draw &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this the ground would be noise instead
    // of transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Strokes are centred on their coordinates, so this pen adds 2 pixels on either side of a
    // shape's outline.
    painter.setPen(QPen(color, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, color);
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!savePicture(image, path)) {
        std::fprintf(stderr, "skin-painter: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// 78 x 50: a house.
void home(QPainter &p, const QColor &)
{
    QPainterPath roof;
    roof.moveTo(22, 25);
    roof.lineTo(39, 9);
    roof.lineTo(56, 25);
    p.drawPath(roof);
    QPainterPath body;
    // The walls start at y 21 because the roof line passes x 27 and x 51 at about y 20.3, so they
    // meet it without a top edge.
    body.moveTo(27, 21);
    body.lineTo(27, 42);
    body.lineTo(51, 42);
    body.lineTo(51, 21);
    p.drawPath(body);
    p.drawLine(QPointF(35, 42), QPointF(35, 32));
    p.drawLine(QPointF(35, 32), QPointF(43, 32));
    p.drawLine(QPointF(43, 32), QPointF(43, 42));
}

// 78 x 50: a return arrow.
void back(QPainter &p, const QColor &)
{
    QPainterPath path;
    path.moveTo(26, 18);
    path.lineTo(45, 18);
    // The sweep runs clockwise from the top of the box at (46, 18) through (55, 29) to the bottom
    // at (46, 40); arcTo itself joins (45, 18) to the start.
    path.arcTo(QRectF(37, 18, 18, 22), 90, -180);
    path.lineTo(28, 40);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(33, 10);
    head.lineTo(25, 18);
    head.lineTo(33, 26);
    p.drawPath(head);
}

// 52 x 60, centred round (26, 30): a loudspeaker.
void speakerBody(QPainter &p)
{
    QPainterPath body;
    body.moveTo(9, 24);
    body.lineTo(16, 24);
    body.lineTo(25, 16);
    body.lineTo(25, 44);
    body.lineTo(16, 36);
    body.lineTo(9, 36);
    body.closeSubpath();
    p.drawPath(body);
}

void sound(QPainter &p, const QColor &)
{
    speakerBody(p);
    // drawArc counts in sixteenths of a degree: both waves span -50 to +50 degrees around the
    // three o'clock direction, facing away from the speaker.
    p.drawArc(QRectF(21, 22, 12, 16), -50 * 16, 100 * 16);
    p.drawArc(QRectF(21, 15, 22, 30), -50 * 16, 100 * 16);
}

void mute(QPainter &p, const QColor &color)
{
    speakerBody(p);
    // Set after the body is drawn, so only the cross changes: white gives a white speaker with a
    // red cross, while another colour is used for both.
    p.setPen(QPen(color == kWhite ? kMute : color, 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(31, 24), QPointF(43, 36));
    p.drawLine(QPointF(43, 24), QPointF(31, 36));
}

void sdCard(QPainter &p, const QColor &)
{
    QPainterPath card;
    card.moveTo(15, 12);
    card.lineTo(32, 12);
    card.lineTo(39, 19);
    card.lineTo(39, 48);
    card.lineTo(13, 48);
    card.lineTo(13, 14);
    card.closeSubpath();
    p.drawPath(card);
    // Takes the colour from the pen paint() set and only thins the stroke for the three contacts
    // at x 20, 26 and 32.
    p.setPen(QPen(p.pen().color(), 3.0, Qt::SolidLine, Qt::RoundCap));
    for (int x = 20; x <= 32; x += 6)
        p.drawLine(QPointF(x, 18), QPointF(x, 25));
}

void usb(QPainter &p, const QColor &color)
{
    p.drawLine(QPointF(26, 50), QPointF(26, 12));
    QPainterPath tip;
    tip.moveTo(21, 16);
    tip.lineTo(26, 9);
    tip.lineTo(31, 16);
    p.drawPath(tip);
    QPainterPath left;
    left.moveTo(26, 40);
    left.lineTo(16, 32);
    left.lineTo(16, 26);
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(26, 35);
    right.lineTo(36, 28);
    right.lineTo(36, 22);
    p.drawPath(right);
    // The brush comes after the open paths, since drawPath would otherwise fill the area their
    // ends enclose.
    p.setBrush(color);
    p.drawEllipse(QPointF(16, 24), 3, 3);
    p.drawRect(QRectF(33.5, 18, 5, 5));
    p.drawEllipse(QPointF(26, 50), 3.5, 3.5);
}

void phone(QPainter &p, const QColor &color)
{
    p.drawRoundedRect(QRectF(15, 9, 22, 42), 4, 4);
    p.drawLine(QPointF(23, 14), QPointF(29, 14));
    p.setBrush(color);
    // With the 4 pixel pen left on, the dot's radius would grow from 2.2 to 4.2.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(26, 45), 2.2, 2.2);
}

void bluetooth(QPainter &p, const QColor &)
{
    QPainterPath rune;
    rune.moveTo(16, 21);
    rune.lineTo(35, 39);
    rune.lineTo(26, 48);
    rune.lineTo(26, 12);
    rune.lineTo(35, 21);
    rune.lineTo(16, 39);
    p.drawPath(rune);
}

void sun(QPainter &p, const QColor &)
{
    const QPointF centre(26, 30);
    p.drawEllipse(centre, 7.5, 7.5);
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(i * 45.0);
        // Rays run from radius 13 to 18; the disc's stroke ends at 9.5 and the round caps reach in
        // to 11, which leaves a gap of 1.5.
        p.drawLine(centre + QPointF(qCos(a) * 13, qSin(a) * 13),
                   centre + QPointF(qCos(a) * 18, qSin(a) * 18));
    }
}

void moon(QPainter &p, const QColor &color)
{
    QPainterPath outer;
    outer.addEllipse(QPointF(26, 30), 15, 15);
    QPainterPath inner;
    inner.addEllipse(QPointF(33, 24), 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Cutting the circle shifted right and up out of the larger one leaves a crescent open to the
    // upper right.
    p.drawPath(outer.subtracted(inner));
}

// 98 x 106: one step of the busy dialog's spinner, eight dots on a ring,
// the one at `step` (1 to 8, clockwise from the top) brightest and the three
// before it fading behind.
void spinner(QPainter &p, const QColor &color, int step)
{
    const QPointF centre(49, 53);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Counts how many places dot i trails the bright one; adding 8 keeps the remainder from
        // going negative. For step 1, dot 0 gives 0 and dot 7 gives (1 - 1 - 7 + 8) % 8 = 1.
        const int behind = (step - 1 - i + 8) % 8;
        QColor dot = color;
        // Alpha falls through 255, 205, 155 and 105, then stays at 60 for the other four dots.
        dot.setAlpha(behind < 4 ? 255 - behind * 50 : 60);
        p.setBrush(dot);
        // Subtracting 90 degrees puts dot 0 at the top; as y grows downwards, rising angles run
        // clockwise, so dot 2 lies at (81, 53).
        const qreal a = qDegreesToRadians(i * 45.0 - 90.0);
        p.drawEllipse(centre + QPointF(qCos(a) * 32, qSin(a) * 32), behind == 0 ? 8.0 : 6.5,
                      behind == 0 ? 8.0 : 6.5);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-painter OUTPUT_DIR\n");
        return 2;
    }
    // Must be set before the QGuiApplication is constructed, which is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parents and succeeds if the folder already exists.
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "skin-painter: cannot create %s\n", argv[1]);
        return 1;
    }

    const QSize button(78, 50);
    const QSize icon(52, 60);
    struct Image { const char *name; QSize size; QColor color; Draw draw; };
    // Names must be unique, since the name alone decides the file within the folder. Paired
    // entries share a drawing function and differ only in colour.
    const Image images[] = {
        { "top_home_n", button, kWhite, home },
        { "top_home_h", button, kPressed, home },
        { "top_back_n", button, kWhite, back },
        { "top_back_h", button, kPressed, back },
        { "top_sound_n", icon, kWhite, sound },
        { "top_mute_h", icon, kWhite, mute },
        { "top_baitian_n", icon, kSun, sun },
        { "top_guanpin_n", icon, kMoon, moon },
        { "top_sd_h", icon, kActive, sdCard },
        { "top_sd_n", icon, kIdle, sdCard },
        { "top_usb_h", icon, kActive, usb },
        { "top_usb_n", icon, kIdle, usb },
        { "top_phone_h", icon, kActive, phone },
        { "top_phone_n", icon, kIdle, phone },
        { "top_bt_h", icon, kActive, bluetooth },
        { "top_bt_n", icon, kIdle, bluetooth },
    };
    for (const Image &image : images) {
        if (!paint(dir, QString::fromLatin1(image.name), image.size, image.color, image.draw))
            return 1;
    }
    // The busy dialog's animation, "1" to "8", shown in its 98 x 106 slot.
    for (int step = 1; step <= 8; ++step) {
        if (!paint(dir, QString::number(step), QSize(98, 106), kWhite,
                   [step](QPainter &p, const QColor &color) { spinner(p, color, step); }))
            return 1;
    }
    return 0;
}
