#pragma once

#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

// A touch input device of the unit under the test's root, e.g.
// "/dev/input/event0": a FIFO the test writes the kernel's input records
// to, held open for reading and writing so that its reader never sees an
// end. The code under test opens it by path (TouchKeyMonitor reads the
// driver's key-area records); a main program started as a process takes
// it as its touch screen when started with screenEnvironment().
class TouchDevice
{
public:
    explicit TouchDevice(const QString &absolutePath)
        : m_path(ZovTest::rootPath(absolutePath))
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile::remove(m_path);
        const QByteArray native = QFile::encodeName(m_path);
        if (::mkfifo(native.constData(), 0600) == 0)
            m_fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~TouchDevice()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TouchDevice(const TouchDevice &) = delete;
    TouchDevice &operator=(const TouchDevice &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // One record as the kernel delivers it.
    bool record(quint16 type, quint16 code, qint32 value)
    {
        struct input_event event {};
        event.type = type;
        event.code = code;
        event.value = value;
        return m_fd >= 0 && ::write(m_fd, &event, sizeof event) == ssize_t(sizeof event);
    }

    // Bytes as they are (a broken record).
    bool write(const QByteArray &bytes)
    {
        return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }

    // A finger put down and lifted at a screen point (the touch screen's
    // form: position, pressure, BTN_TOUCH, sync).
    bool tap(int x, int y)
    {
        return record(EV_ABS, ABS_X, x) && record(EV_ABS, ABS_Y, y) && record(EV_ABS, ABS_PRESSURE, 255)
                && record(EV_KEY, BTN_TOUCH, 1) && record(EV_SYN, SYN_REPORT, 0)
                && record(EV_ABS, ABS_PRESSURE, 0) && record(EV_KEY, BTN_TOUCH, 0)
                && record(EV_SYN, SYN_REPORT, 0);
    }

    // The driver's key-area form: one record per press (odd code) or
    // release (even code), the point as x << 16 | y.
    bool keyArea(int x, int y, bool down)
    {
        return record(EV_ABS, down ? 1 : 2, (x << 16) | y);
    }

    // The environment under which a started program reads this device as its
    // touch screen (the zovtesttouch plugin of tests/support/touchscreen).
    void screenEnvironment(QProcessEnvironment &env) const
    {
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), ZovTest::buildPath("/tests/qtplugins"));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zovtesttouch:") + m_path);
    }

private:
    QString m_path;
    int m_fd = -1;
};
