#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// The pictures of one resource bundle, drawn by a build-time painter:
//   TOOL OUTPUT_DIR
// Each picture is drawn antialiased on a transparent ground and saved as
// OUTPUT_DIR/NAME (PNG; an opaque JPEG for a ".jpg" name); finish() then
// lists them all for rcc.
class IconSheet
{
public:
    using Draw = std::function<void(QPainter &, const QSize &)>;

    // Takes OUTPUT_DIR from the command line and creates it; prints the
    // usage and leaves the sheet unusable when it is missing.
    IconSheet(const char *tool, int argc, char **argv);

    bool usable() const { return !m_dir.isEmpty(); }

    // A picture with a prefix of its own lands there instead of under the
    // bundle's prefix (":/images/..." pictures shared by several bundles).
    void paint(const QString &name, const QSize &size, const Draw &draw, const QString &prefix = QString());

    // Writes OUTPUT_DIR/QRC_NAME; true when every picture and the list
    // were written.
    bool finish(const QString &qrcName, const QString &prefix, bool uncompressed);

private:
    const char *m_tool;
    QString m_dir;
    QStringList m_files;
    QStringList m_prefixes;   // per file; empty: the bundle's
    bool m_ok = true;
};
