#pragma once

#include "I2cIo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

// A chip on a fake I2C bus: sees each whole transfer addressed to it and
// may refuse it (no acknowledge). Drivers' tests subclass it to model their
// chips; FakeRegisterChip is the plain register-pointer kind.
class FakeI2cChip
{
public:
    virtual ~FakeI2cChip();

    virtual bool write(const QByteArray &bytes) = 0;
    // Fills *out (fewer bytes than asked make a short read).
    virtual bool read(int len, QByteArray *out) = 0;

    // Off: the chip keeps no record of what it was sent and read (a demo
    // that runs for hours).
    void setKeepHistory(bool keep) { m_keepHistory = keep; }

protected:
    bool m_keepHistory = true;
};

// 256 byte registers. A write's first byte sets the register pointer, the
// rest are stored from there on; reads go on from the pointer. Both wrap
// at 256. failWrites(n)/failReads(n) refuse the next n transfers.
class FakeRegisterChip : public FakeI2cChip
{
public:
    FakeRegisterChip();

    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    void setRegister(int reg, quint8 value);
    quint8 registerValue(int reg) const;
    int pointer() const { return m_pointer; }
    void failWrites(int count) { m_failWrites = count; }
    void failReads(int count) { m_failReads = count; }
    void setShortReads(int count) { m_shortReads = count; }   // next count reads give one byte less

private:
    QByteArray m_registers;
    int m_pointer = 0;
    int m_failWrites = 0;
    int m_failReads = 0;
    int m_shortReads = 0;
};

// A command/response chip: takes every write, answers reads from a queue of
// replies (each cut or zero-padded to the length asked), then with fill bytes.
class FakeScriptedChip : public FakeI2cChip
{
public:
    bool write(const QByteArray &bytes) override;
    bool read(int len, QByteArray *out) override;

    void queueReply(const QByteArray &reply) { m_replies << reply; }
    void setFill(char fill) { m_fill = fill; }
    QList<QByteArray> written() const { return m_written; }

private:
    QList<QByteArray> m_replies;
    QList<QByteArray> m_written;
    char m_fill = '\0';
};

struct FakeI2cTransfer
{
    enum Kind { Write, Read };
    int bus = -1;
    int address = -1;   // 7-bit, as selected with I2C_SLAVE
    Kind kind = Write;
    QByteArray bytes;   // written, or read back
    bool acked = false;
    qint64 msecs = 0;   // since the bus was made
};

// Stands in for the bus devices "/dev/i2c-<n>" under the root: installs
// itself as the I2C layer's system calls while it lives and records every
// open, slave selection and transfer.
class FakeI2cBus : public I2cIo
{
public:
    FakeI2cBus();
    ~FakeI2cBus() override;

    void addBus(int bus);
    void attach(int bus, int address7, FakeI2cChip *chip);   // chip not owned
    void setSlaveSelectFails(bool fails) { m_slaveSelectFails = fails; }
    void setKeepTranscript(bool keep) { m_keepTranscript = keep; }   // off: transfers are not recorded

    QStringList openedPaths() const { return m_openedPaths; }
    QList<QPair<int, int>> slaveSelects() const { return m_slaveSelects; }   // {bus, address}
    int openDescriptors() const { return m_fds.size(); }
    QList<FakeI2cTransfer> transfers() const { return m_transfers; }
    // "W 11 0a0b", "R 11 0102", "W 11 0a NAK": direction, 7-bit address, bytes.
    QStringList transcript() const;
    void clearTranscript() { m_transfers.clear(); }
    qint64 msecsNow() const { return m_clock.elapsed(); }   // the transfers' clock

    int open(const char *path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, unsigned long arg) override;
    ssize_t read(int fd, void *buf, size_t len) override;
    ssize_t write(int fd, const void *buf, size_t len) override;

private:
    struct Descriptor {
        int bus = -1;
        int address = -1;
    };

    QList<int> m_buses;
    QMap<QPair<int, int>, FakeI2cChip *> m_chips;
    QMap<int, Descriptor> m_fds;
    int m_nextFd = 100;
    bool m_slaveSelectFails = false;
    QStringList m_openedPaths;
    QList<QPair<int, int>> m_slaveSelects;
    QList<FakeI2cTransfer> m_transfers;
    QElapsedTimer m_clock;
    bool m_keepTranscript = true;
};
