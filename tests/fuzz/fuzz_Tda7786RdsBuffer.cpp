// The TDA7786's block-buffer reply, any bytes: the first three are the reply
// header the driver reads first (its third byte's low five bits count the
// words that follow), the rest are those words. The driver reads the header,
// then the words, parses the blocks into its queue and assembles groups; it
// must stay inside its buffers and hand the window only 16-bit block values.
#include "FuzzWorld.h"

#include "FMAdapter_ST7786.h"
#include "FakeI2cBus.h"

#include <QByteArray>
#include <QMetaObject>

namespace {

// Answers every read from the fuzz input in turn, then with zeros; the first
// read of a reply gets the header, the next the words.
class ReplyChip : public FakeI2cChip
{
public:
    QByteArray input;
    int position = 0;

    bool write(const QByteArray &) override { return true; }
    bool read(int len, QByteArray *out) override
    {
        *out = input.mid(position, len).leftJustified(len, '\0');
        position += len;
        return true;
    }
};

FakeI2cBus *g_bus = nullptr;
ReplyChip *g_chip = nullptr;
FMAdapter_ST7786 *g_adapter = nullptr;
bool g_badValue = false;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    g_bus = new FakeI2cBus;
    g_bus->setKeepTranscript(false);   // millions of runs: keep no record
    g_chip = new ReplyChip;
    g_bus->attach(2, 0x61, g_chip);
    g_adapter = new FMAdapter_ST7786;
    g_adapter->initAdpater();
    QObject::connect(g_adapter, &FMAdapter::rdsDataRecvice, [](uint a, uint b, uint c, uint d) {
        if (a > 0xFFFF || b > 0xFFFF || c > 0xFFFF || d > 0xFFFF)
            g_badValue = true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));

    // The parser alone, on the words after the header.
    FMAdapter_ST7786::RdsBlock blocks[14];
    bool more = false;
    const QByteArray words = input.mid(3);
    const int k = FMAdapter_ST7786::parseRdsBufferReply(words, blocks, 14, &more);
    ZOV_FUZZ_CHECK(k >= 0 && k <= 14, "more blocks than fit");
    ZOV_FUZZ_CHECK(k == 0 || 3 * (2 * k + 1) <= words.size(), "a block read past the reply");

    // The driver: a few timer ticks on this reply (the chip says "more" as often as it likes).
    g_chip->input = input;
    g_chip->position = 0;
    g_badValue = false;
    for (int i = 0; i < 4; ++i)
        QMetaObject::invokeMethod(g_adapter, "onRDSTimer");
    ZOV_FUZZ_CHECK(!g_badValue, "a block value above 16 bits");
    return 0;
}
