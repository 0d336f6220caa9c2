#pragma once

#include <QLoggingCategory>

// Category of the main program. Lines whose exact text the system relies on
// are written with the default category instead.
Q_DECLARE_LOGGING_CATEGORY(lcZovHub)
