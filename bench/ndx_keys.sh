#!/usr/bin/env bash
# The index insert benchmark: 16,000 appends through zorvrun to a table with an NDX index,
# once with one key for every record (bench/ndx/equal_keys.zvs) and once with a key of its own
# for each (bench/ndx/distinct_keys.zvs), in a release build (build-bench/). Prints the time
# of the best run and the inserts per second of each.
#
#   bench/ndx_keys.sh [-r RUNS]
set -euo pipefail
runs=3
while getopts "r:h" opt; do
    case $opt in
        r) runs=$OPTARG ;;
        h) sed -n '2,7p' "$0"; exit 0 ;;
        *) exit 2 ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j6 --target zorvrun zorvasm >/dev/null
printf 'NR;N;8;0\nNAME;C;20;0\n' > "$work/KEYS.STR"
cd "$work"
for prog in equal_keys distinct_keys; do
    "$build/zorvasm" "$here/ndx/$prog.zvs" -o "$prog.ZVC"
    best=
    for ((i = 0; i < runs; i++)); do
        rm -f KEYS.DBF KEYSNAME.NDX
        start=$(date +%s%N)
        "$build/zorvrun" --headless "$prog.ZVC" || { echo "$prog failed (exit $?)" >&2; exit 1; }
        t=$(($(date +%s%N) - start))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    awk -v p="$prog" -v ns="$best" 'BEGIN { printf "%-14s %8.3f s   %10.0f inserts/s\n", p, ns / 1e9, 16000 / (ns / 1e9) }'
done
