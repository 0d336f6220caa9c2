/*
 * Checks how UsbManager turns uevents and the sysfs tree into reports of a phone arriving or
 * leaving, using a scratch root in place of the real /sys. The tests lay out device files, then
 * feed events through a socket to the monitor thread or straight into parse_usb_info(), and
 * compare what onChange() collected in g_reports. The start-up scan is checked against links under
 * /sys/bus/usb/devices, and the path it returns is the form that setDevicePath() takes. init()
 * restores controller index 0, an empty report list and an empty /sys before each row, so a test
 * must write its files before sending the events that name them.
 */
#include "CarlifeIdentity.h"
#include "LogCapture.h"
#include "UsbManager.h"
#include "ZovTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <mutex>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// One call of the change callback, kept as a value so that whole lists can be compared. Kind is 2
// for an iPhone and 1 for an Android phone; {0, 0, 0} is the report that the phone has gone.
struct Report {
    int online, kind, vendor;
    bool operator==(const Report &o) const { return online == o.online && kind == o.kind && vendor == o.vendor; }
};
// Guards g_reports: in the socket tests onChange() runs while the test's own thread is polling the
// list.
std::mutex g_lock;
QList<Report> g_reports;

void onChange(int online, int kind, int vendor, void *)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.append({online, kind, vendor});
}

// Returns a copy taken under the lock, so a comparison or a failure message works on a list that
// cannot change meanwhile.
QList<Report> reports()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_reports;
}

// The device path as a uevent carries it, without "/sys", which the helpers below put in front. It
// lies under controller 0, matching the index that init() sets.
const char *const kDevice = "/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1";

// A device's uevent file (and its interface's class file) under the root.
void writeDevice(const QString &devpath, const QByteArray &product)
{
    // PRODUCT is vendor/product/revision in hex without leading zeros, so vendor 0x05AC is written
    // "5ac" here but "05ac" in an idVendor file. A QVERIFY that fails in a helper leaves only the
    // helper; the calling test is marked failed but runs on.
    QVERIFY(ZovTest::writeFile("/sys" + devpath + "/uevent",
                               "MAJOR=189\nDEVTYPE=usb_device\nPRODUCT=" + product + "\n"));
}

void writeInterface(const QString &devpath, const QByteArray &cls)
{
    // An interface has no PRODUCT line of its own. Its class is in a separate file, as two hex
    // digits and a newline.
    QVERIFY(ZovTest::writeFile("/sys" + devpath + "/uevent", "DEVTYPE=usb_interface\n"));
    QVERIFY(ZovTest::writeFile("/sys" + devpath + "/bInterfaceClass", cls + "\n"));
}
} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets QCOMPARE print a Report when a comparison fails: {1, 2, 0x05AC} appears as "(1, 2, 5ac)",
// the vendor in hex. The text is made with qstrdup() because Qt Test frees it with delete[]. The
// specialization has to stand in namespace QTest and before the first comparison that uses it.
template <> char *toString(const Report &r)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)").arg(r.online).arg(r.kind).arg(r.vendor, 0, 16).toLatin1());
}
}
QT_END_NAMESPACE

class tst_UsbManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots itself: initTestCase() once, init() before each data row, and a
    // slot ending in _data to supply the rows for the test of the same name. Renaming a test
    // therefore means renaming its _data slot as well.
    void initTestCase();
    void init();
    void plugAndPullThroughTheSocket_data();
    void plugAndPullThroughTheSocket();
    void ueventSenders_data();
    void ueventSenders();
    void pathsSteppingBack_data();
    void pathsSteppingBack();
    void startUpPhoneRemoval();
    void otherControllerAndExcludedDevice();
    void findDevice_data();
    void findDevice();
    void excludedDeviceBesideAPhone_data();
    void excludedDeviceBesideAPhone();
    void modeSwitch();
    void devicesBesideThePhone_data();
    void devicesBesideThePhone();
    void startUpPhoneBesideStick_data();
    void startUpPhoneBesideStick();

private:
    // Writes one event to the test's end of a socket pair.
    void send(int fd, const QByteArray &text);

    // Records log output. ueventSenders() needs it to see that an event was turned away, as that
    // leaves no report behind.
    LogCapture m_log;
};

void tst_UsbManager::initTestCase()
{
    m_log.install();
}

// Brings back the common starting state before every row. The index must be in the environment
// before loadIdentity() is called, and it has to be set anew each time because modeSwitch() leaves
// it at 1. Removing the whole /sys tree keeps one row's devices from being found by the next.
void tst_UsbManager::init()
{
    qputenv("CARPLAY_USB_INDEX", "0");
    loadIdentity();
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.clear();
    QDir(ZovTest::rootPath("/sys")).removeRecursively();
}

void tst_UsbManager::send(int fd, const QByteArray &text)
{
    // The pair is SOCK_SEQPACKET, which keeps message boundaries, so one write arrives as one
    // event. A short write would cut the event, hence the check of the full size.
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
}

void tst_UsbManager::plugAndPullThroughTheSocket_data()
{
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("vendor");
    QTest::newRow("iPhone") << QByteArray("5ac/12a8/1101") << 2 << 0x05AC;
    QTest::newRow("Android") << QByteArray("18d1/4ee7/440") << 1 << 0x18D1;
}

// The monitor thread reads uevent text from a socket pair standing in for
// the kernel's netlink socket.
void tst_UsbManager::plugAndPullThroughTheSocket()
{
    QFETCH(QByteArray, product);
    QFETCH(int, kind);
    QFETCH(int, vendor);
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    // The source is given before startMonitor(), so that the thread reads the socket pair from the
    // start instead of a netlink socket.
    manager.setUeventSource(pair[0]);
    QVERIFY(manager.startMonitor());

    const QString device = QString::fromLatin1(kDevice);
    // The files go in before any event is sent, since the monitor thread may look them up as soon
    // as the event arrives.
    writeDevice(device, product);
    writeInterface(device + "/1-1:1.0", "ff");
    writeInterface(device + "/1-1:1.1", "06");
    send(pair[1], "add@" + device.toLatin1() + "\0ACTION=add\0");
    send(pair[1], "add@" + device.toLatin1() + "/1-1:1.0\0ACTION=add\0");
    send(pair[1], "add@" + device.toLatin1() + "/1-1:1.1\0ACTION=add\0");
    QTRY_COMPARE(reports().size(), 1);
    // The first report may come before the later interface event has been handled. The extra 300
    // ms give a wrong second report time to show up before the list is compared.
    QTest::qWait(300);
    QCOMPARE(reports(), (QList<Report>{{1, kind, vendor}}));   // a second interface reports nothing
    QVERIFY(manager.inserted());

    send(pair[1], "remove@" + device.toLatin1() + "\0ACTION=remove\0");
    QTRY_COMPARE(reports().size(), 2);
    // Removal carries no kind or vendor: all three values are 0, whichever phone it was.
    QCOMPARE(reports().at(1), (Report{0, 0, 0}));
    QVERIFY(!manager.inserted());
    ::close(pair[1]);
}

// Whether the event goes through netlink or the socket pair, and whether a report is expected. The
// two columns are opposites.
void tst_UsbManager::ueventSenders_data()
{
    QTest::addColumn<bool>("netlink");
    QTest::addColumn<bool>("reported");
    QTest::newRow("stand-in for the kernel") << false << true;
    QTest::newRow("process on the uevent socket") << true << false;
}

// An iPhone's add event: through the stand-in socket it is the kernel's;
// sent by a process to the monitor's own netlink socket it is ignored.
void tst_UsbManager::ueventSenders()
{
    QFETCH(bool, netlink);
    QFETCH(bool, reported);
    // Cleared so that a message left by an earlier row cannot end the wait for "uevent from port"
    // further down.
    m_log.clear();
    const QString device = QString::fromLatin1(kDevice);
    writeDevice(device, "5ac/12a8/1101");
    // The header and the ACTION field are each closed by a NUL byte, as in a kernel uevent:
    // "add@/devices/...", NUL, "ACTION=add", NUL.
    const QByteArray event = "add@" + device.toLatin1() + '\0' + "ACTION=add" + '\0';
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    // Stays -1 in the netlink row, which tells the end of the test that there is nothing to close.
    int pair[2] = {-1, -1};
    if (!netlink) {
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        manager.setUeventSource(pair[0]);
    }
    QVERIFY(manager.startMonitor());

    if (netlink) {
        const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
        // Some build machines and containers do not offer this netlink family; the row is then
        // skipped rather than failed.
        if (sender < 0)
            QSKIP("no netlink uevent socket here");
        // A port of its own, so that the monitor's socket gets the process's
        // id as its port whichever binds first.
        sockaddr_nl own {};
        own.nl_family = AF_NETLINK;
        // Bit 30 lies above any Linux process id, so this port cannot equal the plain id: process
        // 1234 (0x4D2) binds port 0x400004D2.
        own.nl_pid = __u32(::getpid()) | 0x40000000u;
        QCOMPARE(::bind(sender, reinterpret_cast<sockaddr *>(&own), sizeof own), 0);
        sockaddr_nl to {};
        to.nl_family = AF_NETLINK;
        // Addressed to one port, with the multicast groups left at 0, so that just the socket
        // bound to the process's id receives it.
        to.nl_pid = __u32(::getpid());
        // Refused until the monitor thread has bound its socket; sent once.
        QElapsedTimer waited;
        waited.start();
        ssize_t sent;
        // ECONNREFUSED means nobody is bound to that port yet, so it is retried every 10 ms for up
        // to 5 s. Another error ends the loop at once, and so does the first success, which keeps
        // the event from being sent twice.
        while ((sent = ::sendto(sender, event.constData(), size_t(event.size()), 0,
                                reinterpret_cast<sockaddr *>(&to), sizeof to)) < 0
               && errno == ECONNREFUSED && waited.elapsed() < 5000)
            QTest::qWait(10);
        // Saved before close(), which may overwrite errno; the skip message below needs the error
        // from sendto().
        const int error = errno;
        ::close(sender);
        if (sent < 0)
            QSKIP(qPrintable(QStringLiteral("a process cannot send on the uevent family here: %1")
                                 .arg(QString::fromLocal8Bit(strerror(error)))));
    } else {
        send(pair[1], event);
    }
    // Waits for either outcome: a report in the accepted row, the log line in the refused one.
    // Without the log line, the check for an empty list could pass merely because the event had
    // not been read yet.
    QTRY_VERIFY(!reports().isEmpty() || m_log.anyContains("uevent from port"));
    if (reported)
        QCOMPARE(reports(), (QList<Report>{{1, 2, 0x05AC}}));
    else
        QCOMPARE(reports(), QList<Report>());
    // The manager's own state must agree with the callback: a refused event must not mark a phone
    // as inserted either.
    QCOMPARE(manager.inserted(), reported);
    if (pair[1] >= 0)
        ::close(pair[1]);
}

// Two ways out of the named controller. The first path steps from musb-vyr4726.0 to its neighbour.
// The second climbs five levels from musb-hdrc.0, past musb-vyr4726.0, platform, devices and sys
// to the root, and then goes down into /tmp/forged.
void tst_UsbManager::pathsSteppingBack_data()
{
    QTest::addColumn<QString>("devpath");
    QTest::addColumn<QString>("file");   // where the path's uevent file really is
    QTest::newRow("to the other controller")
            << "/devices/platform/musb-vyr4726.0/../musb-vyr4726.1/musb-hdrc.1/usb2/2-1"
            << "/sys/devices/platform/musb-vyr4726.1/musb-hdrc.1/usb2/2-1/uevent";
    QTest::newRow("out of sysfs")
            << "/devices/platform/musb-vyr4726.0/musb-hdrc.0/../../../../../tmp/forged"
            << "/tmp/forged/uevent";
}

// A device path that names the controller but steps back out of it: the
// uevent file it leads to is not read.
void tst_UsbManager::pathsSteppingBack()
{
    QFETCH(QString, devpath);
    QFETCH(QString, file);
    // The system resolves ".." one directory at a time, so the directories being stepped out of
    // must exist for the path to lead anywhere.
    QDir().mkpath(ZovTest::rootPath("/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0"));
    QVERIFY(ZovTest::writeFile(file, "MAJOR=189\nDEVTYPE=usb_device\nPRODUCT=5ac/12a8/1101\n"));
    // Proves that the odd path really reaches the file holding an iPhone's data. Otherwise the
    // empty report list below could just mean that no file was found.
    QCOMPARE(QFileInfo(ZovTest::rootPath("/sys" + devpath + "/uevent")).canonicalFilePath(),
             QFileInfo(ZovTest::rootPath(file)).canonicalFilePath());
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    const QByteArray text = "add@" + devpath.toLatin1();
    manager.parse_usb_info(text.constData(), text.size());
    QCOMPARE(reports(), QList<Report>());
    QVERIFY(!manager.inserted());
    // init() clears only /sys, so the file made outside it is removed here.
    QDir(ZovTest::rootPath("/tmp/forged")).removeRecursively();
}

void tst_UsbManager::startUpPhoneRemoval()
{
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    // The form of a link target in /sys/bus/usb/devices: three steps up lead from there to /sys.
    // setDevicePath() marks the phone as present without calling the callback, and devicePath()
    // then gives the absolute name of the device's uevent file.
    manager.setDevicePath("../../../devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1");
    QVERIFY(manager.inserted());
    QCOMPARE(QString::fromStdString(manager.devicePath()), QString("/sys") + kDevice + "/uevent");
    // Another device's removal is not the phone's; the phone's is.
    manager.parse_usb_info("remove@/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-2", 80);
    QCOMPARE(reports().size(), 0);
    const QByteArray own = QByteArray("remove@") + kDevice;
    manager.parse_usb_info(own.constData(), own.size());
    QCOMPARE(reports(), (QList<Report>{{0, 0, 0}}));
}

// Four events that must all stay silent with controller index 0: an iPhone on controller 1, the
// excluded device, a hub, and an action that is neither add nor remove.
void tst_UsbManager::otherControllerAndExcludedDevice()
{
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    const QString other = "/devices/platform/musb-vyr4726.1/musb-hdrc.1/usb2/2-1";
    writeDevice(other, "5ac/12a8/1101");
    QByteArray text = "add@" + other.toLatin1();
    manager.parse_usb_info(text.constData(), text.size());
    const QString excluded = QString::fromLatin1(kDevice);
    writeDevice(excluded, "930/6544/100");
    // The same event text serves twice. What changes between the two calls is the uevent file at
    // that path, so it is the PRODUCT line that decides.
    text = "add@" + excluded.toLatin1();
    manager.parse_usb_info(text.constData(), text.size());
    writeDevice(excluded, "1a40/101/100");   // a hub
    manager.parse_usb_info(text.constData(), text.size());
    // 17 is the exact length of the text: 7 for "change@" and 10 for "/devices/x".
    manager.parse_usb_info("change@/devices/x", 17);
    QCOMPARE(reports().size(), 0);
}

// The result is 2 for an iPhone, 1 for an Android phone, 0 when no phone is on the chosen
// controller and -1 for the excluded device. The device is always laid out under controller 0, so
// indexes 1 and 2 find nothing even with an iPhone's ids.
void tst_UsbManager::findDevice_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("vendorId");
    QTest::newRow("iPhone") << QByteArray("05ac") << QByteArray("12a8") << 0 << 2 << 0x05AC;
    QTest::newRow("Android") << QByteArray("18d1") << QByteArray("4ee7") << 0 << 1 << 0x18D1;
    QTest::newRow("excluded device") << QByteArray("0930") << QByteArray("6544") << 0 << -1 << 0;
    QTest::newRow("hub") << QByteArray("1d6b") << QByteArray("0002") << 0 << 0 << 0;
    QTest::newRow("other controller") << QByteArray("05ac") << QByteArray("12a8") << 1 << 0 << 0;
    QTest::newRow("index 2 never") << QByteArray("05ac") << QByteArray("12a8") << 2 << 0 << 0;
}

void tst_UsbManager::findDevice()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, product);
    QFETCH(int, index);
    QFETCH(int, result);
    QFETCH(int, vendorId);
    const QString devices = ZovTest::rootPath("/sys/bus/usb/devices");
    const QString device = QString("devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/1-1");
    QDir().mkpath(devices);
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/idVendor", vendor + "\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/idProduct", product + "\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + device + "/1-1:1.0/bInterfaceClass", "ff\n"));
    // The directory holds relative links, as in the real sysfs. The device's link is made between
    // two interface links, so the scan has to cope with interfaces as well as devices among the
    // entries.
    QVERIFY(QFile::link("../../../" + device + "/1-1:1.0", devices + "/1-1:1.0"));
    QVERIFY(QFile::link("../../../" + device, devices + "/1-1"));
    QVERIFY(QFile::link("../../../" + device + "/1-1:1.0", devices + "/1-1:1.1"));
    int id = 0;
    char path[256] = {0};
    // Counts the open descriptors around the call, so that a directory or file left open in
    // find_device() is noticed. Listing /proc/self/fd opens a descriptor itself, but it does so in
    // both counts and cancels out.
    const int before = QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    QCOMPARE(find_device(index, &id, path, sizeof(path)), result);
    QCOMPARE(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), before);
    QCOMPARE(id, vendorId);
    // The path handed back is the device's link target as it stands, relative and without the
    // interface part.
    if (result > 0)
        QCOMPARE(QString(path), "../../../" + device);
    // With the directory gone the result is -1, the same value as for the excluded device, and not
    // 0.
    QDir(ZovTest::rootPath("/sys")).removeRecursively();
    QCOMPARE(find_device(0, &id, path, sizeof(path)), -1);
}

// The excluded device on the port means no phone, whichever of the two the
// directory lists first: the rows vary both the names and the order the
// links are made in, so that each order is met on any file system.
void tst_UsbManager::excludedDeviceBesideAPhone_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<bool>("phoneLinkedFirst");
    // Two vendors, two link orders and two ways to share out the port names make eight rows, for
    // example "iPhone, linked first, 1-1".
    for (const QByteArray &vendor : { QByteArray("05ac"), QByteArray("18d1") }) {
        for (const bool first : { true, false }) {
            const QByteArray kind = vendor == "05ac" ? "iPhone" : "Android";
            QTest::newRow(kind + (first ? ", linked first" : ", linked last") + ", 1-1")
                    << vendor << "1-1" << "1-2" << first;
            QTest::newRow(kind + (first ? ", linked first" : ", linked last") + ", 1-2")
                    << vendor << "1-2" << "1-1" << first;
        }
    }
}

void tst_UsbManager::excludedDeviceBesideAPhone()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QString, phone);
    QFETCH(QString, excluded);
    QFETCH(bool, phoneLinkedFirst);
    const QString devices = ZovTest::rootPath("/sys/bus/usb/devices");
    QDir().mkpath(devices);
    const QString usb = "devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1/";
    QVERIFY(ZovTest::writeFile("/sys/" + usb + phone + "/idVendor", vendor + "\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + usb + phone + "/idProduct", "4ee7\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + usb + phone + "/" + phone + ":1.0/bInterfaceClass", "ff\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + usb + excluded + "/idVendor", "0930\n"));
    QVERIFY(ZovTest::writeFile("/sys/" + usb + excluded + "/idProduct", "6544\n"));
    // Made in this order or exactly reversed, so the excluded device comes last or first; the
    // phone's interface stays in the middle.
    QStringList links{ phone, phone + "/" + phone + ":1.0", excluded };
    if (!phoneLinkedFirst)
        std::reverse(links.begin(), links.end());
    // A link is named after the last part of its target: "1-1/1-1:1.0" becomes "1-1:1.0".
    for (const QString &link : links)
        QVERIFY(QFile::link("../../../" + usb + link, devices + "/" + link.section('/', -1)));
    int id = 0;
    char path[256] = {0};
    QCOMPARE(find_device(0, &id, path, sizeof(path)), -1);
    QDir(ZovTest::rootPath("/sys")).removeRecursively();
}

// The mode file is not there beforehand; only the controller's directory is made. The second write
// must replace the first, as the file is compared whole: "otg" and a newline, with nothing left of
// "peripheral".
void tst_UsbManager::modeSwitch()
{
    const QString controller = "/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0";
    QDir().mkpath(ZovTest::rootPath(controller));
    UsbManager manager;
    manager.switchToPeripheral();
    QCOMPARE(ZovTest::readFile(controller + "/mode"), QByteArray("peripheral\n"));
    manager.switchToOtg();
    QCOMPARE(ZovTest::readFile(controller + "/mode"), QByteArray("otg\n"));
    // With index 1 loaded, the free function switchUsbToOtg() must write below the other
    // controller. init() sets the index back to 0 for the next test.
    qputenv("CARPLAY_USB_INDEX", "1");
    loadIdentity();
    QDir().mkpath(ZovTest::rootPath("/sys/devices/platform/musb-vyr4726.1/musb-hdrc.1"));
    switchUsbToOtg();
    QCOMPARE(ZovTest::readFile("/sys/devices/platform/musb-vyr4726.1/musb-hdrc.1/mode"), QByteArray("otg\n"));
}

void tst_UsbManager::devicesBesideThePhone_data()
{
    QTest::addColumn<QByteArray>("product");   // empty: the phone was found at start-up
    QTest::addColumn<QByteArray>("cls");
    QTest::addColumn<QStringList>("events");   // after the phone is known
    QTest::addColumn<int>("goneAt");           // the event that reports it gone, -1 none

    // A hub on the port: the phone at {phone}, a USB stick at {stick}.
    const QStringList stickAdded = {"add@{stick}", "add@{stick}/1-1.2:1.0"};
    // Children go before their parents, as when the kernel takes a device down: partition, disk,
    // interface, device. Each of these paths lies below the stick, and none of them may end the
    // phone's link.
    const QStringList stickPulled = {"remove@{stick}/1-1.2:1.0/host0/target0:0:0/0:0:0:0/block/sda/sda1",
                                     "remove@{stick}/1-1.2:1.0/host0/target0:0:0/0:0:0:0/block/sda",
                                     "remove@{stick}/1-1.2:1.0", "remove@{stick}"};
    const QStringList phonePulled = {"remove@{phone}/1-1.1:1.0", "remove@{phone}"};
    const QStringList hubPulled = {"remove@{hub}"};
    const struct {
        const char *name;
        QByteArray product, cls;
    } phones[] = {
        {"iPhone", "5ac/12a8/1101", "06"},
        {"Android", "18d1/4ee7/440", "ff"},
        {"found at start-up", QByteArray(), "ff"},
    };
    // goneAt counts from 0 over the joined lists. Adding the stick takes events 0 and 1 and
    // pulling it takes 2 to 5, so the phone's interface goes at 6 and the phone itself at 7. The
    // interface's removal alone reports nothing.
    for (const auto &phone : phones) {
        QTest::addRow("%s, stick added and pulled", phone.name)
                << phone.product << phone.cls << stickAdded + stickPulled << -1;
        QTest::addRow("%s pulled beside the stick", phone.name)
                << phone.product << phone.cls << stickAdded + phonePulled << 3;
        QTest::addRow("%s, stick pulled, then the phone", phone.name)
                << phone.product << phone.cls << stickAdded + stickPulled + phonePulled << 7;
        QTest::addRow("%s, hub pulled", phone.name)
                << phone.product << phone.cls << hubPulled << 0;
        QTest::addRow("%s, hub pulled with the stick", phone.name)
                << phone.product << phone.cls << stickAdded + hubPulled << 2;
    }
}

// Only the phone's own removal, or its hub's, ends the link: another device
// on the same port (a stick through a hub) leaves it up.
void tst_UsbManager::devicesBesideThePhone()
{
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, cls);
    QFETCH(QStringList, events);
    QFETCH(int, goneAt);
    const QString hub = QString::fromLatin1(kDevice);
    const QString phone = hub + "/1-1.1";
    const QString stick = hub + "/1-1.2";
    writeDevice(hub, "1a40/101/111");
    writeDevice(phone, product.isEmpty() ? QByteArray("18d1/4ee7/440") : product);
    writeInterface(phone + "/1-1.1:1.0", cls);
    writeDevice(stick, "781/5567/100");
    writeInterface(stick + "/1-1.2:1.0", "08");
    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    // Feeds one event directly to the parser on the test's own thread, so the reports can be
    // compared as soon as it returns.
    const auto parse = [&manager](const QString &event) {
        const QByteArray text = event.toLatin1();
        manager.parse_usb_info(text.constData(), text.size());
    };
    // The reports expected before the events start: one for a phone that was plugged in, none for
    // a phone found at start-up.
    QList<Report> linked;
    if (product.isEmpty()) {
        // The phone's path begins with a slash, so this gives "../../../devices/...". The
        // temporary byte array lives until the call has returned.
        manager.setDevicePath(("../../.." + phone).toLatin1().constData());
    } else {
        parse("add@" + phone);
        parse("add@" + phone + "/1-1.1:1.0");
        linked = {product.startsWith("5ac") ? Report{1, 2, 0x05AC} : Report{1, 1, 0x18D1}};
    }
    QCOMPARE(reports(), linked);
    QVERIFY(manager.inserted());

    for (int i = 0; i < events.size(); ++i) {
        // A copy, because replace() changes the string in place and the failure message prints the
        // event with its placeholder.
        QString event = events.at(i);
        parse(event.replace("{hub}", hub).replace("{phone}", phone).replace("{stick}", stick));
        const bool gone = goneAt >= 0 && i >= goneAt;
        // The full list is compared after every event, so a removal reported too early, too late
        // or twice fails at the event that caused it.
        QVERIFY2(reports() == (gone ? linked + QList<Report>{{0, 0, 0}} : linked),
                 qPrintable(QStringLiteral("%1 reports after %2").arg(reports().size()).arg(events.at(i))));
        QCOMPARE(manager.inserted(), !gone);
    }
}

// Three arrangements of phone and stick ports for each of two hub vendors.
void tst_UsbManager::startUpPhoneBesideStick_data()
{
    QTest::addColumn<QByteArray>("hubVendor");
    QTest::addColumn<QString>("phonePort");
    QTest::addColumn<QString>("stickPort");
    // The port names set the directory's listing order: the phone's
    // interface before or after its device, the stick or the hub between.
    QTest::newRow("hub 1a40, phone 1-1.1, stick 1-1.2") << QByteArray("1a40") << "1-1.1" << "1-1.2";
    QTest::newRow("hub 1a40, phone 1-1.2, stick 1-1.3") << QByteArray("1a40") << "1-1.2" << "1-1.3";
    QTest::newRow("hub 1a40, phone 1-1.4, stick 1-1.1") << QByteArray("1a40") << "1-1.4" << "1-1.1";
    QTest::newRow("hub 05e3, phone 1-1.1, stick 1-1.3") << QByteArray("05e3") << "1-1.1" << "1-1.3";
    QTest::newRow("hub 05e3, phone 1-1.2, stick 1-1.4") << QByteArray("05e3") << "1-1.2" << "1-1.4";
    QTest::newRow("hub 05e3, phone 1-1.4, stick 1-1.2") << QByteArray("05e3") << "1-1.4" << "1-1.2";
}

// An Android phone and a USB stick behind a hub at start-up: the phone is
// found with its own path and vendor, so only its own pull is reported.
void tst_UsbManager::startUpPhoneBesideStick()
{
    QFETCH(QByteArray, hubVendor);
    QFETCH(QString, phonePort);
    QFETCH(QString, stickPort);
    const QString devices = ZovTest::rootPath("/sys/bus/usb/devices");
    QDir().mkpath(devices);
    const QString usb1 = "devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1";
    // Links a device or interface under its last path part; an empty path stands for the root hub,
    // "usb1". So "/1-1/1-1.1" gets the link "1-1.1".
    auto link = [&](const QString &rel) {
        QVERIFY(QFile::link("../../../" + usb1 + rel, devices + "/" + (rel.isEmpty() ? "usb1" : rel.section('/', -1))));
    };
    auto device = [&](const QString &rel, const QByteArray &vendor, const QByteArray &product) {
        QVERIFY(ZovTest::writeFile("/sys/" + usb1 + rel + "/idVendor", vendor + "\n"));
        QVERIFY(ZovTest::writeFile("/sys/" + usb1 + rel + "/idProduct", product + "\n"));
        link(rel);
    };
    auto interface = [&](const QString &rel, const QByteArray &cls) {
        QVERIFY(ZovTest::writeFile("/sys/" + usb1 + rel + "/bInterfaceClass", cls + "\n"));
        link(rel);
    };
    // The tree from the root hub downwards: each device with its ids, then its interface. The scan
    // meets both hubs and the stick as well as the phone, and has to pass over them.
    device("", "1d6b", "0002");
    interface("/1-0:1.0", "09");
    device("/1-1", hubVendor, "0101");
    interface("/1-1/1-1:1.0", "09");
    device("/1-1/" + phonePort, "18d1", "4ee7");
    interface("/1-1/" + phonePort + "/" + phonePort + ":1.0", "ff");
    device("/1-1/" + stickPort, "0781", "5567");
    interface("/1-1/" + stickPort + "/" + stickPort + ":1.0", "08");

    int kind = 0, vendor = 0;
    char path[256] = {0};
    QVERIFY(findPhone(&kind, &vendor, path, sizeof(path)));
    QCOMPARE(kind, 1);
    QCOMPARE(vendor, 0x18D1);
    // It must be the phone's own path. With the hub's or the stick's, the removals below would be
    // judged against the wrong device.
    QCOMPARE(QString(path), "../../../" + usb1 + "/1-1/" + phonePort);

    UsbManager manager;
    manager.setCallback(&onChange, nullptr);
    // Hands the found path on unchanged, so this also checks that findPhone() and setDevicePath()
    // agree on its form.
    manager.setDevicePath(path);
    const QByteArray stick = ("remove@/" + usb1 + "/1-1/" + stickPort).toLatin1();
    manager.parse_usb_info(stick.constData(), stick.size());
    QCOMPARE(reports().size(), 0);
    QVERIFY(manager.inserted());
    const QByteArray phone = ("remove@/" + usb1 + "/1-1/" + phonePort).toLatin1();
    manager.parse_usb_info(phone.constData(), phone.size());
    QCOMPARE(reports(), (QList<Report>{{0, 0, 0}}));
}

QTEST_GUILESS_MAIN(tst_UsbManager)
#include "tst_UsbManager.moc"
