#pragma once

#include <QObject>

// Watches disks, USB devices and input devices and binds disks to slots.
class DiskDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DiskDeviceWatcher(QObject *parent = nullptr);
    ~DiskDeviceWatcher() override;

    void startWatcher();
    bool isWatching() const { return m_watching; }

signals:
    void diskDeviceStatusChange(int diskType, int diskStatus);
    void usbPhoneStatusChange(int usbType, int usbStatus, int phoneType);

private:
    bool m_watching = false;

    Q_DISABLE_COPY(DiskDeviceWatcher)
};
