#!/usr/bin/env bash
# What the PDF printer writes, read back with poppler-utils: a print job is one A4 page at
# 300 dpi whose picture covers the page-quarter 0,0-320,480 of the program's units (1100 x 1650
# dots); a report of 20 print jobs is 20 files of one page each.
#   pdf_checks.sh ZORVASM ZORVRUN FIXTURES_DIR
set -euo pipefail
zorvasm="$(realpath "$1")"
zorvrun="$(realpath "$2")"
fixtures="$(realpath "$3")"
for tool in pdfinfo pdftoppm pdfimages; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing (poppler-utils)"; exit 0; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fixtures/g/rgb24.bmp" .

cat > quarter.zvs <<'LIST'
PRINT "x"
STARTPRINT
LOADSIZEDBMP "rgb24.bmp",0,0-320,480;0
ENDPRINT
LIST
cat > report.zvs <<'LIST'
DECLARE i%
PRINT "x"
ASSIGN i%=0
WHILENOT @NUMGREATER(i%,19)
  STARTPRINT
  LOADSIZEDBMP "rgb24.bmp",0,@TIMES(i%,20)-100,50;0
  ENDPRINT
  INC i%
WEND
LIST
"$zorvasm" quarter.zvs -o QUARTER.ZVC
mkdir -p out1
"$zorvrun" --headless --windows-dir win --printer-dir out1 QUARTER.ZVC
pdf=out1/DruckSeite.pdf
[ -f "$pdf" ] || { echo "FAIL: no $pdf"; exit 1; }
pdfinfo "$pdf" | grep -q '^Pages: *1$' || { echo "FAIL: page count"; pdfinfo "$pdf"; exit 1; }
pdfinfo "$pdf" | grep -q 'Page size: *595.2 x 841.92 pts' || { echo "FAIL: page size"; pdfinfo "$pdf"; exit 1; }
# The page holds the picture as it was printed: 1100 x 1650 dots, at 300 dpi.
pdfimages -list "$pdf" | grep -q ' 1100  1650 .* 300   300 ' || { echo "FAIL: page image"; pdfimages -list "$pdf"; exit 1; }
# The rendered page, one gray sample per dot: inside the quarter not white, outside white
# (the renderer may blend the one column and row at the edge).
pdftoppm -r 300 -gray "$pdf" page
/usr/bin/env python3 - page-1.pgm <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
def at(x, y): return pixels[y * w + x]
assert (w, h) == (2480, 3508), (w, h)
inside = [(5, 5), (1098, 5), (5, 1648), (1098, 1648), (30, 825)]
outside = [(1102, 5), (5, 1652), (1102, 1652), (2400, 3400)]
bad = [p for p in inside if at(*p) == 255] + [p for p in outside if at(*p) != 255]
if bad:
    print("FAIL: pixels", bad); sys.exit(1)
PY
"$zorvasm" report.zvs -o REPORT.ZVC
mkdir -p out2
"$zorvrun" --headless --windows-dir win --printer-dir out2 --max-statements 100000 REPORT.ZVC
files=$(ls out2 | wc -l)
[ "$files" -eq 20 ] || { echo "FAIL: $files documents, 20 expected"; ls out2; exit 1; }
echo "1 passed, 0 failed"
