#!/usr/bin/env bash
# Builds Kestrane and runs every test: the optimised build (each test alone, then every test
# program whole in shuffled orders), the sanitizer build, and the clang build, which runs the
# cross-compiler game hashes and the fuzz targets. Installs what is missing first. Exits non-zero
# on any failure and prints how long each stage took.
#   FUZZ_SECONDS    seconds per fuzz target after replaying every kept input (default 10;
#                   0 skips fuzzing; a longer run merges new coverage into fuzz/corpus/)
#   SHUFFLE_SEEDS   the orders of the shuffled runs (default: three new ones each time)
#   TEST_JOBS       builds, tests and fuzz targets run at most this many at a time (default 2)
set -uo pipefail
cd "$(dirname "$0")"
top=$(pwd)
# Two jobs at a time, whatever the machine: jobs side by side on more cores slow each other down
# (shared caches, memory and clock), so the same work costs far more processor time in all, and
# the tests that drive the program under a virtual X server lose the processor time they wait on.
cores=$(nproc 2>/dev/null || echo 2)
jobs=${TEST_JOBS:-2}
[ "$jobs" -gt "$cores" ] && jobs=$cores
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
SHUFFLE_SEEDS=${SHUFFLE_SEEDS:-"$((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1))"}
# The compiler cache keeps compiles that read the tests' precompiled header only when told that
# its definitions and the time macros may be ignored (a fresh clone's headers are all new, too).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_ctime,include_file_mtime}
status=0
declare -a report

# Processor time (user + system, in clock ticks) of every process this script has waited for so
# far, grandchildren included: fields 16 and 17 of the script's own /proc entry.
tick=$(getconf CLK_TCK 2>/dev/null || echo 100)
children_cpu() {
  local stat
  read -r stat </proc/$$/stat
  stat=${stat##*) }  # the fields after the program's name, the third first
  set -- $stat
  echo $((${14} + ${15}))
}
cpu_start=$(children_cpu)

stage() {  # stage NAME COMMAND...
  local name=$1; shift
  local t0=$(date +%s) c0=$(children_cpu)
  echo "=== $name"
  "$@"
  local rc=$?
  local t1=$(date +%s) c1=$(children_cpu)
  report+=("$(printf '%-32s %5ds  %6ds cpu  %s' "$name" $((t1 - t0)) $(((c1 - c0 + tick / 2) / tick)) \
    "$([ $rc -eq 0 ] && echo ok || echo FAILED)")")
  [ $rc -eq 0 ] || status=1
  return $rc
}

build() {  # build DIR [--target T...] -- cmake-args...
  local dir=$1; shift
  local -a targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  shift
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs" "${targets[@]}"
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

# Every test program runs whole, in the orders SHUFFLE_SEEDS give, so that a test that leans on
# what another left behind fails here (ctest runs each test in a process of its own). The long
# planet sweep's later seeds stay with ctest, and so do the suites that only drive programs of
# their own in child processes (named ...UnderX, ...Program, ...Probe): no state of the test
# program reaches them, so another order tells nothing new.
shuffled_one() {  # shuffled_one LOG-FOLDER PROGRAM SEED, in the test folder
  ./"$2" --gtest_shuffle --gtest_random_seed="$3" \
    --gtest_filter='-MoreSeeds/*:*UnderX.*:*Program.*:*Probe.*' --gtest_brief=1 \
    >"$1/$2-$3.log" 2>&1 || echo "$2 $3" >>"$1/failed"
}
export -f shuffled_one

run_shuffled() {
  local dir=$1/tests
  local logs=$top/$1/shuffled
  rm -rf "$logs" && mkdir -p "$logs"
  echo "orders: $SHUFFLE_SEEDS"
  local -a runs=()
  for prog in "$dir"/test_*; do
    [ -f "$prog" ] && [ -x "$prog" ] || continue
    for seed in $SHUFFLE_SEEDS; do runs+=("$(basename "$prog") $seed"); done
  done
  printf '%s\n' "${runs[@]}" | (cd "$dir" && xargs -P "$jobs" -L 1 bash -c 'shuffled_one "$@"' _ "$logs")
  if [ -s "$logs/failed" ]; then
    while read -r prog seed; do
      echo "--- $prog in order $seed failed; again with:"
      echo "    (cd $dir && ./$prog --gtest_shuffle --gtest_random_seed=$seed)"
      grep -E '^\[  FAILED  \]' "$logs/$prog-$seed.log" | sort -u
    done <"$logs/failed"
    return 1
  fi
  echo "${#runs[@]} shuffled runs passed"
}

# The sanitizer build runs every test program whole, each split into shards that run side by
# side (a process of its own for each test costs five times the processor time here: every
# start maps the sanitizers' shadow memory and sets the game up afresh). The tests that drive
# the program under a virtual X server (...UnderX) run after the shards, one program at a time
# with nothing beside them: the program runs several times slower under the sanitizers, and
# those tests wait on what it shows. Counts the tests as run_ctest does.
x_tests='*UnderX.*'
sharded_one() {  # sharded_one LOG-FOLDER PROGRAM SHARDS INDEX, in the test folder
  GTEST_TOTAL_SHARDS=$3 GTEST_SHARD_INDEX=$4 ./"$2" --gtest_brief=1 --gtest_filter="-$x_tests" \
    >"$1/$2-$4.log" 2>&1 || echo "$2 $3 $4" >>"$1/failed"
}
export -f sharded_one
export x_tests

run_sharded() {
  local dir=$1/tests
  local logs=$top/$1/sharded
  rm -rf "$logs" && mkdir -p "$logs"
  local -a runs=()
  for prog in "$dir"/test_*; do
    [ -f "$prog" ] && [ -x "$prog" ] || continue
    for ((i = 0; i < jobs; i++)); do runs+=("$(basename "$prog") $jobs $i"); done
  done
  printf '%s\n' "${runs[@]}" | (cd "$dir" && xargs -P "$jobs" -L 1 bash -c 'sharded_one "$@"' _ "$logs")
  for prog in "$dir"/test_*; do
    [ -f "$prog" ] && [ -x "$prog" ] || continue
    prog=$(basename "$prog")
    (cd "$dir" && ./"$prog" --gtest_brief=1 --gtest_filter="$x_tests" >"$logs/$prog-x.log" 2>&1) \
      || echo "$prog x x" >>"$logs/failed"
  done
  # "[==========] 12 tests from 3 test suites ran." closes each shard's log.
  local ran=$(cat "$logs"/*.log | sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' \
    | awk '{ n += $1 } END { print n + 0 }')
  # A failed test is named twice in its shard's log: when it fails, and in the closing list.
  local bad=$(grep -oE '^\[  FAILED  \] [^ ]+\.[^ ]+' "$logs"/*.log /dev/null | sort -u | wc -l)
  local stopped=0
  if [ -s "$logs/failed" ]; then
    while read -r prog shards index; do
      if [ "$index" = x ]; then
        echo "--- $prog, its X tests, failed; again with:"
        echo "    (cd $dir && ./$prog --gtest_filter='$x_tests')"
      else
        echo "--- $prog, shard $index of $shards, failed; again with:"
        echo "    (cd $dir && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index ./$prog --gtest_filter='-$x_tests')"
      fi
      grep -E '^\[  FAILED  \]' "$logs/$prog-$index.log" | sort -u
      # A shard that stopped short (a sanitizer report ends the process) printed no count.
      grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.' "$logs/$prog-$index.log" \
        || { tail -40 "$logs/$prog-$index.log"; stopped=$((stopped + 1)); }
    done <"$logs/failed"
  fi
  passed=$((passed + ran - bad))
  failed=$((failed + bad + stopped))
  echo "$ran tests in ${#runs[@]} shards and the X tests, $bad failed, $stopped runs stopped short"
  [ ! -s "$logs/failed" ]
}

in_folder() {  # in_folder DIR COMMAND...
  (cd "$1" && shift && "$@")
}

fuzz_one() {  # fuzz_one BINARY
  local bin=$1 name=$(basename "$1")
  local corpus=$top/fuzz/corpus/$name
  local work=$top/build-fuzz/corpus/$name
  mkdir -p "$corpus" "$work"
  # Every kept input, crashes included, is replayed first as a regression test.
  if ls "$corpus"/* >/dev/null 2>&1; then
    "${pin[@]}" "$bin" -runs=0 "$corpus"/* >"$top/build-fuzz/$name.replay.log" 2>&1 \
      || { echo "$name: a kept input fails"; tail -30 "$top/build-fuzz/$name.replay.log"; return 1; }
  fi
  "${pin[@]}" "$bin" -max_total_time="$FUZZ_SECONDS" -artifact_prefix="$corpus/" -print_final_stats=0 \
    "$work" "$corpus" >"$top/build-fuzz/$name.log" 2>&1 \
    || { echo "$name: crash kept in fuzz/corpus/$name/"; tail -30 "$top/build-fuzz/$name.log"; return 1; }
  # A run longer than CI's keeps what it found: the inputs that add coverage join the kept ones,
  # to be committed with the change.
  if [ "$FUZZ_SECONDS" -gt 10 ]; then
    "$bin" -merge=1 "$corpus" "$work" >"$top/build-fuzz/$name.merge.log" 2>&1 \
      && echo "$name: new coverage merged into fuzz/corpus/$name/"
  fi
  echo "$name: kept inputs replayed, then clean for ${FUZZ_SECONDS}s"
}

fuzz_all() {  # the targets run side by side, on as many cores as the other stages use
  local -a pids=()
  local rc=0
  local -a pin=()
  command -v taskset >/dev/null && pin=(taskset -c "0-$((jobs - 1))")
  for bin in "$top"/build-fuzz/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] || continue
    fuzz_one "$bin" & pids+=($!)
  done
  [ ${#pids[@]} -gt 0 ] || { echo "no fuzz targets"; return 0; }
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  return $rc
}

stage "install dependencies" cmake/install_deps.sh || { printf '%s\n' "${report[@]}"; exit 1; }
# The data set is the same bytes in every build: the later builds copy the optimised one's
# rather than run the data tool again under the checks (their data tests compare a new run of
# the tool with the copy). Without an optimised build each writes its own.
data_from=
if stage "build (optimised)" build build -- -DCMAKE_BUILD_TYPE=Release -DKESTRANE_SANITIZE=OFF; then
  data_from=$top/build
  stage "test (optimised)" run_ctest build
  stage "test (optimised, shuffled)" run_shuffled build
fi
# The sanitizer builds keep line tables only (-g1): enough for the reports' stack traces.
stage "build (sanitizers)" build build-asan -- -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON \
  -DKESTRANE_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  "-DKESTRANE_DATA_FROM=$data_from" \
  && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 stage "test (sanitizers)" run_sharded build-asan
# The clang build holds the fuzz targets, which link the game library alone, and the game hashes
# that every compiler must agree on.
if stage "build (clang)" build build-fuzz --target fuzz_targets test_determinism -- \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTRANE_SANITIZE=ON -DKESTRANE_FUZZ=ON -DKESTRANE_TESTS=ON -DKESTRANE_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  "-DKESTRANE_DATA_FROM=$data_from"; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    stage "test (game hashes, clang)" in_folder build-fuzz/tests ./test_determinism --gtest_brief=1
  [ "$FUZZ_SECONDS" != 0 ] && stage "fuzz" fuzz_all
fi

echo
echo "=== stages (wall time, processor time of user and system)"
printf '%s\n' "${report[@]}"
printf '%-32s %5ds  %6ds cpu\n' "all" $SECONDS $((($(children_cpu) - cpu_start + tick / 2) / tick))
echo
echo "tests: $passed passed, $failed failed"
exit $status
