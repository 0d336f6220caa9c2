#pragma once

#include <cstddef>
#include <string>

// Whole transfers on a file descriptor: read or write exactly size bytes,
// retrying after signals and short transfers. False on an error or an end
// of file before the last byte. Only read(2) and write(2) are called, so the
// crash handler may use them.
bool ZovReadFull(int fd, void *buffer, size_t size);
bool ZovWriteFull(int fd, const void *buffer, size_t size);

// The tag of this process's temporary copies, "<pid>-<boot>" (the boot
// id's first eight characters), or "<pid>" when the boot id cannot be read.
std::string ZovTemporaryTag();

// The folder a path names a file in: "." for a bare name, "/" at the top.
std::string ZovFolderOf(const std::string &path);

// Removes what an interrupted save left beside target: regular files named
// "<target>.tmp<tag>.<anything>" written in an earlier boot, or in this one
// by a process that is gone (a power cut starts the pids over, so a pid
// alone says nothing). Files of a running writer and anything else are kept.
void ZovRemoveStaleTemporaries(const char *target);
