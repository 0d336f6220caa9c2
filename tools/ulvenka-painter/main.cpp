// Draws the pictures of the Ulvenka electric vehicle's windows as image
// files and the ulvenka.qrc that lists them:
//   ulvenka-painter OUTPUT_DIR
// Under ":/launcher/": the status window's backgrounds (1024 x 600 JPEG,
// one per CAN sub-type look: bk_carstatus, bk_carstatus2 .. 4), the
// dashboard window's two instrument styles, plain and chosen, in two sets
// (yibiao1_*, yibiao2_*, yibiao1_2_*, yibiao2_2_*, 413 x 226) and the
// energy-recovery window's speed scale with each of its five stops lit
// (40km-h .. 80km-h, 330 x 60). Under ":/images/": the face of a chosen
// push button (btnsel). None of these names is used by another bundle
// under the same prefixes.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kBlue(37, 85, 224);
const QColor kLine(0xd8, 0xde, 0xe6);
const QColor kDim(0x5a, 0x64, 0x70);

QPen pen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A dark ground, a car seen from the side along the bottom and a battery
// gauge in the middle, lit in the look's accent colour.
void statusBackground(QPainter &p, const QSize &s, const QColor &accent)
{
    QLinearGradient ground(0, 0, 0, s.height());
    ground.setColorAt(0, QColor(0x10, 0x14, 0x1c));
    ground.setColorAt(1, QColor(0x04, 0x06, 0x0a));
    p.fillRect(QRect(QPoint(0, 0), s), ground);
    QRadialGradient glow(QPointF(s.width() / 2.0, s.height() * 0.55), s.width() * 0.35);
    QColor halo = accent;
    halo.setAlpha(70);
    glow.setColorAt(0, halo);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(QRect(QPoint(0, 0), s), glow);

    // The car: body, roof and wheels.
    const qreal w = s.width();
    const qreal base = s.height() - 60;
    QPainterPath body;
    body.moveTo(w * 0.30, base);
    body.lineTo(w * 0.28, base - 40);
    body.cubicTo(w * 0.33, base - 60, w * 0.38, base - 62, w * 0.42, base - 64);
    body.cubicTo(w * 0.46, base - 100, w * 0.56, base - 102, w * 0.60, base - 66);
    body.cubicTo(w * 0.66, base - 60, w * 0.71, base - 52, w * 0.72, base - 30);
    body.lineTo(w * 0.71, base);
    p.setPen(pen(accent.lighter(130), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setBrush(QColor(0x0c, 0x10, 0x16));
    for (qreal x : { w * 0.36, w * 0.64 })
        p.drawEllipse(QPointF(x, base), 22, 22);

    // The battery between the two columns of values.
    const QRectF cell(w / 2 - 40, s.height() * 0.30, 80, 150);
    p.setPen(pen(kLine, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cell, 10, 10);
    p.drawRoundedRect(QRectF(cell.center().x() - 16, cell.top() - 12, 32, 12), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(cell.left() + 10, cell.bottom() - 12 - (i + 1) * 32, cell.width() - 20, 26), 4, 4);
    // A bolt across the cells.
    QPainterPath bolt;
    bolt.moveTo(cell.center().x() + 8, cell.top() + 30);
    bolt.lineTo(cell.center().x() - 14, cell.center().y() + 8);
    bolt.lineTo(cell.center().x() + 2, cell.center().y() + 8);
    bolt.lineTo(cell.center().x() - 8, cell.bottom() - 26);
    bolt.lineTo(cell.center().x() + 16, cell.center().y() - 8);
    bolt.lineTo(cell.center().x(), cell.center().y() - 8);
    bolt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bolt);
}

// A card with an instrument cluster: classic is two round dials, fashion
// one wide digital band; the chosen card has a lit frame.
void instrumentCard(QPainter &p, const QSize &s, bool fashion, bool chosen, const QColor &accent)
{
    const QRectF card(6, 6, s.width() - 12, s.height() - 12);
    p.setPen(chosen ? pen(accent, 6) : pen(kDim, 2));
    p.setBrush(QColor(0x14, 0x18, 0x20));
    p.drawRoundedRect(card, 16, 16);
    const QColor ink = chosen ? Qt::white : kLine;
    if (!fashion) {
        for (qreal cx : { card.left() + card.width() * 0.28, card.left() + card.width() * 0.72 }) {
            const QPointF c(cx, card.center().y());
            const qreal r = card.height() * 0.36;
            p.setPen(pen(ink, 4));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -40 * 16, 260 * 16);
            for (int i = 0; i <= 8; ++i) {
                const qreal a = (220.0 - i * 32.5) * M_PI / 180.0;
                p.drawLine(c + QPointF(std::cos(a), -std::sin(a)) * r * 0.82,
                           c + QPointF(std::cos(a), -std::sin(a)) * r * 0.95);
            }
            p.setPen(pen(accent, 5));
            p.drawLine(c, c + QPointF(std::cos(2.3), -std::sin(2.3)) * r * 0.75);
        }
    } else {
        const QRectF band(card.left() + 30, card.center().y() - 46, card.width() - 60, 92);
        p.setPen(pen(ink, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(band, 46, 46);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            QColor bar = i < 9 ? accent : kDim;
            p.setBrush(bar);
            const qreal x = band.left() + 40 + i * (band.width() - 80) / 14.0;
            const qreal h = 16 + i * 3.5;
            p.drawRoundedRect(QRectF(x, band.bottom() - 14 - h, 14, h), 3, 3);
        }
    }
}

// The economy speed scale: five stops, those up to the chosen one lit.
void speedScale(QPainter &p, const QSize &s, int chosen)
{
    const qreal step = s.width() / 5.0;
    const qreal y = s.height() / 2.0;
    p.setPen(pen(kDim, 6));
    p.drawLine(QPointF(step / 2, y), QPointF(s.width() - step / 2, y));
    p.setPen(pen(kBlue, 6));
    p.drawLine(QPointF(step / 2, y), QPointF(step / 2 + chosen * step, y));
    for (int i = 0; i < 5; ++i) {
        const QPointF c(step / 2 + i * step, y);
        p.setPen(Qt::NoPen);
        p.setBrush(i <= chosen ? kBlue : kDim);
        p.drawEllipse(c, 9, 9);
        if (i == chosen) {
            p.setPen(pen(Qt::white, 3));
            p.setBrush(kBlue);
            p.drawEllipse(c, 16, 16);
        }
    }
}

void chosenButton(QPainter &p, const QSize &s)
{
    QLinearGradient face(0, 0, 0, s.height());
    face.setColorAt(0, kBlue.lighter(130));
    face.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(2, 2, s.width() - 4, s.height() - 4), 10, 10);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("ulvenka-painter", argc, argv);
    if (!sheet.usable())
        return 2;

    const QSize screen(1024, 600);
    const struct { const char *name; QColor accent; } looks[] = {
        { "launcher/bk_carstatus.jpg", kBlue },
        { "launcher/bk_carstatus2.jpg", QColor(0x20, 0xb0, 0x70) },
        { "launcher/bk_carstatus3.jpg", QColor(0xe0, 0x90, 0x20) },
        { "launcher/bk_carstatus4.jpg", QColor(0x90, 0x50, 0xd0) },
    };
    for (const auto &look : looks) {
        const QColor accent = look.accent;
        sheet.paint(QLatin1String(look.name), screen,
                    [accent](QPainter &p, const QSize &s) { statusBackground(p, s, accent); });
    }

    const QSize card(413, 226);
    for (int set = 0; set < 2; ++set) {
        const QColor accent = set == 0 ? kBlue : QColor(0x20, 0xb0, 0x70);
        for (int style = 1; style <= 2; ++style) {
            for (bool chosen : { false, true }) {
                const QString name = QStringLiteral("launcher/yibiao%1_%2%3.png")
                        .arg(style).arg(set == 0 ? QString() : QStringLiteral("2_"))
                        .arg(chosen ? QLatin1Char('h') : QLatin1Char('n'));
                sheet.paint(name, card, [=](QPainter &p, const QSize &s) {
                    instrumentCard(p, s, style == 2, chosen, accent);
                });
            }
        }
    }

    for (int i = 0; i < 5; ++i) {
        sheet.paint(QStringLiteral("launcher/%1km-h.png").arg(40 + 10 * i), QSize(330, 60),
                    [i](QPainter &p, const QSize &s) { speedScale(p, s, i); });
    }
    sheet.paint(QStringLiteral("images/btnsel.png"), QSize(120, 60), chosenButton);
    return sheet.finish(QStringLiteral("ulvenka.qrc"), QStringLiteral("/"), false) ? 0 : 1;
}
