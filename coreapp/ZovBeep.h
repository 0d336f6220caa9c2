#pragma once

#include <QObject>

// The key beep: a tone on the console speaker of "/dev/tty10". The tone runs
// on by itself; the caller does not wait for it.
class ZovBeep : public QObject
{
    Q_OBJECT

public:
    // How the tone request reaches the console (ioctl on the unit); tests
    // record it.
    using ToneIoctl = int (*)(int fd, unsigned long request, unsigned long argument);
    static void setToneIoctl(ToneIoctl toneIoctl);

    ZovBeep();
    ~ZovBeep() override;

    // The process-wide beeper, created on first use.
    static void beep(unsigned short hz, int ms);
    void _beep(unsigned short hz, int ms);

private:
    int m_fd = -1;

    Q_DISABLE_COPY(ZovBeep)
};
