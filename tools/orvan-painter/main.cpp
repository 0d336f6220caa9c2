// Draws the pictures of the profile bundle "Orvan-L5.rcc" as PNG files and
// the Orvan-L5.qrc that lists them under ":/resources/xbs_honda/":
//   orvan-painter OUTPUT_DIR
// cameraview_n.png / _h.png: the camera-view button (160x160), normal and
// pressed. mode/mode_<app>_h.png / _n.png: the mode-select icons (120x120),
// light on a dark tile (_h, normal) and dark on the strip's white selection
// (_n, selected).
// The radio panel: background.png (1024x600), the buttons' normal and
// pressed pictures at their button's size, the knob (movknobex_normal.png,
// movknob_pressed.png, 276x276) and the pointer drawn turned over it while
// held (pan_pointer_pressed.png).

#include "IconSheet.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// kLight and kDark are the inks for dark and white grounds; kAccent marks whatever is pressed or
// held, including the knob's pointer.
const QColor kLight(0xf2, 0xf2, 0xf2);
const QColor kDark(0x22, 0x22, 0x22);
const QColor kAccent(0xff, 0x88, 0x00);

// A camera body with its lens, centred, for the camera-view button.
void drawCameraButton(QPainter &p, const QSize &s, bool pressed)
{
    const qreal w = s.width();
    const qreal h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, pressed ? 220 : 160));
    // All measures are fractions of the picture size, so the drawing scales. At 160 the disc runs
    // from 12.8 to 147.2.
    p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
    const QColor ink = pressed ? kAccent : kLight;
    p.setPen(QPen(ink, w * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w * 0.27, h * 0.37, w * 0.46, h * 0.30), w * 0.04, w * 0.04);
    // The finder's bottom, 0.31 + 0.06 = 0.37, meets the top of the body; the lens centre at 0.52
    // is the middle of the body's 0.37 to 0.67.
    p.drawRect(QRectF(w * 0.40, h * 0.31, w * 0.14, h * 0.06));
    p.drawEllipse(QPointF(w * 0.5, h * 0.52), w * 0.09, w * 0.09);
}

// An unscoped enum, so its names share the namespace with those of PanelGlyph and must not clash
// with them.
enum Glyph { Music, Bluetooth, Phone, Video, Mirror, Radio };

// Glyphs are laid out in a unit square, with (0, 0) at the top left of r and (1, 1) at the bottom
// right. Only the width of r sets the scale, for y too, so r has to be square. Pen and brush are
// set here and left changed for the caller.
void drawGlyph(QPainter &p, const QRectF &r, Glyph glyph, const QColor &ink)
{
    const qreal u = r.width();
    auto at = [&r, u](qreal x, qreal y) { return QPointF(r.left() + u * x, r.top() + u * y); };
    p.setPen(QPen(ink, u * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Music:
        p.drawLine(at(0.42, 0.70), at(0.42, 0.20));
        p.drawLine(at(0.42, 0.20), at(0.72, 0.30));
        p.setBrush(ink);
        p.drawEllipse(at(0.33, 0.72), u * 0.10, u * 0.08);
        break;
    case Bluetooth: {
        QPainterPath path;
        // One unbroken stroke: down across to the right, in to the foot of the stem, up the stem,
        // out to the right and back down to the left. It relies on the empty brush, since a brush
        // would fill the open shape.
        path.moveTo(at(0.30, 0.32));
        path.lineTo(at(0.68, 0.66));
        path.lineTo(at(0.50, 0.84));
        path.lineTo(at(0.50, 0.16));
        path.lineTo(at(0.68, 0.34));
        path.lineTo(at(0.30, 0.68));
        p.drawPath(path);
        break;
    }
    case Phone:
        p.drawRoundedRect(QRectF(at(0.32, 0.14), at(0.68, 0.86)), u * 0.06, u * 0.06);
        p.drawLine(at(0.45, 0.76), at(0.55, 0.76));
        break;
    case Video: {
        p.drawRoundedRect(QRectF(at(0.16, 0.26), at(0.84, 0.74)), u * 0.06, u * 0.06);
        QPainterPath play;
        play.moveTo(at(0.44, 0.38));
        play.lineTo(at(0.62, 0.50));
        play.lineTo(at(0.44, 0.62));
        play.closeSubpath();
        // The brush is set only after the frame is drawn, so the frame stays an outline and just
        // the play mark is solid.
        p.setBrush(ink);
        p.drawPath(play);
        break;
    }
    case Mirror:
        p.drawRoundedRect(QRectF(at(0.12, 0.24), at(0.62, 0.64)), u * 0.04, u * 0.04);
        p.drawRoundedRect(QRectF(at(0.60, 0.40), at(0.86, 0.82)), u * 0.04, u * 0.04);
        break;
    case Radio:
        p.drawRoundedRect(QRectF(at(0.14, 0.36), at(0.86, 0.80)), u * 0.06, u * 0.06);
        p.drawLine(at(0.26, 0.34), at(0.70, 0.16));
        p.drawEllipse(at(0.64, 0.58), u * 0.10, u * 0.10);
        p.drawLine(at(0.24, 0.52), at(0.44, 0.52));
        p.drawLine(at(0.24, 0.64), at(0.44, 0.64));
        break;
    }
}

// An icon: the glyph in the upper part, the label under it.
void drawModeIcon(QPainter &p, const QSize &s, Glyph glyph, const QString &label, bool selected)
{
    const QColor ink = selected ? kDark : kLight;
    // Only the width is used, for heights too, so the layout expects a square picture. From the
    // top, the glyph takes 0.06 to 0.62 and the label 0.66 to 0.92, which keeps them apart.
    const qreal w = s.width();
    // The normal icon brings its own dark tile, so it reads on any strip;
    // the selected one lies on the strip's white selection.
    if (!selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2a, 0x34, 0x42));
        p.drawRoundedRect(QRectF(w * 0.03, w * 0.03, w * 0.94, w * 0.94), w * 0.10, w * 0.10);
    }
    drawGlyph(p, QRectF(w * 0.22, w * 0.06, w * 0.56, w * 0.56), glyph, ink);
    QFont font;
    // The cast rounds down: at 120 wide, 16.8 becomes 16 pixels.
    font.setPixelSize(int(w * 0.14));
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, w * 0.66, w, w * 0.26), Qt::AlignCenter, label);
}

// name becomes part of the file name, while label is the text painted on the icon, so a label can
// change without renaming a picture.
struct ModeIcon {
    const char *name;
    Glyph glyph;
    const char *label;
};

// carplay, carlife and aauto share the phone glyph, so only the label tells them apart. A new row
// yields two more pictures without further code.
const ModeIcon kModeIcons[] = {
    { "music", Music, "Music" },     { "bt", Bluetooth, "BT" },         { "carplay", Phone, "CarPlay" },
    { "carlife", Phone, "CarLife" }, { "video", Video, "Video" },       { "mirroring", Mirror, "Mirror" },
    { "aauto", Phone, "Auto" },      { "radio", Radio, "Radio" },
};


// ------------------------------------------------------------ radio panel

const QColor kPanelKey(0x33, 0x3b, 0x46);
const QColor kPanelKeyDown(0x1b, 0x20, 0x27);
const QColor kPanelEdge(0x5a, 0x66, 0x75);

void drawPanelBackground(QPainter &p, const QSize &s)
{
    QLinearGradient fill(0, 0, 0, s.height());
    fill.setColorAt(0, QColor(0x1c, 0x22, 0x2a));
    fill.setColorAt(1, QColor(0x0b, 0x0e, 0x12));
    p.fillRect(QRect(QPoint(0, 0), s), fill);
    p.setPen(QPen(QColor(0x2c, 0x34, 0x3e), 2));
    // The two rules lie 107 from the top and bottom and stop 34 short of the sides: at 1024 x 600
    // they are at y = 107 and y = 493, from x = 34 to 990.
    p.drawLine(QPointF(34, 107), QPointF(s.width() - 34, 107));
    p.drawLine(QPointF(34, s.height() - 107), QPointF(s.width() - 34, s.height() - 107));
}

// A key: a rounded tile, darker and with an accent edge while pressed.
void drawPanelKey(QPainter &p, const QSize &s, bool pressed)
{
    // The inset of 3 leaves room for the 2 wide edge, whose outer side stays 2 pixels inside the
    // picture, so it is not cut off.
    const QRectF r(3, 3, s.width() - 6, s.height() - 6);
    QLinearGradient fill(0, 0, 0, s.height());
    // A resting key runs from a lighter top to its base colour; a pressed one starts dark and gets
    // darker still.
    fill.setColorAt(0, pressed ? kPanelKeyDown : kPanelKey.lighter(115));
    fill.setColorAt(1, pressed ? kPanelKeyDown.darker(120) : kPanelKey);
    p.setPen(QPen(pressed ? kAccent : kPanelEdge, 2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
}

void drawKeyLabel(QPainter &p, const QSize &s, const QString &label, bool pressed)
{
    QFont font;
    // A third of the height, held between 14 and 30 pixels. An 82 high key gets 27, since the
    // division is an integer one.
    font.setPixelSize(qMax(14, qMin(s.height() / 3, 30)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(pressed ? kAccent : kLight);
    p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, label);
}

enum PanelGlyph { GlyphLight, GlyphPower, GlyphHome, GlyphPrev, GlyphNext, GlyphBack, GlyphMenu };

// Unlike drawGlyph, coordinates here count from the centre of s, with negative y above it. The
// unit is 0.42 of the shorter side, so a wide key does not stretch its glyph: 147 x 112 gives
// 47.04.
void drawPanelGlyph(QPainter &p, const QSize &s, PanelGlyph glyph, bool pressed)
{
    const QColor ink = pressed ? kAccent : kLight;
    const qreal u = qMin(s.width(), s.height()) * 0.42;
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    p.setPen(QPen(ink, u * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto at = [&c, u](qreal x, qreal y) { return QPointF(c.x() + u * x, c.y() + u * y); };
    switch (glyph) {
    case GlyphLight:
        p.drawEllipse(c, u * 0.32, u * 0.32);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * 3.1415926 / 4;
            // Eight rays, 45 degrees apart. They start at 0.5, outside the circle's radius of
            // 0.32, so a gap remains between the two.
            p.drawLine(at(0.5 * std::cos(a), 0.5 * std::sin(a)), at(0.72 * std::cos(a), 0.72 * std::sin(a)));
        }
        break;
    case GlyphPower:
        p.drawArc(QRectF(at(-0.6, -0.55), at(0.6, 0.65)), 120 * 16, -240 * 16);
        p.drawLine(at(0, -0.75), at(0, 0.0));
        break;
    case GlyphHome: {
        QPainterPath house;
        house.moveTo(at(-0.65, -0.05));
        house.lineTo(at(0, -0.65));
        house.lineTo(at(0.65, -0.05));
        // This second moveTo lifts the pen: the roof is one stroke and the walls with the floor
        // another, starting a little below the roof line.
        house.moveTo(at(-0.45, -0.2));
        house.lineTo(at(-0.45, 0.6));
        house.lineTo(at(0.45, 0.6));
        house.lineTo(at(0.45, -0.2));
        p.drawPath(house);
        break;
    }
    case GlyphPrev:
    case GlyphNext: {
        // dir mirrors every x, so both keys share one drawing. For next, the triangles run from
        // -0.55 to -0.05 and from 0 to 0.5, with the bar at 0.62; for previous the signs flip.
        const qreal dir = glyph == GlyphNext ? 1 : -1;
        QPainterPath arrows;
        for (qreal x0 : { -0.55, 0.0 }) {
            arrows.moveTo(at(dir * x0, -0.4));
            arrows.lineTo(at(dir * (x0 + 0.5), 0));
            arrows.lineTo(at(dir * x0, 0.4));
            arrows.closeSubpath();
        }
        p.setBrush(ink);
        p.drawPath(arrows);
        p.drawLine(at(dir * 0.62, -0.4), at(dir * 0.62, 0.4));
        break;
    }
    case GlyphBack: {
        QPainterPath back;
        back.moveTo(at(0.55, 0.45));
        back.lineTo(at(0.55, 0.0));
        // The curve rounds the corner between the upright and the level stroke. The arrow head
        // follows as a separate stroke whose tip is the level stroke's end, (-0.55, -0.3).
        back.quadTo(at(0.55, -0.3), at(0.2, -0.3));
        back.lineTo(at(-0.55, -0.3));
        back.moveTo(at(-0.3, -0.55));
        back.lineTo(at(-0.55, -0.3));
        back.lineTo(at(-0.3, -0.05));
        p.drawPath(back);
        break;
    }
    case GlyphMenu:
        for (qreal y : { -0.4, 0.0, 0.4 })
            p.drawLine(at(-0.55, y), at(0.55, y));
        break;
    }
}

// The knob: a brushed metal disc in a dark ring; lit while held.
void drawKnob(QPainter &p, const QSize &s, bool pressed)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    // Leaves 4 pixels around the dark ring: 134 for the 276 wide picture. drawKnobPointer uses the
    // same centre and radius, so change both together or the pointer no longer fits the knob.
    const qreal r = s.width() / 2.0 - 4;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawEllipse(c, r, r);
    // The gradient's centre lies up and to the left of the knob's, which puts the highlight there
    // as if lit from that side.
    QRadialGradient metal(c - QPointF(r * 0.3, r * 0.35), r * 1.2);
    metal.setColorAt(0, pressed ? QColor(0x9a, 0xa4, 0xb0) : QColor(0x8a, 0x92, 0x9c));
    metal.setColorAt(1, pressed ? QColor(0x3a, 0x42, 0x4c) : QColor(0x2c, 0x31, 0x38));
    p.setBrush(metal);
    p.setPen(QPen(pressed ? kAccent : kPanelEdge, pressed ? 5 : 3));
    p.drawEllipse(c, r * 0.86, r * 0.86);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Without this the metal brush would still be set, and each ring would paint over the disc
    // instead of only outlining it.
    p.setBrush(Qt::NoBrush);
    for (qreal k : { 0.7, 0.55, 0.4 })
        p.drawEllipse(c, r * k, r * k);
    if (!pressed) {
        // The resting mark at the top; while held the pointer shows the turn.
        p.setPen(QPen(kLight, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.78), QPointF(c.x(), c.y() - r * 0.6));
    }
}

// Drawn pointing straight up, on the vertical line through the picture's centre, so that turning
// the picture about its centre keeps the pointer on the knob. The line spans 0.8 to 0.55 of the
// radius, and the dot sits further in at 0.45.
void drawKnobPointer(QPainter &p, const QSize &s)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    const qreal r = s.width() / 2.0 - 4;
    p.setPen(QPen(kAccent, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.8), QPointF(c.x(), c.y() - r * 0.55));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), 5, 5);
}

// normal and pressed are file names without ".png"; width and height are the size of both
// pictures. glyph is read only when label is null, so the text keys' GlyphMenu is a mere filler.
struct PanelKey {
    const char *normal;
    const char *pressed;
    int width;
    int height;
    const char *label;      // a text key, or null for a glyph
    PanelGlyph glyph;
};

// The names are written out in full because they follow no single pattern: the pressed picture of
// settings_normal is settings_down.
const PanelKey kPanelKeys[] = {
    { "disp_normal", "disp_pressed", 159, 82, "DISP", GlyphMenu },
    { "fm_normal", "fm_pressed", 159, 82, "FM", GlyphMenu },
    { "am_normal", "am_pressed", 159, 82, "AM", GlyphMenu },
    { "navi_normal", "navi_pressed", 159, 82, "NAVI", GlyphMenu },
    { "aux_normal", "aux_pressed", 159, 82, "AUX", GlyphMenu },
    { "settings_normal", "settings_down", 159, 82, "SETUP", GlyphMenu },
    { "one_normal", "one_pressed", 159, 82, "1", GlyphMenu },
    { "two_normal", "two_pressed", 159, 82, "2", GlyphMenu },
    { "three_normal", "three_pressed", 159, 82, "3", GlyphMenu },
    { "four_normal", "four_pressed", 159, 82, "4", GlyphMenu },
    { "five_normal", "five_pressed", 159, 82, "5", GlyphMenu },
    { "six_normal", "six_pressed", 159, 82, "6", GlyphMenu },
    { "light_normal", "light_pressed", 147, 112, nullptr, GlyphLight },
    { "power_small_normal", "power_small_pressed", 147, 147, nullptr, GlyphPower },
    { "home_normal", "home_pressed", 147, 118, nullptr, GlyphHome },
    { "prev_normal", "prev_pressed", 314, 153, nullptr, GlyphPrev },
    { "next_normal", "next_pressed", 314, 153, nullptr, GlyphNext },
    { "back_normal", "back_pressed", 314, 153, nullptr, GlyphBack },
    { "menu_normal", "menu_pressed", 314, 153, nullptr, GlyphMenu },
};

// The 2x2 block's glyphs sit in the corner away from the knob over it.
QSize glyphBox(const PanelKey &key)
{
    // A width of 314 is what marks a key of the 2x2 block here and in glyphOffset. Such a key gets
    // a 130 square to draw in; the others use their whole area, which centres the glyph.
    return key.width == 314 ? QSize(130, 130) : QSize(key.width, key.height);
}

// Moves the 130 square towards the key's outer corner, chosen by the start of the file name, so
// renaming one of these keys can move its glyph.
QPointF glyphOffset(const PanelKey &key)
{
    const QString name = QLatin1String(key.normal);
    if (key.width != 314)
        return QPointF(0, 0);
    // Both sides keep the same margin: the left box spans 10 to 140, and the right one 174 to 304
    // of 314.
    const qreal x = name.startsWith(QLatin1String("prev")) || name.startsWith(QLatin1String("back")) ? 10 : 174;
    // Previous and next are the upper row, with the box from 5 to 135; the lower row has it from
    // 18 to 148 of 153, again 5 from the outer edge.
    const qreal y = name.startsWith(QLatin1String("prev")) || name.startsWith(QLatin1String("next")) ? 5 : 18;
    return QPointF(x, y);
}

} // namespace

int main(int argc, char **argv)
{
    // This attribute and the platform variable take effect while the application object is
    // constructed, so both must be set before it.
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("orvan-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    // No paint call is checked on its own; the exit code rests on what finish() returns at the
    // end.
    sheet.paint(QStringLiteral("cameraview_n.png"), QSize(160, 160),
                [](QPainter &p, const QSize &s) { drawCameraButton(p, s, false); });
    sheet.paint(QStringLiteral("cameraview_h.png"), QSize(160, 160),
                [](QPainter &p, const QSize &s) { drawCameraButton(p, s, true); });
    for (const ModeIcon &icon : kModeIcons) {
        for (bool selected : { false, true }) {
            // Mind the suffixes: here "n" is the selected icon and "h" the normal one, whereas for
            // the camera button "h" is the pressed look.
            const QString name = QStringLiteral("mode/mode_%1_%2.png")
                                         .arg(QLatin1String(icon.name), QLatin1String(selected ? "n" : "h"));
            sheet.paint(name, QSize(120, 120), [&icon, selected](QPainter &p, const QSize &s) {
                drawModeIcon(p, s, icon.glyph, QString::fromLatin1(icon.label), selected);
            });
        }
    }
    sheet.paint(QStringLiteral("background.png"), QSize(1024, 600), drawPanelBackground);
    for (const PanelKey &key : kPanelKeys) {
        for (bool pressed : { false, true }) {
            const QString name = QStringLiteral("%1.png").arg(QLatin1String(pressed ? key.pressed : key.normal));
            sheet.paint(name, QSize(key.width, key.height), [&key, pressed](QPainter &p, const QSize &s) {
                // The tile goes first because it covers nearly the whole picture; a label or glyph
                // drawn before it would be hidden.
                drawPanelKey(p, s, pressed);
                if (key.label) {
                    drawKeyLabel(p, s, QString::fromLatin1(key.label), pressed);
                } else {
                    p.save();
                    // Shifts the small box into place before the glyph is centred in it. For
                    // next_normal the offset (174, 5) plus half of 130 puts the glyph's centre at
                    // (239, 70); for keys outside the block the shift is zero.
                    p.translate(glyphOffset(key));
                    drawPanelGlyph(p, glyphBox(key), key.glyph, pressed);
                    p.restore();
                }
            });
        }
    }
    sheet.paint(QStringLiteral("movknobex_normal.png"), QSize(276, 276),
                [](QPainter &p, const QSize &s) { drawKnob(p, s, false); });
    sheet.paint(QStringLiteral("movknob_pressed.png"), QSize(276, 276),
                [](QPainter &p, const QSize &s) { drawKnob(p, s, true); });
    sheet.paint(QStringLiteral("pan_pointer_pressed.png"), QSize(276, 276), drawKnobPointer);
    // Comes after every paint call, since the list is to name all the pictures. Exit code 1 means
    // finish() reported failure, 2 above means the sheet was not usable.
    return sheet.finish(QStringLiteral("Orvan-L5.qrc"), QStringLiteral("/resources/xbs_honda"), false) ? 0 : 1;
}
