#include "ProtocolUtils.h"
#include "SmartMutex.h"
#include "SystemHelpers.h"
#include "ZovProtocol.h"

#include <QDebug>
#include <QTimer>

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

namespace {

const int kMaxWriteCalls = 4;

QByteArray toHex(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

} // namespace

ProtocolUtils::ProtocolUtils(QObject *parent, int protocolType)
    : QObject(parent)
    , m_protocolType(protocolType)
    , m_writeTimer(new QTimer(this))
{
    // Pacing must not fire early: a coarse timer may come up to 5% too soon.
    m_writeTimer->setTimerType(Qt::PreciseTimer);
    // A repeating timer schedules a late tick's successor from the missed
    // due time, so two frames could leave closer than the interval; each
    // turn is armed from the last actual write instead.
    m_writeTimer->setSingleShot(true);
    connect(m_writeTimer, &QTimer::timeout, this, &ProtocolUtils::onWritePackageTimer);
}

ProtocolUtils::~ProtocolUtils() = default;

void ProtocolUtils::setWriteFileDescription(int fd)
{
    m_writeFd = fd;
}

void ProtocolUtils::setProtocolPackageACKDatas(const QByteArray &bytes)
{
    // The reader thread may be answering a frame with them right now.
    SmartMutex guard;
    guard.setMutex(&m_writeMutex);
    m_ackDatas = bytes;
}

void ProtocolUtils::setWritePackageIntval(int milliseconds)
{
    m_writeIntval = milliseconds;
}

void ProtocolUtils::setDebugMode(const QString &name, bool on)
{
    {
        QMutexLocker guard(&m_debugMutex);
        m_debugName = name;
    }
    m_debug = on;
}

QString ProtocolUtils::debugName() const
{
    QMutexLocker guard(&m_debugMutex);
    return m_debugName;
}

quint8 ProtocolUtils::makePackageId()
{
    SmartMutex guard;
    guard.setMutex(&m_writeMutex);
    // 0 and 255 are never handed out; at the wrap 1 comes twice in a row.
    if (m_packageId == 0xFF) {
        m_packageId = 1;
        return 1;
    }
    return m_packageId++;
}

int ProtocolUtils::getPackageMinSize()
{
    return ZOV_FRAME_MIN_SIZE;
}

int ProtocolUtils::findPackageStartSig(int from)
{
    return m_recvBuffer.indexOf(char(ZOV_FRAME_START), from);
}

int ProtocolUtils::getPackageSize(int start)
{
    return int(quint8(m_recvBuffer.at(start + 4))) + ZOV_FRAME_MIN_SIZE;
}

bool ProtocolUtils::isAvaliablePackage(int start, int end, int size)
{
    return quint8(m_recvBuffer.at(end)) == ZOV_FRAME_END
            && quint8(m_recvBuffer.at(end - 1)) == getProtocolCheckSum(m_recvBuffer, start, size - 2);
}

void ProtocolUtils::onReadDeviceDatas(const QByteArray &bytes)
{
    m_recvBuffer.append(bytes.constData(), bytes.size());   // bytes may borrow the reader's buffer
    if (m_debug)
        qDebug() << debugName() << "Recv datas:" << toHex(bytes).constData();

    if (m_protocolType == PROTOCOL_TYPE_LINES) {
        parserLines();
        return;
    }

    const int minSize = getPackageMinSize();
    int p = 0;
    for (;;) {
        if (m_recvBuffer.size() - p < minSize)
            break;
        const int s = findPackageStartSig(p);
        if (s < 0) {
            m_recvBuffer.clear();
            return;
        }
        p = s;
        if (m_recvBuffer.size() - s < minSize)
            break;
        const int size = getPackageSize(s);
        if (size < 1) {
            p = s + 1;
            continue;
        }
        if (s + size - 1 >= m_recvBuffer.size())
            break;
        if (isAvaliablePackage(s, s + size - 1, size)) {
            QByteArray ack;
            {
                SmartMutex guard;
                guard.setMutex(&m_writeMutex);
                ack = m_ackDatas;   // set from the GUI thread
            }
            if (!ack.isEmpty())
                writeDatas_direct(ack);
            const QByteArray frame = m_recvBuffer.mid(s, size);
            emit recvProtocolData(frame);
            if (m_debug)
                qDebug() << debugName() << "Process protocol:" << toHex(frame).constData();
            p = s + size;
        } else {
            p = s + 1;
        }
    }

    if (p >= m_recvBuffer.size())
        m_recvBuffer.clear();
    else if (p > 0)
        m_recvBuffer.remove(0, p);
}

// The walk resumes where the last one ended, so a line that arrives in many
// chunks is walked once.
void ProtocolUtils::parserLines()
{
    int consumed = 0;
    int lineStart = m_lineStart;
    for (int i = m_lineScanned; i < m_recvBuffer.size(); ++i) {
        const char c = m_recvBuffer.at(i);
        if (c != '\r' && c != '\n') {
            if (lineStart < 0 && !m_skipLine)
                lineStart = i;
            continue;
        }
        if (lineStart >= 0 && i - lineStart > MaxLineSize) {
            qWarning() << debugName() << "line longer than" << int(MaxLineSize) << "bytes, dropped";
        } else if (lineStart >= 0 && i - lineStart >= 2) {
            const QByteArray line = m_recvBuffer.mid(lineStart, i - lineStart);
            emit recvProtocolData(line);
            if (m_debug)
                qDebug() << debugName() << QString::fromLocal8Bit(line) << toHex(line).constData();
        }
        lineStart = -1;
        m_skipLine = false;
        consumed = i + 1;
    }
    m_recvBuffer.remove(0, consumed);
    m_lineStart = lineStart >= 0 ? lineStart - consumed : -1;
    m_lineScanned = m_recvBuffer.size();

    // A peer that never ends its line must not fill the memory of the
    // reader thread: the line is dropped up to its end, as a longer line
    // that came whole is.
    if (m_lineStart >= 0 && m_recvBuffer.size() - m_lineStart > MaxLineSize) {
        qWarning() << debugName() << "line longer than" << int(MaxLineSize)
                   << "bytes without an end, dropped";
        m_skipLine = true;
    }
    if (m_skipLine) {
        m_recvBuffer.clear();
        m_lineStart = -1;
        m_lineScanned = 0;
    }
}

quint8 ProtocolUtils::writeDatas(const QByteArray &bytes)
{
    if (m_writeIntval == 0)
        return writeDatas_direct(bytes);
    const qint64 wait = nsecsToNextWrite();
    if (m_writeQueue.isEmpty() && wait <= 0) {
        const quint8 written = writeDatas_direct(bytes);
        m_sinceFrame.start();
        return written;
    }

    m_writeQueue.append(bytes);
    if (!m_writeTimer->isActive())
        armWriteTimer(wait);
    return quint8(bytes.size());
}

void ProtocolUtils::onWritePackageTimer()
{
    m_writeTimer->stop();
    if (m_writeQueue.isEmpty())
        return;
    // One interval after the frame before, however late the tick; an
    // acknowledgement in between does not move the turn on, or a device
    // talking faster than the interval would keep every frame queued.
    const qint64 wait = nsecsToNextFrame();
    if (wait > 0) {
        armWriteTimer(wait);
        return;
    }
    writeDatas_direct(m_writeQueue.takeFirst());
    m_sinceFrame.start();
    if (!m_writeQueue.isEmpty())
        armWriteTimer(nsecsToNextFrame());
}

qint64 ProtocolUtils::nsecsToNextFrame() const
{
    if (!m_sinceFrame.isValid())
        return 0;
    return qint64(m_writeIntval) * 1000000 - m_sinceFrame.nsecsElapsed();
}

qint64 ProtocolUtils::nsecsToNextWrite()
{
    // The reader thread's acknowledgements move it too.
    SmartMutex guard;
    guard.setMutex(&m_writeMutex);
    if (!m_sinceWrite.isValid())
        return 0;
    return qint64(m_writeIntval) * 1000000 - m_sinceWrite.nsecsElapsed();
}

void ProtocolUtils::armWriteTimer(qint64 waitNs)
{
    // Whole milliseconds, rounded up: a precise timer never fires early.
    m_writeTimer->start(int(qMax<qint64>(0, (waitNs + 999999) / 1000000)));
}

// A full line buffer would otherwise make the retries follow each other at
// once and leave a torn frame on the line; wait for room instead, but never
// longer than one write interval per try.
bool ProtocolUtils::waitWritable()
{
    struct pollfd pfd;
    pfd.fd = m_writeFd;
    pfd.events = POLLOUT;
    pfd.revents = 0;
    const int timeout = m_writeIntval > 0 ? m_writeIntval : 10;
    return ::poll(&pfd, 1, timeout) > 0 && (pfd.revents & POLLOUT);
}

quint8 ProtocolUtils::writeDatas_direct(const QByteArray &bytes)
{
    if (m_writeFd == -1 || bytes.isEmpty())
        return 0;

    int written = 0;
    {
        SmartMutex guard;
        guard.setMutex(&m_writeMutex);
        for (int calls = 0; calls < kMaxWriteCalls && written < bytes.size(); ++calls) {
            const ssize_t n = ::write(m_writeFd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n > 0) {
                written += int(n);
                continue;
            }
            if (n == 0)
                break;
            const int err = errno;
            if (err != EAGAIN && err != EINTR)
                break;
            qWarning("write protocol failed, err:%d errstr:%s\n", err, strerror(err));
            if (err == EAGAIN && calls + 1 < kMaxWriteCalls)
                waitWritable();
        }
        m_lastWriteTime = GetTickCountMs();
        m_sinceWrite.start();
    }

    if (m_debug)
        qDebug() << debugName() << "Write:" << toHex(bytes).constData() << "WriteBytes:" << written;
    return quint8(written);
}
