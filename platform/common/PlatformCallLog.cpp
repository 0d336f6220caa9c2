/*
 * Formats printf-style arguments into one line and appends it to a log file that is opened and
 * closed within the call.
 */
#include "PlatformCallLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

void PlatformCallLog(const char *format, ...)
{
    const char *root = std::getenv("ZOV_ROOT");
    std::string path = root && *root ? root : "";
    path += "/tmp/platform-calls.log";

    FILE *file = std::fopen(path.c_str(), "a");
    // The line is dropped silently, so logging never fails the caller.
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}
