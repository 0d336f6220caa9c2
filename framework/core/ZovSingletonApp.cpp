/*
 * Decides by a named local socket whether this process is the first. isRunning() tries to listen,
 * then to connect, and removes a socket nobody answers on before trying again. Once listening, it
 * passes incoming connections on as a signal.
 */
#include "ZovSingletonApp.h"

#include "ZovLogging.h"

#include <QDebug>
#include <QLocalSocket>

namespace {
int s_retries = 0;
}

ZovSingletonApp::ZovSingletonApp(const char *name, int &argc, char **argv)
    : QCoreApplication(argc, argv)
    , m_serverName(QString::fromUtf8(name))
{
}

ZovSingletonApp::~ZovSingletonApp()
{
    // Only a listening process removes the name, so a later one that exits leaves the first one's
    // socket alone.
    if (m_server.isListening()) {
        m_server.close();
        QLocalServer::removeServer(m_serverName);
    }
}

bool ZovSingletonApp::isRunning()
{
    for (;;) {
        if (m_server.listen(m_serverName)) {
            connect(&m_server, &QLocalServer::newConnection,
                    this, &ZovSingletonApp::onNewConnection, Qt::UniqueConnection);
            return false;
        }
        const QString listenError = m_server.errorString();

        QLocalSocket socket;
        socket.connectToServer(m_serverName, QIODevice::ReadWrite);
        if (socket.waitForConnected(1000)) {
            qDebug() << "ZovHubApplication is running:" << m_serverName;
            return true;
        }

        // A socket left behind by a process that died: remove it and retry.
        if (s_retries <= 2) {
            // The count allows three removals per process; after that the loop ends with false
            // although nothing is listening.
            ++s_retries;
            QLocalServer::removeServer(m_serverName);
            continue;
        }
        ++s_retries;
        qCWarning(lcZovApp) << "single instance: cannot listen as" << m_serverName << ":" << listenError;
        return false;
    }
}

void ZovSingletonApp::onNewConnection()
{
    emit newConnection(m_server.nextPendingConnection());
}
