#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of their own and runs the tests: a leak, a bad access or undefined behaviour stops the
# test that meets it and fails the run. No suppressions: today the run is clean.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVANE_SANITIZE_DIR:-$here/build-sanitize}"
san="-fsanitize=address,undefined"
# Exported before the build too: the database tool runs during the build and is checked as well.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# -O1: quicker to build than -O2 and its stacks keep more frames; benchmarks measure nothing here.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_BENCH=OFF -DMORVANE_FUZZ=OFF \
  -DCMAKE_CXX_FLAGS="$san -fno-omit-frame-pointer" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
