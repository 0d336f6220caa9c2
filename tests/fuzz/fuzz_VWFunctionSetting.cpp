// The Volkswagen settings pages' frame decoding: any bytes, taken as the
// data of one frame (the first byte picks the data type) as the adapter
// hands it on, to every page at once. Nothing may be read past the data
// (AddressSanitizer), and the profile page never holds more than its three
// rows and one set of driving-mode rows.
#include "FuzzWorld.h"

#include "TestHostApp.h"
#include "volkswagen/VWFunctionSetting.h"
#include "ZovWindowManager.h"

#include <QList>

#include <memory>

namespace {

QList<VWFunctionSetting *> g_pages;
VWFunctionSetting *g_profile = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::OwnApp);
    static int appArgc = 1;
    static char *appArgv[] = { (*argv)[0], nullptr };
    new TestHostApp(appArgc, appArgv);
    ZovWindowManager::instance()->show();
    for (unsigned appId = 771; appId <= 786; ++appId) {
        auto *page = new VWFunctionSetting(appId);
        page->onLoadUiSkin();
        g_pages << page;
        if (appId == 785)
            g_profile = page;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256)
        return 0;
    static const quint8 kTypes[] = { 0x40, 0x63, 0x60, 0x61, 0x62 };
    const quint8 type = data[0] < 0xF0 ? kTypes[data[0] % 5] : data[0];
    // The exact length, so a read past the data is a read past the heap block.
    const size_t length = size - 1;
    std::unique_ptr<quint8[]> bytes(new quint8[length ? length : 1]);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = data[i + 1];
    for (VWFunctionSetting *page : g_pages)
        page->onRecvCanDatas(type, length ? bytes.get() : nullptr, quint8(length));
    ZOV_FUZZ_CHECK(g_profile->model()->rowCount() <= 11, "the profile page grew past one set of rows");
    ZOV_FUZZ_CHECK(g_profile->model()->rowCount() >= 3, "the profile page lost a fixed row");
    ZovFuzz::drainEvents();
    return 0;
}
