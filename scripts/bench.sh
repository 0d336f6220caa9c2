#!/bin/bash
# Runs one benchmark as the tests run: through tests/support/zov-test-run,
# with the recording fakes first on PATH (no system program of the machine
# runs), a root of its own and the offscreen platform.
#   bench.sh NAME [ARGS...]      e.g. bench.sh bench_RaiseFrame 4 2000
# bench_MirrorTouch gets the link tests' private bus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
[ $# -ge 1 ] || { echo "usage: bench.sh NAME [ARGS...]" >&2; exit 2; }
name=$1
shift
program=$build/bin/$name
[ -x "$program" ] || { echo "bench.sh: no benchmark $program (build it first)" >&2; exit 2; }
bus=()
if [ "$name" = bench_MirrorTouch ]; then
    bus=(--dbus-config "$build/tests/phonegate/linkbus/session.conf")
fi
exec "$top/tests/support/zov-test-run" --fakes "$build/fakebin" "${bus[@]}" "$program" "$@"
