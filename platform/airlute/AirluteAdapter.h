#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// The product's Bluetooth audio sender module (the product value
// "AirluteType"); 0 means the product has none. Callers pass the product
// value as it is, whatever number it holds: the type takes every int.
enum AirluteType : int {
    AIRLUTE_TYPE_NONE = 0,
    AIRLUTE_TYPE_SENDER = 1
};

// Joins a discovered device's name and address in the entries of
// scanedDevListUpdate: name, separator, address.
inline QChar airluteDeviceSeparator()
{
    return QChar(0x00FF);
}

// The Bluetooth audio sender: sends the unit's audio to one Bluetooth audio
// receiver (headphones, a speaker). The library keeps one sender object for
// the process; callers never delete it. All calls and signals on the GUI
// thread; every operation returns at once and reports through the signals.
class AirluteAdapter : public QObject
{
    Q_OBJECT

public:
    // The sender of that module type, made on first use; null for a type
    // the library does not drive (0 among them).
    static AirluteAdapter *getInstance(AirluteType type);

    // Looks for receivers around; finds come in repeated scanedDevListUpdate
    // lists, which may repeat earlier entries, until stopDiscovery.
    void startDiscovery();
    void stopDiscovery();
    // Asks for a connection to the receiver with that address; success is
    // reported by audioDevConnected, a failure not at all.
    void connectDevice(const QString &address);
    // Drops the connected receiver (or a pending attempt); audioDevDisconnect
    // follows when one was connected.
    void disconnectDevice();

signals:
    // The sender is ready; the name is the unit's own sender name.
    void bluetoothSenderInited(QString name);
    void audioDevConnected(QString name, QString address);
    void audioDevDisconnect();
    // Every device found since discovery started: name, separator, address.
    void scanedDevListUpdate(QStringList devices);

private:
    AirluteAdapter();
    ~AirluteAdapter() override;

    void onScanTick();

    QTimer *m_scanTimer = nullptr;
    int m_scanTicks = 0;
    unsigned m_generation = 0;   // pending connects older than this are void
    QString m_pendingAddress;
    QString m_connectedAddress;

    Q_DISABLE_COPY(AirluteAdapter)
};
