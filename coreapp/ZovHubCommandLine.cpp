/*
 * Answers the version and help arguments on standard output and tells the caller through the
 * result whether the command line has been dealt with.
 */
#include "ZovHubCommandLine.h"

#include "SystemHelpers.h"

#include <cstdio>
#include <cstring>

int show_info(int argc, char **argv)
{
    // The null check keeps strcmp from reading a missing argument.
    if (argc <= 1 || !argv[1])
        return 0;
    const char *name = "ZovHub";
    if (std::strcmp(argv[1], "-v") == 0) {
        std::printf("%s version: %s \n", name, GetAppVersionString().toUtf8().constData());
        std::fflush(stdout);
        return 1;
    }
    if (std::strcmp(argv[1], "-h") == 0) {
        std::printf("Usage: %s [options]\n", name);
        std::printf("Options:\n");
        std::printf(" void\tRun %s\n", name);
        std::printf(" -v\tDisplay %s version information\n", name);
        std::printf(" -h\tDisplay help information\n");
        std::fflush(stdout);
        return 1;
    }
    return 0;
}
