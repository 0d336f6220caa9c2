/*
 * Points the process at a throwaway directory tree through environment variables and then creates
 * the Qt application, in that order because Qt reads its platform and logging settings from there
 * as it starts. g_base carries the path from setup to the exit handler. The remaining functions
 * serve the targets while they run.
 */
#include "FuzzWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_base;

// Runs through atexit(), which abort() bypasses, so the tree stays on disk after a failed check.
void removeWorld()
{
    if (!g_base.empty() && !std::getenv("ZOV_KEEP_TEST_ROOT"))
        QDir(QString::fromLocal8Bit(g_base.c_str())).removeRecursively();
}

void makeDir(const std::string &path)
{
    QDir().mkpath(QString::fromLocal8Bit(path.c_str()));
}

} // namespace

namespace ZovFuzz {

void setUpWorld(int *argc, char ***argv, AppKind kind)
{
    // In memory where it can be: the INI targets sync every file they save.
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (::access("/dev/shm", W_OK) == 0)
        folder = "/dev/shm";
    std::string pattern = folder + "/zovfuzz.XXXXXX";
    // mkdtemp() replaces the X characters in place, so it needs the string's own writable buffer;
    // the result is the path kept in g_base.
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_base = pattern;
    for (const char *dir : { "/root", "/home", "/tmp", "/run" })
        makeDir(g_base + dir);
    ::chmod((g_base + "/run").c_str(), 0700);

    setenv("ZOV_ROOT", (g_base + "/root").c_str(), 1);
    setenv("HOME", (g_base + "/home").c_str(), 1);
    setenv("TMPDIR", (g_base + "/tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_base + "/run").c_str(), 1);
    setenv("ZOV_FAKE_LOG", (g_base + "/root/fake-calls.log").c_str(), 1);
    const char *path = std::getenv("PATH");
    setenv("PATH", (std::string(ZOV_FAKES_DIR) + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DisableWindowEffect", "1", 1);
    // Parsers log every bad input; a fuzz run would print little else.
    if (!std::getenv("ZOV_FUZZ_VERBOSE"))
        setenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::atexit(removeWorld);

    // libFuzzer's own options stay out of Qt's sight.
    static int appArgc = 1;
    // Static because Qt keeps referring to argc and argv for as long as the application object
    // lives.
    static char *appArgv[] = { (*argv)[0], nullptr };
    Q_UNUSED(argc)
    if (kind == GuiApp)
        new QGuiApplication(appArgc, appArgv);
    else if (kind == CoreApp)
        new QCoreApplication(appArgc, appArgv);
}

bool writeBytes(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose() comes first so that the file is closed even after a short write; it also reports
    // errors from flushing the buffer.
    return std::fclose(f) == 0 && ok;
}

void drainEvents()
{
    // Outside an event loop a general send skips deferred deletes, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace ZovFuzz

void ZovFuzz_fail(const char *file, int line, const char *cond, const char *message)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s (%s)\n", file, line, cond, message);
    std::fflush(stderr);
    std::abort();
}
