/*
 * Forwards the bus calls to the operating system and keeps the process-wide pointer that current()
 * returns. Descriptors should be closed through the implementation that opened them.
 */
#include "I2cIo.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class SystemI2cIo : public I2cIo
{
public:
    // O_CLOEXEC keeps the bus descriptor from being inherited by programs this process executes.
    int open(const char *path, int flags) override { return ::open(path, flags | O_CLOEXEC); }
    int close(int fd) override { return ::close(fd); }
    int ioctl(int fd, unsigned long request, unsigned long arg) override
    {
        return ::ioctl(fd, request, arg);
    }
    ssize_t read(int fd, void *buf, size_t len) override { return ::read(fd, buf, len); }
    ssize_t write(int fd, const void *buf, size_t len) override { return ::write(fd, buf, len); }
};

SystemI2cIo g_systemIo;
I2cIo *g_io = &g_systemIo;

} // namespace

I2cIo::~I2cIo() = default;

I2cIo *I2cIo::current()
{
    return g_io;
}

void I2cIo::setCurrent(I2cIo *io)
{
    // The object is not owned and must outlive its use.
    g_io = io ? io : &g_systemIo;
}
