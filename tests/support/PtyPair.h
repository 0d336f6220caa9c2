#pragma once

#include "ZovTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal for serial tests: the test drives the master, the code
// under test opens the slave by path. link() makes the slave reachable under
// the test's root as a device path of the unit, e.g. "/dev/ttyS3".
class PtyPair
{
public:
    PtyPair()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        char name[128];
        if (ptsname_r(m_master, name, sizeof(name)) == 0)
            m_slavePath = QString::fromLocal8Bit(name);
    }
    ~PtyPair() { closeMaster(); }

    bool isValid() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    int master() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Symlink <root><devicePath> -> the slave.
    bool link(const QString &devicePath) const
    {
        const QString where = ZovTest::rootPath(devicePath);
        QDir().mkpath(QFileInfo(where).absolutePath());
        QFile::remove(where);
        return QFile::link(m_slavePath, where);
    }

    bool write(const QByteArray &bytes) const
    {
        int done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += int(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                struct pollfd pfd = { m_master, POLLOUT, 0 };
                ::poll(&pfd, 1, 100);
            } else {
                return false;
            }
        }
        return true;
    }

    // What the slave side has written so far; waits up to timeoutMs for at
    // least minBytes.
    QByteArray read(int minBytes = 1, int timeoutMs = 5000) const
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < minBytes && clock.elapsed() < timeoutMs) {
            struct pollfd pfd = { m_master, POLLIN, 0 };
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
            if (n > 0)
                got.append(buffer, int(n));
        }
        return got;
    }

    // Like read(), with the event loop running meanwhile: for writes that
    // leave on a timer of the code under test.
    QByteArray readPumping(int minBytes, int timeoutMs = 5000) const
    {
        QByteArray got;
        static_cast<void>(QTest::qWaitFor([&] {
            got += drain();
            return got.size() >= minBytes;
        }, timeoutMs));
        return got;
    }

    // Everything readable now, without waiting.
    QByteArray drain() const
    {
        QByteArray got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            got.append(buffer, int(n));
        }
        return got;
    }

private:
    int m_master = -1;
    QString m_slavePath;
};
