/*
 * Opens an I2C bus device, ties its descriptor to one slave address and moves bytes over it, with
 * the system calls going through I2cIo::current(). Register reads and writes are built on the two
 * retrying raw transfers. The caller owns the device returned by vyri2c_open and gives it back
 * through vyri2c_close, which frees it.
 */
#include "vyri2c.h"

#include "I2cIo.h"
#include "ZovRoot.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const int kTries = 30;
const useconds_t kRetryDelayUs = 200;
const int kTransferBufferSize = 1024;   // register byte + data

} // namespace

int i2c_write(int fd, const unsigned char *data, int len)
{
    if (len < 0 || (!data && len > 0))
        return -1;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // A short count is treated like an error: the whole buffer is sent again from its first
        // byte. Thirty failed tries sleep at least 30 x 200 us = 6 ms before -1 is returned.
        if (I2cIo::current()->write(fd, data, size_t(len)) == len)
            return len;
        usleep(kRetryDelayUs);
    }
    return -1;
}

int i2c_read(int fd, unsigned char *buf, int len)
{
    if (len < 0 || (!buf && len > 0))
        return -1;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (I2cIo::current()->read(fd, buf, size_t(len)) == len)
            return len;
        usleep(kRetryDelayUs);
    }
    return -1;
}

vyri2c_dev_t *vyri2c_open(int bus, int address)
{
    auto *dev = static_cast<vyri2c_dev_t *>(calloc(1, sizeof(vyri2c_dev_t)));
    if (!dev)
        return nullptr;
    snprintf(dev->path, sizeof(dev->path), "/dev/i2c-%d", bus);

    I2cIo *io = I2cIo::current();
    const int fd = io->open(ZovPathNative(QString::fromLatin1(dev->path)).constData(), O_RDWR);
    if (fd < 0) {
        free(dev);
        return nullptr;
    }
    // I2C_SLAVE takes the 7-bit address, so an 8-bit 0xA0 is passed as 0x50.
    if (io->ioctl(fd, I2C_SLAVE, (unsigned long)(address >> 1)) < 0) {
        io->close(fd);
        free(dev);
        return nullptr;
    }
    dev->descriptor = fd;
    dev->address = address;
    return dev;
}

int vyri2c_close(vyri2c_dev_t *dev)
{
    if (!dev)
        return 0;
    if (dev->descriptor > 0)
        I2cIo::current()->close(dev->descriptor);
    free(dev);
    return 0;
}

int vyri2c_read(vyri2c_dev_t *dev, unsigned char reg, unsigned char *buf, int len)
{
    if (!dev)
        return -1;
    // Register byte and data are two separate transfers here, each with its own retries; a
    // repeated read does not send the register again.
    if (i2c_write(dev->descriptor, &reg, 1) < 0)
        return -1;
    return i2c_read(dev->descriptor, buf, len);
}

int vyri2c_write(vyri2c_dev_t *dev, unsigned char reg, const unsigned char *data, int len)
{
    // The register byte and the data go out as one transfer, so the data
    // must fit the transfer buffer behind the register byte.
    if (!dev || len < 0 || len > kTransferBufferSize - 1 || (!data && len > 0))
        return -1;
    unsigned char buffer[kTransferBufferSize];
    buffer[0] = reg;
    if (len > 0)
        memcpy(buffer + 1, data, size_t(len));
    // The raw count includes the register byte, the result does not.
    if (i2c_write(dev->descriptor, buffer, len + 1) != len + 1)
        return -1;
    return len;
}
