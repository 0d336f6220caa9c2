/*
 * Follows USB devices from one of two sources, libusb or a scripted table, and reports both
 * through the same callbacks. usb_host_init picks the source for a context, and a null usb pointer
 * marks a scripted one from then on; usb_device_open checks the script's enabled flag on its own.
 * Events queue up, in the context for libusb and in the script for the table, until
 * usb_host_read_event hands them out. The order is init, load, which stores the callbacks and
 * reports what is present, then read_event whenever the descriptor turns readable.
 */
#include "usbhost.h"

#include "PlatformCallLog.h"
#include "UsbHostScript.h"

#include <libusb.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct usb_host_context {
    int fd = -1;
    libusb_context *usb = nullptr;                  // null when scripted
    libusb_hotplug_callback_handle hotplug = 0;
    usb_device_added_cb added = nullptr;
    usb_device_removed_cb removed = nullptr;
    void *client = nullptr;
    // Filled by onHotplug while libusb handles events, emptied by usb_host_read_event.
    std::deque<std::pair<bool, std::string>> pending;   // (added, name) from libusb
};

struct usb_device {
    std::string name;
    usb_device_descriptor descriptor {};
    libusb_device_handle *handle = nullptr;         // null when scripted
    // Copied from the table at open, so a device already open keeps its answer when the table
    // changes; stays -1 for a libusb device.
    int aoaVersion = -1;
};

namespace {

// One per process, guarded by lock. devices[i] and names[i] describe the same device, so the two
// vectors must grow and shrink together.
struct Script {
    std::mutex lock;
    bool enabled = false;
    std::vector<UsbScriptDevice> devices;
    // Lookups compare this copy: devices[i].devName still holds the pointer passed to
    // usbhost_script_add, which need not outlive that call.
    std::vector<std::string> names;                  // owns devices[i].devName
    std::deque<std::pair<bool, std::string>> events;
    int fd = -1;                                     // eventfd of the scripted host
};

Script &script()
{
    static Script s;
    return s;
}

// Adds 1 to the eventfd's counter, which keeps the descriptor readable until a read sets it back
// to 0, so three wakes need just one read. Until usb_host_init has made the descriptor, fd is -1
// and nothing is written; usb_host_load finds such early devices in the table.
void wake(int fd)
{
    if (fd >= 0) {
        const uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }
}

// Bus 1, address 2 gives "/dev/bus/usb/001/002". Both numbers are at most 255, so the name is 20
// characters and fits. usb_device_open parses the same form back.
std::string deviceName(libusb_device *device)
{
    char name[32];
    std::snprintf(name, sizeof name, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return name;
}

// Runs inside libusb's event handling, so it just notes the event; the client's callbacks run
// later, from usb_host_read_event. Returning 0 keeps this callback registered, 1 would drop it.
int onHotplug(libusb_context *, libusb_device *device, libusb_hotplug_event event, void *data)
{
    auto *context = static_cast<usb_host_context *>(data);
    context->pending.emplace_back(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, deviceName(device));
    return 0;
}

// The two structs are separate types, hence the copy field by field. libusb delivers the 16-bit
// fields in host byte order and they are stored unchanged.
void fillDescriptor(usb_device_descriptor &to, const libusb_device_descriptor &from)
{
    to.bLength = from.bLength;
    to.bDescriptorType = from.bDescriptorType;
    to.bcdUSB = from.bcdUSB;
    to.bDeviceClass = from.bDeviceClass;
    to.bDeviceSubClass = from.bDeviceSubClass;
    to.bDeviceProtocol = from.bDeviceProtocol;
    to.bMaxPacketSize0 = from.bMaxPacketSize0;
    to.idVendor = from.idVendor;
    to.idProduct = from.idProduct;
    to.bcdDevice = from.bcdDevice;
    to.iManufacturer = from.iManufacturer;
    to.iProduct = from.iProduct;
    to.iSerialNumber = from.iSerialNumber;
    to.bNumConfigurations = from.bNumConfigurations;
}

} // namespace

// Has to come before usb_host_init, as a context keeps the source it started with.
void usbhost_script_enable()
{
    std::lock_guard<std::mutex> guard(script().lock);
    script().enabled = true;
}

// The table entry and its event are added under one lock, so a reader sees both or neither. A name
// added twice gets two entries; open and remove then take the first.
void usbhost_script_add(const UsbScriptDevice &device)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    s.names.emplace_back(device.devName);
    s.devices.push_back(device);
    s.events.emplace_back(true, device.devName);
    wake(s.fd);
}

void usbhost_script_remove(const char *devName)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    for (size_t i = 0; i < s.devices.size(); ++i) {
        if (s.names[i] == devName) {
            s.devices.erase(s.devices.begin() + long(i));
            s.names.erase(s.names.begin() + long(i));
            break;
        }
    }
    // Queued even when the name was not in the table, so the removed callback hears of unknown
    // devices too.
    s.events.emplace_back(false, devName);
    wake(s.fd);
}

struct usb_host_context *usb_host_init(void)
{
    auto *context = new usb_host_context;
    Script &s = script();
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.enabled) {
        // Made once and kept by the script, not the context: usb_host_cleanup leaves it open and
        // the next scripted init uses it again. It is non-blocking because the draining reads may
        // find the counter at 0.
        if (s.fd < 0)
            s.fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        context->fd = s.fd;
        PlatformCallLog("usb_host_init scripted");
        return context;
    }
    guard.unlock();

    if (libusb_init(&context->usb) != 0) {
        delete context;
        PlatformCallLog("usb_host_init -> null");
        return nullptr;
    }
    const libusb_pollfd **fds = libusb_get_pollfds(context->usb);
    if (fds && fds[0])
        context->fd = fds[0]->fd;
    libusb_free_pollfds(fds);
    PlatformCallLog("usb_host_init libusb");
    return context;
}

void usb_host_cleanup(struct usb_host_context *context)
{
    if (!context)
        return;
    // The hotplug callback carries this context as its data, so it is deregistered before libusb
    // is shut down and the context deleted.
    if (context->usb) {
        if (context->hotplug)
            libusb_hotplug_deregister_callback(context->usb, context->hotplug);
        libusb_exit(context->usb);
    }
    delete context;
}

int usb_host_get_fd(struct usb_host_context *context)
{
    return context ? context->fd : -1;
}

// added_cb is called without a null check, so it must be set; removed_cb and discovery_done_cb may
// be null.
int usb_host_load(struct usb_host_context *context, usb_device_added_cb added_cb,
                  usb_device_removed_cb removed_cb, usb_discovery_done_cb discovery_done_cb,
                  void *client_data)
{
    if (!context)
        return -1;
    context->added = added_cb;
    context->removed = removed_cb;
    context->client = client_data;

    std::vector<std::string> present;
    if (context->usb) {
        libusb_device **list = nullptr;
        const ssize_t count = libusb_get_device_list(context->usb, &list);
        for (ssize_t i = 0; i < count; ++i)
            present.push_back(deviceName(list[i]));
        // The 1 also drops the reference the list holds on each device.
        libusb_free_device_list(list, 1);
        if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
            // Without the LIBUSB_HOTPLUG_ENUMERATE flag libusb does not announce devices already
            // attached; those come from the list above.
            libusb_hotplug_register_callback(
                    context->usb,
                    libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED
                                         | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                    libusb_hotplug_flag(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                    LIBUSB_HOTPLUG_MATCH_ANY, onHotplug, context, &context->hotplug);
        }
    } else {
        Script &s = script();
        std::lock_guard<std::mutex> guard(s.lock);
        // The snapshot and the clearing share one lock: a device added before it is in the
        // snapshot, one added after it is in the queue, and none is reported twice.
        present = s.names;
        s.events.clear();   // already reported below
        uint64_t drained = 0;
        (void)!::read(s.fd, &drained, sizeof drained);
    }
    PlatformCallLog("usb_host_load %zu devices", present.size());
    // The script's lock is released by now. A callback may call usb_device_open, which takes the
    // same non-recursive mutex and would hang otherwise.
    for (const std::string &name : present)
        added_cb(name.c_str(), client_data);
    if (discovery_done_cb)
        discovery_done_cb(client_data);
    return 0;
}

int usb_host_read_event(struct usb_host_context *context)
{
    if (!context)
        return -1;
    std::deque<std::pair<bool, std::string>> events;
    if (context->usb) {
        // A zero timeout makes libusb handle what is ready and return without waiting; onHotplug
        // fills pending during this call.
        timeval zero {};
        libusb_handle_events_timeout_completed(context->usb, &zero, nullptr);
        events.swap(context->pending);
    } else {
        Script &s = script();
        std::lock_guard<std::mutex> guard(s.lock);
        uint64_t drained = 0;
        (void)!::read(s.fd, &drained, sizeof drained);
        // Taking the whole queue lets the callbacks run unlocked. A device scripted meanwhile is
        // queued afresh and wakes the descriptor for the next call.
        events.swap(s.events);
    }
    for (const auto &event : events) {
        if (event.first && context->added)
            context->added(event.second.c_str(), context->client);
        else if (!event.first && context->removed)
            context->removed(event.second.c_str(), context->client);
    }
    return 0;
}

struct usb_device *usb_device_open(const char *dev_name)
{
    if (!dev_name)
        return nullptr;
    Script &s = script();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // With the script on, every path in this block returns, so an unlisted name gives null and
        // never falls through to libusb.
        if (s.enabled) {
            for (size_t i = 0; i < s.devices.size(); ++i) {
                UsbScriptDevice &d = s.devices[i];
                if (s.names[i] != dev_name)
                    continue;
                // With openFailures at 2, the first two opens return null and the third succeeds.
                if (d.openFailures > 0) {
                    --d.openFailures;
                    PlatformCallLog("usb_device_open %s -> null", dev_name);
                    return nullptr;
                }
                auto *device = new usb_device;
                device->name = dev_name;
                device->descriptor.bLength = USB_DT_DEVICE_SIZE;
                device->descriptor.bDescriptorType = USB_DT_DEVICE;
                device->descriptor.bDeviceClass = d.deviceClass;
                device->descriptor.idVendor = d.vendorId;
                device->descriptor.idProduct = d.productId;
                device->aoaVersion = d.aoaVersion;
                PlatformCallLog("usb_device_open %s", dev_name);
                return device;
            }
            PlatformCallLog("usb_device_open %s -> null", dev_name);
            return nullptr;
        }
    }

    unsigned bus = 0;
    unsigned address = 0;
    // %u reads "001" as 1, which matches the plain numbers libusb reports.
    if (std::sscanf(dev_name, "/dev/bus/usb/%u/%u", &bus, &address) != 2)
        return nullptr;
    libusb_context *usb = nullptr;
    if (libusb_init(&usb) != 0)
        return nullptr;
    usb_device *result = nullptr;
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(usb, &list);
    for (ssize_t i = 0; i < count && !result; ++i) {
        if (libusb_get_bus_number(list[i]) != bus || libusb_get_device_address(list[i]) != address)
            continue;
        libusb_device_descriptor descriptor {};
        libusb_device_handle *handle = nullptr;
        // If either call fails, result stays null and the function ends up returning null.
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0
            && libusb_open(list[i], &handle) == 0) {
            result = new usb_device;
            result->name = dev_name;
            result->handle = handle;
            fillDescriptor(result->descriptor, descriptor);
        }
    }
    libusb_free_device_list(list, 1);
    // The context stays alive with the open handle; freed at process end.
    if (!result)
        libusb_exit(usb);
    return result;
}

void usb_device_close(struct usb_device *device)
{
    if (!device)
        return;
    if (device->handle)
        libusb_close(device->handle);
    else
        PlatformCallLog("usb_device_close %s", device->name.c_str());
    delete device;
}

uint16_t usb_device_get_vendor_id(struct usb_device *device)
{
    return device ? device->descriptor.idVendor : 0;
}

uint16_t usb_device_get_product_id(struct usb_device *device)
{
    return device ? device->descriptor.idProduct : 0;
}

// The pointer leads into device itself, so it is valid only until usb_device_close.
const struct usb_device_descriptor *usb_device_get_device_descriptor(struct usb_device *device)
{
    return device ? &device->descriptor : nullptr;
}

int usb_device_control_transfer(struct usb_device *device, int requestType, int request, int value,
                                int index, void *buffer, int length, unsigned int timeout)
{
    if (!device)
        return -1;
    // libusb's result is passed on as it is: the byte count or one of its negative error codes, so
    // test for any negative value.
    if (device->handle) {
        return libusb_control_transfer(device->handle, uint8_t(requestType), uint8_t(request),
                                       uint16_t(value), uint16_t(index),
                                       static_cast<unsigned char *>(buffer), uint16_t(length),
                                       timeout);
    }
    // Logged before the check below, so refused requests show up as well.
    PlatformCallLog("usb_device_control_transfer %s 0x%02x %d %d %d %d %u", device->name.c_str(),
                    requestType, request, value, index, length, timeout);
    // Scripted: answers the accessory GET_PROTOCOL request only.
    if (requestType != 0xC0 || request != 51 || length < 2 || device->aoaVersion < 0)
        return -1;
    // Low byte first: version 2 is answered as 02 00, and the return value counts these two bytes.
    auto *bytes = static_cast<unsigned char *>(buffer);
    bytes[0] = uint8_t(device->aoaVersion & 0xFF);
    bytes[1] = uint8_t(device->aoaVersion >> 8);
    return 2;
}
