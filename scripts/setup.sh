#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again: what is there is skipped.
#   scripts/setup.sh          what building and running need: compiler, CMake, the runtime's
#                             libraries and fonts
#   scripts/setup.sh --test   that, and the extras of the tests, the fuzzing and the benchmarks
set -euo pipefail

# Building and running the runtime and the tools.
runtime_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation xfonts-base fonts-dejavu-core
  xfonts-75dpi
  libpng-dev libffi-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql
)

# The tests (GoogleTest, the window under Xvfb, other readers of dBase files), the fuzz
# targets (clang with libFuzzer) and the benchmarks (Google Benchmark, peer interpreters).
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 libsqlite3-dev postgresql
  xvfb xauth
  python3-dbfread python3-dbf shapelib
  lua5.4 yabasic brandy hyperfine
  libcairo2-dev libcups2-dev poppler-utils cups python3-pil
)

packages=("${runtime_packages[@]}")
[ "${1:-}" = "--test" ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
