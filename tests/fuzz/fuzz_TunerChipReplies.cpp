// What the Si47xx, QN8035, TDA7708 and TDA7703 chips answer, any bytes. The
// first byte picks the chip (bit 0: QN8035, bit 2: TDA7708, bit 3: TDA7703)
// and the band (bit 1: AM, Si47xx and the TDAs); the rest answer the
// driver's reads in turn, then zeros. The input runs a search step and its
// status read, then (Si47xx, TDAs) a tune and the station states, and (TDAs)
// the seek-debug text.
// The adapters are powered once, before the inputs. Each step must
// give exactly one result, of the powered band, for the frequency asked or
// (Si47xx) the one the chip reports, and every poll must end.
#include "FuzzWorld.h"

#include "FMAdapter_QN8035.h"
#include "FMAdapter_ST7703.h"
#include "FMAdapter_ST7708.h"
#include "FMAdapter_Zov4730.h"
#include "FakeI2cBus.h"
#include "ZovRoot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaObject>

namespace {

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
FMAdapter_Zov4730 *g_si = nullptr;
FMAdapter_Zov4730 *g_siAm = nullptr;
FMAdapter_QN8035 *g_qn = nullptr;
FMAdapter_ST7708 *g_tda = nullptr;
FMAdapter_ST7708 *g_tdaAm = nullptr;
FMAdapter_ST7703 *g_tda03 = nullptr;
FMAdapter_ST7703 *g_tda03Am = nullptr;
int g_minQuality = 0;
int g_results = 0;
int g_wrongBand = 0;
quint16 g_frequency = 0;

void touch(const char *path)
{
    const QString full = ZovPath(QLatin1String(path));
    QDir().mkpath(full.section(QLatin1Char('/'), 0, -2));
    QFile(full).open(QIODevice::WriteOnly);
}

void watch(FMAdapter *adapter)
{
    QObject::connect(adapter, &FMAdapter::searchedFMStation, [](quint16 f, bool, int quality) {
        ++g_results;
        g_frequency = f;
        if (quality < g_minQuality || quality > 255)
            g_wrongBand = -1;
    });
    QObject::connect(adapter, &FMAdapter::searchedAMStation, [](quint16 f, bool, int quality) {
        ++g_results;
        ++g_wrongBand;
        g_frequency = f;
        if (quality < g_minQuality || quality > 255)
            g_wrongBand = -1;
    });
}

// Powers the adapter by running its power timer's two steps.
void powerUp(FMAdapter *adapter, FMAdapter::PowerUpType band)
{
    adapter->powerUp(band);
    QMetaObject::invokeMethod(adapter, "onTimer");
    QMetaObject::invokeMethod(adapter, "onTimer");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    for (const char *path : { "/sys/class/gpio/export", "/sys/class/gpio/gpio36/direction",
                              "/sys/class/gpio/gpio36/value" })
        touch(path);
    g_bus = new FakeI2cBus;
    g_bus->setKeepTranscript(false);
    g_chip = new ReplyChip;
    g_bus->attach(2, 0x22 >> 1, g_chip);
    g_bus->attach(2, 0x20 >> 1, g_chip);
    g_si = new FMAdapter_Zov4730;
    g_siAm = new FMAdapter_Zov4730;
    g_qn = new FMAdapter_QN8035;
    for (FMAdapter *adapter : { static_cast<FMAdapter *>(g_si), static_cast<FMAdapter *>(g_siAm),
                                static_cast<FMAdapter *>(g_qn) }) {
        adapter->initAdpater();
        watch(adapter);
        powerUp(adapter, adapter == g_siAm ? FMAdapter::POWERUP_AM : FMAdapter::POWERUP_FM);
    }
    // The TDA7708 boots once: its signature read answers AF FE 42 00.
    g_bus->attach(2, 0xC2 >> 1, g_chip);
    for (FMAdapter_ST7708 **tda : { &g_tda, &g_tdaAm }) {
        *tda = new FMAdapter_ST7708(FMAdapter::FM_ADAPTER_7708);
        (*tda)->initAdpater();
        watch(*tda);
        g_chip->input = QByteArray::fromHex("AFFE4200");
        g_chip->position = 0;
        powerUp(*tda, tda == &g_tdaAm ? FMAdapter::POWERUP_AM : FMAdapter::POWERUP_FM);
        QMetaObject::invokeMethod(*tda, "onTimer");
    }
    // The TDA7703 too, its alignment polls answered "not busy" by zeros.
    for (FMAdapter_ST7703 **tda : { &g_tda03, &g_tda03Am }) {
        *tda = new FMAdapter_ST7703;
        (*tda)->initAdpater();
        watch(*tda);
        g_chip->input = QByteArray::fromHex("AFFE4200");
        g_chip->position = 0;
        (*tda)->powerUp(tda == &g_tda03Am ? FMAdapter::POWERUP_AM : FMAdapter::POWERUP_FM);
        for (int stage = 0; stage < 6; ++stage)
            QMetaObject::invokeMethod(*tda, "onTimer");
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool qn = data[0] & 0x01;
    const bool am = !qn && (data[0] & 0x02);
    const bool tda03 = !qn && (data[0] & 0x08);
    const bool tda = !qn && !tda03 && (data[0] & 0x04);
    FMAdapter *adapter = qn ? static_cast<FMAdapter *>(g_qn) : am ? g_siAm : g_si;
    if (tda)
        adapter = am ? g_tdaAm : g_tda;
    if (tda03)
        adapter = am ? g_tda03Am : g_tda03;
    // The TDA7708 ranks AM stations by their signed level.
    g_minQuality = tda && am ? -128 : 0;
    g_chip->input = QByteArray(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    g_chip->position = 0;

    g_results = 0;
    g_wrongBand = 0;
    const quint16 asked = am ? 999 : 9810;
    if (am)
        adapter->onSearchAMStation(asked);
    else
        adapter->onSearchFMStation(asked);
    QMetaObject::invokeMethod(adapter, "onSeekTimer");
    ZOV_FUZZ_CHECK(g_results == 1, "a search step without exactly one result");
    ZOV_FUZZ_CHECK(g_wrongBand == (am ? 1 : 0), "a result of the other band, or a quality out of range");
    ZOV_FUZZ_CHECK(!qn || g_frequency == asked, "the QN8035 reported another frequency than it checked");

    if (qn)
        return 0;
    if (am)
        adapter->onSetAMFrequency(531);
    else
        adapter->onSetFMFrequency(8750);
    bool valid = false, stereo = false;
    adapter->onGetStationStates(valid, stereo);
    if (tda || tda03)
        ZOV_FUZZ_CHECK(adapter->getSeekDebugString().endsWith(QLatin1Char('\n')), "a seek-debug text cut short");
    return 0;
}
