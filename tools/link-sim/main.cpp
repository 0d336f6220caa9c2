// link-sim: plays the phone side of the HiCar and mirroring links on the
// session bus (DBUS_SESSION_BUS_ADDRESS: the demo's private bus).
//
//   link-sim --profile hicar|mirroring [--delay MS] [--stay] [--script FILE] [COMMAND...]
//
// What a phone-link service reports it emits through the running stand-in
// service (fake-link-service, control interface org.zovtest.FakeLink: the
// mirroring service com.zovrena.mirror, the AirPlay service
// com.zovrena.airplay). What happens inside the unit's process (a phone on
// USB or Bluetooth, the HiCar adapter's callbacks) it asks of the demo's
// phone library there (org.zovtest.DemoPhone, tests/fakes/DemoPhonePreload).
// Each command done is printed with the milliseconds since start:
//   [   1234] mirroring: status 2 4 (linked)
// COMMANDs come from the command line (after --delay, default 500 ms), from
// standard input one per line, or from a script file ("wait MS" pauses, "#"
// starts a comment). Both profiles:
//   phone android|iphone         a phone plugged into the unit's USB port
//   phone bluetooth              a phone connected over Bluetooth
//   phone out                    the USB phone unplugged, Bluetooth dropped
//   status NAME|N                a link status for the current link type:
//                                connecting (3), linked (4), failed (5),
//                                background (6), exit (7), removed (8),
//                                pulled (10), unsupported (255), or N 0..255
//   type N                       the link type of the statuses that follow
// mirroring: the statuses come from the mirroring service for types 2 (an
// Android phone on USB, the first) and 243 (Android over Wi-Fi), from the
// AirPlay service for 240 (an iPhone on USB) and 241 (iPhone over Wi-Fi);
// "phone android" and "phone iphone" also set the type to 2 and 240.
// hicar: the statuses come from the HiCar adapter for type 16 (the first) or
// 9, and also
//   code DIGITS                  the connect code the phone shows (1..16
//                                letters or digits; the unit shows six)
//   audio on|off                 the phone takes or gives back audio focus
// A service that does not run, or a HiCar adapter not yet started, is said
// on standard error; the unit starts them when it opens the link.

#include "LinkDefine.h"
#include "SimLine.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <stdio.h>

namespace {

const QString kPhoneService = QStringLiteral("org.zovtest.DemoPhone");
const QString kPhonePath = QStringLiteral("/org/zovtest/DemoPhone");

struct StatusName {
    const char *name;
    int status;
};

const StatusName kStatusNames[] = {
    { "connecting", LinkStatus::Starting },  { "linked", LinkStatus::Connected },
    { "failed", LinkStatus::Ended },         { "background", LinkStatus::Background },
    { "exit", LinkStatus::Exited },          { "removed", LinkStatus::Removed },
    { "pulled", LinkStatus::PulledOut },     { "unsupported", LinkStatus::Refused },
};

class LinkSim
{
public:
    LinkSim() { m_clock.start(); }

    bool setProfile(const QString &name)
    {
        if (name == QLatin1String("hicar")) {
            m_hiCar = true;
            m_type = LinkType::HiCar2;
            return true;
        }
        if (name == QLatin1String("mirroring")) {
            m_hiCar = false;
            m_type = LinkType::Mirror;
            return true;
        }
        return false;
    }

    bool run(const QString &text)
    {
        Sim::Command c(text);
        if (c.isEmpty())
            return true;
        if (c.verb == QLatin1String("phone") && c.words.size() == 1)
            return phone(c.words.at(0));
        if (c.verb == QLatin1String("status") && c.words.size() == 1) {
            const int status = statusOf(c);
            if (!c.ok)
                return false;
            sendStatus(status);
            return true;
        }
        if (c.verb == QLatin1String("type") && c.words.size() == 1) {
            const int type = c.number(c.words.at(0), 0, 255, 10);
            if (!c.ok || !typeAllowed(type))
                return false;
            m_type = type;
            say(QStringLiteral("type %1").arg(type));
            return true;
        }
        if (m_hiCar && c.verb == QLatin1String("code") && c.words.size() == 1) {
            static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z]{1,16}$"));
            if (!code.match(c.rest).hasMatch())
                return false;
            if (callPhone(QStringLiteral("HiCarConnectCode"), { c.rest }))
                say(QStringLiteral("code %1").arg(c.rest));
            return true;
        }
        if (m_hiCar && c.verb == QLatin1String("audio") && c.words.size() == 1
            && (c.words.at(0) == QLatin1String("on") || c.words.at(0) == QLatin1String("off"))) {
            const bool on = c.words.at(0) == QLatin1String("on");
            if (callPhone(QStringLiteral("HiCarAudio"), { on }))
                say(QStringLiteral("audio %1").arg(c.words.at(0)));
            return true;
        }
        return false;
    }

private:
    bool typeAllowed(int type) const
    {
        if (m_hiCar)
            return type == LinkType::HiCar || type == LinkType::HiCar2;
        return type == LinkType::Mirror || type == LinkType::Mirror2 || type == LinkType::AirPlay
               || type == LinkType::AirPlay2;
    }

    int statusOf(Sim::Command &c) const
    {
        for (const StatusName &n : kStatusNames) {
            if (c.words.at(0) == QLatin1String(n.name))
                return n.status;
        }
        return c.number(c.words.at(0), 0, 255, 10);
    }

    bool phone(const QString &what)
    {
        if (what == QLatin1String("android") || what == QLatin1String("iphone")) {
            const bool iPhone = what == QLatin1String("iphone");
            if (callPhone(QStringLiteral("UsbPhone"), { iPhone ? 1 : 2 })) {
                say(QStringLiteral("phone %1 on USB").arg(what));
                if (!m_hiCar)
                    m_type = iPhone ? LinkType::AirPlay : LinkType::Mirror;
            }
            return true;
        }
        if (what == QLatin1String("bluetooth")) {
            if (callPhone(QStringLiteral("BluetoothPhone"), { true }))
                say(QStringLiteral("phone on Bluetooth"));
            return true;
        }
        if (what == QLatin1String("out")) {
            if (callPhone(QStringLiteral("UsbPhone"), { 0 }) && callPhone(QStringLiteral("BluetoothPhone"), { false }))
                say(QStringLiteral("phone out"));
            return true;
        }
        return false;
    }

    QString statusText(int status) const
    {
        for (const StatusName &n : kStatusNames) {
            if (n.status == status)
                return QStringLiteral("%1 %2 (%3)").arg(m_type).arg(status).arg(QLatin1String(n.name));
        }
        return QStringLiteral("%1 %2").arg(m_type).arg(status);
    }

    void sendStatus(int status)
    {
        if (m_hiCar) {
            if (callPhone(QStringLiteral("HiCarLinkStatus"), { m_type, status }))
                say(QStringLiteral("status ") + statusText(status));
            return;
        }
        // The mirroring types on the mirroring service, the iPhone's on AirPlay.
        const bool airPlay = m_type == LinkType::AirPlay || m_type == LinkType::AirPlay2;
        const QString service = airPlay ? QStringLiteral("com.zovrena.airplay") : QStringLiteral("com.zovrena.mirror");
        const QString path = airPlay ? QStringLiteral("/com/zovrena/airplay") : QStringLiteral("/com/zovrena/mirror");
        const QString interface = airPlay ? QStringLiteral("Local.DbusServer.AirPlay")
                                          : QStringLiteral("Local.DbusServer.ZOVMirror");
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/"),
                                                           QStringLiteral("org.zovtest.FakeLink"), QStringLiteral("Emit"));
        call.setArguments({ path, interface, QStringLiteral("onLinkStatusChange"), m_type, status });
        if (send(call, QStringLiteral("%1 does not run: the unit starts it when it asks for the link").arg(service)))
            say(QStringLiteral("status ") + statusText(status));
    }

    bool callPhone(const QString &member, const QVariantList &args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kPhoneService, kPhonePath, kPhoneService, member);
        call.setArguments(args);
        return send(call, QStringLiteral("%1 is not on the bus: the unit runs without the demo's phone library")
                                  .arg(kPhoneService));
    }

    // Only to a running service: the phone side never starts one.
    bool send(QDBusMessage &call, const QString &notRunning)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            fprintf(stderr, "link-sim: no session bus\n");
            return false;
        }
        if (!bus.interface()->isServiceRegistered(call.service()).value()) {
            fprintf(stderr, "link-sim: %s\n", qPrintable(notRunning));
            return false;
        }
        call.setAutoStartService(false);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            fprintf(stderr, "link-sim: %s: %s\n", qPrintable(call.member()), qPrintable(reply.errorMessage()));
            return false;
        }
        return true;
    }

    void say(const QString &line) const
    {
        Sim::say(QString::asprintf("[%7lld] ", static_cast<long long>(m_clock.elapsed()))
                 + (m_hiCar ? QStringLiteral("hicar: ") : QStringLiteral("mirroring: ")) + line);
    }

    bool m_hiCar = false;
    int m_type = LinkType::Mirror;
    QElapsedTimer m_clock;
};

void usage()
{
    fprintf(stderr, "usage: link-sim --profile hicar|mirroring [--delay MS] [--stay] [--script FILE] [COMMAND...]\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LinkSim sim;
    bool profileGiven = false;
    Sim::Options options;
    const int exitCode = Sim::parseOptions(app.arguments().mid(1), "link-sim", usage, &options,
                                           [&](const QStringList &args, int &i) {
        if (args.at(i) != QLatin1String("--profile") || i + 1 >= args.size())
            return Sim::Arg::Unknown;
        if (!sim.setProfile(args.at(++i))) {
            fprintf(stderr, "link-sim: unknown profile %s\n", qPrintable(args.at(i)));
            usage();
            return Sim::Arg::Bad;
        }
        profileGiven = true;
        return Sim::Arg::Taken;
    });
    if (exitCode >= 0)
        return exitCode;
    if (!profileGiven) {
        usage();
        return 2;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        fprintf(stderr, "link-sim: no session bus (DBUS_SESSION_BUS_ADDRESS)\n");
        return 1;
    }
    // The demo's bus ends with the unit: so does the phone side.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&app] {
        if (!QDBusConnection::sessionBus().isConnected())
            app.quit();
    });
    busCheck.start(500);

    Sim::start(app, "link-sim", options.commands, options.stay, options.delay,
               [&sim](const QString &line) { return sim.run(line); });
    return app.exec();
}
