#!/bin/bash
# Sets up, builds and runs every test: all of them on SQLite, then the rules, window and walk tests
# again on a private PostgreSQL server.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
./build.sh
export QT_QPA_PLATFORM=offscreen
cd build
status=0
ctest --output-on-failure -LE walk -j"$(nproc)" --timeout 300 || status=1
# The walk of every window, its eight operators side by side (their pauses between actions sleep,
# so the cores go to whichever walk has work).
ctest -L walk -j8 --output-on-failure --timeout 1800 || status=1
# Every benchmark once at a tiny scale, so that one that no longer runs fails the run.
bash ../bench/tiny.sh . || status=1
# The rules tests again, on a private PostgreSQL server that the script stops whatever happens.
bash ../tests/pg.sh ctest --output-on-failure -L rules -j"$(nproc)" --timeout 300 || status=1
# The other window tests again on PostgreSQL (the attack ran with the rules).
bash ../tests/pg.sh ctest --output-on-failure -L windows -LE walk -E '^test_attack$' -j"$(nproc)" --timeout 300 || status=1
# The walk of every window again on PostgreSQL, its eight operators side by side.
bash ../tests/pg.sh ctest -L walk -j8 --output-on-failure --timeout 1800 || status=1
# The desk under a real X server with a window manager, driven by real mouse and keys.
bash ../tests/desk/x11_desk.sh . || status=1
exit $status
