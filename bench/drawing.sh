#!/usr/bin/env bash
# Times the drawing in a release build (build-bench/): 100,000 each of LINE, RECTANGLE, ELLIPSE
# and text output, beside the same shapes drawn with cairo's image surface in the same run.
#   1. the rasterizer alone (the GDI calls on a 640 x 480 memory DC) against cairo, without and
#      with cairo's antialiasing; the ratio is ours / cairo's (below 1: faster than cairo);
#   2. the statements through zorvrun --headless (each draws on the window DC and the shadow
#      DC), less the same loop without the statement.
#
#   bench/drawing.sh [-r RUNS]
set -euo pipefail

runs=3
while getopts "r:h" opt; do
    case $opt in
        r) runs=$OPTARG ;;
        h) sed -n '2,9p' "$0"; exit 0 ;;
        *) exit 2 ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j6 --target zorvrun zorvasm raster_bench >/dev/null
have_cairo=0
if cmake --build "$build" -j6 --target cairo_peer >/dev/null 2>&1; then have_cairo=1; fi
mkdir -p "$build/programs"

# best RUNS COMMAND...: per kind, the smallest figure of the runs ("kind ns" lines).
best() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do "$@"; done | awk '
        { if (!($1 in b) || $2 < b[$1]) b[$1] = $2; if (!($1 in o)) { o[$1] = ++k; names[k] = $1 } }
        END { for (i = 1; i <= k; i++) print names[i], b[names[i]] }'
}

echo "rasterizer alone, ns per shape (best of $runs)"
ours=$(best "$runs" "$build/raster_bench")
if [ $have_cairo = 1 ]; then
    plain=$(best "$runs" "$build/cairo_peer" none)
    smooth=$(best "$runs" "$build/cairo_peer")
    join <(echo "$ours") <(echo "$plain") | join - <(echo "$smooth") | awk '
        BEGIN { printf "%-10s %10s %14s %14s %9s %9s\n", "shape", "zorvrun", "cairo aliased", "cairo smooth", "ratio", "ratio" }
        { printf "%-10s %10.1f %14.1f %14.1f %9.2f %9.2f\n", $1, $2, $3, $4, $2 / $3, $2 / $4 }'
else
    echo "(cairo not installed: no peer; scripts/setup.sh installs libcairo2-dev)"
    echo "$ours"
fi

# The statements: a loop of 100 x 1000 runs of one drawing statement.
program() {
    local name=$1 statement=$2
    cat >"$build/programs/$name.zvs" <<ZVS
DECLARE i%
DECLARE j%
DECLARE x%
DECLARE y%
WINDOW 0,0-640,480
PEN 0,1,0
BRUSH 1,31
USEFONT "Arial",16,0,0,0,0
TEXTCOLOR 0,-1
ASSIGN j%=0
WHILENOT @NUMSAME(j%,100)
  ASSIGN i%=0
  WHILENOT @NUMSAME(i%,1000)
    ASSIGN x%=@REMAINDER(@TIMES(i%,7),500)
    ASSIGN y%=@REMAINDER(@PLUS(@TIMES(j%,3),i%),380)
    $statement
    INC i%
  WEND
  INC j%
WEND
ZVS
    "$build/zorvasm" "$build/programs/$name.zvs" -o "$build/programs/$name.ZVC"
}
seconds() {
    local best= t start end
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        "$build/zorvrun" --headless --screen 640x480 "$1" >/dev/null 2>&1
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
program loop "' nothing"
program line "LINE x%,y%-@PLUS(x%,100),@PLUS(y%,60)"
program rectangle "RECTANGLE x%,y%-@PLUS(x%,100),@PLUS(y%,60)"
program ellipse "ELLIPSE x%,y%-@PLUS(x%,100),@PLUS(y%,60)"
program text "DRAWTEXT x%,y%,\"Hallo Welt 1234\""
echo
echo "statements through zorvrun --headless, 100,000 each (best of $runs; both DCs)"
base=$(seconds "$build/programs/loop.ZVC")
printf '%-10s %8.3f s\n' loop "$base"
for s in line rectangle ellipse text; do
    t=$(seconds "$build/programs/$s.ZVC")
    printf '%-10s %8.3f s  %8.0f ns per statement beyond the loop\n' "$s" "$t" \
        "$(echo "($t - $base) * 10000" | bc -l)"
done
