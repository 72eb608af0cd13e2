#!/usr/bin/env bash
# Instructions per iteration of the benchmark loops, start-up cancelled out: each listing runs
# under callgrind with its loop count set to 1,000 and to 201,000, and the difference of the
# two totals is divided by 200,000.
#
#   bench/instructions.sh ZORVRUN ZORVASM [b1 b4 ...]
#
# ZORVRUN and ZORVASM are the binaries to measure (a RelWithDebInfo or Release build); without
# names the loops of B1, B2, B3, B4, B4f and B5 are measured. The shortened runs end with the
# wrong checksum (exit code 3); only their instruction counts matter.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '2,10p' "$0"; exit 2; }
run=$1
asm=$2
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(b1 b2 b3 b4 b4f b5)
command -v valgrind >/dev/null || { echo "valgrind not found" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # listing, loop count -> instructions
    sed -E "0,/ASSIGN n&=[0-9]+/s//ASSIGN n\&=$2/" "$1" >"$work/p.zvs"
    "$asm" "$work/p.zvs" -o "$work/P.ZVC" >/dev/null
    SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
        "$run" --headless "$work/P.ZVC" >/dev/null 2>"$work/cg.err" || true
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
}

printf '| benchmark | instructions per iteration |\n|---|---:|\n'
for b in "${names[@]}"; do
    small=$(count "$here/$b.zvs" 1000)
    large=$(count "$here/$b.zvs" 201000)
    printf '| %s | %d |\n' "$b" $(( (large - small) / 200000 ))
done
