#pragma once

// libprojrecv is built with hidden symbols; only the host-facing classes are
// exported.
#define PROJRECV_EXPORT __attribute__((visibility("default")))
