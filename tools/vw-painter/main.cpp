// Draws the pictures of the Volkswagen vehicle-function pages as PNG files
// and the vwsettings.qrc that lists them:
//   vw-painter OUTPUT_DIR
// Under ":/dazhong/set/": the main menu's row icons (48 x 48), the
// drop-down mark of choice and slider rows, and the chooser's check box in
// its two states (42 x 42). Under ":/images/": the pages' switch in its two
// states, the scroll bar's step arrows (29 x 29, normal and pressed) and the
// information window's trip arrows (68 x 68). Under ":/dazhong/main/": the
// information window's button face.
// The names under ":/images/" differ from every other bundle's there.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The rows are light: icons and marks in a dark slate.
const QColor kLine(0x3a, 0x4a, 0x5c);
// This is the lit, checked and pressed colour of the switch, the check box and the arrows.
// checkBox() repeats its red, green and blue values for the translucent fill, so a new accent has
// to be entered there too.
const QColor kAccent(0xff, 0x88, 0x00);
const QColor kDim(0x6b, 0x78, 0x86);

// Round caps and joins run half a pen width past a line's end points, which closes the corners
// where separately drawn lines meet.
QPen pen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void dropDown(QPainter &p, const QSize &s)
{
    // The points are fractions of the size, so the mark scales with the picture. At the 32 x 32
    // that main() asks for they are (8, 12.16), (16, 19.84) and (24, 12.16).
    QPainterPath path;
    path.moveTo(s.width() * 0.25, s.height() * 0.38);
    path.lineTo(s.width() * 0.5, s.height() * 0.62);
    path.lineTo(s.width() * 0.75, s.height() * 0.38);
    p.setPen(pen(kLine, 3));
    p.drawPath(path);
}

void checkBox(QPainter &p, const QSize &s, bool checked)
{
    // The margin leaves room for the outline, which is centred on the box's edge. A 42 x 42
    // picture gives a box from 4 to 38, and the pen of 3 reaches 1.5 further out.
    const QRectF box(4, 4, s.width() - 8, s.height() - 8);
    p.setPen(pen(checked ? kAccent : kLine, 3));
    p.setBrush(checked ? QColor(0xff, 0x88, 0x00, 60) : Qt::transparent);
    p.drawRoundedRect(box, 5, 5);
    if (!checked)
        return;
    // The tick is placed relative to the box, not the picture. With the 34-wide box it runs from
    // (10.8, 21.68) through (18.28, 29.16) to (31.2, 13.52).
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
    tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.28);
    p.setPen(pen(QColor(0xff, 0xd0, 0x40), 4));
    p.drawPath(tick);
}

// A rounded switch: the knob on the right and lit when on.
void toggle(QPainter &p, const QSize &s, bool on)
{
    // At 72 x 40 the rail is 68 x 24 with its corner at (2, 8). Rounding by half its height, 12,
    // turns the ends into half circles.
    const QRectF rail(2, s.height() * 0.2, s.width() - 4, s.height() * 0.6);
    p.setPen(pen(on ? kAccent : kDim, 2));
    p.setBrush(on ? kAccent : QColor(0x40, 0x48, 0x50));
    p.drawRoundedRect(rail, rail.height() / 2, rail.height() / 2);
    // The knob keeps a gap of 3 to the rail on its sides, above and below. With the rail 24 high
    // the radius is 9, and the centre lies at x = 58 when on and at x = 14 when off.
    const qreal r = rail.height() / 2 - 3;
    const QPointF centre(on ? rail.right() - r - 3 : rail.left() + r + 3, rail.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, r, r);
}

// Step arrow of the scroll bar: up or down, lit while pressed.
void arrow(QPainter &p, const QSize &s, bool up, bool pressed)
{
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath path;
    // 0.32 and 0.68 add up to 1, so swapping them mirrors the triangle about the middle and both
    // directions stay the same size. At 29 x 29 the upward tip is at (14.5, 9.28) and its base at
    // y = 19.72.
    path.moveTo(w * 0.2, up ? h * 0.68 : h * 0.32);
    path.lineTo(w * 0.5, up ? h * 0.32 : h * 0.68);
    path.lineTo(w * 0.8, up ? h * 0.68 : h * 0.32);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? kAccent : Qt::white);
    p.drawPath(path);
}

// Row icons of the main menu, drawn in a 48 x 48 box.
void escIcon(QPainter &p, const QSize &)
{
    // A car body with two skid lines below: stability control.
    p.setPen(pen(kLine, 3));
    // This and the other row icons use fixed coordinates and ignore the size they are given, so a
    // different icon size in main() would not scale them.
    QPainterPath car;
    car.moveTo(8, 26);
    car.lineTo(14, 16);
    car.lineTo(34, 16);
    car.lineTo(40, 26);
    car.closeSubpath();
    p.drawPath(car);
    p.drawLine(QPointF(10, 34), QPointF(20, 42));
    p.drawLine(QPointF(38, 34), QPointF(28, 42));
}

void tyreIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 4));
    p.drawEllipse(QPointF(24, 24), 17, 17);
    p.setPen(pen(kLine, 2));
    p.drawEllipse(QPointF(24, 24), 7, 7);
    // Five spokes stand 72 degrees apart, starting at three o'clock. They end at radius 14, where
    // their round caps just meet the tyre, whose pen of 4 on radius 17 covers 15 to 19.
    for (int i = 0; i < 5; ++i) {
        const qreal a = i * 2 * M_PI / 5;
        p.drawLine(QPointF(24 + 7 * std::cos(a), 24 + 7 * std::sin(a)),
                   QPointF(24 + 14 * std::cos(a), 24 + 14 * std::sin(a)));
    }
}

void assistIcon(QPainter &p, const QSize &)
{
    // A steering wheel.
    p.setPen(pen(kLine, 3));
    p.drawEllipse(QPointF(24, 24), 17, 17);
    p.drawEllipse(QPointF(24, 24), 4, 4);
    // The spokes run from the hub's edge, 4 from the centre, to the rim, 17 from it: left, right
    // and down, with none going up.
    p.drawLine(QPointF(7, 24), QPointF(20, 24));
    p.drawLine(QPointF(28, 24), QPointF(41, 24));
    p.drawLine(QPointF(24, 28), QPointF(24, 41));
}

void parkingIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    p.drawRoundedRect(QRectF(8, 8, 32, 32), 6, 6);
    QPainterPath letter;
    letter.moveTo(19, 34);
    letter.lineTo(19, 14);
    letter.lineTo(26, 14);
    // The arc starts at the top of its rectangle, (26, 14), which is where the path already
    // stands, so no extra joining line appears. The negative sweep goes clockwise through (31, 19)
    // to (26, 24), and the next line leads back to the stem.
    letter.arcTo(QRectF(21, 14, 10, 10), 90, -180);
    letter.lineTo(19, 24);
    p.drawPath(letter);
}

void lampIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    // QPainter counts these angles in sixteenths of a degree, counter-clockwise from three
    // o'clock. From 90 over 180 degrees gives the left half of the ellipse, with its flat side at
    // x = 21 facing the beams.
    p.drawChord(QRectF(8, 12, 26, 24), 90 * 16, 180 * 16);
    p.drawLine(QPointF(21, 12), QPointF(21, 36));
    for (int y : { 14, 24, 34 })
        p.drawLine(QPointF(28, y), QPointF(42, y));
}

void wiperIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    // The sweep runs from 20 to 160 degrees, so it is symmetrical about the top. The blade starts
    // at the pivot (24, 40) and stops inside the arc.
    p.drawArc(QRectF(6, 10, 36, 40), 20 * 16, 140 * 16);
    p.drawLine(QPointF(24, 40), QPointF(12, 18));
    p.setBrush(kLine);
    p.drawEllipse(QPointF(24, 40), 2.5, 2.5);
}

void doorIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    QPainterPath door;
    door.moveTo(12, 40);
    door.lineTo(12, 14);
    door.lineTo(22, 8);
    door.lineTo(38, 8);
    door.lineTo(38, 40);
    door.closeSubpath();
    p.drawPath(door);
    p.drawLine(QPointF(28, 26), QPointF(34, 26));
}

void displayIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    p.drawRoundedRect(QRectF(6, 10, 36, 26), 4, 4);
    p.drawLine(QPointF(18, 42), QPointF(30, 42));
    // The curve is three separate lines that share their end points, and the pen's round caps hide
    // the joints.
    p.setPen(pen(kAccent, 3));
    p.drawLine(QPointF(12, 28), QPointF(20, 20));
    p.drawLine(QPointF(20, 20), QPointF(26, 25));
    p.drawLine(QPointF(26, 25), QPointF(36, 16));
}

void serviceIcon(QPainter &p, const QSize &)
{
    // A wrench.
    p.setPen(pen(kLine, 5));
    p.drawLine(QPointF(14, 36), QPointF(30, 20));
    p.setPen(pen(kLine, 3));
    // The jaw covers -60 to 210 degrees around (34, 16) and stays open from 210 to 300. The handle
    // comes in through that gap, from the lower left at 225 degrees.
    p.drawArc(QRectF(26, 8, 16, 16), -60 * 16, 270 * 16);
}

void unitsIcon(QPainter &p, const QSize &)
{
    p.setPen(pen(kLine, 3));
    p.drawRect(QRectF(6, 18, 36, 14));
    // The marks stand at 12, 18, 24, 30 and 36. Multiples of 12 get the long mark down to 26, the
    // others stop at 23. The limit leaves out 42, which is the ruler's right edge.
    for (int x = 12; x < 42; x += 6)
        p.drawLine(QPointF(x, 18), QPointF(x, x % 12 == 0 ? 26 : 23));
}

void factoryIcon(QPainter &p, const QSize &)
{
    // A circular arrow: back to the start.
    p.setPen(pen(kLine, 3));
    // The arc leaves a gap of 80 degrees at the right. Its start at 60 degrees, about (31.5, 11),
    // lies beside the arrow head drawn next.
    p.drawArc(QRectF(9, 9, 30, 30), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(31, 6);
    head.lineTo(33, 14);
    head.lineTo(25, 15);
    p.drawPath(head);
}

// The trip memory's arrows (68 x 68), white, orange when pressed.
void sideArrow(QPainter &p, const QSize &s, bool left, bool pressed)
{
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath path;
    // Each pair of x fractions adds up to 1, so left and right are mirror images. At 68 x 68 the
    // left tip is at x = 21.76 and the right one at 46.24.
    path.moveTo(left ? w * 0.62 : w * 0.38, h * 0.22);
    path.lineTo(left ? w * 0.32 : w * 0.68, h * 0.5);
    path.lineTo(left ? w * 0.62 : w * 0.38, h * 0.78);
    p.setPen(pen(pressed ? kAccent : Qt::white, 7));
    p.drawPath(path);
}

// The face of the information window's bottom buttons (98 x 59).
void buttonFace(QPainter &p, const QSize &s)
{
    p.setPen(pen(QColor(0x55, 0x55, 0x55), 2));
    QLinearGradient fill(0, 0, 0, s.height());
    fill.setColorAt(0, QColor(0x4a, 0x4f, 0x55));
    fill.setColorAt(1, QColor(0x1d, 0x20, 0x24));
    p.setBrush(fill);
    // The inset of 1 is half the pen's width, so the border fills the outermost 2 pixels without
    // being cut off at the picture's edge.
    p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 8, 8);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs this attribute set before the application object exists.
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    // The constructor below reads this variable to choose its platform plugin, so it must be set
    // first. With "offscreen" the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The sheet gets the arguments after QGuiApplication has taken out the options that Qt itself
    // understands.
    IconSheet sheet("vw-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    const QSize icon(48, 48);
    // The table holds plain function pointers, so a new row icon needs the same signature,
    // including the size that these icons leave unused.
    const struct {
        const char *name;
        void (*draw)(QPainter &, const QSize &);
    } icons[] = {
        { "ESC.png", escIcon },           { "luntai.png", tyreIcon },        { "fuzhuxitong-.png", assistIcon },
        { "zhuche.png", parkingIcon },    { "chedeng.png", lampIcon },       { "guashuiqi.png", wiperIcon },
        { "kaiguan.png", doorIcon },      { "duogongneng-.png", displayIcon }, { "baoyang.png", serviceIcon },
        { "danwei.png", unitsIcon },      { "chuchangshezhi.png", factoryIcon },
    };
    for (const auto &entry : icons)
        sheet.paint(QStringLiteral("dazhong/set/") + QLatin1String(entry.name), icon, entry.draw);
    sheet.paint(QStringLiteral("dazhong/set/xiala.png"), QSize(32, 32), dropDown);
    // The paint callback takes only a painter and a size, so small lambdas supply the state here
    // and below.
    sheet.paint(QStringLiteral("dazhong/set/xuanzekuang.png"), QSize(42, 42),
                [](QPainter &p, const QSize &s) { checkBox(p, s, false); });
    sheet.paint(QStringLiteral("dazhong/set/duigou.png"), QSize(42, 42),
                [](QPainter &p, const QSize &s) { checkBox(p, s, true); });
    sheet.paint(QStringLiteral("images/off.png"), QSize(72, 40), [](QPainter &p, const QSize &s) { toggle(p, s, false); });
    sheet.paint(QStringLiteral("images/on.png"), QSize(72, 40), [](QPainter &p, const QSize &s) { toggle(p, s, true); });
    for (bool pressed : { false, true }) {
        // "_n" marks the normal picture and "_h" the pressed one, giving for example
        // images/hd_shang_n.png.
        const QString suffix = pressed ? QStringLiteral("_h.png") : QStringLiteral("_n.png");
        sheet.paint(QStringLiteral("images/hd_shang") + suffix, QSize(29, 29),
                    [pressed](QPainter &p, const QSize &s) { arrow(p, s, true, pressed); });
        sheet.paint(QStringLiteral("images/hd_xia") + suffix, QSize(29, 29),
                    [pressed](QPainter &p, const QSize &s) { arrow(p, s, false, pressed); });
    }
    for (bool pressed : { false, true }) {
        const QString suffix = pressed ? QStringLiteral("_h.png") : QStringLiteral("_n.png");
        sheet.paint(QStringLiteral("images/left") + suffix, QSize(68, 68),
                    [pressed](QPainter &p, const QSize &s) { sideArrow(p, s, true, pressed); });
        sheet.paint(QStringLiteral("images/right") + suffix, QSize(68, 68),
                    [pressed](QPainter &p, const QSize &s) { sideArrow(p, s, false, pressed); });
    }
    sheet.paint(QStringLiteral("dazhong/main/shezhi_d.png"), QSize(98, 59), buttonFace);
    // This comes after the last paint() so that the resource list can cover the whole set. A false
    // result becomes exit code 1, while 2 means that the sheet was not usable.
    return sheet.finish(QStringLiteral("vwsettings.qrc"), QStringLiteral("/"), false) ? 0 : 1;
}
