/*
 * Links the HiCar adapter to ZovLink through two C callbacks, whose addresses go out in an event.
 * When the adapter calls one, it looks for an existing client and passes the data to that client's
 * member function, which produces a link status, a pairing-code event or just a log line. Statuses
 * go through deliverLinkStatus to the GUI thread, where they are handled like those of a bus
 * service. Pointers from the adapter are read during the call and not kept.
 */
#include "ZovLink.h"

#include "ZovApplication.h"
#include "ZovEvent.h"
#include "LinkDefine.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdint>
#include <cstdio>

namespace {

// Records of the HiCar adapter: two words, then a pointer to the payload.
struct HiCarInfo {
    // The two words are not read here, but they place the pointer at byte 8, so they have to stay.
    int32_t word0;
    int32_t word1;
    void *data;
};

// The adapter may call from a thread of its own; the link record and the
// signals belong to the GUI thread, so statuses are handed over there.
void deliverLinkStatus(ZovLink *link, int type, int status)
{
    // On the client's own thread the status takes effect before the callback returns; from another
    // thread it waits for the event loop.
    if (QThread::currentThread() == link->thread()) {
        link->onLinkStatusChangeNative(type, status);
        return;
    }
    // The slot is found by its name as text, so renaming it would still compile and fail only at
    // run time. The arguments are copied into the queued call.
    QMetaObject::invokeMethod(link, "onLinkStatusChangeNative", Qt::QueuedConnection,
                              Q_ARG(int, type), Q_ARG(int, status));
}

} // namespace

void ZovLink::initHiCarSDK()
{
    if (m_hiCarInited)
        return;
    // Set first: a failed hand-over is not repeated.
    m_hiCarInited = true;

    // Without an application object nothing is sent, and the flag set above rules out a second
    // try. The application therefore has to exist before the first HiCar check.
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_HICAR_CALLBACK);
    // The addresses mean something only inside this process. The step through quintptr lets them
    // fit the 64-bit parameters on 32-bit builds as well.
    event.setParams(quint64(reinterpret_cast<quintptr>(&_RecvHiCarDatasCallBack)),
                    quint64(reinterpret_cast<quintptr>(&_RecvHiCarAudioDatasCallBack)));
    app->dispatchZovEvent(&event);
}

int ZovLink::onRecvHiCarLinkDatas(int type, void *data, int length)
{
    Q_UNUSED(length)
    printf("###+++ hicar-qt VyrHicarRcvDataCallbackProcess type:%d\n", type);

    // The type decides the layout of data: one integer for 0, two for 1, a HiCarInfo for 2, 3 and
    // 5, and text for 4. The cast is harmless for the others because info is read only in its own
    // cases, after a null check.
    const auto *info = static_cast<const HiCarInfo *>(data);
    switch (type) {
    case 0:
        if (!data) {
            puts("Invalid data");
            break;
        }
        printf("###+++ hicar-qt SendUsbConnectStateChange:%d\n", *static_cast<const int32_t *>(data));
        break;
    case 1: {
        if (!data) {
            puts("Invalid info(NULL)");
            break;
        }
        const auto *values = static_cast<const int32_t *>(data);
        printf("###+++ hicar-qt sendLinkStatus:%d\n", values[1]);
        // The first integer is the link type and the second the status.
        deliverLinkStatus(this, values[0], values[1]);
        break;
    }
    case 2:
        if (!info || !info->data) {
            puts("Invalid info(NULL)");
            break;
        }
        printf("###+++ hicar-qt sendPhoneType:%d\n", *static_cast<const int32_t *>(info->data));
        break;
    case 3:
        if (!info || !info->data) {
            puts("Invalid info(NULL)");
            break;
        }
        printf("###+++ hicar-qt hicar version:%s\n", static_cast<const char *>(info->data));
        break;
    case 4: {
        if (!data) {
            printf("Invalid type:%d\n", type);
            break;
        }
        // The pairing code goes to the HiCar app only, never to the log.
        puts("###+++ hicar-qt SendPinCode");
        if (!QCoreApplication::instance())
            break;
        // On the heap because postEvent takes ownership and deletes the event after delivery.
        // postEvent may be called from any thread, so no detour through deliverLinkStatus is
        // needed.
        auto *notice = new ZovEvent(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_NOTIFY);
        notice->setParams(APP_NOTIFY_HICAR_PINCODE, 0);
        // Copies the text up to its terminating zero, so the adapter may reuse the buffer once the
        // callback returns.
        notice->setStringParams(QString::fromLatin1(static_cast<const char *>(data)));
        QCoreApplication::postEvent(QCoreApplication::instance(), notice);
        break;
    }
    case 5:
        if (!info || !info->data) {
            puts("Invalid info");
            break;
        }
        puts("###+++ hicar-qt SendCarDataChange");
        break;
    default:
        puts("Invalid info(NULL)");
        // Only an unknown type gives -1; a null payload is logged and still gives 0. The C
        // callback ignores the result either way.
        return -1;
    }
    return 0;
}

int ZovLink::onRecvHiCarAudioDatas(int action, int streamType, int focusType)
{
    printf("###+++ onRecvHiCarAudioDatas action:%d streamType:%d, focusType:%d\n",
           action, streamType, focusType);
    if (action == 1) {
        puts("###+++ release audio focus");
        return 0;
    }
    // Other combinations end with the log line. Action 96 with focus type 16 and stream type 1
    // gives AudioOn; with stream type 0, which also stands for a null pointer, it gives AudioOff.
    if (action == 96 && focusType == 16)
        deliverLinkStatus(this, LinkType::HiCar, streamType == 1 ? LinkStatus::AudioOn
                                                                : LinkStatus::AudioOff);
    return 0;
}

// The callbacks only use a client that exists: creating one here would put a
// QObject on the adapter's thread.
int _RecvHiCarDatasCallBack(int type, void *data, int length, void *user)
{
    Q_UNUSED(user)
    if (ZovLink *link = gLink)
        link->onRecvHiCarLinkDatas(type, data, length);
    return 0;
}

int _RecvHiCarAudioDatasCallBack(int action, void *streamType, int focusType, void *user)
{
    // streamType points to a 32-bit number; it is not the number itself.
    Q_UNUSED(user)
    const int stream = streamType ? *static_cast<const int32_t *>(streamType) : 0;
    if (ZovLink *link = gLink)
        link->onRecvHiCarAudioDatas(action, stream, focusType);
    return 0;
}
