// INI files: load the bytes as a file, save, load the saved file and save
// again. The model must survive: both saved texts are the same.
#include "FuzzWorld.h"

#include "IniFile.h"
#include "ZovRoot.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

namespace {

std::string g_in, g_out1, g_out2;

std::string readBytes(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv);
    g_in = ZovPathNative(QStringLiteral("/data/in.ini")).toStdString();
    g_out1 = ZovPathNative(QStringLiteral("/data/out1.ini")).toStdString();
    g_out2 = ZovPathNative(QStringLiteral("/data/out2.ini")).toStdString();
    QDir().mkpath(ZovPath(QStringLiteral("/data")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!ZovFuzz::writeBytes(g_in, data, size))
        std::abort();

    inifile::IniFile first;
    ZOV_FUZZ_CHECK(first.load(g_in) == 0, "an existing file must load");
    ZOV_FUZZ_CHECK(first.saveas(g_out1) == 0, "save");

    inifile::IniFile second;
    ZOV_FUZZ_CHECK(second.load(g_out1) == 0, "the saved file must load");
    ZOV_FUZZ_CHECK(second.saveas(g_out2) == 0, "save again");
    ZOV_FUZZ_CHECK(readBytes(g_out1) == readBytes(g_out2), "the model changed after a save and a load");
    return 0;
}
