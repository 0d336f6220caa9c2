/*
 * Tests I2COperator and the vyri2c functions against a fake I2C bus that records opened paths,
 * slave selections and transfers. init() builds a new bus for each run and attaches a register
 * chip at 7-bit address 0x11 on bus 2, which callers reach with the 8-bit address 0x22. A test
 * scripts refusals or register contents on the chip, makes calls, then compares the results with
 * the transfers the bus recorded. The debug line printed on opening is expected too, and has to be
 * announced before the object is constructed.
 */
#include "I2COperator.h"
#include "vyri2c.h"

#include "FakeI2cBus.h"
#include "ZovTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

class tst_I2COperator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensBusAndSelectsSlave_data();
    void opensBusAndSelectsSlave();
    void missingBusLeavesNoDevice();
    void refusedSlaveSelectClosesBus();
    void destructorClosesBus();

    void retriesRefusedTransfers_data();
    void retriesRefusedTransfers();
    void exhaustedRetriesTakeAboutSixMilliseconds();

    void registerWriteIsOneTransfer();
    void registerWriteLimit_data();
    void registerWriteLimit();
    void registerReadWritesRegisterThenReads();
    void registerReadStopsWhenRegisterWriteFails();
    void nullBufferDoesNotTouchBus();
    void rawTransfersReachTheirChip();

    void debugLines();

private:
    // The bus is given a pointer to m_chip, so the chip has to stay in place as long as the bus is
    // used.
    std::unique_ptr<FakeI2cBus> m_bus;
    FakeRegisterChip m_chip;
};

void tst_I2COperator::init()
{
    // The new bus is constructed before reset() would delete an old one. cleanup() has already
    // emptied the pointer, so two fake buses do not exist at the same time.
    m_bus.reset(new FakeI2cBus);
    m_chip = FakeRegisterChip();
    m_bus->attach(2, 0x11, &m_chip);
}

void tst_I2COperator::cleanup()
{
    m_bus.reset();
}

// The slave column is the address shifted right by one: 0x22 gives 0x11, 0xC2 gives 0x61 and 0xC6
// gives 0x63. The log text shows the 8-bit form in lower-case hex without a prefix.
void tst_I2COperator::opensBusAndSelectsSlave_data()
{
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("address");   // 8-bit form
    QTest::addColumn<int>("slave");     // 7-bit form selected
    QTest::addColumn<QString>("hexText");

    QTest::newRow("tuner 0x22") << 2 << 0x22 << 0x11 << "22";
    QTest::newRow("tuner 0xC2") << 2 << 0xC2 << 0x61 << "c2";
    QTest::newRow("tuner 0xC6 on bus 0") << 0 << 0xC6 << 0x63 << "c6";
}

void tst_I2COperator::opensBusAndSelectsSlave()
{
    QFETCH(int, bus);
    QFETCH(int, address);
    QFETCH(int, slave);
    QFETCH(QString, hexText);

    m_bus->addBus(bus);
    // QtTest fails the test if an announced message never arrives, so this also checks the log
    // line. 100 is the first descriptor the fake bus hands out.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("Open I2C Device: %1 \"%2\"  FD: 100")
                                        .arg(bus)
                                        .arg(hexText)));
    // The braces matter: with parentheses this line would be parsed as the declaration of a
    // function taking two quint8 parameters.
    I2COperator op{quint8(bus), quint8(address)};

    // Checked before vyri2c_open() below, which opens the bus a second time and would add another
    // entry to both lists.
    QCOMPARE(m_bus->openedPaths(),
             QStringList{ZovTest::rootPath(QStringLiteral("/dev/i2c-%1").arg(bus))});
    QCOMPARE(m_bus->slaveSelects(), (QList<QPair<int, int>>{qMakePair(bus, slave)}));

    vyri2c_dev_t *dev = vyri2c_open(bus, address);
    QVERIFY(dev);
    // The device keeps the 8-bit address it was given, although the slave selected on the bus is
    // the 7-bit one.
    QCOMPARE(dev->address, address);
    QCOMPARE(QString::fromLatin1(dev->path), QStringLiteral("/dev/i2c-%1").arg(bus));
    QVERIFY(dev->descriptor > 0);
    QCOMPARE(vyri2c_close(dev), 0);
}

// Nothing was attached to bus 3, so opening fails. The object can still be used: each read or
// write answers -1 and no transfer is attempted.
void tst_I2COperator::missingBusLeavesNoDevice()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 3 \"22\"  FD: -1");
    I2COperator op(3, 0x22);
    QVERIFY(!vyri2c_open(3, 0x22));

    unsigned char buf[4] = {1, 2, 3, 4};
    QCOMPARE(op.writeData(buf, 4), -1);
    QCOMPARE(op.writeData(0x01, buf, 4), -1);
    QCOMPARE(op.readData(buf, 4), -1);
    QCOMPARE(op.readData(0x01, buf, 4), -1);
    QVERIFY(m_bus->transfers().isEmpty());
}

void tst_I2COperator::refusedSlaveSelectClosesBus()
{
    m_bus->setSlaveSelectFails(true);
    QVERIFY(!vyri2c_open(2, 0x22));
    // The bus was opened before the selection failed, so the count returns to 0 only if the
    // failing open closes its descriptor again.
    QCOMPARE(m_bus->openDescriptors(), 0);
}

void tst_I2COperator::destructorClosesBus()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    {
        I2COperator op(2, 0x22);
        QCOMPARE(m_bus->openDescriptors(), 1);
    }
    QCOMPARE(m_bus->openDescriptors(), 0);
}

// A transfer is tried at most 30 times. With 29 refusals the 30th try succeeds and returns the 3
// bytes; with 30 refusals the result is -1 and no 31st try follows. A short read counts as a
// failed try, so two of them and one full read make 3 attempts.
void tst_I2COperator::retriesRefusedTransfers_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("shortReads");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("attempts");

    QTest::newRow("write at once") << false << 0 << false << 3 << 1;
    QTest::newRow("write on the 30th try") << false << 29 << false << 3 << 30;
    QTest::newRow("write refused 30 times") << false << 30 << false << -1 << 30;
    QTest::newRow("read at once") << true << 0 << false << 3 << 1;
    QTest::newRow("read on the 30th try") << true << 29 << false << 3 << 30;
    QTest::newRow("read refused 30 times") << true << 30 << false << -1 << 30;
    QTest::newRow("short reads count as failures") << true << 2 << true << 3 << 3;
}

void tst_I2COperator::retriesRefusedTransfers()
{
    QFETCH(bool, read);
    QFETCH(int, refusals);
    QFETCH(bool, shortReads);
    QFETCH(int, result);
    QFETCH(int, attempts);

    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    unsigned char data[3] = {0x0a, 0x0b, 0x0c};
    if (read) {
        if (shortReads)
            m_chip.setShortReads(refusals);
        else
            m_chip.failReads(refusals);
        QCOMPARE(op.readData(data, 3), result);
    } else {
        m_chip.failWrites(refusals);
        QCOMPARE(op.writeData(data, 3), result);
    }
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    QCOMPARE(transfers.size(), attempts);
    // A retry repeats the whole transfer to the same address, not just a remaining part.
    for (const FakeI2cTransfer &t : transfers) {
        QCOMPARE(t.kind, read ? FakeI2cTransfer::Read : FakeI2cTransfer::Write);
        QCOMPARE(t.address, 0x11);
        if (!read)
            QCOMPARE(t.bytes, QByteArray::fromHex("0a0b0c"));
    }
}

void tst_I2COperator::exhaustedRetriesTakeAboutSixMilliseconds()
{
    vyri2c_dev_t *dev = vyri2c_open(2, 0x22);
    QVERIFY(dev);
    m_chip.failWrites(30);
    const unsigned char data[1] = {0};
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(i2c_write(dev->descriptor, data, 1), -1);
    // 30 tries with 200 microseconds each make 6,000,000 ns. Only the lower bound is checked,
    // since a loaded machine may take any time longer.
    QVERIFY2(timer.nsecsElapsed() >= 30 * 200 * 1000LL, qPrintable(QString::number(timer.nsecsElapsed())));
    vyri2c_close(dev);
}

void tst_I2COperator::registerWriteIsOneTransfer()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    const unsigned char data[3] = {0x01, 0x02, 0x03};
    QCOMPARE(op.writeData(0x05, data, 3), 3);
    // The register number travels in front of the data in the same transfer. The chip then counts
    // up by itself, so bytes 1, 2 and 3 land in registers 5, 6 and 7.
    QCOMPARE(m_bus->transcript(), QStringList{"W 11 05010203"});
    QCOMPARE(m_chip.registerValue(5), quint8(1));
    QCOMPARE(m_chip.registerValue(7), quint8(3));

    // Without this the successful write above would be counted as well, giving 31 transfers
    // instead of 30.
    m_bus->clearTranscript();
    m_chip.failWrites(30);
    QCOMPARE(op.writeData(0x05, data, 3), -1);
    QCOMPARE(m_bus->transfers().size(), 30);
}

// Register byte and data together may fill 1024 bytes, so 1023 data bytes are the most that fit.
// The result counts the data alone: a length of 0 still sends the register byte and returns 0.
void tst_I2COperator::registerWriteLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("transferSize");   // 0: nothing sent

    QTest::newRow("1023 data bytes fit") << 1023 << 1023 << 1024;
    QTest::newRow("1024 data bytes refused") << 1024 << -1 << 0;
    QTest::newRow("negative length refused") << -1 << -1 << 0;
    QTest::newRow("register alone") << 0 << 0 << 1;
}

void tst_I2COperator::registerWriteLimit()
{
    QFETCH(int, length);
    QFETCH(int, result);
    QFETCH(int, transferSize);

    vyri2c_dev_t *dev = vyri2c_open(2, 0x22);
    QVERIFY(dev);
    // The buffer is longer than the largest length in the table, and its fill byte differs from
    // register 0, so the first byte sent can be told apart from data.
    QByteArray data(2000, '\x5a');
    QCOMPARE(vyri2c_write(dev, 0x00, reinterpret_cast<const unsigned char *>(data.constData()), length),
             result);
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    QCOMPARE(transfers.size(), transferSize ? 1 : 0);
    if (transferSize) {
        QCOMPARE(transfers.first().bytes.size(), transferSize);
        QCOMPARE(transfers.first().bytes.at(0), '\0');
    }
    vyri2c_close(dev);
}

// A register read is two transfers: a write that sets the chip's register pointer, then a read of
// the data. The result is the number of data bytes.
void tst_I2COperator::registerReadWritesRegisterThenReads()
{
    m_chip.setRegister(0x10, 0xaa);
    m_chip.setRegister(0x11, 0xbb);
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    unsigned char buf[2] = {0, 0};
    QCOMPARE(op.readData(0x10, buf, 2), 2);
    QCOMPARE(buf[0], quint8(0xaa));
    QCOMPARE(buf[1], quint8(0xbb));
    QCOMPARE(m_bus->transcript(), (QStringList{"W 11 10", "R 11 aabb"}));
}

// If the pointer cannot be set, a read would return bytes from some other register, so the call
// has to end with -1 after the refused writes.
void tst_I2COperator::registerReadStopsWhenRegisterWriteFails()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    m_chip.failWrites(30);
    unsigned char buf[2] = {0, 0};
    QCOMPARE(op.readData(0x10, buf, 2), -1);
    for (const FakeI2cTransfer &t : m_bus->transfers())
        QCOMPARE(t.kind, FakeI2cTransfer::Write);
}

void tst_I2COperator::nullBufferDoesNotTouchBus()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    QCOMPARE(op.writeData(nullptr, 2), -1);
    QCOMPARE(op.writeData(0x01, nullptr, 2), -1);
    QCOMPARE(op.readData(nullptr, 2), -1);
    QCOMPARE(op.readData(0x01, nullptr, 2), -1);
    QVERIFY(m_bus->transfers().isEmpty());
}

// Two objects on one bus hold separate descriptors, 100 and 101, each with its own slave selected,
// so traffic for 0x61 does not reach the chip at 0x11.
void tst_I2COperator::rawTransfersReachTheirChip()
{
    FakeScriptedChip other;
    other.queueReply(QByteArray::fromHex("80"));
    m_bus->attach(2, 0x61, &other);
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"c2\"  FD: 101");
    I2COperator tuner(2, 0x22);
    I2COperator second(2, 0xC2);

    const unsigned char command[2] = {0x20, 0x01};
    // Filled with 0xff so that the zeros the fake chip supplies after its one-byte reply are seen
    // to have been stored.
    unsigned char status[3] = {0xff, 0xff, 0xff};
    QCOMPARE(second.writeData(command, 2), 2);
    QCOMPARE(second.readData(status, 3), 3);
    QCOMPARE(status[0], quint8(0x80));
    QCOMPARE(status[2], quint8(0x00));
    QCOMPARE(m_bus->transcript(), (QStringList{"W 61 2001", "R 61 800000"}));
    QCOMPARE(other.written(), QList<QByteArray>{QByteArray::fromHex("2001")});
    QCOMPARE(m_chip.pointer(), 0);   // the chip at 0x11 saw nothing
}

void tst_I2COperator::debugLines()
{
    QTest::ignoreMessage(QtDebugMsg, "Open I2C Device: 2 \"22\"  FD: 100");
    I2COperator op(2, 0x22);
    op.setDebugEnable(true, QStringLiteral("tuner"));
    m_chip.setRegister(0x3c, 0x7f);

    // The first byte of a raw write is taken by the chip as the register, so this replaces the
    // 0x7f in 0x3c with 0xab. The read further down therefore shows AB, then 00 from the untouched
    // register 0x3d.
    const unsigned char data[2] = {0x3c, 0xab};
    QTest::ignoreMessage(QtDebugMsg, "\"tuner\" write i2c: \"22\"  datas: 3CAB ret: 2");
    QCOMPARE(op.writeData(data, 2), 2);

    QTest::ignoreMessage(QtDebugMsg, "\"tuner\" write i2c: \"22\"  reg: \"3c\"  datas: AB ret: 1");
    QCOMPARE(op.writeData(0x3c, data + 1, 1), 1);

    unsigned char buf[2] = {0, 0};
    QTest::ignoreMessage(QtDebugMsg, "\"tuner\" i2c read reg: \"3c\" datas: AB00 2");
    QCOMPARE(op.readData(0x3c, buf, 2), 2);

    // a failed read still shows the buffer as it was
    m_chip.failReads(30);
    buf[0] = 0x12;
    buf[1] = 0x34;
    // The number at the end of a read line is the requested length, not the result: it says 2
    // although the call returns -1.
    QTest::ignoreMessage(QtDebugMsg, "\"tuner\" i2c read: 1234 2");
    QCOMPARE(op.readData(buf, 2), -1);
}

QTEST_GUILESS_MAIN(tst_I2COperator)

#include "tst_I2COperator.moc"
