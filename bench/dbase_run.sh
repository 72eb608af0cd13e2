#!/usr/bin/env bash
# The table engine benchmark (bench/dbase.zvs): 100,000 appends with an NDX index, 100,000
# @DBSEEKs and a full scan in index order, run through zorvrun from its listing, and the same
# work with python-dbf and with the sqlite3 command-line tool, timed in one hyperfine run.
# Prints the times and the ratios to the peers.
#
#   bench/dbase_run.sh [-r RUNS]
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
command -v hyperfine >/dev/null || { echo "hyperfine not found" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j8 --target zorvrun zorvasm >/dev/null
"$build/zorvasm" "$here/dbase.zvs" -o "$work/DBASE.ZVC"
printf 'NR;N;8;0\nNAME;C;20;0\n' > "$work/BENCH.STR"
cp "$here/dbase_peer.py" "$here/dbase_peer.sql" "$work/"
cd "$work"

cmds=(-n zorvrun "rm -f BENCH.DBF BENCHNR.NDX; $build/zorvrun --headless DBASE.ZVC")
if /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
    cmds+=(-n python-dbf "rm -f PEER.DBF; /usr/bin/python3 dbase_peer.py")
fi
if command -v sqlite3 >/dev/null; then
    cmds+=(-n sqlite3 "rm -f peer.db; sqlite3 peer.db < dbase_peer.sql > /dev/null")
fi
hyperfine --shell=bash -r "$runs" --export-json times.json "${cmds[@]}" >/dev/null
/usr/bin/python3 - <<'PY'
import json
r = {x['command']: x['mean'] for x in json.load(open('times.json'))['results']}
base = r['zorvrun']
for name, t in r.items():
    print(f"{name:12s} {t:8.3f} s   {t / base:6.2f} x zorvrun")
PY
