#!/bin/bash
# Configures and builds into build/ (or $ZOV_BUILD_DIR), with Ninja when present.
# ZOV_TOOLCHAIN: a CMake toolchain file for a cross build (e.g.
# cmake/toolchain-armhf.cmake); ZOV_BUILD_JOBS: parallel jobs (all cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
# The compiler cache hits across clones and worktrees of the tree: paths are
# taken relative to the top, and the working folder is not hashed.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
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
