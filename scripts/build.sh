#!/bin/bash
# Configures and builds into build/ (or $ZOV_BUILD_DIR), with Ninja when present.
# ZOV_TOOLCHAIN: a CMake toolchain file for a cross build (e.g.
# cmake/toolchain-armhf.cmake); ZOV_BUILD_JOBS: parallel jobs (all cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
toolchain=()
if [ -n "${ZOV_TOOLCHAIN:-}" ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ZOV_TOOLCHAIN")
fi
cmake -S "$top" -B "$build" "${generator[@]}" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=${ZOV_BUILD_TYPE:-Debug}
cmake --build "$build" --parallel "${ZOV_BUILD_JOBS:-$(nproc)}"
