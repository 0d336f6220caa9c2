#include "ZovLogging.h"

Q_LOGGING_CATEGORY(lcZovApp, "zov.core.app", QtInfoMsg)
