#!/usr/bin/env bash
# The table engine benchmark (bench/dbase.zvs): 100,000 appends with an NDX index, 100,000
# @DBSEEKs and a full scan in index order, run through zorvrun from its listing, and the same
# work done row by row by the fair peers: a C program on SQLite's C API (bench/dbase_peer.c:
# one prepared INSERT per record into a table with an index, in one transaction; one prepared
# SELECT per seek; a scan in key order) and python-dbf with an index that every append
# updates (bench/dbase_peer.py). The sqlite3 shell's bulk SQL (bench/dbase_peer.sql) runs
# too, for the record. All in one hyperfine run; prints the times and the ratios.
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
cmake --build "$build" -j4 --target zorvrun zorvasm >/dev/null
"$build/zorvasm" "$here/dbase.zvs" -o "$work/DBASE.ZVC"
cc -O2 -o "$work/dbase_peer" "$here/dbase_peer.c" -lsqlite3
printf 'NR;N;8;0\nNAME;C;20;0\n' > "$work/BENCH.STR"
cp "$here/dbase_peer.py" "$here/dbase_peer.sql" "$work/"
cd "$work"

cmds=(-n zorvrun "rm -f BENCH.DBF BENCHNR.NDX; $build/zorvrun --headless DBASE.ZVC")
cmds+=(-n sqlite-c "rm -f peer-c.db; ./dbase_peer peer-c.db")
cmds+=(-n sqlite-c-one-read "rm -f peer-t.db; ./dbase_peer peer-t.db reads-in-transaction")
if /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
    cmds+=(-n python-dbf "rm -f PEER.DBF; /usr/bin/python3 dbase_peer.py")
fi
if command -v sqlite3 >/dev/null; then
    cmds+=(-n sqlite3-bulk "rm -f peer.db; sqlite3 peer.db < dbase_peer.sql > /dev/null")
fi
hyperfine --shell=bash -r "$runs" --export-json times.json "${cmds[@]}" >/dev/null
/usr/bin/python3 - <<'PY'
import json
r = {x["command"]: x["median"] for x in json.load(open('times.json'))['results']}
base = r['zorvrun']
for name, t in r.items():
    print(f"{name:18s} {t:8.3f} s   {t / base:6.2f} x zorvrun")
if 'sqlite-c' in r:
    print(f"zorvrun / sqlite-c:   {base / r['sqlite-c']:6.2f}  (goal: at most 2)")
    print(f"zorvrun / sqlite-c-one-read: {base / r['sqlite-c-one-read']:6.2f}")
if 'python-dbf' in r:
    print(f"python-dbf / zorvrun: {r['python-dbf'] / base:6.1f}  (goal: at least 30)")
PY
