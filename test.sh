#!/usr/bin/env bash
# Builds kel with its tests (warnings as errors) and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh build-essential cmake ninja-build pkg-config libncurses-dev \
  googletest libgtest-dev tmux locales

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_TESTS=ON -DKEL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
