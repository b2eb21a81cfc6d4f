# Sourced by tools/package-windows.sh and tools/test-windows.sh: the one configuration of a build
# folder of the players' Windows release. The app tests are built in such a folder too, so that
# the programs they test are the ones the zip holds, compiled once for both.

# configure_release_build BUILD QT TESTS: configures BUILD for the Qt prefix QT; TESTS is on, or
# keep (a folder configured before keeps whether it builds the tests; a new one builds none).
configure_release_build() {
  local build=$1 qt=$2 tests=$3
  # A folder configured with another Qt (built before the cache's key changed) is configured anew:
  # CMake keeps the Qt it found first, whatever CMAKE_PREFIX_PATH says now.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$build/CMakeCache.txt"; then
    rm -f "$build/CMakeCache.txt"
  fi
  local -a tests_flag=()
  case $tests in
    on) tests_flag=(-DMIRUT_BUILD_TESTS=ON) ;;
    keep) [ -f "$build/CMakeCache.txt" ] || tests_flag=(-DMIRUT_BUILD_TESTS=OFF) ;;
  esac
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
    -DCMAKE_PREFIX_PATH="$qt" -DMIRUT_MINGW_STATIC=OFF -DCMAKE_BUILD_TYPE=Release \
    -DMIRUT_BUILD_APP=ON "${tests_flag[@]}" -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON --no-warn-unused-cli >/dev/null
}
