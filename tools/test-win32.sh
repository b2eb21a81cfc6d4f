#!/usr/bin/env bash
# Cross-builds the core library and its tests for 64-bit Windows with mingw-w64 and runs them
# under Wine, headless. Part of tools/test.sh; runs on its own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRUT_BUILD_APP=OFF -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON >/dev/null
cmake --build build-win32 -j"$jobs"
# A fresh Wine prefix for every run, so that nothing an earlier run left in the registry can make
# a test pass or fail. Wine's server keeps its socket folder under TMPDIR and leaves it behind,
# so that goes into the run's folder too, which is removed however the run ends.
wine_root=$(mktemp -d)
unprivileged="$wine_root/unprivileged"
# Runs a command as the unprivileged user nobody, with a Wine prefix of that user's own.
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$unprivileged" \
    WINEPREFIX="$unprivileged/prefix" TMPDIR="$unprivileged/tmp" WINEDEBUG=-all \
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"
}
cleanup_wine() {
  WINEPREFIX="$wine_root/prefix" TMPDIR="$wine_root/tmp" wineserver -k >/dev/null 2>&1 || true
  if [ -d "$unprivileged/prefix" ]; then as_nobody wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$wine_root"
}
trap cleanup_wine EXIT
mkdir "$wine_root/tmp"
(
  export WINEPREFIX="$wine_root/prefix" TMPDIR="$wine_root/tmp" WINEDEBUG=-all
  # The Japanese locale gives the ANSI code page 932.
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  unset DISPLAY WAYLAND_DISPLAY
  # The prefix is made once before the tests, which may then share it in parallel.
  if ! boot_log=$(timeout 300 wine wineboot -i 2>&1); then
    printf '%s\n' "$boot_log" >&2
    echo "the Wine prefix could not be initialised" >&2
    exit 1
  fi
  ctest --test-dir build-win32 --output-on-failure -j"$jobs"
  timeout 60 wineserver -w
)

# Wine run as root ignores the read-only attribute of files, so the read-only cases skip in the
# run above. They run once more as an unprivileged user, and there they must not skip.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  mkdir -p "$unprivileged/tmp"
  # The program is self-contained; a copy is readable wherever the build folder lies.
  cp build-win32/tests/core_tests.exe "$unprivileged/"
  chown -R 65534:65534 "$unprivileged"
  chmod 711 "$wine_root"
  unset DISPLAY WAYLAND_DISPLAY
  if ! boot_log=$(as_nobody timeout 300 wine wineboot -i 2>&1); then
    printf '%s\n' "$boot_log" >&2
    echo "the unprivileged Wine prefix could not be initialised" >&2
    exit 1
  fi
  run_log=$(cd "$unprivileged" && as_nobody env MIRUT_REQUIRE_READ_ONLY=1 timeout 300 \
    wine ./core_tests.exe --gtest_filter='ReadOnlyWin32.*' 2>&1) || {
    printf '%s\n' "$run_log"
    echo "read-only cases failed as an unprivileged user" >&2
    exit 1
  }
  printf '%s\n' "$run_log" | grep -E '^\[  (PASSED|FAILED|SKIPPED) ' || true
  if ! printf '%s\n' "$run_log" | grep -qE '^\[  PASSED  \] [1-9]'; then
    printf '%s\n' "$run_log"
    echo "no read-only case ran as an unprivileged user" >&2
    exit 1
  fi
  as_nobody timeout 60 wineserver -w
fi
