/*
 * Appends one line to a log file in the test root for each call made on the adapter, so a test can
 * check which calls came and in what order. A frame is logged first; if it has the one layout
 * known here, it is then decoded and handed to the key manager as a raw key.
 */
#include "RecordingAdapter.h"

#include "KanvioKeyManager.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"

#include <QFile>

namespace {

// The file is opened anew for each line, so a test can read or empty it between calls. If the open
// fails, the line is dropped.
void logLine(const QString &line)
{
    QFile file(ZovPath(QStringLiteral("/stub-events.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write("KanvioAdapter " + line.toUtf8() + '\n');
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

int RecordingAdapter::constructed = 0;

KanvioAdapter *createTestKanvioAdapter()
{
    return new RecordingAdapter;
}

RecordingAdapter::RecordingAdapter()
{
    ++constructed;
    logLine(QStringLiteral("create"));
}

void RecordingAdapter::showApp(unsigned appId)
{
    logLine(QStringLiteral("showApp %1").arg(appId));
}

void RecordingAdapter::translateApp()
{
    logLine(QStringLiteral("translateApp"));
}

void RecordingAdapter::zovAppStateChange(quint64 states, quint64 changed)
{
    logLine(QStringLiteral("zovAppStateChange 0x%1 0x%2").arg(states, 0, 16).arg(changed, 0, 16));
}

void RecordingAdapter::zovAppNotify(ZovEvent *event)
{
    logLine(QStringLiteral("zovAppNotify 0x%1 %2").arg(event->getParam(), 0, 16).arg(event->getParam2()));
}

void RecordingAdapter::onRecvMcuProtocol(const QByteArray &frame)
{
    logLine(QStringLiteral("onRecvMcuProtocol ") + hex(frame));
    // A key frame is 7 bytes of framing around 11 of data. The size is tested first, so at(2) and
    // at(3) stay in range.
    if (frame.size() != 7 + 11 || quint8(frame.at(2)) != 0x20 || quint8(frame.at(3)) != 0x01)
        return;
    // Read as unsigned, most significant byte first: default key bytes 01 00 00 13 give
    // 0x01000013, Qt::Key_Up.
    const auto *d = reinterpret_cast<const quint8 *>(frame.constData()) + 5;
    KanvioKeyManager::instance()->simulateKey(
            d[0], quint16((d[1] << 8) | d[2]), quint16((d[3] << 8) | d[4]),
            (quint32(d[5]) << 24) | (quint32(d[6]) << 16) | (quint32(d[7]) << 8) | d[8], d[9] != 0,
            d[10] != 0);
}

void RecordingAdapter::onRecvAppProtocol(const QByteArray &bytes)
{
    logLine(QStringLiteral("onRecvAppProtocol ") + hex(bytes));
}

void RecordingAdapter::onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat)
{
    logLine(QStringLiteral("onKeyEvent 0x%1 %2 %3").arg(keyCode, 0, 16).arg(int(isPress)).arg(int(isAutoRepeat)));
}

void RecordingAdapter::onInited()
{
    logLine(QStringLiteral("onInited"));
}
