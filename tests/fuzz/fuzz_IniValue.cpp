// The value text of the INI store: read the bytes as a stored value, write
// the value back, read and write again. Written texts (or the values read)
// must be equal: a value survives a save and a load as the format defines it.
#include "FuzzWorld.h"

#include "ZovIniConfig.h"

#include <QVariant>

namespace {
ZovIniConfig *g_store = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Values may name Gui types ("@Variant("): the main program is a Gui
    // application, so the target is one too.
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::GuiApp);
    g_store = new ZovIniConfig;
    g_store->setAutoSaveType(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A value is one line of a file: it never holds a line end.
    const std::string raw(reinterpret_cast<const char *>(data), size);
    if (raw.find_first_of("\r\n") != std::string::npos)
        return 0;

    g_store->inifile::IniFile::setValue("G", "k", raw);
    const QVariant first = g_store->value(QStringLiteral("G/k"));
    g_store->setValue(QStringLiteral("G/k"), first);
    std::string written;
    g_store->getValue("G", "k", &written);

    const QVariant second = g_store->value(QStringLiteral("G/k"));
    g_store->setValue(QStringLiteral("G/k"), second);
    std::string rewritten;
    g_store->getValue("G", "k", &rewritten);
    // The same text, or the same value: a hash read with a key twice may
    // write its two entries the other way round.
    ZOV_FUZZ_CHECK(written == rewritten || first == second, "a value changed after a write and a read");
    g_store->clear(false);
    return 0;
}
