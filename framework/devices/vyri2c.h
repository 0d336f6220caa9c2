#pragma once

// Raw I2C transfers on an open bus device and one slave device on a bus
// ("/dev/i2c-<bus>"). Addresses are given in 8-bit form (7-bit address << 1).

struct vyri2c_dev_t
{
    int descriptor;   // open descriptor of the bus device
    int address;      // slave address, 8-bit form
    char path[64];    // "/dev/i2c-<bus>"
};

// Each transfer is tried up to 30 times, 200 us apart; result: len or -1.
int i2c_write(int fd, const unsigned char *data, int len);
int i2c_read(int fd, unsigned char *buf, int len);

vyri2c_dev_t *vyri2c_open(int bus, int address);
int vyri2c_close(vyri2c_dev_t *dev);
// Writes the register byte, then reads len bytes.
int vyri2c_read(vyri2c_dev_t *dev, unsigned char reg, unsigned char *buf, int len);
// One transfer: register byte then data; at most 1023 data bytes.
int vyri2c_write(vyri2c_dev_t *dev, unsigned char reg, const unsigned char *data, int len);
