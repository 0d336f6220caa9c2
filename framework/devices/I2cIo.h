#pragma once

#include <sys/types.h>

// The five system calls the I2C layer makes on a bus device. The system's
// own calls are used unless another implementation is installed, which is
// how the drivers are run against modelled chips.
class I2cIo
{
public:
    virtual ~I2cIo();

    virtual int open(const char *path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, unsigned long arg) = 0;
    virtual ssize_t read(int fd, void *buf, size_t len) = 0;
    virtual ssize_t write(int fd, const void *buf, size_t len) = 0;

    static I2cIo *current();
    static void setCurrent(I2cIo *io);   // nullptr: back to the system's calls
};
