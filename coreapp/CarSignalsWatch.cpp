/*
 * Turns two GPIO lines into application state bits. The watch thread waits on epoll for edges of
 * GPIO 30 and uses each wake-up, timeouts included, to sample GPIO 31. It emits both readings as a
 * signal, so the decisions are made on this object's own thread. There an edge on GPIO 30 only
 * starts a settling timer, after which the pin is read again, while GPIO 31 arrives already
 * filtered. Both end in gpioValueChange, which notifies the application only when the bit has to
 * change.
 */
#include "CarSignalsWatch.h"

#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "gpio.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

int openValueFile(unsigned pin)
{
    return gpio_fd_open(pin, O_RDONLY);
}

CarSignalsWatch::EdgeSource s_edgeSource { openValueFile, EPOLLPRI };

// One character of a value file from its start; '0' when nothing is read.
char readValue(int fd)
{
    // Rewinding after the read lets the next call see the line's current value instead of end of
    // file. For a sysfs value file the read also acknowledges the edge; without it epoll would
    // keep reporting the descriptor as ready.
    char c = '0';
    if (::read(fd, &c, 1) != 1)
        c = '0';
    ::lseek(fd, 0, SEEK_SET);
    return c;
}

} // namespace

void CarSignalsWatch::setEdgeSource(const EdgeSource &source)
{
    // A source without an open function brings the default back. The setting is shared by all
    // instances and is read when watching starts.
    s_edgeSource = source.open ? source : EdgeSource { openValueFile, EPOLLPRI };
}

CarSignalsWatch::CarSignalsWatch(QObject *parent)
    : QObject(parent)
    , m_gpio30(30)
    , m_gpio31(31)
{
}

CarSignalsWatch::~CarSignalsWatch()
{
    // The thread must have ended before the descriptors are closed, because it reads them without
    // a lock.
    m_watchThread.interrupt();
    m_watchThread.wait();
    for (int fd : m_watchedFds.keys()) {
        if (fd >= 0)
            ::close(fd);
    }
    if (m_polledFd >= 0)
        ::close(m_polledFd);
}

void CarSignalsWatch::startWatchSignals()
{
    // The descriptor map is never emptied, so a watcher that has started once does not start again
    // or connect its signal twice.
    if (!m_watchedFds.isEmpty() || m_watchThread.isRunning())
        return;
    ZovApplication *app = ZovApplication::instance();
    const int productType = app->getTag(APP_TAG_PRODUCT_TYPE, 1).toInt();
    // Without a stored setting, watching is on for product type 1 and off for the others.
    const bool on = app->getFactorySetting(QStringLiteral("EnableWatchIOStatus"), productType == 1 ? 1 : 0)
                            .toInt() == 1;
    if (on) {
        m_gpio30.setDir("in");
        m_gpio30.setEdge("both");
        m_gpio30.setTag(0x10);
        // A failed open is stored under a negative key, which the thread logs and skips.
        m_watchedFds.insert(s_edgeSource.open(30), &m_gpio30);
        m_gpio31.setDir("in");
        m_gpio31.setEdge("both");
        m_gpio31.setTag(0x08);
        // GPIO 31 stays out of the map, so it gets neither an epoll entry nor a settling timer.
        m_polledFd = s_edgeSource.open(31);
    }
    if (m_watchedFds.isEmpty())
        return;

    for (GPIOOperater *pin : qAsConst(m_watchedFds)) {
        if (m_pinTimers.contains(pin))
            continue;
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &CarSignalsWatch::onReadIRQTimer);
        m_pinTimers.insert(pin, timer);
    }
    connect(this, &CarSignalsWatch::epollWatchValueChange, this, &CarSignalsWatch::onEpollWatchValueChange);
    m_watchThread.connectRunMeoth(this, SLOT(onWatchGPIOThreadProc()));
    m_watchThread.start(QThread::InheritPriority);
}

void CarSignalsWatch::onWatchGPIOThreadProc()
{
    if (m_watchedFds.isEmpty())
        return;
    qDebug() << "Start Watch Car GPIO Signal:" << m_watchedFds.size();
    const int epfd = ::epoll_create1(EPOLL_CLOEXEC);
    for (auto it = m_watchedFds.cbegin(); it != m_watchedFds.cend(); ++it) {
        if (it.key() < 0) {
            qDebug() << "open gpio" << it.value()->getIONum() << " fd failed";
            continue;
        }
        epoll_event event {};
        event.events = s_edgeSource.events;
        event.data.fd = it.key();
        ::epoll_ctl(epfd, EPOLL_CTL_ADD, it.key(), &event);
    }

    epoll_event ready[4];
    int error = 0;
    while (!m_watchThread.isInterrupted()) {
        // The wait varies from 75 to 124 ms, so ten idle wake-ups take about 0.75 to 1.24 seconds.
        const int timeout = 75 + int(QDateTime::currentMSecsSinceEpoch() % 50);
        const int count = ::epoll_wait(epfd, ready, 4, timeout);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            error = errno;
            break;
        }
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            emit epollWatchValueChange(fd, readValue(fd) == '1' ? 1 : 0);
        }
        // Every wake-up samples the polled line; one low sample in ten
        // reports it active.
        if (m_polledFd >= 0) {
            // Nine high samples and one low give m_lowCount 1 and report 0, active; only ten high
            // samples report 1.
            if (readValue(m_polledFd) == '0')
                ++m_lowCount;
            if (++m_sampleCount >= 10) {
                emit epollWatchValueChange(m_polledFd, m_lowCount == 0 ? 1 : 0);
                m_sampleCount = 0;
                m_lowCount = 0;
            }
        }
    }
    ::close(epfd);
    if (error) {
        qDebug() << "epoll wait error:" << error << " str:" << strerror(error);
        qDebug() << "End Watch Car GPIO Signal!";
    }
}

void CarSignalsWatch::onEpollWatchValueChange(int fd, quint8 value)
{
    if (fd == m_polledFd) {
        gpioValueChange(&m_gpio31, value);
        return;
    }
    // The value sent with an edge is not used for this pin, since it may be a bounce; the timer
    // reads the settled level.
    GPIOOperater *pin = m_watchedFds.value(fd);
    if (!pin)
        return;
    // Edges in quick succession keep pushing the reading back.
    if (QTimer *timer = m_pinTimers.value(pin))
        timer->start(300);
}

void CarSignalsWatch::onReadIRQTimer()
{
    for (auto it = m_pinTimers.cbegin(); it != m_pinTimers.cend(); ++it) {
        // All pins share this slot, so the timer that fired identifies its pin.
        if (it.value() != sender())
            continue;
        unsigned value = 0;
        it.key()->getValue(&value);
        gpioValueChange(it.key(), value != 0 ? 1 : 0);
        return;
    }
}

void CarSignalsWatch::gpioValueChange(GPIOOperater *gpio, quint8 value)
{
    if (!gpio || (gpio->getIONum() != 30 && gpio->getIONum() != 31))
        return;
    ZovApplication *app = ZovApplication::instance();
    const unsigned long bit = gpio->getTag();
    const quint64 states = app->getTag(APP_TAG_APP_STATE, 0).toULongLong();
    // Active low: 1 is the line's rest.
    quint64 code = 0;
    if (value != 1 && !(states & bit))
        code = APP_NOTIFY_ADD_APP_STATES;
    else if (value == 1 && (states & bit))
        code = APP_NOTIFY_REMOVE_APP_STATES;
    // A low GPIO 31 with bit 0x08 clear adds the bit; further low reports find it set and stop
    // here.
    if (!code)
        return;
    printf("gpio:%d value:%d change", gpio->getIONum(), value);
    fflush(stdout);
    ZovEvent event(APP_ID_MAIN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(code, bit);
    QCoreApplication::sendEvent(app, &event);
}
