#!/bin/bash
# Runs the walk one menu key per process, several at a time, so that a crash in one window does
# not hide the findings of the others; prints every finding and every key that crashed.
#   tests/walk/walk_each.sh <build dir> [operator ...]      (all eight by default)
# On PostgreSQL: bash tests/pg.sh tests/walk/walk_each.sh build
set -uo pipefail
build=${1:?usage: $0 <build dir> [operator ...]}
shift
ops=("$@")
[ ${#ops[@]} -eq 0 ] && ops=(admin noAmounts viewOnly postOnly addOnly listsClosed modifyOnly fullRights)
exe="$build/tests/walk/test_walk"
out=$(mktemp -d)
started=$(date +%s)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen MARVIX_WALK_VERBOSE=1
# One office for the keys of this run, each key starting from the engine's copy of it; a key
# makes its own when it cannot be made (MARVIX_WALK_OWN_OFFICE=1 asks for that).
office=""
if [ "${MARVIX_WALK_OWN_OFFICE:-0}" != 1 ]; then
  if [ "${MARVIX_TEST_ENGINE:-}" = postgres ]; then office="walkoffice_$$"; else office="$out/office"; fi
  if "$exe" --prepare-office "$office" >"$out/office.txt" 2>&1; then
    export MARVIX_WALK_OFFICE="$office"
  else
    echo "WALK: no shared office, each key makes its own: $(tail -1 "$out/office.txt")"
    office=""
  fi
fi
trap '[ -n "$office" ] && "$exe" --drop-office "$office" >/dev/null 2>&1; rm -rf "$out"' EXIT
for op in "${ops[@]}"; do
  # -datatags lists the rows of every function: only this operator's, each key once
  "$exe" -datatags 2>/dev/null | awk -v op="$op" '$2 == op {print $3}' | sed "s/^/$op:/"
done | xargs -P "${WALK_JOBS:-2}" -I{} sh -c '"$0" "$1" >"$2/$(echo "$1" | tr : _).log" 2>&1 || echo "$1 rc=$?" >>"$2/failed"' "$exe" {} "$out"
cat "$out"/*.log | grep -E '^WALK-FINDING' | sort -u
cat "$out"/*.log | grep -E '^WALK [a-z]+ [a-zA-Z0-9]+ M' | sort
# per engine and operator: keys, windows opened, actions done, the keys' own time added up
cat "$out"/*.log | grep -E '^WALK [a-z]+ [a-zA-Z0-9]+ M' | awk '{k=$2" "$3; n[k]++; w[k]+=$6; a[k]+=$8; ms[k]+=$9}
  END {for (k in n) printf "WALK TOTAL %s: keys %d, windows %d, actions %d, %.1f s\n", k, n[k], w[k], a[k], ms[k]/1000}'
echo "WALK wall time $(($(date +%s) - started)) s with ${WALK_JOBS:-2} at a time"
for f in "$out"/*.log; do
  if grep -q 'Received signal' "$f"; then
    echo "WALK-CRASH $(basename "$f" .log): $(grep -m1 'Received signal' "$f") after: $(grep -E '^WALK-' "$f" | tail -1 | cut -c1-200)"
    grep -m3 -E '^#[0-9]+ .* mx::' "$f" | sed 's/^/    /' | cut -c1-220
  fi
done
# Findings the windows' own rules call for (by_the_rules.txt) are printed apart and do not fail
# the walk; every other finding, a crash or any other failed check does.
rules="$(dirname "$0")/by_the_rules.txt"
grep -v -E '^(#|$)' "$rules" >"$out/expected"
cat "$out"/*.log | grep -E '^WALK-FINDING' | sort -u | sed 's/^WALK-FINDING [a-z]* //' >"$out/findings"
grep -E -f "$out/expected" "$out/findings" | sed 's/^/WALK-BY-THE-RULES /'
grep -v -E -f "$out/expected" "$out/findings" >"$out/open" || true
# Faults found and not yet mended (known_faults.txt, each with the issue that holds it) are printed
# apart too, so that a new finding still fails the walk while they wait for their mend.
known="$(dirname "$0")/known_faults.txt"
grep -v -E '^(#|$)' "$known" >"$out/known"
if [ -s "$out/known" ]; then
  grep -E -f "$out/known" "$out/open" | sed 's/^/WALK-KNOWN-FAULT /'
  grep -v -E -f "$out/known" "$out/open" >"$out/new" || true
  mv "$out/new" "$out/open"
fi
status=0
if [ -s "$out/open" ]; then
  echo "WALK: $(wc -l <"$out/open") findings:"
  sed 's/^/WALK-OPEN /' "$out/open"
  status=1
fi
for f in "$out"/*.log; do
  # a failed check other than the findings' own, or a crash
  if grep -q 'Received signal' "$f" ||
     grep -E '^FAIL!' "$f" | grep -v -q "'g.findings.isEmpty()' returned FALSE"; then
    echo "WALK: $(basename "$f" .log) failed:"; grep -E -A3 '^FAIL!|Received signal' "$f" | head -8
    status=1
  fi
done
exit $status
