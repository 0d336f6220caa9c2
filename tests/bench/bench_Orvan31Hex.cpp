// The Orvan31 box's firmware search on a mounted disk: a HEX file just under
// the 512 KiB limit with its "#SW_UP#" marker in the last record, searched
// on the GUI thread when the disk signal comes (read line by line, the
// records' data collected, the marker found, the file copied to
// "/tmp/mcu_update.hex"). Beside it, in the same run, a plain read of the
// same file. "stall" is the longest gap a 1 ms timer of the GUI thread saw
// while the search ran; every run is answered with Cancel so that the next
// disk signal searches again.
//
//   scripts/bench.sh bench_Orvan31Hex [runs]      (default 30)

#include "BenchClock.h"
#include "BenchWrapper.h"
#include "FileSystemService.h"
#include "MCUAdapter_Orvan31.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

// Records of 16 data bytes, CR LF, the marker's 24 bytes last before the
// end record; size just under limit.
QByteArray hexFile(int limit)
{
    auto record = [](int address, const QByteArray &data) {
        QByteArray bytes;
        bytes.append(char(data.size())).append(char(address >> 8)).append(char(address)).append('\0').append(data);
        quint8 sum = 0;
        for (char c : bytes)
            sum = quint8(sum + quint8(c));
        bytes.append(char(quint8(-sum)));
        return ':' + bytes.toHex().toUpper() + "\r\n";
    };
    QByteArray marker("#SW_UP#BENCH_V1#");
    marker.append(QByteArray(24 - marker.size(), '\0'));
    const QByteArray tail = record(0, marker.left(16)) + record(16, marker.mid(16)) + ":00000001FF\r\n";
    QByteArray text;
    int address = 0;
    for (;;) {
        QByteArray data(16, 0);
        for (int i = 0; i < 16; ++i)
            data[i] = char(address + i * 31);
        const QByteArray line = record(address & 0xFFFF, data);
        if (text.size() + line.size() + tail.size() >= limit)
            break;
        text += line;
        address += 16;
    }
    return text + tail;
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double at(double q)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[size_t(q * double(values.size() - 1))];
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_Orvan31Hex"))
        return 1;
    const int runs = argc > 1 ? qMax(3, atoi(argv[1])) : 30;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("ZOV_ROOT", QFile::encodeName(root.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    const QString runtime = root.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QDir().mkpath(root.path() + QStringLiteral("/tmp"));
    const QString disk = root.path() + QStringLiteral("/mnt/udisk3/p1/");
    QDir().mkpath(disk);
    const QByteArray text = hexFile(524288);
    QFile file(disk + QStringLiteral("box31.hex"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    TestHostApp app(argc, argv);
    ZovWindowManager::instance()->show();
    FileSystemService::BindDiskPartitionPaths(DiskDeviceType(3), { disk });
    MCUAdapter_Orvan31 adapter;
    QObject::connect(&app, &ZovApplication::diskDeviceStatusChange, &adapter, &MCUAdapter_Orvan31::onDiskStatusChange);

    Figures search, stall, plain;
    for (int run = 0; run < runs; ++run) {
        // The plain read: open, read all, close.
        double t0 = wallSeconds();
        QFile read(file.fileName());
        if (!read.open(QIODevice::ReadOnly) || read.readAll().size() != text.size())
            return 1;
        read.close();
        plain.add((wallSeconds() - t0) * 1000);

        // The search, with a 1 ms timer watching the GUI thread.
        double worst = 0;
        double last = wallSeconds();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = wallSeconds();
            worst = std::max(worst, (now - last) * 1000);
            last = now;
        });
        tick.start(1);
        double took = 0;
        QTimer::singleShot(20, [&] {
            const double s0 = wallSeconds();
            emit app.diskDeviceStatusChange(3, 1);
            took = (wallSeconds() - s0) * 1000;
        });
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 80)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        if (adapter.updateFilePath().isEmpty() || !adapter.updateDialog()) {
            fprintf(stderr, "the search did not find the file\n");
            return 1;
        }
        search.add(took);
        stall.add(worst);
        emit adapter.updateDialog()->rejectUpdate();
        adapter.updateDialog()->setVisible(false);
    }

    printf("HEX file of %d bytes (%d lines), marker in the last record; %d runs\n\n", int(text.size()),
           int(text.count('\n')), runs);
    printf("                         ms: min    median    worst\n");
    printf("disk search and copy       %7.2f  %7.2f  %7.2f\n", search.at(0), search.at(0.5), search.at(1));
    printf("GUI-thread stall meanwhile %7.2f  %7.2f  %7.2f\n", stall.at(0), stall.at(0.5), stall.at(1));
    printf("plain read of the file     %7.2f  %7.2f  %7.2f\n", plain.at(0), plain.at(0.5), plain.at(1));
    return 0;
}
