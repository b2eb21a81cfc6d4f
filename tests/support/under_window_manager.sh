#!/bin/sh
# Runs a program on a private X server with a window manager, as on a person's desktop:
#   under_window_manager.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when Xvfb or openbox is not installed.
command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 || {
  echo "xvfb-run and openbox are needed" >&2
  exit 77
}
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # Windows shown before the window manager is up would stay unframed.
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    if command -v xprop >/dev/null 2>&1; then
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    elif [ "$i" -ge 4 ]; then
      break
    fi
    sleep 0.5
  done
  "$@"
  rc=$?
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  exit "$rc"
' under_window_manager "$@"
