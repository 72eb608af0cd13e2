#!/usr/bin/env bash
# The ODBC benchmark (bench/odbc.zvs): 100,000 rows inserted one statement at a time through
# SQLEXEC into an SQLite database and read back into SQL.DAT, beside the same work done by
# the sqlite3 command-line tool and by unixODBC's isql over the same driver, timed in one
# hyperfine run. Prints the times and the ratios.
#
#   bench/odbc_run.sh [-r RUNS]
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
"$build/zorvasm" "$here/odbc.zvs" -o "$work/ODBC.ZVC"
cd "$work"

# The peers' statements: the same inserts, one per line, in one transaction, then the query.
{
    echo "CREATE TABLE kunden (nr INTEGER, name VARCHAR(20));"
    echo "BEGIN;"
    seq 0 99999 | sed "s/.*/INSERT INTO kunden VALUES (&,'Kunde');/"
    echo "COMMIT;"
} > fill.sql
printf '.mode list\n.separator ;\n.output SQL.DAT\nSELECT nr, name FROM kunden;\n' > read.sql
printf '[BENCH]\nDriver=SQLite3\nDatabase=%s/isql.db\n' "$work" > odbc.ini
# isql takes one statement per line, without the semicolons.
sed 's/;$//' fill.sql > fill.isql

cmds=(-n zorvrun "rm -f BENCH.DB SQL.DAT; $build/zorvrun --headless ODBC.ZVC")
if command -v sqlite3 >/dev/null; then
    cmds+=(-n sqlite3 "rm -f peer.db SQL.DAT; sqlite3 peer.db < fill.sql && sqlite3 peer.db < read.sql")
fi
if command -v isql >/dev/null; then
    cmds+=(-n isql "rm -f isql.db; export ODBCINI=$work/odbc.ini; isql -b BENCH < fill.isql > /dev/null && echo 'SELECT nr, name FROM kunden' | isql -b -d';' -x0x3b BENCH > isql.out")
fi
hyperfine --shell=bash -r "$runs" --export-json times.json "${cmds[@]}" >/dev/null
/usr/bin/python3 - <<'PY'
import json
r = {x['command']: x['mean'] for x in json.load(open('times.json'))['results']}
base = r['zorvrun']
for name, t in r.items():
    print(f"{name:12s} {t:8.3f} s   {t / base:6.2f} x zorvrun")
PY
