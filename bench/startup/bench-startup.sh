#!/usr/bin/env bash
# The editor's start-up on Linux against its floor (floor.cpp): mirut_e and bench_startup_floor
# are started alternately on a private X server with openbox, each timed from just before its
# launch to its first paint, which both report themselves (MIRUT_REPORT_FIRST_PAINT) on the same
# clock. Each process is killed once it has reported, so no placement is stored and every start
# of the editor is a first run. Prints every round, the medians and the ratios. A benchmark, not a
# test: run it on a quiet machine.
#   bash bench/startup/bench-startup.sh BUILD_DIR [ROUNDS] [EDITOR]
# BUILD_DIR is a build with the application and the bench (default 31 rounds; EDITOR, by default
# BUILD_DIR/src/app/mirut_e, lets another build of the editor be timed against the same floor).
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
rounds=${2:-31}
editor=${3:-$build/src/app/mirut_e}
floor=$build/bench/startup/bench_startup_floor
for p in "$editor" "$floor"; do [ -x "$p" ] || { echo "$p: not built" >&2; exit 1; }; done

if [ -z "${MIRUT_BENCH_DISPLAY_UP:-}" ]; then
  exec env MIRUT_BENCH_DISPLAY_UP=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$0" "$build" "$rounds" "$editor"
fi

openbox >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
trap 'kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
for i in $(seq 40); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.25
done
# One home for every start, the editor's store and guard in it; nothing there outlives a start.
mkdir -m 700 "$work/config" "$work/data" "$work/runtime" "$work/cache"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
  XDG_CACHE_HOME=$work/cache LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb MIRUT_REPORT_FIRST_PAINT=1

exec python3 - "$rounds" "$editor" "$floor" <<'PY'
import statistics, subprocess, sys, time

rounds, editor, floor = int(sys.argv[1]), sys.argv[2], sys.argv[3]

def first_paint_ms(program):
    started = time.monotonic_ns()
    p = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    try:
        for line in p.stderr:
            if line.startswith("first-paint "):
                return (int(line.split()[1]) - started) / 1e6
        raise SystemExit(f"{program} ended without a first paint")
    finally:
        p.kill()
        p.wait()

# Each once unmeasured: the first start fills the caches that later starts find.
first_paint_ms(editor); first_paint_ms(floor)
e, f = [], []
print("round   editor    floor   ratio")
for r in range(rounds):
    # The order turns every round, so that neither always meets what the other left behind.
    if r % 2 == 0:
        e.append(first_paint_ms(editor)); f.append(first_paint_ms(floor))
    else:
        f.append(first_paint_ms(floor)); e.append(first_paint_ms(editor))
    print(f"{r + 1:5d} {e[-1]:8.1f} {f[-1]:8.1f} {e[-1] / f[-1]:7.3f}")
me, mf = statistics.median(e), statistics.median(f)
print(f"median  {me:6.1f} ms {mf:6.1f} ms")
rounds_ratio = statistics.median(a / b for a, b in zip(e, f))
print(f"ratio of the medians {me / mf:.3f}; median of the rounds' ratios {rounds_ratio:.3f}")
PY
