#!/usr/bin/env bash
# Cross-builds the core library and its tests for 64-bit Windows with mingw-w64 and runs them
# under Wine, headless, in code page 932, the table of names also in code page 1252; then checks
# that the command-line tool imports no ANSI function (tools/check-windows-imports.py). Each run
# is judged by the report it writes (tools/gtest-report.py). Part of tools/test.sh; runs on its
# own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=${MIRUT_JOBS:-$(nproc)}

cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRUT_BUILD_APP=OFF -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON >/dev/null
cmake --build build-win32 -j"$jobs"

# A fresh Wine prefix for every run, so that nothing an earlier run left in the registry can make
# a test pass or fail; it goes, with the servers' socket folders, however the run ends.
. tools/wine-session.sh
small_disk="$wine_work/small-disk"
cleanup() {
  if mountpoint -q "$small_disk" 2>/dev/null; then umount "$small_disk" || true; fi
  wine_cleanup
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY FONTCONFIG_FILE

# report SUITE REPORT [ARG...]: the verdict on a run from its report (tools/gtest-report.py).
report() {
  local name=$1 file=$2
  shift 2
  python3 "$root/tools/gtest-report.py" --name "$name" "$@" "$file"
}

# A disk that really runs full, for the cases that a failing system call alone cannot show (what
# the file system does when the space runs out). It needs root to be mounted; without it those
# cases skip and say why.
mkdir "$small_disk"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m,mode=0755 tmpfs "$small_disk" 2>/dev/null; then
  export MIRUT_SMALL_DISK
  MIRUT_SMALL_DISK=$(wine_path "$small_disk")
else
  echo "no small disk could be mounted: the full-disk cases skip" >&2
fi

# The prefix is made once before the tests, which may then share it in parallel.
prefix="$wine_work/prefix"
wine_make_prefix "$prefix"
# Each suite is one test of ctest, run by cmake/wine-run.sh, that writes its report beside it.
suites=(core_tests cli/cli_tests names/names_tests)
for s in "${suites[@]}"; do rm -f "build-win32/tests/$s.xml"; done
# The table of names says so when the locale did not give the code page asked for.
ctest_status=0
WINEPREFIX="$prefix" MIRUT_EXPECT_CODE_PAGE=932 wine_env \
  ctest --test-dir build-win32 --output-on-failure -j"$jobs" || ctest_status=$?
failed=0
for s in "${suites[@]}"; do
  report "${s#*/}" "build-win32/tests/$s.xml" || failed=1
done
if [ "$ctest_status" -ne 0 ] || [ "$failed" -ne 0 ]; then
  echo "the Win32 suites failed under Wine in code page 932 (ctest ended with $ctest_status)" >&2
  exit 1
fi

# The table of names once more in code page 1252, where the Japanese names are outside the
# ANSI code page as well: the locale is the process's own, so the prefix serves again.
log="$wine_work/names-1252.log" xml="$wine_work/names-1252.xml"
status=0
MIRUT_EXPECT_CODE_PAGE=1252 wine_locale=C.UTF-8 wine_timeout=300 wine_run "$prefix" build-win32/tests/names \
  ./names_tests.exe "--gtest_output=xml:$(wine_path "$xml")" >"$log" 2>&1 || status=$?
if ! report "names_tests in code page 1252" "$xml" --status "$status"; then
  tr -d '\r' <"$log"
  echo "the table of names failed in code page 1252 (LC_ALL=C.UTF-8)" >&2
  exit 1
fi
wine_wait "$prefix"

# Wine run as root ignores the read-only attribute of files and the permissions of folders, so
# the read-only cases skip in the run above. They run once more as an unprivileged user, nobody,
# and there they must not skip.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  nobody=65534
  wine_add_user "$nobody"
  # The program is self-contained; a copy is readable wherever the build folder lies.
  cp build-win32/tests/core_tests.exe build-win32/tests/cli/cli_tests.exe build-win32/tests/cli/mirut_cli.exe \
    "$wine_home/"
  chown "$nobody:$nobody" "$wine_home"/*.exe
  # A folder the user may not add files to, holding a save the user may write (Wine keeps no
  # read-only attribute on folders, so only the file system's permissions make one). Readable
  # as well: Wine finds a name given in another case (the backup history's upper-case paths) by
  # listing the folders on the way.
  locked="$wine_home/locked"
  mkdir "$locked"
  touch "$locked/MIRUT01.DAT"
  chown "$nobody:$nobody" "$locked/MIRUT01.DAT"
  chmod 755 "$locked"
  wine_uid=$nobody wine_make_prefix "$wine_home/prefix"
  for suite in core_tests cli_tests; do
    log="$wine_home/$suite.log" xml="$wine_home/$suite.xml"
    status=0
    wine_uid=$nobody MIRUT_REQUIRE_READ_ONLY=1 MIRUT_LOCKED_FOLDER="$(wine_path "$locked")" wine_timeout=300 \
      wine_run "$wine_home/prefix" "$wine_home" ./$suite.exe --gtest_filter='ReadOnlyWin32.*' \
      "--gtest_output=xml:$(wine_path "$xml")" >"$log" 2>&1 || status=$?
    verdict=0
    report "read-only cases of $suite as an unprivileged user" "$xml" --status "$status" || verdict=$?
    if [ "$verdict" -ne 0 ]; then
      tr -d '\r' <"$log"
      if [ "$verdict" -eq 3 ]; then
        echo "no read-only case of $suite ran as an unprivileged user" >&2
      else
        echo "read-only cases of $suite failed as an unprivileged user" >&2
      fi
      exit 1
    fi
  done
  wine_uid=$nobody wine_wait "$wine_home/prefix"
fi

# No ANSI function in the command-line tool as built here, nothing in src/ that asks for the
# ANSI code page.
python3 tools/check-windows-imports.py build-win32/src/cli/mirut_cli.exe
