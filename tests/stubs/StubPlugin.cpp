#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <stdexcept>

namespace {

void logLine(const QString &line)
{
    QFile file(ZovPath(QStringLiteral("/stub-events.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// " bytes=<hex>" and " variant=<type>:<text>" when the event carries more
// than the default (no bytes, int 0); " thread=other" when it arrived off
// the GUI thread.
QString extras(const ZovEvent &e)
{
    QString text;
    if (!e.getByteArrayParam().isEmpty())
        text += QStringLiteral(" bytes=") + QString::fromLatin1(e.getByteArrayParam().toHex());
    const QVariant v = e.getVariantParam();
    if (!(v.userType() == QMetaType::Int && v.toInt() == 0))
        text += QStringLiteral(" variant=%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        text += QStringLiteral(" thread=other");
    return text;
}

// A window with nothing on it, for the app the first event was addressed to.
class StubWindow : public ZovMainWindow
{
public:
    explicit StubWindow(unsigned appId) : ZovMainWindow(appId)
    {
        auto *label = new QLabel(QStringLiteral(STUB_PLUGIN_NAME " (app %1)").arg(appId), this);
        label->setObjectName(QStringLiteral("stubLabel"));
        label->setAlignment(Qt::AlignCenter);
        setCentralWidget(label);
        if (appId == APP_ID_LAUNCHER)
            ZovApplication::instance()->setMainWindow(this);
    }

    void onLoadUiSkin() override {}
    void onHomeEvent() override {}
    void onBackEvent() override {}
};

class StubPlugin : public ZovPlugin
{
public:
    StubPlugin() { logLine(QStringLiteral(STUB_PLUGIN_NAME " create")); }

    ZovMainWindow *createMainWindow() override { return new StubWindow(m_appId); }

    void customEvent(QEvent *event) override
    {
        if (!event || !ZovEvent::isZovEventType(event->type()))
            return;
        auto *e = static_cast<ZovEvent *>(event);
        logLine(QStringLiteral(STUB_PLUGIN_NAME " event %1 %2 %3 %4 %5 %6")
                        .arg(int(e->type()))
                        .arg(e->getSourceApp())
                        .arg(e->getTargetApp())
                        .arg(e->getParam())
                        .arg(e->getParam2())
                        .arg(e->getStringParams()) + extras(*e));
        if (e->getStringParams() == QLatin1String("throw"))
            throw std::runtime_error("stub plugin asked to throw");
        if (!getMainWindow())
            m_appId = e->getTargetApp();
        ZovPlugin::customEvent(event);
    }

private:
    unsigned m_appId = 0;
};

} // namespace

#ifndef STUB_NO_CREATE
ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
#ifdef STUB_NULL_CREATE
    return nullptr;
#else
    return new StubPlugin;
#endif
}
#endif

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
