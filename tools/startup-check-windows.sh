#!/usr/bin/env bash
# Starts the players' Windows release as a player would, under Wine in a new prefix on a private
# X display: the main menu comes up; a second copy says "すでに起動しています" and ends; 終了 → はい
# ends the program; the main menu's placement is then in the registry. Then as an ordinary user
# under UAC has it, with HKEY_LOCAL_MACHINE\SOFTWARE\QEV readable but not changeable (a DACL that
# Wine enforces while the prefix's wineserver runs): the placement comes from and goes to
# HKEY_CURRENT_USER\Software\QEV\MIRUT_E without a word; and with that refused too, closing says
# "'Top' の設定に失敗しました".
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
  # What was on the screen, for a failure that does not come again.
  local w names=
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
    names+="$(xdotool getwindowname "$w" 2>/dev/null || true)|"
  done
  echo "windows mapped: ${names:-(none)}" >&2
  if [ -n "${program_pid:-}" ] && kill -0 "$program_pid" 2>/dev/null; then
    echo "the last program started is still running" >&2
  fi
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

# start_program: the packaged program, started as a player would, its process in program_pid.
start_program() {
  (cd "$folder" && exec env TMPDIR="$wine_work/tmp" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
     wine mirut_e.exe) &
  program_pid=$!
}

started=$(date +%s%N)
start_program
first=$program_pid
menu=$(window_named ミルタリア 60) || fail "the main menu did not appear within 60 s"
echo "first window after $(( ($(date +%s%N) - started) / 1000000 )) ms"

start_program
second=$program_pid
box=$(window_named Mirut_e 60) || fail "the second copy showed no message"
box_text "$box" "すでに起動しています"
xdotool key Return
rc=0
timeout 30 tail --pid="$second" -f /dev/null || fail "the second copy did not end"
wait "$second" || rc=$?
[ "$rc" -eq 0 ] || fail "the second copy ended with $rc"
kill -0 "$first" 2>/dev/null && xdotool search --onlyvisible --name '^ミルタリア$' >/dev/null ||
  fail "the first copy did not survive the second"

# quit_program MENU [MESSAGE]: 終了 → はい; the program ends, saying MESSAGE in a box on the way
# out, or nothing at all. 終了 is the button at 152,112 (121 x 25) in the client area, which lies
# below Wine's own border and caption (19 pixels) in the window it draws itself.
quit_program() {
  local menu=$1 message=${2:-} box rc=0 deadline
  xdotool mousemove --window "$menu" $(( border + 152 + 60 )) $(( border + 19 + 112 + 12 )) click 1
  question=$(window_named 終了 30) || fail "終了 asked nothing"
  box_text "$question" "作業を終了しますか？"
  xdotool key Return   # はい, the default
  if [ -n "$message" ]; then
    box=$(window_named Mirut_e 30) || fail "closing said nothing; expected \"$message\""
    box_text "$box" "$message"
    xdotool key Return
  fi
  deadline=$(( $(date +%s) + 30 ))
  while kill -0 "$program_pid" 2>/dev/null; do
    if [ -z "$message" ] && xdotool search --onlyvisible --name '^Mirut_e$' >/dev/null 2>&1; then
      xdotool key ctrl+c; sleep 0.2
      fail "closing showed a message: $(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')"
    fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "はい did not end the program"
    sleep 0.1
  done
  wait "$program_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with $rc"
}

# placement KEY: the key's four values as "Top=… Left=… Width=… Height=…", each a REG_DWORD.
placement() {
  local values
  values=$(wine_env wine reg query "$1" 2>/dev/null | tr -d '\r') || { echo "no key"; return; }
  printf '%s\n' "$values" | sed -n '/REG_/p' >&2
  dword() {
    local v
    v=$(printf '%s\n' "$values" | awk -v n="$1" '$1 == n && $2 == "REG_DWORD" { print $3 }')
    [ -n "$v" ] && echo $(( v ))
  }
  echo "Top=$(dword Top) Left=$(dword Left) Width=$(dword Width) Height=$(dword Height)"
}

# window_bounds WINDOW: its outer bounds as "Top=… Left=… Width=… Height=…".
window_bounds() {
  local geometry x y w h
  geometry=$(xdotool getwindowgeometry "$1")
  read -r x y < <(printf '%s\n' "$geometry" | sed -n 's/.*Position: \(-\?[0-9]*\),\(-\?[0-9]*\).*/\1 \2/p')
  read -r w h < <(printf '%s\n' "$geometry" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  echo "Top=$y Left=$x Width=$w Height=$h"
}

read -r width < <(xdotool getwindowgeometry "$menu" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
border=$(( (width - 297) / 2 ))
first_window=$(window_bounds "$menu")
program_pid=$first
quit_program "$menu"

# The main menu, shown centred at its designed size on this first run, left its bounds.
machine_key='HKEY_LOCAL_MACHINE\SOFTWARE\QEV\MIRUT_E\UNIT1'
user_key='HKEY_CURRENT_USER\Software\QEV\MIRUT_E\UNIT1'
centred="Top=$(( (wine_screen_height - 179) / 2 )) Left=$(( (wine_screen_width - 297) / 2 )) Width=297 Height=179"
got=$(placement "$machine_key")
[ "$got" = "$centred" ] || fail "placement $got, expected $centred"
# The stored bounds are Qt's: on Windows less an invisible resize border that Wine's X window
# includes. What that difference is, the first window shows: stored bounds to X window.
read -r dt dl dw dh < <(paste -d' ' <(tr ' ' '\n' <<<"$centred") <(tr ' ' '\n' <<<"$first_window") |
  awk '{ split($1, s, "="); split($2, x, "="); printf "%d ", x[2] - s[2] } END { print "" }')
x_window() {
  awk -v t="$1" -v l="$2" -v w="$3" -v h="$4" -v dt="$dt" -v dl="$dl" -v dw="$dw" -v dh="$dh" \
    'BEGIN { printf "Top=%d Left=%d Width=%d Height=%d\n", t + dt, l + dl, w + dw, h + dh }'
}

# As under UAC: HKEY_LOCAL_MACHINE readable, not changeable. The DACL lasts while the prefix's
# wineserver runs, so one is kept running; each case checks first that full access is refused.
reg_tool="$wine_work/reg_read_only.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -Itests tests/helpers/reg_read_only.cpp -o "$reg_tool"
# The server of the program just ended may still be there; a second one would refuse to start
# (status 2) and not make that one persistent.
wine_env timeout 60 wineserver -w
wine_env wineserver -p
reg_tool() { wine_env wine "$reg_tool" "$@" | tr -d '\r'; }
refused() {
  local rc
  rc=$(reg_tool check "$1" "$2")
  [ "$rc" = 5 ] || fail "full access to $1\\$2 gives $rc, not 5 (access denied): the case would prove nothing"
}
reg_tool lock HKLM 'SOFTWARE\QEV' || fail "HKEY_LOCAL_MACHINE\SOFTWARE\QEV could not be made read-only"

echo "-- HKEY_LOCAL_MACHINE read-only: the placement under HKEY_CURRENT_USER"
for v in Top=100 Left=200 Width=420 Height=260; do
  wine_env wine reg add "$user_key" /v "${v%=*}" /t REG_DWORD /d "${v#*=}" /f >/dev/null
done
placed="Top=100 Left=200 Width=420 Height=260"
refused HKLM 'SOFTWARE\QEV\MIRUT_E\UNIT1'
start_program
menu=$(window_named ミルタリア 60) || fail "the main menu did not appear within 60 s"
sleep 0.5
got=$(window_bounds "$menu")
expected=$(x_window 100 200 420 260)
[ "$got" = "$expected" ] ||
  fail "the menu's window is $got, not $expected where HKEY_CURRENT_USER placed it ($placed)"
quit_program "$menu"
got=$(placement "$user_key")
[ "$got" = "$placed" ] || fail "HKEY_CURRENT_USER holds $got after closing, expected $placed"
got=$(placement "$machine_key")
[ "$got" = "$centred" ] || fail "HKEY_LOCAL_MACHINE changed to $got"

echo "-- HKEY_CURRENT_USER read-only too: the placement cannot be kept, and closing says so"
reg_tool lock HKCU 'Software\QEV' || fail "HKEY_CURRENT_USER\Software\QEV could not be made read-only"
refused HKLM 'SOFTWARE\QEV\MIRUT_E\UNIT1'
refused HKCU 'Software\QEV\MIRUT_E\UNIT1'
start_program
menu=$(window_named ミルタリア 60) || fail "the main menu did not appear within 60 s"
quit_program "$menu" "'Top' の設定に失敗しました."
echo "start-up check passed"
