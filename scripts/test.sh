#!/usr/bin/env bash
# Sets everything up on a fresh machine (with the test and benchmark extras), builds with the
# sanitizers into build-asan/ and runs every test. build/ is left to the Release build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
bash scripts/build.sh --sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A short fuzz run of every reader of outside bytes (clang, into build-fuzz/).
bash scripts/fuzz.sh 20
# Last, so that its summary closes the output.
ctest --test-dir build-asan --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 300
