#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs the first example program:
# assembled from its listing, then run headless with its console on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
mkdir -p build/examples
build/zorvasm examples/hello.zvs -o build/examples/HELLO.ZVC
build/zorvrun --headless --stdio build/examples/HELLO.ZVC
