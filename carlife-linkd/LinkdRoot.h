#pragma once

#include <QByteArray>
#include <QString>

// Absolute paths of the daemon go through LinkdPath(): when ZOV_ROOT names a
// folder it stands in for "/" (tests, demo); on the unit it is unset.
QString LinkdPath(const QString &absolutePath);
QByteArray LinkdPathNative(const QString &absolutePath);   // for C APIs
bool LinkdFileExists(const QString &absolutePath);
