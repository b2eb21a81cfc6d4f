#!/usr/bin/env bash
# The whole application for 64-bit Windows, checked under Wine: builds it and its app tests with
# a Qt for Windows (tools/qt-windows.sh builds that once into the cache), runs every app test in
# a process a suite on Qt's windows platform, with the host's Japanese fonts and again with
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

# The release's own build, which then makes the players' zip as well.
echo "== build the application and its tests for Windows"
build=build-win64
. tools/windows-release-build.sh
configure_release_build "$build" "$qt" on
cmake --build "$build" -j"$jobs" --target app_tests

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

# run_one PREFIX DISPLAY RESULTS ID FILTER TESTS: one process for the tests FILTER names (TESTS of
# them), judged by the report it writes (tools/gtest-report.py); its console output is kept beside
# it for a person. Prints passed, skipped or failed, and the counts the report gave.
run_one() {
  local prefix=$1 display=$2 results=$3 id=$4 filter=$5 tests=$6 log xml rc verdict counts
  log="$results/$id.log" xml="$results/$id.xml"
  rc=0
  wine_timeout=$(( 150 + 30 * tests )) wine_qt "$prefix" "$display" "$tests_dir" app_tests.exe \
    "--gtest_filter=$filter" "--gtest_output=xml:$(wine_path "$xml")" >"$log" 2>&1 || rc=$?
  verdict=0
  python3 "$root/tools/gtest-report.py" --name "$id" --status "$rc" --tests "$tests" "$xml" \
    >>"$log" 2>&1 || verdict=$?
  counts=$(grep -aom1 '[0-9]* passed, [0-9]* skipped, [0-9]* failed' "$log" || echo "0 passed, 0 skipped, $tests failed")
  case $verdict in
    0) echo "passed $counts" ;;
    3) echo "skipped $counts" ;;
    *) echo "failed $counts" ;;
  esac
}

# run_shard BASE PREFIX RESULTS I N BATCH...: the batches I, I+N, I+2N ... in a copy of the base
# prefix, on a display of its own. A batch is the tests of one suite ("count|name:name..."), run
# in one process: starting Wine and Qt costs more than most tests. A batch that fails runs again
# one process per test, so that a crash names its test; a batch whose tests fail together but
# pass alone fails all the same. A line per batch in RESULTS.
run_shard() {
  local base=$1 prefix=$2 results=$3 i=$4 n=$5 display b count filter id line started t name alone
  local -a names
  shift 5
  local -a batches=("$@")
  wine_copy_prefix "$base" "$prefix"
  wine_start_display
  display=$wine_display
  trap "WINEPREFIX='$prefix' wine_env timeout 60 wineserver -k >/dev/null 2>&1; kill $wine_display_pid 2>/dev/null" EXIT
  for (( b = i; b < ${#batches[@]}; b += n )); do
    count=${batches[$b]%%|*} filter=${batches[$b]#*|}
    id="batch-$b"
    started=$(date +%s%N)
    line=$(run_one "$prefix" "$display" "$results" "$id" "$filter" "$count")
    if [[ $line == failed* ]]; then
      alone=passed
      IFS=: read -r -a names <<<"$filter"
      for name in "${names[@]}"; do
        t=$(run_one "$prefix" "$display" "$results" "${name//\//_}" "$name" 1)
        if [[ $t == failed* ]]; then
          alone=failed
          echo "---- $name failed:" >>"$results/$id.failures"
          grep -av 'FS volume label and serial are not available' "$results/${name//\//_}.log" |
            tr -d '\r' >>"$results/$id.failures" || true
        fi
      done
      if [ "$alone" = passed ]; then
        { echo "---- these passed each alone but failed in one process: $filter"
          grep -av 'FS volume label and serial are not available' "$results/$id.log" | tr -d '\r'
        } >>"$results/$id.failures" || true
      fi
    fi
    echo "$line $(( ($(date +%s%N) - started) / 1000000 )) ms" >"$results/$id.result"
  done
  # The tests keep their placement below keys of their own: the program's key stays untouched.
  if WINEPREFIX="$prefix" DISPLAY='' wine_env timeout 60 wine reg query 'HKLM\SOFTWARE\QEV' >/dev/null 2>&1; then
    echo "failed the program's own key HKLM\\SOFTWARE\\QEV, which a test wrote" >"$results/shard-$i.result"
  fi
}

# run_app_tests NAME FILTER [FONTCONFIG]: every test that FILTER selects, a suite a process,
# spread over a few prefixes with an X display each.
run_app_tests() {
  local name=$1 filter=$2 fonts=${3:-} shards base display list i t suite batch=""
  local count=0 last=""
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
  local -a names=($list) batches=()
  if [ ${#names[@]} -eq 0 ]; then
    echo "no app test found under Wine ($name)" >&2
    return 1
  fi
  # A batch a suite, cut where its filter would grow past what a command line of cmd holds.
  for t in "${names[@]}"; do
    suite=${t%%.*}
    if [ -n "$batch" ] && { [ "$suite" != "$last" ] || [ $(( ${#batch} + ${#t} )) -gt 3000 ]; }; then
      batches+=("$count|$batch")
      batch="" count=0
    fi
    batch+=${batch:+:}$t
    count=$((count + 1)) last=$suite
  done
  batches+=("$count|$batch")
  [ "$shards" -le ${#batches[@]} ] || shards=${#batches[@]}
  local results="$wine_work/$name-results"
  mkdir -p "$results"
  for (( i = 0; i < shards; i++ )); do
    run_shard "$base" "$wine_work/$name-$i" "$results" "$i" "$shards" "${batches[@]}" &
  done
  wait
  local passed=0 failed=0 skipped=0 line p k f b
  for line in "$results"/shard-*.result; do
    [ -f "$line" ] || continue
    failed=$((failed + 1))
    echo "---- $(cut -d' ' -f2- "$line")"
  done
  for (( b = 0; b < ${#batches[@]}; b++ )); do
    line=$(cat "$results/batch-$b.result" 2>/dev/null || echo "failed 0 passed, 0 skipped, ${batches[$b]%%|*} failed")
    read -r _ p _ k _ f _ <<<"$line"
    passed=$((passed + p)) skipped=$((skipped + k)) failed=$((failed + f))
    if [[ $line == failed* ]]; then
      [ "$f" -gt 0 ] || failed=$((failed + 1))
      cat "$results/batch-$b.failures" 2>/dev/null || echo "---- ${batches[$b]#*|} ($name) failed"
    fi
  done
  echo "app tests under Wine ($name): $passed passed, $failed failed, $skipped skipped, in ${#batches[@]} processes"
  [ "$failed" -eq 0 ]
}

echo "== app tests under Wine, windows platform, the host's Japanese fonts"
run_app_tests ipa-fonts '*'
echo "== layout under Wine with no Japanese font at all"
run_app_tests no-japanese-fonts 'Layout.*' "$no_japanese_fonts"
unset FONTCONFIG_FILE

echo "== the players' release for Windows"
bash tools/test-package-windows.sh "$build"
version=$(sed -n 's/^project(mirut_e VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
echo "== the release's manifests and version resources"
python3 tools/check-windows-resources.py "dist/windows/mirut_e-$version-windows-x64"
echo "== the release's programs import no ANSI function"
python3 tools/check-windows-imports.py "dist/windows/mirut_e-$version-windows-x64"
echo "== start-up check of the release under Wine"
bash tools/startup-check-windows.sh
echo "== the application for Windows checked in $SECONDS s"
