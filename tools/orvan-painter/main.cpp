// Draws the pictures of the profile bundle "Orvan-L5.rcc" as PNG files and
// the Orvan-L5.qrc that lists them under ":/resources/xbs_honda/":
//   orvan-painter OUTPUT_DIR
// cameraview_n.png / _h.png: the camera-view button (160x160), normal and
// pressed. mode/mode_<app>_h.png / _n.png: the mode-select icons (120x120),
// light on a dark tile (_h, normal) and dark on the strip's white selection
// (_n, selected).

#include "IconSheet.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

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
    p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
    const QColor ink = pressed ? kAccent : kLight;
    p.setPen(QPen(ink, w * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w * 0.27, h * 0.37, w * 0.46, h * 0.30), w * 0.04, w * 0.04);
    p.drawRect(QRectF(w * 0.40, h * 0.31, w * 0.14, h * 0.06));
    p.drawEllipse(QPointF(w * 0.5, h * 0.52), w * 0.09, w * 0.09);
}

enum Glyph { Music, Bluetooth, Phone, Video, Mirror, Radio };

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
    font.setPixelSize(int(w * 0.14));
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(0, w * 0.66, w, w * 0.26), Qt::AlignCenter, label);
}

struct ModeIcon {
    const char *name;
    Glyph glyph;
    const char *label;
};

const ModeIcon kModeIcons[] = {
    { "music", Music, "Music" },     { "bt", Bluetooth, "BT" },         { "carplay", Phone, "CarPlay" },
    { "carlife", Phone, "CarLife" }, { "video", Video, "Video" },       { "mirroring", Mirror, "Mirror" },
    { "aauto", Phone, "Auto" },      { "radio", Radio, "Radio" },
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("orvan-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    sheet.paint(QStringLiteral("cameraview_n.png"), QSize(160, 160),
                [](QPainter &p, const QSize &s) { drawCameraButton(p, s, false); });
    sheet.paint(QStringLiteral("cameraview_h.png"), QSize(160, 160),
                [](QPainter &p, const QSize &s) { drawCameraButton(p, s, true); });
    for (const ModeIcon &icon : kModeIcons) {
        for (bool selected : { false, true }) {
            const QString name = QStringLiteral("mode/mode_%1_%2.png")
                                         .arg(QLatin1String(icon.name), QLatin1String(selected ? "n" : "h"));
            sheet.paint(name, QSize(120, 120), [&icon, selected](QPainter &p, const QSize &s) {
                drawModeIcon(p, s, icon.glyph, QString::fromLatin1(icon.label), selected);
            });
        }
    }
    return sheet.finish(QStringLiteral("Orvan-L5.qrc"), QStringLiteral("/resources/xbs_honda"), false) ? 0 : 1;
}
