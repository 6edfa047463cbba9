#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONTRIX_WERROR=ON -DSONTRIX_ALL_TESTS=ON
cmake --build build -j"$(nproc)"
# Every test executable runs its tests in a random order.
GTEST_SHUFFLE=1 ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
