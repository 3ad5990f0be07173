#!/bin/bash
# The sanitizer run: the window tests of the editors with several PCs (goods, money and export
# documents whose document another PC posted, reversed, voided or saved meanwhile), the order
# sheet's marks and the walk of one operator, built with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan (only the targets it runs) and run on SQLite, and
# with `postgres` on a private server (tests/pg.sh).
# Any report (a read or write of freed or foreign memory, a leak of the program's, undefined
# behaviour) ends its process and fails the run, and is printed at the end. Run it before each stop:
#   tests/sanitize.sh                  SQLite
#   tests/sanitize.sh sqlite postgres  both engines
# JOBS (4) compiles and runs that many at a time (the walk's keys WALK_JOBS, 2, of them);
# WALK_OPERATOR (listsClosed) picks the walk's operator. Leaks that are Qt's or the system's own
# are suppressed in tests/sanitize-leaks.supp, one reason a line; the program's are reported.
# The tests run here rather than through ctest: their time limits are the plain build's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${SANITIZE_BUILD:-$root/build-asan}
jobs=${JOBS:-4}
walker=${WALK_OPERATOR:-listsClosed}
limit=${SANITIZE_TIMEOUT:-3600}

# Every window test of an editor that another PC changes under it, by its folder, and the order
# sheet's marks (a sheet destroyed with the operator in its mark box), and the windows side by side
# (an editor closed under its own modal order sheet, pickers over pickers, sample lists and master
# dialogs of two windows at once).
tests=(domesticwin/test_editor_severalpcs moneywin/test_money_severalpcs exportwin/test_export_severalpcs
  domesticwin/test_editor_gone moneywin/test_money_gone exportwin/test_export_gone exportprint/test_sheet_marks
  sidebyside/test_sheet_modal_sidebyside sidebyside/test_pickers_sidebyside sidebyside/test_samplerows_sidebyside
  sidebyside/test_masters_sidebyside)

# One engine's run (the script calls itself so, under tests/pg.sh for PostgreSQL): the walk and
# the tests side by side, each with its output in $out.
if [ "${1:-}" = --run ]; then
  out=$2
  export QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=$((limit * 1000))
  one() { # name command...
    local name=$1 t0=$SECONDS rc=0 cpu TIMEFORMAT='%U %S'
    shift
    { time timeout "$limit" "$@" >"$out/$name.log" 2>&1; } 2>"$out/$name.cpu" || rc=$?
    cpu=$(awk '{printf "%.0f", $1 + $2}' "$out/$name.cpu")
    if [ $rc -eq 0 ]; then
      echo "sanitize: passed $name in $((SECONDS - t0)) s (${cpu:-?} s of processor)"
    else
      echo "sanitize: FAILED $name (exit $rc) after $((SECONDS - t0)) s; its last lines:"
      tail -n 40 "$out/$name.log" | sed 's/^/    /'
      touch "$out/failed"
    fi
  }
  export WALK_JOBS=${WALK_JOBS:-2}
  one "walk_$walker" bash "$root/tests/walk/walk_each.sh" "$build" "$walker" &
  running=1
  for t in "${tests[@]}"; do
    while [ "$running" -ge "$jobs" ]; do
      wait -n || true
      running=$((running - 1))
    done
    one "$(basename "$t")" "$build/tests/$t" &
    running=$((running + 1))
  done
  wait
  [ ! -e "$out/failed" ]
  exit
fi

engines=("$@")
[ ${#engines[@]} -eq 0 ] && engines=(sqlite)
for e in "${engines[@]}"; do
  case $e in sqlite | postgres) ;; *) echo "usage: $0 [sqlite] [postgres]" >&2; exit 2 ;; esac
done

started=$SECONDS
export CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1 CCACHE_DIR=${CCACHE_DIR:-/work/wt/.ccache} CCACHE_MAXSIZE=30G
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# -O1 keeps the run near the plain build's speed; frame pointers and line tables give whole stacks.
# UBSan linked statically: the shared one beside the shared ASan writes to stderr whatever log_path says.
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
  -DCMAKE_C_FLAGS_SANITIZE="$flags" -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined -static-libubsan" \
  "${launcher[@]}" >/dev/null
targets=(test_walk)
for t in "${tests[@]}"; do targets+=("$(basename "$t")"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
built=$SECONDS

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/reports"
# Every report is fatal and lands in a file of its own per process: the walk's keys run in
# processes whose output its script keeps only in part.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1:log_path=$work/reports/report:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$work/reports/report:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize-leaks.supp:print_suppressions=0:${LSAN_OPTIONS:-}"

status=0
for e in "${engines[@]}"; do
  t0=$SECONDS
  mkdir "$work/$e"
  if [ "$e" = postgres ]; then
    bash "$root/tests/pg.sh" bash "$root/tests/sanitize.sh" --run "$work/$e" || status=1
  else
    bash "$root/tests/sanitize.sh" --run "$work/$e" || status=1
  fi
  echo "sanitize: $e took $((SECONDS - t0)) s"
done

if compgen -G "$work/reports/*" >/dev/null; then
  echo "sanitize: $(ls "$work/reports" | wc -l) reports:"
  for f in "$work/reports"/*; do
    echo "==== $(basename "$f")"
    cat "$f"
  done
  status=1
fi
echo "sanitize: build $((built - started)) s, tests $((SECONDS - built)) s, $jobs at a time"
exit $status
