// Draws the radio window's pictures as PNG files and the tunerix.qrc that
// lists them (prefix ":/tunerix/"; the PTY dialog's scroll bar under
// ":/images/"):
//   tunerix-painter OUTPUT_DIR
// Each at the size it is shown at on an 800x480 screen, on a transparent
// ground; "_n" is the normal look, "_h" the pressed (or checked) one.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kInk(0xf2, 0xf2, 0xf2);
const QColor kLit(0xff, 0x8c, 0x1a);
const QColor kDim(0x9a, 0xa3, 0xad);

IconSheet *g_sheet = nullptr;

using Glyph = std::function<void(QPainter &)>;

// A round button of 57 x 57 with a chevron, pointing left or right.
void stepButton(QPainter &p, bool right, bool pressed)
{
    p.setPen(QPen(pressed ? kLit : kDim, 2.5));
    p.setBrush(pressed ? QColor(0xff, 0x8c, 0x1a, 90) : QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(3, 3, 51, 51));
    p.setPen(QPen(pressed ? QColor(Qt::white) : kInk, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal dir = right ? 1 : -1;
    QPolygonF chevron;
    chevron << QPointF(28.5 - 5 * dir, 17) << QPointF(28.5 + 7 * dir, 28.5) << QPointF(28.5 - 5 * dir, 40);
    p.drawPolyline(chevron);
}

// A bottom-bar button of 82 x 68: a glyph drawn in a 40 x 40 box in the
// middle; pressed, it sits on an orange plate.
void barButton(const QString &name, const Glyph &glyph)
{
    for (int pressed = 0; pressed < 2; ++pressed) {
        g_sheet->paint(QStringLiteral("%1_%2.png").arg(name, pressed ? QStringLiteral("h") : QStringLiteral("n")),
                       QSize(82, 68), [&glyph, pressed](QPainter &p, const QSize &) {
                           if (pressed) {
                               QLinearGradient plate(0, 4, 0, 64);
                               plate.setColorAt(0, QColor(0xff, 0xb3, 0x47, 200));
                               plate.setColorAt(1, QColor(0xe8, 0x6a, 0x00, 200));
                               p.setPen(Qt::NoPen);
                               p.setBrush(plate);
                               p.drawRoundedRect(QRectF(4, 4, 74, 60), 10, 10);
                           }
                           p.translate(21, 14);
                           p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                           p.setBrush(Qt::NoBrush);
                           glyph(p);
                       });
    }
}

void text(QPainter &p, const QRectF &box, const QString &s, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, s);
}

// Browse (station search): a magnifier over a wave.
void browse(QPainter &p)
{
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.drawLine(QPointF(25, 25), QPointF(36, 36));
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    wave.moveTo(9, 16);
    wave.cubicTo(12, 8, 14, 8, 16, 16);
    wave.cubicTo(18, 24, 20, 24, 23, 16);
    p.drawPath(wave);
}

// Band: a mast with radio waves and the word.
void band(QPainter &p)
{
    p.drawLine(QPointF(20, 12), QPointF(20, 26));
    p.drawArc(QRectF(12, 4, 16, 16), 30 * 16, 120 * 16);
    p.drawArc(QRectF(6, -2, 28, 28), 35 * 16, 110 * 16);
    p.setPen(kInk);
    text(p, QRectF(-6, 24, 52, 18), QStringLiteral("BAND"), 14);
}

// Previous and next station: a double triangle against a bar.
void skip(QPainter &p, bool next)
{
    if (next) {
        p.translate(40, 0);
        p.scale(-1, 1);
    }
    p.setBrush(kInk);
    QPolygonF a, b;
    a << QPointF(20, 9) << QPointF(20, 31) << QPointF(7, 20);
    b << QPointF(34, 9) << QPointF(34, 31) << QPointF(21, 20);
    p.drawPolygon(a);
    p.drawPolygon(b);
    p.drawLine(QPointF(5, 9), QPointF(5, 31));
}

// Local reception: a short mast with close waves and "LOC".
void local(QPainter &p)
{
    p.drawLine(QPointF(20, 6), QPointF(20, 24));
    p.drawLine(QPointF(14, 24), QPointF(26, 24));
    p.drawArc(QRectF(13, 3, 14, 14), -60 * 16, 120 * 16);
    p.drawArc(QRectF(13, 3, 14, 14), 120 * 16, 120 * 16);
    p.setPen(kInk);
    text(p, QRectF(-6, 24, 52, 18), QStringLiteral("LOC"), 14);
}

// Stereo: two interlocked rings and "ST".
void stereo(QPainter &p)
{
    p.drawEllipse(QRectF(3, 4, 20, 20));
    p.drawEllipse(QRectF(17, 4, 20, 20));
    p.setPen(kInk);
    text(p, QRectF(-6, 24, 52, 18), QStringLiteral("ST"), 14);
}

// Equaliser: three sliders at different heights.
void equaliser(QPainter &p)
{
    const qreal knobs[3] = { 26, 12, 20 };
    for (int i = 0; i < 3; ++i) {
        const qreal x = 8 + 12 * i;
        p.drawLine(QPointF(x, 4), QPointF(x, 36));
        p.save();
        p.setBrush(kLit);
        p.setPen(QPen(kInk, 2.0));
        p.drawRoundedRect(QRectF(x - 5, knobs[i] - 3, 10, 6), 2, 2);
        p.restore();
    }
}

// The slider's scale, 680 x 36: a tick every step of the range, longer at
// every fifth; stretched to the slider's width.
void scale(QPainter &p, const QSize &size)
{
    const int ticks = 40;
    const qreal left = 2, right = size.width() - 2;
    for (int i = 0; i <= ticks; ++i) {
        const qreal x = left + (right - left) * i / ticks;
        const bool major = i % 5 == 0;
        p.setPen(QPen(major ? kInk : kDim, major ? 2.0 : 1.5));
        p.drawLine(QPointF(x, major ? 6 : 14), QPointF(x, 26));
    }
    p.setPen(QPen(kDim, 1.5));
    p.drawLine(QPointF(left, 30), QPointF(right, 30));
}

// The stereo indicator, 42 x 26.
void stereoIcon(QPainter &p)
{
    p.setPen(QPen(kLit, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 3, 20, 20));
    p.drawEllipse(QRectF(18, 3, 20, 20));
}

// The RDS side panel's ground, 55 x 174: a dark tab against the left edge
// with a thin light rim and dividers between its three buttons.
void rdsPanel(QPainter &p, const QSize &size)
{
    QPainterPath tab;
    const QRectF r(-12, 1, size.width() + 11, size.height() - 2);
    tab.addRoundedRect(r, 12, 12);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0x10, 0x16, 0x20, 230));
    fill.setColorAt(1, QColor(0x25, 0x30, 0x40, 230));
    p.setPen(QPen(QColor(0x70, 0x7c, 0x8a), 1.5));
    p.setBrush(fill);
    p.drawPath(tab);
    p.setPen(QPen(QColor(0x55, 0x60, 0x6c), 1.0));
    for (int i = 1; i < 3; ++i) {
        const qreal y = size.height() * i / 3.0;
        p.drawLine(QPointF(6, y), QPointF(size.width() - 8, y));
    }
}

// The preset button of a "Car-T909" product, 186 x 50.
void presetPlate(QPainter &p, const QSize &size, bool lit)
{
    const QRectF r(1.5, 1.5, size.width() - 3, size.height() - 3);
    QLinearGradient fill(0, 0, 0, size.height());
    if (lit) {
        fill.setColorAt(0, QColor(0x6a, 0x3a, 0x10));
        fill.setColorAt(1, QColor(0x30, 0x18, 0x05));
    } else {
        fill.setColorAt(0, QColor(0x3a, 0x44, 0x52));
        fill.setColorAt(1, QColor(0x15, 0x1a, 0x22));
    }
    p.setPen(QPen(lit ? kLit : QColor(0x6d, 0x78, 0x86), lit ? 3.0 : 2.0));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0));
    p.drawLine(QPointF(12, 5), QPointF(size.width() - 12, 5));
}

// The PTY dialog's scroll bar, 40 px wide: the handle and the two arrow
// buttons; pressed, they light up orange.
void scrollHandle(QPainter &p, const QSize &size, bool pressed)
{
    p.setPen(QPen(pressed ? kLit : kDim, 1.5));
    p.setBrush(pressed ? QColor(0xff, 0x8c, 0x1a, 160) : QColor(0x3a, 0x44, 0x52));
    p.drawRoundedRect(QRectF(4, 2, size.width() - 8, size.height() - 4), 8, 8);
    p.setPen(QPen(pressed ? QColor(Qt::white) : kInk, 2.0));
    for (int i = -1; i <= 1; ++i) {
        const qreal y = size.height() / 2.0 + 6 * i;
        p.drawLine(QPointF(13, y), QPointF(size.width() - 13, y));
    }
}

void scrollArrow(QPainter &p, const QSize &size, bool up, bool pressed)
{
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? QColor(0xff, 0x8c, 0x1a, 160) : QColor(0x2a, 0x30, 0x3a));
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 6, 6);
    p.setBrush(pressed ? QColor(Qt::white) : kInk);
    const qreal cx = size.width() / 2.0, cy = size.height() / 2.0;
    const qreal dir = up ? -1 : 1;
    QPolygonF arrow;
    arrow << QPointF(cx - 10, cy - 5 * dir) << QPointF(cx + 10, cy - 5 * dir) << QPointF(cx, cy + 7 * dir);
    p.drawPolygon(arrow);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("tunerix-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    g_sheet = &sheet;

    for (int pressed = 0; pressed < 2; ++pressed) {
        const QString look = pressed ? QStringLiteral("h") : QStringLiteral("n");
        sheet.paint(QStringLiteral("left_%1.png").arg(look), QSize(57, 57),
                    [pressed](QPainter &p, const QSize &) { stepButton(p, false, pressed); });
        sheet.paint(QStringLiteral("right_%1.png").arg(look), QSize(57, 57),
                    [pressed](QPainter &p, const QSize &) { stepButton(p, true, pressed); });
        sheet.paint(QStringLiteral("btn_anniu_%1.png").arg(look), QSize(186, 50),
                    [pressed](QPainter &p, const QSize &size) { presetPlate(p, size, pressed); });
    }
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QString look = pressed ? QStringLiteral("h") : QStringLiteral("n");
        const QString root = QStringLiteral("/");
        sheet.paint(QStringLiteral("images/slider_%1.png").arg(look), QSize(40, 60),
                    [pressed](QPainter &p, const QSize &size) { scrollHandle(p, size, pressed); }, root);
        sheet.paint(QStringLiteral("images/hd_shang_%1.png").arg(look), QSize(40, 40),
                    [pressed](QPainter &p, const QSize &size) { scrollArrow(p, size, true, pressed); }, root);
        sheet.paint(QStringLiteral("images/hd_xia_%1.png").arg(look), QSize(40, 40),
                    [pressed](QPainter &p, const QSize &size) { scrollArrow(p, size, false, pressed); }, root);
    }
    barButton(QStringLiteral("btn_liulan"), browse);
    barButton(QStringLiteral("btn_band"), band);
    barButton(QStringLiteral("btn_shangyiqu"), [](QPainter &p) { skip(p, false); });
    barButton(QStringLiteral("btn_xiayiqu"), [](QPainter &p) { skip(p, true); });
    barButton(QStringLiteral("btn_loc"), local);
    barButton(QStringLiteral("btn_litisheng"), stereo);
    barButton(QStringLiteral("btn_eq"), equaliser);
    sheet.paint(QStringLiteral("kedu.png"), QSize(680, 36), scale);
    sheet.paint(QStringLiteral("litiicon.png"), QSize(42, 26), [](QPainter &p, const QSize &) { stereoIcon(p); });
    sheet.paint(QStringLiteral("taaf_di.png"), QSize(55, 174), rdsPanel);

    return sheet.finish(QStringLiteral("tunerix.qrc"), QStringLiteral("/tunerix"), false) ? 0 : 1;
}
