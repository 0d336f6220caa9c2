

/*
 * Defines the logging category, whose debug messages are off by default.
 */
#include "ZovHubLogging.h"
Q_LOGGING_CATEGORY(lcZovHub, "zov.coreapp.hub", QtInfoMsg)
