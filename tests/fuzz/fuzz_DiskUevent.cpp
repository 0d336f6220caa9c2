// Kernel uevent lines through the main program's disk watcher: the input is
// a burst of uevent lines (split at NUL and line ends), parsed by a fresh
// watcher; disks bind to slots of the registry, removals unmount through the
// recording fakes. No mount timer outlives its input.
#include "FuzzWorld.h"

#include "DiskDeviceWatcher.h"

#include <QByteArray>
#include <QList>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZovFuzz::setUpWorld(argc, argv, ZovFuzz::GuiApp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    DiskDeviceWatcher watcher;
    int start = 0;
    for (int i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes.at(i) == '\0' || bytes.at(i) == '\n') {
            if (i > start)
                watcher.parseLine(bytes.mid(start, i - start));
            start = i + 1;
        }
    }
    ZovFuzz::drainEvents();
    return 0;
}
