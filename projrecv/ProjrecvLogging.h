#pragma once

#include <QLoggingCategory>

// Categories of libprojrecv. The handshake's fixed lines are written with
// the default category instead.
Q_DECLARE_LOGGING_CATEGORY(lcProjrecvRfcomm)
