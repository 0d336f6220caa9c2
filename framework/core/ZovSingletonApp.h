#pragma once

#include <QCoreApplication>
#include <QLocalServer>
#include <QString>

class QLocalSocket;

// Single-instance guard of a process without a user interface: the first
// process listens on a local socket under the name, later ones find it there.
class ZovSingletonApp : public QCoreApplication
{
    Q_OBJECT

public:
    ZovSingletonApp(const char *name, int &argc, char **argv);
    ~ZovSingletonApp() override;

    bool isRunning();

signals:
    void newConnection(QLocalSocket *socket);

public slots:
    void onNewConnection();

private:
    QString m_serverName;
    QLocalServer m_server;

    Q_DISABLE_COPY(ZovSingletonApp)
};
