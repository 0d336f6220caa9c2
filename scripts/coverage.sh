#!/bin/bash
# Which lines of the product code the test suite runs: a clang build with
# source-based coverage in build-coverage/ (or $ZOV_COVERAGE_BUILD_DIR), the
# whole suite run in it (CTest arguments pass through, e.g. -R Orvan), and a
# summary: per file of coreapp/, framework/, phonegate/, plugins/,
# carlife-linkd/ and projrecv/ the lines no test ran, most first, then the
# total. Every process keeps its counts in a mapped file as it runs, so the
# programs a test kills count too. The lines themselves are listed in
# <build>/coverage/missed.txt, one file a line ("path: 12 13 40").
# Exits non-zero when a test failed (the summary is printed all the same).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOV_COVERAGE_BUILD_DIR:-$top/build-coverage}
"$top/scripts/install-deps.sh" || exit 1
if [ ! -f "$build/CMakeCache.txt" ]; then
    flags="-fprofile-instr-generate -fcoverage-mapping -mllvm -runtime-counter-relocation"
    cmake -S "$top" -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
        -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate \
        -DCMAKE_MODULE_LINKER_FLAGS=-fprofile-instr-generate || exit 1
fi
cmake --build "$build" --parallel "${ZOV_BUILD_JOBS:-$(nproc)}" || exit 1

out=$build/coverage
rm -rf "$out"
mkdir -p "$out/raw" "$out/lcov"
status=0
(cd "$build" && LLVM_PROFILE_FILE="$out/raw/%p-%m%c.profraw" \
    ctest --output-on-failure --parallel "${ZOV_TEST_JOBS:-$(( 3 * $(nproc) ))}" "$@") \
    || status=$?

# A process killed while it set up its counts leaves a file without a
# header: it is left out with a warning.
find "$out/raw" -name '*.profraw' > "$out/raw.list"
llvm-profdata merge -sparse --failure-mode=all -f "$out/raw.list" -o "$out/all.profdata" || exit 1
# Each library and program holds the mapping of what it was built from.
find "$build/bin" "$build/lib" "$build/plugins" "$build/testplugins" \
        -maxdepth 1 -type f \( -name '*.so' -o -perm -u+x \) -print0 \
    | xargs -0 -P "$(nproc)" -I{} sh -c \
        'llvm-cov export -format=lcov -instr-profile="$1" "$2" \
             -ignore-filename-regex="^/usr/" > "$3/$(echo "${2#$4/}" | tr / _).info" 2>/dev/null' \
        sh "$out/all.profdata" {} "$out/lcov" "$build"

# A line counts as run when any process ran it.
cat "$out"/lcov/*.info | awk -v top="$top/" -v build="$build/" -v missed="$out/missed.txt" -v totalfile="$out/total.txt" '
    /^SF:/ {
        f = substr($0, 4)
        while (sub(/\/[^\/]+\/\.\.\//, "/", f)) {}
        keep = index(f, top) == 1 && index(f, build) != 1
        f = substr(f, length(top) + 1)
        if (f !~ /^(coreapp|framework|phonegate|plugins|carlife-linkd|projrecv)\//)
            keep = 0
        next
    }
    /^DA:/ && keep {
        split(substr($0, 4), d, ",")
        key = f SUBSEP d[1]
        if (!(key in hits)) { lines[f] = lines[f] " " d[1]; total[f]++ }
        hits[key] += d[2]
    }
    END {
        for (f in total) {
            n = split(substr(lines[f], 2), l, " ")
            list = ""
            for (i = 1; i <= n; i++)
                if (hits[f, l[i]] == 0) { list = list " " l[i]; miss[f]++ }
            all += total[f]; run += total[f] - miss[f]
            if (miss[f]) print f ":" list > missed
            printf "%6d of %6d lines not run  %s\n", miss[f], total[f], f
        }
        printf "TOTAL %d of %d lines run (%.1f %%)\n", run, all, (all ? 100 * run / all : 0) > totalfile
    }' | sort -rn
cat "$out/total.txt"
sort -o "$out/missed.txt" "$out/missed.txt" 2>/dev/null
exit $status
