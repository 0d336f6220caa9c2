/*
 * Turns key requests into window-system key events and touch requests into runs of kernel input
 * records written to /dev/input/event0. simulateMouse() builds each touch from several
 * input_report() calls and closes them with SYN_REPORT, which makes the kernel hand them to
 * readers as one state. The descriptor lives from constructor to destructor; if the open fails it
 * stays -1, and touches are dropped without a message while keys still work.
 */
#include "InputSimulate.h"

#include "ZovRoot.h"
#include "ZovWindowSystem.h"

#include <linux/input.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The record written to the device, the kernel's own layout; one buffer for
// the process (reports run on the GUI thread only).
struct input_event s_record;

} // namespace

InputSimulate::InputSimulate(QObject *parent)
    : QObject(parent)
{
    m_inputFd = ::open(ZovPathNative(QStringLiteral("/dev/input/event0")).constData(),
                       O_RDWR | O_CLOEXEC);
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(5000);
    connect(&m_releaseTimer, &QTimer::timeout, this, &InputSimulate::onMouseTimerOut);
}

InputSimulate::~InputSimulate()
{
    if (m_inputFd >= 0)
        ::close(m_inputFd);
}

void InputSimulate::simulateKey(int key, bool pressed, bool autoRepeat)
{
    ZovWindowSystem::sendKeyEvent(0, key, Qt::NoModifier, pressed, autoRepeat);
}

int InputSimulate::input_report(int fd, int type, int code, int value)
{
    if (fd == -1)
        return 0;
    // The buffer is reused by each call, so it is cleared first; the time fields stay 0.
    std::memset(&s_record, 0, sizeof(s_record));
    s_record.type = __u16(type);
    s_record.code = __u16(code);
    s_record.value = __s32(value);
    return int(::write(fd, &s_record, sizeof(s_record)));
}

void InputSimulate::simulateMouse(int type, int x, int y)
{
    switch (type) {
    case TouchPress:
        m_lastX = x;
        m_lastY = y;
        input_report(m_inputFd, EV_ABS, ABS_X, x);
        input_report(m_inputFd, EV_ABS, ABS_Y, y);
        input_report(m_inputFd, EV_ABS, ABS_PRESSURE, 255);
        input_report(m_inputFd, EV_KEY, BTN_TOUCH, 1);
        input_report(m_inputFd, EV_SYN, SYN_REPORT, 0);
        // A second frame at the same point raises the pressure from 255 to 4095, the value moves
        // also send.
        input_report(m_inputFd, EV_ABS, ABS_PRESSURE, 4095);
        input_report(m_inputFd, EV_KEY, BTN_TOUCH, 1);
        input_report(m_inputFd, EV_SYN, SYN_REPORT, 0);
        break;
    case TouchMove:
        m_lastX = x;
        m_lastY = y;
        input_report(m_inputFd, EV_ABS, ABS_X, x);
        input_report(m_inputFd, EV_ABS, ABS_Y, y);
        input_report(m_inputFd, EV_ABS, ABS_PRESSURE, 4095);
        input_report(m_inputFd, EV_KEY, BTN_TOUCH, 1);
        input_report(m_inputFd, EV_SYN, SYN_REPORT, 0);
        break;
    case TouchRelease:
        m_releaseTimer.stop();
        input_report(m_inputFd, EV_ABS, ABS_PRESSURE, 0);
        input_report(m_inputFd, EV_KEY, BTN_TOUCH, 0);
        input_report(m_inputFd, EV_SYN, SYN_REPORT, 0);
        break;
    default:
        break;
    }
}

void InputSimulate::onMouseTimerOut()
{
    m_releaseTimer.stop();
    // The release branch writes only pressure and BTN_TOUCH, so these coordinates do not reach the
    // device.
    simulateMouse(TouchRelease, m_lastX, m_lastY);
}

void InputSimulate::onKeyBoradTimerOut()
{
}
