#include "DuovanePlugin.h"

#include "HICarWindow.h"
#include "AppIdDefine.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "vyradapt.h"

#include <QByteArray>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <dlfcn.h>

namespace {

// Bluetooth data handed to the GUI thread and not yet delivered: while any
// is queued, data from the GUI thread queues behind it.
std::atomic<int> g_queuedBtData { 0 };

void sendBtData(const QByteArray &bytes)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_HICAR, APP_ID_BLUETOOTH, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_HICAR_BT_DATA, 0);
    event.setByteArrayParams(bytes);
    app->dispatchZovEvent(&event);
}

// The link client's own callback of that name, looked up in the loaded
// library; null when the library or the symbol is not there.
void *linkClientCallback(const char *name)
{
    void *library = dlopen("libphonegate.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void *symbol = dlsym(library, name);
    dlclose(library);
    return symbol;
}

// The hand-over carries raw function addresses: only the link client may
// send it, and only with its own two callbacks.
bool isTrustedHandOver(const ZovEvent *event)
{
    if (event->getSourceApp() != APP_ID_MAIN)
        return false;
    void *data = linkClientCallback("_RecvHiCarDatasCallBack");
    void *audio = linkClientCallback("_RecvHiCarAudioDatasCallBack");
    return data && audio
            && event->getParam() == quint64(reinterpret_cast<quintptr>(data))
            && event->getParam2() == quint64(reinterpret_cast<quintptr>(audio));
}

} // namespace

DuovanePlugin::~DuovanePlugin() = default;

void DuovanePlugin::customEvent(QEvent *event)
{
    ZovPlugin::customEvent(event);
    if (!event || !ZovEvent::isSameType(event->type(), ZOV_EVENT_HICAR_CALLBACK))
        return;
    const auto *handOver = static_cast<const ZovEvent *>(event);
    if (!isTrustedHandOver(handOver)) {
        qWarning() << "DuovanePlugin: HiCar callbacks refused, source" << handOver->getSourceApp();
        return;
    }
    initHiCarSDK(reinterpret_cast<void *>(quintptr(handOver->getParam())),
                 reinterpret_cast<void *>(quintptr(handOver->getParam2())));
}

ZovMainWindow *DuovanePlugin::createMainWindow()
{
    return new HICarWindow;
}

int initHiCarSDK(void *dataCallback, void *audioCallback)
{
    VyrHicarRegisterAppRcvHicarDataCallback(reinterpret_cast<VyrHicarCallback>(dataCallback), nullptr);
    VyrHicarRegisterAudioCallback(reinterpret_cast<VyrHicarCallback>(audioCallback), nullptr);
    VyrHicarRegisterAppRcvBtDataCallback(_VyrHicarSdkCommunicateCallBack, nullptr);
    const int result = vyr_hicar_init(0);
    qDebug() << "initHiCarSDK" << " ret:" << result;
    return result;
}

extern "C" int _VyrHicarSdkCommunicateCallBack(int type, void *data, int length, void *context)
{
    Q_UNUSED(type)
    Q_UNUSED(context)
    // The adapter's buffer is only valid during the call.
    const QByteArray bytes = data && length > 0
            ? QByteArray(static_cast<const char *>(data), length) : QByteArray();
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return 0;
    if (QThread::currentThread() == app->thread() && g_queuedBtData.load() == 0) {
        sendBtData(bytes);
        return 0;
    }
    ++g_queuedBtData;
    QMetaObject::invokeMethod(app, [bytes] {
        --g_queuedBtData;
        sendBtData(bytes);
    }, Qt::QueuedConnection);
    return 0;
}

ZOV_PLUGIN_EXPORT ZovPlugin *create()
{
    return new DuovanePlugin;
}

ZOV_PLUGIN_EXPORT void destroy(ZovPlugin *plugin)
{
    delete plugin;
}
