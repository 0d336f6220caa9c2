// Draws the settings application's skin into one folder:
//   setting-painter OUTPUT_DIR
// writes images/xuanzhong.png (the selected row of the page list, drawn at
// the widest list row, 260 x 72, and scaled into each row) and Setting.qrc.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

QImage selectedRow()
{
    const QSize size(260, 72);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A band that fades towards the page area.
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x1f, 0x8f, 0xd6, 230));
    band.setColorAt(0.7, QColor(0x1f, 0x6f, 0xb0, 170));
    band.setColorAt(1, QColor(0x1f, 0x5a, 0x90, 60));
    p.fillRect(QRect(0, 4, size.width(), size.height() - 8), band);
    // An accent bar on the left edge.
    p.fillRect(QRect(0, 4, 6, size.height() - 8), QColor(0x7f, 0xd4, 0xff));
    // A soft highlight along the top.
    QLinearGradient shine(0, 4, 0, size.height() / 2);
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(6, 4, size.width() - 6, size.height() / 2 - 4), shine);
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: setting-painter OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir + QStringLiteral("/images"))) {
        std::fprintf(stderr, "setting-painter: cannot make %s/images\n", argv[1]);
        return 1;
    }
    const QString png = dir + QStringLiteral("/images/xuanzhong.png");
    if (!selectedRow().save(png, "PNG")) {
        std::fprintf(stderr, "setting-painter: cannot write %s\n", qPrintable(png));
        return 1;
    }
    QFile qrc(dir + QStringLiteral("/Setting.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "setting-painter: cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/\">\n    <file>images/xuanzhong.png</file>\n"
           "  </qresource>\n</RCC>\n";
    return 0;
}
