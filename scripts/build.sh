#!/usr/bin/env bash
# Configures and builds the project in build/ (the four executables land there).
#   scripts/build.sh              optimised build
#   scripts/build.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
[ "${1:-}" = "--sanitize" ] && sanitize=ON

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ -f build/CMakeCache.txt ] && ! grep -q "CMAKE_GENERATOR:INTERNAL=${generator[1]:-Unix Makefiles}" build/CMakeCache.txt; then
  rm -rf build
fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE="$sanitize" >/dev/null
cmake --build build -j "$(nproc)"
