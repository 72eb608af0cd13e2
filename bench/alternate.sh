#!/usr/bin/env bash
# Wall-clock comparison that a busy machine disturbs least: every round runs each benchmark
# once with each interpreter in turn (two zorvrun builds, Lua 5.4, Python 3), and the medians
# of the rounds are compared. Each interpreter's own start-up (B0's median) is subtracted
# before dividing by the iterations.
#
#   bench/alternate.sh BEFORE AFTER ZORVASM [ROUNDS]
#
# BEFORE and AFTER are zorvrun binaries (the same build type); the peers' programs come from
# bench/peers (lua/bN.lua, python/bN.py), or from ZORV_BENCH_PEERS=DIR.
set -euo pipefail

[ $# -ge 3 ] || { sed -n '2,10p' "$0"; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
peers=${ZORV_BENCH_PEERS:-$here/peers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for b in b0 b1 b2 b3 b4 b4f b5; do
    "$3" "$here/$b.zvs" -o "$work/${b^^}.ZVC" >/dev/null
done

SDL_VIDEODRIVER=dummy python3 - "$1" "$2" "$work" "$peers" "${4:-5}" <<'PY'
import shutil, statistics, subprocess, sys, time
before, after, work, peers, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
iterations = {"b1": 10000001, "b2": 2000000, "b3": 500000, "b4": 2000000, "b4f": 2000000, "b5": 5000000}
benches = ["b0"] + list(iterations)
def commands(b):
    peer = b.rstrip("f")
    c = {"before": [before, "--headless", f"{work}/{b.upper()}.ZVC"],
         "after": [after, "--headless", f"{work}/{b.upper()}.ZVC"]}
    if shutil.which("lua5.4"):
        c["lua"] = ["lua5.4", f"{peers}/lua/{peer}.lua"]
    c["python"] = [sys.executable, f"{peers}/python/{peer}.py"]
    return c
times = {}
for _ in range(rounds):
    for b in benches:
        for name, cmd in commands(b).items():
            t = time.perf_counter()
            subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times.setdefault((b, name), []).append(time.perf_counter() - t)
med = {k: statistics.median(v) for k, v in times.items()}
names = list(commands("b1"))
print(f"{rounds} rounds, medians; B0 (start-up, ms): " +
      ", ".join(f"{n} {med[('b0', n)] * 1e3:.2f}" for n in names))
print()
print("| benchmark | " + " | ".join(f"{n} ns/iter" for n in names) + " | after / before | after / lua | python / after |")
print("|---|" + "---:|" * (len(names) + 3))
for b, n in iterations.items():
    ns = {p: (med[(b, p)] - med[("b0", p)]) / n * 1e9 for p in names}
    lua = ns.get("lua")
    print(f"| {b} | " + " | ".join(f"{ns[p]:.1f}" for p in names) +
          f" | {ns['after'] / ns['before']:.2f} | " + (f"{ns['after'] / lua:.2f}" if lua else "-") +
          f" | {ns['python'] / ns['after']:.2f} |")
PY
