// The media scan of a disk beside a plain directory walk of the same tree,
// and how long the GUI thread's event loop is kept waiting meanwhile.
//
//   scripts/bench.sh bench_MediaScan [files] [folders]
//
// Makes a tree of sparse media files in nested folders under a temporary
// root, walks it once with QDirIterator, then scans it into the media
// databases on a scan thread (idle priority, batches of 30, 5 ms after each
// folder) while a 1 ms timer on the GUI thread records the longest gap.

#include "BenchWrapper.h"
#include "BenchClock.h"
#include "MediaFileScanner.h"
#include "ZovThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <stdio.h>
#include <stdlib.h>

namespace {

// Runs the scan of one disk slot on its thread.
class ScanJob : public QObject
{
    Q_OBJECT

public:
    QString path;

public slots:
    void run()
    {
        MediaFileScanner scanner(DISK_TYPE_UDISK);
        scanner.startScannerFiles(path);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_MediaScan"))
        return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir root;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? qMax(1, atoi(argv[1])) : 10000;
    const int folders = argc > 2 ? qMax(1, atoi(argv[2])) : 500;

    QDir().mkpath(root.path() + QStringLiteral("/data/zovcfg"));
    const QString disk = root.path() + QStringLiteral("/media/udisk/p1");
    const char *suffixes[] = { "mp3", "flac", "mp4", "mkv", "jpg", "txt" };
    for (int i = 0; i < files; ++i) {
        const int folder = i % folders;
        const QString dir = QStringLiteral("%1/f%2/g%3").arg(disk).arg(folder % 20).arg(folder);
        QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/file%2.%3").arg(dir).arg(i).arg(QLatin1String(suffixes[i % 6])));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(40000))
            return 1;
    }

    double wall0 = wallSeconds();
    int walked = 0;
    QDirIterator it(disk, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++walked;
    }
    const double walk = wallSeconds() - wall0;

    ScanJob job;
    job.path = disk;
    ZovThread thread;
    thread.connectRunMeoth(&job, SLOT(run()));
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = qMax(longest, gap.restart());
    });
    QObject::connect(&thread, &QThread::finished, &app, &QCoreApplication::quit);
    wall0 = wallSeconds();
    gap.start();
    tick.start(1);
    thread.start(QThread::InheritPriority);
    app.exec();
    const double scan = wallSeconds() - wall0;

    printf("tree: %d files (5 of 6 media) in %d folders\n", files, folders);
    printf("plain walk (QDirIterator): %d files in %.3f s, %.0f files/s\n", walked, walk, walked / walk);
    printf("media scan into the databases: %.3f s, %.0f files/s (%d folders x 5 ms sleep = %.1f s of it)\n",
           scan, files / scan, folders + folders / 25, (folders + 20) * 0.005);
    printf("longest gap of a 1 ms GUI-thread timer during the scan: %lld ms\n", static_cast<long long>(longest));
    return 0;
}

#include "bench_MediaScan.moc"
