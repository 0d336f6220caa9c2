/*
 * Connects the framework to the CAN box: the constructor picks the adapter and the optional key
 * remapper from product tags, and customEvent then hands each framework event to whichever of them
 * handles it. Either pointer may stay null, so routing checks it before each call. The exported
 * create and destroy functions are the library's entry points and bracket the plugin's life.
 */
#include "KanvioPlugin.h"

#include "KanvioAdapter.h"
#include "KanvioKeyManager.h"
#include "KeyRedefAdapter.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ulvenka/UlvenkaWindows.h"

#include <QDebug>

KanvioPlugin::KanvioPlugin()
{
    installUlvenkaWindows();
    ZovApplication *app = ZovApplication::instance();
    const unsigned canType = app->getTag(APP_TAG_CAN_TYPE, 0).toUInt();
    // Null when the type has no adapter class; the plugin then still runs, and still reloads the
    // key map on request.
    m_adapter = KanvioAdapter::getAdapterInstance(int(canType));
    const unsigned keyRedefine = app->getTag(APP_TAG_KEY_REDEFINE, 0).toUInt();
    m_keyRedefine = KeyRedefAdapter::getAdapterInstance(int(keyRedefine));
    qDebug() << "KanvioPlugin" << canType << keyRedefine;
}

KanvioPlugin::~KanvioPlugin() = default;

ZovMainWindow *KanvioPlugin::createMainWindow()
{
    return nullptr;
}

// The base's window handling never runs: everything goes to the adapter.
void KanvioPlugin::customEvent(QEvent *event)
{
    // The cast below is unchecked, so the type number has to prove first that this is a ZovEvent.
    if (!event || !ZovEvent::isZovEventType(event->type()))
        return;
    auto *e = static_cast<ZovEvent *>(event);

    switch (int(e->type())) {
    case ZOV_EVENT_SHOW_APP:
        if (m_adapter)
            m_adapter->showApp(unsigned(e->getParam()));
        break;
    case ZOV_EVENT_PROTOCOL:
        if (m_adapter)
            m_adapter->onRecvAppProtocol(e->getByteArrayParam());
        break;
    case ZOV_EVENT_KEY: {
        const unsigned key = unsigned(e->getParam());
        // The second parameter is 0 for release and 2 for auto-repeat; a repeat counts as pressed
        // too, so 2 gives pressed and autoRepeat both true.
        const bool pressed = e->getParam2() != 0;
        const bool autoRepeat = e->getParam2() == 2;
        // The remapper takes precedence: when there is one, the adapter gets no key events.
        if (m_keyRedefine)
            m_keyRedefine->onKeyEvent(key, pressed, autoRepeat);
        else if (m_adapter)
            m_adapter->onKeyEvent(key, pressed, autoRepeat);
        break;
    }
    case ZOV_EVENT_NOTIFY:
        switch (e->getParam()) {
        case APP_NOTIFY_RETRANSLATE:
            if (m_adapter)
                m_adapter->translateApp();
            break;
        case APP_NOTIFY_CAPTURE_ON:
            if (m_adapter) {
                m_adapter->setCaptureEnable(true);
                m_adapter->setDebugMode(QStringLiteral("Can"), true);
            }
            break;
        case APP_NOTIFY_CAPTURE_OFF:
            if (m_adapter)
                m_adapter->setCaptureEnable(false);   // hex logging stays on
            break;
        case APP_NOTIFY_RELOAD_KEYMAP:
            // Works on the shared key manager, so it needs no adapter.
            KanvioKeyManager::instance()->loadConfigs();
            break;
        default:
            if (m_adapter)
                m_adapter->zovAppNotify(e);
            break;
        }
        break;
    case ZOV_EVENT_APP_STATE:
        if (m_adapter)
            m_adapter->zovAppStateChange(e->getParam(), e->getParam2());
        break;
    default:
        break;
    }
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new KanvioPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    // Paired with the new in create, so allocation and release stay in the same library; the
    // virtual destructor makes deleting through the base pointer valid.
    delete plugin;
}
