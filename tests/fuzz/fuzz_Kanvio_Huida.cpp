// The Huida box's CAN messages in the internal frame: the first input byte
// sets the chunk size, the rest goes through the adapter's (the base's)
// framing hooks in chunks of that size as the serial reader hands them on;
// every frame cut must be whole and checked, and each goes to the decoder
// and on to the shown vehicle windows. The input is also given to the
// decoder as one frame and to the knob's protocol path. Nothing may be read
// past a frame (AddressSanitizer) and the state of charge stays 0..100.
#include "FuzzWorld.h"

#include "TestHostApp.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"
#include "huida/HuidaZdMainWindow.h"
#include "huida/Kanvio_Huida_ZD.h"

#include <QByteArray>
#include <QObject>

namespace {

Kanvio_Huida_ZD *g_huida = nullptr;

void checkHuidaFrame(const QByteArray &frame)
{
    ZOV_FUZZ_CHECK(ZovFrameView(frame).isValid(), "a frame cut that is not one whole checked frame");
}

} // namespace

// Outside extern "C": the resource's init function has C++ linkage.
static void initHuidaPictures()
{
    Q_INIT_RESOURCE(huidazd);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    initHuidaPictures();
    ZovWindowManager::instance()->show();
    // Not opened: hooks and decoder alone, without a port or start-up; the
    // windows built and shown, so each message reaches them.
    g_huida = new Kanvio_Huida_ZD;
    QObject::connect(g_huida, &ProtocolUtils::recvProtocolData, checkHuidaFrame);
    g_huida->showApp(Kanvio_Huida_ZD::CarInfoApp);
    ZovFuzz::drainEvents();
    if (HuidaZdMainWindow *window = g_huida->mainWindow()) {
        window->onLoadUiSkin();
        window->on_btnBetteryStatus_clicked();
    }
    ZovFuzz::drainEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1200)
        return 0;
    const int chunk = qMax(1, int(data[0]));
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    for (int at = 0; at < stream.size(); at += chunk)
        g_huida->onReadDeviceDatas(stream.mid(at, chunk));
    // The exact size, so a read past the input is a read past the heap block.
    g_huida->onRecvMcuProtocol(stream);
    g_huida->onRecvAppProtocol(stream);
    ZOV_FUZZ_CHECK(g_huida->batteryStatus().soc <= 100, "a state of charge above 100 %");
    ZovFuzz::drainEvents();
    return 0;
}
