#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Helpers for tests of the link client on the private session bus, where
// fake-link-service is activatable under the six link service names; it
// records what reaches it in <root>/linkbus/calls.log.
namespace LinkBus {

extern const QStringList kServices;

QList<QJsonObject> calls();                          // every method call, oldest first
QList<QJsonObject> calls(const QString &service);
int starts(const QString &service);                  // processes started for the name
int starts();
void clear();                                        // forget recorded calls and starts

bool isRunning(const QString &service);
bool waitRunning(const QString &service, bool running);

// Control of a running fake (never starts one).
bool emitSignal(const QString &service, const QString &path, const QString &interface,
                const QString &member, const QVariantList &args);
bool setReplyError(const QString &service, const QString &name, const QString &message);
bool quit(const QString &service);

// Ends every fake service process this test started; true when none is left.
bool killAll();
int runningProcesses();

} // namespace LinkBus
