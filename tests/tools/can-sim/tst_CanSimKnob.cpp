#include "RaiseFrame.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// can-sim's knob, climate, driving-score and Volkswagen value commands: the
// frames the unit gets on its CAN line, read from the simulator's
// pseudo-terminal. A count
// goes into one byte (or is a frame per step), so only 1 to 255 detents are
// taken; a fan level above the box's highest is sent as the highest; a
// value the unit cannot read back is refused.
class tst_CanSimKnob : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void climateFan_data();
    void climateFan();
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

QByteArray frame(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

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
    QFile::remove(link);
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                        { QStringLiteral("--link"), link, QStringLiteral("--delay"), QStringLiteral("0"),
                          QStringLiteral("--profile"), profile });
    sim.start();
    return sim.waitForStarted(10000) && QTest::qWaitFor([&] { return QFile::exists(link); }, 10000);
}

void tst_CanSimKnob::commands_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("wire");   // empty: refused

    // Knob detents, taken
    QTest::newRow("haval, one step") << "haval" << QByteArray("knob") << frames(0x33, "\x01", 1);
    QTest::newRow("haval, 255 steps") << "haval" << QByteArray("knob up 255") << frames(0x33, "\x01", 255);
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
    QTest::newRow("venucia, 300 detents") << "venucia" << QByteArray("knob up 300") << QByteArray();
    QTest::newRow("mazda, no detent") << "mazda" << QByteArray("knob right 0") << QByteArray();

    // Driving score: score, accelerations, brakings, then km and average:
    // the low byte after 1 from 256 on.
    QTest::newRow("ulvenka, 511 km") << "ulvenka" << QByteArray("score 90 1 2 511 42 48 49")
                                     << frame(0x45, QByteArray::fromHex("5a010201ff002a3031"));
    QTest::newRow("ulvenka, 256 km, average 300") << "ulvenka" << QByteArray("score 90 1 2 256 300 48 49")
                                                  << frame(0x45, QByteArray::fromHex("5a01020100012c3031"));
    QTest::newRow("ulvenka, 512 km") << "ulvenka" << QByteArray("score 90 1 2 512 42 48 49") << QByteArray();
    QTest::newRow("ulvenka, average 600") << "ulvenka" << QByteArray("score 90 1 2 16 600 48 49") << QByteArray();
    // Volkswagen: a steering angle past the word's end is its end; values
    // their fields cannot hold and unreadable temperatures are refused.
    QTest::newRow("vw1, angle 70") << "vw1" << QByteArray("angle 70") << frame(0x29, QByteArray::fromHex("ff7f"));
    QTest::newRow("vw1, angle -70") << "vw1" << QByteArray("angle -70") << frame(0x29, QByteArray::fromHex("0080"));
    QTest::newRow("vw1, range 70000") << "vw1" << QByteArray("range 70000") << QByteArray();
    QTest::newRow("vw1, range -5") << "vw1" << QByteArray("range -5") << QByteArray();
    QTest::newRow("vw1, trip of 70000 minutes") << "vw1" << QByteArray("trip 0 1 1 70000 1") << QByteArray();
    QTest::newRow("vw0, climate fan x") << "vw0" << QByteArray("climate 20 20 fan x") << QByteArray();
    QTest::newRow("vw0, climate x 20") << "vw0" << QByteArray("climate x 20") << QByteArray();
    QTest::newRow("vw0, climate 20 abc") << "vw0" << QByteArray("climate 20 abc") << QByteArray();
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
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(sent.toHex(), wire.toHex());
}

void tst_CanSimKnob::climateFan_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("sameAs");   // the command whose frame it sends
    QTest::addColumn<QByteArray>("wire");     // that frame; empty: not pinned here

    // on with A/C, shown with fan 7, 24 and 22 degrees in halves
    const QByteArray honda7 = frame(0x21, QByteArray::fromHex("c017302c0000000000"));
    auto row = [](const char *name, const char *profile, const char *command, const char *sameAs,
                  const QByteArray &wire = QByteArray()) {
        QTest::newRow(name) << QString::fromLatin1(profile) << QByteArray(command) << QByteArray(sameAs) << wire;
    };
    row("honda, fan 8", "honda", "climate 24 22 fan 8", "climate 24 22 fan 7", honda7);
    row("honda, fan 12", "honda", "climate 24 22 fan 12", "climate 24 22 fan 7", honda7);
    row("honda, fan 15", "honda", "climate 24 22 fan 15", "climate 24 22 fan 7", honda7);
    row("honda, fan -1", "honda", "climate 24 22 fan -1", "climate 24 22 fan 0");
    row("vw1, fan 9", "vw1", "climate 20 21 fan 9", "climate 20 21 fan 7");
    row("toyota, fan 9", "toyota", "climate 20 21 fan 9", "climate 20 21 fan 7");
    row("gm, fan 10", "gm", "climate 20 21 fan 10", "climate 20 21 fan 7");
    row("gac, fan 10", "gac", "climate 20 21 fan 10", "climate 20 21 fan 7");
    row("renault, fan 9", "renault", "climate 20 21 fan 9", "climate 20 21 fan 8");
}

// A fan level beyond the box's range is sent as the end of the range.
void tst_CanSimKnob::climateFan()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, sameAs);
    QFETCH(QByteArray, wire);

    QByteArray expected;
    onLine(profile, sameAs, &expected);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!expected.isEmpty());
    if (!wire.isEmpty())
        QCOMPARE(expected.toHex(), wire.toHex());
    QByteArray sent;
    onLine(profile, command, &sent);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(sent.toHex(), expected.toHex());
}


void tst_CanSimKnob::onLine(const QString &profile, const QByteArray &command, QByteArray *wire)
{
    QProcess sim;
    QVERIFY(start(sim, profile));
    const int fd = ::open(QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/ttyHS0"))).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios tio;
    QVERIFY(tcgetattr(fd, &tio) == 0);
    cfmakeraw(&tio);
    QVERIFY(tcsetattr(fd, TCSANOW, &tio) == 0);

    // The command, then a frame of its own to know the line is drained.
    const QByteArray sentinel = frame(0x7E, "\x55");
    sim.write(command + "\n= 7e 55\n");
    QByteArray bytes;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, int(n));
        return bytes.endsWith(sentinel);
    }()), 10000);
    ::close(fd);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
    const QByteArray output = sim.readAll();

    bytes.chop(sentinel.size());
    *wire = bytes;
    QCOMPARE(output.contains("can-sim: not understood: " + command), bytes.isEmpty());
}

void tst_CanSimKnob::withoutReader_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("the most steps") << QByteArray("knob up 255");
    QTest::newRow("too many steps") << QByteArray("knob up 99999");
}

// Nobody reads the line: the simulator still takes the next command, quit.
void tst_CanSimKnob::withoutReader()
{
    QFETCH(QByteArray, command);
    QProcess sim;
    QVERIFY(start(sim, QStringLiteral("haval")));
    sim.write(command + "\nquit\n");
    const bool ended = sim.waitForFinished(10000);
    if (!ended) {
        sim.kill();
        sim.waitForFinished(5000);
    }
    QVERIFY2(ended, "can-sim stuck on a full line");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
}

QTEST_GUILESS_MAIN(tst_CanSimKnob)

#include "tst_CanSimKnob.moc"
