/*
 * Tests how ProtocolUtils turns received chunks into frames or text lines, and how it sends frames
 * with a minimum gap between them. For receiving, chunks go into onReadDeviceDatas() and the test
 * compares the emitted signals with what stays in the buffer. For sending, frames go through
 * writeDatas(), which writes at once or queues them for a timer, and the bytes are read back from
 * a pseudo-terminal. Acknowledgements are written directly from the receive path and bypass that
 * queue. The full-line tests use a pipe instead, because it stays full until somebody reads it.
 * Queued frames leave only while the event loop runs.
 */
#include "ProtocolUtils.h"
#include "PtyPair.h"
#include "ZovProtocol.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

// The frame cutter, line mode, acknowledgements and the paced writes. Writes
// go to the slave of a real pseudo-terminal; the test reads the master.
class tst_ProtocolUtils : public QObject
{
    Q_OBJECT

private slots:
    void cutFrames_data();
    void cutFrames();
    void lines_data();
    void lines();
    void ackBeforeFrame();
    void noAckWhenEmpty();
    void debugDump();
    void packageIds();
    void writeWithoutDescriptor();
    void intervalZeroWritesAtOnce();
    void pacedWrites();
    void gapHoldsWhenLate_data();
    void gapHoldsWhenLate();
    void talkativeDeviceDoesNotHoldFrames();
    void writeAfterIntervalGoesAtOnce();
    void fullLineWaitsForRoom();
    void fullLineGivesUpAfterFourCalls();
};

namespace {

using Chunks = QList<QByteArray>;

// Builds a valid frame of 7 bytes plus the data. The size is narrowed to one byte, so data must
// not exceed 255 bytes; the longest used here is 200.
QByteArray frame(quint8 seq, quint8 group, quint8 command, const QByteArray &data = QByteArray())
{
    return makeProtocolPackage(seq, group, command,
                               reinterpret_cast<const quint8 *>(data.constData()), quint8(data.size()));
}

// Opens protected state to the tests: the bytes not yet consumed and the timer that paces queued
// writes.
class Probe : public ProtocolUtils
{
public:
    explicit Probe(int type = PROTOCOL_TYPE_PACKAGE) : ProtocolUtils(nullptr, type) {}
    QByteArray buffer() const { return m_recvBuffer; }
    QTimer *timer() const { return m_writeTimer; }
};

// Stamps every write on the monotonic clock where the bytes go out, at the
// seam the adapters override; afterWrite runs after each.
class StampingProbe : public Probe
{
public:
    struct Write {
        qint64 atNs;
        QByteArray bytes;
    };

    StampingProbe() { m_clock.start(); }

    quint8 writeDatas_direct(const QByteArray &bytes) override
    {
        // The time is taken before the bytes are written, so a slow write does not shift its own
        // stamp.
        writes.append({ m_clock.nsecsElapsed(), bytes });
        const quint8 written = Probe::writeDatas_direct(bytes);
        // The hook runs inside the write call. Time spent in it holds up the event loop and with
        // it the write timer, which gapHoldsWhenLate() relies on.
        if (afterWrite)
            afterWrite(bytes);
        return written;
    }

    // Holds acknowledgements as well as frames, because both go out through writeDatas_direct().
    QList<Write> writes;
    std::function<void(const QByteArray &)> afterWrite;

private:
    QElapsedTimer m_clock;
};

QList<QByteArray> framesOf(const QSignalSpy &spy)
{
    QList<QByteArray> frames;
    for (const QList<QVariant> &args : spy)
        frames.append(args.at(0).toByteArray());
    return frames;
}

// Opens the pty's slave raw and non-blocking, as the serial port would.
int openSlave(const PtyPair &pty)
{
    const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    struct termios tio;
    tcgetattr(fd, &tio);
    // Without raw mode the terminal would alter the traffic, for instance by turning a line feed
    // into CR LF, and byte comparisons would fail.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Fills the slave-to-master direction until a write would block.
void fillLine(int slaveFd)
{
    const QByteArray junk(4096, 'x');
    // A large write can be refused while a few bytes of room remain. Going down to single bytes
    // closes that gap, so that not even the shortest frame fits afterwards.
    for (int size : { 4096, 256, 16, 1 }) {
        for (;;) {
            if (::write(slaveFd, junk.constData(), size_t(size)) < 0 && errno == EAGAIN)
                break;
        }
    }
}

} // namespace

void tst_ProtocolUtils::cutFrames_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("frames");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray a = frame(5, 0x11, 0x57, QByteArray::fromHex("01"));
    const QByteArray b = frame(1, 0x13, 0x15);
    const QByteArray c = frame(9, 0x12, 0x01, QByteArray(40, 'c'));
    QByteArray badCheck = a;
    // With one data byte the frame is 8 bytes long: five header bytes, the data at index 5, the
    // check at 6 and the end byte at 7.
    badCheck[6] = char(0x00);
    QByteArray badEnd = a;
    badEnd[7] = char(0x00);
    // A frame announcing 4 data bytes whose body holds the start of a good one.
    const QByteArray swallowing = QByteArray::fromHex("FA02131504");

    QTest::newRow("one frame") << Chunks{ a } << Chunks{ a } << QByteArray();
    QTest::newRow("two frames in one chunk") << Chunks{ a + b } << Chunks{ a, b } << QByteArray();
    QTest::newRow("split over three chunks")
            << Chunks{ c.left(3), c.mid(3, 20), c.mid(23) } << Chunks{ c } << QByteArray();
    QTest::newRow("byte by byte") << [&] { Chunks one; for (char ch : a + b) one << QByteArray(1, ch); return one; }()
                                  << Chunks{ a, b } << QByteArray();
    QTest::newRow("garbage before") << Chunks{ QByteArray::fromHex("0102030405060708") + a }
                                    << Chunks{ a } << QByteArray();
    // Seven bytes are enough for the smallest frame, so they are searched and, having no start
    // byte, dropped. The three bytes of the next row are too few to be examined and stay in the
    // buffer.
    QTest::newRow("garbage only") << Chunks{ QByteArray::fromHex("01020304050607") } << Chunks{}
                                  << QByteArray();
    QTest::newRow("short buffer kept") << Chunks{ QByteArray::fromHex("010203") } << Chunks{}
                                       << QByteArray::fromHex("010203");
    QTest::newRow("short frame start kept") << Chunks{ a.left(6) } << Chunks{} << a.left(6);
    QTest::newRow("garbage dropped, start kept") << Chunks{ QByteArray::fromHex("0102030405060708") + b.left(4) }
                                                 << Chunks{} << b.left(4);
    // The second frame has 5 + 40 + 2 = 47 bytes; the 30 that have arrived wait for the rest.
    QTest::newRow("incomplete frame kept") << Chunks{ a + c.left(30) } << Chunks{ a } << c.left(30);
    QTest::newRow("bad check skipped") << Chunks{ badCheck + b } << Chunks{ b } << QByteArray();
    QTest::newRow("bad end skipped") << Chunks{ badEnd + b } << Chunks{ b } << QByteArray();
    // The bad header announces 4 data bytes, so its frame would span 11 bytes and cover most of
    // the good one. Its last byte is then FD instead of AF. The search has to resume right behind
    // the false start, not behind the 11 bytes, or the good frame would be lost.
    QTest::newRow("good frame inside a bad one") << Chunks{ swallowing + b } << Chunks{ b } << QByteArray();
    // The stray start makes FA 11 FA 01 13 look like a header announcing 19 data bytes, 26 bytes
    // in all. Only the bytes of the third frame complete that length and show it to be false,
    // after which the second frame is found inside.
    QTest::newRow("garbage between frames") << Chunks{ a + QByteArray::fromHex("00FA11") + b.left(2), b.mid(2) + c }
                                            << Chunks{ a, b, c } << QByteArray();
}

void tst_ProtocolUtils::cutFrames()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, frames);
    QFETCH(QByteArray, kept);

    Probe probe;
    QSignalSpy spy(&probe, &ProtocolUtils::recvProtocolData);
    for (const QByteArray &chunk : chunks)
        probe.onReadDeviceDatas(chunk);
    QCOMPARE(framesOf(spy), frames);
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(probe.buffer().toHex(' '), kept.toHex(' '));
}

// Either CR or LF ends a line, so CR LF yields an empty second line. Lines with fewer than two
// characters are dropped, which removes that empty line and also the single "A".
void tst_ProtocolUtils::lines_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("lines");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("CR LF") << Chunks{ "AB\r\n" } << Chunks{ "AB" } << QByteArray();
    QTest::newRow("one-character line dropped") << Chunks{ "A\r\nBC\n" } << Chunks{ "BC" } << QByteArray();
    QTest::newRow("unterminated waits") << Chunks{ "AB\rCD" } << Chunks{ "AB" } << QByteArray("CD");
    QTest::newRow("completed later") << Chunks{ "AB\rCD", "E\n" } << Chunks{ "AB", "CDE" } << QByteArray();
    QTest::newRow("empty lines") << Chunks{ "\r\n\r\nOK\r\n" } << Chunks{ "OK" } << QByteArray();
    // a line past the limit is dropped, however it is split
    const QByteArray longest(ProtocolUtils::MaxLineSize, 'L');
    const QByteArray tooLong(ProtocolUtils::MaxLineSize + 1, 'X');
    QTest::newRow("longest line kept") << Chunks{ longest.left(100), longest.mid(100) + "\n" }
                                       << Chunks{ longest } << QByteArray();
    QTest::newRow("too long, whole") << Chunks{ tooLong + "\nOK\n" } << Chunks{ "OK" } << QByteArray();
    // Nothing is kept once the limit is passed, so input without a line end cannot make the buffer
    // grow.
    QTest::newRow("too long, unterminated") << Chunks{ tooLong } << Chunks{} << QByteArray();
    // The drop outlasts the chunk: "tail" still belongs to the overlong line and goes with it, and
    // only the text behind its CR counts again.
    QTest::newRow("too long, rest dropped up to its end")
            << Chunks{ tooLong, "tail\r\nOK\r\n" } << Chunks{ "OK" } << QByteArray();
    QTest::newRow("too long, byte by byte")
            << [&] { Chunks c; for (char ch : tooLong + "\nOK\n") c << QByteArray(1, ch); return c; }()
            << Chunks{ "OK" } << QByteArray();
    // 128 chunks of 4096 bytes, none with a line end; neither a line nor a leftover may result.
    QTest::newRow("512 KiB without a line end") << [] { Chunks c; for (int i = 0; i < 128; ++i) c << QByteArray(4096, 'Z'); return c; }()
            << Chunks{} << QByteArray();
}

void tst_ProtocolUtils::lines()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, lines);
    QFETCH(QByteArray, kept);

    Probe probe(ProtocolUtils::PROTOCOL_TYPE_LINES);
    QSignalSpy spy(&probe, &ProtocolUtils::recvProtocolData);
    for (const QByteArray &chunk : chunks)
        probe.onReadDeviceDatas(chunk);
    QCOMPARE(framesOf(spy), lines);
    QCOMPARE(probe.buffer(), kept);
}

void tst_ProtocolUtils::ackBeforeFrame()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const int slave = openSlave(pty);
    QVERIFY(slave >= 0);

    Probe probe;
    probe.setWriteFileDescription(slave);
    probe.setProtocolPackageACKDatas(QByteArray::fromHex("FF"));
    QList<QByteArray> seenAtEmit;
    // The slot runs inside the emit, so the byte it reads must have been written before the
    // signal. An acknowledgement sent afterwards would leave this read empty.
    connect(&probe, &ProtocolUtils::recvProtocolData, this, [&] { seenAtEmit.append(pty.read(1, 2000)); });

    const QByteArray a = frame(1, 0x13, 0x15);
    const QByteArray b = frame(2, 0x13, 0x16, "xy");
    QByteArray bad = a;
    // This frame carries no data, so its check byte sits at index 5. The damaged copy must be
    // neither emitted nor acknowledged, which leaves two FF bytes for three frames.
    bad[5] = char(0x01);
    probe.onReadDeviceDatas(a + bad + b);

    QCOMPARE(seenAtEmit, (QList<QByteArray>{ QByteArray::fromHex("FF"), QByteArray::fromHex("FF") }));
    QCOMPARE(pty.drain(), QByteArray());
    ::close(slave);
}

// With no acknowledgement bytes set, a frame is still emitted but nothing is written, even though
// a descriptor is available.
void tst_ProtocolUtils::noAckWhenEmpty()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    Probe probe;
    probe.setWriteFileDescription(slave);
    QSignalSpy spy(&probe, &ProtocolUtils::recvProtocolData);
    probe.onReadDeviceDatas(frame(1, 0x13, 0x15));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(pty.read(1, 200), QByteArray());
    ::close(slave);
}

void tst_ProtocolUtils::debugDump()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    Probe probe;
    probe.setWriteFileDescription(slave);
    // With an interval of 0 the write happens inside the call, so its log line appears without the
    // event loop running.
    probe.setWritePackageIntval(0);
    probe.setDebugMode(QStringLiteral("mcu"), true);

    // The first line shows the chunk as received, with the stray 00 in front; the second shows
    // only the frame cut out of it.
    QTest::ignoreMessage(QtDebugMsg, "\"mcu\" Recv datas: 00FA01131500FDAF");
    QTest::ignoreMessage(QtDebugMsg, "\"mcu\" Process protocol: FA01131500FDAF");
    probe.onReadDeviceDatas(QByteArray::fromHex("00FA01131500FDAF"));
    QTest::ignoreMessage(QtDebugMsg, "\"mcu\" Write: FA01131500FDAF WriteBytes: 7");
    QCOMPARE(int(probe.writeDatas(frame(1, 0x13, 0x15))), 7);

    Probe lines(ProtocolUtils::PROTOCOL_TYPE_LINES);
    lines.setDebugMode(QStringLiteral("box"), true);
    QTest::ignoreMessage(QtDebugMsg, "\"box\" Recv datas: 4F4B0D");
    // The finished line is logged as text and as hex, without the CR that ended it.
    QTest::ignoreMessage(QtDebugMsg, "\"box\" \"OK\" 4F4B");
    lines.onReadDeviceDatas("OK\r");
    ::close(slave);
}

// The ids run from 1 to 254, and the three calls after that give 1, 1 and 2. Neither 0 nor 255
// appears.
void tst_ProtocolUtils::packageIds()
{
    Probe probe;
    QList<int> ids;
    for (int i = 0; i < 257; ++i)
        ids.append(probe.makePackageId());
    for (int i = 0; i < 254; ++i)
        QCOMPARE(ids.at(i), i + 1);
    QCOMPARE(ids.mid(254), (QList<int>{ 1, 1, 2 }));
}

// Two cases report 0 bytes: a frame written while no descriptor is set, and an empty array written
// with one.
void tst_ProtocolUtils::writeWithoutDescriptor()
{
    Probe probe;
    probe.setWritePackageIntval(0);
    QCOMPARE(int(probe.writeDatas(frame(1, 2, 3))), 0);
    PtyPair pty;
    const int slave = openSlave(pty);
    probe.setWriteFileDescription(slave);
    QCOMPARE(int(probe.writeDatas_direct(QByteArray())), 0);
    QCOMPARE(pty.read(1, 100), QByteArray());
    ::close(slave);
}

void tst_ProtocolUtils::intervalZeroWritesAtOnce()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    Probe probe;
    probe.setWriteFileDescription(slave);
    probe.setWritePackageIntval(0);
    const QByteArray a = frame(1, 0x13, 0x01), b = frame(2, 0x13, 0x02, "b"), c = frame(3, 0x13, 0x03, "cc");
    QCOMPARE(int(probe.writeDatas(a)), a.size());
    QCOMPARE(int(probe.writeDatas(b)), b.size());
    QCOMPARE(int(probe.writeDatas(c)), c.size());
    QCOMPARE(pty.read(a.size() + b.size() + c.size(), 2000), a + b + c);
    // An interval of 0 skips the queue altogether, so the pacing timer is never needed.
    QVERIFY(!probe.timer()->isActive());
    ::close(slave);
}

void tst_ProtocolUtils::pacedWrites()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    Probe probe;
    probe.setWriteFileDescription(slave);
    const int interval = 60;
    probe.setWritePackageIntval(interval);

    const QByteArray big(262 + 1, 'z');   // queued: answers the low 8 bits of its size
    const QByteArray a = frame(1, 0x13, 0x01), b = frame(2, 0x13, 0x02, "b");
    // The gaps count from the first write, not from when the test read it.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(probe.writeDatas(a)), a.size());
    // The first goes out before any event is processed.
    QCOMPARE(pty.read(a.size(), 2000), a);
    QCOMPARE(int(probe.writeDatas(b)), b.size());
    // The answer is a quint8, so 263 bytes are reported as 263 - 256 = 7.
    QCOMPARE(int(probe.writeDatas(big)), (262 + 1) & 0xFF);
    QVERIFY(probe.timer()->isActive());

    QList<QPair<qint64, QByteArray>> arrivals;
    QByteArray got;
    // Processing events lets the timer release queued frames, and draining after each pass records
    // when they arrived. The 10 second limit ends the loop if a frame never comes.
    while (got.size() < b.size() + big.size() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QByteArray now = pty.drain();
        if (!now.isEmpty()) {
            arrivals.append(qMakePair(clock.elapsed(), now));
            got += now;
        }
        QThread::usleep(500);
    }
    QCOMPARE(got, b + big);
    QCOMPARE(arrivals.first().second, b);
    // Allows 5 ms of slack: with a 60 ms interval the first queued frame may not arrive before 55
    // ms, and the large one not before 115 ms.
    QVERIFY2(arrivals.first().first >= interval - 5, qPrintable(QString::number(arrivals.first().first)));
    // Each queued frame leaves one interval after the write before it.
    QVERIFY2(arrivals.at(1).first >= 2 * interval - 5, qPrintable(QString::number(arrivals.at(1).first)));
    // The timer may need one more tick to find the queue empty, so its stop is waited for rather
    // than expected at once.
    QTRY_VERIFY_WITH_TIMEOUT(!probe.timer()->isActive(), 5000);
    QCOMPARE(pty.drain(), QByteArray());
    ::close(slave);
}

// However late the GUI thread gets to the write timer (busy in the slot
// that wrote the first queued frame), a queued frame leaves no sooner than
// one interval after the frame before it; an acknowledgement in between is
// never held back and does not hold the frame back either. A stall that
// ends between one and two intervals after a tick is what let a repeating
// timer's next tick come early.
void tst_ProtocolUtils::gapHoldsWhenLate_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("busyMs");   // the GUI thread busy after the first queued frame left
    QTest::addColumn<int>("ackMs");    // an acknowledgement this long after it; -1 none

    // With a repeating timer the tick due at 30 ms would be handled at 45 ms and the next at 60
    // ms, leaving a gap of 15 ms instead of 30. The 35 ms row would give 70 - 50 = 20 ms.
    QTest::newRow("CAN box, busy 45 ms") << 30 << 45 << -1;
    QTest::newRow("car-setting box, busy 50 ms") << 35 << 50 << -1;
    QTest::newRow("acknowledgement in between") << 30 << 0 << 15;
    // Both times count from the same write, so the acknowledgement due at 20 ms is already late
    // when the busy time ends at 45 ms, and it competes with the overdue write timer.
    QTest::newRow("busy, then acknowledgement") << 30 << 45 << 20;
}

void tst_ProtocolUtils::gapHoldsWhenLate()
{
    QFETCH(int, interval);
    QFETCH(int, busyMs);
    QFETCH(int, ackMs);

    PtyPair pty;
    const int slave = openSlave(pty);
    StampingProbe probe;
    probe.setWriteFileDescription(slave);
    probe.setWritePackageIntval(interval);
    const QByteArray ack = QByteArray::fromHex("FF");
    probe.setProtocolPackageACKDatas(ack);

    QList<QByteArray> frames;
    for (int i = 0; i < 5; ++i)
        frames << frame(quint8(i + 1), 0x13, quint8(0x20 + i), QByteArray(i, 'd'));
    // Reacts only to the second frame, the first one sent from the queue. The acknowledgement is
    // scheduled before the busy loop, which spins without handling events, so no timer can fire
    // until it returns.
    probe.afterWrite = [&](const QByteArray &bytes) {
        if (bytes != frames.at(1))
            return;
        // The device's frame comes in; the receive path answers it at once.
        if (ackMs >= 0)
            QTimer::singleShot(ackMs, &probe, [&probe] { probe.onReadDeviceDatas(frame(9, 0x11, 0x57)); });
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < busyMs) {
        }
    };

    for (const QByteArray &f : frames)
        QCOMPARE(int(probe.writeDatas(f)), f.size());
    // The line was idle: the first leaves at once, the rest wait their turn.
    QCOMPARE(probe.writes.size(), 1);
    // Five frames, and one acknowledgement if the row asks for it.
    const int expected = frames.size() + (ackMs >= 0 ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(probe.writes.size(), expected, 10000);
    QTRY_VERIFY(!probe.timer()->isActive());

    QList<QByteArray> sent;
    QByteArray wire;
    QStringList gaps;
    bool tooClose = false;
    qint64 lastFrameNs = -1;
    for (int i = 0; i < probe.writes.size(); ++i) {
        const StampingProbe::Write &write = probe.writes.at(i);
        wire += write.bytes;
        // Acknowledgements count as traffic on the wire but not in the gaps, which are measured
        // from one frame to the next frame.
        if (write.bytes == ack)
            continue;
        sent << write.bytes;
        if (lastFrameNs >= 0) {
            const qint64 gap = write.atNs - lastFrameNs;
            gaps << QString::number(gap / 1e6, 'f', 2);
            // No slack here, unlike in pacedWrites(): the stamps are taken at the write itself, so
            // a 30 ms interval means at least 30,000,000 ns.
            tooClose |= gap < qint64(interval) * 1000000;
        }
        lastFrameNs = write.atNs;
    }
    QVERIFY2(!tooClose, qPrintable(QStringLiteral("gaps before each frame, ms: ") + gaps.join(QLatin1Char(' '))));
    QCOMPARE(sent, frames);
    QCOMPARE(pty.read(wire.size(), 2000), wire);
    ::close(slave);
}

// A box that sends a frame every 20 ms is acknowledged every 20 ms; with a
// 30 ms interval the unit's own frames still leave, one per tick, while it
// talks.
void tst_ProtocolUtils::talkativeDeviceDoesNotHoldFrames()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    StampingProbe probe;
    probe.setWriteFileDescription(slave);
    probe.setWritePackageIntval(30);
    const QByteArray ack = QByteArray::fromHex("FF");
    probe.setProtocolPackageACKDatas(ack);

    QTimer device;
    device.setInterval(20);
    connect(&device, &QTimer::timeout, &probe, [&probe] { probe.onReadDeviceDatas(frame(9, 0x11, 0x57)); });
    device.start();
    // Waits for the first acknowledgement, so the frames are queued while the exchange is already
    // running.
    QTRY_VERIFY(!probe.writes.isEmpty());   // talking, and answered

    const QList<QByteArray> frames = { frame(1, 0x13, 0x20), frame(2, 0x13, 0x21), frame(3, 0x13, 0x22) };
    auto framesSent = [&] {
        QList<QByteArray> sent;
        for (const StampingProbe::Write &write : probe.writes) {
            if (write.bytes != ack)
                sent << write.bytes;
        }
        return sent;
    };
    for (const QByteArray &f : frames)
        probe.writeDatas(f);
    // Retries while running the event loop, which drives both the device and the write timer. If
    // each acknowledgement restarted the 30 ms wait, the 20 ms device would hold the frames back
    // until the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(framesSent(), frames, 3000);
    QVERIFY(device.isActive());
    device.stop();
    pty.drain();
    ::close(slave);
}

void tst_ProtocolUtils::writeAfterIntervalGoesAtOnce()
{
    PtyPair pty;
    const int slave = openSlave(pty);
    Probe probe;
    probe.setWriteFileDescription(slave);
    probe.setWritePackageIntval(10);
    const QByteArray a = frame(1, 0x13, 0x01), b = frame(2, 0x13, 0x02);
    probe.writeDatas(a);
    QCOMPARE(pty.read(a.size(), 2000), a);
    // Sleeps without handling events, so no timer can tick in between. The second write must
    // itself see that 10 ms have passed and go out directly.
    QThread::msleep(30);
    probe.writeDatas(b);
    QVERIFY(!probe.timer()->isActive());
    QCOMPARE(pty.read(b.size(), 2000), b);
    ::close(slave);
}

// The line is a pipe here: unlike a pseudo-terminal, whose kernel side frees
// room on its own schedule, a full pipe stays full until it is read.
void tst_ProtocolUtils::fullLineWaitsForRoom()
{
    int line[2];
    QCOMPARE(pipe2(line, O_NONBLOCK), 0);
    fillLine(line[1]);

    Probe probe;
    probe.setWriteFileDescription(line[1]);
    // The interval is also the wait between write attempts. The reader starts after 30 ms, well
    // inside the first 200 ms wait, so one refused attempt and one warning are expected.
    probe.setWritePackageIntval(200);
    QByteArray payload(200, '\0');
    // The bytes 0 to 199 all differ, so a lost, repeated or reordered piece would show in the
    // comparison.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i);
    const QByteArray big = frame(7, 0x12, 0x34, payload);

    // The MCU side starts reading a little later.
    std::atomic<bool> done{ false };
    QByteArray received;
    // The thread appends to received, which the test touches again only after join(). The time
    // limit lets the thread end even if done is never set.
    std::thread reader([&] {
        QThread::msleep(30);
        char buffer[4096];
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 10000) {
            const ssize_t n = ::read(line[0], buffer, sizeof(buffer));
            if (n > 0)
                received.append(buffer, int(n));
            else
                QThread::usleep(200);
        }
    });
    QTest::ignoreMessage(QtWarningMsg, "write protocol failed, err:11 errstr:Resource temporarily unavailable\n");
    const int written = probe.writeDatas_direct(big);
    QThread::msleep(100);
    done = true;
    reader.join();
    char buffer[4096];
    // Collects what arrived after the thread's last read. The pipe is non-blocking, so an empty
    // pipe ends the loop instead of hanging it.
    for (ssize_t n; (n = ::read(line[0], buffer, sizeof(buffer))) > 0;)
        received.append(buffer, int(n));

    // The frame has 5 + 200 + 2 = 207 bytes, which fits the one-byte result unchanged.
    QCOMPARE(written, big.size() & 0xFF);
    QVERIFY(received.endsWith(big));
    // Before the frame there may be only filler. A partly written first attempt would leave frame
    // bytes among the 'x' and fail here.
    const int backlog = received.size() - big.size();
    QCOMPARE(received.left(backlog), QByteArray(backlog, 'x'));
    ::close(line[0]);
    ::close(line[1]);
}

void tst_ProtocolUtils::fullLineGivesUpAfterFourCalls()
{
    int line[2];
    QCOMPARE(pipe2(line, O_NONBLOCK), 0);
    fillLine(line[1]);

    Probe probe;
    probe.setWriteFileDescription(line[1]);
    probe.setWritePackageIntval(10);
    // Nobody reads this pipe, so each of the four attempts is refused and logs its own warning; a
    // missing one fails the test.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, "write protocol failed, err:11 errstr:Resource temporarily unavailable\n");
    QElapsedTimer clock;
    clock.start();
    // Giving up is reported as 0 bytes written. Three waits of 10 ms make 30 ms, and the check
    // below accepts 25.
    QCOMPARE(int(probe.writeDatas_direct(frame(1, 0x13, 0x15))), 0);
    // Three waits of one interval each between the four calls.
    QVERIFY2(clock.elapsed() >= 25, qPrintable(QString::number(clock.elapsed())));
    ::close(line[0]);
    ::close(line[1]);
}

QTEST_GUILESS_MAIN(tst_ProtocolUtils)

#include "tst_ProtocolUtils.moc"
