#!/usr/bin/env bash
# The binder end to end: zorvbind binds a stripped runtime (so the bound executable runs and
# has nothing left to strip), and a bound executable stripped afterwards says that its program
# was cut off and exits with 1 instead of looking for a program elsewhere.
#   bind_strip.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'PRINT "gebunden"\n' >hello.zvs
"$build/zorvasm" hello.zvs -o HELLO.ZVC
"$build/zorvbind" HELLO.ZVC -o APP --runtime "$build/zorvrun"

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(./APP --headless --stdio 2>err.txt) || fail "the bound executable exits with $?: $(cat err.txt)"
[ "$out" = "gebunden" ] || fail "the bound executable printed '$out'"
# Started through PATH (argument 0 is then the bare name), it still finds its program.
out=$(cd / && PATH="$work:$PATH" APP --headless --stdio 2>/dev/null) || fail "the bound executable on PATH exits with $?"
[ "$out" = "gebunden" ] || fail "the bound executable on PATH printed '$out'"
if readelf -S APP | grep -q '\.symtab'; then fail "the bound runtime still has its symbols"; fi

# strip of the bound executable drops the appended program.
cp APP CUT
strip CUT
[ "$(stat -c %s CUT)" -lt "$(stat -c %s APP)" ] || fail "strip left the program in place"
set +e
./CUT --headless --stdio >out.txt 2>err.txt
code=$?
set -e
[ "$code" -eq 1 ] || fail "the cut-off executable exits with $code, not 1"
grep -q 'cut off' err.txt || fail "standard error does not say the program was cut off: $(cat err.txt)"
[ ! -s out.txt ] || fail "the cut-off executable ran something: $(cat out.txt)"

# --no-strip binds the runtime as it is.
"$build/zorvbind" HELLO.ZVC -o FULL --runtime "$build/zorvrun" --no-strip
[ "$(./FULL --headless --stdio 2>/dev/null)" = "gebunden" ] || fail "the unstripped bound executable does not run"
echo "bind_strip: ok"
