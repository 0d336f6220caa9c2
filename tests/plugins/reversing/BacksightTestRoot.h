#pragma once

#include "ZovTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The reversing camera's world in a test root: the driver's FIFO at
// "/dev/carback", the display's "/proc/display" and the stand-ins' call log.
namespace BacksightTestRoot {

inline bool setUp()
{
    const QByteArray fifo = QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/carback")));
    return ZovTest::writeFile(QStringLiteral("/proc/display"), QByteArray())
            && ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray())
            && ZovTest::writeFile(QStringLiteral("/dev/.keep"), QByteArray())
            && (::mkfifo(fifo.constData(), 0600) == 0 || errno == EEXIST);
}

// Lines of the stand-ins' log from the camera hand-over: driver requests
// and the display library's enter and exit.
inline QStringList driverLog()
{
    QStringList lines;
    const QList<QByteArray> all = ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).split('\n');
    for (const QByteArray &line : all) {
        if (line.startsWith("carback_ioctl") || line.startsWith("vyrapi_enter_carback")
            || line.startsWith("vyrapi_exit_carback"))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

inline QStringList platformLog(const char *prefix)
{
    QStringList lines;
    const QList<QByteArray> all = ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log")).split('\n');
    for (const QByteArray &line : all) {
        if (line.startsWith(prefix))
            lines << QString::fromLatin1(line);
    }
    return lines;
}

inline void clearLog()
{
    ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), QByteArray());
}

inline QByteArray display()
{
    return ZovTest::readFile(QStringLiteral("/proc/display"));
}

// Plays the driver: one state byte into the FIFO; true once it was read.
inline bool writeState(char state)
{
    const QByteArray fifo = QFile::encodeName(ZovTest::rootPath(QStringLiteral("/dev/carback")));
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, &state, 1) == 1;
    int pending = 1;
    for (int i = 0; ok && i < 500 && pending > 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (::ioctl(fd, FIONREAD, &pending) != 0)
            ok = false;
    }
    ::close(fd);
    return ok && pending == 0;
}

} // namespace BacksightTestRoot
