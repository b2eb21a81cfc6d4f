#!/usr/bin/env bash
# Builds the players' Windows release: a folder with mirut_e.exe, mirut_cli.exe and everything
# they need beside them (Qt's and the C++ runtime's DLLs, the platform and style plugins, Qt's
# Japanese texts, the help file, a read-me), stripped, and a zip of it:
#   dist/windows/mirut_e/  and  dist/windows/mirut_e-<version>-windows-x64.zip
# Builds Qt for Windows first if the cache lacks it (tools/qt-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
qt=$(bash tools/qt-windows.sh)
build=build-win64-release

echo "== build the release for Windows"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_PREFIX_PATH="$qt" -DMIRUT_MINGW_STATIC=OFF -DCMAKE_BUILD_TYPE=Release \
  -DMIRUT_BUILD_APP=ON -DMIRUT_BUILD_TESTS=OFF -DMIRUT_BUILD_BENCH=OFF -DMIRUT_WERROR=ON --no-warn-unused-cli >/dev/null
cmake --build "$build" -j"$jobs" --target mirut_e mirut_cli
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

out=dist/windows
folder="$out/mirut_e"
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
cp "$build/src/app/mirut_e.exe" "$build/src/app/mirut_e.HLP" "$build/src/cli/mirut_cli.exe" "$folder/"
cp "$build/src/app/translations/qtbase_ja.qm" "$folder/translations/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
# CRLF, with a byte order mark, so that Notepad shows the Japanese as it is.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' resources/windows/readme.txt; } >"$folder/readme.txt"

# Every DLL the program and its plugins import that is not the system's: from Qt's folder or the
# mingw-w64 runtime, found by following the imports.
dll_dirs=("$qt/bin")
for lib in libstdc++-6.dll libwinpthread-1.dll; do
  dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=$lib)")")
done
pending=("$folder/mirut_e.exe" "$folder/mirut_cli.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
  pe=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$pe" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$folder/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$folder/"
        pending+=("$folder/$dll")
        break
      fi
    done
  done
done
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

zip="$out/mirut_e-$version-windows-x64.zip"
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$(basename "$zip")" --format=zip mirut_e)
echo "== release folder $folder: $(du -sh "$folder" | cut -f1); zip $zip: $(du -h "$zip" | cut -f1) ($(stat -c %s "$zip") bytes)"
ls "$folder"
