#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each target for SECONDS (default 60) on a copy of its corpus.
#   scripts/fuzz.sh [SECONDS]
# A crash leaves its input in build-fuzz/crashes/TARGET/; make it a named fixture in
# fuzz/corpus/TARGET/ once it is fixed, so the replay test keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_FUZZ=ON -DZORV_SANITIZE=ON \
  -DZORV_TESTS=OFF -DZORV_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null

targets=(loader listing dbase ndx icons wave profile events bmp edit)
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  crashes="build-fuzz/crashes/$t"
  mkdir -p "$work" "$crashes"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  # The table and index readers start from the real files of the fixtures.
  case "$t" in
    dbase) find tests/fixtures/dbase -type f -exec cp -n {} "$work"/ \; 2>/dev/null || true ;;
    ndx) find tests/fixtures/ndx -type f -exec cp -n {} "$work"/ \; 2>/dev/null || true ;;
    wave) find tests/fixtures/wav -name '*.wav' -exec cp -n {} "$work"/ \; 2>/dev/null || true ;;
    bmp) find tests/fixtures/bmp -type f -name '*.bmp' -exec cp -n {} "$work"/ \; 2>/dev/null || true ;;
  esac
  # Every seed is read whole: the longest input may be as long as the longest seed.
  max_len=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
  [ "${max_len:-0}" -lt 4096 ] && max_len=4096
  echo "fuzzing $t for ${seconds}s (inputs up to $max_len bytes)"
  if ! build-fuzz/fuzz_"$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$work" 2>"build-fuzz/$t.log"; then
    echo "fuzz_$t found a failure; see build-fuzz/$t.log and $crashes/" >&2
    tail -40 "build-fuzz/$t.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "build-fuzz/$t.log" | tail -2 || true
  fi
done
# A longer differential run of generated programs than the suite's: seeds after the ones the
# suite runs (ZORV_DIFF_FIRST_SEED=N starts elsewhere, to explore programs not seen before).
tests_build=build-asan
if [ -x "$tests_build/unit_tests" ]; then
  first="${ZORV_DIFF_FIRST_SEED:-301}"
  count=$(( seconds * 10 ))
  echo "differential run: seeds $first to $(( first + count - 1 ))"
  if ! ZORV_DIFF_FIRST_SEED="$first" ZORV_DIFF_SEEDS="$count" "$tests_build/unit_tests" \
      --gtest_filter='Differential.*' >build-fuzz/differential.log 2>&1; then
    echo "the differential run found programs that run differently; see build-fuzz/differential.log" >&2
    tail -40 build-fuzz/differential.log >&2
    status=1
  fi
fi
exit $status
