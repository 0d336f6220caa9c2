#pragma once

// Stand-in for the USB host library the unit's main program uses to follow
// USB devices on the host ports. On a desktop it reports the machine's own
// devices through libusb hot-plug; usbhost_script_enable() (UsbHostScript.h)
// switches the process to a scripted device table for tests and the demo.

#include <linux/usb/ch9.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct usb_host_context;
struct usb_device;

// Return 0 to keep watching.
typedef int (*usb_device_added_cb)(const char *dev_name, void *client_data);
typedef int (*usb_device_removed_cb)(const char *dev_name, void *client_data);
typedef int (*usb_discovery_done_cb)(void *client_data);

struct usb_host_context *usb_host_init(void);
void usb_host_cleanup(struct usb_host_context *context);
int usb_host_get_fd(struct usb_host_context *context);
// Reports every present device through added_cb, then discovery_done_cb.
int usb_host_load(struct usb_host_context *context, usb_device_added_cb added_cb,
                  usb_device_removed_cb removed_cb, usb_discovery_done_cb discovery_done_cb,
                  void *client_data);
// Reads the pending hot-plug events and calls the callbacks.
int usb_host_read_event(struct usb_host_context *context);

// dev_name: "/dev/bus/usb/BBB/DDD". Null on failure.
struct usb_device *usb_device_open(const char *dev_name);
void usb_device_close(struct usb_device *device);
uint16_t usb_device_get_vendor_id(struct usb_device *device);
uint16_t usb_device_get_product_id(struct usb_device *device);
const struct usb_device_descriptor *usb_device_get_device_descriptor(struct usb_device *device);
// Bytes transferred, or -1.
int usb_device_control_transfer(struct usb_device *device, int requestType, int request, int value,
                                int index, void *buffer, int length, unsigned int timeout);

#ifdef __cplusplus
}
#endif
