#pragma once

#include <QString>

struct vyri2c_dev_t;

// One I2C slave, opened on construction and closed on destruction. Every
// transfer returns its length or -1; without an open device it is -1 at once.
class I2COperator
{
public:
    I2COperator(unsigned char bus, unsigned char address);   // address in 8-bit form
    ~I2COperator();

    void setDebugEnable(bool on, const QString &name);

    int readData(unsigned char *buf, int len);
    int readData(unsigned char reg, unsigned char *buf, int len);
    int writeData(const unsigned char *data, int len);
    int writeData(unsigned char reg, const unsigned char *data, int len);

private:
    bool usable(const void *buf) const;

    vyri2c_dev_t *m_dev = nullptr;
    bool m_debug = false;
    QString m_debugName;

    Q_DISABLE_COPY(I2COperator)
};
