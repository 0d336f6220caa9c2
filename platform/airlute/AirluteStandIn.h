#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The driving side of the sender stand-in, for tests. Unscripted, the
// sender reports ready 1 s after it is made, discovery finds the two made-up
// receivers below (one after 1 s, both from 2 s on, every second), and a
// connect to one of their addresses is reported 3 s later. Once enabled,
// nothing happens by itself: the signals come only from the emit calls.
// Every call into the library is recorded in memory and appended to
// <root>/tmp/platform-calls.log, e.g.
//   "Airlute getInstance 1 -> sender"
//   "Airlute connectDevice 00:1A:7D:DA:71:11"
namespace AirluteStandIn {

struct Call {
    QString name;             // "getInstance", "startDiscovery", "stopDiscovery",
                              // "connectDevice", "disconnectDevice"
    QStringList arguments;    // getInstance: the type; connectDevice: the address
};

void enable();

QList<Call> calls();
void clearCalls();

// Emit the sender's signals as the module does; false while no sender has
// been made.
bool emitInited(const QString &name);
bool emitConnected(const QString &name, const QString &address);
bool emitDisconnect();
bool emitScanList(const QStringList &devices);

// A scan entry as the library builds it.
QString entry(const QString &name, const QString &address);
// The receivers the unscripted sender finds, as scan entries.
QStringList demoReceivers();

} // namespace AirluteStandIn
