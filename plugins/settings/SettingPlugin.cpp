/*
 * Receives setting events for the plugin and passes them to the settings window or to windows of
 * their own. customEvent filters by event type, then one handler opens pages and overlays by
 * command number while the other attaches, renames or removes items in the window. Both handlers
 * do nothing if the main window is not a SettingWindow.
 */
#include "SettingPlugin.h"

#include "SettingWindow.h"
#include "factory/FKLearnWindow.h"
#include "factory/FactoryWindow.h"
#include "pages/CarVolumeOverlay.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QLayout>
#include <QStringList>

namespace {

enum SettingCommand : quint64 {
    CmdSoundPage = 0x1004,
    CmdSWCLearning = 0x1005,
    CmdVolumeOverlay = 0x1008,
    CmdFactoryMenu = 0x1009,
    CmdCarVolumeOverlay = 0x1013,
    CmdDateTimePage = 0x1014,
};

enum SettingItemAction : quint64 {
    ItemDetach = 0,
    ItemAttach = 1,
    ItemRetranslate = 2,
};

// Returns false without an application or with a sound type of 0.
bool hasSoundProcessor()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getTag(APP_TAG_SOUND_TYPE, 0).toInt() != 0;
}

} // namespace

SettingPlugin::~SettingPlugin() = default;

ZovMainWindow *SettingPlugin::createMainWindow()
{
    // Reuses an existing window, so a second call does not build another.
    if (SettingWindow *window = SettingWindow::getInstance())
        return window;
    return new SettingWindow;
}

void SettingPlugin::customEvent(QEvent *event)
{
    if (!event)
        return;
    ZovPlugin::customEvent(event);
    // The cast below is valid only for this event class, so other types must leave here.
    if (!ZovEvent::isZovEventType(event->type()))
        return;
    auto *zovEvent = static_cast<ZovEvent *>(event);
    switch (int(event->type())) {
    case ZOV_EVENT_SETTING:
        onSettingCommand(zovEvent);
        break;
    case ZOV_EVENT_SETTING_ITEM:
        onSettingItem(zovEvent);
        break;
    default:
        break;
    }
}

void SettingPlugin::onSettingCommand(ZovEvent *event)
{
    SettingWindow *window = qobject_cast<SettingWindow *>(getMainWindow());
    if (!window)
        return;
    // A command with any of the upper 32 bits set matches no row.
    switch (event->getParam()) {
    case CmdSoundPage:
    case CmdDateTimePage:
        // Both pages, date and time included, are skipped when the sound type is 0.
        if (!hasSoundProcessor())
            break;
        // The page is chosen before the window is brought up.
        window->showChildPanel(event->getParam() == CmdSoundPage ? QStringLiteral("Sound")
                                                                 : QStringLiteral("DateTime"));
        showMainWindow();
        break;
    case CmdSWCLearning:
        FKLearnWindow::showFKLearningWindow(APP_ID_SWC_LEARN);
        break;
    case CmdVolumeOverlay:
        window->showVolumeOverlay(true);
        break;
    case CmdFactoryMenu:
        FactoryWindow::showFactoryWindow();
        break;
    case CmdCarVolumeOverlay: {
        // Hides the window's own volume overlay before the car's one is shown.
        window->showVolumeOverlay(false);
        // Two bytes are packed into the second parameter: 0x1E05 gives 5 from the low byte and 30
        // from the next.
        const quint64 value = event->getParam2();
        CarVolumeOverlay::showVolumeOverlay(event->getVariantParam().toInt(), int(value & 0xFF),
                                            int((value >> 8) & 0xFF));
        break;
    }
    default:
        break;
    }
}

void SettingPlugin::onSettingItem(ZovEvent *event)
{
    SettingWindow *window = qobject_cast<SettingWindow *>(getMainWindow());
    if (!window)
        return;
    const QStringList item = event->getVariantParam().toStringList();
    // Every action needs two strings, even detach, which uses only the first.
    if (item.size() < 2)
        return;
    switch (event->getParam()) {
    case ItemAttach:
        // The sender's layout lives in this process; its address rides in
        // the second parameter.
        window->attachItem(item.at(0), item.at(1),
                           reinterpret_cast<QLayout *>(quintptr(event->getParam2())));
        break;
    case ItemRetranslate:
        window->translateAttachItemText(item.at(0), item.at(1));
        break;
    case ItemDetach:
        window->detachItem(item.at(0));
        break;
    default:
        break;
    }
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new SettingPlugin;
}

// Counterpart of create(): the plugin is deleted in the same module that allocated it.
ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
