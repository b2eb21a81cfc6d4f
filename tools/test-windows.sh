#!/usr/bin/env bash
# The whole application for 64-bit Windows, checked under Wine: builds it and its app tests with
# a Qt for Windows (tools/qt-windows.sh builds that once into the cache), runs every app test in
# a process of its own on Qt's windows platform, with the host's Japanese fonts and again with
# none, builds the players' zip and checks it (tools/test-package-windows.sh: its licences, its
# layout, the same bytes from a second build), reads its executables' manifests and version
# resources back (tools/check-windows-resources.py), checks that its programs import no ANSI
# function (tools/check-windows-imports.py) and starts the packaged program as a player would.
# Part of tools/test.sh; runs on its own once tools/setup.sh test has.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${MIRUT_JOBS:-$(nproc)}

qt=$(bash tools/qt-windows.sh)

echo "== build the application and its tests for Windows"
cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_PREFIX_PATH="$qt" -DMIRUT_MINGW_STATIC=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIRUT_BUILD_APP=ON -DMIRUT_BUILD_TESTS=ON -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON --no-warn-unused-cli >/dev/null
cmake --build build-win64 -j"$jobs" --target app_tests

. tools/wine-session.sh
trap wine_cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY

wine_dll_path=$(wine_path "$qt/bin")
for d in $(mingw_runtime_dirs); do wine_dll_path+=";$(wine_path "$d")"; done
tests_dir="$root/build-win64/tests"

# A fontconfig that shows Wine none of the host's Japanese fonts, only DejaVu.
no_japanese_fonts="$wine_work/no-japanese-fonts.conf"
cat >"$no_japanese_fonts" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$wine_work/fontconfig-cache</cachedir>
</fontconfig>
XML

# run_shard BASE PREFIX RESULTS I N TEST...: the tests I, I+N, I+2N ... in a copy of the base
# prefix, on a display of its own; a line per test in RESULTS, judged by the report the test
# writes (tools/gtest-report.py), its console output kept beside it for a person.
run_shard() {
  local base=$1 prefix=$2 results=$3 i=$4 n=$5 display t name log xml rc verdict started result
  shift 5
  local -a names=("$@")
  wine_copy_prefix "$base" "$prefix"
  wine_start_display
  display=$wine_display
  trap "WINEPREFIX='$prefix' wine_env timeout 60 wineserver -k >/dev/null 2>&1; kill $wine_display_pid 2>/dev/null" EXIT
  for (( t = i; t < ${#names[@]}; t += n )); do
    name=${names[$t]}
    log="$results/${name//\//_}.log" xml="$results/${name//\//_}.xml"
    started=$(date +%s%N)
    rc=0
    wine_timeout=180 wine_qt "$prefix" "$display" "$tests_dir" app_tests.exe "--gtest_filter=$name" \
      "--gtest_output=xml:$(wine_path "$xml")" >"$log" 2>&1 || rc=$?
    verdict=0
    python3 "$root/tools/gtest-report.py" --name "$name" --status "$rc" --tests 1 "$xml" >>"$log" 2>&1 ||
      verdict=$?
    case $verdict in
      0) result=passed ;;
      3) result=skipped ;;
      *) result=failed ;;
    esac
    echo "$result $name $(( ($(date +%s%N) - started) / 1000000 )) ms" >"$results/${name//\//_}.result"
  done
  # The tests keep their placement below keys of their own: the program's key stays untouched.
  if WINEPREFIX="$prefix" DISPLAY='' wine_env timeout 60 wine reg query 'HKLM\SOFTWARE\QEV' >/dev/null 2>&1; then
    echo "failed the program's own key HKLM\\SOFTWARE\\QEV, which a test wrote" >"$results/shard-$i.result"
  fi
}

# run_app_tests NAME FILTER [FONTCONFIG]: every test that FILTER selects, each in a process of
# its own, spread over a few prefixes with an X display each.
run_app_tests() {
  local name=$1 filter=$2 fonts=${3:-} shards base display list i t
  shards=$(( jobs / 2 )); [ "$shards" -ge 1 ] || shards=1; [ "$shards" -le 6 ] || shards=6
  base="$wine_work/$name-base"
  if [ -n "$fonts" ]; then export FONTCONFIG_FILE="$fonts"; else unset FONTCONFIG_FILE; fi
  wine_make_prefix "$base"
  wine_start_display
  display=$wine_display
  list=$(wine_qt "$base" "$display" "$tests_dir" app_tests.exe --gtest_list_tests "--gtest_filter=$filter" \
           2>/dev/null | tr -d '\r' | awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }')
  wine_wait "$base" || true
  kill "$wine_display_pid" 2>/dev/null || true
  local -a names=($list)
  if [ ${#names[@]} -eq 0 ]; then
    echo "no app test found under Wine ($name)" >&2
    return 1
  fi
  [ "$shards" -le ${#names[@]} ] || shards=${#names[@]}
  local results="$wine_work/$name-results"
  mkdir -p "$results"
  for (( i = 0; i < shards; i++ )); do
    run_shard "$base" "$wine_work/$name-$i" "$results" "$i" "$shards" "${names[@]}" &
  done
  wait
  local passed=0 failed=0 skipped=0 line
  for line in "$results"/shard-*.result; do
    [ -f "$line" ] || continue
    failed=$((failed + 1))
    echo "---- $(cut -d' ' -f2- "$line")"
  done
  for t in "${names[@]}"; do
    line=$(cat "$results/${t//\//_}.result" 2>/dev/null || echo "failed $t 0")
    case $line in
      passed*) passed=$((passed + 1)) ;;
      skipped*) skipped=$((skipped + 1)) ;;
      *) failed=$((failed + 1))
         echo "---- $t ($name) failed:"
         grep -av 'FS volume label and serial are not available' "$results/${t//\//_}.log" | tr -d '\r' || true ;;
    esac
  done
  echo "app tests under Wine ($name): $passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}

echo "== app tests under Wine, windows platform, the host's Japanese fonts"
run_app_tests ipa-fonts '*'
echo "== layout under Wine with no Japanese font at all"
run_app_tests no-japanese-fonts 'Layout.*' "$no_japanese_fonts"
unset FONTCONFIG_FILE

echo "== the players' release for Windows"
bash tools/test-package-windows.sh
version=$(sed -n 's/^project(mirut_e VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
echo "== the release's manifests and version resources"
python3 tools/check-windows-resources.py "dist/windows/mirut_e-$version-windows-x64"
echo "== the release's programs import no ANSI function"
python3 tools/check-windows-imports.py "dist/windows/mirut_e-$version-windows-x64"
echo "== start-up check of the release under Wine"
bash tools/startup-check-windows.sh
echo "== the application for Windows checked in $SECONDS s"
