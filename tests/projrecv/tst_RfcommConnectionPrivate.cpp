#include "RfcommConnectionPrivate.h"

#include "RfcommTestDoubles.h"

#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <future>

#include <sys/socket.h>
#include <unistd.h>

// The reader driven directly, for orderings the public class cannot force.
class tst_RfcommConnectionPrivate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopBeforeReaderStarts();
    void joinWithoutStart();

private:
    bool joinWithin(RfcommConnectionPrivate &reader, int timeoutMs);

    int m_hostFd = -1;
    int m_phoneFd = -1;
};

void tst_RfcommConnectionPrivate::init()
{
    int fds[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    m_hostFd = fds[0];
    m_phoneFd = fds[1];
}

void tst_RfcommConnectionPrivate::cleanup()
{
    ::close(m_hostFd);
    ::close(m_phoneFd);
}

// False when the reader did not end in time; the socket is then shut down
// so that it does.
bool tst_RfcommConnectionPrivate::joinWithin(RfcommConnectionPrivate &reader, int timeoutMs)
{
    auto done = std::async(std::launch::async, [&reader] { reader.join(); });
    if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready)
        return true;
    ::shutdown(m_hostFd, SHUT_RDWR);
    done.wait();
    return false;
}

void tst_RfcommConnectionPrivate::stopBeforeReaderStarts()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^run:\\d+ stop$")));

    SocketTransport transport(m_hostFd);
    RecordingCallbacks callbacks;
    RfcommConnectionPrivate reader(&transport, &callbacks);

    // A stop that comes before the reader has raised its flag still counts:
    // the version request goes out and no frame is waited for.
    reader.stop();
    QVERIFY(reader.start());
    QVERIFY2(joinWithin(reader, 10000), "the reader waited for a frame after stop()");

    QCOMPARE(transport.writes(), QList<QByteArray>{QByteArray::fromHex("00 04 00 04 08 01 10 00")});
    QCOMPARE(transport.reads(), 0);
    QVERIFY(callbacks.calls().isEmpty());
}

void tst_RfcommConnectionPrivate::joinWithoutStart()
{
    SocketTransport transport(m_hostFd);
    RecordingCallbacks callbacks;
    RfcommConnectionPrivate reader(&transport, &callbacks);

    QVERIFY(joinWithin(reader, 10000));
    QVERIFY(transport.writes().isEmpty());
}

QTEST_GUILESS_MAIN(tst_RfcommConnectionPrivate)

#include "tst_RfcommConnectionPrivate.moc"
