#!/usr/bin/env bash
# B0 start-up and resident memory: zorvrun (and, when given, a second build of it to compare)
# beside Lua and Python starting an empty program, run alternately in rounds, medians taken.
#   bench/startup.sh [-r ROUNDS] BUILD_DIR [OTHER_BUILD_DIR]
# Each BUILD_DIR holds zorvrun and zorvasm (a Release build). Prints wall clock per start
# (median over the rounds of each round's mean of 10 starts), instructions per start
# (callgrind, user space, dynamic loader included) and the peak resident set of B0, B1 and
# examples/hello.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=15
if [ "${1:-}" = "-r" ]; then rounds=$2; shift 2; fi
[ $# -ge 1 ] || { echo "usage: bench/startup.sh [-r ROUNDS] BUILD_DIR [OTHER_BUILD_DIR]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
for i in "${!builds[@]}"; do
    mkdir -p "$work/$i"
    for p in b0 b1; do "${builds[$i]}/zorvasm" "$here/$p.zvs" -o "$work/$i/${p^^}.ZVC"; done
    "${builds[$i]}/zorvasm" "$here/../examples/hello.zvs" -o "$work/$i/HELLO.ZVC"
done
: >"$work/empty.lua"
: >"$work/empty.py"
python_bin=$(python3 -c 'import sys; print(sys.executable)')

python3 - "$rounds" "$work" "$python_bin" "${builds[@]}" <<'PY'
import os, re, statistics, subprocess, sys, time
rounds, work, python_bin, builds = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
env = dict(os.environ, SDL_VIDEODRIVER="dummy")
progs = {}
for i, b in enumerate(builds):
    label = "zorvrun" if len(builds) == 1 else ("before" if i == 0 else "after")
    progs[label] = [os.path.join(b, "zorvrun"), "--headless", os.path.join(work, str(i), "B0.ZVC")]
progs["lua"] = ["lua5.4", os.path.join(work, "empty.lua")]
progs["python"] = [python_bin, os.path.join(work, "empty.py")]
times = {k: [] for k in progs}
for r in range(rounds):
    for name, cmd in progs.items():
        t0 = time.perf_counter()
        for _ in range(10):
            subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times[name].append((time.perf_counter() - t0) / 10)
def instructions(cmd):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    m = re.search(r"Collected : (\d+)", out)
    return int(m.group(1)) if m else 0
def max_rss_kb(cmd):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])
lua_ms = statistics.median(times["lua"]) * 1e3
print(f"B0 start-up, {rounds} rounds of 10 starts each, alternating, medians")
print()
print("| program | wall clock ms | / lua | instructions | peak RSS B0 KB |")
print("|---|---:|---:|---:|---:|")
for name, cmd in progs.items():
    ms = statistics.median(times[name]) * 1e3
    print(f"| {name} | {ms:.2f} | {ms / lua_ms:.2f} | {instructions(cmd):,} | {max_rss_kb(cmd)} |")
print()
print("| build | peak RSS B0 KB | peak RSS B1 KB | peak RSS examples/hello KB |")
print("|---|---:|---:|---:|")
for i, b in enumerate(builds):
    label = "zorvrun" if len(builds) == 1 else ("before" if i == 0 else "after")
    exe = os.path.join(b, "zorvrun")
    row = [max_rss_kb([exe, "--headless", os.path.join(work, str(i), p)]) for p in ("B0.ZVC", "B1.ZVC", "HELLO.ZVC")]
    print(f"| {label} | " + " | ".join(str(x) for x in row) + " |")
PY
