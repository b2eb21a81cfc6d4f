#!/bin/sh
# Runs a Windows program under Wine without a display, for ctest. The Wine prefix is taken from
# WINEPREFIX as Wine itself does (tools/test-win32.sh gives every run a fresh one).
WINEDEBUG=-all
export WINEDEBUG
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
