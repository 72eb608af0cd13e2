#!/usr/bin/env bash
# Times the console headless in a release build (build-bench/): PRINT of 200,000 lines (every
# line scrolls) and 500 fills of the whole console with coloured text (16,000 rows of 80
# characters); headless only, 20,000 warning boxes and 20,000 times CLS with REPAINT. Prints
# lines (boxes, clears) per second; with -w the two console programs also in the window backend
# on an Xvfb display (xvfb-run), where frames are shown as the output runs; with -i the
# instructions per PRINT line (callgrind: 1,000 and 21,000 lines, the difference / 20,000,
# the loop's own three statements included).
#
#   bench/console.sh [-r RUNS] [-w] [-i]
set -euo pipefail

in_window=0
if [ "${1:-}" = --in-window ]; then
    in_window=1
    shift
fi
runs=3
window=0
instructions=0
while getopts "r:wih" opt; do
    case $opt in
        r) runs=$OPTARG ;;
        w) window=1 ;;
        i) instructions=1 ;;
        h) sed -n '2,9p' "$0"; exit 0 ;;
        *) exit 2 ;;
    esac
done

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF \
    -DZORV_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target zorvrun zorvasm >/dev/null
mkdir -p "$build/programs"

declare -A lines=([print_lines]=200000 [colour_fill]=16000 [warning_boxes]=20000 [cls_repaint]=20000)
declare -A units=([print_lines]=lines [colour_fill]=lines [warning_boxes]=boxes [cls_repaint]=clears)
# best_time PROGRAM RUNTIME-OPTIONS...: the fastest of the runs in seconds.
best_time() {
    local prog=$1 best= t start end
    shift
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        "$build/zorvrun" "$@" "$prog" 2>/dev/null || { echo "$prog: exit code $?" >&2; exit 1; }
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
report() {
    printf '%-13s %-8s %8d %-6s  %7.3f s  %10.0f %s/s\n' "$1" "$2" "${lines[$1]}" "${units[$1]}" "$3" \
        "$(echo "${lines[$1]} / $3" | bc -l)" "${units[$1]}"
}

if [ $in_window = 1 ]; then
    # Run by xvfb-run below: the window backend, software rendering.
    export SDL_RENDER_DRIVER=software
    for b in print_lines colour_fill; do
        report "$b" window "$(best_time "$build/programs/CONSOLE_${b^^}.ZVC")"
    done
    exit 0
fi

if [ $instructions = 1 ]; then
    command -v valgrind >/dev/null || { echo "valgrind not found" >&2; exit 1; }
    count() { # lines -> instructions
        sed "s/200000/$1/" "$here/console/print_lines.zvs" >"$build/programs/print_n.zvs"
        "$build/zorvasm" "$build/programs/print_n.zvs" -o "$build/programs/PRINT_N.ZVC"
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/zorvrun" --headless \
            "$build/programs/PRINT_N.ZVC" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
    }
    small=$(count 1000)
    large=$(count 21000)
    echo "instructions per PRINT line: $(( (large - small) / 20000 ))"
    exit 0
fi
for b in print_lines colour_fill warning_boxes cls_repaint; do
    prog=$build/programs/CONSOLE_${b^^}.ZVC
    "$build/zorvasm" "$here/console/$b.zvs" -o "$prog"
    report "$b" headless "$(best_time "$prog" --headless)"
done
if [ $window = 1 ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run not found" >&2; exit 1; }
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-window -r "$runs"
fi
