#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Scripted behaviour of the Wi-Fi manager stand-in, for tests. Unscripted, a
// started network connects 100 ms later by itself. Once enabled, start and
// reset answer the scripted results and change nothing but the started
// flag; states come only from setState, and the addresses handed out in
// state 4 from setAddresses. Every call is recorded in memory, pass phrase
// included (the call log on disk never holds it).
namespace WIFIManagerScript {

struct Call {
    QString name;             // "startNetWork", "resetNetWorkConfig", "stopNetWork", "getNetIPAddress"
    QStringList arguments;    // start and reset: SSID, pass phrase, third text
};

void enable();
void disable();   // back to the unscripted behaviour
void setStartResult(int result);
void setResetResult(int result);
void setAddresses(const QString &first, const QString &second);
// Every manager of the process takes the state and reports a change.
void setState(unsigned state);

QList<Call> calls();
void clearCalls();

} // namespace WIFIManagerScript
