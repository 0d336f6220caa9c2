/*
 * Detects a phone on one USB controller in two ways: a monitor thread follows kernel uevents and
 * reports through a callback, and find_device scans sysfs once on request. An add event either
 * reports a device at once by its vendor or remembers it as a candidate until an interface of a
 * suitable class appears; a remove event clears that state. The parser's paths and candidate data
 * are guarded by g_parseLock, which is released before the callback runs. Mode switches write to
 * the same controller's sysfs directory.
 */
#include "UsbManager.h"

#include "ZovRoot.h"
#include "ZovUevent.h"
#include "VyrCommon.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <linux/netlink.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Process-wide state of the uevent parser.
std::mutex g_parseLock;
char g_ueventPath[1024];
uint16_t g_lastVendor = 0;
uint16_t g_lastProduct = 0;
// Set when a device has been seen but an interface class still has to confirm it; it stays set
// after the report so that the removal can be matched.
bool g_candidatePending = false;
char g_candidatePath[1024];   // uevent path of the pending candidate

int recordUsbIndex()
{
    // Without a global record the index falls back to 0.
    VyrAccessoryInfo *info = get_global_vyr_info();
    return info ? info->usb_idx : 0;
}

QString controllerPath(int index)
{
    return QString::asprintf("/sys/devices/platform/musb-vyr4726.%d/musb-hdrc.%d", index, index);
}

// Null for an index other than 0 and 1. The uevent filter then accepts every controller, while
// find_device matches none.
const char *controllerName(int index)
{
    if (index == 0)
        return "musb-vyr4726.0";
    if (index == 1)
        return "musb-vyr4726.1";
    return nullptr;
}

// Copies up to 128 characters after "key=" of the first line that begins
// with the key.
bool readKeyLine(const QString &file, const char *key, char *out, size_t outSize)
{
    FILE *f = std::fopen(ZovPathNative(file).constData(), "re");
    if (!f)
        return false;
    char line[257];
    const size_t keyLength = std::strlen(key);
    bool found = false;
    while (std::fgets(line, sizeof(line), f)) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == '=') {
            // A 129-byte buffer takes 128 characters and the terminator. strncpy adds no
            // terminator when the text is longer, so it is set by hand; a newline that fits stays
            // in the value.
            const size_t size = outSize < 129 ? outSize : 129;
            std::strncpy(out, line + keyLength + 1, size - 1);
            out[size - 1] = '\0';
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

bool readLastLine(const QString &file, char *out, size_t outSize)
{
    FILE *f = std::fopen(ZovPathNative(file).constData(), "re");
    if (!f)
        return false;
    char line[257];
    bool any = false;
    while (std::fgets(line, sizeof(line), f)) {
        // Each line overwrites the one before, so the last one remains. An empty file leaves out
        // untouched and gives false.
        std::strncpy(out, line, (outSize < 129 ? outSize : 129) - 1);
        out[(outSize < 129 ? outSize : 129) - 1] = '\0';
        any = true;
    }
    std::fclose(f);
    return any;
}

bool isHub(unsigned vendor, unsigned product)
{
    return (vendor == 0x1A40 && product == 0x0101) || (vendor == 0x1D6B && product == 0x0002);
}

// The removed device ("/sys" + its device path) is the one of the uevent
// path, or one of its parents (a hub).
bool removedWith(const char *ueventPath, const std::string &removed)
{
    // Removing "/sys/a/1-1" matches "/sys/a/1-1/uevent" and "/sys/a/1-1/1-1.2/uevent", but not
    // "/sys/a/1-10/uevent", because a slash has to follow the prefix. An empty path, meaning no
    // device, never matches.
    const size_t length = removed.size();
    return ueventPath[0] && std::strncmp(ueventPath, removed.c_str(), length) == 0
           && ueventPath[length] == '/';
}

// The first four characters of a sysfs id file; false when it does not open.
bool readIdFile(const QByteArray &file, char (&out)[5])
{
    // The array of five lets fgets take four characters and the terminator. A file that opens but
    // holds nothing gives true with an empty string.
    out[0] = '\0';
    FILE *f = std::fopen(file.constData(), "re");
    if (!f)
        return false;
    if (!std::fgets(out, sizeof(out), f))
        out[0] = '\0';
    std::fclose(f);
    return true;
}

bool isPhoneInterfaceClass(const char *text)
{
    // Only the first two characters count, so a trailing newline does no harm; the letters must be
    // lower case.
    return std::strncmp(text, "06", 2) == 0 || std::strncmp(text, "ff", 2) == 0
           || std::strncmp(text, "03", 2) == 0;
}

// The kernel's device paths never step back: one that does would lead the
// uevent and class reads out of the device's own directory.
bool isDevicePath(const std::string &devpath)
{
    return devpath.find("/..") == std::string::npos;
}

void writeMode(const QString &controller, const char *mode)
{
    QFile file(ZovPath(controller + QStringLiteral("/mode")));
    if (!file.open(QIODevice::WriteOnly) || file.write(mode) < 0)
        qWarning("=== carlife cannot write %s\r", qPrintable(file.fileName()));
}
} // namespace

UsbManager::UsbManager(QObject *parent)
    : QObject(parent)
{
    // The index is read once here and fixes the controller for the life of the object, so it has
    // to be set before the controller path is built from it.
    m_carplay_usb_idx = recordUsbIndex();
    std::memset(m_devicePath, 0, sizeof(m_devicePath));
    std::memset(m_givenPath, 0, sizeof(m_givenPath));
    std::snprintf(m_controllerPath, sizeof(m_controllerPath), "%s",
                  qPrintable(controllerPath(m_carplay_usb_idx)));
    qDebug("m_carplay_usb_idx = %d\r\n", m_carplay_usb_idx);
}

UsbManager::~UsbManager()
{
    if (m_threadStarted) {
        // The loop tests this flag after each wait of at most 1.1 seconds, so the join can take
        // about that long, plus the time of an event in progress.
        m_stop = true;
        pthread_join(m_thread, nullptr);
    }
}

bool UsbManager::startMonitor()
{
    if (m_threadStarted)
        return true;
    // A failed creation leaves the flag false, so a later call can try again and the destructor
    // does not join.
    m_threadStarted = pthread_create(&m_thread, nullptr, &UsbManager::monitorEntry, this) == 0;
    return m_threadStarted;
}

void UsbManager::setCallback(Callback callback, void *owner)
{
    // The owner goes in first, so the monitor thread does not meet a first callback before its
    // owner is set.
    m_owner = owner;
    m_callback = callback;
}

void UsbManager::setDevicePath(const char *path)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> guard(g_parseLock);
    // The text is kept as given even when it does not lie on this controller and the rest is
    // skipped.
    std::snprintf(m_givenPath, sizeof(m_givenPath), "%s", path);
    const QByteArray marker = QString::asprintf("/devices/platform/musb-vyr4726.%d/musb-hdrc.%d",
                                                m_carplay_usb_idx, m_carplay_usb_idx).toLatin1();
    const char *at = std::strstr(path, marker.constData());
    if (!at)
        return;
    // Whatever precedes "/devices/platform/" is dropped: with index 0,
    // "/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1" becomes the same path with
    // "/uevent" appended, the form the add handler stores.
    std::snprintf(m_devicePath, sizeof(m_devicePath), "/sys%s/uevent", at);
    // Only the inserted flag is set, not the reported one: a removal of this device is recognised,
    // while a later add event can still be reported.
    m_bInserted = true;
}

std::string UsbManager::devicePath() const
{
    // The monitor thread rewrites the path under this lock, so the copy is made while holding it.
    std::lock_guard<std::mutex> guard(g_parseLock);
    return m_devicePath;
}

void UsbManager::switchToOtg()
{
    qDebug("=== carlife echo otg --\r");
    writeMode(QString::fromLatin1(m_controllerPath), "otg\n");
}

void UsbManager::switchToPeripheral()
{
    writeMode(QString::fromLatin1(m_controllerPath), "peripheral\n");
    qDebug("=== carlife echo peripheral --\r");
}

void switchUsbToOtg()
{
    qDebug("=== carlife echo otg --\r");
    // Needs no UsbManager object and reads the index afresh on each call.
    writeMode(controllerPath(recordUsbIndex()), "otg\n");
}

void *UsbManager::monitorEntry(void *self)
{
    static_cast<UsbManager *>(self)->monitorLoop();
    return nullptr;
}

void UsbManager::monitorLoop()
{
    qDebug("=== carlife usb monitor\r");
    // A descriptor already set is used as it is and left open at the end; a negative one makes the
    // loop open its own netlink socket.
    int fd = m_sourceFd;
    bool own = false;
    if (fd < 0) {
        fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
        if (fd >= 0) {
            own = true;
            const int size = 1024;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
            const int on = 1;   // the sender's credentials, to tell the kernel's messages
            ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on));
            sockaddr_nl address;
            std::memset(&address, 0, sizeof(address));
            address.nl_family = AF_NETLINK;
            // Group 1 is the multicast group on which the kernel sends its uevents.
            address.nl_groups = 1;
            ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        }
    }
    char buffer[2049];
    while (!m_stop) {
        // Without a socket the loop idles in steps of 100 ms, so the thread still ends when the
        // destructor asks for it.
        if (fd < 0) {
            ::usleep(100 * 1000);
            continue;
        }
        fd_set set;
        // select changes the set and, on Linux, the timeout too, so both are built anew on each
        // pass.
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval timeout{1, 100000};
        if (::select(fd + 1, &set, nullptr, nullptr, &timeout) <= 0)
            continue;
        bool fromKernel = false;
        unsigned port = 0;
        // The size passed is one below the buffer's 2049 bytes, which leaves room for the
        // terminator written further down.
        const ssize_t n = ZovReceiveUevent(fd, buffer, 2048, 0, &fromKernel, &port);
        if (n <= 0) {
            if (n == 0 && !own)
                ::usleep(100 * 1000);   // the stand-in end closed
            continue;
        }
        // Other processes can also send to this netlink group, so on the own socket only messages
        // marked as the kernel's get through. A supplied descriptor skips this test.
        if (own && !fromKernel) {
            qDebug("=== carlife uevent from port %u ignored\r\n", port);
            continue;
        }
        buffer[n] = '\0';
        parse_usb_info(buffer, int(n));
    }
    if (own)
        ::close(fd);
}

bool UsbManager::controllerMatches(const std::string &text) const
{
    const char *name = controllerName(m_carplay_usb_idx);
    if (!name)
        return true;   // other indices accept both controllers
    return text.find(name) != std::string::npos;
}

void UsbManager::reportInsert(int kind, int vendorId)
{
    // Both flags are set before the callback runs. Together they keep later add events from making
    // another candidate or a second report by interface class.
    m_bInserted = true;
    m_bReported = true;
    qDebug("=== ++ carlife inserted ! ++\r");
    if (Callback callback = m_callback.load())
        callback(1, kind, vendorId, m_owner);
}

void UsbManager::parse_usb_info(const char *message, int length)
{
    if (!message || length <= 0)
        return;
    // The first line: action@devpath.
    const std::string text(message, strnlen(message, size_t(length)));
    // The fields of a kernel uevent are separated by null bytes, so text already ends after the
    // first one; a newline ends the line as well. "add@/devices/x/1-1" gives the action "add" and
    // the path "/devices/x/1-1".
    const std::string first = text.substr(0, text.find('\n'));
    const auto at = first.find('@');

    if (first.compare(0, 3, "add") == 0) {
        if (at == std::string::npos)
            return;
        const std::string devpath = first.substr(at + 1);
        if (!isDevicePath(devpath))
            return;
        // The decision is made under the lock and carried out after it: 2 stands for a match by
        // vendor, 1 for a match by interface class, 0 for no report.
        int report = 0;
        int reportVendor = 0;
        {
            std::lock_guard<std::mutex> guard(g_parseLock);
            std::snprintf(g_ueventPath, sizeof(g_ueventPath), "/sys%s/uevent", devpath.c_str());
            const QString ueventPath = QString::fromLocal8Bit(g_ueventPath);
            const QString classPath = QStringLiteral("/sys%1/bInterfaceClass").arg(QString::fromStdString(devpath));
            if (!controllerMatches(g_ueventPath))
                return;
            char value[129];
            // The value may still end in a newline, so only the ten characters of "usb_device" are
            // compared.
            if (readKeyLine(ueventPath, "DEVTYPE", value, sizeof(value))
                && std::strncmp(value, "usb_device", 10) == 0) {
                unsigned vendor = 0, product = 0;
                // The numbers are hexadecimal: "1234/abcd/100" gives vendor 0x1234 and product
                // 0xabcd. If the line is missing both stay 0, which is neither hub nor excluded,
                // so the device can still become a candidate.
                if (readKeyLine(ueventPath, "PRODUCT", value, sizeof(value)))
                    std::sscanf(value, "%x/%x/", &vendor, &product);
                qDebug("idVendor = %x idProduct = %x\n", vendor, product);
                if (vendor == 0x0930 && product == 0x6544)
                    return;
                if (!isHub(vendor, product)) {
                    qDebug("=== carlife %s:%d new usb device insert!\n", "parse_usb_info", 246);
                    g_lastVendor = uint16_t(vendor);
                    g_lastProduct = uint16_t(product);
                    // This vendor is reported from its device event alone, without waiting for an
                    // interface, and takes the place of a waiting candidate.
                    if (vendor == 0x05AC) {
                        m_productId = uint16_t(product);
                        m_vendorId = uint16_t(vendor);
                        std::snprintf(m_devicePath, sizeof(m_devicePath), "%s", g_ueventPath);
                        g_candidatePending = false;
                        g_candidatePath[0] = '\0';
                        report = 2;
                        reportVendor = int(vendor);
                    } else if (!(m_bInserted && m_bReported)) {
                        // Another device beside a reported phone is no candidate.
                        g_candidatePending = true;
                        std::snprintf(g_candidatePath, sizeof(g_candidatePath), "%s", g_ueventPath);
                        m_productId = uint16_t(product);
                        m_vendorId = uint16_t(vendor);
                    }
                }
            }
            // The interface has an add event of its own after the device's, so the candidate and
            // its vendor come from an earlier call. This test is left out when the vendor already
            // decided the matter.
            if (!report && readLastLine(classPath, value, sizeof(value)) && isPhoneInterfaceClass(value)
                && g_candidatePending && !(m_bInserted && m_bReported)) {
                report = 1;
                reportVendor = m_vendorId;
            }
        }
        // g_parseLock is not recursive and devicePath() takes it, so a callback that asks for the
        // path would deadlock if the lock were still held.
        if (report)
            reportInsert(report, reportVendor);
        return;
    }

    if (first.compare(0, 6, "remove") == 0) {
        if (!controllerMatches(text) || at == std::string::npos)
            return;
        const std::string devpath = first.substr(at + 1);
        if (!isDevicePath(devpath))
            return;
        {
            std::lock_guard<std::mutex> guard(g_parseLock);
            std::snprintf(g_ueventPath, sizeof(g_ueventPath), "/sys%s/uevent", devpath.c_str());
            // The phone's own device or the reported candidate, or a hub above them.
            const std::string removed = "/sys" + devpath;
            // A device matched by class has its path in g_candidatePath rather than m_devicePath,
            // so both are tried. The candidate counts only once reported; until then no insertion
            // was announced for it.
            const bool ours = m_bInserted
                              && (removedWith(m_devicePath, removed)
                                  || (g_candidatePending && m_bReported && removedWith(g_candidatePath, removed)));
            if (!ours)
                return;
            // Everything the add branch tests is reset, so the next device starts afresh and can
            // be reported again.
            m_bInserted = false;
            m_bReported = false;
            g_candidatePending = false;
            g_candidatePath[0] = '\0';
            m_vendorId = m_productId = 0;
            g_lastVendor = g_lastProduct = 0;
            std::memset(m_devicePath, 0, sizeof(m_devicePath));
        }
        if (Callback callback = m_callback.load())
            callback(0, 0, 0, m_owner);
        qDebug("=== carlife %s:%d usb device remove!\n", "parse_usb_info", 321);
    }
}

// Gives 2 for a match by vendor, 1 for a match by interface class, 0 for none, and -1 when the
// list does not open or the excluded device is present. The path and vendor may be overwritten
// even when no phone is found, so they mean something only for 1 or 2.
int find_device(int index, int *vendorId, char *path, size_t pathSize)
{
    const QByteArray devices = ZovPathNative(QStringLiteral("/sys/bus/usb/devices"));
    DIR *dir = ::opendir(devices.constData());
    if (!dir) {
        qDebug("=== carlife cannot open %s\n", devices.constData());
        return -1;
    }
    qDebug("=== carlife find_device\r");
    const char *name = controllerName(index);
    // The excluded device means no phone wherever it is listed; once a phone
    // is found the rest of the list is only searched for it.
    int result = 0;
    bool excludedSeen = false;
    while (dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        char target[4097];
        const QByteArray link = devices + '/' + QByteArray(entry->d_name);
        const ssize_t n = ::readlink(link.constData(), target, 4096);
        if (n <= 0)
            continue;
        target[n] = '\0';
        // The entries are links relative to the devices directory, such as
        // "../../../devices/x/usb1/1-1", so the target is joined to that directory.
        const QByteArray base = devices + '/' + QByteArray(target) + '/';
        const QByteArray vendorFile = base + "idVendor";
        char product[5] = {0};
        if (FILE *f = std::fopen((base + "idProduct").constData(), "re")) {
            if (!std::fgets(product, sizeof(product), f))
                product[0] = '\0';
            std::fclose(f);
        }
        if (FILE *f = std::fopen(vendorFile.constData(), "re")) {
            char vendor[5] = {0};
            if (!std::fgets(vendor, sizeof(vendor), f))
                vendor[0] = '\0';
            std::fclose(f);
            if (name && std::strstr(vendorFile.constData(), name)) {
                const unsigned id = unsigned(std::strtoul(vendor, nullptr, 16));
                if (id == 0x1A40 || id == 0x1D6B)
                    continue;
                const bool excluded = std::strstr(vendor, "0930") && std::strstr(product, "6544");
                // The first phone found keeps its kind, path and vendor; later device entries
                // matter only if they are the excluded one.
                if (result != 0 && !excluded)
                    continue;
                if (path && pathSize)
                    std::snprintf(path, pathSize, "%s", target);
                if (excluded) {
                    excludedSeen = true;
                    break;
                } else if (std::strncmp(vendor, "05ac", 4) == 0) {
                    if (vendorId)
                        *vendorId = 0x05AC;
                    result = 2;
                } else if (vendorId) {
                    *vendorId = int(id);
                }
            }
        }
        if (result != 0)
            continue;
        if (FILE *f = std::fopen((base + "bInterfaceClass").constData(), "re")) {
            char cls[3] = {0};
            if (!std::fgets(cls, sizeof(cls), f))
                cls[0] = '\0';
            std::fclose(f);
            // An interface counts for its own device only: the directory above it.
            char *slash = std::strrchr(target, '/');
            if (name && slash && isPhoneInterfaceClass(cls)) {
                *slash = '\0';
                // Cutting "../../../devices/x/1-1/1-1:1.0" at its last slash leaves
                // "../../../devices/x/1-1", where the id files of the device lie. The shortened
                // target is also what the caller gets as path.
                const QByteArray device = devices + '/' + QByteArray(target) + '/';
                char vendor[5], product[5];
                readIdFile(device + "idProduct", product);
                if (std::strstr(device.constData(), name) && readIdFile(device + "idVendor", vendor)) {
                    const unsigned id = unsigned(std::strtoul(vendor, nullptr, 16));
                    const bool excluded = std::strstr(vendor, "0930") && std::strstr(product, "6544");
                    // Apple and the excluded device are judged by their device entry.
                    if (id != 0x1A40 && id != 0x1D6B && !excluded && std::strncmp(vendor, "05ac", 4) != 0) {
                        if (path && pathSize)
                            std::snprintf(path, pathSize, "%s", target);
                        if (vendorId)
                            *vendorId = int(id);
                        result = 1;
                    }
                }
            }
        }
    }
    ::closedir(dir);
    // The excluded device overrides a phone found earlier in the list, so the answer does not
    // depend on the directory order.
    return excludedSeen ? -1 : result;
}

bool findPhone(int *kind, int *vendorId, char *path, size_t pathSize)
{
    // Both 0 and -1 become false. The kind is written only on success, unlike the vendor and path,
    // which find_device may already have changed.
    const int result = find_device(recordUsbIndex(), vendorId, path, pathSize);
    if (result >= 1) {
        if (kind)
            *kind = result;
        return true;
    }
    return false;
}
