// Draws the mirroring app's pictures as PNG files and the images.qrc that
// lists them under ":/images/":
//   panelcast-painter OUTPUT_DIR
// The phone chooser's two 32x32 phone icons, the 98x106 picture of the tip
// that no phone is plugged in and the normal and pressed pictures of the five
// 60x60 tool-bar buttons, on a transparent ground. The bundle stores them
// uncompressed.

#include "IconSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kLine(0xf0, 0xf0, 0xf0);
const QColor kNormal(0x2a, 0x2f, 0x36, 220);
const QColor kPressed(0x1e, 0x88, 0xe5, 235);
const QColor kAndroid(0x3d, 0xdc, 0x84);

IconSheet *g_sheet = nullptr;

void paint(const QString &name, const QSize &size, const IconSheet::Draw &draw)
{
    g_sheet->paint(name, size, draw);
}

// A round button face with a symbol drawn in a 60x60 frame.
void drawButton(QPainter &p, const QSize &s, bool pressed, const std::function<void(QPainter &)> &symbol)
{
    p.setPen(QPen(kLine, 2));
    p.setBrush(pressed ? kPressed : kNormal);
    p.drawEllipse(QRectF(2, 2, s.width() - 4, s.height() - 4));
    p.setPen(QPen(kLine, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p);
}

void symbolHome(QPainter &p)
{
    QPainterPath roof;
    roof.moveTo(17, 31);
    roof.lineTo(30, 18);
    roof.lineTo(43, 31);
    p.drawPath(roof);
    p.drawPolyline(QPolygonF({ QPointF(21, 28), QPointF(21, 42), QPointF(39, 42), QPointF(39, 28) }));
}

void symbolBack(QPainter &p)
{
    p.drawPolyline(QPolygonF({ QPointF(28, 19), QPointF(17, 30), QPointF(28, 41) }));
    p.drawLine(QPointF(18, 30), QPointF(43, 30));
}

void symbolMenu(QPainter &p)
{
    for (int y : { 21, 30, 39 })
        p.drawLine(QPointF(19, y), QPointF(41, y));
}

void symbolSmall(QPainter &p)
{
    p.drawLine(QPointF(19, 36), QPointF(41, 36));
    p.drawPolyline(QPolygonF({ QPointF(22, 22), QPointF(30, 30), QPointF(38, 22) }));
}

void symbolExit(QPainter &p)
{
    p.drawArc(QRectF(18, 19, 24, 24), 120 * 16, 300 * 16);
    p.drawLine(QPointF(30, 15), QPointF(30, 30));
}

void drawIPhone(QPainter &p, const QSize &s)
{
    const QRectF body(8, 1, s.width() - 16, s.height() - 2);
    p.setPen(QPen(kLine, 2));
    p.setBrush(QColor(0x20, 0x24, 0x2a));
    p.drawRoundedRect(body, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7f, 0xb8, 0xff));
    p.drawRect(body.adjusted(2.5, 5, -2.5, -5));
    p.setBrush(kLine);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 2.5), 1.3, 1.3);
}

void drawAndroid(QPainter &p, const QSize &s)
{
    Q_UNUSED(s)
    p.setPen(Qt::NoPen);
    p.setBrush(kAndroid);
    p.drawChord(QRectF(6, 5, 20, 18), 0, 180 * 16);        // head
    p.drawRoundedRect(QRectF(6, 15, 20, 13), 3, 3);        // body
    p.drawRoundedRect(QRectF(1, 15, 4, 10), 2, 2);         // arms
    p.drawRoundedRect(QRectF(27, 15, 4, 10), 2, 2);
    p.setPen(QPen(kAndroid, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 4), QPointF(12, 8));            // antennae
    p.drawLine(QPointF(22, 4), QPointF(20, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x24, 0x2a));
    p.drawEllipse(QPointF(12, 11), 1.3, 1.3);
    p.drawEllipse(QPointF(20, 11), 1.3, 1.3);
}

// The "Phone is not inserted" picture, 98x106: a phone's outline with its
// screen, and the cable's plug below it, apart.
void drawPhoneOutline(QPainter &p, const QSize &s)
{
    Q_UNUSED(s)
    p.setPen(QPen(kLine, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF body(28, 4, 42, 76);
    p.drawRoundedRect(body, 7, 7);
    p.setPen(QPen(kLine, 2));
    p.drawRect(body.adjusted(6, 10, -6, -14));
    p.drawLine(QPointF(43, 10), QPointF(55, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(kLine);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 7), 2.5, 2.5);
    p.drawRoundedRect(QRectF(41, 88, 16, 9), 2, 2);
    p.setPen(QPen(kLine, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(49, 97), QPointF(49, 104));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconSheet sheet("panelcast-painter", argc, argv);
    if (!sheet.usable())
        return 2;
    g_sheet = &sheet;

    paint(QStringLiteral("android.png"), QSize(32, 32), drawAndroid);
    paint(QStringLiteral("iphone.png"), QSize(32, 32), drawIPhone);
    paint(QStringLiteral("phone800.png"), QSize(98, 106), drawPhoneOutline);
    const struct {
        const char *name;
        void (*symbol)(QPainter &);
    } buttons[] = { { "back", symbolBack }, { "exit", symbolExit }, { "home", symbolHome },
                    { "menu", symbolMenu }, { "small", symbolSmall } };
    for (const auto &button : buttons) {
        for (bool pressed : { false, true }) {
            paint(QStringLiteral("tool_%1_%2.png").arg(QLatin1String(button.name), pressed ? "h" : "n"),
                  QSize(60, 60),
                  [&](QPainter &p, const QSize &s) { drawButton(p, s, pressed, button.symbol); });
        }
    }

    return sheet.finish(QStringLiteral("images.qrc"), QStringLiteral("/images"), true) ? 0 : 1;
}
