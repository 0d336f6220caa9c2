// Draws the HiCar app's pictures as PNG files and the hicar.qrc that lists
// them under ":/hicar/resource/":
//   hicar-painter OUTPUT_DIR
// The failed form's tips sign, the USB hint, the 36 spinner frames and two
// spare icons, each at the size the forms lay them out for on an 800x480
// screen, on a transparent ground. The bundle stores them uncompressed.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

const QColor kLine(0xe8, 0xe8, 0xe8);
const QColor kAccent(0xcf, 0x0a, 0x2c);   // the HiCar red
const QColor kBlue(0x2f, 0x8c, 0xff);
const QColor kGrey(0x8a, 0x8a, 0x8a);

IconSheet *g_sheet = nullptr;

void paint(const QString &name, const QSize &size, const IconSheet::Draw &draw)
{
    g_sheet->paint(name, size, draw);
}

// A phone outline with its screen, in the rectangle.
void drawPhone(QPainter &p, const QRectF &r, const QColor &screen)
{
    p.setPen(QPen(kLine, 3));
    p.setBrush(QColor(0x20, 0x24, 0x2a));
    p.drawRoundedRect(r, r.width() * 0.14, r.width() * 0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRoundedRect(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.14), 3, 3);
    p.setBrush(kLine);
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.07), r.width() * 0.05, r.width() * 0.05);
}

void drawTips(QPainter &p, const QSize &s)
{
    const QRectF r(2, 2, s.width() - 4, s.height() - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xa0, 0x00));
    p.drawEllipse(r);
    p.setBrush(Qt::white);
    const qreal w = s.width() * 0.12;
    p.drawRoundedRect(QRectF(s.width() / 2.0 - w / 2, s.height() * 0.18, w, s.height() * 0.42), w / 2, w / 2);
    p.drawEllipse(QPointF(s.width() / 2.0, s.height() * 0.76), w * 0.65, w * 0.65);
}

void drawUsbTips(QPainter &p, const QSize &s)
{
    // The head unit on the left, the phone on the right, a USB cable between.
    const QRectF unit(20, 60, 220, 130);
    p.setPen(QPen(kLine, 4));
    p.setBrush(QColor(0x20, 0x24, 0x2a));
    p.drawRoundedRect(unit, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1b, 0x3c, 0x6b));
    p.drawRoundedRect(unit.adjusted(14, 14, -14, -30), 6, 6);
    p.setBrush(kLine);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(unit.left() + 70 + i * 40, unit.bottom() - 15), 5, 5);

    const QRectF phone(330, 40, 86, 170);
    drawPhone(p, phone, QColor(0x1b, 0x3c, 0x6b));

    QPainterPath cable;
    cable.moveTo(unit.right(), unit.center().y() + 20);
    cable.cubicTo(QPointF(290, 240), QPointF(330, 240), QPointF(phone.center().x(), phone.bottom() + 2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGrey, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    // USB plugs at both ends.
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawRect(QRectF(unit.right() - 2, unit.center().y() + 12, 14, 16));
    p.drawRect(QRectF(phone.center().x() - 8, phone.bottom() - 2, 16, 14));
    // The USB sign on the cable.
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(s.width() * 0.62, 200);
    p.drawLine(c + QPointF(-18, 0), c + QPointF(18, 0));
    p.drawLine(c + QPointF(0, 0), c + QPointF(8, -10));
    p.drawLine(c + QPointF(8, -10), c + QPointF(14, -10));
    p.drawLine(c + QPointF(4, 0), c + QPointF(10, 10));
    p.setBrush(kBlue);
    p.drawEllipse(c + QPointF(-20, 0), 4, 4);
}

// Twelve dots round a circle, brightest at the head, turned 10 degrees a frame.
void drawSpinner(QPainter &p, const QSize &s, int frame)
{
    const QPointF centre(s.width() / 2.0, s.height() / 2.0);
    const qreal radius = s.width() * 0.36;
    const int dots = 12;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        const qreal angle = qDegreesToRadians(frame * 10.0 - i * 30.0 - 90.0);
        QColor colour = kAccent;
        colour.setAlphaF(1.0 - i * 0.075);
        p.setBrush(colour);
        const qreal size = s.width() * (0.075 - i * 0.003);
        p.drawEllipse(centre + QPointF(qCos(angle) * radius, qSin(angle) * radius), size, size);
    }
}

void drawBluetooth(QPainter &p, const QSize &s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(2, 2, s.width() - 4, s.height() - 4));
    p.setPen(QPen(Qt::white, s.width() * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal x = s.width() / 2.0, top = s.height() * 0.2, bottom = s.height() * 0.8;
    const qreal w = s.width() * 0.16;
    QPainterPath rune;
    rune.moveTo(x - w, s.height() * 0.35);
    rune.lineTo(x + w, s.height() * 0.65);
    rune.lineTo(x, bottom);
    rune.lineTo(x, top);
    rune.lineTo(x + w, s.height() * 0.35);
    rune.lineTo(x - w, s.height() * 0.65);
    p.drawPath(rune);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("hicar-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    g_sheet = &sheet;

    paint(QStringLiteral("ic_tips.png"), QSize(64, 64), drawTips);
    paint(QStringLiteral("usbconntips.png"), QSize(440, 250), drawUsbTips);
    for (int frame = 1; frame <= 36; ++frame) {
        paint(QString::asprintf("%02d.png", frame), QSize(200, 200),
              [frame](QPainter &p, const QSize &s) { drawSpinner(p, s, frame - 1); });
    }
    paint(QStringLiteral("ic_bluetooth.png"), QSize(96, 96), drawBluetooth);
    paint(QStringLiteral("ic_phone.png"), QSize(76, 77),
          [](QPainter &p, const QSize &s) { drawPhone(p, QRectF(16, 3, s.width() - 32, s.height() - 6), kBlue); });

    return sheet.finish(QStringLiteral("hicar.qrc"), QStringLiteral("/hicar/resource"), true) ? 0 : 1;
}
