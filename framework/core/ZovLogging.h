#pragma once

#include <QLoggingCategory>

// Categories of libZovkit. Lines whose exact text the system relies on are
// written with the default category instead.
Q_DECLARE_LOGGING_CATEGORY(lcZovApp)
Q_DECLARE_LOGGING_CATEGORY(lcZovWindow)
Q_DECLARE_LOGGING_CATEGORY(lcZovPicture)
