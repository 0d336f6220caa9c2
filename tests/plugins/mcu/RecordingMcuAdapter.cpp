/*
 * Appends one line to the shared event log for each call made on the test MCU adapter: the
 * overrides turn their arguments into text, and logLine adds the prefix and, off the GUI thread,
 * the thread mark before it writes.
 */
#include "RecordingMcuAdapter.h"

#include "ZovEvent.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

void logLine(const QString &line)
{
    QString text = QStringLiteral("MCUAdapter ") + line;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        text += QStringLiteral(" thread=other");
    // Opened for appending and closed again for each line, so an entry is in the file before the
    // logged call returns and stands after whatever was written earlier.
    QFile file(ZovPath(QStringLiteral("/stub-events.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text.toUtf8() + '\n');
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

int RecordingMcuAdapter::constructed = 0;

MCUAdapter *createTestMcuAdapter()
{
    return new RecordingMcuAdapter;
}

RecordingMcuAdapter::RecordingMcuAdapter()
{
    ++constructed;
    logLine(QStringLiteral("create"));
}

void RecordingMcuAdapter::showApp(unsigned appId)
{
    logLine(QStringLiteral("showApp %1").arg(appId));
}

void RecordingMcuAdapter::translateApp()
{
    logLine(QStringLiteral("translateApp"));
}

void RecordingMcuAdapter::zovAppStateChange(quint64 states, quint64 changed)
{
    // Both masks are hex without padding: states 5 and changed 4 give "zovAppStateChange 0x5 0x4".
    logLine(QStringLiteral("zovAppStateChange 0x%1 0x%2").arg(states, 0, 16).arg(changed, 0, 16));
}

void RecordingMcuAdapter::zovAppNotify(ZovEvent *event)
{
    logLine(QStringLiteral("zovAppNotify 0x%1 %2").arg(event->getParam(), 0, 16).arg(event->getParam2()));
}

void RecordingMcuAdapter::onRecvMcuProtocol(const QByteArray &frame)
{
    logLine(QStringLiteral("onRecvMcuProtocol ") + hex(frame));
}

void RecordingMcuAdapter::onRecvAppProtocol(const QByteArray &frame)
{
    logLine(QStringLiteral("onRecvAppProtocol ") + hex(frame));
}

void RecordingMcuAdapter::onInited()
{
    logLine(QStringLiteral("onInited"));
}
