#!/bin/bash
# The unit's own target: cross-builds everything for 32-bit ARM hard-float
# (arm-linux-gnueabihf) into build-armhf/ (or $ZOV_ARMHF_BUILD_DIR) and runs
# the whole test suite under qemu-arm-static, on a machine set up by the
# README's test command:
#
#   scripts/armhf.sh [CTEST ARGS...]
#
# Stages, each timed: deps (install-deps.sh --armhf: the armhf architecture,
# cross compilers, qemu and the armhf -dev packages, after an apt simulation
# that must remove nothing), build (cmake/toolchain-armhf.cmake), check (`file`
# and the ELF header: every program and library is 32-bit ARM hard-float),
# test (ctest; each test program, and the project's programs it starts, run
# through the toolchain's emulator under the usual zov-test-run harness).
# ZOV_BUILD_JOBS and ZOV_TEST_JOBS set the parallel jobs (all cores, half).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_ARMHF_BUILD_DIR:-$top/build-armhf}

times=()
stage() {
    local name=$1 start=$SECONDS rc=0
    shift
    echo "== armhf: $name"
    "$@" || rc=$?
    times+=("$name $((SECONDS - start)) s")
    echo "== armhf: $name took $((SECONDS - start)) s (exit $rc)"
    if [ $rc -ne 0 ]; then
        echo "== armhf stage times: $(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
        exit $rc
    fi
}

check_binaries() {
    local count=0 bad=0 f info flags
    while IFS= read -r -d '' f; do
        info=$(file -b "$f")
        case "$info" in ELF*) ;; *) continue ;; esac
        count=$((count + 1))
        flags=$(LC_ALL=C readelf -h "$f" | sed -n 's/^ *Flags: *//p')
        if [[ "$info" != "ELF 32-bit LSB"*", ARM, EABI5"* || "$flags" != *"hard-float ABI"* ]]; then
            echo "not 32-bit ARM hard-float: ${f#"$build"/}: $info; flags $flags" >&2
            bad=$((bad + 1))
        fi
    done < <(find "$build/bin" "$build/lib" "$build/plugins" "$build/testplugins" -maxdepth 1 -type f -print0 2>/dev/null)
    echo "$count programs and libraries checked, $bad not 32-bit ARM hard-float"
    [ "$count" -gt 0 ] && [ "$bad" -eq 0 ]
}

run_tests() {
    cd "$build"
    ctest --output-on-failure --parallel "${ZOV_TEST_JOBS:-$(( ($(nproc) + 1) / 2 ))}" "$@"
}

stage deps "$top/scripts/install-deps.sh" --armhf
stage build env ZOV_BUILD_DIR="$build" ZOV_TOOLCHAIN="$top/cmake/toolchain-armhf.cmake" \
    "$top/scripts/build.sh"
stage check check_binaries
stage test run_tests "$@"
echo "== armhf stage times: $(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
