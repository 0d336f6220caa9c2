#pragma once

#include <QString>

// The pure steps behind the version texts, for tests.
QString AppVersionFromBuildDate(const QString &buildDate);   // "Oct 17 2022"
QString SystemVersionFromKernelText(const QString &kernelVersion, const QString &label);

// Raised each time the reboot command has been run.
int RebootSystemRunCount();
