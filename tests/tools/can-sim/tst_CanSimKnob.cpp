/*
 * Types commands into the can-sim program and compares the raw bytes on its pseudo-terminal with
 * frames built here. Each row of commands_data gives a profile, a command and the bytes expected,
 * with an empty array for a refusal. commands hands the row to onLine, which starts a fresh
 * simulator, makes the line raw, sends the command and a marker after it, and gives back what came
 * before the marker. withoutReader leaves the line unopened and checks that the simulator still
 * gets to quit. All runs use one link path below the test root, so start clears it first.
 */
#include "LiHangFrame.h"
#include "RaiseFrame.h"
#include "XinHangFrame.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// can-sim's commands with values: the frames the unit gets on its CAN line,
// read from the simulator's pseudo-terminal. A count goes into one byte (or
// is a frame per step), so only 1 to 255 detents are taken; a key code,
// door byte, radar value, fan level or temperature the unit would read as
// another one is refused, and nothing goes out for it.
class tst_CanSimKnob : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row set up by the slot of the same name with _data added,
    // so these names must stay paired.
    void commands_data();
    void commands();
    void withoutReader_data();
    void withoutReader();

private:
    // Starts the simulator with the profile; false when it does not start.
    bool start(QProcess &sim, const QString &profile);
    // The bytes on the line after the command to a simulator with the
    // profile; empty, and the refusal printed, when it was refused.
    void onLine(const QString &profile, const QByteArray &command, QByteArray *wire);
};

namespace {

// The size is passed on its own, so zero bytes in data count as payload. A string literal given
// for data ends at its first zero byte, though, so payloads that hold a zero are made with
// fromHex.
QByteArray frame(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray frameHex(quint8 type, const char *hex)
{
    return frame(type, QByteArray::fromHex(hex));
}

// A key pressed (or held) and released: the code and the state.
QByteArray keyFrames(quint8 type, quint8 code, bool held = false)
{
    // Codes above 127 keep their eight bits in the cast: key 255 held gives the payload FF 02.
    QByteArray press(1, char(code));
    press.append(char(held ? 2 : 1));
    // The release is a second frame with state 0. Adding a single zero character appends a real
    // byte, so key 1 gives 01 01 and then 01 00.
    return frame(type, press) + frame(type, QByteArray(1, char(code)) + '\0');
}

// The payload is written out in hex by the rows, because XinHang keys have the state before the
// number: 01ff is a press of key 255, where keyFrames puts the code first.
QByteArray xinhang(quint8 cmd, const char *hex)
{
    const QByteArray data = QByteArray::fromHex(hex);
    return XinHangFrame::make(cmd, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

// The command is 16 bits wide here and the payload is the one value byte.
QByteArray lihang(quint16 cmd, quint8 value)
{
    return LiHangFrame::make(cmd, &value, 1);
}

// For a profile that reports a knob step by step: 255 steps are 255 equal frames in a row. A count
// of 0 would give an empty array, which the rows use for a refusal.
QByteArray frames(quint8 type, const QByteArray &data, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame(type, data);
    return out;
}

} // namespace

bool tst_CanSimKnob::start(QProcess &sim, const QString &profile)
{
    const QString link = ZovTest::rootPath(QStringLiteral("/dev/ttyHS0"));
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    // A link left by the run before would end the wait below at once, before the new simulator has
    // made its own.
    QFile::remove(link);
    // One readAll then finds a refusal whether it was printed to standard output or standard
    // error.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { QStringLiteral("--link"), link, QStringLiteral("--delay"), QStringLiteral("0"),
                          QStringLiteral("--profile"), profile });
    sim.start();
    // A started process is not enough: the link appears later, and onLine opens it straight away.
    // Each of the two waits has its own 10 seconds.
    return sim.waitForStarted(10000) && QTest::qWaitFor([&] { return QFile::exists(link); }, 10000);
}

void tst_CanSimKnob::commands_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("wire");   // empty: refused

    // Knob detents, taken
    QTest::newRow("haval, one step") << "haval" << QByteArray("knob") << frames(0x33, "\x01", 1);
    // A frame per step on this profile, so the number of frames is compared as well as their
    // content.
    QTest::newRow("haval, 255 steps") << "haval" << QByteArray("knob up 255") << frames(0x33, "\x01", 255);
    // Here the count is the second payload byte: 255 detents are FF in a single frame, and 256
    // would wrap to 00.
    QTest::newRow("gm, 255 detents") << "gm" << QByteArray("knob 0x17 255") << frame(0x02, "\x17\xff");
    QTest::newRow("nissan, one detent") << "nissan" << QByteArray("knob right 1") << frame(0x20, "\x74\x01");
    QTest::newRow("venucia, 255 detents") << "venucia" << QByteArray("knob down 255") << frame(0x20, "\x21\xff");
    QTest::newRow("mazda, 255 detents") << "mazda" << QByteArray("knob left 255") << frame(0x01, "\xf3\xff");
    // refused
    QTest::newRow("haval, no step") << "haval" << QByteArray("knob 0") << QByteArray();
    QTest::newRow("haval, 256 steps") << "haval" << QByteArray("knob 256") << QByteArray();
    QTest::newRow("haval, 99999 steps") << "haval" << QByteArray("knob up 99999") << QByteArray();
    QTest::newRow("haval, negative") << "haval" << QByteArray("knob -1") << QByteArray();
    QTest::newRow("gm, 256 detents") << "gm" << QByteArray("knob 0x17 256") << QByteArray();
    QTest::newRow("gm, no detent") << "gm" << QByteArray("knob 0x17 0") << QByteArray();
    QTest::newRow("gm, not a count") << "gm" << QByteArray("knob 0x17 x") << QByteArray();
    QTest::newRow("nissan, 256 detents") << "nissan" << QByteArray("knob left 256") << QByteArray();
    // Cut to one byte, 300 would be read as 44 detents.
    QTest::newRow("venucia, 300 detents") << "venucia" << QByteArray("knob up 300") << QByteArray();
    QTest::newRow("mazda, no detent") << "mazda" << QByteArray("knob right 0") << QByteArray();

    // Driving score: score, accelerations, brakings, then km and average:
    // the low byte after 1 from 256 on.
    QTest::newRow("ulvenka, 511 km") << "ulvenka" << QByteArray("score 90 1 2 511 42 48 49")
                                     << frame(0x45, QByteArray::fromHex("5a010201ff002a3031"));
    // 256 is sent as 01 00 and 300 as 01 2C. 512 and 600 would need a 2 in the high byte, and the
    // next two rows have them refused.
    QTest::newRow("ulvenka, 256 km, average 300") << "ulvenka" << QByteArray("score 90 1 2 256 300 48 49")
                                                  << frame(0x45, QByteArray::fromHex("5a01020100012c3031"));
    QTest::newRow("ulvenka, 512 km") << "ulvenka" << QByteArray("score 90 1 2 512 42 48 49") << QByteArray();
    QTest::newRow("ulvenka, average 600") << "ulvenka" << QByteArray("score 90 1 2 16 600 48 49") << QByteArray();
    // Volkswagen: a steering angle past the word's end is its end; values
    // their fields cannot hold and unreadable temperatures are refused.
    QTest::newRow("vw1, angle 70") << "vw1" << QByteArray("angle 70") << frame(0x29, QByteArray::fromHex("ff7f"));
    // The word goes out low byte first: 00 80 is 8000, the lowest signed 16-bit value, and FF 7F
    // in the row above is 7FFF, the highest.
    QTest::newRow("vw1, angle -70") << "vw1" << QByteArray("angle -70") << frame(0x29, QByteArray::fromHex("0080"));
    // 16 bits end at 65535; cut to them, 70000 would be read as 4464.
    QTest::newRow("vw1, range 70000") << "vw1" << QByteArray("range 70000") << QByteArray();
    QTest::newRow("vw1, range -5") << "vw1" << QByteArray("range -5") << QByteArray();
    QTest::newRow("vw1, trip of 70000 minutes") << "vw1" << QByteArray("trip 0 1 1 70000 1") << QByteArray();
    QTest::newRow("vw0, climate fan x") << "vw0" << QByteArray("climate 20 20 fan x") << QByteArray();
    QTest::newRow("vw0, climate x 20") << "vw0" << QByteArray("climate x 20") << QByteArray();
    QTest::newRow("vw0, climate 20 abc") << "vw0" << QByteArray("climate 20 abc") << QByteArray();

    // Keys: the code is one byte, as the box numbers its keys
    QTest::newRow("honda, key 1") << "honda" << QByteArray("key 1") << keyFrames(0x20, 1);
    QTest::newRow("honda, key 255 held") << "honda" << QByteArray("key 255 held") << keyFrames(0x20, 255, true);
    QTest::newRow("toyota, key 0x84") << "toyota" << QByteArray("key 0x84") << keyFrames(0x20, 0x84);
    QTest::newRow("gm, panel 0x50") << "gm" << QByteArray("panel 0x50") << keyFrames(0x02, 0x50);
    QTest::newRow("honda, key x") << "honda" << QByteArray("key x") << QByteArray();
    QTest::newRow("honda, key 256") << "honda" << QByteArray("key 256") << QByteArray();
    // 257 is 101 in hex and would press key 1 if it were cut to a byte, so this row tells a range
    // check from a truncation. 0x184, 0x150 and 0x117 below do the same for 84, 50 and 17.
    QTest::newRow("honda, key 257") << "honda" << QByteArray("key 257") << QByteArray();
    QTest::newRow("honda, key -1") << "honda" << QByteArray("key -1") << QByteArray();
    // A surplus number refuses the whole command; key 5 is not sent with the rest ignored.
    QTest::newRow("honda, key 5 twice") << "honda" << QByteArray("key 5 5") << QByteArray();
    QTest::newRow("toyota, key 0x184") << "toyota" << QByteArray("key 0x184") << QByteArray();
    QTest::newRow("gm, panel 0x150") << "gm" << QByteArray("panel 0x150") << QByteArray();
    QTest::newRow("gm, knob 0x117") << "gm" << QByteArray("knob 0x117 1") << QByteArray();
    QTest::newRow("vw1, media 5") << "vw1" << QByteArray("media 5") << frameHex(0x2F, "05");
    QTest::newRow("vw1, media 300") << "vw1" << QByteArray("media 300") << QByteArray();
    QTest::newRow("vw1, media x") << "vw1" << QByteArray("media x") << QByteArray();
    // Doors, turn signal, the 360-degree view
    QTest::newRow("honda, doors C0") << "honda" << QByteArray("doors C0") << frameHex(0x24, "c000");
    // Door bytes are typed in hex without a prefix. 1C0 is one digit too long, and its low byte is
    // the C0 taken in the row above.
    QTest::newRow("honda, doors 1C0") << "honda" << QByteArray("doors 1C0") << QByteArray();
    QTest::newRow("honda, doors x") << "honda" << QByteArray("doors x") << QByteArray();
    // Doors and turn signal share frame type 24: the door byte comes first, and turning left puts
    // 80 in the second.
    QTest::newRow("honda, turn left") << "honda" << QByteArray("turn left") << frameHex(0x24, "0080");
    QTest::newRow("honda, turn around") << "honda" << QByteArray("turn around") << QByteArray();
    QTest::newRow("toyota, view360 maybe") << "toyota" << QByteArray("view360 maybe") << QByteArray();
    // Radar: a byte a sensor
    QTest::newRow("honda, radar 1 2 3 4") << "honda" << QByteArray("radar rear 1 2 3 4") << frameHex(0x22, "01020304");
    QTest::newRow("honda, radar 255") << "honda" << QByteArray("radar front 0 0 0 255") << frameHex(0x23, "000000ff");
    QTest::newRow("honda, radar 300") << "honda" << QByteArray("radar rear 1 2 3 300") << QByteArray();
    QTest::newRow("honda, radar x") << "honda" << QByteArray("radar rear 1 2 3 x") << QByteArray();
    QTest::newRow("honda, radar -1") << "honda" << QByteArray("radar rear -1 2 3 4") << QByteArray();
    // The four values follow 01 00 in the order typed: 25 is 19, 127 is 7F, 255 is FF and 1 is 01.
    QTest::newRow("gac, radar table") << "gac" << QByteArray("radar rear 25 127 255 1")
                                      << frameHex(0x32, "0100197fff01");
    QTest::newRow("gac, radar 256") << "gac" << QByteArray("radar rear 25 127 256 1") << QByteArray();
    QTest::newRow("gac, range 300") << "gac" << QByteArray("radar front 1 2 3 4 range 300") << QByteArray();
    QTest::newRow("mazda, radar 256") << "mazda" << QByteArray("radar 1 2 3 4 0 256") << QByteArray();
    QTest::newRow("honda, angle x") << "honda" << QByteArray("angle x") << QByteArray();
    // Climate: the fan's levels, temperatures in a byte of half degrees
    QTest::newRow("honda, fan 7") << "honda" << QByteArray("climate 24 22 fan 7")
                                  << frameHex(0x21, "c017302c0000000000");
    // Temperatures are doubled: 24 and 22 are 30 and 2C in the row above, 0.5 and 127 are 01 and
    // FE here. These are the ends of the range, as 0 and 127.5 would give 00 and FF, refused
    // below. The fan level is the low half of the second byte, 17 for level 7 and 10 for level 0.
    QTest::newRow("honda, 0.5 and 127 degrees") << "honda" << QByteArray("climate 0.5 127 fan 0")
                                                << frameHex(0x21, "c01001fe0000000000");
    // The highest fan level depends on the profile: 8 is taken here, while honda stops at 7.
    QTest::newRow("renault, fan 8") << "renault" << QByteArray("climate 20 21 fan 8") << frameHex(0x21, "500408282a");
    QTest::newRow("honda, fan 8") << "honda" << QByteArray("climate 24 22 fan 8") << QByteArray();
    QTest::newRow("honda, fan -1") << "honda" << QByteArray("climate 24 22 fan -1") << QByteArray();
    QTest::newRow("honda, 22 24.5 fan 9") << "honda" << QByteArray("climate 22 24.5 fan 9") << QByteArray();
    QTest::newRow("vw1, fan 9") << "vw1" << QByteArray("climate 20 21 fan 9") << QByteArray();
    QTest::newRow("toyota, fan 9") << "toyota" << QByteArray("climate 20 21 fan 9") << QByteArray();
    QTest::newRow("gm, fan 10") << "gm" << QByteArray("climate 20 21 fan 10") << QByteArray();
    QTest::newRow("gac, fan 10") << "gac" << QByteArray("climate 20 21 fan 10") << QByteArray();
    QTest::newRow("renault, fan 9") << "renault" << QByteArray("climate 20 21 fan 9") << QByteArray();
    QTest::newRow("honda, 200 and -5 degrees") << "honda" << QByteArray("climate 200 -5") << QByteArray();
    QTest::newRow("honda, 0 degrees (LO)") << "honda" << QByteArray("climate 0 22") << QByteArray();
    QTest::newRow("honda, 127.5 degrees (HI)") << "honda" << QByteArray("climate 22 127.5") << QByteArray();
    // Doubled this is 44.6, no whole number of half degrees, and it is refused, not rounded.
    QTest::newRow("honda, 22.3 degrees") << "honda" << QByteArray("climate 22.3 22") << QByteArray();
    QTest::newRow("honda, no fan word") << "honda" << QByteArray("climate 22 22 speed 3") << QByteArray();

    // XinHang: key numbers 1..255, bytes, 16-bit touch points
    QTest::newRow("xinhang, key 1") << "xinhang" << QByteArray("key 1") << xinhang(0x03, "0101") + xinhang(0x03, "0001");
    // Held takes three frames: 01 pressed, 02 held, 00 released. The plain press in the row above
    // goes without the middle one.
    QTest::newRow("xinhang, panel 255 held") << "xinhang" << QByteArray("panel 255 held")
                                             << xinhang(0x0B, "01ff") + xinhang(0x0B, "02ff") + xinhang(0x0B, "00ff");
    QTest::newRow("xinhang, key 0") << "xinhang" << QByteArray("key 0") << QByteArray();
    QTest::newRow("xinhang, key 256") << "xinhang" << QByteArray("key 256") << QByteArray();
    QTest::newRow("xinhang, panel 0x150") << "xinhang" << QByteArray("panel 0x150") << QByteArray();
    QTest::newRow("xinhang, key x hold 100") << "xinhang" << QByteArray("key x hold 100") << QByteArray();
    QTest::newRow("xinhang, radarmax") << "xinhang" << QByteArray("radarmax 1 2 3 4 5 6 7 255")
                                       << xinhang(0x09, "01020304050607ff");
    QTest::newRow("xinhang, radarmax 256") << "xinhang" << QByteArray("radarmax 1 2 3 4 5 6 7 256") << QByteArray();
    QTest::newRow("xinhang, radar 300") << "xinhang" << QByteArray("radar 1 2 3 4 5 6 7 300") << QByteArray();
    QTest::newRow("xinhang, radar x") << "xinhang" << QByteArray("radar 1 2 3 4 5 6 7 x") << QByteArray();
    QTest::newRow("xinhang, steering 128") << "xinhang" << QByteArray("steering 128") << QByteArray();
    QTest::newRow("xinhang, doors 1FF") << "xinhang" << QByteArray("doors 1FF") << QByteArray();
    QTest::newRow("xinhang, state 100") << "xinhang" << QByteArray("state 00 100 00 00") << QByteArray();
    QTest::newRow("xinhang, cartype 0x10000") << "xinhang" << QByteArray("cartype 0x10000") << QByteArray();
    // Touch points go high byte first, unlike the vw1 angle: after 01 for the press, 65535 is FFFF
    // and 480 is 01E0.
    QTest::newRow("xinhang, touch 65535") << "xinhang" << QByteArray("touch press 65535 480")
                                          << xinhang(0x04, "01ffff01e0");
    QTest::newRow("xinhang, touch 65536") << "xinhang" << QByteArray("touch press 65536 480") << QByteArray();
    QTest::newRow("xinhang, touch -1") << "xinhang" << QByteArray("touch move 10 -1") << QByteArray();

    // LiHang: set temperature 17..31, fan 1..7, wind 0..5
    QTest::newRow("lihang, temp 17") << "lihang" << QByteArray("temp 17") << lihang(0x8E07, 17);
    // Both ends of the range are taken, and the value is sent as it is: 31 is 1F, not doubled as
    // in the honda climate rows.
    QTest::newRow("lihang, temp 31") << "lihang" << QByteArray("temp 31") << lihang(0x8E07, 31);
    QTest::newRow("lihang, fan 7") << "lihang" << QByteArray("fan 7") << lihang(0x8E08, 7);
    QTest::newRow("lihang, wind 5") << "lihang" << QByteArray("wind 5") << lihang(0x8E05, 5);
    QTest::newRow("lihang, temp 16") << "lihang" << QByteArray("temp 16") << QByteArray();
    QTest::newRow("lihang, temp 200") << "lihang" << QByteArray("temp 200") << QByteArray();
    QTest::newRow("lihang, fan 0") << "lihang" << QByteArray("fan 0") << QByteArray();
    QTest::newRow("lihang, fan 9") << "lihang" << QByteArray("fan 9") << QByteArray();
    QTest::newRow("lihang, wind 6") << "lihang" << QByteArray("wind 6") << QByteArray();
}

// The bytes on the line for each command; nothing, and the refusal
// printed, for a value the unit could not read back as it was asked.
void tst_CanSimKnob::commands()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, wire);
    QByteArray sent;
    onLine(profile, command, &sent);
    // A failed QVERIFY in onLine leaves onLine only, and this slot would go on. sent would then be
    // empty and could agree with a refused row.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(sent.toHex(), wire.toHex());
}

// Runs one simulator for one command and ends it again. *wire is set once the line is drained;
// after an earlier failure it keeps the caller's value.
void tst_CanSimKnob::onLine(const QString &profile, const QByteArray &command, QByteArray *wire)
{
    QProcess sim;
    QVERIFY(start(sim, profile));
    // Non-blocking, so a read with nothing waiting returns at once and the time limit below can
    // work. O_NOCTTY keeps the line from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/ttyHS0"))).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios tio;
    QVERIFY(tcgetattr(fd, &tio) == 0);
    // Raw mode must be on before the command is sent. In the usual line mode the terminal may hold
    // bytes back until a newline, turn 0D into 0A or echo them to the simulator.
    cfmakeraw(&tio);
    QVERIFY(tcsetattr(fd, TCSANOW, &tio) == 0);

    // The command, then bytes of their own to know the line is drained.
    const QByteArray sentinel = QByteArray::fromHex("a55a5aa5");
    // The simulator sends the second line's hex bytes as they stand. It takes its commands in
    // order, so when these four arrive the command's own bytes are in; after a refused command
    // they come alone.
    sim.write(command + "\na5 5a 5a a5\n");
    QByteArray bytes;
    // The lambda is called again until it is true or the time is up. bytes lives outside it
    // because the frames, and the marker too, may arrive split over several reads.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, int(n));
        return bytes.endsWith(sentinel);
    }()), 10000);
    ::close(fd);
    sim.write("quit\n");
    // The output is read after the process has ended, so a refusal still on its way is not missed.
    QVERIFY(sim.waitForFinished(10000));
    const QByteArray output = sim.readAll();

    bytes.chop(sentinel.size());
    *wire = bytes;
    // Compared both ways: an empty line needs the refusal with the command's text, and bytes on
    // the line need it absent. A command dropped in silence fails here.
    QCOMPARE(output.contains("can-sim: not understood: " + command), bytes.isEmpty());
}

void tst_CanSimKnob::withoutReader_data()
{
    QTest::addColumn<QByteArray>("command");
    // On the haval profile this is 255 frames that nobody takes off the line. The second row is
    // refused for its count.
    QTest::newRow("the most steps") << QByteArray("knob up 255");
    QTest::newRow("too many steps") << QByteArray("knob up 99999");
}

// Nobody reads the line: the simulator still takes the next command, quit.
void tst_CanSimKnob::withoutReader()
{
    QFETCH(QByteArray, command);
    QProcess sim;
    QVERIFY(start(sim, QStringLiteral("haval")));
    // quit is already waiting behind the command, and the link is not opened here. A simulator
    // that blocks until the line has room would not get to it.
    sim.write(command + "\nquit\n");
    // The result is kept, so that a stuck simulator is killed and waited for before QVERIFY2
    // leaves the slot.
    const bool ended = sim.waitForFinished(10000);
    if (!ended) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    QVERIFY2(ended, "can-sim stuck on a full line");
    // A crash ends the process as well, so having ended is not enough.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
}

// Runs on a QCoreApplication, which gives the waits above an event loop without a display. The moc
// file has to be included below because the Q_OBJECT class is declared in this source.
QTEST_GUILESS_MAIN(tst_CanSimKnob)

#include "tst_CanSimKnob.moc"
