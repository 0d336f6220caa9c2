// Draws the settings application's skin into one folder:
//   setting-painter OUTPUT_DIR
// writes the pictures under images/ and Setting.qrc: the selected row of the
// page list (drawn at the widest list row, 260 x 72, and scaled into each
// row), the sound page's tab toggle in its two states (65 x 180), the car
// seen from above for the sound field (236 x 277, front at the top), the
// listening-position marker (30 x 30), and the volume pop-ups' pictures
// (drawn at twice their 36 x 36 and 36 x 42 form sizes): the mute icon, the
// volume buttons and, under commonimgs/, one speaker icon per audio channel;
// the key-learning buttons ("btm_n"/"btm_h" and, under fklearn/, one pair
// per key without a text, shared by the wheel/panel and virtual/IR windows)
// and the MCU setup page's bit boxes ("checked"/"unchecked").

#include "IconSheet.h"

#include <QGuiApplication>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The palette shared by the pictures: kAccent fills what is active, kLit edges it, kLine draws
// foreground symbols and kDim marks what is not selected.
const QColor kAccent(0x1f, 0x8f, 0xd6);
const QColor kLit(0x7f, 0xd4, 0xff);
const QColor kLine(0xe8, 0xed, 0xf2);
const QColor kDim(0x6b, 0x78, 0x86);

// Paints three layers in order: the band, the bar over its left end, and the highlight, which
// starts at x 6 so that it does not cover the bar. At 72 high the band runs from y 4 to 68, with 4
// clear pixels above and below.
void selectedRow(QPainter &p, const QSize &size)
{
    // A band that fades towards the page area.
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x1f, 0x8f, 0xd6, 230));
    band.setColorAt(0.7, QColor(0x1f, 0x6f, 0xb0, 170));
    band.setColorAt(1, QColor(0x1f, 0x5a, 0x90, 60));
    p.fillRect(QRect(0, 4, size.width(), size.height() - 8), band);
    // An accent bar on the left edge.
    p.fillRect(QRect(0, 4, 6, size.height() - 8), kLit);
    // A soft highlight along the top.
    QLinearGradient shine(0, 4, 0, size.height() / 2);
    // At 72 high the gradient runs from y 4 to 36 and the filled rectangle ends at 36 as well,
    // just where the alpha reaches 0, so the highlight shows no lower edge.
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(6, 4, size.width() - 6, size.height() / 2 - 4), shine);
}

// Three slider bars with their knobs: the equaliser.
void eqGlyph(QPainter &p, const QPointF &centre, const QColor &colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    // Offsets from the middle of each bar. y grows downwards, so 8 puts the first knob below the
    // middle and -6 the second above it; the bars stand at -12, 0 and +12 from the centre.
    const qreal knobs[] = { 8, -6, 3 };
    for (int i = 0; i < 3; ++i) {
        const qreal x = centre.x() + (i - 1) * 12;
        p.drawLine(QPointF(x, centre.y() - 16), QPointF(x, centre.y() + 16));
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, centre.y() + knobs[i]), 4, 4);
        p.setBrush(Qt::NoBrush);
    }
}

// A listening point with two sound arcs on each side: the sound field.
void fieldGlyph(QPainter &p, const QPointF &centre, const QColor &colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(colour);
    p.drawEllipse(centre, 5, 5);
    p.setBrush(Qt::NoBrush);
    for (int r : { 11, 18 }) {
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc spans -40 to 40 degrees on the right, the next one 140 to 220 on the left.
        p.drawArc(box, -40 * 16, 80 * 16);
        p.drawArc(box, 140 * 16, 80 * 16);
    }
}

// A tab toggle: a rounded rail with one glyph above and one below; the lit
// half is the tab shown.
void railToggle(QPainter &p, const QSize &size, bool bottomShown,
                void (*topGlyph)(QPainter &, const QPointF &, const QColor &),
                void (*bottomGlyph)(QPainter &, const QPointF &, const QColor &))
{
    // For a 65 x 180 picture the rail is 59 x 174 at (3, 3), and its radius of 29.5 is half its
    // width, which makes both ends semicircles.
    const QRectF rail(3, 3, size.width() - 6, size.height() - 6);
    const qreal radius = rail.width() / 2;
    p.setPen(QPen(QColor(0x2c, 0x3a, 0x48), 2));
    p.setBrush(QColor(0x14, 0x1d, 0x27));
    p.drawRoundedRect(rail, radius, radius);

    // Each half keeps 4 pixels from the rail. At 65 x 180 the upper one covers y 7 to 88 and the
    // lower one 92 to 173, which leaves a gap of 4 between them. Both are 51 x 81, so one gradient
    // and one radius, 29.5 - 4 = 25.5, fit either.
    const QRectF top(rail.left() + 4, rail.top() + 4, rail.width() - 8, rail.height() / 2 - 6);
    const QRectF bottom(top.left(), rail.center().y() + 2, top.width(), top.height());
    QLinearGradient lit(0, 0, 0, top.height());
    lit.setColorAt(0, kAccent.lighter(120));
    lit.setColorAt(1, kAccent.darker(130));
    const QRectF on = bottomShown ? bottom : top;
    p.setPen(Qt::NoPen);
    p.save();
    // The gradient is defined from y 0 to the height of one half, so the origin is moved to the
    // half being lit. Without this the lower half would lie past the gradient's end and be filled
    // with its last colour alone.
    p.translate(on.topLeft());
    p.setBrush(lit);
    p.drawRoundedRect(QRectF(QPointF(0, 0), on.size()), radius - 4, radius - 4);
    p.restore();

    // The painter's state is not reset between the two calls, so a glyph passed in here has to set
    // the pen and brush it draws with.
    topGlyph(p, top.center(), bottomShown ? kDim : kLine);
    bottomGlyph(p, bottom.center(), bottomShown ? kLine : kDim);
}

// The sound page's toggle: the equaliser above, the sound field below.
void tabToggle(QPainter &p, const QSize &size, bool fieldShown)
{
    // The flag serves as bottomShown: false lights the equaliser half, true the sound field half.
    railToggle(p, size, fieldShown, eqGlyph, fieldGlyph);
}

// The car from above, front at the top, inside a faint listening zone.
void carField(QPainter &p, const QSize &size)
{
    // Layers are painted from the ground up: zone, body, glass and roof, seats, lamps, speakers.
    // Later ones cover earlier ones, so the order matters; the seats, for example, would vanish
    // under the roof if they came before it.
    const qreal w = size.width();
    const qreal h = size.height();
    // The zone the marker moves in.
    p.setPen(QPen(QColor(0x2c, 0x3a, 0x48), 1, Qt::DashLine));
    p.setBrush(QColor(0x12, 0x1a, 0x23, 200));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 14, 14);

    // Body.
    QPainterPath body;
    // The margins are equal on opposite sides: 0.22 + 0.56 + 0.22 and 0.05 + 0.9 + 0.05 both make
    // 1. At 236 x 277 the body starts near (52, 14) and is about 132 wide and 249 long. The
    // windows, roof and seats are placed as fractions of this rectangle and follow it.
    const QRectF b(w * 0.22, h * 0.05, w * 0.56, h * 0.9);
    // The radii are lengths, about 46 across and 59 along the car, so the corners are longer than
    // they are wide and round off the front and the tail.
    body.addRoundedRect(b, b.width() * 0.35, b.width() * 0.45);
    // Both ends share y 0, so the shade changes only from side to side: dark at the flanks and
    // light along the middle, which makes the body look curved.
    QLinearGradient paint(b.left(), 0, b.right(), 0);
    paint.setColorAt(0, QColor(0x3a, 0x4c, 0x5e));
    paint.setColorAt(0.5, QColor(0x6d, 0x83, 0x99));
    paint.setColorAt(1, QColor(0x3a, 0x4c, 0x5e));
    p.setPen(QPen(kLine, 2));
    p.setBrush(paint);
    p.drawPath(body);

    // Windscreen, roof and rear window.
    p.setPen(QPen(QColor(0x1a, 0x24, 0x2e), 1.5));
    p.setBrush(QColor(0x1c, 0x2a, 0x38));
    QPainterPath screen;
    screen.moveTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.30);
    // The control point at 0.18 is not on the curve. The front edge bows only half way towards it,
    // from 0.30 at the sides to 0.24 in the middle.
    screen.quadTo(b.center().x(), b.top() + b.height() * 0.18, b.right() - b.width() * 0.12,
                  b.top() + b.height() * 0.30);
    screen.lineTo(b.right() - b.width() * 0.18, b.top() + b.height() * 0.40);
    screen.lineTo(b.left() + b.width() * 0.18, b.top() + b.height() * 0.40);
    screen.closeSubpath();
    p.drawPath(screen);
    QPainterPath rear;
    rear.moveTo(b.left() + b.width() * 0.18, b.top() + b.height() * 0.76);
    rear.lineTo(b.right() - b.width() * 0.18, b.top() + b.height() * 0.76);
    rear.lineTo(b.right() - b.width() * 0.12, b.top() + b.height() * 0.84);
    // The same construction mirrored: from 0.84 at the sides the edge bows towards 0.89 and
    // reaches 0.865 in the middle.
    rear.quadTo(b.center().x(), b.top() + b.height() * 0.89, b.left() + b.width() * 0.12,
                b.top() + b.height() * 0.84);
    rear.closeSubpath();
    p.drawPath(rear);
    p.setBrush(QColor(0x55, 0x6a, 0x7f));
    // The roof spans 0.42 to 0.74 of the body's length, which leaves a strip of 0.02 to the
    // windscreen ending at 0.40 and to the rear window starting at 0.76.
    p.drawRoundedRect(QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.42,
                             b.width() * 0.6, b.height() * 0.32), 8, 8);

    // Seats: two rows of two.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x36, 0x42));
    for (qreal row : { 0.46, 0.62 }) {
        // Seats are 0.18 wide, so the columns cover 0.27 to 0.45 and 0.55 to 0.73, symmetric about
        // the middle. The rows end at 0.56 and 0.72, inside the roof.
        for (qreal col : { 0.27, 0.55 }) {
            p.drawRoundedRect(QRectF(b.left() + b.width() * col, b.top() + b.height() * row,
                                     b.width() * 0.18, b.height() * 0.1), 4, 4);
        }
    }

    // Headlights at the front, lamps at the rear.
    p.setBrush(QColor(0xff, 0xf4, 0xc2));
    // The lamps have fixed radii and fixed distances from the body's ends; only their sideways
    // position scales with the body.
    p.drawEllipse(QPointF(b.left() + b.width() * 0.2, b.top() + 7), 6, 3.5);
    p.drawEllipse(QPointF(b.right() - b.width() * 0.2, b.top() + 7), 6, 3.5);
    p.setBrush(QColor(0xe0, 0x3a, 0x3a));
    p.drawEllipse(QPointF(b.left() + b.width() * 0.2, b.bottom() - 6), 6, 3);
    p.drawEllipse(QPointF(b.right() - b.width() * 0.2, b.bottom() - 6), 6, 3);

    // Speakers at the four corners of the cabin.
    p.setPen(QPen(kLit, 2));
    p.setBrush(QColor(0x0b, 0x10, 0x16));
    // These are fractions of the whole picture, not of the body. At 236 wide the centres lie at x
    // 28 and 208, so the circles stand beside the body, which covers 52 to 184.
    for (qreal y : { 0.36, 0.72 }) {
        for (qreal x : { 0.12, 0.88 })
            p.drawEllipse(QPointF(w * x, h * y), 9, 9);
    }
}

// Draws a glow that reaches the picture's edge and a solid dot with a white ring on top of it. The
// glow's alpha falls to 0 exactly at its radius, 15 for a 30 x 30 picture, so it ends without a
// visible rim.
void marker(QPainter &p, const QSize &size)
{
    // Dividing by 2.0 keeps the half pixel when a size is odd; an integer division would shift the
    // centre.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QRadialGradient glow(c, size.width() / 2.0);
    glow.setColorAt(0, QColor(0x7f, 0xd4, 0xff, 230));
    glow.setColorAt(0.45, QColor(0x1f, 0x8f, 0xd6, 160));
    glow.setColorAt(1, QColor(0x1f, 0x8f, 0xd6, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, size.width() / 2.0, size.height() / 2.0);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kAccent);
    p.drawEllipse(c, 5, 5);
}

// A speaker: box and cone facing right, in the left half of the picture.
void speaker(QPainter &p, const QRectF &r, const QColor &colour)
{
    // The outline is given in fractions of r, so a caller places and scales the speaker through
    // the rectangle alone. It is symmetric about the middle height: 0.38 with 0.62 and 0.18 with
    // 0.82. The pen is left switched off, so whoever draws lines afterwards has to set one.
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath path;
    path.moveTo(r.left() + w * 0.12, r.top() + h * 0.38);
    path.lineTo(r.left() + w * 0.30, r.top() + h * 0.38);
    path.lineTo(r.left() + w * 0.52, r.top() + h * 0.18);
    path.lineTo(r.left() + w * 0.52, r.top() + h * 0.82);
    path.lineTo(r.left() + w * 0.30, r.top() + h * 0.62);
    path.lineTo(r.left() + w * 0.12, r.top() + h * 0.62);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Two sound arcs right of a speaker.
void soundWaves(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(QPen(colour, r.width() * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arcs are centred on the speaker's wide edge, which also lies at 0.52. The outer one
    // reaches 0.52 + 0.32 = 0.84 of the width, or 0.87 with half the pen, and so stays inside r.
    const QPointF c(r.left() + r.width() * 0.52, r.center().y());
    for (qreal k : { 0.18, 0.32 }) {
        const qreal radius = r.width() * k;
        p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
    }
}

// A cross right of a speaker: no sound.
void muteCross(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(QPen(colour, r.width() * 0.07, Qt::SolidLine, Qt::RoundCap));
    // The cross is 0.26 of the width across, and its height is taken from the width too, so the
    // strokes stay at 45 degrees even if r is not square.
    const qreal x0 = r.left() + r.width() * 0.62;
    const qreal x1 = r.left() + r.width() * 0.88;
    const qreal y0 = r.center().y() - r.width() * 0.13;
    const qreal y1 = r.center().y() + r.width() * 0.13;
    p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    p.drawLine(QPointF(x0, y1), QPointF(x1, y0));
}

// The main pop-up's icon: sound on, or muted.
void topIcon(QPainter &p, const QSize &size, bool mute)
{
    // A square as wide as the picture, centred in its height: for 72 x 84 it starts at y 6 and
    // measures 72 x 72. This keeps the speaker's proportions in the taller picture.
    const QRectF r(0, (size.height() - size.width()) / 2.0, size.width(), size.width());
    speaker(p, r, kLine);
    if (mute)
        muteCross(p, r, QColor(0xe0, 0x4a, 0x4a));
    else
        soundWaves(p, r, kLit);
}

// A round volume button with a minus or a plus; lit while pressed.
void volumeButton(QPainter &p, const QSize &size, bool up, bool pressed)
{
    // The inset of 2 leaves room for the 2.5 wide rim, half of which lies outside the disc's edge.
    const QRectF disc(2, 2, size.width() - 4, size.height() - 4);
    QRadialGradient fill(disc.center(), disc.width() / 2);
    fill.setColorAt(0, pressed ? kAccent.lighter(130) : QColor(0x2a, 0x3a, 0x4a));
    fill.setColorAt(1, pressed ? kAccent : QColor(0x18, 0x22, 0x2d));
    p.setPen(QPen(pressed ? kLit : QColor(0x45, 0x5a, 0x70), 2.5));
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setPen(QPen(kLine, size.width() * 0.09, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = disc.center();
    // The horizontal stroke is common to both signs and the vertical one is added for plus. With a
    // 72 pixel button each arm is about 16 long and the pen about 6.5 wide.
    const qreal arm = size.width() * 0.22;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    if (up)
        p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

// The car pop-up's channel icons on a round badge of the channel's colour.
void channelBadge(QPainter &p, const QSize &size, const QColor &colour)
{
    // One colour yields both parts: the rim is 1.4 times as bright and the fill is the brightness
    // divided by 1.8, dark enough for a light symbol. The disc is filled, so callers paint it
    // before their symbol.
    const QRectF disc(2, 2, size.width() - 4, size.height() - 4);
    p.setPen(QPen(colour.lighter(140), 2));
    p.setBrush(colour.darker(180));
    p.drawEllipse(disc);
}

// The speaker works in a square inset by a tenth on each side, 57.6 wide in a 72 pixel picture, to
// stay within the round badge. Muting changes the badge to red as well as swapping the arcs for
// the cross.
void plainVolume(QPainter &p, const QSize &size, bool mute)
{
    channelBadge(p, size, mute ? QColor(0xc0, 0x40, 0x40) : kAccent);
    const QRectF r(size.width() * 0.1, size.height() * 0.1, size.width() * 0.8, size.height() * 0.8);
    speaker(p, r, kLine);
    if (mute)
        muteCross(p, r, QColor(0xff, 0x8a, 0x8a));
    else
        soundWaves(p, r, kLit);
}

void naviVolume(QPainter &p, const QSize &size)
{
    const QColor green(0x3c, 0xb3, 0x71);
    channelBadge(p, size, green);
    // Both axes are measured in widths, which assumes a square picture. The same holds for the
    // other channel symbols below.
    const qreal w = size.width();
    QPainterPath arrow;
    arrow.moveTo(w * 0.50, w * 0.18);
    arrow.lineTo(w * 0.76, w * 0.80);
    // The notch: the lower edge rises from 0.80 at the wing tips to 0.64 in the middle, which
    // gives the arrow its tail.
    arrow.lineTo(w * 0.50, w * 0.64);
    arrow.lineTo(w * 0.24, w * 0.80);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawPath(arrow);
}

void micVolume(QPainter &p, const QSize &size)
{
    channelBadge(p, size, QColor(0xd6, 0x8a, 0x1f));
    const qreal w = size.width();
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawRoundedRect(QRectF(w * 0.40, w * 0.18, w * 0.20, w * 0.38), w * 0.10, w * 0.10);
    p.setPen(QPen(kLine, w * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 200 to 340 degrees the arc passes 270, the lowest point, so it forms a cup open at the
    // top. Its box ends at 0.28 + 0.38 = 0.66, where the stem begins.
    p.drawArc(QRectF(w * 0.30, w * 0.28, w * 0.40, w * 0.38), 200 * 16, 140 * 16);
    p.drawLine(QPointF(w * 0.50, w * 0.66), QPointF(w * 0.50, w * 0.80));
    p.drawLine(QPointF(w * 0.38, w * 0.80), QPointF(w * 0.62, w * 0.80));
}

void callVolume(QPainter &p, const QSize &size)
{
    channelBadge(p, size, QColor(0x2e, 0xa0, 0x4a));
    const qreal w = size.width();
    // A handset, tilted: the grip bent like "(" with the ear and mouth
    // pieces across its ends.
    p.save();
    // With the origin in the middle the rotation turns the handset about its own centre, and the
    // shapes below use offsets from there. A negative angle turns it counterclockwise on the
    // screen.
    p.translate(w / 2, w / 2);
    p.rotate(-40);
    p.setPen(QPen(kLine, w * 0.10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal r = w * 0.22;
    // The circle's centre lies 0.6 r to the right, so this left-hand part of it runs close to the
    // origin. Its ends come out about 0.2 w above and below the middle, under the two pieces that
    // cover 0.17 w to 0.30 w.
    p.drawArc(QRectF(-r * 0.4, -r, 2 * r, 2 * r), 115 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawRoundedRect(QRectF(-w * 0.12, -w * 0.30, w * 0.20, w * 0.13), w * 0.05, w * 0.05);
    p.drawRoundedRect(QRectF(-w * 0.12, w * 0.17, w * 0.20, w * 0.13), w * 0.05, w * 0.05);
    p.restore();
}

void mediaVolume(QPainter &p, const QSize &size)
{
    channelBadge(p, size, QColor(0x9b, 0x59, 0xd0));
    const qreal w = size.width();
    // Two beamed quavers.
    p.setPen(QPen(kLine, w * 0.06));
    p.drawLine(QPointF(w * 0.40, w * 0.30), QPointF(w * 0.40, w * 0.66));
    p.drawLine(QPointF(w * 0.66, w * 0.24), QPointF(w * 0.66, w * 0.60));
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    // The beam is painted after the stems and hides their upper ends. Its sides at 0.37 and 0.69
    // match the stems' outer edges: 0.40 and 0.66, each with half a pen width of 0.03.
    QPainterPath beam;
    beam.moveTo(w * 0.37, w * 0.26);
    beam.lineTo(w * 0.69, w * 0.18);
    beam.lineTo(w * 0.69, w * 0.28);
    beam.lineTo(w * 0.37, w * 0.36);
    beam.closeSubpath();
    p.drawPath(beam);
    // Each head ends flush with the right edge of its stem: 0.34 + 0.09 = 0.43 = 0.40 + 0.03, and
    // likewise 0.69 for the second.
    p.drawEllipse(QPointF(w * 0.34, w * 0.68), w * 0.09, w * 0.07);
    p.drawEllipse(QPointF(w * 0.60, w * 0.62), w * 0.09, w * 0.07);
}

// A sun with eight rays: the backlight.
void sunGlyph(QPainter &p, const QPointF &centre, const QColor &colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 7, 7);
    for (int i = 0; i < 8; ++i) {
        // setAngle() turns the line about its start and keeps its length of 17. The point at 12/17
        // is therefore 12 from the centre, and each ray is drawn from 12 to 17, clear of the disc
        // of radius 7. These are fixed pixel sizes, so a caller that needs another size scales the
        // painter.
        QLineF ray(centre, centre + QPointF(17, 0));
        ray.setAngle(i * 45);
        const QPointF inner = ray.pointAt(12.0 / 17.0);
        p.drawLine(inner, ray.p2());
    }
}

// A screen with a half-dark disc: the picture settings.
void pictureGlyph(QPainter &p, const QPointF &centre, const QColor &colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(centre.x() - 17, centre.y() - 13, 34, 24), 3, 3);
    p.drawLine(QPointF(centre.x() - 7, centre.y() + 16), QPointF(centre.x() + 7, centre.y() + 16));
    // The disc is centred one pixel above the given centre, which is the middle of the frame: that
    // runs from 13 above to 11 below.
    const QRectF disc(centre.x() - 7, centre.y() - 8, 14, 14);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(disc);
    p.setBrush(colour);
    // The pie starts at twelve o'clock and sweeps 180 degrees counterclockwise, so the left half
    // is filled.
    p.drawPie(disc, 90 * 16, 180 * 16);
}


// The key-learning buttons (drawn at 124 x 64, stretched over each button):
// a translucent plate, so that a learned key's green shows through, lit
// while pressed or checked; the keys without a text carry a glyph.
void keyPlate(QPainter &p, const QSize &size, bool lit)
{
    // An unlit plate has alpha 150 and lets about 40 per cent of what lies behind it through; a
    // lit one has 230 and lets through about 10 per cent.
    const QRectF plate(2, 2, size.width() - 4, size.height() - 4);
    QLinearGradient fill(0, 0, 0, size.height());
    if (lit) {
        fill.setColorAt(0, QColor(0x3a, 0xa8, 0xf0, 230));
        fill.setColorAt(1, QColor(0x1f, 0x6f, 0xb0, 230));
    } else {
        fill.setColorAt(0, QColor(0x40, 0x4e, 0x5c, 150));
        fill.setColorAt(1, QColor(0x20, 0x2a, 0x34, 150));
    }
    p.setPen(QPen(lit ? kLit : QColor(0x6b, 0x78, 0x86, 200), 2));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 8, 8);
}

// Draws an equilateral triangle around c with its corners at distance r. The angle is where the
// first corner points, counterclockwise: 0 is right, 90 up, 180 left and 270 down. It leaves no
// pen and a kLine brush behind, so a caller that goes on with strokes sets its pen again.
void triangle(QPainter &p, const QPointF &c, qreal r, qreal angle)
{
    QPainterPath path;
    for (int i = 0; i < 3; ++i) {
        QLineF ray(c, c + QPointF(r, 0));
        ray.setAngle(angle + i * 120);
        if (i == 0)
            path.moveTo(ray.p2());
        else
            path.lineTo(ray.p2());
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawPath(path);
}

// The handset of callVolume() with its place, size, tilt and colour left to the caller. w is the
// unit of its proportions, not its drawn width; the end pieces reach 0.30 w from c along the grip.
// The saved state keeps the move and rotation from affecting later drawing.
void handset(QPainter &p, const QPointF &c, qreal w, qreal angle, const QColor &colour)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.setPen(QPen(colour, w * 0.10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal r = w * 0.22;
    p.drawArc(QRectF(-r * 0.4, -r, 2 * r, 2 * r), 115 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(-w * 0.12, -w * 0.30, w * 0.20, w * 0.13), w * 0.05, w * 0.05);
    p.drawRoundedRect(QRectF(-w * 0.12, w * 0.17, w * 0.20, w * 0.13), w * 0.05, w * 0.05);
    p.restore();
}

void powerSign(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    p.setPen(QPen(colour, r * 0.22, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120 * 16, -300 * 16);
    p.drawLine(QPointF(c.x(), c.y() - r * 1.15), QPointF(c.x(), c.y() - r * 0.1));
}

// Picks the drawing by the key's name, the same text main() puts into the file name. A name
// without a branch here draws nothing and leaves the plate blank, so a new key needs an entry in
// both places.
void keyGlyph(QPainter &p, const QSize &size, const QString &name)
{
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // For a 124 x 64 button g is about 39.7, and the box starts near (42, 12). Measuring by the
    // height keeps the glyphs undistorted on the wide plate.
    const qreal g = size.height() * 0.62;   // the glyph's square
    const QRectF box(c.x() - g / 2, c.y() - g / 2, g, g);
    // Kept in a variable because speaker() and triangle() switch the pen off; branches that draw
    // strokes after them set it again.
    const QPen line(kLine, g * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    p.setPen(line);
    if (name == QLatin1String("home")) {
        QPainterPath house;
        house.moveTo(box.left() + g * 0.08, box.top() + g * 0.48);
        house.lineTo(c.x(), box.top() + g * 0.08);
        house.lineTo(box.right() - g * 0.08, box.top() + g * 0.48);
        // Starts a separate stroke for the walls. A lineTo here would draw a line across the house
        // from the right end of the roof.
        house.moveTo(box.left() + g * 0.2, box.top() + g * 0.4);
        house.lineTo(box.left() + g * 0.2, box.bottom() - g * 0.06);
        house.lineTo(box.right() - g * 0.2, box.bottom() - g * 0.06);
        house.lineTo(box.right() - g * 0.2, box.top() + g * 0.4);
        p.drawPath(house);
    } else if (name == QLatin1String("back")) {
        QPainterPath turn;
        turn.moveTo(box.left() + g * 0.2, box.top() + g * 0.35);
        turn.lineTo(box.left() + g * 0.62, box.top() + g * 0.35);
        // The sweep of -180 goes clockwise from the top of the circle to its bottom, from height
        // 0.35 to 0.35 + 0.46 = 0.81. The next line leaves from there to the left, which completes
        // the U-turn.
        turn.arcTo(QRectF(box.left() + g * 0.4, box.top() + g * 0.35, g * 0.46, g * 0.46), 90, -180);
        turn.lineTo(box.left() + g * 0.3, box.top() + g * 0.81);
        p.drawPath(turn);
        triangle(p, QPointF(box.left() + g * 0.2, box.top() + g * 0.35), g * 0.16, 180);
    } else if (name == QLatin1String("mode")) {
        p.drawArc(box.adjusted(g * 0.12, g * 0.12, -g * 0.12, -g * 0.12), 30 * 16, 150 * 16);
        p.drawArc(box.adjusted(g * 0.12, g * 0.12, -g * 0.12, -g * 0.12), 210 * 16, 150 * 16);
        // The arcs above run counterclockwise and end at 180 and 360 degrees. The heads sit on
        // those ends and point the way the arcs travel, down on the left and up on the right.
        triangle(p, QPointF(box.left() + g * 0.12, c.y() - g * 0.02), g * 0.14, 270);
        triangle(p, QPointF(box.right() - g * 0.12, c.y() + g * 0.02), g * 0.14, 90);
    } else if (name == QLatin1String("volup") || name == QLatin1String("voldown")
               || name == QLatin1String("mute")) {
        // Moved left by a fifth of the glyph so that the speaker makes room for the sign or cross
        // on its right.
        const QRectF left(box.left() - g * 0.2, box.top(), g, g);
        speaker(p, left, kLine);
        if (name == QLatin1String("mute")) {
            muteCross(p, left, QColor(0xff, 0x8a, 0x8a));
        } else {
            p.setPen(line);
            // Volume up and down share the horizontal stroke, and only up adds the vertical one.
            // The sign's centre lies just outside the box, which the wide plate has room for.
            const QPointF m(box.right() + g * 0.05, c.y());
            p.drawLine(m - QPointF(g * 0.16, 0), m + QPointF(g * 0.16, 0));
            if (name == QLatin1String("volup"))
                p.drawLine(m - QPointF(0, g * 0.16), m + QPointF(0, g * 0.16));
        }
    } else if (name == QLatin1String("mic")) {
        p.setPen(Qt::NoPen);
        p.setBrush(kLine);
        p.drawRoundedRect(QRectF(c.x() - g * 0.12, box.top(), g * 0.24, g * 0.55), g * 0.12, g * 0.12);
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - g * 0.26, box.top() + g * 0.12, g * 0.52, g * 0.55), 200 * 16, 140 * 16);
        p.drawLine(QPointF(c.x(), box.top() + g * 0.68), QPointF(c.x(), box.bottom() - g * 0.08));
        p.drawLine(QPointF(c.x() - g * 0.16, box.bottom() - g * 0.08), QPointF(c.x() + g * 0.16, box.bottom() - g * 0.08));
    } else if (name == QLatin1String("prev") || name == QLatin1String("next")) {
        const bool next = name == QLatin1String("next");
        // One set of offsets serves both keys. For next, the triangles sit at -0.18 and +0.12 and
        // the bar at +0.38, just past the second tip at 0.12 + 0.24 = 0.36; for prev every sign
        // flips.
        const qreal dir = next ? 1 : -1;
        triangle(p, QPointF(c.x() - dir * g * 0.18, c.y()), g * 0.24, next ? 0 : 180);
        triangle(p, QPointF(c.x() + dir * g * 0.12, c.y()), g * 0.24, next ? 0 : 180);
        p.setPen(line);
        const qreal x = c.x() + dir * g * 0.38;
        p.drawLine(QPointF(x, c.y() - g * 0.22), QPointF(x, c.y() + g * 0.22));
    } else if (name == QLatin1String("playpause")) {
        triangle(p, QPointF(c.x() - g * 0.2, c.y()), g * 0.26, 0);
        p.setPen(line);
        for (qreal x : { c.x() + g * 0.18, c.x() + g * 0.36 })
            p.drawLine(QPointF(x, c.y() - g * 0.22), QPointF(x, c.y() + g * 0.22));
    } else if (name == QLatin1String("call")) {
        // Call and hang-up use the same shape and differ in colour and by a quarter turn, -40
        // against -130 degrees.
        handset(p, c, g * 1.1, -40, QColor(0x3c, 0xd0, 0x70));
    } else if (name == QLatin1String("hangup")) {
        handset(p, c, g * 1.1, -130, QColor(0xf0, 0x50, 0x50));
    } else if (name == QLatin1String("up")) {
        triangle(p, c, g * 0.36, 90);
    } else if (name == QLatin1String("down")) {
        triangle(p, c, g * 0.36, 270);
    } else if (name == QLatin1String("left")) {
        triangle(p, c, g * 0.36, 180);
    } else if (name == QLatin1String("right")) {
        triangle(p, c, g * 0.36, 0);
    } else if (name == QLatin1String("enter")) {
        QPainterPath arrow;
        arrow.moveTo(box.right() - g * 0.15, box.top() + g * 0.15);
        arrow.lineTo(box.right() - g * 0.15, c.y() + g * 0.12);
        arrow.lineTo(box.left() + g * 0.3, c.y() + g * 0.12);
        p.drawPath(arrow);
        triangle(p, QPointF(box.left() + g * 0.22, c.y() + g * 0.12), g * 0.17, 180);
    } else if (name == QLatin1String("mutepower")) {
        powerSign(p, c, g * 0.34, QColor(0xf0, 0x9a, 0x3a));
    } else if (name == QLatin1String("daynight")) {
        // A sun on the left, a crescent moon on the right.
        p.save();
        // The sun has fixed pixel sizes, so the painter is scaled instead: with g near 39.7 the
        // factor is about 0.76, and the reach of 18.5, pen included, becomes about 14. Moving
        // before scaling keeps the offset in unscaled pixels.
        p.translate(c.x() - g * 0.32, c.y());
        p.scale(g / 52.0, g / 52.0);
        sunGlyph(p, QPointF(0, 0), QColor(0xff, 0xd0, 0x50));
        p.restore();
        QPainterPath moon;
        moon.addEllipse(QPointF(c.x() + g * 0.36, c.y()), g * 0.3, g * 0.3);
        QPainterPath bite;
        // The circle cut out is slightly smaller and shifted to the upper right, so the crescent
        // that remains is thickest at the lower left.
        bite.addEllipse(QPointF(c.x() + g * 0.5, c.y() - g * 0.1), g * 0.26, g * 0.26);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0xd6, 0xff));
        p.drawPath(moon.subtracted(bite));
    } else if (name == QLatin1String("blcpower")) {
        p.save();
        p.translate(c);
        // The sun stands alone here and is drawn larger than in the day and night glyph: the
        // factor is about 0.99, and its reach of 18.5 still fits within half the glyph's square.
        p.scale(g / 40.0, g / 40.0);
        sunGlyph(p, QPointF(0, 0), QColor(0xff, 0xd0, 0x50));
        p.restore();
    }
}

// An empty name gives the bare plate. The plate comes first because the glyph lies on top of it.
void keyButtonImage(QPainter &p, const QSize &size, const QString &name, bool lit)
{
    keyPlate(p, size, lit);
    if (!name.isEmpty())
        keyGlyph(p, size, name);
}

// The MCU setup page's bit buttons (48 x 48): an empty box, or a lit box
// with a tick.
void bitBox(QPainter &p, const QSize &size, bool checked)
{
    // For 48 x 48 the box covers 6 to 42, and the tick below runs through about (14, 25), (21, 32)
    // and (34, 17).
    const QRectF box(6, 6, size.width() - 12, size.height() - 12);
    p.setPen(QPen(checked ? kLit : kDim, 3));
    p.setBrush(checked ? QBrush(kAccent) : QBrush(QColor(0x20, 0x2a, 0x34, 160)));
    p.drawRoundedRect(box, 6, 6);
    if (!checked)
        return;
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

} // namespace

// Exits with 0 when everything was written, 1 when a picture or the list could not be written, and
// 2 when the output folder was not given. A failed picture does not stop the run; the rest are
// still drawn.
int main(int argc, char **argv)
{
    // The platform plugin is chosen while QGuiApplication is constructed, so this has to be set
    // before. The offscreen plugin lets the painter run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("setting-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    // Functions that already match the Draw signature are passed as they are; those with an extra
    // state flag are wrapped in a lambda that fixes it.
    sheet.paint(QStringLiteral("images/xuanzhong.png"), QSize(260, 72), selectedRow);
    sheet.paint(QStringLiteral("images/qiehuan_eq.png"), QSize(65, 180),
                [](QPainter &p, const QSize &size) { tabToggle(p, size, false); });
    sheet.paint(QStringLiteral("images/qiehuan_shengchang.png"), QSize(65, 180),
                [](QPainter &p, const QSize &size) { tabToggle(p, size, true); });
    // The display page's toggle: backlight above, picture below.
    sheet.paint(QStringLiteral("images/qiehuan_beiguang.png"), QSize(65, 180),
                [](QPainter &p, const QSize &size) { railToggle(p, size, false, sunGlyph, pictureGlyph); });
    sheet.paint(QStringLiteral("images/qiehuan_xianshi.png"), QSize(65, 180),
                [](QPainter &p, const QSize &size) { railToggle(p, size, true, sunGlyph, pictureGlyph); });
    sheet.paint(QStringLiteral("images/quyudi.png"), QSize(236, 277), carField);
    sheet.paint(QStringLiteral("images/zone.png"), QSize(30, 30), marker);

    const QSize top(72, 84);
    const QSize button(72, 72);
    sheet.paint(QStringLiteral("images/top_sound_n.png"), top,
                [](QPainter &p, const QSize &size) { topIcon(p, size, false); });
    sheet.paint(QStringLiteral("images/top_mute_h.png"), top,
                [](QPainter &p, const QSize &size) { topIcon(p, size, true); });
    for (const bool up : { false, true }) {
        for (const bool pressed : { false, true }) {
            // The normal state has no suffix, which gives names such as voldown.png and
            // volup_h.png, unlike the key buttons below, which use _n and _h.
            const QString name = QStringLiteral("images/vol%1%2.png")
                                         .arg(up ? QStringLiteral("up") : QStringLiteral("down"),
                                              pressed ? QStringLiteral("_h") : QString());
            sheet.paint(name, button, [up, pressed](QPainter &p, const QSize &size) {
                volumeButton(p, size, up, pressed);
            });
        }
    }
    sheet.paint(QStringLiteral("commonimgs/normalvol.png"), button,
                [](QPainter &p, const QSize &size) { plainVolume(p, size, false); });
    sheet.paint(QStringLiteral("commonimgs/normalvolmute.png"), button,
                [](QPainter &p, const QSize &size) { plainVolume(p, size, true); });
    sheet.paint(QStringLiteral("commonimgs/navivol.png"), button, naviVolume);
    sheet.paint(QStringLiteral("commonimgs/micvol.png"), button, micVolume);
    sheet.paint(QStringLiteral("commonimgs/callvol.png"), button, callVolume);
    sheet.paint(QStringLiteral("commonimgs/mediavol.png"), button, mediaVolume);

    // The key-learning window's buttons: the plain pair and one pair per key
    // without a text.
    const QSize keyButton(124, 64);
    // Two states with one plain plate and twenty keys each make 42 pictures, with names such as
    // images/fklearn/home_n.png.
    for (const bool lit : { false, true }) {
        const QString state = lit ? QStringLiteral("_h") : QStringLiteral("_n");
        sheet.paint(QStringLiteral("images/btm%1.png").arg(state), keyButton,
                    [lit](QPainter &p, const QSize &size) { keyButtonImage(p, size, QString(), lit); });
        for (const char *key : { "home", "back", "mode", "volup", "voldown", "mute", "mic", "prev",
                                 "playpause", "next", "call", "hangup", "up", "down", "left", "right",
                                 "enter", "mutepower", "blcpower", "daynight" }) {
            const QString name = QLatin1String(key);
            sheet.paint(QStringLiteral("images/fklearn/%1%2.png").arg(name, state), keyButton,
                        [name, lit](QPainter &p, const QSize &size) { keyButtonImage(p, size, name, lit); });
        }
    }
    sheet.paint(QStringLiteral("images/unchecked.png"), QSize(48, 48),
                [](QPainter &p, const QSize &size) { bitBox(p, size, false); });
    sheet.paint(QStringLiteral("images/checked.png"), QSize(48, 48),
                [](QPainter &p, const QSize &size) { bitBox(p, size, true); });
    // With the prefix "/" the listed relative paths become the resource names, such as
    // ":/images/zone.png". The last argument leaves compression to rcc.
    return sheet.finish(QStringLiteral("Setting.qrc"), QStringLiteral("/"), false) ? 0 : 1;
}
