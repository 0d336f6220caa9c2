// Draws the pictures of the Huida vehicle windows as PNG files and the
// huidazd.qrc that lists them under ":/huidazd/canimages/huida_zd/":
//   huida-painter OUTPUT_DIR
// Each at the size of the widget that shows it on an 800x480 screen (a
// style-sheet background is not scaled): the status panel, the value
// plates, the battery gauge at levels 0 to 10, the icon beside the plates,
// the alarm indicators (green and grey), the launcher icon (normal and
// highlighted), and the charging window's panel and its 13 steps.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kPanel(0x16, 0x22, 0x30);
const QColor kRim(0x4f, 0xc3, 0xff);
const QColor kGreen(0x2e, 0xc8, 0x5a);
const QColor kAmber(0xff, 0xb0, 0x20);
const QColor kRed(0xe8, 0x3a, 0x30);
const QColor kGrey(0x6b, 0x70, 0x78);

QPen pen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The speed panel: a dark rounded face with a dial arc above the speed
// text (at 240, 70) and a plain car outline below it.
void statusPanel(QPainter &p, const QSize &s)
{
    const QRectF face(2, 2, s.width() - 4, s.height() - 4);
    QLinearGradient ground(face.topLeft(), face.bottomLeft());
    ground.setColorAt(0, kPanel.lighter(130));
    ground.setColorAt(1, kPanel);
    p.setPen(pen(kRim.darker(180), 2));
    p.setBrush(ground);
    p.drawRoundedRect(face, 18, 18);

    const QRectF dial(180, 24, 230, 230);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kGrey, 8));
    p.drawArc(dial, 20 * 16, 140 * 16);
    p.setPen(pen(kRim, 8));
    p.drawArc(dial, 110 * 16, 50 * 16);
    p.setPen(pen(kRim.darker(150), 2));
    for (int i = 0; i <= 10; ++i) {
        p.save();
        p.translate(dial.center());
        p.rotate(-160 + i * 14);
        p.drawLine(QPointF(dial.width() / 2 - 22, 0), QPointF(dial.width() / 2 - 12, 0));
        p.restore();
    }

    // The car seen from the side.
    QPainterPath car;
    car.moveTo(170, 300);
    car.lineTo(190, 262);
    car.cubicTo(215, 250, 240, 222, 290, 218);
    car.lineTo(370, 218);
    car.cubicTo(410, 222, 430, 250, 460, 258);
    car.lineTo(470, 300);
    car.closeSubpath();
    p.setPen(pen(QColor(0xc8, 0xd2, 0xdc), 3));
    p.setBrush(QColor(0x24, 0x34, 0x46));
    p.drawPath(car);
    p.setBrush(kPanel);
    p.drawEllipse(QPointF(225, 302), 22, 22);
    p.drawEllipse(QPointF(415, 302), 22, 22);
    p.setPen(pen(kGreen, 3));
    p.drawLine(QPointF(300, 268), QPointF(340, 268));   // the battery under the floor
}

// A silver plate for black text.
void silverPlate(QPainter &p, const QSize &s)
{
    const QRectF plate(1, 1, s.width() - 2, s.height() - 2);
    QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
    metal.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    metal.setColorAt(0.5, QColor(0xc9, 0xce, 0xd4));
    metal.setColorAt(1, QColor(0xa8, 0xae, 0xb6));
    p.setPen(pen(QColor(0x80, 0x88, 0x90), 1));
    p.setBrush(metal);
    p.drawRoundedRect(plate, 6, 6);
}

// The gauge: a battery on its side with level of 10 bars lit, red at 1
// and 2, amber at 3 and 4, green above.
void batteryGauge(QPainter &p, const QSize &s, int level)
{
    const QRectF body(14, 30, s.width() - 46, s.height() - 60);
    const QRectF cap(body.right(), body.center().y() - 18, 14, 36);
    p.setPen(pen(QColor(0xe0, 0xe6, 0xec), 4));
    p.setBrush(QColor(0x10, 0x18, 0x20));
    p.drawRoundedRect(body, 10, 10);
    p.setBrush(QColor(0xe0, 0xe6, 0xec));
    p.drawRoundedRect(cap, 4, 4);
    const QColor lit = level <= 2 ? kRed : level <= 4 ? kAmber : kGreen;
    const qreal gap = 3;
    const QRectF inner = body.adjusted(8, 8, -8, -8);
    const qreal bar = (inner.width() - gap * 9) / 10;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        p.setBrush(i < level ? lit : QColor(0x2a, 0x32, 0x3c));
        p.drawRoundedRect(QRectF(inner.left() + i * (bar + gap), inner.top(), bar, inner.height()), 2, 2);
    }
}

// The small battery beside the value plates.
void leftIcon(QPainter &p, const QSize &s)
{
    const QRectF body(8, 8, s.width() - 16, s.height() - 12);
    p.setPen(pen(kRim, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 3, 3);
    p.setBrush(kRim);
    p.drawRect(QRectF(s.width() / 2.0 - 5, 3, 10, 5));
    QPainterPath bolt;
    bolt.moveTo(s.width() * 0.56, body.top() + 6);
    bolt.lineTo(s.width() * 0.36, body.center().y() + 2);
    bolt.lineTo(s.width() * 0.52, body.center().y() + 2);
    bolt.lineTo(s.width() * 0.44, body.bottom() - 6);
    bolt.lineTo(s.width() * 0.66, body.center().y() - 3);
    bolt.lineTo(s.width() * 0.5, body.center().y() - 3);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPath(bolt);
}

// An alarm indicator: a rounded lamp, green (no alarm) or grey (alarm).
void indicator(QPainter &p, const QSize &s, const QColor &colour)
{
    const QRectF lamp(6, 4, s.width() - 12, s.height() - 8);
    QLinearGradient glow(lamp.topLeft(), lamp.bottomLeft());
    glow.setColorAt(0, colour.lighter(140));
    glow.setColorAt(1, colour.darker(130));
    p.setPen(pen(colour.darker(170), 2));
    p.setBrush(glow);
    p.drawRoundedRect(lamp, lamp.height() / 2, lamp.height() / 2);
}

// The launcher's icon: a battery with an "i" on a tile.
void launcherIcon(QPainter &p, const QSize &s, bool highlighted)
{
    const QColor tile = highlighted ? QColor(0x1b, 0x8a, 0x4a) : QColor(0x22, 0xa8, 0x5c);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), s.height() * 0.2, s.height() * 0.2);
    const QRectF body(s.width() * 0.2, s.height() * 0.28, s.width() * 0.52, s.height() * 0.44);
    p.setPen(pen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(body.right(), body.center().y() - 4, 5, 8));
    p.drawPoint(QPointF(body.center().x(), body.top() + 7));
    p.drawLine(QPointF(body.center().x(), body.top() + 13), QPointF(body.center().x(), body.bottom() - 5));
}

// The charging panel: a dark face with a plug cable running to where the
// step picture sits (58, 180).
void chargingPanel(QPainter &p, const QSize &s)
{
    p.setPen(pen(kRim.darker(180), 2));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(2, 2, s.width() - 4, s.height() - 4), 18, 18);
    QPainterPath cable;
    cable.moveTo(s.width() - 60, 60);
    cable.cubicTo(s.width() - 60, 200, 320, 150, 210, 222);
    p.setPen(pen(QColor(0xc8, 0xd2, 0xdc), 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setBrush(QColor(0xc8, 0xd2, 0xdc));
    p.drawRoundedRect(QRectF(s.width() - 80, 30, 40, 34), 5, 5);
}

// Charging step N of 13: the battery filling from the left.
void chargingStep(QPainter &p, const QSize &s, int step)
{
    const QRectF body(6, 12, s.width() - 26, s.height() - 24);
    p.setPen(pen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(body.right(), body.center().y() - 10, 10, 20), 3, 3);
    const QRectF inner = body.adjusted(5, 5, -5, -5);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRect(QRectF(inner.topLeft(), QSizeF(inner.width() * step / 13.0, inner.height())));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("huida-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    sheet.paint(QStringLiteral("statusbk.png"), QSize(614, 364), statusPanel);
    sheet.paint(QStringLiteral("btn_bk_sliver_n.png"), QSize(184, 35), silverPlate);
    for (int level = 0; level <= 10; ++level) {
        sheet.paint(QStringLiteral("bettery_%1.png").arg(level), QSize(198, 159),
                    [level](QPainter &p, const QSize &s) { batteryGauge(p, s, level); });
    }
    sheet.paint(QStringLiteral("lfet_icon.png"), QSize(40, 46), leftIcon);
    sheet.paint(QStringLiteral("btn_bk_green.png"), QSize(118, 37),
                [](QPainter &p, const QSize &s) { indicator(p, s, kGreen); });
    sheet.paint(QStringLiteral("btn_bk_grey.png"), QSize(118, 37),
                [](QPainter &p, const QSize &s) { indicator(p, s, kGrey); });
    sheet.paint(QStringLiteral("icn_imformation_n.png"), QSize(64, 48),
                [](QPainter &p, const QSize &s) { launcherIcon(p, s, false); });
    sheet.paint(QStringLiteral("icn_imformation_h.png"), QSize(64, 48),
                [](QPainter &p, const QSize &s) { launcherIcon(p, s, true); });
    sheet.paint(QStringLiteral("chargingbk.png"), QSize(510, 365), chargingPanel);
    for (int step = 1; step <= 13; ++step) {
        sheet.paint(QStringLiteral("charging%1.png").arg(step), QSize(140, 85),
                    [step](QPainter &p, const QSize &s) { chargingStep(p, s, step); });
    }
    return sheet.finish(QStringLiteral("huidazd.qrc"), QStringLiteral("/huidazd/canimages/huida_zd"), false) ? 0 : 1;
}
