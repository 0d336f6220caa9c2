#pragma once

// Appends one line to <root>/tmp/platform-calls.log, the root being
// $ZOV_ROOT (or "/" on the unit). Used by the platform stand-ins to show
// what they were asked.
void PlatformCallLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
