#!/usr/bin/env bash
# Runs every benchmark program once at a small size (MV_BENCH_SMALL=1), so that one that no
# longer builds, runs or measures fails CI. The ratios are printed, not judged: CI's machine is
# shared, and a small run says nothing about speed. Each program exits non-zero for a pair it
# could not measure (see bench/common/Ratio.h).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# Every program bench/<folder>/CMakeLists.txt declares, so that one left unbuilt is noticed; a
# program named *_peer is started by the benchmark it serves, not on its own.
programs=()
while IFS= read -r cml; do
  dir="$(dirname "${cml#"$here"/}")"
  while IFS= read -r name; do [[ $name == *_peer ]] || programs+=("$dir/$name"); done < <(
    sed -n 's/^[[:space:]]*add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$cml")
done < <(find "$here/bench" -mindepth 2 -name CMakeLists.txt | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench: no benchmark programs found under bench/" >&2
  exit 1
fi

export MV_BENCH_SMALL=1 QT_QPA_PLATFORM=offscreen
failed=()
summary=()
for p in "${programs[@]}"; do
  exe="$build/$p"
  echo "=== $p"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe was not built" >&2
    failed+=("$p (not built)")
    continue
  fi
  log="$(mktemp)"
  start=$SECONDS
  set +e
  "$exe" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  lines="$(grep -E '^(ratio|MISSING|ERROR) ' "$log" || true)"
  rm -f "$log"
  summary+=("$p ($((SECONDS - start)) s):" "${lines:-  (no ratio line)}")
  if [ "$rc" -ne 0 ]; then
    failed+=("$p (exit $rc)")
  elif ! grep -q '^ratio ' <<<"$lines"; then
    failed+=("$p (printed no ratio)")
  fi
done

echo
echo "=== ratios at the small size (printed, not judged)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: these benchmark programs failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "bench: every benchmark program ran and measured every pair"
