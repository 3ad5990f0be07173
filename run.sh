#!/bin/bash
# Sets up, builds and starts the program on its own database under ./home.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
./build.sh
mkdir -p home
export MARVIX_HOME="$PWD/home"
exec ./build/src/shell/marvix "$@"
