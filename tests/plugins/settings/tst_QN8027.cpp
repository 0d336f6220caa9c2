/*
 * Calls the transmitter's routines directly and judges them by the register writes the fake chip
 * logs and by the register values left behind. The routines reach the bus through the global
 * gI2CHandler, so init() has to build the bus, attach the chip and create the handler before a
 * routine runs, and cleanup() takes them down again. Qt Test does this around every data row, so
 * no register value carries over. The data functions give a register's value before the call and
 * the bytes expected after it, which shows the bits that must survive as well as those that
 * change.
 */
#include "pages/QN8027.h"

#include "FakeQn8027Chip.h"
#include "I2COperator.h"

#include <QElapsedTimer>
#include <QTest>

// The transmitter's routines against the modelled register file on the fake
// bus: the start-up sequence and its waits, channels, audio, modes, RDS, and
// no device at all.
namespace {

// The bus knows the chip by its 7-bit address, 0x2C, while I2COperator is given the 8-bit form
// 0x58.
const int kAddress = 0x58 >> 1;

// Builds the expected log in the form the chip's writes() uses: two lower-case hex digits on each
// side, so {0x01, 0xE6} becomes "01=e6". The lists are compared whole, so order and repeated
// writes count too.
QStringList hexWrites(std::initializer_list<std::pair<int, int>> writes)
{
    QStringList list;
    for (const auto &w : writes)
        list << QStringLiteral("%1=%2").arg(w.first, 2, 16, QLatin1Char('0')).arg(w.second, 2, 16, QLatin1Char('0'));
    return list;
}

} // namespace

class tst_QN8027 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void channel_data();
    void channel();
    void audio_data();
    void audio();
    void sysMode_data();
    void sysMode();
    void power();
    void country_data();
    void country();
    void rds();
    void failedRead();
    void noDevice();

private:
    FakeI2cBus *m_bus = nullptr;
    FakeQn8027Chip *m_chip = nullptr;
};

void tst_QN8027::init()
{
    m_bus = new FakeI2cBus;
    m_chip = new FakeQn8027Chip;
    m_bus->attach(2, kAddress, m_chip);
    gI2CHandler = new I2COperator(2, 0x58);
    // Cleared after the handler is made, so that a case counts only the traffic of the routines it
    // calls.
    m_bus->clearTranscript();
}

void tst_QN8027::cleanup()
{
    // The handler goes first because it works on the bus, and the bus goes before the chip it
    // points to. Setting the pointers to null keeps a later delete harmless.
    delete gI2CHandler;
    gI2CHandler = nullptr;
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
}

void tst_QN8027::startUp()
{
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(int(QND_Init()), 1);
    // The sum of the three waits of at least 20 ms checked one by one below.
    QVERIFY(timer.elapsed() >= 60);
    QCOMPARE(m_chip->writes(),
             hexWrites({{0x00, 0x81}, {0x03, 0x10}, {0x04, 0x33}, {0x00, 0x41}, {0x00, 0x01},
                        {0x18, 0xE4}, {0x1B, 0xF0}, {0x02, 0xB9}}));
    QCOMPARE(m_chip->log().size(), 8);   // no reads

    // The three waits: after the reset, after the recalibration, at the end.
    const QList<FakeI2cTransfer> transfers = m_bus->transfers();
    QCOMPARE(transfers.size(), 8);
    // Transfer 0 is the reset write 00=81 and transfer 4 the write 00=01 that ends the
    // recalibration, so the gaps to transfers 1 and 5 hold the waits. The last wait has no
    // transfer after it and is measured against the bus clock.
    QVERIFY(transfers.at(1).msecs - transfers.at(0).msecs >= 20);
    QVERIFY(transfers.at(2).msecs - transfers.at(1).msecs < 20);
    QVERIFY(transfers.at(5).msecs - transfers.at(4).msecs >= 20);
    QVERIFY(m_bus->msecsNow() - transfers.at(7).msecs >= 20);
    for (const FakeI2cTransfer &t : transfers) {
        QCOMPARE(t.bus, 2);
        QCOMPARE(t.address, kAddress);
    }
    QCOMPARE(int(m_chip->registerValue(0x00)), 0x01);
}

void tst_QN8027::channel_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("reg0Before");
    QTest::addColumn<int>("reg1");
    QTest::addColumn<int>("reg0After");
    QTest::addColumn<int>("channel");

    // The channel number is (frequency - 7600) / 5 in whole numbers. Its low 8 bits go to register
    // 0x01 and its upper two to the low bits of register 0x00. For 10800 that is 640 = 0x280,
    // giving 0x80 and 0x02; 8753 gives 230 = 0xE6, which reads back as 8750.
    QTest::newRow("76.00 bottom") << 7600 << 0x03 << 0x00 << 0x00 << 7600;
    QTest::newRow("87.50") << 8750 << 0x01 << 0xE6 << 0x00 << 8750;
    QTest::newRow("108.00 top") << 10800 << 0x00 << 0x80 << 0x02 << 10800;
    QTest::newRow("off grid rounded down") << 8753 << 0x00 << 0xE6 << 0x00 << 8750;
    QTest::newRow("off grid high") << 10799 << 0x00 << 0x7F << 0x02 << 10795;
    // Only the two lowest bits of register 0x00 may change: 0x75 keeps 0x74 and takes the 2 of
    // 0x280, giving 0x76.
    QTest::newRow("transmitting keeps bits") << 10800 << 0x75 << 0x80 << 0x76 << 10800;
    QTest::newRow("mono kept") << 9000 << 0x32 << 0x18 << 0x31 << 9000;
}

void tst_QN8027::channel()
{
    QFETCH(int, frequency);
    QFETCH(int, reg0Before);
    QFETCH(int, reg1);
    QFETCH(int, reg0After);
    QFETCH(int, channel);

    m_chip->setRegister(0x00, quint8(reg0Before));
    QCOMPARE(int(QND_TuneToCH(quint16(frequency))), 1);
    QCOMPARE(m_chip->writes(), hexWrites({{0x01, reg1}, {0x00, reg0After}}));
    QCOMPARE(int(m_chip->channelFrequency()), channel);
    QCOMPARE(int(QNF_GetCh()), channel);

    // Puts the register back, so that QNF_SetCh starts from the same state and must produce the
    // same two writes.
    m_chip->clearLog();
    m_chip->setRegister(0x00, quint8(reg0Before));
    QCOMPARE(int(QNF_SetCh(quint16(frequency))), 1);
    QCOMPARE(m_chip->writes(), hexWrites({{0x01, reg1}, {0x00, reg0After}}));
}

void tst_QN8027::audio_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");   // -1: nothing written

    QTest::newRow("mono") << 1 << 1 << 0x00 << 0x21 << 0x31;
    QTest::newRow("stereo") << 1 << 0 << 0x00 << 0x31 << 0x21;
    QTest::newRow("mute") << 2 << 1 << 0x17 << 0x3F << 0x0F;
    QTest::newRow("unmute") << 2 << 0 << 0x17 << 0x01 << 0x31;
    // The upper four bits become the value plus 8, modulo 16, and the lower four stay: 15 gives 7,
    // so 0x33 turns into 0x73, and 2 gives A, so 0xF3 turns into 0xA3.
    QTest::newRow("peak deviation after start-up") << 5 << 15 << 0x04 << 0x33 << 0x73;
    QTest::newRow("peak deviation 2") << 5 << 2 << 0x04 << 0xF3 << 0xA3;
    QTest::newRow("other type") << 3 << 1 << 0x00 << 0x21 << -1;
}

void tst_QN8027::audio()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, reg);
    QFETCH(int, before);
    QFETCH(int, after);

    m_chip->setRegister(reg, quint8(before));
    QND_TXConfigAudio(quint8(type), quint8(value));
    // An unknown type must leave the bus without writes, not merely write the old value back.
    if (after < 0) {
        QVERIFY(m_chip->writes().isEmpty());
        QCOMPARE(int(m_chip->registerValue(reg)), before);
        return;
    }
    QCOMPARE(m_chip->writes(), hexWrites({{reg, after}}));
}

void tst_QN8027::sysMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("before");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<int>("after");

    QTest::newRow("sleep") << 0 << 0x25 << hexWrites({{0x00, 0x05}}) << 0x05;
    // Starting from off takes two writes: first bit 0x20 is set (0x0D to 0x2D), then bit 0x08 is
    // cleared (0x25). With 0x20 already set, as in the next row, only the second write is left.
    QTest::newRow("transmit from off") << 0x4000 << 0x0D << hexWrites({{0x00, 0x2D}, {0x00, 0x25}}) << 0x25;
    QTest::newRow("transmit while on") << 0x4000 << 0x29 << hexWrites({{0x00, 0x21}}) << 0x21;
    QTest::newRow("transmit with more bits") << 0x4010 << 0x08 << hexWrites({{0x00, 0x28}, {0x00, 0x20}}) << 0x20;
    QTest::newRow("other mode") << 0x1000 << 0x2D << QStringList() << 0x2D;
}

void tst_QN8027::sysMode()
{
    QFETCH(int, mode);
    QFETCH(int, before);
    QFETCH(QStringList, writes);
    QFETCH(int, after);

    m_chip->setRegister(0x00, quint8(before));
    QND_SetSysMode(quint16(mode));
    QCOMPARE(m_chip->writes(), writes);
    QCOMPARE(int(m_chip->registerValue(0x00)), after);
}

void tst_QN8027::power()
{
    QND_TXSetPower(0);
    QND_TXSetPower(0x1F);
    // The power value is written together with bit 0x40, so 0 gives 0x40 and 0x1F gives 0x5F.
    QCOMPARE(m_chip->writes(), hexWrites({{0x1F, 0x40}, {0x1F, 0x5F}}));

    m_chip->clearLog();
    m_chip->setRegister(0x00, 0x01);
    QNF_SetAudioMono(0x10, 0x10);
    QCOMPARE(m_chip->writes(), hexWrites({{0x00, 0x11}}));
    // The second argument is the mask: of the value 0xFF only bit 0x20 gets through, and 0x11
    // becomes 0x31.
    QNF_SetRegBit(0x00, 0x20, 0xFF);
    QCOMPARE(int(m_chip->registerValue(0x00)), 0x31);
}

void tst_QN8027::country_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("step");

    QTest::newRow("0") << 0 << 7600 << 10800 << 1;
    QTest::newRow("1") << 1 << 8810 << 10790 << 2;
    QTest::newRow("2 keeps the band") << 2 << 8810 << 10790 << 2;
}

void tst_QN8027::country()
{
    QFETCH(int, country);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(int, step);

    // The band lives in globals that outlast a row. Country 1 is set first so that row 2 has a
    // known band to keep.
    QND_SetCountry(1);
    QND_SetCountry(quint8(country));
    QCOMPARE(int(qnd_Country), country);
    QCOMPARE(int(qnd_CH_START), start);
    QCOMPARE(int(qnd_CH_STOP), stop);
    QCOMPARE(int(qnd_CH_STEP), step);
    QVERIFY(m_bus->transcript().isEmpty());
}

void tst_QN8027::rds()
{
    QCOMPARE(int(QND_RDSEnable(1)), 1);
    QCOMPARE(int(m_chip->registerValue(0x12)), 0x80);
    QCOMPARE(int(QND_RDSEnable(0)), 1);
    QCOMPARE(int(m_chip->registerValue(0x12)), 0x00);
    m_chip->clearLog();
    // A value other than 0 and 1 is refused before the bus is touched, so not even a read is
    // logged.
    QCOMPARE(int(QND_RDSEnable(2)), 0);
    QVERIFY(m_chip->log().isEmpty());

    m_chip->setRegister(0x02, 0xB9);
    QND_RDSHighSpeedEnable(1);
    QCOMPARE(int(m_chip->registerValue(0x02)), 0xF9);
    QND_RDSHighSpeedEnable(0);
    QCOMPARE(int(m_chip->registerValue(0x02)), 0xB9);
    QCOMPARE(int(QND_RDSDetectSignal()), 0);

    const quint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m_chip->clearLog();
    QND_RDSLoadData(data, 0);
    QVERIFY(m_chip->log().isEmpty());
    QND_RDSLoadData(data, 1);
    QCOMPARE(m_chip->writes(), hexWrites({{0x08, 1}, {0x09, 2}, {0x0A, 3}, {0x0B, 4},
                                          {0x0C, 5}, {0x0D, 6}, {0x0E, 7}, {0x0F, 8}}));

    // The buffer toggle only while transmitting.
    m_chip->clearLog();
    m_chip->setRegister(0x00, 0x01);
    QCOMPARE(int(QND_RDSCheckBufferReady()), 0);
    QVERIFY(m_chip->writes().isEmpty());
    // With bit 0x20 set, each call flips bit 0x04: 0x21 to 0x25 and back to 0x21.
    m_chip->setRegister(0x00, 0x21);
    QCOMPARE(int(QND_RDSCheckBufferReady()), 1);
    QCOMPARE(int(m_chip->registerValue(0x00)), 0x25);
    QCOMPARE(int(QND_RDSCheckBufferReady()), 1);
    QCOMPARE(int(m_chip->registerValue(0x00)), 0x21);
}

void tst_QN8027::failedRead()
{
    m_chip->setRegister(0x01, 0x55);
    m_chip->failReads(1000);
    // A failed read gives 0, which a caller cannot tell from a register that holds 0. A failed
    // write does report itself, with 0xFF.
    QCOMPARE(int(QND_ReadReg_8027(0x01)), 0);
    m_chip->failReads(0);
    m_chip->failWrites(1000);
    QCOMPARE(int(QND_WriteReg_8027(0x01, 0x12)), 0xFF);
    QCOMPARE(int(m_chip->registerValue(0x01)), 0x55);
}

void tst_QN8027::noDevice()
{
    delete gI2CHandler;
    gI2CHandler = nullptr;
    m_bus->clearTranscript();
    // Values other than zero, so that a read that still reached the chip would show: QNF_GetCh()
    // must give 7600, the frequency of channel 0, because its reads return 0.
    m_chip->setRegister(0x00, 0x23);
    m_chip->setRegister(0x01, 0x44);

    QCOMPARE(int(QND_ReadReg_8027(0x00)), 0);
    QCOMPARE(int(QND_WriteReg_8027(0x00, 0x12)), 0xFF);
    QCOMPARE(int(QND_Init()), 1);
    QND_TuneToCH(9000);
    QNF_SetRegBit(0x00, 0x20, 0x20);
    QND_TXSetPower(0);
    QND_TXConfigAudio(5, 15);
    QND_SetSysMode(0x4000);
    QCOMPARE(int(QNF_GetCh()), 7600);
    QVERIFY(m_bus->transcript().isEmpty());
    QVERIFY(m_chip->log().isEmpty());
    QCOMPARE(int(m_chip->registerValue(0x00)), 0x23);
}

QTEST_GUILESS_MAIN(tst_QN8027)

#include "tst_QN8027.moc"
