#!/usr/bin/env bash
# The runtime in a real window on an Xvfb display of its own: a program that waits, ended by
# the window's close, must exit with 255 and leave nothing for the leak checker of a sanitized
# build (the display driver and the desktop bus used to lose blocks when the window closed).
#   window_close.sh RUNTIME ASSEMBLER      (skipped, exit 77, without Xvfb)
set -euo pipefail
runtime=$1
assembler=$2
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
display=
read -r -t 10 display <&3 || true
[ -n "$display" ] || { echo "Xvfb did not start: skipped"; exit 77; }

printf 'PRINT "Fenster"\nWAITKEY\nPRINT "nie"\n' >wait.zvs
"$assembler" wait.zvs -o WAIT.ZVC
printf 'close\n' >events
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1"
set +e
DISPLAY=":$display" timeout -s KILL 60 "$runtime" --events events --console-dump console.txt WAIT.ZVC 2>err.txt
code=$?
set -e
fail() { echo "FAIL: $*" >&2; cat err.txt >&2; exit 1; }
[ "$code" -eq 255 ] || fail "the closed window ends with $code, not 255"
grep -q 'Fenster' console.txt || fail "the program did not run in the window"
if grep -q 'LeakSanitizer' err.txt; then fail "a leak when the window closed"; fi
echo "window_close: ok"
