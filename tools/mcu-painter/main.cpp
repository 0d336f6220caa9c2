// Draws the MCU plugin's pictures as PNG files and the mcuimages.qrc that
// lists them under ":/mcuimages/":
//   mcu-painter OUTPUT_DIR
// xiala.png: the drop-down mark at the end of a car-setting row, at the size
// it is shown at on an 800x480 screen, on a transparent ground.
// kedu.png: the FM transmitter's frequency scale under the slider (87.5 to
// 108.0 MHz, a tick every 0.5 MHz, long ones at whole MHz), stretched over
// the slider, on a transparent ground.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kLine(0xe8, 0xe8, 0xe8);

// A chevron pointing down, centred.
void drawDropDown(QPainter &p, const QSize &s)
{
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath path;
    path.moveTo(w * 0.25, h * 0.38);
    path.lineTo(w * 0.5, h * 0.62);
    path.lineTo(w * 0.75, h * 0.38);
    p.setPen(QPen(kLine, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// 42 ticks, the first and last at the image's edges, on a centre line.
void drawScale(QPainter &p, const QSize &s)
{
    const int ticks = 42;
    const qreal w = s.width() - 2;
    const qreal h = s.height();
    p.setPen(QPen(kLine, 2));
    p.drawLine(QPointF(1, h / 2), QPointF(w + 1, h / 2));
    for (int i = 0; i < ticks; ++i) {
        const qreal x = 1 + w * i / (ticks - 1);
        const bool whole = i % 2 == 1;   // 87.5 + i / 2 MHz
        const qreal half = whole ? h * 0.3 : h * 0.15;
        p.setPen(QPen(kLine, whole ? 2 : 1));
        p.drawLine(QPointF(x, h / 2 - half), QPointF(x, h / 2 + half));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("mcu-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    sheet.paint(QStringLiteral("xiala.png"), QSize(32, 32), drawDropDown);
    sheet.paint(QStringLiteral("kedu.png"), QSize(500, 60), drawScale);
    return sheet.finish(QStringLiteral("mcuimages.qrc"), QStringLiteral("/mcuimages"), false) ? 0 : 1;
}
