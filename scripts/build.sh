#!/bin/bash
# Configures and builds into build/ (or $ZOV_BUILD_DIR), with Ninja when present.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${ZOV_BUILD_TYPE:-Debug}
cmake --build "$build" --parallel "$(nproc)"
