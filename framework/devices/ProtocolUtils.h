#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class QTimer;

// Base of every serial protocol adapter. Receive side (serial reader thread):
// collects the chunks read from the port, cuts them into frames with four
// hooks (the defaults recognise the internal MCU frame), answers each good
// frame with the acknowledgement bytes and emits it as recvProtocolData; a
// subclass in the GUI thread receives it queued. Protocol type 2 cuts text
// lines instead. Send side (GUI thread): frames leave at least one write
// interval apart; frames that come too early wait in a queue, and a
// single-shot timer armed from the last write releases the next one, so a
// late tick never shortens the gap that follows it.
class ProtocolUtils : public QObject
{
    Q_OBJECT

public:
    enum { PROTOCOL_TYPE_PACKAGE = 1, PROTOCOL_TYPE_LINES = 2 };
    // Longest text line kept in line mode; a longer one is dropped whole.
    enum { MaxLineSize = 4096 };

    explicit ProtocolUtils(QObject *parent = nullptr, int protocolType = PROTOCOL_TYPE_PACKAGE);
    ~ProtocolUtils() override;

    void setWriteFileDescription(int fd);
    void setProtocolPackageACKDatas(const QByteArray &bytes);
    void setWritePackageIntval(int milliseconds);
    void setDebugMode(const QString &name, bool on);

    quint8 makePackageId();
    quint8 writeDatas(const QByteArray &bytes);

    // Frame hooks, all on the receive buffer.
    virtual int getPackageMinSize();
    virtual int findPackageStartSig(int from);
    virtual int getPackageSize(int start);
    virtual bool isAvaliablePackage(int start, int end, int size);

    // Called by the serial reader thread with each chunk read from the port.
    virtual void onReadDeviceDatas(const QByteArray &bytes);
    virtual quint8 writeDatas_direct(const QByteArray &bytes);

signals:
    void recvProtocolData(const QByteArray &protoclBytes);

public slots:
    void onWritePackageTimer();

protected:
    void parserLines();
    // The name the reader thread logs under; set from the GUI thread.
    QString debugName() const;

    int m_protocolType;
    std::atomic<bool> m_debug{ false };
    QMutex m_writeMutex;
    mutable QMutex m_debugMutex;
    QString m_debugName;   // under m_debugMutex
    quint8 m_packageId = 1;
    int m_writeIntval = 10;
    QTimer *m_writeTimer = nullptr;
    QList<QByteArray> m_writeQueue;
    QByteArray m_ackDatas;   // under m_writeMutex
    int m_writeFd = -1;
    quint64 m_lastWriteTime = 0;
    QByteArray m_recvBuffer;

private:
    // Line mode: how far the receive buffer was walked, where the open line
    // starts (-1: none), and whether the rest of an overlong line is skipped.
    int m_lineScanned = 0;
    int m_lineStart = -1;
    bool m_skipLine = false;

    bool waitWritable();
    // Nanoseconds until the line may take the next frame; 0 or less: now.
    qint64 nsecsToNextWrite();
    // The same from the last frame, for the queue.
    qint64 nsecsToNextFrame() const;
    void armWriteTimer(qint64 waitNs);

    // Monotonic, to the nanosecond, from the end of the last write
    // (acknowledgements included); invalid before the first.
    QElapsedTimer m_sinceWrite;
    // The same from the last frame written through writeDatas (GUI thread
    // only): queued frames keep their gap from each other, and a device
    // that keeps the reader acknowledging cannot hold them back.
    QElapsedTimer m_sinceFrame;

    Q_DISABLE_COPY(ProtocolUtils)
};
