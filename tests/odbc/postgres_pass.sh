#!/usr/bin/env bash
# Runs the ODBC program tests once more against a PostgreSQL server of their own: a cluster
# made with initdb in a temporary folder, listening on a Unix socket there only, reached
# through the PostgreSQL ODBC driver under the data source name the tests use.
#   postgres_pass.sh PROGRAM_TESTS_BINARY
# Exit code 77 (skipped) when this machine cannot start a server.
set -uo pipefail
program_tests="$1"

skip() { echo "SKIPPED: $*"; exit 77; }

bin=""
for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bin="$d"; done
[ -n "$bin" ] || skip "no PostgreSQL server installed (initdb not found)"
odbcinst -q -d 2>/dev/null | grep -qx '\[PostgreSQL Unicode\]' || skip "the PostgreSQL ODBC driver is not installed"

work=$(mktemp -d /tmp/zorv-postgres-XXXXXX)
chmod 755 "$work"
# The server refuses to run as root: it runs as an unprivileged user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=postgres
  id "$user" >/dev/null 2>&1 || user=nobody
  chown "$user" "$work"
  as_user=(runuser -u "$user" --)
fi
cleanup() {
  "${as_user[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

"${as_user[@]}" "$bin/initdb" -D "$work/data" -U zorv -A trust -E UTF8 --locale=C.UTF-8 >"$work/initdb.log" 2>&1 \
  || { cat "$work/initdb.log"; skip "initdb failed"; }
port=$(( 20000 + RANDOM % 20000 ))
"${as_user[@]}" "$bin/pg_ctl" -D "$work/data" -w -t 30 -l "$work/server.log" \
  -o "-c listen_addresses='' -c unix_socket_directories='$work' -p $port" start >/dev/null \
  || { cat "$work/server.log"; skip "the server did not start"; }

cat >"$work/odbc.ini" <<INI
[ZORVTEST]
Driver=PostgreSQL Unicode
Servername=$work
Port=$port
Database=postgres
Username=zorv
INI

export ODBCINI="$work/odbc.ini"
"$program_tests" --gtest_filter='odbc.*' || exit 1
# Both ways, as every program test runs: with and without the interpreter's caches.
ZORV_NO_CACHES=1 "$program_tests" --gtest_filter='odbc.*' || exit 1
