#!/usr/bin/env bash
# Starts the players' Windows release as a player would, under Wine in a new prefix on a private
# X display: the main menu comes up; a second copy says "すでに起動しています" and ends; 終了 → はい
# ends the program; the main menu's placement is then in the registry.
#   bash tools/startup-check-windows.sh [FOLDER]
# FOLDER defaults to the release of the project's version, as tools/package-windows.sh makes it
# (dist/windows/mirut_e-<version>-windows-x64). It is run as it is, with no path to any DLL
# outside it.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(mirut_e VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
folder=$(cd "${1:-dist/windows/mirut_e-$version-windows-x64}" && pwd)

. tools/wine-session.sh
trap wine_cleanup EXIT
unset FONTCONFIG_FILE WAYLAND_DISPLAY
prefix="$wine_work/prefix"
wine_make_prefix "$prefix"
wine_start_display
export DISPLAY=$wine_display WINEPREFIX=$prefix

fail() {
  echo "start-up check failed: $*" >&2
  import -window root "$wine_work/screen.png" 2>/dev/null && cp "$wine_work/screen.png" "$folder/../startup-check-failed.png" &&
    echo "the screen is in $(cd "$folder/.." && pwd)/startup-check-failed.png" >&2
  exit 1
}

# window_named NAME SECONDS: the X window whose title is NAME, once it is mapped.
window_named() {
  local id deadline=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}

# box_text WINDOW TEXT: the message box holds TEXT. Qt's message boxes on Windows copy their
# caption and text to the clipboard on Ctrl+C, which Wine hands on to X.
box_text() {
  local i seen=
  for i in $(seq 50); do
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; then break; fi
    sleep 0.1
  done
  for i in $(seq 20); do
    xdotool key ctrl+c
    sleep 0.2
    seen=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
    if printf '%s\n' "$seen" | grep -qxF "$2"; then return 0; fi
  done
  fail "the message box does not say \"$2\"; its text: ${seen:-(none)}"
}

started=$(date +%s%N)
(cd "$folder" && exec env TMPDIR="$wine_work/tmp" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
   wine mirut_e.exe) &
first=$!
menu=$(window_named ミルタリア 60) || fail "the main menu did not appear within 60 s"
echo "first window after $(( ($(date +%s%N) - started) / 1000000 )) ms"

(cd "$folder" && exec env TMPDIR="$wine_work/tmp" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
   wine mirut_e.exe) &
second=$!
box=$(window_named Mirut_e 60) || fail "the second copy showed no message"
box_text "$box" "すでに起動しています"
xdotool key Return
rc=0
timeout 30 tail --pid="$second" -f /dev/null || fail "the second copy did not end"
wait "$second" || rc=$?
[ "$rc" -eq 0 ] || fail "the second copy ended with $rc"
kill -0 "$first" 2>/dev/null && xdotool search --onlyvisible --name '^ミルタリア$' >/dev/null ||
  fail "the first copy did not survive the second"

# 終了: its button at 152,112 (121 x 25) in the client area, which lies below Wine's own border
# and caption (19 pixels) in the window it draws itself.
read -r width < <(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
border=$(( (width - 297) / 2 ))
xdotool mousemove --window "$menu" $(( border + 152 + 60 )) $(( border + 19 + 112 + 12 )) click 1
question=$(window_named 終了 30) || fail "終了 asked nothing"
box_text "$question" "作業を終了しますか？"
xdotool key Return   # はい, the default
rc=0
timeout 30 tail --pid="$first" -f /dev/null || fail "はい did not end the program"
wait "$first" || rc=$?
[ "$rc" -eq 0 ] || fail "the program ended with $rc"

# The main menu, shown centred at its designed size on this first run, left its bounds.
key='HKEY_LOCAL_MACHINE\SOFTWARE\QEV\MIRUT_E\UNIT1'
values=$(wine_env wine reg query "$key" 2>/dev/null | tr -d '\r') || fail "no key $key"
printf '%s\n' "$values" | sed -n '/REG_/p'
dword() {
  local v
  v=$(printf '%s\n' "$values" | awk -v n="$1" '$1 == n && $2 == "REG_DWORD" { print $3 }')
  [ -n "$v" ] && echo $(( v ))
}
expected="Top=$(( (wine_screen_height - 179) / 2 )) Left=$(( (wine_screen_width - 297) / 2 )) Width=297 Height=179"
got="Top=$(dword Top) Left=$(dword Left) Width=$(dword Width) Height=$(dword Height)"
[ "$got" = "$expected" ] || fail "placement $got, expected $expected"
echo "start-up check passed"
