/*
 * Routes application events to plugin libraries that are opened when an event first needs them. An
 * event posted to the application arrives in customEvent, which broadcasts it to the loaded
 * plugins or passes it to dispatchZovEvent for one target; both paths end in deliverToPlugin. The
 * plugin map is keyed by app id, and several ids may share one counted record. Configuration tags
 * are kept beside it, and setting one posts a notice to its listeners through the same event path.
 */
#include "ZovApplication.h"

#include "ZovElfFile.h"
#include "ZovEvent.h"
#include "ZovLogging.h"
#include "ZovPlugin.h"
#include "ZovRoot.h"
#include "SystemHelpers.h"
#include "ZovSettingText.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QFile>
#include <QLocalServer>

#include <dlfcn.h>

namespace {

// A plugin name becomes part of a library path and may come from the product
// configuration: only letters, digits and underscores are accepted.
bool isValidPluginName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // The test is on the UTF-16 code unit, so letters outside ASCII fail too. "radio_2"
        // passes, while "../x" fails at its first dot and cannot lead out of the library folder.
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

using CreateFunction = ZovPlugin *(*)();

} // namespace

ZovApplication::ZovApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_localServer(new QLocalServer(this))
{
    initLongPressKeys();
    // With no product type tag set, isBoxProduct falls back to type 1 and this gives false; setTag
    // updates it later.
    ZovIniConfig::setBoxProduct(isBoxProduct());

    SystemInfoSource info;
    // Both functions capture this, so the destructor has to replace the source before the object
    // is gone.
    info.versionLabel = [this](const QString &fallback) {
        return ZovSettingText(
                getFactorySetting(QStringLiteral("SysVersionLabel"), fallback, QString(), false));
    };
    info.tag = [this](AppTagId id) { return getTag(id, 0).toUInt(); };
    SetSystemInfoSource(info);
}

ZovApplication::~ZovApplication()
{
    closeSingleInstanceServer();
    SetSystemInfoSource({});
    ZovIniConfig::setBoxProduct(false);
    disconnect(this, nullptr, this, nullptr);
    // Records are shared between ids; plugins and libraries stay loaded.
    m_plugins.clear();
}

// Null when there is no application object or it is not ours (a tool or a
// test on a plain QCoreApplication).
ZovApplication *ZovApplication::instance()
{
    return qobject_cast<ZovApplication *>(QCoreApplication::instance());
}

QString ZovApplication::getPluginFilePath(const QString &name)
{
    return QStringLiteral("/usr/lib/lib%1.so").arg(name);
}

ZovPlugin *ZovApplication::getPlugin(AppIdDefine id) const
{
    const PluginInfo *info = m_plugins.value(id);
    return info ? info->plugin : nullptr;
}

bool ZovApplication::loadPlugin(AppIdDefine id, const QString &name)
{
    // An id that is already loaded keeps its library, even when name asks for a different one.
    if (m_plugins.contains(id))
        return true;

    QString pluginName = name;
    if (pluginName.isEmpty()) {
        pluginName = AppNameFromAppId(id);
        if (pluginName.isEmpty()) {
            qWarning() << "cannot find app:" << id << "plugin name";
            return false;
        }
    }
    if (!isValidPluginName(pluginName)) {
        qWarning() << "cannot load plugin" << pluginName << "for app" << id
                   << ": invalid plugin name";
        return false;
    }

    const QString path = ZovPath(getPluginFilePath(pluginName));
    // dlopen would map a library cut short and die of SIGBUS on its pages.
    if (!ZovElfSegmentsInFile(path)) {
        qWarning() << "cannot load plugin" << path << "for app" << id << ": file cut short";
        return false;
    }
    // RTLD_NOW resolves the library's functions here, so a missing symbol fails the load instead
    // of ending the program at a later call.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    if (!handle) {
        qWarning() << dlerror();
        return false;
    }

    // A library already backing another id: share its record (the last one
    // found in ascending id order).
    PluginInfo *shared = nullptr;
    // dlopen gives the same handle for a library that is already open, so equal handles mean the
    // same library.
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it) {
        if (it.value() && it.value()->handle == handle)
            shared = it.value();
    }
    if (shared) {
        // With two ids on one library refCount is 2: the first unloadPlugin leaves 1 and the
        // library open, the second reaches 0 and closes it.
        ++shared->refCount;
        m_plugins.insert(id, shared);
        // dlopen counted one more reference; the record keeps a single one.
        dlclose(handle);
        qDebug() << "Load App Plugin" << id << path;
        return true;
    }

    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "create"));
    // A library without a "create" symbol, or whose create returns null, counts as a failed load,
    // and the handle just opened is given back.
    ZovPlugin *plugin = create ? create() : nullptr;
    if (!plugin) {
        dlclose(handle);
        return false;
    }

    auto *info = new PluginInfo;
    info->handle = handle;
    info->plugin = plugin;
    info->refCount = 1;
    m_plugins.insert(id, info);
    qDebug() << "Load App Plugin" << id << path;
    return true;
}

void ZovApplication::unloadPlugin(AppIdDefine id)
{
    // take removes the id at once and gives null for an unknown one, so unloading twice does
    // nothing.
    PluginInfo *info = m_plugins.take(id);
    if (!info)
        return;
    if (--info->refCount <= 0) {
        if (info->handle)
            dlclose(info->handle);
        delete info;
    }
}

// The caller must have checked info and its plugin for null. Exceptions stop here because they
// must not travel up through Qt's event loop.
bool ZovApplication::deliverToPlugin(unsigned appId, PluginInfo *info, ZovEvent *event)
{
    try {
        info->plugin->customEvent(event);
        return true;
    } catch (...) {
        qWarning() << "dispath" << AppTitleFromAppId(appId) << "customEvent catch exception!";
        return false;
    }
}

bool ZovApplication::dispatchZovEvent(ZovEvent *event)
{
    if (!event)
        return false;

    const unsigned target = event->getTargetApp();
    // customEvent does not send a main-program event back here, so the two methods cannot call
    // each other endlessly.
    if (target == APP_ID_MAIN) {
        customEvent(event);
        return true;
    }
    // Nothing is delivered for a broadcast here; customEvent hands those to sendBordcastEvent.
    if (target == APP_ID_ALL)
        return true;

    if (!m_plugins.contains(target))
        loadPlugin(target);
    PluginInfo *info = m_plugins.value(target);
    if (!info || !info->plugin)
        return false;
    return deliverToPlugin(target, info, event);
}

void ZovApplication::sendBordcastEvent(ZovEvent *event)
{
    if (!event)
        return;
    // Iterates over a copy, since a plugin's handler may load another plugin and change m_plugins;
    // one added meanwhile misses this event.
    const QMap<unsigned, PluginInfo *> plugins = m_plugins;
    for (auto it = plugins.cbegin(); it != plugins.cend(); ++it) {
        PluginInfo *info = it.value();
        if (!info || !info->plugin)
            continue;
        // One plugin's failure must not cut the broadcast short.
        deliverToPlugin(it.key(), info, event);
    }
}

void ZovApplication::customEvent(QEvent *event)
{
    if (!event || !ZovEvent::isZovEventType(event->type()))
        return;
    auto *zovEvent = static_cast<ZovEvent *>(event);
    switch (zovEvent->getTargetApp()) {
    case APP_ID_ALL:
        sendBordcastEvent(zovEvent);
        break;
    case APP_ID_MAIN:
        break;   // the main program's override handles its own events
    default:
        dispatchZovEvent(zovEvent);
        break;
    }
}

bool ZovApplication::notify(QObject *receiver, QEvent *event)
{
    if (event && event->type() == QEvent::Destroy) {
        QWidget *widget = receiver && receiver->isWidgetType() ? static_cast<QWidget *>(receiver)
                                                               : nullptr;
        // Runs before the event is delivered, while the widget still exists; a receiver that is
        // not a widget is passed as null.
        ZovWindowManager::widgetDestory(widget);
    }
    return QApplication::notify(receiver, event);
}

QVariant ZovApplication::getTag(AppTagId tag, const QVariant &defaultValue) const
{
    return m_tags.value(tag, defaultValue);
}

void ZovApplication::setTag(AppTagId tag, const QVariant &value)
{
    m_tags.insert(tag, value);
    if (tag == APP_TAG_PRODUCT_TYPE)
        ZovIniConfig::setBoxProduct(isBoxProduct());
    // Listeners are told on every call, even when the value is unchanged.
    bordcastTagChangeNotify(tag);
}

void ZovApplication::registerTagChangeNotify(AppTagId tag, unsigned appId)
{
    QList<unsigned> &listeners = m_tagListeners[tag];
    // Removing first keeps one entry per app, so registering twice still brings one notice; the
    // app moves to the end of the order.
    listeners.removeAll(appId);
    listeners.append(appId);
}

void ZovApplication::unRegisterTagChangeNotify(AppTagId tag, unsigned appId)
{
    auto it = m_tagListeners.find(tag);
    if (it != m_tagListeners.end())
        it->removeOne(appId);
}

void ZovApplication::bordcastTagChangeNotify(AppTagId tag)
{
    const QList<unsigned> listeners = m_tagListeners.value(tag);
    for (unsigned appId : listeners) {
        auto *notice = new ZovEvent(APP_ID_MAIN, appId, ZOV_EVENT_NOTIFY);
        notice->setParams(APP_NOTIFY_TAG_CHANGED, tag);
        // postEvent takes ownership of the notice and returns at once. It comes back through
        // customEvent on a later turn of the event loop, which may load the listener's plugin. It
        // carries only the tag id, so the listener reads the value with getTag.
        QCoreApplication::postEvent(this, notice);
    }
}

bool ZovApplication::isBoxProduct()
{
    ZovApplication *app = instance();
    if (!app)
        return false;
    const unsigned type = app->getTag(APP_TAG_PRODUCT_TYPE, 1).toUInt();
    // Bit 1 decides: types 2 and 3 give true, types 1 and 4 give false.
    return (type & 2) != 0;
}

void ZovApplication::onRecvMessage(const QByteArray &frame)
{
    Q_UNUSED(frame)
}

void ZovApplication::beep_zov()
{
}

QList<unsigned> ZovApplication::getModeAppList()
{
    return {};
}

unsigned ZovApplication::getCurModeApp()
{
    return APP_ID_MAIN;
}

void ZovApplication::setCurLanguage(unsigned language)
{
    Q_UNUSED(language)
}

unsigned ZovApplication::getCurLanguage()
{
    return 0;
}

int ZovApplication::getNormalFontSize()
{
    return 22;
}

int ZovApplication::getSubFontSize()
{
    return 18;
}

void ZovApplication::onRecvProtocol(const QByteArray &recvlBytes)
{
    onRecvMessage(recvlBytes);
}

void ZovApplication::onConnectedPostmere()
{
    qDebug() << "ZovApplication::onConnectedPostmere";
}
