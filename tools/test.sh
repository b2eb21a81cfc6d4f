#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# the normal build, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# the bounded fuzzing runs, the core suite cross-built for Windows and run under Wine, and the
# whole application built for Windows (Qt for Windows built once into the cache), its app tests
# under Wine, the players' zip and a start-up check of it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh test

jobs=${MIRUT_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# The suite runs on the release build, whose folder then makes the Debian package as well.
echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRUT_BUILD_APP=ON -DMIRUT_BUILD_TESTS=ON -DMIRUT_BUILD_BENCH=ON -DMIRUT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 120 -j"$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMIRUT_SANITIZE=ON -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --timeout 300 -j"$jobs"

if [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzzing (bounded)"
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRUT_BUILD_APP=OFF -DMIRUT_BUILD_TESTS=OFF -DMIRUT_BUILD_BENCH=OFF -DMIRUT_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j"$jobs"
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi

echo "== the Debian package"; bash tools/test-package.sh build
echo "== Win32 core tests under Wine"
bash tools/test-win32.sh

echo "== the application for Windows under Wine"
bash tools/test-windows.sh

echo "== all tests passed"
