/*
 * Checks that ZovReceiveUevent() tells a uevent of the kernel from one sent by a process.
 * kernelMessage() provokes a real event by making a tunnel device, and processMessage() sends a
 * lookalike to the socket's own port. The order of steps matters: a netlink socket belongs to the
 * namespace it was opened in, so the namespace is entered first, and the socket must be bound
 * before the device is made or the event is missed.
 */
#include "ZovUevent.h"

#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A uevent socket of the calling thread's network namespace.
int ueventSocket(bool passCredentials)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    const int on = passCredentials ? 1 : 0;
    ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    // A bit mask: multicast group 1 carries the kernel's uevents. The port stays 0, which lets the
    // kernel assign one at bind.
    address.nl_groups = 1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readable(int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    // A timeout gives 0 and an error -1, so both count as not readable.
    return ::poll(&entry, 1, timeoutMs) == 1;
}

// The main thread in a network namespace of its own while this lives, so
// that a device made in it is seen by nobody else and goes with it.
class PrivateNetwork
{
public:
    PrivateNetwork()
        : m_home(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        // The home namespace must be opened before unshare(), after which the same path would name
        // the new one. unshare() fails without the needed privilege, and the test is then skipped.
        m_entered = m_home >= 0 && ::unshare(CLONE_NEWNET) == 0;
    }
    ~PrivateNetwork()
    {
        if (m_entered)
            ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0)
            ::close(m_home);
    }
    // A copy would close m_home a second time.
    PrivateNetwork(const PrivateNetwork &) = delete;
    PrivateNetwork &operator=(const PrivateNetwork &) = delete;
    bool entered() const { return m_entered; }

private:
    int m_home;
    bool m_entered = false;
};

} // namespace

// Only the kernel's own messages count as device events: port 0 with root's
// credentials.
class tst_ZovUevent : public QObject
{
    Q_OBJECT

private slots:
    void kernelMessage_data();
    void kernelMessage();
    void processMessage();
};

void tst_ZovUevent::kernelMessage_data()
{
    QTest::addColumn<bool>("passCredentials");
    QTest::addColumn<bool>("fromKernel");
    QTest::newRow("credentials passed") << true << true;
    QTest::newRow("no credentials asked for") << false << false;
}

// A real kernel message: a network device made in a private namespace.
void tst_ZovUevent::kernelMessage()
{
    QFETCH(bool, passCredentials);
    QFETCH(bool, fromKernel);

    const PrivateNetwork network;
    if (!network.entered())
        QSKIP("no network namespace of our own here");
    const int fd = ueventSocket(passCredentials);
    QVERIFY(fd >= 0);
    const int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ifreq request {};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strcpy(request.ifr_name, "zovtest0");
    // TUNSETIFF creates the device, and this is what makes the kernel send the event.
    if (tun < 0 || ::ioctl(tun, TUNSETIFF, &request) != 0) {
        if (tun >= 0)
            ::close(tun);
        ::close(fd);
        QSKIP("no tunnel device here");
    }

    QVERIFY(readable(fd, 5000));
    char buffer[4096];
    // Both results start with values the test does not expect, so a call that leaves them
    // untouched fails.
    bool kernel = !fromKernel;
    unsigned port = 99;
    const ssize_t count = ZovReceiveUevent(fd, buffer, sizeof buffer, 0, &kernel, &port);
    ::close(tun);
    ::close(fd);
    QVERIFY(count > 0);
    // The message is a series of zero-terminated strings, and this constructor stops at the first
    // zero, so only the header is compared.
    QCOMPARE(QByteArray(buffer), QByteArray("add@/devices/virtual/net/zovtest0"));
    QCOMPARE(kernel, fromKernel);
    QCOMPARE(port, 0u);
}

// A process may send to the socket too: its message is not the kernel's.
void tst_ZovUevent::processMessage()
{
    const int fd = ueventSocket(true);
    QVERIFY(fd >= 0);
    sockaddr_nl own {};
    socklen_t length = sizeof own;
    QCOMPARE(::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length), 0);

    const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    QVERIFY(sender >= 0);
    sockaddr_nl from {};
    from.nl_family = AF_NETLINK;
    QCOMPARE(::bind(sender, reinterpret_cast<sockaddr *>(&from), sizeof from), 0);
    length = sizeof from;
    QCOMPARE(::getsockname(sender, reinterpret_cast<sockaddr *>(&from), &length), 0);
    // The length is given because of the zeros inside: 29 characters, a zero, 10 characters, a
    // zero and the literal's own terminator make 42.
    const QByteArray text("add@/devices/platform/usb/1-1\0ACTION=add\0", 42);
    sockaddr_nl to {};
    to.nl_family = AF_NETLINK;
    // Addresses the one socket by its port, with no multicast group involved.
    to.nl_pid = own.nl_pid;
    QCOMPARE(::sendto(sender, text.constData(), size_t(text.size()), 0, reinterpret_cast<sockaddr *>(&to),
                      sizeof to),
             ssize_t(text.size()));

    QVERIFY(readable(fd, 5000));
    char buffer[4096];
    bool kernel = true;
    unsigned port = 0;
    QCOMPARE(ZovReceiveUevent(fd, buffer, sizeof buffer, 0, &kernel, &port), ssize_t(text.size()));
    ::close(sender);
    ::close(fd);
    QVERIFY(!kernel);
    // The port is the one the kernel gave the sender at bind, read back with getsockname().
    QCOMPARE(port, from.nl_pid);
}

QTEST_GUILESS_MAIN(tst_ZovUevent)
#include "tst_ZovUevent.moc"
