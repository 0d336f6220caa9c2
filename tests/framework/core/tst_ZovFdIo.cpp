#include "ZovFdIo.h"

#include <QTest>

#include <csignal>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

// Whole transfers: more than a pipe holds goes through in one call, and an
// end of file before the last byte is a failure.
class tst_ZovFdIo : public QObject
{
    Q_OBJECT

private slots:
    void largeTransfer();
    void endOfFileBeforeLastByte();
    void closedPeer();
};

void tst_ZovFdIo::largeTransfer()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QByteArray sent(1 << 20, '\0');
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7);
    QByteArray received(sent.size(), '\0');

    bool readOk = false;
    std::thread reader([&] { readOk = ZovReadFull(fds[0], received.data(), size_t(received.size())); });
    const bool writeOk = ZovWriteFull(fds[1], sent.constData(), size_t(sent.size()));
    reader.join();
    ::close(fds[0]);
    ::close(fds[1]);

    QVERIFY(writeOk);
    QVERIFY(readOk);
    QCOMPARE(received, sent);
}

void tst_ZovFdIo::endOfFileBeforeLastByte()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QVERIFY(ZovWriteFull(fds[1], "abc", 3));
    ::close(fds[1]);
    char buffer[4];
    QVERIFY(!ZovReadFull(fds[0], buffer, sizeof(buffer)));
    ::close(fds[0]);
}

void tst_ZovFdIo::closedPeer()
{
    int fds[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ::close(fds[1]);
    // MSG_NOSIGNAL is not used by the helper: keep SIGPIPE from ending the test.
    signal(SIGPIPE, SIG_IGN);
    QVERIFY(!ZovWriteFull(fds[0], "x", 1));
    ::close(fds[0]);
}

QTEST_GUILESS_MAIN(tst_ZovFdIo)
#include "tst_ZovFdIo.moc"
