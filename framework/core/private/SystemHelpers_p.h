#pragma once

#include <QString>
#include <QtGlobal>

// The pure steps behind the version texts, for tests.
QString AppVersionFromBuildDate(const QString &buildDate);   // "Oct 17 2022"

// Raised each time the reboot command has been run.
int RebootSystemRunCount();

// Tests only: GetTickCountMs() returns what source returns until it is
// reset with nullptr.
using TickCountSource = quint64 (*)();
void SetTickCountSource(TickCountSource source);

// Tests only: RunProgram waits at most ms for any program (0: the limit
// the caller gives).
void SetProgramTimeLimitCap(int ms);
