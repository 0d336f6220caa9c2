#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <string>

#include <pthread.h>

// Watches the head unit's USB port for phones (kernel uevents) and switches
// the port's controller between host (otg) and peripheral mode.
class UsbManager : public QObject
{
    Q_OBJECT

public:
    // online 1/0, kind 1 Android or other / 2 Apple, vendor id, owner
    typedef void (*Callback)(int online, int kind, int vendorId, void *owner);

    explicit UsbManager(QObject *parent = nullptr);
    ~UsbManager() override;

    bool startMonitor();
    void setCallback(Callback callback, void *owner);
    void setDevicePath(const char *path);

    void switchToOtg();
    void switchToPeripheral();

    // One uevent text (action@devpath, then KEY=value lines).
    void parse_usb_info(const char *message, int length);

    // The monitor reads uevents from this descriptor instead of a netlink
    // socket of its own (tests hand in one end of a socket pair).
    void setUeventSource(int fd) { m_sourceFd = fd; }

    bool inserted() const { return m_bInserted; }
    std::string devicePath() const;

private:
    static void *monitorEntry(void *self);
    void monitorLoop();
    bool controllerMatches(const std::string &text) const;
    void reportInsert(int kind, int vendorId);

    void *m_owner = nullptr;
    std::atomic<bool> m_bReported{false};
    std::atomic<Callback> m_callback{nullptr};
    int m_carplay_usb_idx = 0;
    uint16_t m_vendorId = 0;
    uint16_t m_productId = 0;
    char m_devicePath[1024];
    std::atomic<bool> m_bInserted{false};
    char m_controllerPath[4096];
    char m_givenPath[4098];

    int m_sourceFd = -1;
    pthread_t m_thread;
    bool m_threadStarted = false;
    std::atomic<bool> m_stop{false};

    Q_DISABLE_COPY(UsbManager)
};

// One-shot search of the controller for a phone: 2 Apple, 1 Android or
// other, 0 none, -1 error or the excluded device. The path receives the
// device's link target (when given, up to pathSize bytes).
int find_device(int index, int *vendorId, char *path, size_t pathSize);
// Phone check on the controller of the accessory record.
bool findPhone(int *kind, int *vendorId, char *path, size_t pathSize);
// Switches the controller of the accessory record to host mode.
void switchUsbToOtg();
