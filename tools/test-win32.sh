#!/usr/bin/env bash
# Cross-builds the core library and its tests for 64-bit Windows with mingw-w64 and runs them
# under Wine, headless, in code page 932, the table of names also in code page 1252; then checks
# that the command-line tool imports no ANSI function (tools/check-windows-imports.py). Part of
# tools/test.sh; runs on its own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${MIRUT_JOBS:-$(nproc)}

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
# The path under which Wine's drive Z: shows a Linux path.
win_path() { printf 'Z:%s' "${1//\//\\}"; }
small_disk="$wine_root/small-disk"
cleanup_wine() {
  WINEPREFIX="$wine_root/prefix" TMPDIR="$wine_root/tmp" wineserver -k >/dev/null 2>&1 || true
  if [ -d "$unprivileged/prefix" ]; then as_nobody wineserver -k >/dev/null 2>&1 || true; fi
  if mountpoint -q "$small_disk" 2>/dev/null; then umount "$small_disk" || true; fi
  rm -rf "$wine_root"
}
trap cleanup_wine EXIT
mkdir "$wine_root/tmp"
# A disk that really runs full, for the cases that a failing system call alone cannot show (what
# the file system does when the space runs out). It needs root to be mounted; without it those
# cases skip and say why.
mkdir "$small_disk"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m,mode=0755 tmpfs "$small_disk" 2>/dev/null; then
  export MIRUT_SMALL_DISK
  MIRUT_SMALL_DISK=$(win_path "$small_disk")
else
  echo "no small disk could be mounted: the full-disk cases skip" >&2
fi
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
  # The table of names says so when the locale did not give the code page asked for.
  export MIRUT_EXPECT_CODE_PAGE=932
  ctest --test-dir build-win32 --output-on-failure -j"$jobs"
  # The table of names once more in code page 1252, where the Japanese names are outside the
  # ANSI code page as well: the locale is the process's own, so the prefix serves again.
  run_log=$(cd build-win32/tests/names && LANG=C.UTF-8 LC_ALL=C.UTF-8 MIRUT_EXPECT_CODE_PAGE=1252 \
    timeout 300 wine ./names_tests.exe 2>&1) || {
    printf '%s\n' "$run_log" | tr -d '\r'
    echo "the table of names failed in code page 1252 (LC_ALL=C.UTF-8)" >&2
    exit 1
  }
  printf '%s\n' "$run_log" | tr -d '\r' | grep -E '^\[  (PASSED|FAILED|SKIPPED) ' | sed 's/^/names_tests in code page 1252: /' || true
  timeout 60 wineserver -w
)

# Wine run as root ignores the read-only attribute of files and the permissions of folders, so
# the read-only cases skip in the run above. They run once more as an unprivileged user, and
# there they must not skip.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  mkdir -p "$unprivileged/tmp"
  # The program is self-contained; a copy is readable wherever the build folder lies.
  cp build-win32/tests/core_tests.exe build-win32/tests/cli/cli_tests.exe build-win32/tests/cli/mirut_cli.exe \
    "$unprivileged/"
  chown -R 65534:65534 "$unprivileged"
  # Readable as well: Wine finds a name given in another case (the backup history's upper-case
  # paths) by listing the folders on the way.
  chmod 755 "$wine_root"
  # A folder the user may not add files to, holding a save the user may write (Wine keeps no
  # read-only attribute on folders, so only the file system's permissions make one).
  locked="$unprivileged/locked"
  mkdir "$locked"
  touch "$locked/MIRUT01.DAT"
  chown 65534:65534 "$locked/MIRUT01.DAT"
  chmod 755 "$locked"
  unset DISPLAY WAYLAND_DISPLAY
  if ! boot_log=$(as_nobody timeout 300 wine wineboot -i 2>&1); then
    printf '%s\n' "$boot_log" >&2
    echo "the unprivileged Wine prefix could not be initialised" >&2
    exit 1
  fi
  for suite in core_tests cli_tests; do
    run_log=$(cd "$unprivileged" && as_nobody env MIRUT_REQUIRE_READ_ONLY=1 \
      MIRUT_LOCKED_FOLDER="$(win_path "$locked")" timeout 300 \
      wine ./$suite.exe --gtest_filter='ReadOnlyWin32.*' 2>&1) || {
      printf '%s\n' "$run_log"
      echo "read-only cases of $suite failed as an unprivileged user" >&2
      exit 1
    }
    printf '%s\n' "$run_log" | grep -E '^\[  (PASSED|FAILED|SKIPPED) ' || true
    if ! printf '%s\n' "$run_log" | grep -qE '^\[  PASSED  \] [1-9]'; then
      printf '%s\n' "$run_log"
      echo "no read-only case of $suite ran as an unprivileged user" >&2
      exit 1
    fi
  done
  as_nobody timeout 60 wineserver -w
fi

# No ANSI function in the command-line tool as built here, nothing in src/ that asks for the
# ANSI code page.
python3 tools/check-windows-imports.py build-win32/src/cli/mirut_cli.exe
