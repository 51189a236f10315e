#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES $TEST_PACKAGES
jobs=$(nproc)

# Every source file stays as clang-format 14 writes it (.clang-format).
find app config display input notify plugins protocol text transfer tests bench fuzz \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | xargs -0 clang-format-14 --dry-run --Werror

# The fuzz targets: logic only, built by clang with libFuzzer in a tree of their own.
CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_HEADLESS=ON -DQUORVEL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_FUZZ_BIN_DIR="$PWD/build-fuzz/fuzz" >/dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
