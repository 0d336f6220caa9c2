/*
 * Shows in one label what the plugin is sent: group, command and hex data of a valid frame, "bad
 * frame" for an invalid one, or the text of a notify event. The plugin takes its app id from the
 * Zov events that arrive before it has a window, and createMainWindow() passes that id on.
 */
#include "ExamplePlugin.h"

#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QLabel>

ExampleWindow::ExampleWindow(unsigned appId)
    : ZovMainWindow(appId)
    , m_label(new QLabel(this))
{
    m_label->setObjectName(QStringLiteral("exampleLabel"));
    setCentralWidget(m_label);
}

void ExampleWindow::onRecvProtocol(const QByteArray &bytes)
{
    const ZovFrameView frame(bytes);
    if (!frame.isValid()) {
        m_label->setText(QStringLiteral("bad frame"));
        return;
    }
    m_label->setText(QStringLiteral("group %1 command %2 data %3")
                             .arg(frame.group())
                             .arg(frame.command())
                             .arg(QString::fromLatin1(frame.data().toHex())));
}

void ExampleWindow::zovAppNotify(ZovEvent *event)
{
    m_label->setText(event->getStringParams());
}

ZovMainWindow *ExamplePlugin::createMainWindow()
{
    return new ExampleWindow(m_appId);
}

void ExamplePlugin::customEvent(QEvent *event)
{
    // The window belongs to the app id the first event was addressed to.
    if (event && ZovEvent::isZovEventType(event->type()) && !getMainWindow())
        m_appId = static_cast<ZovEvent *>(event)->getTargetApp();
    // Comes after the assignment, because a window created from here on reads m_appId.
    ZovPlugin::customEvent(event);
}

ZOV_PLUGIN_EXPORT ZovPlugin *create() { return new ExamplePlugin; }
ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *p) { delete p; }
