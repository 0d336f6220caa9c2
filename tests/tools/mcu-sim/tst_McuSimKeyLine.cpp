#include "KeyBoxFrame.h"
#include "RaiseFrame.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// mcu-sim's held keys on the key lines ("keyline") and remote-control codes
// ("ir"): the frames a learning window or the main program gets on the MCU
// line, read from the simulator's pseudo-terminal; the commands and the
// --box values it refuses. The boxes' commands: the bytes each puts on the
// line, or none and the refusal printed for a value the unit would read as
// something else.
class tst_McuSimKeyLine : public QObject
{
    Q_OBJECT

private slots:
    void held_data();
    void held();
    void refused_data();
    void refused();
    void irCode_data();
    void irCode();
    void boxRefused_data();
    void boxRefused();
    void boxCommand_data();
    void boxCommand();

private:
    // Starts the simulator (with the arguments) and opens its line raw;
    // false when either fails.
    bool start(QProcess &sim, int &fd, const QStringList &arguments = QStringList());
};

namespace {

// The whole frames among the bytes, cut at the start byte.
QList<QByteArray> frames(QByteArray bytes)
{
    QList<QByteArray> out;
    for (;;) {
        const int s = bytes.indexOf(char(ZOV_FRAME_START));
        if (s < 0 || bytes.size() - s < ZOV_FRAME_MIN_SIZE)
            break;
        bytes.remove(0, s);
        const int size = quint8(bytes.at(4)) + ZOV_FRAME_MIN_SIZE;
        if (bytes.size() < size)
            break;
        out << bytes.left(size);
        bytes.remove(0, size);
    }
    return out;
}

QByteArray raise(quint8 type, const char *hex)
{
    const QByteArray data = QByteArray::fromHex(hex);
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray ff55(quint8 command, const char *hex)
{
    const QByteArray data = QByteArray::fromHex(hex);
    return KeyBoxFrame::makeFF55(command, data.constData(), data.size());
}

} // namespace

bool tst_McuSimKeyLine::start(QProcess &sim, int &fd, const QStringList &arguments)
{
    const QString link = ZovTest::rootPath(QStringLiteral("/dev/ttyKL"));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    QFile::remove(link);
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        QStringList{ QStringLiteral("--link"), link, QStringLiteral("--delay"), QStringLiteral("0") }
                                + arguments);
    sim.start();
    if (!sim.waitForStarted(10000) || !QTest::qWaitFor([&] { return QFile::exists(link); }, 10000))
        return false;
    fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio;
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

void tst_McuSimKeyLine::held_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("data");   // of every held frame, as hex

    QTest::newRow("wheel, first line") << QByteArray("keyline 21 vol+ 100") << 21 << QByteArray("014affff");
    QTest::newRow("wheel, second line") << QByteArray("keyline 21 call 100") << 21 << QByteArray("ffff014a");
    QTest::newRow("panel") << QByteArray("keyline 16 mute 100") << 16 << QByteArray("03deffff");
    QTest::newRow("three readings") << QByteArray("keyline 26 vol- 100") << 26 << QByteArray("02580dac047e");
    QTest::newRow("readings given") << QByteArray("keyline 27 1,0x10,65535 100") << 27 << QByteArray("00010010ffff");
    QTest::newRow("readings in hex") << QByteArray("keyline 21 0x4d2,0xffff 100") << 21 << QByteArray("04d2ffff");
}

void tst_McuSimKeyLine::held()
{
    QFETCH(QByteArray, command);
    QFETCH(int, channel);
    QFETCH(QByteArray, data);

    QProcess sim;
    int fd = -1;
    QVERIFY(start(sim, fd));
    sim.write(command + "\n");
    QByteArray bytes;
    QByteArray output;
    const QByteArray released(data.size(), 'f');
    QTRY_VERIFY_WITH_TIMEOUT((output += sim.readAll()).contains("keyline: release"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, int(n));
        return !frames(bytes).isEmpty() && frames(bytes).last().mid(5, data.size() / 2).toHex() == released;
    }()), 10000);
    ::close(fd);
    sim.kill();
    sim.waitForFinished(5000);

    // Held frames 40 ms apart for the time, then one released frame; the
    // hold ends by the clock, so a slow machine sends fewer held frames.
    const QList<QByteArray> got = frames(bytes);
    QVERIFY2(got.size() >= 2, qPrintable(QString::number(got.size())));
    for (int i = 0; i < got.size(); ++i) {
        const ZovFrameView frame(got.at(i));
        QVERIFY(frame.isValid());
        QCOMPARE(int(quint8(got.at(i).at(2))), 0x13);
        QCOMPARE(int(quint8(got.at(i).at(3))), channel);
        QCOMPARE(got.at(i).mid(5, quint8(got.at(i).at(4))).toHex(), i + 1 < got.size() ? data : released);
    }
}

void tst_McuSimKeyLine::refused_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("other channel") << QByteArray("keyline 22 vol+");
    QTest::newRow("unknown name") << QByteArray("keyline 21 volume");
    QTest::newRow("three readings on two lines") << QByteArray("keyline 21 1,2,3");
    QTest::newRow("two readings on three") << QByteArray("keyline 26 1,2");
    QTest::newRow("all released") << QByteArray("keyline 21 0xffff,0xffff");
    QTest::newRow("reading too large") << QByteArray("keyline 16 65536,1");
    QTest::newRow("negative time") << QByteArray("keyline 21 vol+ -5");
    // touches: two bytes a coordinate
    QTest::newRow("tap beyond 16 bits") << QByteArray("tap 99999 -5");
    QTest::newRow("tap x 65536") << QByteArray("tap 65536 0");
    QTest::newRow("touch y negative") << QByteArray("touch press 0 -1");
    QTest::newRow("stouch x 65536") << QByteArray("stouch move 65536 100");
}

void tst_McuSimKeyLine::refused()
{
    QFETCH(QByteArray, command);
    QProcess sim;
    int fd = -1;
    QVERIFY(start(sim, fd));
    sim.write(command + "\n");
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += sim.readAll()).contains("mcu-sim: not understood: " + command), 10000);
    QVERIFY(!output.contains("keyline: hold"));
    ::close(fd);
    sim.kill();
    sim.waitForFinished(5000);
}

void tst_McuSimKeyLine::irCode_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("data");   // as hex, empty when refused
    QTest::newRow("hex") << QByteArray("ir 0x00ff30cf") << QByteArray("00ff30cf");
    QTest::newRow("decimal") << QByteArray("ir 4261543680") << QByteArray("fe01ff00");
    QTest::newRow("not a number") << QByteArray("ir remote") << QByteArray();
    QTest::newRow("more than 32 bits") << QByteArray("ir 0x1ffffffff") << QByteArray();
}

void tst_McuSimKeyLine::irCode()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, data);
    QProcess sim;
    int fd = -1;
    QVERIFY(start(sim, fd));
    // The code, then a sentinel frame to know the line is drained.
    sim.write(command + "\n= 13 22 09\n");
    QByteArray bytes;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, int(n));
        return !frames(bytes).isEmpty() && quint8(frames(bytes).last().at(3)) == 0x22;
    }()), 10000);
    ::close(fd);
    sim.kill();
    sim.waitForFinished(5000);

    QList<QByteArray> got = frames(bytes);
    got.removeLast();
    if (data.isEmpty()) {
        QVERIFY(got.isEmpty());
        return;
    }
    QCOMPARE(got.size(), 1);
    QVERIFY(ZovFrameView(got.at(0)).isValid());
    QCOMPARE(int(quint8(got.at(0).at(2))), 0x13);
    QCOMPARE(int(quint8(got.at(0).at(3))), 24);
    QCOMPARE(got.at(0).mid(5, quint8(got.at(0).at(4))).toHex(), data);
}

void tst_McuSimKeyLine::boxRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("own MCU") << QStringLiteral("3");
    QTest::newRow("own MCU at 4800 baud") << QStringLiteral("5");
    QTest::newRow("head-up display") << QStringLiteral("20");
    QTest::newRow("no such type") << QStringLiteral("99");
}

// A number after --box that names no box is a bad argument: the simulator
// ends with 2 before it opens a line, so no byte goes anywhere.
void tst_McuSimKeyLine::boxRefused()
{
    QFETCH(QString, type);
    const QString link = ZovTest::rootPath(QStringLiteral("/dev/ttyBox"));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--link"), link, QStringLiteral("--delay"), QStringLiteral("0"),
                          QStringLiteral("--box"), type });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    const bool ended = sim.waitForFinished(10000);
    if (!ended) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    QVERIFY2(ended, "mcu-sim played a box");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QCOMPARE(sim.readAllStandardError(), "mcu-sim: --box: no box of McuType " + type.toLatin1() + " (see --help)\n");
    QVERIFY(sim.readAllStandardOutput().isEmpty());
    QVERIFY(!QFileInfo(link).isSymLink());
}

void tst_McuSimKeyLine::boxCommand_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("command");   // lines; the last is the one refused
    QTest::addColumn<QByteArray>("wire");      // empty: refused
    auto row = [](const char *name, const char *box, const char *command, const QByteArray &wire) {
        QTest::newRow(name) << QString::fromLatin1(box) << QByteArray(command) << wire;
    };
    // The clock: the second named, at once (the settings boxes count on
    // from it); a year the one byte after 2000 cannot carry is refused.
    row("24, clock ahead, 12-hour", "24", "clock 2030-06-15 15:04:59 12h", raise(0x04, "011e060f0f043b"));
    row("24, clock behind, 12-hour", "24", "clock 2026-12-14 15:04:59 12h", raise(0x04, "011a0c0e0f043b"));
    row("29, clock ahead", "29", "clock 2031-01-02 03:04:05", raise(0x04, "001f0102030405"));
    row("13, clock ahead", "13", "clock 2099-12-31 23:59:59", raise(0x04, "00630c1f173b3b"));
    row("24, year 2256", "24", "clock 2256-01-01 00:00:00", QByteArray());
    row("24, year 1999", "24", "clock 1999-12-31 23:59:59 12h", QByteArray());
    row("13, year 2300", "13", "clock 2300-01-01 00:00:00", QByteArray());
    row("29, year 2255", "29", "clock 2255-12-31 23:59:59", raise(0x04, "00ff0c1f173b3b"));
    // box 4: the year less 2048 in a byte
    row("4, year 2256", "4", "clock 2256-01-01 00:00:00", QByteArray());
    row("4, year 1999", "4", "clock 1999-12-31 23:59:59", QByteArray());
    row("4, year 2000", "4", "clock 2000-01-01 00:00:00", QByteArray::fromHex("a00a800e0000d001010000006a"));
    row("4, year 2255", "4", "clock 2255-12-31 23:59:59", QByteArray::fromHex("a00a800e0000cf0c1f173b3b1f"));
    // Fan levels 1 to 8 or automatic (0); drive values other than the
    // instrument window's "no value" (FFFF, FF).
    row("26, fan 8", "26", "climate 22 24.5 fan 8", raise(0x03, "80080c1102000000"));
    row("6, fan auto", "6", "climate 22 24.5 fan auto", raise(0x03, "80000d1202000000"));
    row("26, fan 0", "26", "climate 22 24.5 fan 0", QByteArray());
    row("26, fan 9", "26", "climate 22 24.5 fan 9", QByteArray());
    row("6, fan 15", "6", "climate 22 24.5 fan 15", QByteArray());
    row("6, meter at the highest", "6", "meter 65534 254", raise(0x22, "fffefe"));
    row("6, meter 65535 rpm", "6", "meter 65535 100", QByteArray());
    row("6, meter 255 km/h", "6", "meter 3000 255", QByteArray());
    // Touches within what the unit maps onto its screen: 4096 parts (24,
    // 29, 13), the box's range (2, 8, 28; 19 raw points), box 17's
    // resolution; box 12's FFFF FFFF is its release.
    row("24, tap the far corner", "24", "tap 4095 4095", raise(0x05, "010fff0fff") + raise(0x05, "000fff0fff"));
    row("24, tap x 4096", "24", "tap 4096 0", QByteArray());
    row("29, touch y 4096", "29", "touch press 0 4096", QByteArray());
    row("13, tap 65535", "13", "tap 65535 65535", QByteArray());
    row("28, tap the range's corner", "28", "tap 255 255", ff55(0x05, "01ff00ffff00ff") + ff55(0x05, "03ff00ffff00ff"));
    row("2, tap beyond the range", "2", "tap 256 0", QByteArray());
    row("8, touch beyond a set range", "8", "range 100 50\ntouch press 100 51", QByteArray());
    row("28, move beyond a set range", "28", "range 100 50\ntouch move 101 0", QByteArray());
    row("19, raw point", "19", "tap 4095 0", ff55(0x05, "01fff000ff00ff") + ff55(0x05, "03fff000ff00ff"));
    row("12, press at 65535 0", "12", "touch press 65535 0", KeyBoxFrame::make93(0x93, 0x11, "\x32\xff\xff\x00\x00", 5));
    row("12, press at the release mark", "12", "touch press 65535 65535", QByteArray());
    row("12, move at the release mark", "12", "touch move 65535 65535", QByteArray());
    row("12, tap at the release mark", "12", "tap 65535 65535", QByteArray());
    row("12, taps at the release mark", "12", "taps 2 65535 65535", QByteArray());
    row("17, tap at the resolution", "17", "tap 1024 600",
        KeyBoxFrame::makeAA(0, 0x13, 0x84, "\x00\x00\x04\x00\x02\x58\x04\x00\x02\x58", 10)
            + KeyBoxFrame::makeAA(1, 0x13, 0x84, "\x01\x00\x04\x00\x02\x58\x04\x00\x02\x58", 10));
    row("17, tap beyond the resolution", "17", "tap 1025 0", QByteArray());
    row("17, move beyond a set resolution", "17", "resolution 800 480\ntouch move 0 481", QByteArray());
    // A version text of at most 255 bytes, as the frame's length holds.
    row("22, version of 255 bytes", "22", QByteArray("version " + QByteArray(255, 'A')).constData(),
        RaiseFrame::make(0x7F, reinterpret_cast<const quint8 *>(QByteArray(255, 'A').constData()), 255));
    row("22, version of 256 bytes", "22", QByteArray("version " + QByteArray(256, 'A')).constData(), QByteArray());
    // Box 19's key frame is a whole click: no press or release alone.
    row("19, key", "19", "key home", ff55(0x06, "09010000000000"));
    row("19, key press", "19", "key home press", QByteArray());
    row("19, key release", "19", "key home release", QByteArray());
    row("2, key press", "2", "key home press", raise(0x06, "0901"));
    // Box 28's one knob frame: the unit takes at most 5 steps from it.
    row("28, knob 5", "28", "knob right 5", raise(0x06, "3105"));
    row("28, knob 6", "28", "knob right 6", QByteArray());
    row("28, knob 255", "28", "knob left 255", QByteArray());
    row("19, knob 6", "19", "knob right 6", ff55(0x06, "31060000000000"));
}

// The bytes a box puts on the line for the command; none, and the refusal
// printed, when it is refused.
void tst_McuSimKeyLine::boxCommand()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, wire);
    QProcess sim;
    int fd = -1;
    QVERIFY(start(sim, fd, { QStringLiteral("--box"), box }));
    // The command between two runs of bytes of our own: where its bytes
    // start and that the line is drained.
    const QByteArray mark = QByteArray::fromHex("c35ac35a");
    sim.write("c3 5a c3 5a\n" + command + "\nc3 5a c3 5a\n");
    QByteArray bytes;
    int first = -1;
    int second = -1;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, int(n));
        first = bytes.indexOf(mark);
        second = first < 0 ? -1 : bytes.indexOf(mark, first + mark.size());
        return second >= 0;
    }()), 10000);
    ::close(fd);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
    const QByteArray output = sim.readAll();

    QCOMPARE(bytes.mid(first + mark.size(), second - first - mark.size()).toHex(), wire.toHex());
    const QByteArray last = command.mid(command.lastIndexOf('\n') + 1);
    QCOMPARE(output.contains("mcu-sim: not understood: " + last + "\n"), wire.isEmpty());
}

QTEST_GUILESS_MAIN(tst_McuSimKeyLine)

#include "tst_McuSimKeyLine.moc"
