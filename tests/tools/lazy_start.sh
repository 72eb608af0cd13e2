#!/usr/bin/env bash
# A lazy start: a headless console program loads none of the window system's libraries, nor
# those of printing; a program that shows no window loads none of them even with a display
# named, nor the font and PNG libraries until text or a picture needs them; and a runtime
# whose window module is missing runs the program headless and says so (one without the
# printing module cannot start a document, and says why).
#   lazy_start.sh RUNTIME ASSEMBLER
set -euo pipefail
runtime=$1
assembler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
heavy='libSDL2|libX11|libxcb|libwayland|libcairo|libcups|libpulse|libasound|libdbus'

printf 'DECLARE a%%\nASSIGN a%%=@PLUS(1,2)\nEND\n' >quiet.zvs
printf 'PRINT "Hallo"\nEND\n' >hello.zvs
"$assembler" quiet.zvs -o QUIET.ZVC
"$assembler" hello.zvs -o HELLO.ZVC

# The libraries the dynamic loader opens, by name.
loaded() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -E 'calling init: ' || true; }

libs=$(loaded "$runtime" --headless --console-dump dump.txt HELLO.ZVC)
[ -n "$libs" ] || fail "LD_DEBUG=libs showed nothing"
if grep -Eq "$heavy" <<<"$libs"; then fail "a headless console run loads: $(grep -E "$heavy" <<<"$libs")"; fi
grep -q Hallo dump.txt || fail "the headless program did not print"

libs=$(DISPLAY=:97 loaded "$runtime" QUIET.ZVC)
if grep -Eq "$heavy" <<<"$libs"; then fail "a run that shows no window loads: $(grep -E "$heavy" <<<"$libs")"; fi
# Fonts and PNG files come with the first text and the first picture, not before.
lazy='libfreetype|libfontconfig|libpng'
libs=$(loaded "$runtime" --headless QUIET.ZVC)
if grep -Eq "$lazy" <<<"$libs"; then fail "a run without text loads: $(grep -E "$lazy" <<<"$libs")"; fi
libs=$(loaded "$runtime" --headless --screenshot shot.png HELLO.ZVC)
for lib in libfreetype libpng; do
  grep -q "$lib" <<<"$libs" || fail "$lib was not loaded for text and a screenshot"
done
[ -s shot.png ] || fail "no screenshot"

# The runtime alone, without its modules beside it.
mkdir alone
cp "$runtime" alone/zorvrun
set +e
DISPLAY=:97 alone/zorvrun --console-dump alone.txt HELLO.ZVC 2>err.txt
code=$?
set -e
if grep -q 'does not load\|cannot be opened' err.txt; then
  echo "SKIP: an installed window module was found"; exit 0
fi
[ "$code" -eq 0 ] || fail "without the window module the run ends with $code"
grep -q 'no display (libzorvsdl.so is not installed beside the runtime): running headless' err.txt \
  || fail "no word of the missing window module: $(cat err.txt)"
grep -q Hallo alone.txt || fail "the program did not run headless"

# Without the printing module a document cannot start: the program's error, and why.
printf 'ERRORMODE -1\nSTARTPRINT\nPRINT %%LASTERROR\nEND\n' >print.zvs
"$assembler" print.zvs -o PRINT.ZVC
mkdir out
alone/zorvrun --headless --printer-dir out --console-dump print.txt PRINT.ZVC 2>err.txt \
  || fail "the print run failed: $(cat err.txt)"
grep -q '^235' print.txt || fail "a document started without the printing module: $(cat print.txt)"
grep -q 'no printing: libzorvprint.so is not installed beside the runtime' err.txt \
  || fail "no word of the missing printing module: $(cat err.txt)"
echo "lazy_start: ok"
