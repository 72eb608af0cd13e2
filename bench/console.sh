#!/usr/bin/env bash
# Times the console headless in a release build (build-bench/): PRINT of 200,000 lines (every
# line scrolls) and 500 fills of the whole console with coloured text (16,000 rows of 80
# characters). Prints lines per second for both.
#
#   bench/console.sh [-r RUNS]
set -euo pipefail

runs=3
while getopts "r:h" opt; do
    case $opt in
        r) runs=$OPTARG ;;
        h) sed -n '2,6p' "$0"; exit 0 ;;
        *) exit 2 ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j8 --target zorvrun zorvasm >/dev/null
mkdir -p "$build/programs"

declare -A lines=([print_lines]=200000 [colour_fill]=16000)
for b in print_lines colour_fill; do
    prog=$build/programs/CONSOLE_${b^^}.ZVC
    "$build/zorvasm" "$here/console/$b.zvs" -o "$prog"
    best=
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        "$build/zorvrun" --headless "$prog" 2>/dev/null || { echo "== $b: exit code $?" >&2; exit 1; }
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    printf '%-12s %8d lines  %7.3f s  %10.0f lines/s\n' "$b" "${lines[$b]}" "$best" \
        "$(echo "${lines[$b]} / $best" | bc -l)"
done
