#!/bin/bash
# Configures and builds into build/ (or $ZOV_BUILD_DIR), with Ninja when present.
# ZOV_TOOLCHAIN: a CMake toolchain file for a cross build (e.g.
# cmake/toolchain-armhf.cmake); ZOV_BUILD_JOBS: parallel jobs (all cores).
# A fresh native build compiles with clang when it is installed (about a
# sixth less build time than GCC, see README); CC and CXX in the environment
# choose another compiler, e.g. CC=gcc CXX=g++. A build folder keeps the
# compiler it was configured with.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_BUILD_DIR:-$top/build}
generator=()
compilers=()
if [ ! -f "$build/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    if [ -z "${ZOV_TOOLCHAIN:-}" ] && [ -z "${CC:-}" ] && [ -z "${CXX:-}" ] \
            && command -v clang >/dev/null && command -v clang++ >/dev/null; then
        compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    fi
fi
toolchain=()
if [ -n "${ZOV_TOOLCHAIN:-}" ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ZOV_TOOLCHAIN")
fi
cmake -S "$top" -B "$build" "${generator[@]}" "${compilers[@]}" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=${ZOV_BUILD_TYPE:-Debug}
cmake --build "$build" --parallel "${ZOV_BUILD_JOBS:-$(nproc)}"
