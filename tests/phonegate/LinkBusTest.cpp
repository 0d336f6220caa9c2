/*
 * Reads what the fake services wrote to calls.log and steers them over the session bus. The
 * queries parse the log afresh on each call, so they show what had been written by then. Commands
 * go to the fakes' control interface as blocking calls. clear() saves the logged pids in s_allPids
 * before it removes the log, and killAll() and runningProcesses() depend on that list to find
 * processes whose start record is gone.
 */
#include "LinkBusTest.h"

#include "ZovTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace LinkBus {

const QStringList kServices = {
    QStringLiteral("com.vyrnetic.carplay"), QStringLiteral("com.zovrena.carlife"),
    QStringLiteral("com.vyrnetic.auto"),    QStringLiteral("com.vyrnetic.eclink"),
    QStringLiteral("com.zovrena.mirror"),   QStringLiteral("com.zovrena.airplay"),
};

namespace {

QString dataDir()
{
    return ZovTest::root() + QStringLiteral("/linkbus");
}

QList<QJsonObject> records()
{
    QList<QJsonObject> list;
    QFile file(dataDir() + QStringLiteral("/calls.log"));
    // No log yet means that nothing was recorded, which counts as an empty list, not as an error.
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Each record ends in a newline, so the split leaves an empty last piece: two records give
        // three pieces.
        if (!line.isEmpty())
            list.append(QJsonDocument::fromJson(line).object());
    }
    return list;
}

bool control(const QString &service, const QString &member, const QVariantList &args)
{
    // A call to an activatable name could start the service, so a name without an owner is refused
    // here, and auto-start is switched off below for a service that leaves in between.
    if (!isRunning(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/"),
            QStringLiteral("org.zovtest.FakeLink"), member);
    call.setArguments(args);
    call.setAutoStartService(false);
    // Blocks until the fake answers. For Quit a reply only means that the exit is queued; the
    // process may still be there.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The fake's pid, if that process still runs fake-link-service.
bool isFakeProcess(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // The pid may have been given to another program since, so the command line has to match too.
    if (!cmdline.readAll().contains("fake-link-service"))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        // The state letter stands two characters after the last ')': in "123 (fake) Z" that is
        // index 9 + 2 = 11. The last one is taken because the process name may hold brackets
        // itself. A zombie counts as gone.
        if (close > 0 && text.mid(close + 2, 1) == "Z")
            return false;
    }
    return true;
}

QList<qint64> startedPids()
{
    QList<qint64> pids;
    for (const QJsonObject &record : records()) {
        if (record.value(QStringLiteral("event")).toString() == QLatin1String("start"))
            pids.append(qint64(record.value(QStringLiteral("pid")).toDouble()));
    }
    return pids;
}

QList<qint64> s_allPids;   // every fake seen, across clear()

} // namespace

QList<QJsonObject> calls()
{
    QList<QJsonObject> list;
    for (const QJsonObject &record : records()) {
        if (record.value(QStringLiteral("event")).toString() == QLatin1String("call"))
            list.append(record);
    }
    return list;
}

QList<QJsonObject> calls(const QString &service)
{
    QList<QJsonObject> list;
    for (const QJsonObject &record : calls()) {
        if (record.value(QStringLiteral("service")).toString() == service)
            list.append(record);
    }
    return list;
}

int starts(const QString &service)
{
    int n = 0;
    for (const QJsonObject &record : records()) {
        if (record.value(QStringLiteral("event")).toString() == QLatin1String("start")
                && record.value(QStringLiteral("service")).toString() == service)
            ++n;
    }
    return n;
}

int starts()
{
    int n = 0;
    for (const QString &service : kServices)
        n += starts(service);
    return n;
}

void clear()
{
    for (qint64 pid : startedPids()) {
        if (!s_allPids.contains(pid))
            s_allPids.append(pid);
    }
    QFile::remove(dataDir() + QStringLiteral("/calls.log"));
}

bool isRunning(const QString &service)
{
    // Without a bus connection there is no interface object, and the service counts as not
    // running.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(service).value();
}

bool waitRunning(const QString &service, bool running)
{
    // 200 rounds of 50 ms give up after about ten seconds.
    for (int i = 0; i < 200; ++i) {
        if (isRunning(service) == running)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool emitSignal(const QString &service, const QString &path, const QString &interface,
                const QString &member, const QVariantList &args)
{
    // The fake takes the first three arguments as the signal's address and sends the rest on with
    // their types unchanged.
    return control(service, QStringLiteral("Emit"),
                   QVariantList { path, interface, member } + args);
}

bool setReplyError(const QString &service, const QString &name, const QString &message)
{
    return control(service, QStringLiteral("SetReplyError"), { name, message });
}

bool quit(const QString &service)
{
    return control(service, QStringLiteral("Quit"), {});
}

int runningProcesses()
{
    // Collects the latest pids, but also deletes the log: calls() and starts() are empty after
    // this.
    clear();
    int n = 0;
    for (qint64 pid : qAsConst(s_allPids)) {
        if (isFakeProcess(pid))
            ++n;
    }
    return n;
}

bool killAll()
{
    // The result is ignored, since quit() returns false for a service that is not running.
    for (const QString &service : kServices)
        quit(service);
    clear();
    for (int i = 0; i < 200; ++i) {
        bool left = false;
        for (qint64 pid : qAsConst(s_allPids)) {
            if (!isFakeProcess(pid))
                continue;
            left = true;
            if (i >= 20)   // did not leave on its own within a second
                ::kill(pid_t(pid), SIGKILL);
        }
        // A process and its bus name need not vanish at the same moment, so both must be gone
        // before the next test starts.
        bool named = false;
        for (const QString &service : kServices)
            named = named || isRunning(service);
        if (!left && !named)
            return true;
        QTest::qWait(50);
    }
    return runningProcesses() == 0;
}

} // namespace LinkBus
