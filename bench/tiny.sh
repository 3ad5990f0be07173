#!/bin/bash
# Runs every benchmark once at the tiny scale (MARVIX_BENCH_SCALE=tiny, see benchcommon.h), so that
# a benchmark that no longer runs fails the test run. Its figures mean nothing at this scale.
#
# usage: bench/tiny.sh BUILD_DIR
# Every bench/*.cpp is one benchmark; one whose program is missing or exits with an error fails.
set -uo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: bench/tiny.sh BUILD_DIR}" && pwd)"
export MARVIX_BENCH_SCALE=tiny QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# fills_bench generates and keeps this folder; the benches after it read its database
office="$work/office"
mkdir -p "$office"

# fills_bench first: reportwin_bench and restore_bench run on the database it leaves
names=(fills_bench)
for f in "$src"/*.cpp; do
    n="$(basename "$f" .cpp)"
    [[ "$n" == fills_bench ]] || names+=("$n")
done

failed=()
for n in "${names[@]}"; do
    case "$n" in
    fills_bench | reportwin_bench) args=("$office") ;;
    restore_bench) args=(--repeat 1 "$office/works/mxdb.db") ;;
    *) args=() ;;
    esac
    start=$(date +%s%N)
    if [[ ! -x "$build/bench/$n" ]]; then
        echo "bench $n: no program at $build/bench/$n"
        failed+=("$n")
        continue
    fi
    (cd "$work" && timeout 300 "$build/bench/$n" "${args[@]}") >"$work/$n.log" 2>&1
    rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    if [[ $rc -ne 0 ]]; then
        printf 'bench %-22s FAILED (exit %d, %d ms)\n' "$n" "$rc" "$ms"
        tail -n 20 "$work/$n.log"
        failed+=("$n")
    else
        printf 'bench %-22s ran (%d ms)\n' "$n" "$ms"
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "benchmarks that no longer run: ${failed[*]}"
    exit 1
fi
echo "every benchmark ran at the tiny scale"
