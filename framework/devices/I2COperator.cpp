/*
 * Runs plain and register-addressed transfers on one I2C device and can log their bytes. The
 * constructor opens the device, and every transfer first passes usable(), so a failed open shows
 * up as -1 from each call. Plain transfers use just the descriptor, while register transfers hand
 * over the whole device record.
 */
#include "I2COperator.h"

#include "vyri2c.h"

#include <QByteArray>
#include <QDebug>

#include <unistd.h>

namespace {

QByteArray hexDump(const unsigned char *data, int len)
{
    if (!data || len <= 0)
        return QByteArray();
    // The bytes 0A FF become "0AFF". The cast only changes the pointer type, and the bytes are
    // copied before conversion.
    return QByteArray(reinterpret_cast<const char *>(data), len).toHex().toUpper();
}

QString hexText(int value)
{
    return QString::number(value, 16);
}

} // namespace

I2COperator::I2COperator(unsigned char bus, unsigned char address)
{
    m_dev = vyri2c_open(bus, address);
    qDebug() << "Open I2C Device:" << int(bus) << hexText(address)
             << " FD:" << (m_dev ? m_dev->descriptor : -1);
}

I2COperator::~I2COperator()
{
    if (m_dev)
        vyri2c_close(m_dev);
}

void I2COperator::setDebugEnable(bool on, const QString &name)
{
    m_debug = on;
    m_debugName = name;
}

bool I2COperator::usable(const void *buf) const
{
    // The null test on m_dev must come first, as the descriptor is read through it. A null buffer
    // is refused here too, before a helper sees it.
    return m_dev && m_dev->descriptor > 0 && buf;
}

int I2COperator::readData(unsigned char *buf, int len)
{
    if (!usable(buf))
        return -1;
    const int ret = i2c_read(m_dev->descriptor, buf, len);
    if (m_debug)
        qDebug() << m_debugName << "i2c read:" << hexDump(buf, len).constData() << len;
    return ret;
}

int I2COperator::readData(unsigned char reg, unsigned char *buf, int len)
{
    if (!usable(buf))
        return -1;
    const int ret = vyri2c_read(m_dev, reg, buf, len);
    if (m_debug)
        qDebug() << m_debugName << "i2c read reg:" << hexText(reg) << "datas:"
                 << hexDump(buf, len).constData() << len;
    return ret;
}

int I2COperator::writeData(const unsigned char *data, int len)
{
    if (!usable(data))
        return -1;
    const int ret = i2c_write(m_dev->descriptor, data, len);
    // Gives the device 200 microseconds after each plain write, failed ones included, before the
    // caller can start the next transfer.
    usleep(200);
    if (m_debug)
        qDebug() << m_debugName << "write i2c:" << hexText(m_dev->address) << " datas:"
                 << hexDump(data, len).constData() << "ret:" << ret;
    return ret;
}

int I2COperator::writeData(unsigned char reg, const unsigned char *data, int len)
{
    if (!usable(data))
        return -1;
    const int ret = vyri2c_write(m_dev, reg, data, len);
    if (m_debug)
        qDebug() << m_debugName << "write i2c:" << hexText(m_dev->address) << " reg:"
                 << hexText(reg) << " datas:" << hexDump(data, len).constData() << "ret:" << ret;
    return ret;
}
