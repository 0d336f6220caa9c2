#pragma once

#include "PortSettings.h"

#include <QObject>
#include <QString>

struct termios;

// One serial device, opened by path (non-blocking, raw) with its speed, data
// bits, parity and stop bits. The port only hands out its descriptor: reads
// are done by ZovSerialPortManager, writes by the adapter (ProtocolUtils).
class ZovSerialPort : public QObject
{
    Q_OBJECT

public:
    ZovSerialPort(const QString &path, BaudRateType baudRate, DataBitsType dataBits,
                  ParityType parity, StopBitsType stopBits, QObject *parent = nullptr);
    ZovSerialPort(const QString &path, PortSettings &settings, QObject *parent = nullptr);
    ~ZovSerialPort() override;

    bool open();
    void close();
    bool isOpen() const { return m_fd != -1; }
    int getSerialPortFD() const { return m_fd; }
    int read(char *buffer, int size);
    int write(const char *data, int size);
    void setupPortSettings();

    static bool isValidBaudSpeed(unsigned rate);
    // The raw line settings, made from attributes read from the device. Kept
    // apart so they can be checked where no real UART is at hand (a
    // pseudo-terminal forces 8 data bits and no parity).
    static void makeRawTermios(struct termios *tio, BaudRateType baudRate, DataBitsType dataBits,
                               ParityType parity, StopBitsType stopBits);
    QString errorString() const;

private:
    QString m_path;
    int m_fd = -1;
    BaudRateType m_baudRate;
    DataBitsType m_dataBits;
    ParityType m_parity;
    StopBitsType m_stopBits;

    Q_DISABLE_COPY(ZovSerialPort)
};
