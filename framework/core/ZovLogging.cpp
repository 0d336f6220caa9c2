/*
 * Defines three logging categories whose debug output is off by default.
 */
#include "ZovLogging.h"

Q_LOGGING_CATEGORY(lcZovApp, "zov.core.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcZovWindow, "zov.ui.window", QtInfoMsg)
Q_LOGGING_CATEGORY(lcZovPicture, "zov.media.picture", QtInfoMsg)
