/*
 * Builds kernel input records byte by byte, feeds them to a TouchRecordDecoder and compares the
 * actions it returns, written as text such as "press 740 180". The helpers compose records into
 * frames, each closed by a sync report, and decode() hands them over whole or in pieces. The last
 * test replaces the hand-made bytes with those InputSimulate writes into a FIFO, so that writer
 * and decoder are checked against each other.
 */
#include "TouchRecordDecoder.h"
#include "InputSimulate.h"
#include "TestHostApp.h"
#include "ZovTestSupport.h"

#include <QTest>

#include <linux/input.h>

#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One input record as the running kernel lays it out, time zero.
QByteArray record(quint16 type, quint16 code, qint32 value)
{
    // The fields are placed by offsetof and the size taken from the struct, because the time stamp
    // ahead of them differs in width between platforms: a record is 24 bytes on common 64-bit
    // Linux systems.
    QByteArray bytes(int(sizeof(input_event)), '\0');
    std::memcpy(bytes.data() + offsetof(input_event, type), &type, sizeof(type));
    std::memcpy(bytes.data() + offsetof(input_event, code), &code, sizeof(code));
    std::memcpy(bytes.data() + offsetof(input_event, value), &value, sizeof(value));
    return bytes;
}

QByteArray at(int x, int y)
{
    return record(EV_ABS, ABS_X, x) + record(EV_ABS, ABS_Y, y);
}

QByteArray report()
{
    return record(EV_SYN, SYN_REPORT, 0);
}

// The unit's records of a press, a move and a release.
QByteArray press(int x, int y)
{
    // Two frames at one point, the second with another pressure. The expected lists show a single
    // press for both, since touch state and position stay the same.
    return at(x, y) + record(EV_ABS, ABS_PRESSURE, 255) + record(EV_KEY, BTN_TOUCH, 1) + report()
            + record(EV_ABS, ABS_PRESSURE, 4095) + record(EV_KEY, BTN_TOUCH, 1) + report();
}

QByteArray move(int x, int y)
{
    return at(x, y) + record(EV_ABS, ABS_PRESSURE, 4095) + record(EV_KEY, BTN_TOUCH, 1) + report();
}

QByteArray release()
{
    // Carries no position, so the decoder has to report the last one it saw.
    return record(EV_ABS, ABS_PRESSURE, 0) + record(EV_KEY, BTN_TOUCH, 0) + report();
}

// Feeds the bytes in pieces of chunk bytes (all at once for 0).
QStringList decode(TouchRecordDecoder &decoder, const QByteArray &bytes, int chunk)
{
    // The decoder keeps its state between calls, so a caller can continue a stream with the same
    // one.
    QStringList actions;
    if (chunk <= 0)
        chunk = qMax(1, bytes.size());
    for (int i = 0; i < bytes.size(); i += chunk) {
        const QByteArray piece = bytes.mid(i, chunk);
        for (const TouchRecordDecoder::Action &action : decoder.feed(piece.constData(), std::size_t(piece.size())))
            actions << QString::fromStdString(TouchRecordDecoder::describe(action));
    }
    return actions;
}

} // namespace

// The demo's touch screen: the unit's touch input records, as bytes from
// the FIFO, become pointer presses, moves and releases.
class tst_TouchRecordDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void splitAnywhere();
    void unitRecordsThroughFifo();
};

void tst_TouchRecordDecoder::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("actions");

    // The unit's own sequences
    QTest::newRow("tap") << press(740, 180) + release()
            << QStringList { "press 740 180", "release 740 180" };
    QTest::newRow("drag") << press(10, 20) + move(30, 40) + move(50, 60) + release()
            << QStringList { "press 10 20", "move 30 40", "move 50 60", "release 50 60" };
    QTest::newRow("move to the same point") << press(10, 20) + move(10, 20) + release()
            << QStringList { "press 10 20", "release 10 20" };
    QTest::newRow("two taps") << press(1, 2) + release() + press(799, 479) + release()
            << QStringList { "press 1 2", "release 1 2", "press 799 479", "release 799 479" };
    // A move frame also says that the touch key is down, so with no touch before it the decoder
    // takes it as the press.
    QTest::newRow("move without press") << move(5, 6) + release()
            << QStringList { "press 5 6", "release 5 6" };
    QTest::newRow("release without press") << release() << QStringList();
    // The finger is already down at the second press, so only the change of position counts and it
    // comes out as a move.
    QTest::newRow("press twice") << press(1, 1) + press(2, 2) + release()
            << QStringList { "press 1 1", "move 2 2", "release 2 2" };
    QTest::newRow("coordinates as written") << press(-5, 65535) + release()
            << QStringList { "press -5 65535", "release -5 65535" };

    // Frames of other writers
    QTest::newRow("pressure only") << at(3, 4) + record(EV_ABS, ABS_PRESSURE, 200) + report()
                                      + record(EV_ABS, ABS_PRESSURE, 0) + report()
            << QStringList { "press 3 4", "release 3 4" };
    QTest::newRow("touch key wins over pressure") << at(3, 4) + record(EV_ABS, ABS_PRESSURE, 0)
                                                     + record(EV_KEY, BTN_TOUCH, 1) + report()
            << QStringList { "press 3 4" };
    // Y is kept from the earlier frame, which gives 11 20.
    QTest::newRow("X alone moves") << press(10, 20) + record(EV_ABS, ABS_X, 11) + report()
            << QStringList { "press 10 20", "move 11 20" };
    QTest::newRow("position in the release frame") << press(10, 20) + at(12, 22) + release()
            << QStringList { "press 10 20", "release 12 22" };
    // The records are complete, so nothing is pending, but a frame takes effect only at its
    // SYN_REPORT.
    QTest::newRow("no sync, no action") << at(10, 20) + record(EV_KEY, BTN_TOUCH, 1)
            << QStringList();

    // Records the decoder does not play
    QTest::newRow("unknown type") << record(0x55, 7, 9) + press(10, 20) + record(0x55, 7, 9) + release()
            << QStringList { "press 10 20", "release 10 20" };
    QTest::newRow("other key") << record(EV_KEY, BTN_LEFT, 1) + report() + press(10, 20)
                                  + record(EV_KEY, KEY_A, 0) + report()
            << QStringList { "press 10 20" };
    QTest::newRow("other axis") << press(10, 20) + record(EV_ABS, ABS_MT_POSITION_X, 99) + report()
            << QStringList { "press 10 20" };
    QTest::newRow("relative motion") << press(10, 20) + record(EV_REL, REL_X, 5) + report() + release()
            << QStringList { "press 10 20", "release 10 20" };
    // SYN_MT_REPORT does not close the frame: the position before it and the touch key after it
    // still make one press.
    QTest::newRow("other sync code") << at(1, 2) + record(EV_SYN, SYN_MT_REPORT, 0)
                                        + record(EV_KEY, BTN_TOUCH, 1) + report()
            << QStringList { "press 1 2" };
    // After SYN_DROPPED the records up to the next SYN_REPORT are discarded. Had that frame been
    // played, the release would have come early and at 90 90.
    QTest::newRow("dropped frame") << press(10, 20) + record(EV_SYN, SYN_DROPPED, 0) + at(90, 90)
                                      + record(EV_KEY, BTN_TOUCH, 0) + report() + release()
            << QStringList { "press 10 20", "release 10 20" };
}

void tst_TouchRecordDecoder::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, actions);

    TouchRecordDecoder decoder;
    QCOMPARE(decode(decoder, bytes, 0), actions);
    QCOMPARE(decoder.pending(), std::size_t(0));
}

void tst_TouchRecordDecoder::splitAnywhere()
{
    // A record split across reads is kept until its rest comes, at every cut.
    const QByteArray bytes = press(740, 180) + move(741, 181) + release();
    const QStringList expected { "press 740 180", "move 741 181", "release 741 181" };
    // With 24-byte records the pieces run from 1 to 25 bytes; at 25 each cut falls one byte later
    // in its record than the one before.
    for (int chunk = 1; chunk <= int(sizeof(input_event)) + 1; ++chunk) {
        TouchRecordDecoder decoder;
        QCOMPARE(decode(decoder, bytes, chunk), expected);
    }

    TouchRecordDecoder decoder;
    const QByteArray tap = press(1, 2) + release();
    // The last record is the sync report that closes the release. Without its final 3 bytes the
    // release has to wait, and 21 of 24 bytes are pending; the 3 bytes then complete it on the
    // same decoder.
    QCOMPARE(decode(decoder, tap.left(tap.size() - 3), 0), QStringList { "press 1 2" });
    QCOMPARE(decoder.pending(), sizeof(input_event) - 3);
    QCOMPARE(decode(decoder, tap.right(3), 0), QStringList { "release 1 2" });
    QCOMPARE(decoder.pending(), std::size_t(0));
}

void tst_TouchRecordDecoder::unitRecordsThroughFifo()
{
    // The demo's touch device: a FIFO the unit opens before any reader, and
    // writes to without blocking.
    const QByteArray path = QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/input/event0")));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev/input"))));
    ::unlink(path.constData());
    // mkfifo() fails on a name that exists, hence the unlink before it.
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);

    // A FIFO drops its unread bytes once its last descriptor closes, so the object must live until
    // the test has opened the FIFO itself.
    InputSimulate unit;
    unit.simulateMouse(InputSimulate::TouchPress, 740, 180);
    unit.simulateMouse(InputSimulate::TouchMove, 700, 200);
    unit.simulateMouse(InputSimulate::TouchRelease, 700, 200);

    // Opened for writing too, the FIFO always has a writer, so a read from it when empty would
    // block; O_NONBLOCK makes it return -1 instead, which ends the loop below.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QByteArray bytes;
    char buffer[256];
    ssize_t got;
    // A read may stop inside a record, as 256 is no multiple of 24, so the pieces are joined
    // before decoding.
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0)
        bytes.append(buffer, int(got));
    ::close(fd);

    TouchRecordDecoder decoder;
    QCOMPARE(decode(decoder, bytes, 0),
             (QStringList { "press 740 180", "move 700 200", "release 700 200" }));
}

ZOV_TEST_MAIN(tst_TouchRecordDecoder)
#include "tst_TouchRecordDecoder.moc"
