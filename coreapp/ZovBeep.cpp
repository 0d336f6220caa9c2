#include "ZovBeep.h"

#include "ZovRoot.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The console's tone request (KDMKTONE): the low 16 bits the period in ticks
// of the 1193182 Hz timer clock, the high 16 bits the duration in ms.
const unsigned long KdMkTone = 0x4B30;
const unsigned long ToneClockHz = 1193182;

int consoleIoctl(int fd, unsigned long request, unsigned long argument)
{
    return ::ioctl(fd, request, argument);
}

ZovBeep::ToneIoctl s_toneIoctl = consoleIoctl;

} // namespace

void ZovBeep::setToneIoctl(ToneIoctl toneIoctl)
{
    s_toneIoctl = toneIoctl ? toneIoctl : consoleIoctl;
}

ZovBeep::ZovBeep()
    : m_fd(::open(ZovPathNative(QStringLiteral("/dev/tty10")).constData(), O_RDONLY | O_CLOEXEC))
{
}

ZovBeep::~ZovBeep()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ZovBeep::beep(unsigned short hz, int ms)
{
    static ZovBeep sBeep;
    sBeep._beep(hz, ms);
}

void ZovBeep::_beep(unsigned short hz, int ms)
{
    if (m_fd < 0 || hz == 0)
        return;
    const unsigned long argument = (static_cast<unsigned long>(ms) << 16) + ToneClockHz / hz;
    s_toneIoctl(m_fd, KdMkTone, argument);
}
