#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>

#include <stdexcept>

// The name of the stub library this copy of the code was linked into.
extern "C" const char zovStubPluginName[];

namespace {

QString pluginName()
{
    return QString::fromLatin1(zovStubPluginName);
}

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
        auto *label = new QLabel(QStringLiteral("%1 (app %2)").arg(pluginName()).arg(appId), this);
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
    StubPlugin() { logLine(pluginName() + QStringLiteral(" create")); }

    ZovMainWindow *createMainWindow() override { return new StubWindow(m_appId); }

    void customEvent(QEvent *event) override
    {
        if (!event || !ZovEvent::isZovEventType(event->type()))
            return;
        auto *e = static_cast<ZovEvent *>(event);
        logLine(pluginName() + QStringLiteral(" event %1 %2 %3 %4 %5 %6")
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
        pageCommand(e->getStringParams());
        ZovPlugin::customEvent(event);
    }

private:
    // A settings page of the stub's own, as the car-setting adapters add
    // theirs (51015 to app 8): "attach-page <name> <title>" attaches a
    // layout with a label, "retitle-page <name> <title>" renames it,
    // "detach-page <name>" detaches it, "delete-page <name>" deletes the
    // layout without a word.
    void pageCommand(const QString &command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2 || !words.first().endsWith(QLatin1String("-page")))
            return;
        const QString name = words.at(1);
        const QString title = words.mid(2).join(QLatin1Char(' '));
        quint64 action;
        QLayout *layout = nullptr;
        if (words.first() == QLatin1String("attach-page")) {
            auto *box = new QVBoxLayout;
            auto *label = new QLabel(QStringLiteral("%1 page %2").arg(pluginName(), name));
            label->setObjectName(QStringLiteral("stubPageLabel"));
            box->addWidget(label);
            box->addStretch();
            m_pages.insert(name, box);
            layout = box;
            action = 1;
        } else if (words.first() == QLatin1String("retitle-page")) {
            action = 2;
        } else if (words.first() == QLatin1String("detach-page")) {
            action = 0;
        } else if (words.first() == QLatin1String("delete-page")) {
            delete m_pages.take(name).data();
            return;
        } else {
            return;
        }
        ZovEvent item(m_appId ? m_appId : APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SETTING_ITEM);
        item.setParams(action, quint64(quintptr(layout)));
        item.setVariantParam(QStringList{ name, title });
        ZovApplication::instance()->dispatchZovEvent(&item);
    }

    unsigned m_appId = 0;
    QMap<QString, QPointer<QLayout>> m_pages;
};

} // namespace

// Each stub library's own create() (generated with its name) makes one.
ZovPlugin *zovStubPluginNew()
{
    return new StubPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
