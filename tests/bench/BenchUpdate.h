#pragma once

// What the firmware-update benchmarks share. They run in the test wrapper
// (BenchWrapper.h), which gives them a fresh root, a runtime folder and the
// offscreen platform; a simulator plays the box on a port of that root.

#include "FileSystemService.h"
#include "ZovTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// The file sizes asked for on the command line, in KiB, each 1 to most;
// the defaults when none is.
inline QList<int> updateSizes(int argc, char **argv, int most, const QList<int> &defaults)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int kilobytes = std::atoi(argv[i]);
        if (kilobytes > 0 && kilobytes <= most)
            sizes << kilobytes;
    }
    return sizes.isEmpty() ? defaults : sizes;
}

// Starts a simulator (mcu-sim, can-sim) in the given mode on the port, a
// path of the root; what it prints gathers in *output. False, with that
// output on stderr, when the port did not appear.
inline bool startUpdateSimulator(QProcess *sim, QByteArray *output, const char *program,
                                 const QStringList &mode, const QString &port)
{
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    sim->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(sim, &QProcess::readyReadStandardOutput,
                     [sim, output] { *output += sim->readAllStandardOutput(); });
    const QString link = ZovTest::rootPath(port);
    ZovTest::setProgram(*sim, ZovTest::binPath(program),
                        mode + QStringList{ QStringLiteral("--link"), link, QStringLiteral("--stay"),
                                            QStringLiteral("--delay"), QStringLiteral("0") });
    sim->start();
    if (!sim->waitForStarted(10000) || !QTest::qWaitFor([&] { return QFile::exists(link); }, 10000)) {
        std::fprintf(stderr, "%s did not start: %s\n", program, output->constData());
        return false;
    }
    return true;
}

inline void stopUpdateSimulator(QProcess *sim)
{
    sim->write("quit\n");
    sim->waitForFinished(10000);
}

// The USB disk the update is read from: "/media/bench/" of the root, bound
// as the disk's partition. Returns its path, ending in a slash.
inline QString bindUpdateDisk()
{
    const QString disk = ZovTest::rootPath(QStringLiteral("/media/bench/"));
    QDir().mkpath(disk);
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { disk });
    return disk;
}

// An update file of size bytes (a pattern without long runs of one value)
// written to path; its bytes, or empty bytes with a line on stderr when it
// cannot be written.
inline QByteArray writeUpdateFile(const QString &path, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 4096);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != size) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return QByteArray();
    }
    return bytes;
}
