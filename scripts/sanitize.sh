#!/bin/sh
# Builds a third tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test
# suite in it once. Opt-in (not part of ./test.sh): slower, and meant for a look before a release.
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R Dcc
set -eu
cd "$(dirname "$0")/.."
jobs="${JOBS:-6}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"$jobs"
# Leaks of Qt's and the desktop libraries' own singletons at exit are not ours to judge here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd build-asan
ctest -j"$jobs" --output-on-failure "$@"
