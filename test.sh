#!/usr/bin/env bash
# Builds Kestrane and runs every test: the optimised build, the sanitizer build and the fuzz
# targets. Installs what is missing first. Exits non-zero on any failure.
#   FUZZ_SECONDS   seconds per fuzz target (default 30; 0 skips fuzzing)
set -uo pipefail
cd "$(dirname "$0")"
top=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
status=0
declare -a report

stage() {  # stage NAME COMMAND...
  local name=$1; shift
  local t0=$(date +%s)
  echo "=== $name"
  "$@"
  local rc=$?
  local t1=$(date +%s)
  report+=("$(printf '%-28s %5ds  %s' "$name" $((t1 - t0)) "$([ $rc -eq 0 ] && echo ok || echo FAILED)")")
  [ $rc -eq 0 ] || status=1
  return $rc
}

build() {  # build DIR cmake-args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

passed=0
failed=0
run_ctest() {
  local log=$1/ctest-summary.log
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 900 | tee "$log"
  local rc=${PIPESTATUS[0]}
  # "100% tests passed, 0 tests failed out of 346"
  local line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -1)
  if [ -n "$line" ]; then
    local total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    local bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  return $rc
}

fuzz_all() {
  local dir=$top/build-fuzz/fuzz
  local any=0
  for bin in "$dir"/fuzz_*; do
    [ -x "$bin" ] || continue
    any=1
    local name=$(basename "$bin")
    local corpus=$top/fuzz/corpus/$name
    local work=$top/build-fuzz/corpus/$name
    mkdir -p "$corpus" "$work"
    # Every kept input, crashes included, is replayed first as a regression test.
    if ls "$corpus"/* >/dev/null 2>&1; then
      "$bin" -runs=0 "$corpus"/* >/dev/null 2>&1 || { echo "$name: a kept input fails"; return 1; }
    fi
    "$bin" -max_total_time="$FUZZ_SECONDS" -artifact_prefix="$corpus/" -print_final_stats=0 \
      "$work" "$corpus" >"$top/build-fuzz/$name.log" 2>&1 \
      || { echo "$name: crash kept in fuzz/corpus/$name/"; tail -30 "$top/build-fuzz/$name.log"; return 1; }
    echo "$name: clean for ${FUZZ_SECONDS}s"
  done
  [ $any -eq 1 ] || echo "no fuzz targets"
}

stage "install dependencies" cmake/install_deps.sh || { printf '%s\n' "${report[@]}"; exit 1; }
stage "build (optimised)" build build -DCMAKE_BUILD_TYPE=Release -DKESTRANE_SANITIZE=OFF \
  && stage "test (optimised)" run_ctest build
stage "build (sanitizers)" build build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON \
  -DKESTRANE_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1 \
  && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 stage "test (sanitizers)" run_ctest build-asan
if [ "$FUZZ_SECONDS" != 0 ]; then
  stage "build (fuzz, clang)" build build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DKESTRANE_SANITIZE=ON -DKESTRANE_FUZZ=ON -DKESTRANE_TESTS=OFF \
    -DKESTRANE_BENCH=OFF "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=fuzzer-no-link" \
    && stage "fuzz" fuzz_all
fi

echo
echo "=== stages"
printf '%s\n' "${report[@]}"
echo
echo "tests: $passed passed, $failed failed"
exit $status
