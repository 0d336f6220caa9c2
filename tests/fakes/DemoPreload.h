#pragma once

#include <QByteArray>
#include <QList>

#include <cstdlib>

// For the demo's preloaded libraries: drops every LD_PRELOAD entry whose
// name holds libraryName, so that the programs the unit starts do not load
// the library too.
inline void leavePreload(const char *libraryName)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (!preload)
        return;
    QList<QByteArray> kept;
    for (const QByteArray &entry : QByteArray(preload).split(':')) {
        if (!entry.isEmpty() && !entry.contains(libraryName))
            kept << entry;
    }
    if (kept.isEmpty())
        unsetenv("LD_PRELOAD");
    else
        setenv("LD_PRELOAD", kept.join(':').constData(), 1);
}
