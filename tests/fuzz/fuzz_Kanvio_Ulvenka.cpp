// The Ulvenka box's receive table: any bytes, taken as one frame as the
// serial reader hands it on, with automatic time on. Nothing may be read
// past the frame (AddressSanitizer); the status signal comes only for a
// whole 14-byte status, and the windows get only whole frames of their
// lengths.
#include "FuzzWorld.h"

#include "AppTagId.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ulvenka/Kanvio_Ulvenka.h"

#include <QByteArray>

namespace {

Kanvio_Ulvenka *g_adapter = nullptr;
int g_statusSignals = 0;
int g_reports = 0;
int g_scoreLength = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    // Not opened: the decoder alone, without a port or handshake.
    g_adapter = new Kanvio_Ulvenka;
    QObject::connect(g_adapter, &Kanvio_Ulvenka::recvCarStatusDatas, [] { ++g_statusSignals; });
    UlvenkaWindowHooks hooks;
    hooks.reportDatas = [](const quint8 *, int length) { g_reports += length == 10 ? 1 : 1000; };
    hooks.showDrivingScore = [](const quint8 *, int length) { g_scoreLength = length; };
    Kanvio_Ulvenka::setWindowHooks(hooks);
    ZovApplication::instance()->setTag(AppTagId(0x1100F), 1);
    ZovEvent event(APP_ID_MAIN, APP_ID_CAN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_TAG_CHANGED, 0x1100F);
    g_adapter->zovAppNotify(&event);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 300)
        return 0;
    // The exact size, so a read past the input is a read past the heap block.
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    g_statusSignals = 0;
    g_reports = 0;
    g_scoreLength = -1;
    g_adapter->onRecvMcuProtocol(frame);
    const int length = RaiseFrame::dataLength(frame);
    const quint8 type = size > 1 ? quint8(frame.at(1)) : 0;
    ZOV_FUZZ_CHECK(g_statusSignals == ((type == 0x41 && length == 14) ? 1 : 0), "status signal for another frame");
    ZOV_FUZZ_CHECK(g_reports == ((type == 0x42 && length == 10) ? 1 : 0), "fault report for another frame");
    if (g_scoreLength >= 0)
        ZOV_FUZZ_CHECK(type == 0x45 && length >= 8 && g_scoreLength == length, "driving score of a short frame");
    ZovFuzz::drainEvents();
    return 0;
}
