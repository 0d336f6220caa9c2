#pragma once

#include <cstddef>

// Whole transfers on a file descriptor: read or write exactly size bytes,
// retrying after signals and short transfers. False on an error or an end
// of file before the last byte. Only read(2) and write(2) are called, so the
// crash handler may use them.
bool ZovReadFull(int fd, void *buffer, size_t size);
bool ZovWriteFull(int fd, const void *buffer, size_t size);

// Removes what an interrupted save left beside target: regular files named
// "<target>.tmp<pid>.<anything>" whose writing process is gone. Files of a
// running writer and anything else are kept.
void ZovRemoveStaleTemporaries(const char *target);
