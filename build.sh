#!/bin/bash
# Configures and builds into ./build.
set -euo pipefail
cd "$(dirname "$0")"
# Optimised without debug information: it would take most of the build's time and space on a
# two-core machine (every test program links its own copy), and nobody here reads it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build build -j"$(nproc)"
