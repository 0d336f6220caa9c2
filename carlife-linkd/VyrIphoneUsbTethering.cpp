/*
 * Brings up the network over an iPhone's USB link and finds the phone's address. init opens a quit
 * socket, a watch on "/tmp" and a packet socket; run then starts usbmuxd and waits on them in one
 * select loop. A marker file appearing and vanishing drives the trust reports and the DHCP setup,
 * while an announcement datagram yields the address. uninit ends the loop through the quit socket,
 * and run closes the descriptors it took over. Callbacks and descriptor members are shared between
 * threads under m_lock.
 */
#include "VyrIphoneUsbTethering.h"

#include "IUsbTetheringCallbacks.h"
#include "LinkdPause.h"
#include "SystemHelpers.h"
#include "ZovRoot.h"
#include "VyrUtils.h"

#include <QDebug>
#include <QStringList>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

// The default interface to listen on, and the one handleNotify configures. setListenInterface
// changes only the listening side.
const char *const VyrIphoneUsbTethering::kInterface = "eth0";

namespace {
const size_t kBufferSize = 31744;
const char kAnnouncement[] = "CarlifeHost";
// Without the terminating zero, which is not part of the datagram: 11 bytes.
const size_t kAnnouncementLength = sizeof(kAnnouncement) - 1;
const char kMarker[] = "iphone_notify";

// How long the USB network's programs may take; udhcpc retries for ever
// while the phone gives no lease.
int s_programWaitMs = 10000;
// Atomic because setLeaseWait may be called while the monitor thread is running.
std::atomic<int> s_leaseWaitMs{30000};

void closeFd(int &fd)
{
    if (fd > 0)
        ::close(fd);
    // Written back to the caller's variable, so closing twice does no harm.
    fd = -1;
}

} // namespace

void VyrIphoneUsbTethering::setLeaseWait(int milliseconds)
{
    s_leaseWaitMs = milliseconds;
}

// The announcement is one IPv4 UDP datagram, not a fragment, whose payload
// ends with "CarlifeHost", from a unicast sender. Gives the sender's address.
bool VyrIphoneUsbTethering::parseAnnouncement(const uint8_t *packet, size_t length, uint32_t *source)
{
    if (length < 20 || (packet[0] >> 4) != 4)
        return false;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, the smallest valid
    // header.
    const size_t headerLength = size_t(packet[0] & 0x0f) * 4;
    const size_t totalLength = (size_t(packet[2]) << 8) | packet[3];
    // The datagram must have room for the 8-byte UDP header and must have been received whole.
    // Extra bytes after it are accepted, as short Ethernet frames are padded.
    if (headerLength < 20 || totalLength < headerLength + 8 || totalLength > length)
        return false;
    // The mask leaves out the don't-fragment bit: 0x4000 becomes 0 and passes, while 0x2000 (more
    // fragments) or a non-zero offset is refused.
    const unsigned fragment = ((unsigned(packet[6]) << 8) | packet[7]) & 0x3fff;   // MF and offset
    if (fragment != 0 || packet[9] != IPPROTO_UDP)
        return false;
    const uint8_t *udp = packet + headerLength;
    const size_t udpLength = (size_t(udp[4]) << 8) | udp[5];
    // At least 8 + 11 = 19 bytes, so the comparison below cannot start before the payload.
    if (udpLength < 8 + kAnnouncementLength || headerLength + udpLength > totalLength)
        return false;
    // Only the tail is compared; the payload may carry anything in front of the name.
    if (std::memcmp(udp + udpLength - kAnnouncementLength, kAnnouncement, kAnnouncementLength) != 0)
        return false;
    uint32_t address;
    std::memcpy(&address, packet + 12, 4);
    const uint32_t host = ntohl(address);
    // Refuses the all-zero and all-ones addresses and multicast, whose top four bits are 1110. The
    // test uses host order, but the result is stored in network order.
    if (host == 0 || host == 0xffffffffu || (host >> 28) == 0xe)
        return false;
    *source = address;
    return true;
}

VyrIphoneUsbTethering *VyrIphoneUsbTethering::instance()
{
    static std::mutex lock;
    static VyrIphoneUsbTethering *instance = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!instance) {
        qDebug("=== carlife new VyrIphoneUsbTethering\r");
        instance = new VyrIphoneUsbTethering;
    }
    return instance;
}

VyrIphoneUsbTethering::VyrIphoneUsbTethering()
    : m_interface(kInterface)
{
}

void VyrIphoneUsbTethering::setCallbacks(IUsbTetheringCallbacks *callbacks, void *userData)
{
    // Both are set under one lock, so the report methods never see a handler with another
    // handler's user data.
    std::lock_guard<std::mutex> guard(m_lock);
    m_callbacks = callbacks;
    m_userData = userData;
}

void VyrIphoneUsbTethering::setListenInterface(const std::string &name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_interface = name;
}

bool VyrIphoneUsbTethering::init()
{
    std::lock_guard<std::mutex> guard(m_lock);
    qDebug("VyrIphoneUsbTethering::%s:%d\n", "init", __LINE__);
    // Must succeed before the thread starts, since run returns at once without a quit socket or
    // inotify descriptor. Any failed step closes what was opened before it.
    m_quitSocket = VyrUtils::open_local_socket();
    if (m_quitSocket < 0) {
        closeAll();
        return false;
    }
    qDebug("VyrIphoneUsbTethering::%s:%d\n", "init", __LINE__);
    m_inotifyFd = inotify_init1(IN_CLOEXEC);
    if (m_inotifyFd < 0) {
        closeAll();
        return false;
    }
    m_watch = inotify_add_watch(m_inotifyFd, ZovPathNative(QStringLiteral("/tmp")).constData(),
                                IN_CREATE | IN_DELETE);
    if (m_watch < 0) {
        closeAll();
        return false;
    }
    qDebug("VyrIphoneUsbTethering::%s:%d\n", "init", __LINE__);
    // SOCK_DGRAM strips the link header, so a packet starts with its IP header, as
    // parseAnnouncement expects. The socket is not bound to an interface; handlePacket filters by
    // interface instead.
    m_packetSocket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (m_packetSocket < 0) {
        closeAll();
        return false;
    }
    return true;
}

void VyrIphoneUsbTethering::closeAll()
{
    // The watch is removed while its descriptor is still open. init calls this with m_lock held,
    // so it must not take the lock itself.
    if (m_inotifyFd > 0 && m_watch >= 0)
        inotify_rm_watch(m_inotifyFd, m_watch);
    m_watch = -1;
    closeFd(m_quitSocket);
    closeFd(m_inotifyFd);
    closeFd(m_packetSocket);
    closeFd(m_spareFd);
}

void VyrIphoneUsbTethering::uninit()
{
    qDebug("++ uninit ++\r");
    m_running = false;
    stopWithoutJoin();
    int quit;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        quit = m_quitSocket;
    }
    // Wakes the select at once; the cleared flag alone would be noticed only after the timeout, up
    // to 1.1 seconds later.
    if (quit >= 0)
        VyrUtils::send_local_message(quit, "quit", 4);
    qDebug("-- uninit --\r");
}

void VyrIphoneUsbTethering::run()
{
    qDebug("run ++\r");
    // A run works on the descriptors init opened for it; a later init for
    // the next link does not disturb a run that is still winding down.
    int quit, inotifyFd, watch, packet, spare;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        quit = m_quitSocket;
        inotifyFd = m_inotifyFd;
        watch = m_watch;
        packet = m_packetSocket;
        spare = m_spareFd;
    }
    if (quit < 0 || inotifyFd < 0)
        return;
    int highest = std::max(std::max(inotifyFd, quit), packet);
    qDebug("run --\r");
    // Spawned, not forked: this thread runs beside others, and a forked
    // child that allocates before its exec can hang on a lock another
    // thread held at the fork.
    StartProgram(QStringLiteral("usbmuxd"), {QStringLiteral("-v"), QStringLiteral("-s")});
    qDebug("usbmuxd start \r");
    m_running = true;

    char address[16] = {0};   // handed to the callback; valid while the thread runs
    bool reported = false;
    bool marker = false;
    while (m_running) {
        // select overwrites the set, and on Linux the timeout too, so both are built anew on each
        // pass.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(inotifyFd, &readable);
        FD_SET(quit, &readable);
        if (packet >= 0)
            FD_SET(packet, &readable);
        if (spare >= 0) {
            FD_SET(spare, &readable);
            highest = std::max(highest, spare);
        }
        timeval timeout{1, 100000};
        const int ready = ::select(highest + 1, &readable, nullptr, nullptr, &timeout);
        if (ready == 0)
            continue;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            qDebug("select error");
            break;
        }
        // Checked first, so a stop wins over packets and notifications that are also waiting.
        if (FD_ISSET(quit, &readable)) {
            qDebug("quit fd =====\r");
            break;
        }
        if (packet >= 0 && FD_ISSET(packet, &readable)) {
            // The address is reported once per run. Later packets are still read, with a null
            // address, because an unread one would make select return immediately every time.
            if (handlePacket(packet, reported ? nullptr : address, sizeof(address))) {
                reported = true;
                m_addressReported = true;
                reportAddress(address);
            }
            continue;
        }
        if (FD_ISSET(inotifyFd, &readable) && !handleNotify(inotifyFd, &marker))
            break;
    }

    qDebug("quit fd ++\r");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (watch >= 0)
            inotify_rm_watch(inotifyFd, watch);
        // If a later init has already put its own descriptors in the members, they are left alone;
        // the local copies are closed either way.
        if (m_quitSocket == quit) {
            m_quitSocket = -1;
            m_inotifyFd = -1;
            m_watch = -1;
            m_packetSocket = -1;
            m_spareFd = -1;
        }
    }
    closeFd(quit);
    closeFd(inotifyFd);
    closeFd(packet);
    closeFd(spare);
    m_addressReported = false;
    qDebug("quit fd --\r");
}

// Reads one packet; true when it is the phone's announcement on the
// tethering interface and address (when given) was filled.
bool VyrIphoneUsbTethering::handlePacket(int packetSocket, char *address, size_t addressSize)
{
    std::vector<uint8_t> buffer(kBufferSize);
    sockaddr_ll from;
    socklen_t fromLength = sizeof(from);
    std::memset(&from, 0, sizeof(from));
    const ssize_t n = ::recvfrom(packetSocket, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr *>(&from), &fromLength);
    // The packet has been taken off the socket by now, even when no address is wanted.
    if (n <= 0 || !address)
        return false;
    if (from.sll_pkttype == PACKET_OUTGOING)
        return false;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        name = m_interface;
    }
    // Looked up for each packet, because a USB interface can appear during the run or come back
    // with another index. 0 means it does not exist at the moment.
    const unsigned index = if_nametoindex(name.c_str());
    if (index == 0 || from.sll_ifindex != int(index))
        return false;
    uint32_t source = 0;
    if (!parseAnnouncement(buffer.data(), size_t(n), &source))
        return false;
    // Network order puts the bytes in memory in the order they are written. The longest text is 15
    // characters plus the zero, which just fits run's 16-byte array.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&source);
    snprintf(address, addressSize, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    qDebug("ipaddr = %s\n", address);
    return true;
}

// Handles the entries created and deleted in "/tmp"; false on a read error.
bool VyrIphoneUsbTethering::handleNotify(int inotifyFd, bool *marker)
{
    // The extra zero byte ends the text for the log line even when the read fills the buffer.
    std::vector<char> buffer(kBufferSize + 1, 0);
    const ssize_t n = ::read(inotifyFd, buffer.data(), kBufferSize);
    if (n <= 0)
        return false;
    qDebug("*** buffer %s ***.\n", buffer.data());
    size_t offset = 0;
    // One read can return several records of different lengths, each followed by event.len bytes
    // of name. The header is copied out because a record in a byte buffer need not be aligned.
    while (offset + sizeof(inotify_event) <= size_t(n)) {
        inotify_event event;
        std::memcpy(&event, buffer.data() + offset, sizeof(event));
        const size_t next = offset + sizeof(inotify_event) + event.len;
        if (next > size_t(n))
            break;
        if (event.len > 0) {
            const char *nameStart = buffer.data() + offset + sizeof(inotify_event);
            // The name is padded with zeros up to event.len; strnlen cuts them off.
            const std::string name(nameStart, strnlen(nameStart, event.len));
            const bool directory = event.mask & IN_ISDIR;
            // A prefix match: "iphone_notify1" counts as the marker as well, a directory of that
            // name does not.
            const bool isMarker = !directory && name.compare(0, sizeof(kMarker) - 1, kMarker) == 0;
            if (event.mask & IN_CREATE) {
                if (directory) {
                    qDebug("The directory %s was created.\n", name.c_str());
                } else if (isMarker) {
                    qDebug("The file %s  was created. flag_exist=%d\n", name.c_str(), int(*marker));
                    // Further marker files created while the flag is set are not reported again.
                    if (!*marker) {
                        *marker = true;
                        reportTrust(1);
                    }
                }
            } else if (event.mask & IN_DELETE) {
                if (directory) {
                    qDebug("The directory %s was deleted.\n", name.c_str());
                } else if (isMarker) {
                    // Reported for every marker deletion, but the network is set up only if this
                    // run also saw a marker created.
                    reportTrust(0);
                    qDebug("The file %s was deleted. flag_exist=%d\n", name.c_str(), int(*marker));
                    if (*marker) {
                        *marker = false;
                        LinkdPause(1000);
                        const QString interface = QLatin1String(kInterface);
                        // These steps run in order on the monitor thread, so quit messages and
                        // packets wait until they end; the default limits alone add up to 3 * 10 +
                        // 30 = 60 seconds. The old udhcpc is ended before a new one starts on the
                        // interface. The open report follows whatever the programs return.
                        RunProgram(QStringLiteral("usbmuxd"), {QStringLiteral("-X")}, s_programWaitMs);
                        LinkdPause(200);
                        RunProgram(QStringLiteral("ifconfig"), {interface, QStringLiteral("up")}, s_programWaitMs);
                        RunProgram(QStringLiteral("killall"), {QStringLiteral("udhcpc")}, s_programWaitMs);
                        LinkdPause(100);
                        RunProgram(QStringLiteral("udhcpc"),
                                   {QStringLiteral("-i"), interface, QStringLiteral("-s"),
                                    ZovPath(QStringLiteral("/etc/udhcpc.script"))},
                                   s_leaseWaitMs);
                        reportOpen(1);
                    }
                }
            }
        }
        offset = next;
    }
    return true;
}

void VyrIphoneUsbTethering::reportAddress(char *address)
{
    // The pair is copied under the lock and called after its release, so a handler may call
    // setCallbacks without deadlock. A handler replaced in between can still receive this one
    // call.
    IUsbTetheringCallbacks *callbacks;
    void *userData;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callbacks = m_callbacks;
        userData = m_userData;
    }
    if (callbacks)
        callbacks->usbEtheringReadyCallback(address, userData);
}

// State 1 follows the creation of the marker file, 0 its deletion. Called from the monitor thread,
// so a slow handler delays the select loop.
void VyrIphoneUsbTethering::reportTrust(int state)
{
    IUsbTetheringCallbacks *callbacks;
    void *userData;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callbacks = m_callbacks;
        userData = m_userData;
    }
    if (callbacks)
        callbacks->notifyTrustUserCallback(state, userData);
}

// Sent with 1 once the DHCP client has returned or its wait is over, so it does not prove that a
// lease was obtained.
void VyrIphoneUsbTethering::reportOpen(int state)
{
    IUsbTetheringCallbacks *callbacks;
    void *userData;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callbacks = m_callbacks;
        userData = m_userData;
    }
    if (callbacks)
        callbacks->notifyOpenCalifeCallback(state, userData);
}
