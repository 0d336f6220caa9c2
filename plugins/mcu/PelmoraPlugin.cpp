#include "PelmoraPlugin.h"

#include "MCUAdapter.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QDebug>

namespace {

// Groups and commands of the internal frame the plugin looks at.
enum {
    GROUP_SYSTEM_APP = 0x11,   // 17
    GROUP_INPUT      = 0x13,   // 19
    GROUP_PASS       = 0x50,   // 80: the payload is a frame for the device
    PASS_COMMAND     = 0x24,   // 36
    PASS_COMMAND_ALT = 0x70,   // 112, sent by the settings and factory tools
};

} // namespace

PelmoraPlugin::PelmoraPlugin()
{
    const unsigned type = ZovApplication::instance()->getTag(APP_TAG_MCU_TYPE, 0).toUInt();
    adapter = MCUAdapter::getAdapterInstance(type);
}

PelmoraPlugin::~PelmoraPlugin() = default;

ZovMainWindow *PelmoraPlugin::createMainWindow()
{
    return nullptr;
}

// Everything goes to the adapter; the base's window handling never runs.
void PelmoraPlugin::customEvent(QEvent *event)
{
    if (!event || !ZovEvent::isZovEventType(event->type()) || int(event->type()) == ZOV_EVENT_LAST)
        return;
    if (!adapter)
        return;
    auto *e = static_cast<ZovEvent *>(event);

    switch (int(e->type())) {
    case ZOV_EVENT_SHOW_APP:
        adapter->showApp(unsigned(e->getParam() & 0xFFFFFFFFu));
        break;
    case ZOV_EVENT_PROTOCOL:
        routeProtocol(e->getByteArrayParam());
        break;
    case ZOV_EVENT_NOTIFY:
        switch (e->getParam()) {
        case APP_NOTIFY_RETRANSLATE:
            adapter->translateApp();
            break;
        case APP_NOTIFY_CAPTURE_ON:
            adapter->setCaptureEnable(true);
            adapter->setDebugMode(QStringLiteral("MCU"), true);
            break;
        case APP_NOTIFY_CAPTURE_OFF:
            adapter->setCaptureEnable(false);   // the hex log stays as it is
            break;
        default:
            adapter->zovAppNotify(e);
            break;
        }
        break;
    case ZOV_EVENT_APP_STATE:
        adapter->zovAppStateChange(e->getParam(), e->getParam2());
        break;
    default:
        break;
    }
}

//   0    1     2      3        4    5 .. 4+N
// | FA | seq | group | command | N | data[N] | check | AF |
void PelmoraPlugin::routeProtocol(const QByteArray &frame)
{
    if (frame.size() <= 6)
        return;
    const quint8 group = quint8(frame.at(2));
    const quint8 command = quint8(frame.at(3));

    if (group == GROUP_PASS && (command == PASS_COMMAND || command == PASS_COMMAND_ALT)) {
        const int length = quint8(frame.at(4));
        if (5 + length > frame.size()) {
            qWarning() << "PelmoraPlugin: dropped a pass-through frame of" << frame.size()
                       << "bytes announcing" << length << "data bytes";
            return;
        }
        adapter->writeDatas(frame.mid(5, length));
    } else if (group == GROUP_SYSTEM_APP || group == GROUP_INPUT) {
        adapter->onRecvAppProtocol(frame);
    }
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new PelmoraPlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
