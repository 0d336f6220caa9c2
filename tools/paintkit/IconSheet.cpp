#include "IconSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

IconSheet::IconSheet(const char *tool, int argc, char **argv)
    : m_tool(tool)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", tool);
        return;
    }
    m_dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(m_dir);
}

void IconSheet::paint(const QString &name, const QSize &size, const Draw &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        draw(painter, size);
    }
    const QString path = m_dir + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_tool, qPrintable(path));
        m_ok = false;
    }
    m_files << name;
}

bool IconSheet::finish(const QString &qrcName, const QString &prefix, bool uncompressed)
{
    QFile file(m_dir + QLatin1Char('/') + qrcName);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        QTextStream out(&file);
        out << "<RCC>\n  <qresource prefix=\"" << prefix << "\">\n";
        for (const QString &name : m_files) {
            out << (uncompressed ? "    <file compression-algorithm=\"none\">" : "    <file>")
                << name << "</file>\n";
        }
        out << "  </qresource>\n</RCC>\n";
        out.flush();
        written = out.status() == QTextStream::Ok;
    }
    if (!written)
        std::fprintf(stderr, "%s: cannot write %s\n", m_tool, qPrintable(qrcName));
    return written && m_ok;
}
