#pragma once

#include <QByteArray>
#include <QString>

// Every absolute path of the system goes through ZovPath(): on the unit
// ZOV_ROOT is unset and the path is returned as it is; tests and the demo set
// ZOV_ROOT to a folder that stands in for "/".
QString ZovRootDir();
QString ZovPath(const QString &absolutePath);
QByteArray ZovPathNative(const QString &absolutePath);   // local 8-bit, for C APIs

// Key of system-wide shared memory or a lock: the name itself on the unit;
// inside a root the root is part of the key, so that roots never meet.
QString ZovIpcKey(const QString &name);
