#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh              the runtime and the tools, optimised (Release), into build/
#   scripts/build.sh --sanitize   everything with the tests, AddressSanitizer and
#                                 UndefinedBehaviorSanitizer, into build-asan/
# JOBS=N limits the parallel compile jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

configure() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "CMAKE_GENERATOR:INTERNAL=${generator[1]:-Unix Makefiles}" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
}

if [ "${1:-}" = "--sanitize" ]; then
  configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON
  cmake --build build-asan -j "$jobs"
else
  configure build -DCMAKE_BUILD_TYPE=Release -DZORV_SANITIZE=OFF -DZORV_TESTS=OFF -DZORV_BENCH=OFF
  cmake --build build -j "$jobs" --target zorvrun zorvasm zorvlist zorvbind
fi
