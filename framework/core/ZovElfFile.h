#pragma once

#include <QString>

// Whether every loadable segment of the shared library at path lies within
// the file. A library cut short (a copy over it stopped by a power cut) is
// still mapped whole by dlopen, and the loader's first touch of a page past
// the end of the file kills the process with SIGBUS. Only an ELF file of
// either class in this machine's byte order whose program headers can be
// read is judged; anything else (missing, not ELF, too short for its
// headers) answers true and is left to dlopen, which refuses it cleanly.
bool ZovElfSegmentsInFile(const QString &path);
