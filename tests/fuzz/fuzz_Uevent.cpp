// Kernel uevent text through the USB monitor, over a sysfs tree under the
// root: an Apple phone, an Android phone, a hub and a phone interface on the
// monitored controller, so that add and remove lines reach every branch.
#include "FuzzWorld.h"

#include "UsbManager.h"
#include "ZovRoot.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace {

UsbManager *g_manager = nullptr;
std::atomic<int> g_reports{0};

void onChange(int, int, int, void *)
{
    ++g_reports;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(ZovPath(path.left(path.lastIndexOf('/'))));
    QFile f(ZovPath(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    const QString usb = QStringLiteral("/sys/devices/platform/musb-vyr4726.0/musb-hdrc.0/usb1");
    writeFile(usb + "/1-1/uevent", "MAJOR=189\nDEVTYPE=usb_device\nPRODUCT=5ac/12a8/1\n");
    writeFile(usb + "/1-2/uevent", "MAJOR=189\nDEVTYPE=usb_device\nPRODUCT=18d1/4ee7/1\n");
    writeFile(usb + "/1-3/uevent", "DEVTYPE=usb_device\nPRODUCT=1a40/101/1\n");
    writeFile(usb + "/1-2/1-2:1.0/uevent", "DEVTYPE=usb_interface\n");
    writeFile(usb + "/1-2/1-2:1.0/bInterfaceClass", "ff\n");
    g_manager = new UsbManager;
    g_manager->setCallback(&onChange, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The monitor reads datagrams of at most 2048 bytes.
    if (size > 2048)
        return 0;
    // Several uevents in one input, split at NUL-NUL, as a burst of them.
    const char *text = reinterpret_cast<const char *>(data);
    size_t start = 0;
    for (size_t i = 0; i + 1 <= size; ++i) {
        if (i + 1 == size || (text[i] == '\0' && text[i + 1] == '\0')) {
            const size_t end = i + 1 == size ? size : i;
            g_manager->parse_usb_info(text + start, int(end - start));
            start = i + 2;
            ++i;
        }
    }
    return 0;
}
