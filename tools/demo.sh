#!/usr/bin/env bash
# Sets up, builds and runs kovra_demo.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target kovra_demo
cd demo && exec ../build/demo/kovra_demo "$@"
