#!/usr/bin/env bash
# Sets up, builds and runs kovra_demo, in build-demo/ (the test command builds in
# build/, in another configuration). The shared library is built beside it, so that
# `cmake --install build-demo` serves a host as well.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-demo --target kovra_demo kovra_shared
cd demo && exec ../build-demo/demo/kovra_demo "$@"
