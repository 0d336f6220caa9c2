// One Raise adapter's decoder (the class named by FUZZ_RAISE_ADAPTER, with
// its climate data type FUZZ_RAISE_CLIMATE and that frame's minimum length;
// 0x100 for a box without climate frames): any bytes, taken as one frame as
// the serial reader hands it on. Nothing may be read past the frame
// (AddressSanitizer), and the climate overlay shows only for a whole climate
// frame of its minimum length.
#include "FuzzWorld.h"

#include "AirConditionDlg.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovWindowManager.h"

#include FUZZ_RAISE_HEADER

#include <QByteArray>

namespace {

FUZZ_RAISE_ADAPTER *g_adapter = nullptr;
int g_climateType = FUZZ_RAISE_CLIMATE;   // not a constant: 0x100 matches no type

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    ZovWindowManager::instance()->show();
    // Not opened: the decoder alone, without a port or handshake.
    g_adapter = new FUZZ_RAISE_ADAPTER;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 300)
        return 0;
    // The exact size, so a read past the input is a read past the heap block.
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    AirConditionDlg *dialog = g_adapter->airConditionDlg();
    dialog->setVisible(false);
    g_adapter->onRecvMcuProtocol(frame);
    if (dialog->isVisible()) {
        ZOV_FUZZ_CHECK(RaiseFrame::dataLength(frame) >= FUZZ_RAISE_CLIMATE_MIN, "a short frame showed the climate");
        ZOV_FUZZ_CHECK(quint8(frame.at(1)) == g_climateType, "another type showed the climate");
    }
    ZovFuzz::drainEvents();
    return 0;
}
