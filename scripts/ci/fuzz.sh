#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, tests and benchmarks off) and runs each
# for a while (MV_FUZZ_SECONDS, 60 by default), all at once. A crash, a sanitizer's finding or a
# broken property fails; the input that did it is kept in build-fuzz/fuzz-artifacts/<target>/.
# Without clang and its libFuzzer runtime (scripts/install-deps.sh installs both) it says so and
# passes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVANE_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${MV_FUZZ_SECONDS:-60}"
targets=(rtf_fuzz dialect_fuzz launcher_fuzz)

cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cc" ] || [ -z "$cxx" ] ||
  ! "$cc" -fsanitize=fuzzer -x c - -o /dev/null <<<'int LLVMFuzzerTestOneInput(const char*d,unsigned long n){return 0;}' 2>/dev/null; then
  echo "fuzz: clang with libFuzzer is not installed; the fuzz targets are not run"
  exit 0
fi

CC="$cc" CXX="$cxx" cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
pids=()
for t in "${targets[@]}"; do
  # A corpus of its own for each run: the seeds in the tree stay as they are.
  mkdir -p "$work/$t" "$build/fuzz-artifacts/$t"
  seeds=("$here/fuzz/corpus/$t")
  [ "$t" = rtf_fuzz ] && seeds+=("$here/tests/platform/richtext/fixtures")
  dict=()
  [ -f "$here/fuzz/$t.dict" ] && dict=("-dict=$here/fuzz/$t.dict")
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$t/" "${dict[@]}" "$work/$t" "${seeds[@]}" \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  if [ "$rc" -eq 0 ]; then
    echo "fuzz: $t: ${execs:-?} runs in ${seconds} s, no crash"
  else
    echo "fuzz: $t FAILED (exit $rc) after ${execs:-?} runs; the log's end:" >&2
    tail -n 40 "$work/$t.log" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/fuzz-artifacts/)" >&2
  exit 1
fi
