/*
 * Checks ZovSerialPort against pseudo-terminals, where PtyPair holds the master and the port opens
 * the slave through a device path such as /dev/ttyS3. The tests cover opening, refusing and
 * closing, then bytes in both directions, then the termios settings read back through the port's
 * own descriptor. A pseudo-terminal keeps just part of a serial format, so data bits and parity
 * are checked on a termios struct filled by makeRawTermios(). Where a setting could be mistaken
 * for a default, the line or struct is first put into a different state.
 */
#include "PtyPair.h"
#include "ZovTestSupport.h"
#include "ZovSerialPort.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <cerrno>

// Opening a device of the unit (a pseudo-terminal's slave linked into the
// test's root) and the line settings it gets.
class tst_ZovSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void openByDevicePath();
    void openTwiceRefused();
    void openMissingDevice();
    void closedPort();
    void readAndWrite();
    void speeds_data();
    void speeds();
    void unsupportedSpeedKeepsCurrent_data();
    void unsupportedSpeedKeepsCurrent();
    void frameFormat_data();
    void frameFormat();
    void rawMode();
};

namespace {

struct termios slaveTermios(const ZovSerialPort &port)
{
    struct termios tio;
    // Zeroed first, so that a failed tcgetattr() leaves empty flags to compare and not stack
    // garbage.
    memset(&tio, 0, sizeof(tio));
    tcgetattr(port.getSerialPortFD(), &tio);
    return tio;
}

} // namespace

void tst_ZovSerialPort::openByDevicePath()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    PortSettings settings;
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), settings);
    QVERIFY(!port.isOpen());
    QCOMPARE(port.getSerialPortFD(), -1);
    QVERIFY(port.open());
    QVERIFY(port.isOpen());
    QVERIFY(port.getSerialPortFD() >= 0);
    QVERIFY(fcntl(port.getSerialPortFD(), F_GETFL) & O_NONBLOCK);
    // Programs the unit starts do not hold the line.
    QProcess child;
    // /proc/self is the child's own entry here, so ls finds the number if the descriptor was
    // inherited. The non-zero exit code shows that it was closed on exec.
    child.start(QStringLiteral("ls"), { QStringLiteral("/proc/self/fd/%1").arg(port.getSerialPortFD()) });
    QVERIFY(child.waitForFinished(10000));
    QVERIFY(child.exitCode() != 0);
    port.close();
    QVERIFY(!port.isOpen());
    QCOMPARE(port.getSerialPortFD(), -1);
}

void tst_ZovSerialPort::openTwiceRefused()
{
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), 115200, 8, PAR_NONE, STOP_1);
    QVERIFY(port.open());
    const int fd = port.getSerialPortFD();
    // The second call has to leave the first descriptor in place; replacing it would leak the open
    // one.
    QVERIFY(!port.open());
    QCOMPARE(port.getSerialPortFD(), fd);
}

namespace {

// The handler that was active before, to which failingLog() passes messages on. It has to be set
// before open() logs.
QtMessageHandler g_testHandler = nullptr;

// A log whose write fails, as on a full disk: it leaves errno changed.
void failingLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_testHandler(type, context, message);
    // Changed after the message is out, so open() comes back from logging with ENOSPC in errno in
    // place of ENOENT.
    errno = ENOSPC;
}

} // namespace

void tst_ZovSerialPort::openMissingDevice()
{
    ZovSerialPort port(QStringLiteral("/dev/ttyS9"), 115200, 8, PAR_NONE, STOP_1);
    QTest::ignoreMessage(QtWarningMsg, "\nZOVSerialPort open /dev/ttyS9 failed\n");
    g_testHandler = qInstallMessageHandler(failingLog);
    // The result is checked after the old handler is back, because a failing QVERIFY returns from
    // the function at once.
    const bool opened = port.open();
    qInstallMessageHandler(g_testHandler);
    QVERIFY(!opened);
    // This is the text of ENOENT, not of ENOSPC, so the port has to save errno before it logs.
    QCOMPARE(port.errorString(), QStringLiteral("No such file or directory"));
    QVERIFY(!port.isOpen());
}

void tst_ZovSerialPort::closedPort()
{
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), 115200, 8, PAR_NONE, STOP_1);
    char buffer[4];
    QCOMPARE(port.read(buffer, 4), -1);
    QCOMPARE(port.write("ab", 2), -1);
    port.close();   // nothing to close
    // On a closed port tcgetattr() has no valid descriptor and fails. The warning is required: if
    // it does not come, the test fails.
    QTest::ignoreMessage(QtWarningMsg, "tcgetattr failed.\r");
    port.setupPortSettings();
}

void tst_ZovSerialPort::readAndWrite()
{
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS1")));
    ZovSerialPort port(QStringLiteral("/dev/ttyS1"), 115200, 8, PAR_NONE, STOP_1);
    QVERIFY(port.open());

    // Raw: every byte value passes unchanged, CR and LF included, no echo.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QCOMPARE(port.write(all.constData(), all.size()), 256);
    QCOMPARE(pty.read(256), all);

    // A cooked line would act on some of these values: 0x03 would raise a signal, 0x0D would
    // arrive as 0x0A, and 0x13 would stop output.
    QVERIFY(pty.write(all));
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // The port does not block, so a read may bring part of the bytes or none. Parts are collected
    // until 256 are there, with 5 seconds as the limit.
    while (got.size() < 256 && clock.elapsed() < 5000) {
        char buffer[512];
        const int n = port.read(buffer, sizeof(buffer));
        if (n > 0)
            got.append(buffer, n);
        else
            QThread::msleep(1);
    }
    QCOMPARE(got, all);
    // With echo on, the bytes just written to the master would have come back to it.
    QCOMPARE(pty.drain(), QByteArray());
}

void tst_ZovSerialPort::speeds_data()
{
    QTest::addColumn<unsigned>("rate");
    QTest::addColumn<unsigned>("speed");

    // The B constants are codes for the termios calls, not the rates themselves, so rate and code
    // stand side by side.
    const struct { unsigned rate; speed_t speed; } table[] = {
        { 110, B110 },         { 300, B300 },         { 600, B600 },
        { 1200, B1200 },       { 2400, B2400 },       { 4800, B4800 },
        { 9600, B9600 },       { 19200, B19200 },     { 38400, B38400 },
        { 57600, B57600 },     { 115200, B115200 },   { 230400, B230400 },
        { 460800, B460800 },   { 500000, B500000 },   { 576000, B576000 },
        { 921600, B921600 },   { 1000000, B1000000 }, { 1152000, B1152000 },
        { 1500000, B1500000 },
    };
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(row.rate))) << row.rate << unsigned(row.speed);
}

void tst_ZovSerialPort::speeds()
{
    QFETCH(unsigned, rate);
    QFETCH(unsigned, speed);

    QVERIFY(ZovSerialPort::isValidBaudSpeed(rate));
    // Rates from 500000 up are skipped under emulation, after isValidBaudSpeed() has been checked
    // for them as well.
    if (rate > 460800)
        ZOV_SKIP_UNDER_EMULATOR("qemu-user's termios translation knows no rate above 460800");
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), rate, 8, PAR_NONE, STOP_1);
    QVERIFY(port.open());
    const struct termios tio = slaveTermios(port);
    QCOMPARE(unsigned(cfgetispeed(&tio)), speed);
    QCOMPARE(unsigned(cfgetospeed(&tio)), speed);
}

void tst_ZovSerialPort::unsupportedSpeedKeepsCurrent_data()
{
    QTest::addColumn<unsigned>("rate");
    // Linux has B1800 and B3000000, yet the port does not take them. 0 would be B0, which hangs up
    // the line, and 115201 shows that a near miss is not rounded to 115200.
    QTest::newRow("1800") << 1800u;
    QTest::newRow("3000000") << 3000000u;
    QTest::newRow("0") << 0u;
    QTest::newRow("115201") << 115201u;
}

void tst_ZovSerialPort::unsupportedSpeedKeepsCurrent()
{
    QFETCH(unsigned, rate);

    QVERIFY(!ZovSerialPort::isValidBaudSpeed(rate));
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    {
        // The line runs at 2400 before the port is opened.
        const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        // The settings outlive this descriptor because the master stays open. 2400 is not the
        // default of a new pseudo-terminal, so finding it later means that open() left the speed
        // alone.
        struct termios tio;
        tcgetattr(fd, &tio);
        cfsetispeed(&tio, B2400);
        cfsetospeed(&tio, B2400);
        QCOMPARE(tcsetattr(fd, TCSANOW, &tio), 0);
        ::close(fd);
    }
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), rate, 7, PAR_EVEN, STOP_2);
    QVERIFY(port.open());
    const struct termios tio = slaveTermios(port);
    QCOMPARE(unsigned(cfgetospeed(&tio)), unsigned(B2400));
    QCOMPARE(unsigned(cfgetispeed(&tio)), unsigned(B2400));
    // The rest of the settings still apply.
    QVERIFY(tio.c_cflag & CSTOPB);
}

void tst_ZovSerialPort::frameFormat_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<bool>("parityOn");
    QTest::addColumn<bool>("odd");
    QTest::addColumn<bool>("twoStops");

    QTest::newRow("8N1") << 8 << int(PAR_NONE) << int(STOP_1) << unsigned(CS8) << false << false << false;
    QTest::newRow("7E1") << 7 << int(PAR_EVEN) << int(STOP_1) << unsigned(CS7) << true << false << false;
    QTest::newRow("7O2") << 7 << int(PAR_ODD) << int(STOP_2) << unsigned(CS7) << true << true << true;
    QTest::newRow("6N2") << 6 << int(PAR_NONE) << int(STOP_2) << unsigned(CS6) << false << false << true;
    QTest::newRow("5E1") << 5 << int(PAR_EVEN) << int(STOP_1) << unsigned(CS5) << true << false << false;
    // 9 matches no size and ends as CS5, the value with no size bits set, and not as the nearest
    // size, CS8.
    QTest::newRow("9 bits gives CS5") << 9 << int(PAR_NONE) << int(STOP_1) << unsigned(CS5) << false << false << false;
    // 3 is no known parity. The raw setup has already cleared PARENB, so the result has no parity
    // even in the pass that starts with odd parity.
    QTest::newRow("unknown parity: none after raw") << 8 << 3 << int(STOP_1) << unsigned(CS8) << false << false << false;
    QTest::newRow("unknown stop bits: unchanged") << 8 << int(PAR_NONE) << 2 << unsigned(CS8) << false << false << false;
}

// A pseudo-terminal forces 8 data bits and no parity, so the frame format
// is checked on the attributes as they would be written to the UART.
void tst_ZovSerialPort::frameFormat()
{
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(unsigned, size);
    QFETCH(bool, parityOn);
    QFETCH(bool, odd);
    QFETCH(bool, twoStops);

    // From a line left with odd parity and from one with no parity bits.
    for (const tcflag_t before : { tcflag_t(PARENB | PARODD), tcflag_t(0) }) {
        struct termios tio;
        memset(&tio, 0, sizeof(tio));
        // Hardware flow control starts on and the speed at 9600, so the checks below prove that
        // makeRawTermios() clears the one and changes the other.
        tio.c_cflag = CS8 | CRTSCTS | before;
        tio.c_lflag = ICANON | ECHO;
        cfsetospeed(&tio, B9600);
        cfsetispeed(&tio, B9600);
        ZovSerialPort::makeRawTermios(&tio, 19200, dataBits, parity, stopBits);
        QCOMPARE(unsigned(tio.c_cflag & CSIZE), size);
        QCOMPARE(bool(tio.c_cflag & PARENB), parityOn);
        if (parityOn)
            QCOMPARE(bool(tio.c_cflag & PARODD), odd);
        QCOMPARE(bool(tio.c_cflag & CSTOPB), twoStops);
        QCOMPARE(unsigned(cfgetospeed(&tio)), unsigned(B19200));
        QCOMPARE(unsigned(cfgetispeed(&tio)), unsigned(B19200));
        QCOMPARE(tio.c_cflag & (CREAD | CLOCAL | CRTSCTS), tcflag_t(CREAD | CLOCAL));
    }

    // What the line itself keeps of it.
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), 19200, dataBits, parity, stopBits);
    QVERIFY(port.open());
    const struct termios line = slaveTermios(port);
    QCOMPARE(bool(line.c_cflag & CSTOPB), twoStops);
    QCOMPARE(unsigned(cfgetospeed(&line)), unsigned(B19200));
}

void tst_ZovSerialPort::rawMode()
{
    PtyPair pty;
    QVERIFY(pty.link(QStringLiteral("/dev/ttyS3")));
    {
        // Start from a cooked line with flow control and parity checks on.
        const int fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        struct termios tio;
        tcgetattr(fd, &tio);
        // The flags are switched on here so that the zeros below come from open() and not from
        // defaults. ICRNL, for one, turns CR into LF, and ISTRIP cuts bytes to 7 bits.
        tio.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
        tio.c_iflag |= BRKINT | INPCK | ISTRIP | ICRNL | IXON;
        tio.c_oflag |= OPOST;
        tio.c_cflag |= CRTSCTS;
        tcsetattr(fd, TCSANOW, &tio);
        ::close(fd);
    }
    ZovSerialPort port(QStringLiteral("/dev/ttyS3"), 115200, 8, PAR_NONE, STOP_1);
    QVERIFY(port.open());
    const struct termios tio = slaveTermios(port);
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ECHOE | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(tio.c_iflag & (BRKINT | INPCK | ISTRIP | ICRNL | IXON), tcflag_t(0));
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(tio.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    // One byte is enough to satisfy a read, and no timer runs.
    QCOMPARE(int(tio.c_cc[VMIN]), 1);
    QCOMPARE(int(tio.c_cc[VTIME]), 0);
}

QTEST_GUILESS_MAIN(tst_ZovSerialPort)

#include "tst_ZovSerialPort.moc"
