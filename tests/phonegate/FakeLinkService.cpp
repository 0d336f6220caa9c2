// A stand-in for any of the phone-link services, for tests and the demo on a
// private session bus:  fake-link-service <bus name>
//
// It owns the bus name, answers every method call on every object path with
// an empty reply (or the error set through the control interface) and appends
// one JSON line per call to $ZOV_ROOT/linkbus/calls.log. Its own control
// interface "org.zovtest.FakeLink" on path "/" offers:
//   Emit(s path, s interface, s member, ...)  sends that signal with the rest
//                                              of the arguments as they came
//   SetReplyError(s name, s message)           error replies from now on
//                                              (empty name: normal replies)
//   Quit()                                     leaves the bus and exits
// When $ZOV_ROOT/linkbus/fail-start exists it exits at once with status 1.
// It also exits when the bus goes away.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kControlInterface = QStringLiteral("org.zovtest.FakeLink");

QString dataDir()
{
    return QString::fromLocal8Bit(qgetenv("ZOV_ROOT")) + QStringLiteral("/linkbus");
}

void appendRecord(const QJsonObject &record)
{
    QFile file(dataDir() + QStringLiteral("/calls.log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
}

QJsonValue toJson(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toDouble();
    default:
        return value.toString();
    }
}

class FakeLinkObject : public QDBusVirtualObject
{
public:
    explicit FakeLinkObject(const QString &name)
        : m_name(name)
    {
    }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.interface() == kControlInterface)
            return handleControl(message, connection);

        QJsonArray args;
        for (const QVariant &arg : message.arguments())
            args.append(toJson(arg));
        appendRecord({ { QStringLiteral("event"), QStringLiteral("call") },
                       { QStringLiteral("service"), m_name },
                       { QStringLiteral("path"), message.path() },
                       { QStringLiteral("interface"), message.interface() },
                       { QStringLiteral("member"), message.member() },
                       { QStringLiteral("signature"), message.signature() },
                       { QStringLiteral("args"), args } });
        if (m_errorName.isEmpty())
            connection.send(message.createReply());
        else
            connection.send(message.createErrorReply(m_errorName, m_errorMessage));
        return true;
    }

private:
    bool handleControl(const QDBusMessage &message, const QDBusConnection &connection)
    {
        const QVariantList args = message.arguments();
        if (message.member() == QLatin1String("Emit") && args.size() >= 3) {
            QDBusMessage signal = QDBusMessage::createSignal(args.at(0).toString(),
                    args.at(1).toString(), args.at(2).toString());
            signal.setArguments(args.mid(3));
            connection.send(signal);
        } else if (message.member() == QLatin1String("SetReplyError") && args.size() == 2) {
            m_errorName = args.at(0).toString();
            m_errorMessage = args.at(1).toString();
        } else if (message.member() == QLatin1String("Quit")) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        } else {
            return false;
        }
        connection.send(message.createReply());
        return true;
    }

    const QString m_name;
    QString m_errorName;
    QString m_errorMessage;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dataDir());
    appendRecord({ { QStringLiteral("event"), QStringLiteral("start") },
                   { QStringLiteral("service"), name },
                   { QStringLiteral("pid"), double(getpid()) } });
    if (QFile::exists(dataDir() + QStringLiteral("/fail-start")))
        return 1;

    QFile pidFile(dataDir() + QStringLiteral("/%1.pid").arg(name));
    if (pidFile.open(QIODevice::WriteOnly))
        pidFile.write(QByteArray::number(getpid()));
    pidFile.close();

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeLinkObject object(name);
    if (!bus.registerVirtualObject(QStringLiteral("/"), &object, QDBusConnection::SubPath))
        return 1;
    if (!bus.registerService(name))
        return 1;

    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&app] {
        if (!QDBusConnection::sessionBus().isConnected())
            app.quit();
    });
    busCheck.start(200);

    const int rc = app.exec();
    bus.unregisterService(name);
    QFile::remove(pidFile.fileName());
    return rc;
}
