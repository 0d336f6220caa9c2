/*
 * Creates and keeps the process's one tuner adapter, looks up the band limits of a reception area
 * and gives the optional tuner operations their neutral defaults. getInstance() has
 * createAdapter() pick the class, stores the object and then initialises it; later calls return
 * the stored one. The band lookups are static and need no adapter: they read the built-in table
 * first and then let a factory setting move the limits.
 */
#include "FMAdapter.h"

#include "FMAdapter_MCU.h"
#include "FMAdapter_QN8035.h"
#include "FMAdapter_ST7703.h"
#include "FMAdapter_ST7708.h"
#include "FMAdapter_ST7786.h"
#include "FMAdapter_Zov4730.h"
#include "ZovApplication.h"
#include "ZovSettingText.h"

#include <QDebug>
#include <QStringList>

namespace {

// Null until an adapter is made or set. No lock guards it, so getInstance() and setInstance() must
// not race each other.
FMAdapter *s_adapter = nullptr;

// Frequencies as in the adapter interface. Area 5, for example, is row 4: FM 87.50 to 107.90 MHz
// in steps of 200 kHz, AM 530 to 1710 kHz in steps of 10.
struct Band {
    quint16 fmMin, fmMax, fmStep, amMin, amMax, amStep;
};

// Areas 1..14.
const Band kBands[14] = {
    { 6500, 10800, 5, 522, 1620, 9 },   { 8750, 10800, 5, 522, 1620, 9 },
    { 7600, 9000, 10, 522, 1710, 9 },   { 8750, 10800, 10, 530, 1710, 10 },
    { 8750, 10790, 20, 530, 1710, 10 }, { 8750, 10800, 10, 520, 1600, 5 },
    { 8750, 10800, 10, 531, 1602, 9 },  { 8750, 10800, 10, 520, 1620, 5 },
    { 8750, 10800, 10, 531, 1602, 9 },  { 8750, 10800, 10, 522, 1710, 9 },
    { 8750, 10800, 10, 520, 1620, 10 }, { 6500, 10800, 10, 522, 1620, 9 },
    { 8750, 10800, 10, 531, 1629, 9 },  { 8750, 10800, 10, 531, 1629, 9 },
};

// One row per radio type with an adapter class; the tuner drivers add theirs.
FMAdapter *createAdapter(FMAdapter::FMAdapterType type)
{
    switch (type) {
    case FMAdapter::FM_ADAPTER_MCU:
        return new FMAdapter_MCU;
    case FMAdapter::FM_ADAPTER_4730:
    case FMAdapter::FM_ADAPTER_4730_C6:
        return new FMAdapter_Zov4730;
    case FMAdapter::FM_ADAPTER_QN8035:
        return new FMAdapter_QN8035;
    case FMAdapter::FM_ADAPTER_7708:
    case FMAdapter::FM_ADAPTER_7708_B:
    case FMAdapter::FM_ADAPTER_7708_C:
        return new FMAdapter_ST7708(type);
    case FMAdapter::FM_ADAPTER_7786:
        return new FMAdapter_ST7786;
    case FMAdapter::FM_ADAPTER_7703:
        return new FMAdapter_ST7703;
    // Covers FM_ADAPTER_NONE and unknown values; getInstance() then stores nothing, so a later
    // call can still succeed with another type.
    default:
        return nullptr;
    }
}

// The factory's "<key><area>" = "min,max,step" moves the limits, never the step.
void applyOverride(const char *key, const char *line, FMAdapter::RadioArea area, quint16 &min, quint16 &max,
                   quint16 &step)
{
    const QStringList parts = ZovSettingList(
            ZovApplication::instance()->getFactorySetting(QStringLiteral("%1%2").arg(QLatin1String(key)).arg(area),
                                                          QString(), QStringLiteral("Radio")));
    if (parts.size() != 3)
        return;
    bool ok[3] = {};
    const quint16 values[3] = { parts[0].toUShort(&ok[0]), parts[1].toUShort(&ok[1]), parts[2].toUShort(&ok[2]) };
    // All three parts must parse as 16-bit numbers, or nothing changes. For FM in area 3 (7600,
    // 9000, 10) the text "7600,10800,10" raises the upper limit to 108.00 MHz, while
    // "7600,10800,5" is ignored for its step.
    if (!ok[0] || !ok[1] || !ok[2] || values[2] != step)
        return;
    min = values[0];
    max = values[1];
    qDebug() << line << area << min << max << step;
}

} // namespace

FMAdapter::FMAdapter(QObject *parent)
    : QObject(parent)
{
}

FMAdapter::~FMAdapter() = default;

FMAdapter *FMAdapter::getInstance(FMAdapterType type)
{
    if (s_adapter)
        return s_adapter;
    FMAdapter *adapter = createAdapter(type);
    if (!adapter)
        return nullptr;
    // Stored and given its type before initAdpater() runs, so code called from there already gets
    // this adapter and type; the constructor still sees type 0.
    s_adapter = adapter;
    adapter->m_adapterType = type;
    adapter->initAdpater();
    return adapter;
}

// Neither initialises the adapter nor sets its type, and does not delete the previous one. After a
// null, the next getInstance() makes a new adapter.
void FMAdapter::setInstance(FMAdapter *adapter)
{
    s_adapter = adapter;
}

void FMAdapter::getFMLocationParams(RadioArea area, quint16 &min, quint16 &max, quint16 &step)
{
    if (area >= 1 && area <= 14) {
        const Band &band = kBands[area - 1];
        min = band.fmMin;
        max = band.fmMax;
        step = band.fmStep;
    }
    applyOverride("FMFreqRange", "Use fm freqency from config:", area, min, max, step);
}

void FMAdapter::getAMLocationParams(RadioArea area, quint16 &min, quint16 &max, quint16 &step)
{
    if (area >= 1 && area <= 14) {
        const Band &band = kBands[area - 1];
        min = band.amMin;
        max = band.amMax;
        step = band.amStep;
    }
    applyOverride("AMFreqRange", "Use am freqency from config:", area, min, max, step);
}

bool FMAdapter::checkRadioErrorState() { return false; }
bool FMAdapter::isSupportRDS() { return false; }
void FMAdapter::onSetRDSEnable(bool) {}
void FMAdapter::onSetAFEnable(bool) {}
void FMAdapter::onSetTAEnable(bool) {}
void FMAdapter::onSetREGEnable(bool) {}
void FMAdapter::onSetPTYSelect(int) {}
bool FMAdapter::onIsGoodRDSStation() { return false; }
bool FMAdapter::onIsBetterRDSStation(uchar) { return false; }
uchar FMAdapter::onSortAFList(uchar *, uchar) { return 0; }
void FMAdapter::onSetRDSFreq(uchar) {}
QString FMAdapter::getSeekDebugString() { return QString(); }
// AM is assumed, so an FM-only tuner has to override this.
bool FMAdapter::isSupportAM() { return true; }

// The first byte lands in the top eight bits: the two bytes 01 02 give 0x01020000, and a fifth
// byte is ignored. A first byte of 0x80 or more makes the result negative.
int bytesToInt(const QByteArray &bytes)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | (i < bytes.size() ? quint8(bytes.at(i)) : 0u);
    return int(value);
}
