/*
 * Controls GPIO pins by writing short texts to the kernel's sysfs files and reading them back.
 * Paths go through ZovPathNative(), and the setters share writeSysfs(). A pin's own files exist
 * only once it is exported, so gpio_export() comes before the other calls.
 */
#include "gpio.h"

#include "ZovRoot.h"

#include <QString>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

QByteArray sysfsPath(const char *name)
{
    return ZovPathNative(QStringLiteral("/sys/class/gpio/") + QString::fromLatin1(name));
}

QByteArray pinPath(const char *file, unsigned int gpio)
{
    // Pin 17 and "value" give /sys/class/gpio/gpio17/value, before ZovPathNative() maps it.
    return ZovPathNative(QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(gpio).arg(QLatin1String(file)));
}

int openSysfs(const QByteArray &path, int flags)
{
    return open(path.constData(), flags | O_CLOEXEC);
}

// Writes len bytes of data to a sysfs file; the kernel's answer is not
// examined (exporting an exported pin is refused and that is fine).
int writeSysfs(const QByteArray &path, const void *data, size_t len, const char *failFormat,
               unsigned int gpio)
{
    const int fd = openSysfs(path, O_WRONLY | O_TRUNC);
    if (fd < 0) {
        // The format must hold exactly one integer conversion, for the pin number.
        printf(failFormat, gpio);
        fflush(stdout);
        return fd;
    }
    ssize_t written = write(fd, data, len);
    (void)written;
    close(fd);
    return 0;
}

} // namespace

int gpio_export(unsigned int gpio)
{
    // Enough for the largest 32-bit number, 4294967295: ten digits and the terminator.
    char buf[16];
    const int len = snprintf(buf, sizeof(buf), "%u", gpio);
    return writeSysfs(sysfsPath("export"), buf, size_t(len), "\nFailed export GPIO-%d\n", gpio);
}

int gpio_unexport(unsigned int gpio)
{
    char buf[16];
    const int len = snprintf(buf, sizeof(buf), "%u", gpio);
    return writeSysfs(sysfsPath("unexport"), buf, size_t(len), "\nFailed unexport GPIO-%d\n",
                      gpio);
}

int gpio_set_dir(unsigned int gpio, const char *dir)
{
    if (!dir)
        dir = "";
    // The length includes the terminating zero: "in" is written as three bytes, and a null dir as
    // a single zero byte.
    return writeSysfs(pinPath("direction", gpio), dir, strlen(dir) + 1,
                      "\nFailed set GPIO-%d direction\n", gpio);
}

int gpio_set_value(unsigned int gpio, unsigned int value)
{
    // Any non-zero value drives the pin to 1; the two bytes written are the digit and its
    // terminator.
    const char *text = value ? "1" : "0";
    return writeSysfs(pinPath("value", gpio), text, 2, "\nFailed set GPIO-%d value\n",
                      gpio);
}

int gpio_get_value(unsigned int gpio, unsigned int *value)
{
    const int fd = openSysfs(pinPath("value", gpio), O_RDONLY);
    if (fd < 0) {
        printf("\nFailed get GPIO-%d value\n", gpio);
        fflush(stdout);
        return fd;
    }
    char ch = '0';   // an empty read counts as 0
    // The first character is enough, since the file holds a digit and a newline.
    if (read(fd, &ch, 1) != 1)
        ch = '0';
    close(fd);
    if (value)
        *value = (ch == '0') ? 0 : 1;
    return 0;
}

int gpio_set_edge(unsigned int gpio, const char *edge)
{
    if (!edge)
        edge = "";
    return writeSysfs(pinPath("edge", gpio), edge, strlen(edge) + 1,
                      "\nFailed set GPIO-%d edge\n", gpio);
}

int gpio_fd_open(unsigned int gpio, unsigned int flags)
{
    // The caller owns the descriptor and releases it with gpio_fd_close(). Edges are reported on
    // it only after gpio_set_edge() has selected them.
    const int fd = openSysfs(pinPath("value", gpio), int(flags) | O_NONBLOCK);
    if (fd < 0)
        perror("gpio/fd_open");
    return fd;
}

int gpio_fd_close(int fd)
{
    return close(fd);
}
