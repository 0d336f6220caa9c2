#pragma once

#include "Thread.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class IUsbTetheringCallbacks;

// iPhone over USB tethering: starts usbmuxd, takes the phone's IPv4 address
// from its "CarlifeHost" announcement on the tethering interface, follows the
// "/tmp/iphone_notify" marker of the iPhone tooling and restarts the USB
// network when the marker goes away. One instance serves every session;
// init and start are repeated for each link start, uninit ends a run.
class VyrIphoneUsbTethering : public QObject, public Thread
{
    Q_OBJECT

public:
    static VyrIphoneUsbTethering *instance();

    void setCallbacks(IUsbTetheringCallbacks *callbacks, void *userData);
    bool init();
    void uninit();

    // The interface the phone's announcement must arrive on; "eth0" on the unit.
    void setListenInterface(const std::string &name);

    static const char *const kInterface;   // the phone's network interface

    // How long udhcpc may wait for the phone's lease (30 s) before it is
    // stopped and the app is told to open all the same.
    static void setLeaseWait(int milliseconds);

    // The phone's announcement: one IPv4 UDP datagram, not a fragment, whose
    // payload ends with "CarlifeHost", from a unicast sender. Gives the
    // sender's address in network order.
    static bool parseAnnouncement(const uint8_t *packet, size_t length, uint32_t *source);

protected:
    void run() override;

private:
    VyrIphoneUsbTethering();
    void closeAll();
    bool handlePacket(int packetSocket, char *address, size_t addressSize);
    bool handleNotify(int inotifyFd, bool *marker);
    void reportAddress(char *address);
    void reportTrust(int state);
    void reportOpen(int state);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_addressReported{false};
    int m_quitSocket = -1;
    int m_inotifyFd = -1;
    int m_watch = -1;
    int m_packetSocket = -1;
    int m_spareFd = -1;
    IUsbTetheringCallbacks *m_callbacks = nullptr;
    void *m_userData = nullptr;
    std::string m_interface;
    mutable std::mutex m_lock;

    Q_DISABLE_COPY(VyrIphoneUsbTethering)
};
