// The MCU tuner's replies as the radio window hands them to the adapter: any
// bytes, taken as one frame. A reply is acted on only when the frame holds
// its group, command, every data byte it announces, check and end byte.
#include "FuzzWorld.h"

#include "FMAdapter_MCU.h"
#include "McuRadioCommands.h"
#include "ZovProtocol.h"

#include <QByteArray>

namespace {

FMAdapter_MCU *g_adapter = nullptr;
int g_emitted = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    g_adapter = new FMAdapter_MCU;
    auto count = [] { ++g_emitted; };
    QObject::connect(g_adapter, &FMAdapter::searchedAMStation, count);
    QObject::connect(g_adapter, &FMAdapter::searchedFMStation, count);
    QObject::connect(g_adapter, &FMAdapter::powerupInited, count);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), int(size));
    g_emitted = 0;
    g_adapter->onRecvProtocol(frame);
    if (g_emitted == 0)
        return 0;
    ZOV_FUZZ_CHECK(g_emitted == 1, "one reply gave more than one signal");
    ZOV_FUZZ_CHECK(frame.size() >= ZOV_FRAME_MIN_SIZE, "a short frame was read");
    ZOV_FUZZ_CHECK(quint8(frame.at(2)) == McuRadio::kGroup, "a foreign group was read");
    const int length = quint8(frame.at(4));
    ZOV_FUZZ_CHECK(length > 0 && frame.size() >= ZOV_FRAME_MIN_SIZE + length, "a cut frame was read");
    return 0;
}
