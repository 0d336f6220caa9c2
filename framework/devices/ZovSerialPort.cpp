/*
 * Opens a serial device and puts its line into raw mode with the chosen speed and character
 * format. The constructors only store the settings; open() gets the descriptor and then applies
 * them through setupPortSettings(), which starts from the attributes the device already has. The
 * descriptor is the shared state: -1 means closed, and read() and write() then return -1 without a
 * system call.
 */
#include "ZovSerialPort.h"
#include "ZovRoot.h"

#include <QDebug>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct BaudSpeed {
    unsigned rate;
    speed_t speed;
};

const BaudSpeed kBaudSpeeds[] = {
    { 110, B110 },         { 300, B300 },         { 600, B600 },
    { 1200, B1200 },       { 2400, B2400 },       { 4800, B4800 },
    { 9600, B9600 },       { 19200, B19200 },     { 38400, B38400 },
    { 57600, B57600 },     { 115200, B115200 },   { 230400, B230400 },
    { 460800, B460800 },   { 500000, B500000 },   { 576000, B576000 },
    { 921600, B921600 },   { 1000000, B1000000 }, { 1152000, B1152000 },
    { 1500000, B1500000 },
};

// Leaves *speed unset when the rate is not in the table, so callers must test the result before
// using it.
bool speedForRate(unsigned rate, speed_t *speed)
{
    for (const BaudSpeed &entry : kBaudSpeeds) {
        if (entry.rate == rate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

} // namespace

ZovSerialPort::ZovSerialPort(const QString &path, BaudRateType baudRate, DataBitsType dataBits,
                             ParityType parity, StopBitsType stopBits, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_baudRate(baudRate)
    , m_dataBits(dataBits)
    , m_parity(parity)
    , m_stopBits(stopBits)
{
}

ZovSerialPort::ZovSerialPort(const QString &path, PortSettings &settings, QObject *parent)
    : ZovSerialPort(path, settings.BaudRate, settings.DataBits, settings.Parity,
                    settings.StopBits, parent)
{
}

ZovSerialPort::~ZovSerialPort()
{
    close();
}

bool ZovSerialPort::open()
{
    if (isOpen())
        return false;
    // O_NOCTTY keeps the device from becoming the controlling terminal, O_NONBLOCK keeps open and
    // later reads from waiting, and O_CLOEXEC keeps the descriptor out of executed programs.
    const int fd = ::open(ZovPathNative(m_path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errorString() gives the open's reason: writing the log line may
        // change errno (a full or closed log).
        const int openError = errno;
        qWarning("\nZOVSerialPort open %s failed\n", qPrintable(m_path));
        errno = openError;
        return false;
    }
    m_fd = fd;
    setupPortSettings();
    return true;
}

void ZovSerialPort::close()
{
    if (m_fd == -1)
        return;
    ::close(m_fd);
    m_fd = -1;
}

int ZovSerialPort::read(char *buffer, int size)
{
    if (m_fd == -1)
        return -1;
    return int(::read(m_fd, buffer, size_t(size)));
}

int ZovSerialPort::write(const char *data, int size)
{
    if (m_fd == -1)
        return -1;
    return int(::write(m_fd, data, size_t(size)));
}

void ZovSerialPort::setupPortSettings()
{
    struct termios tio;
    if (m_fd == -1 || tcgetattr(m_fd, &tio) != 0) {
        qWarning("tcgetattr failed.\r");
        return;
    }
    makeRawTermios(&tio, m_baudRate, m_dataBits, m_parity, m_stopBits);

    // Drops bytes queued in both directions under the old settings, before the new ones take
    // effect at once.
    tcflush(m_fd, TCIOFLUSH);
    tcsetattr(m_fd, TCSANOW, &tio);
}

void ZovSerialPort::makeRawTermios(struct termios *tio, BaudRateType baudRate,
                                   DataBitsType dataBits, ParityType parity, StopBitsType stopBits)
{
    cfmakeraw(tio);

    speed_t speed;
    // A rate outside the table leaves the speed that was read from the device.
    if (speedForRate(baudRate, &speed)) {
        cfsetispeed(tio, speed);
        cfsetospeed(tio, speed);
    }

    switch (parity) {
    case PAR_ODD:
        tio->c_cflag |= PARENB | PARODD;
        break;
    case PAR_EVEN:
        tio->c_cflag |= PARENB;
        // The attributes come from the device and may still carry PARODD, which would turn even
        // parity into odd.
        tio->c_cflag &= ~PARODD;
        break;
    case PAR_NONE:
        tio->c_cflag &= ~PARENB;
        break;
    default:
        break;
    }

    // The size is a multi-bit field and cfmakeraw() has set CS8. Without clearing it, OR-ing in
    // CS6 or CS7 would still leave 8 bits.
    tio->c_cflag &= ~CSIZE;
    switch (dataBits) {
    case 7:
        tio->c_cflag |= CS7;
        break;
    case 8:
        tio->c_cflag |= CS8;
        break;
    case 6:
        tio->c_cflag |= CS6;
        break;
    default:
        tio->c_cflag |= CS5;
        break;
    }
    // CLOCAL ignores the modem control lines, so a line without carrier detect works; CREAD
    // enables the receiver.
    tio->c_cflag |= CREAD | CLOCAL;

    switch (stopBits) {
    case STOP_1:
        tio->c_cflag &= ~CSTOPB;
        break;
    case STOP_2:
        tio->c_cflag |= CSTOPB;
        break;
    default:
        break;
    }

    tio->c_cflag &= ~CRTSCTS;
    tio->c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG | IEXTEN);
    tio->c_iflag &= ~(BRKINT | INPCK | ISTRIP | ICRNL | IXON);
    tio->c_oflag &= ~OPOST;
    // One byte satisfies a read and no timer runs. On the non-blocking descriptor an empty line
    // gives EAGAIN instead of a wait.
    tio->c_cc[VMIN] = 1;
    tio->c_cc[VTIME] = 0;
}

bool ZovSerialPort::isValidBaudSpeed(unsigned rate)
{
    speed_t speed;
    return speedForRate(rate, &speed);
}

QString ZovSerialPort::errorString() const
{
    // Uses errno as it is now, so call it directly after the failure and in the same thread.
    return QString::fromLocal8Bit(strerror(errno));
}
