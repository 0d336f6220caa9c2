/*
 * Stands in for the kernel's I2C device files, so that code going through I2cIo talks to chip
 * models in memory. A bus object makes itself the current I2cIo for its lifetime. Callers open a
 * bus path, select a slave address by ioctl, then read or write; each transfer is passed to the
 * chip attached at that bus and address, and can be logged with its outcome. Failures come back as
 * -1 with errno set.
 */
#include "FakeI2cBus.h"

#include "ZovRoot.h"

#include <linux/i2c-dev.h>

#include <cerrno>
#include <cstring>

FakeI2cChip::~FakeI2cChip() = default;

FakeRegisterChip::FakeRegisterChip()
    : m_registers(256, '\0')
{
}

bool FakeRegisterChip::write(const QByteArray &bytes)
{
    if (m_failWrites > 0) {
        --m_failWrites;
        return false;
    }
    if (bytes.isEmpty())
        return true;
    // The first byte selects the register, the rest fill registers from there on, wrapping after
    // 0xff: FF 01 02 stores 01 at 0xff and 02 at 0x00. A single byte just moves the pointer for a
    // later read.
    m_pointer = quint8(bytes.at(0));
    for (int i = 1; i < bytes.size(); ++i) {
        m_registers[m_pointer] = bytes.at(i);
        m_pointer = (m_pointer + 1) & 0xff;
    }
    return true;
}

bool FakeRegisterChip::read(int len, QByteArray *out)
{
    if (m_failReads > 0) {
        --m_failReads;
        return false;
    }
    // One byte fewer is delivered, yet the read still succeeds; the pointer advances only past the
    // bytes given.
    if (m_shortReads > 0) {
        --m_shortReads;
        --len;
    }
    for (int i = 0; i < len; ++i) {
        out->append(m_registers.at(m_pointer));
        m_pointer = (m_pointer + 1) & 0xff;
    }
    return true;
}

void FakeRegisterChip::setRegister(int reg, quint8 value)
{
    m_registers[reg & 0xff] = char(value);
}

quint8 FakeRegisterChip::registerValue(int reg) const
{
    return quint8(m_registers.at(reg & 0xff));
}

bool FakeScriptedChip::write(const QByteArray &bytes)
{
    m_written << bytes;
    return true;
}

bool FakeScriptedChip::read(int len, QByteArray *out)
{
    // Each read uses up one scripted reply. Bytes beyond len are lost, not kept for the next read;
    // a short or absent reply is padded with the fill byte.
    QByteArray reply = m_replies.isEmpty() ? QByteArray() : m_replies.takeFirst();
    reply = reply.left(len);
    if (reply.size() < len)
        reply.append(QByteArray(len - reply.size(), m_fill));
    *out = reply;
    return true;
}

FakeI2cBus::FakeI2cBus()
{
    m_clock.start();
    I2cIo::setCurrent(this);
}

FakeI2cBus::~FakeI2cBus()
{
    // Clears the current I2cIo instead of restoring an earlier one, so buses must not overlap in
    // lifetime.
    I2cIo::setCurrent(nullptr);
}

void FakeI2cBus::addBus(int bus)
{
    if (!m_buses.contains(bus))
        m_buses.append(bus);
}

// Takes the address without the read/write bit, 0x61 for a chip written as 0xC2. The destructor
// deletes no chip, so the caller must keep it alive while transfers can reach it.
void FakeI2cBus::attach(int bus, int address7, FakeI2cChip *chip)
{
    addBus(bus);
    m_chips.insert(qMakePair(bus, address7), chip);
}

QStringList FakeI2cBus::transcript() const
{
    QStringList lines;
    for (const FakeI2cTransfer &t : m_transfers) {
        QString line = QStringLiteral("%1 %2 %3")
                           .arg(t.kind == FakeI2cTransfer::Write ? "W" : "R")
                           .arg(t.address, 2, 16, QLatin1Char('0'))
                           .arg(QString::fromLatin1(t.bytes.toHex()));
        if (!t.acked)
            line += QStringLiteral(" NAK");
        // Collapses the double space that a refused read leaves, having no bytes: "R 61 NAK".
        lines << line.simplified();
    }
    return lines;
}

int FakeI2cBus::open(const char *path, int flags)
{
    Q_UNUSED(flags);
    m_openedPaths << QString::fromLocal8Bit(path);
    for (int bus : qAsConst(m_buses)) {
        if (ZovPathNative(QStringLiteral("/dev/i2c-%1").arg(bus)) == QByteArray(path)) {
            const int fd = m_nextFd++;
            // The address stays -1 until ioctl selects one.
            m_fds.insert(fd, Descriptor{bus, -1});
            return fd;
        }
    }
    errno = ENOENT;
    return -1;
}

int FakeI2cBus::close(int fd)
{
    if (!m_fds.remove(fd)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

int FakeI2cBus::ioctl(int fd, unsigned long request, unsigned long arg)
{
    auto it = m_fds.find(fd);
    if (it == m_fds.end()) {
        errno = EBADF;
        return -1;
    }
    // Selecting an address with no chip still succeeds; the absence shows at the first transfer.
    if (request != I2C_SLAVE || m_slaveSelectFails || arg > 0x7f) {
        errno = m_slaveSelectFails ? EBUSY : EINVAL;
        return -1;
    }
    it->address = int(arg);
    m_slaveSelects << qMakePair(it->bus, it->address);
    return 0;
}

ssize_t FakeI2cBus::read(int fd, void *buf, size_t len)
{
    auto it = m_fds.find(fd);
    if (it == m_fds.end()) {
        errno = EBADF;
        return -1;
    }
    FakeI2cTransfer t;
    t.bus = it->bus;
    t.address = it->address;
    t.kind = FakeI2cTransfer::Read;
    t.msecs = m_clock.elapsed();
    FakeI2cChip *chip = m_chips.value(qMakePair(it->bus, it->address));
    QByteArray data;
    t.acked = chip && chip->read(int(len), &data);
    if (t.acked) {
        // A chip may hand back more than was asked for; the cut keeps memcpy within the caller's
        // buffer.
        data.truncate(int(len));
        t.bytes = data;
        memcpy(buf, data.constData(), size_t(data.size()));
    }
    if (m_keepTranscript)
        m_transfers << t;
    if (!t.acked) {
        errno = EREMOTEIO;
        return -1;
    }
    return data.size();
}

ssize_t FakeI2cBus::write(int fd, const void *buf, size_t len)
{
    auto it = m_fds.find(fd);
    if (it == m_fds.end()) {
        errno = EBADF;
        return -1;
    }
    FakeI2cTransfer t;
    t.bus = it->bus;
    t.address = it->address;
    t.kind = FakeI2cTransfer::Write;
    t.msecs = m_clock.elapsed();
    t.bytes = QByteArray(static_cast<const char *>(buf), int(len));
    FakeI2cChip *chip = m_chips.value(qMakePair(it->bus, it->address));
    t.acked = chip && chip->write(t.bytes);
    // Logged before the error return, so refused writes appear too, with the bytes that were
    // offered.
    if (m_keepTranscript)
        m_transfers << t;
    if (!t.acked) {
        errno = EREMOTEIO;
        return -1;
    }
    return ssize_t(len);
}
