#!/bin/bash
# The fuzz build (clang, -DZOV_FUZZ=ON: libFuzzer coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer on everything) in build-fuzz/ (or
# $ZOV_FUZZ_BUILD_DIR), and what runs in it:
#
#   scripts/fuzz.sh [--seconds N] [--total T] [TARGET...]   runs each fuzz
#       target (all by default) for N seconds (60), prints executions per
#       second, coverage and new crashes per target; exits non-zero when a
#       target crashed. With --total the runs take about T seconds in all:
#       each target gets less than N when the cores cannot fit them (5 at
#       least), so the stage keeps its length as targets are added.
#   scripts/fuzz.sh --suite [CTEST ARGS...]     runs the whole test suite once
#       in the sanitizer build instead.
#   scripts/fuzz.sh --list                      names the targets.
#
# Each target starts from its seeds (tests/fuzz/corpus/<target>) and the
# inputs found so far (build-fuzz/fuzz-corpus/<target>, kept between runs);
# inputs that crash are kept in build-fuzz/fuzz-crashes/<target>/. Replay
# one with: build-fuzz/fuzz/<target> <crash file>
# A target's own libFuzzer options, if any, are in tests/fuzz/options/<target>,
# one a line (e.g. -max_len=4096); blank lines and lines starting with # are
# skipped. The build runs ZOV_BUILD_JOBS jobs at a time (all cores by default).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=60
total=
mode=fuzz
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --total) total=$2; shift 2 ;;
        --suite) mode=suite; shift; break ;;
        --list) mode=list; shift ;;
        -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done

all_targets=(fuzz_ProtocolUtils fuzz_IniFile fuzz_IniValue fuzz_PlayerAnswers fuzz_RfcommHandshake
             fuzz_TouchXml fuzz_Uevent fuzz_VideoPackets fuzz_TetheringDatagram fuzz_CarLifeWire
             fuzz_DiskUevent fuzz_RadioReplies fuzz_Tda7786RdsBuffer fuzz_CoverTags fuzz_MCUAdapter_Orvan26
             fuzz_MCUAdapter_Orvan06 fuzz_MCUAdapter_Orvan24 fuzz_MCUAdapter_Orvan14 fuzz_MCUAdapter_Orvan15 fuzz_MCUAdapter_Orvan07 fuzz_MCUAdapter_Orvan09 fuzz_MCUAdapter_Orvan21
             fuzz_MCUAdapter_Orvan12 fuzz_MCUAdapter_Orvan17 fuzz_MCUAdapter_Orvan27 fuzz_MCUAdapter_Orvan30
             fuzz_MCUAdapter_Orvan02 fuzz_MCUAdapter_Orvan08 fuzz_MCUAdapter_Orvan19 fuzz_MCUAdapter_Orvan28
             fuzz_Kanvio_Raise_Toyota fuzz_Kanvio_Raise_GM fuzz_Kanvio_Raise_Haval fuzz_SettingFrames
             fuzz_VWFunctionSetting fuzz_Kanvio_XinHang fuzz_RdsGroups fuzz_Kanvio_Raise_GAC
             fuzz_Kanvio_Raise_Nissan fuzz_Kanvio_Raise_Jeep fuzz_Kanvio_Raise_Venucia
             fuzz_Kanvio_Raise_Renault fuzz_Kanvio_XBS_Mazda fuzz_TunerChipReplies
             fuzz_Kanvio_Ulvenka fuzz_Kanvio_LiHang fuzz_Kanvio_Huida
             fuzz_MCUAdapter_Orvan13 fuzz_MCUAdapter_Orvan25
             fuzz_McuAdapter_Orvan22
             fuzz_MCUAdapter_Orvan31 fuzz_Orvan31Hex
             fuzz_MCUAdapter_ZovDecoder)
all_targets+=(fuzz_MCUAdapter_Orvan29)
all_targets+=(fuzz_MCUAdapter_Orvan11)
all_targets+=(fuzz_MCUAdapter_Orvan04)
all_targets+=(fuzz_MCUAdapter_Orvan18)
all_targets+=(fuzz_ElfFile)
all_targets+=(fuzz_QmFile)
all_targets+=(fuzz_Kanvio_Raise_Honda fuzz_Kanvio_DaoJun_Honda fuzz_Kanvio_Raise_Volkswagen)
all_targets+=(fuzz_ZovHubFrames)
if [ "$mode" = list ]; then
    printf '%s\n' "${all_targets[@]}"
    exit 0
fi
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

build_jobs=${ZOV_BUILD_JOBS:-$(nproc)}

# Qt's own start-up allocations outlive main(); leaks are not looked for.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

"$top/scripts/install-deps.sh" || exit 1
if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZOV_FUZZ=ON || exit 1
fi

if [ "$mode" = suite ]; then
    cmake --build "$build" --parallel "$build_jobs" || exit 1
    cd "$build" || exit 1
    exec ctest --output-on-failure --parallel "${ZOV_TEST_JOBS:-$(nproc)}" "$@"
fi

cmake --build "$build" --parallel "$build_jobs" --target fuzz_targets || exit 1

# The targets run side by side, one per core (ZOV_FUZZ_JOBS), each for the
# same N seconds: the stage takes about N x targets / cores.
jobs=${ZOV_FUZZ_JOBS:-$(nproc)}
run_target() {
    local t=$1 bin=$build/fuzz/$1
    local corpus=$build/fuzz-corpus/$t crashes=$build/fuzz-crashes/$t log=$build/fuzz-logs/$t.log
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    # A unit reported slow (past 10 s once, e.g. on a stalled machine) is
    # kept but is no failure: a real hang ends the run with a timeout.
    find "$crashes" -type f ! -name 'slow-unit-*' | wc -l >"$log.before"
    local dict=()
    [ -f "$top/tests/fuzz/dict/$t.dict" ] && dict=(-dict="$top/tests/fuzz/dict/$t.dict")
    local options=() line
    if [ -f "$top/tests/fuzz/options/$t" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            case "$line" in ''|'#'*) ;; *) options+=("$line") ;; esac
        done <"$top/tests/fuzz/options/$t"
    fi
    # The touch target needs a session bus; the others do not mind one.
    dbus-run-session -- "$bin" "$corpus" "$top/tests/fuzz/corpus/$t" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "${options[@]}" >"$log" 2>&1
    echo $? >"$log.rc"
}

passed=0
failed=0
runnable=()
for t in "${targets[@]}"; do
    if [ -x "$build/fuzz/$t" ]; then
        runnable+=("$t")
    else
        echo "no such fuzz target: $t" >&2
        failed=$((failed + 1))
    fi
done
if [ -n "$total" ] && [ ${#runnable[@]} -gt 0 ]; then
    share=$(( total * jobs / ${#runnable[@]} ))
    [ $share -ge 5 ] || share=5
    [ $share -ge "$seconds" ] || seconds=$share
fi
echo "fuzz: ${#runnable[@]} targets, $seconds s each, $jobs at a time"
for t in "${runnable[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
    run_target "$t" &
done
wait

printf '%-24s %10s %10s %8s %8s %8s\n' target runs exec/s cov ft crashes
for t in "${runnable[@]}"; do
    crashes=$build/fuzz-crashes/$t
    log=$build/fuzz-logs/$t.log
    rc=$(cat "$log.rc" 2>/dev/null || echo 1)
    before=$(cat "$log.before" 2>/dev/null || echo 0)
    after=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    new=$((after - before))
    printf '%-24s %10s %10s %8s %8s %8s\n' "$t" "${runs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "$new"
    if [ "$rc" -ne 0 ] || [ $new -gt 0 ]; then
        failed=$((failed + 1))
        echo "--- $t failed (exit $rc), its log: $log" >&2
        grep -m1 -A30 -E '^==[0-9]+==ERROR|runtime error|fuzz check failed|ERROR: libFuzzer|deadly signal' "$log" >&2
    else
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
