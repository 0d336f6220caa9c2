#pragma once

#include <QtGlobal>

// Milliseconds of the monotonic clock; does not jump when the date is set.
quint64 GetTickCountMs();
