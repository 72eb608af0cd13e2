#!/usr/bin/env bash
# Times the bitmap copy and printing headless in a release build (build-bench/): 100,000
# MCOPYBMP of a 64x64 picture (less the same loop without the copy) beside cairo's image
# surface copying the same picture as often in the same run, and the time to print a report of
# 20 pages (20 print jobs) to PDF files.
#
#   bench/bitmaps.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j6 --target zorvrun zorvasm >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/cairo_copy" "$here/bitmaps/cairo_copy.c" $(pkg-config --cflags --libs cairo)
cp "$root/tests/fixtures/bmp/g/rgb24.bmp" "$work/"
cd "$work"

loop() { # loop BODY: 100,000 times BODY, after a 64x64 picture is in the memory bitmap
    cat <<LIST
DECLARE i&
PRINT "x"
LOADBMP "rgb24.bmp",0,0;0
SAVEBMP "B64.BMP",0,0-64,64
MLOADBMP "B64.BMP"
ASSIGN i&=0
WHILENOT @NUMGREATER(i&,99999)
  $1
  ASSIGN i&=@PLUS(i&,1)
WEND
LIST
}
loop 'MCOPYBMP 0,0-64,64>@REMAINDER(i&,900),@REMAINDER(@INTDIVIDE(i&,900),640);0' > copy.zvs
loop '@ @PLUS(@REMAINDER(i&,900),@REMAINDER(@INTDIVIDE(i&,900),640))' > empty.zvs
cat > report.zvs <<'LIST'
DECLARE i%
PRINT "x"
ASSIGN i%=0
WHILENOT @NUMGREATER(i%,19)
  STARTPRINT
  LOADSIZEDBMP "rgb24.bmp",0,@TIMES(i%,20)-320,160;0
  LOADBMP "rgb24.bmp",100,300;0
  ENDPRINT
  INC i%
WEND
LIST
for p in copy empty report; do "$build/zorvasm" $p.zvs -o ${p^^}.ZVC; done
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
mkdir -p pdf
t_copy=$(seconds "$build/zorvrun" --headless --windows-dir win COPY.ZVC)
t_empty=$(seconds "$build/zorvrun" --headless --windows-dir win EMPTY.ZVC)
t_cairo=$("$work/cairo_copy" 100000)
t_report=$(seconds "$build/zorvrun" --headless --windows-dir win --printer-dir pdf REPORT.ZVC)
t_blit=$(echo "$t_copy - $t_empty" | bc -l)
printf 'MCOPYBMP 64x64, 100,000 times: %.3f s (the run %.3f s less the loop %.3f s)\n' "$t_blit" "$t_copy" "$t_empty"
printf 'cairo image surface, 100,000 copies: %.3f s\n' "$t_cairo"
printf 'ratio zorvrun / cairo: %.2f per MCOPYBMP (two blits: window and shadow), %.2f per blit\n' \
    "$(echo "$t_blit / $t_cairo" | bc -l)" "$(echo "$t_blit / 2 / $t_cairo" | bc -l)"
printf 'report of 20 pages to PDF: %.3f s (%d files)\n' "$t_report" "$(ls pdf | wc -l)"
