#pragma once

#include "BenchClock.h"
#include "ProtocolUtils.h"
#include "ZovProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>

#include <stdio.h>

// A byte stream for a frame cutter: the bytes, the good frames in it and,
// where a benchmark numbers its frames, the offset after each one's last byte.
struct BenchStream {
    QByteArray bytes;
    int goodFrames = 0;
    QHash<quint32, int> ends;
};

// Internal MCU frames (group 19, command 33) with minData to
// minData + spread - 1 random data bytes.
inline BenchStream internalBenchStream(int targetBytes, int minData, int spread)
{
    QRandomGenerator rng(2026);
    BenchStream stream;
    quint8 seq = 0;
    while (stream.bytes.size() < targetBytes) {
        QByteArray data(minData + int(rng.bounded(spread)), '\0');
        for (char &c : data)
            c = char(rng.bounded(256));
        stream.bytes.append(makeProtocolPackage(seq++, 0x13, 0x21, reinterpret_cast<const quint8 *>(data.constData()),
                                                quint8(data.size())));
        ++stream.goodFrames;
    }
    return stream;
}

// The line's figures for the stream's mean frame, then the header of the
// benchCutter rows.
inline void printCutterHeader(const char *line, const BenchStream &stream, double lineBytesPerSecond)
{
    const double avg = double(stream.bytes.size()) / stream.goodFrames;
    printf("%s 38400 8N1: %.0f bytes/s, %.0f frames/s at the mean 2E frame of %.1f bytes\n\n", line,
           lineBytesPerSecond, lineBytesPerSecond / avg, avg);
    printf("stream           chunk      MB  frames cut/sent    frames/s  ms CPU/MB    x line  CPU at line rate\n");
}

// An adapter's decoding unhooked from its cutter, to time the hooks alone.
inline void unhookDecoder(ProtocolUtils *adapter)
{
    QObject::disconnect(adapter, SIGNAL(recvProtocolData(QByteArray)), adapter,
                        SLOT(onParentRecvMcuProtocol(QByteArray)));
}

// Feeds the stream to the cutter in chunks of the given size and prints one
// row: chunk, MB, frames cut/sent, frames per second, CPU ms per MB, how many
// times the line's rate it cuts, and its CPU share at the line's rate.
inline void benchCutter(const char *name, ProtocolUtils *cutter, const BenchStream &stream, int chunk,
                        double lineBytesPerSecond)
{
    qint64 frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
            cutter, &ProtocolUtils::recvProtocolData, [&frames](const QByteArray &) { ++frames; });
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    const char *p = stream.bytes.constData();
    const int size = stream.bytes.size();
    for (int off = 0; off < size; off += chunk)
        cutter->onReadDeviceDatas(QByteArray::fromRawData(p + off, qMin(chunk, size - off)));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = wallSeconds() - wall0;
    QObject::disconnect(counting);

    const double mb = double(size) / (1024.0 * 1024.0);
    const double lineMb = lineBytesPerSecond / (1024.0 * 1024.0);
    printf("%-16s %5d  %6.2f  %8lld/%-8d  %10.0f  %8.2f  %8.0fx  %8.4f%%\n", name, chunk, mb, frames,
           stream.goodFrames, double(frames) / wall, cpu * 1000.0 / mb, (mb / wall) / lineMb,
           cpu / mb * lineMb * 100.0);
}
