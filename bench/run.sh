#!/usr/bin/env bash
# Builds a release build (build-bench/), assembles the benchmark listings bench/b*.zvs with
# zorvasm and times them side by side with the peer interpreters (Lua 5.4, Python 3, yabasic, brandy) in one
# hyperfine call per benchmark; prints ns/iteration and the ratios from that one run.
#
#   bench/run.sh [-r RUNS] [-w WARMUP]
#
# A benchmark whose functions this build does not have yet is skipped; one whose checksum is
# wrong (the program ends with exit code 3) is reported and not timed.
set -euo pipefail

runs=5
warmup=1
while getopts "r:w:h" opt; do
    case $opt in
        r) runs=$OPTARG ;;
        w) warmup=$OPTARG ;;
        h) sed -n '2,9p' "$0"; exit 0 ;;
        *) exit 2 ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
peers=${ZORV_BENCH_PEERS:-$here/peers}
build=$root/build-bench
out=$build/bench-results
command -v hyperfine >/dev/null || { echo "hyperfine not found" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j8 --target zorvrun zorvasm >/dev/null
mkdir -p "$build/programs" "$out"
for listing in "$here"/b*.zvs; do
    name=$(basename "$listing" .zvs)
    "$build/zorvasm" "$listing" -o "$build/programs/${name^^}.ZVC"
done

export SDL_VIDEODRIVER=dummy
python_bin=$(python3 -c 'import sys; print(sys.executable)')

declare -A iterations=([b0]=1 [b1]=10000001 [b2]=2000000 [b3]=500000 [b4]=2000000 [b4f]=2000000 [b5]=5000000)
rm -f "$out"/*.json
for b in b0 b1 b2 b3 b4 b4f b5; do
    prog=$build/programs/${b^^}.ZVC
    set +e
    err=$("$build/zorvrun" --headless "$prog" 2>&1 >/dev/null)
    code=$?
    set -e
    if grep -q "not available in this build" <<<"$err"; then
        echo "== $b: skipped ($(grep -o 'function [^ ]*' <<<"$err" | head -1) not built yet)"
        continue
    fi
    if [ $code != 0 ]; then
        echo "== $b: wrong checksum (exit code $code), not timed"
        continue
    fi
    peer=${b%f}
    args=(-n zorvrun "$build/zorvrun --headless $prog")
    command -v lua5.4 >/dev/null && args+=(-n lua "lua5.4 $peers/lua/$peer.lua")
    args+=(-n python "$python_bin $peers/python/$peer.py")
    command -v yabasic >/dev/null && args+=(-n yabasic "yabasic $peers/yabasic/$peer.yab")
    command -v brandy >/dev/null && args+=(-n brandy "brandy -quit $peers/brandy/$peer.bbc")
    echo "== $b"
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$out/$b.json" \
        "${args[@]}" >/dev/null
    echo "${iterations[$b]}" >"$out/$b.iterations"
done

python3 - "$out" <<'PY'
import json, os, sys
out = sys.argv[1]
names = {"b0": "B0 start-up (ns per run)", "b1": "B1 loop", "b2": "B2 float", "b3": "B3 strings", "b4": "B4 calls (PROC)",
         "b4f": "B4 calls (declared function)", "b5": "B5 branches"}
print()
print("| benchmark | zorvrun ns/iter | lua | python | yabasic | brandy | zorvrun / lua | python / zorvrun | yabasic / zorvrun | brandy / zorvrun |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for b in ["b0", "b1", "b2", "b3", "b4", "b4f", "b5"]:
    path = os.path.join(out, b + ".json")
    if not os.path.exists(path):
        print(f"| {names[b]} | skipped | | | | | | | | |")
        continue
    n = int(open(os.path.join(out, b + ".iterations")).read())
    ns = {r["command"]: r["median"] / n * 1e9 for r in json.load(open(path))["results"]}
    z = ns["zorvrun"]
    def cell(p):
        return f"{ns[p]:.1f}" if p in ns else "-"
    def ratio(a, b_):
        return f"{a / b_:.2f}" if a and b_ else "-"
    print(f"| {names[b]} | {z:.1f} | {cell('lua')} | {cell('python')} | {cell('yabasic')} | {cell('brandy')} "
          f"| {ratio(z, ns.get('lua'))} | {ratio(ns.get('python'), z)} | {ratio(ns.get('yabasic'), z)} | {ratio(ns.get('brandy'), z)} |")
PY
