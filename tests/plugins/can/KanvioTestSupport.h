#pragma once

#include "ZovApplication.h"
#include "ZovTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

namespace KanvioTest {

// Keys injected into the window system, as an application-wide event filter
// sees them reach a window: "press 0x<key>", "repeat 0x<key>" (auto-repeated
// press), "release 0x<key>". The filter takes them, so they act on nothing.
class KeyLog : public QObject
{
public:
    enum { Sentinel = Qt::Key_F35 };

    KeyLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList entries;

    // Everything injected before a sentinel key injected now; consecutive
    // equal entries (a held key's repeats) count once.
    QStringList takeUntilSentinel(bool collapse = true)
    {
        ZovApplication::instance()->simulateKey(Sentinel, true, false);
        ZovApplication::instance()->simulateKey(Sentinel, false, false);
        const QString end = QStringLiteral("release 0x%1").arg(int(Sentinel), 0, 16);
        if (!QTest::qWaitFor([&] { return entries.contains(end); }, 5000))
            return { QStringLiteral("sentinel key not seen") };
        QStringList got;
        for (const QString &entry : entries) {
            if (entry.endsWith(QStringLiteral("0x%1").arg(int(Sentinel), 0, 16)))
                break;
            if (!collapse || got.isEmpty() || got.last() != entry)
                got << entry;
        }
        entries.clear();
        return got;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                && watched->isWindowType()) {
            auto *key = static_cast<QKeyEvent *>(event);
            const char *what = event->type() == QEvent::KeyRelease ? "release"
                    : key->isAutoRepeat()                          ? "repeat"
                                                                   : "press";
            entries << QStringLiteral("%1 0x%2").arg(QLatin1String(what)).arg(key->key(), 0, 16);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

inline QString press(int key) { return QStringLiteral("press 0x%1").arg(key, 0, 16); }
inline QString repeat(int key) { return QStringLiteral("repeat 0x%1").arg(key, 0, 16); }
inline QString release(int key) { return QStringLiteral("release 0x%1").arg(key, 0, 16); }
inline QStringList click(int key) { return { press(key), release(key) }; }

// The stub plugins' and the recording adapter's log lines that start with
// prefix.
inline QStringList logLines(const QString &prefix)
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

// A capture report as the settings stub logs it.
inline QString captureLine(int code, const QByteArray &bytes)
{
    return QStringLiteral("Setting event 51007 400 8 %1 0  bytes=%2")
            .arg(code)
            .arg(QString::fromLatin1(bytes.toHex()));
}

// The descriptor this process holds open on path made a folder's: the
// next read through it fails. False when path is not open.
inline bool failReadsOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int fd = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            fd = entry.toInt();
    }
    if (fd < 0)
        return false;
    const int folder = ::open(qPrintable(ZovTest::rootPath(QStringLiteral("/tmp"))), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    const bool done = ::dup2(folder, fd) == fd;
    ::close(folder);
    return done;
}

} // namespace KanvioTest
