/*
 * Defines the RFCOMM log category, whose debug messages are off unless logging rules enable them.
 */
#include "ProjrecvLogging.h"

Q_LOGGING_CATEGORY(lcProjrecvRfcomm, "zov.projrecv.rfcomm", QtInfoMsg)
