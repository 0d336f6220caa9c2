#!/bin/bash
# Installs what is missing, builds, and runs every test through CTest.
# Exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${ZOV_BUILD_DIR:-$top/build}"
# Most tests wait on timers, pseudo-terminals and child programs rather than
# compute: three at a time per core (ZOV_TEST_JOBS sets another count).
ctest --output-on-failure --parallel "${ZOV_TEST_JOBS:-$(( 3 * $(nproc) ))}" "$@"
