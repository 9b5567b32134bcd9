#!/usr/bin/env bash
# Sets up, builds and runs every test. Extra arguments go to cmake's configure step
# (CI passes -DKOVRA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=${KOVRA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
