/*
 * Turns drawing callbacks into picture files and writes the XML list from which rcc builds a
 * resource bundle. Each paint() adds one entry to both m_files and m_prefixes, so the two lists
 * stay parallel by index, and a failed save clears m_ok. finish() reads all three, so it has to
 * come after the last paint().
 */
#include "IconSheet.h"
#include "SavePicture.h"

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

void IconSheet::paint(const QString &name, const QSize &size, const Draw &draw, const QString &prefix)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is converted or saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        draw(painter, size);
    }
    const QString path = m_dir + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A ".jpg" name is an opaque JPEG (backgrounds); everything else PNG.
    const bool jpeg = name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    const bool saved = jpeg ? image.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 92)
                            : savePicture(image, path);
    if (!saved) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_tool, qPrintable(path));
        m_ok = false;
    }
    // A picture that failed to save is listed too; the caller learns of the failure from finish().
    m_files << name;
    m_prefixes << prefix;
}

bool IconSheet::finish(const QString &qrcName, const QString &prefix, bool uncompressed)
{
    QFile file(m_dir + QLatin1Char('/') + qrcName);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        QTextStream out(&file);
        // The bundle's prefix leads and gets its group even if no file uses it; other prefixes
        // follow in order of first use, once each.
        QStringList prefixes(prefix);
        for (const QString &own : qAsConst(m_prefixes)) {
            if (!own.isEmpty() && !prefixes.contains(own))
                prefixes << own;
        }
        out << "<RCC>\n";
        for (const QString &group : qAsConst(prefixes)) {
            out << "  <qresource prefix=\"" << group << "\">\n";
            for (int i = 0; i < m_files.size(); ++i) {
                const QString &own = m_prefixes.at(i);
                if ((own.isEmpty() ? prefix : own) != group)
                    continue;
                out << (uncompressed ? "    <file compression-algorithm=\"none\">" : "    <file>")
                    << m_files.at(i) << "</file>\n";
            }
            out << "  </qresource>\n";
        }
        out << "</RCC>\n";
        // The stream buffers, so a failed write might not show in status() without this flush.
        out.flush();
        written = out.status() == QTextStream::Ok;
    }
    if (!written)
        std::fprintf(stderr, "%s: cannot write %s\n", m_tool, qPrintable(qrcName));
    return written && m_ok;
}
