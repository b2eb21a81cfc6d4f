#!/usr/bin/env bash
# Start-up of the Windows release under Wine against its floor: the packaged mirut_e.exe and a
# bare Qt window built with the same Qt for Windows (bench/startup-windows), started alternately
# in one initialised prefix whose wineserver stays up, on one private X display. Each start is
# timed from the launch to its first window being mapped, then the program is killed (so that no
# placement is stored and every start of the editor is a first run). Prints every round, the
# medians and the ratios. A benchmark, not a test: run it on a quiet machine.
#   bash tools/bench-startup-windows.sh [ROUNDS]     (default 15; needs tools/setup.sh test)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-15}

bash tools/package-windows.sh >/dev/null
version=$(sed -n 's/^project(mirut_e VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
folder="$root/dist/windows/mirut_e-$version-windows-x64"
qt=$(bash tools/qt-windows.sh)

echo "== build the floor: a bare Qt window"
cmake -S bench/startup-windows -B build-win64-bare -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DCMAKE_PREFIX_PATH="$qt" \
  -DMIRUT_MINGW_STATIC=OFF --no-warn-unused-cli >/dev/null
cmake --build build-win64-bare >/dev/null

. tools/wine-session.sh
trap wine_cleanup EXIT
unset FONTCONFIG_FILE WAYLAND_DISPLAY
# The release's own folder, with the floor beside the program: the same DLLs, plugins and
# working folder for both.
run="$wine_work/release"
cp -a "$folder" "$run"
x86_64-w64-mingw32-strip --strip-unneeded -o "$run/bare_window.exe" build-win64-bare/bare_window.exe
prefix="$wine_work/prefix"
wine_make_prefix "$prefix"
wine_start_display
export DISPLAY=$wine_display WINEPREFIX=$prefix
wine_env wineserver -p

# start_ms TITLE PROGRAM [ARG]: milliseconds from the launch until a window titled TITLE is
# mapped; the program is killed afterwards.
start_ms() {
  local title=$1 started pid ms
  shift
  started=$(date +%s%N)
  (cd "$run" && exec env TMPDIR="$wine_work/tmp" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$@") &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "$* ended without a window" >&2; return 1; fi
    sleep 0.005
  done
  ms=$(( ($(date +%s%N) - started) / 1000000 ))
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Until the window has gone, the next start's search would find it.
  while xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do sleep 0.02; done
  echo "$ms"
}

# One start of each, unmeasured: the first start of a prefix loads what later ones find cached.
start_ms ミルタリア mirut_e.exe >/dev/null
start_ms bare_window bare_window.exe >/dev/null
start_ms bare_window bare_window.exe text >/dev/null

app=() bare=() text=()
for (( i = 1; i <= rounds; i++ )); do
  # Alternate which goes first, so that neither always meets what the other left behind.
  if (( i % 2 )); then
    a=$(start_ms ミルタリア mirut_e.exe); b=$(start_ms bare_window bare_window.exe)
    t=$(start_ms bare_window bare_window.exe text)
  else
    t=$(start_ms bare_window bare_window.exe text); b=$(start_ms bare_window bare_window.exe)
    a=$(start_ms ミルタリア mirut_e.exe)
  fi
  app+=("$a") bare+=("$b") text+=("$t")
  printf 'round %2d: mirut_e %5d ms  bare window %5d ms  bare window with text %5d ms\n' "$i" "$a" "$b" "$t"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratios() { local -n x=$1 y=$2; local k; for k in "${!x[@]}"; do awk -v a="${x[$k]}" -v b="${y[$k]}" 'BEGIN { printf "%.4f\n", a / b }'; done; }
m_app=$(median "${app[@]}") m_bare=$(median "${bare[@]}") m_text=$(median "${text[@]}")
echo "medians of $rounds rounds: mirut_e $m_app ms, bare window $m_bare ms, bare window with text $m_text ms"
awk -v a="$m_app" -v b="$m_bare" -v t="$m_text" -v rb="$(median $(ratios app bare))" -v rt="$(median $(ratios app text))" 'BEGIN {
  printf "ratio against the bare window:           %.2fx (of the medians), %.2fx (median of the rounds)\n", a / b, rb
  printf "ratio against the bare window with text: %.2fx (of the medians), %.2fx (median of the rounds)\n", a / t, rt
}'
